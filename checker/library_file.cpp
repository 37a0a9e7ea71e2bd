// Word list files: reading one into a list, adding the counts of words already present, and
// writing a list most frequent words first (words of equal count in the pre-order of the
// tree), ending with the terminator line.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "files.h"
#include "heap.h"
#include "library_internal.h"

namespace spelvane {

namespace {

constexpr std::int32_t count_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t count_min = std::numeric_limits<std::int32_t>::min();
constexpr int ctrl_z = 26;  // ends a word list file, as on DOS
// No word is longer: a file without white space (a device that never ends) must not be read
// as one word without end.
constexpr std::size_t longest_word = std::size_t{1} << 20;

// Entries read but not yet entered: the hash slot of each is fetched while the next ones are
// read, so that the waits for memory overlap. A token (a word, or what follows it) lies in the
// reader's buffer, or in its slot's own string when it runs over the buffer's end; the buffer
// is filled again only when no entry waits, and the tokens being read move into their strings
// first. Two slots beyond the waiting entries hold the word being read and the token after it.
constexpr std::size_t slots = 16;
constexpr std::size_t ahead = slots - 2;
constexpr std::size_t none = slots;

struct Pending {
    LibraryKey key[slots];
    std::int32_t count[slots];
    std::string spill[slots];
    std::size_t first;
    std::size_t size;
};

// Reads a word list file through a buffer of its own; a Ctrl-Z byte ends the file. Runs of
// blanks and of token bytes are taken straight from the buffer, which always ends in a Ctrl-Z
// that stops each of those runs.
constexpr std::size_t reader_size = 65536;

struct Reader {
    std::FILE* stream;
    Library* lib;
    std::size_t pos;
    std::size_t len;
    bool ended;
    bool failed;        // the stream could not be read, or it is no word list
    bool full;          // a word could not be entered
    bool at_ctrl_z;     // reading stands at a Ctrl-Z
    bool sized;         // the list has been prepared for the words to come
    long start;         // where reading began in the file, or -1 when that is not known
    std::int64_t line;  // line ends passed, plus 1
    Pending pending;
    std::size_t live[2];  // the slots of the tokens being read, or none
    // Sixteen bytes more than the Ctrl-Z behind the data, for the line scan's last step.
    unsigned char buffer[reader_size + 1 + 16];
};

// Enters the oldest pending entry; false when memory ran out.
[[gnu::always_inline]] inline bool enter_oldest(Reader& r) {
    Pending& p = r.pending;
    const std::size_t i = p.first;
    p.first = (p.first + 1) % slots;
    --p.size;
    if (library_enter_key(r.lib, p.key[i], p.count[i]) != 0) return true;
    r.full = true;
    return false;
}

// Enters every pending entry in the order they were read; false when memory ran out.
bool enter_all(Reader& r) {
    while (r.pending.size != 0) {
        if (!enter_oldest(r)) return false;
    }
    return true;
}

// The list is prepared once for the words of the rest of the file, as many as the line ends
// of the first buffer promise for its size; false when memory ran out.
bool expect_words(Reader& r) {
    FileIdentity id;
    if (r.start < 0 || files_identity_of(r.stream, &id) == 0 || id.size <= r.start) return true;
    constexpr std::uint64_t largest = std::uint64_t{1} << 40;
    const auto rest = std::min(static_cast<std::uint64_t>(id.size - r.start), largest);
    const auto ends = static_cast<std::uint64_t>(std::count(r.buffer, r.buffer + r.len, '\n'));
    // First lines much shorter than the rest must not make a hash far larger than the file:
    // no more than a word for every eight bytes is expected.
    const std::uint64_t lines =
        std::min(ends * (rest / r.len) + ends * (rest % r.len) / r.len, rest / 8);
    // A record is at most its line, the room of its count and the rounding.
    const std::uint64_t bytes = rest + lines * (sizeof(LibraryRecord) + heap_unit);
    return library_expect(r.lib, static_cast<std::size_t>(lines),
                          static_cast<std::size_t>(bytes)) != 0;
}

bool fill(Reader& r) {
    if (r.ended) return false;
    // What waits lies in the buffer: it goes in first, and the tokens being read move into
    // their own strings.
    if (!enter_all(r)) {
        r.ended = true;
        r.pos = r.len;
        return false;
    }
    for (const std::size_t i : r.live) {
        if (i == none) continue;
        LibraryKey& key = r.pending.key[i];
        std::string& spill = r.pending.spill[i];
        if (key.word != spill.data()) {
            spill.assign(key.word, key.length);
            key.word = spill.data();
        }
    }
    r.len = std::fread(r.buffer, 1, reader_size, r.stream);
    r.pos = 0;
    r.buffer[r.len] = ctrl_z;
    if (r.len == 0) {
        r.ended = true;
        r.failed = std::ferror(r.stream) != 0;
        return false;
    }
    if (!r.sized) {
        r.sized = true;
        if (!expect_words(r)) {
            r.full = r.ended = true;
            r.pos = r.len;
            return false;
        }
    }
    return true;
}

int peek(Reader& r) {
    if (r.pos == r.len && !fill(r)) return EOF;
    const int c = r.buffer[r.pos];
    if (c == ctrl_z) {
        r.at_ctrl_z = true;  // stays there: whatever follows is not read
        return EOF;
    }
    return c;
}

// The classes of the bytes: blank (white space; a NUL byte too, so that it can neither cut a
// word nor make an empty one), end of a token (white space and the Ctrl-Z), digit.
constexpr unsigned char blank = 1;
constexpr unsigned char token_end = 2;

constexpr std::array<unsigned char, 256> classes = [] {
    std::array<unsigned char, 256> t{};
    for (const char c : {' ', '\t', '\n', '\v', '\f', '\r', '\0'})
        t[static_cast<unsigned char>(c)] = blank | token_end;
    t[ctrl_z] = token_end;
    return t;
}();

bool is_blank(int c) { return c >= 0 && (classes[static_cast<std::size_t>(c)] & blank) != 0; }

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// A stretch of white space as long as the longest word ends the reading like a read error:
// an endless source of NUL bytes (/dev/zero) is no word list.
void skip_blanks(Reader& r) {
    std::size_t stretch = 0;
    for (;;) {
        std::size_t pos = r.pos;
        std::int64_t line = r.line;
        for (unsigned char c = r.buffer[pos]; (classes[c] & blank) != 0; c = r.buffer[++pos]) {
            if (c == '\n') ++line;
        }
        stretch += pos - r.pos;
        r.pos = pos;
        r.line = line;
        if (stretch > longest_word) {
            r.failed = r.ended = true;
            r.pos = r.len;
            return;
        }
        if (r.pos < r.len || !is_blank(peek(r))) return;
    }
}

// The next run of bytes up to white space, as the token of slot i; false when it is longer
// than longest_word.
bool read_token(Reader& r, std::size_t i) {
    LibraryKey& key = r.pending.key[i];
    const std::size_t start = r.pos;
    while ((classes[r.buffer[r.pos]] & token_end) == 0) ++r.pos;
    key.word = reinterpret_cast<const char*>(r.buffer) + start;
    key.length = r.pos - start;
    if (r.pos < r.len) return key.length <= longest_word;
    // A token that runs over the buffer's end goes on in its own string, which the key
    // follows as it grows: a refill must find it there.
    std::string& spill = r.pending.spill[i];
    spill.assign(key.word, key.length);
    key.word = spill.data();
    while (peek(r) != EOF) {
        const std::size_t from = r.pos;
        while ((classes[r.buffer[r.pos]] & token_end) == 0) ++r.pos;
        if (spill.size() + (r.pos - from) > longest_word) return false;
        spill.append(reinterpret_cast<const char*>(r.buffer) + from, r.pos - from);
        key.word = spill.data();
        key.length = spill.size();
        if (r.pos < r.len) break;
    }
    return key.length <= longest_word;
}

// Where the first byte of 32 or less lies from p on: a byte that may end the word (white space,
// the Ctrl-Z) or be one of the controls that the general steps read. Sixteen or eight bytes at
// a time; the buffer's Ctrl-Z and its padding end every search within the buffer.
const unsigned char* first_control(const unsigned char* p) {
#ifdef __SSE2__
    const __m128i controls = _mm_set1_epi8(0x20);
    for (;; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int below = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, controls), v));
        if (below != 0) return p + std::countr_zero(static_cast<unsigned>(below));
    }
#else
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101u;
        for (;; p += 8) {
            std::uint64_t v;
            std::memcpy(&v, p, 8);
            // The lowest marked byte is exact: borrows only run towards higher bytes.
            const std::uint64_t below = (v - ones * 0x21) & ~v & ones * 0x80;
            if (below != 0) return p + std::countr_zero(below) / 8;
        }
    }
    while (*p > 0x20) ++p;
    return p;
#endif
}

// The shape almost every line has, "word<TAB>count" with a count of 1 to 999999999 and a line
// end behind it (LF or CR LF), whole in the buffer: its word as the key of slot i and its
// count. Reading then stands at its line end, where the general steps leave a count, and the
// line end before the word (the previous line's) is passed. false, with nothing read, for
// anything else (a count that ends the list too), which the general steps then read.
bool take_plain_line(Reader& r, std::size_t i, std::int32_t* count) {
    const unsigned char* word = r.buffer + r.pos;
    std::int64_t ends = 0;
    if (word[0] == '\n' || (word[0] == '\r' && word[1] == '\n')) {
        word += word[0] == '\n' ? 1 : 2;
        ends = 1;
    }
    const unsigned char* const tab = first_control(word);
    if (tab == word || *tab != '\t') return false;
    const unsigned char* p = tab + 1;
    std::int32_t value = 0;
    for (const unsigned char* const end = p + 9; p < end && is_digit(*p); ++p) {
        value = value * 10 + (*p - '0');
    }
    if (value == 0) return false;  // no digits, or only zeros: the list ends here
    // Also for a tenth digit, a sign or the buffer's end:
    if (p[0] != '\n' && (p[0] != '\r' || p[1] != '\n')) return false;
    LibraryKey& key = r.pending.key[i];
    key.word = reinterpret_cast<const char*>(word);
    key.length = static_cast<std::size_t>(tab - word);
    *count = value;
    r.pos = static_cast<std::size_t>(p - r.buffer);
    r.line += ends;
    return true;
}

// A whole number, an optional sign and digits, clamped to the signed 32-bit range; false
// for anything else, which is a word.
bool count_of(const LibraryKey& token, std::int32_t* count) {
    const char* t = token.word;
    const std::size_t n = token.length;
    std::size_t i = n == 0 || (t[0] != '+' && t[0] != '-') ? 0 : 1;
    if (i == n) return false;
    std::int64_t value = 0;
    for (; i < n; ++i) {
        const int c = static_cast<unsigned char>(t[i]);
        if (!is_digit(c)) return false;
        if (value <= count_max) value = value * 10 + (c - '0');
    }
    if (t[0] == '-') {
        *count = value > count_max ? count_min : static_cast<std::int32_t>(-value);
    } else {
        *count = value > count_max ? count_max : static_cast<std::int32_t>(value);
    }
    return true;
}

// Whether anything but white space follows the Ctrl-Z that ended the reading.
bool more_after_ctrl_z(Reader& r) {
    ++r.pos;
    for (;;) {
        if (r.pos == r.len && !fill(r)) return false;
        const int c = r.buffer[r.pos++];
        if (!is_blank(c) && c != ctrl_z) return true;
    }
}

// 0 when nothing but white space is left unread, else the line of what ended the reading.
std::int64_t stop_line_of(Reader& r, std::int64_t line) {
    skip_blanks(r);
    if (peek(r) != EOF) return line;
    if (r.at_ctrl_z) {
        const std::int64_t at = r.line;
        if (more_after_ctrl_z(r)) return line != 0 ? line : at;
    }
    return 0;
}

// Reading ends with 0: what was read before goes in, unless memory ran out, when nothing
// after the word that failed may.
int stop(Reader& r) {
    r.live[0] = r.live[1] = none;
    if (!r.full) enter_all(r);
    return 0;
}

// The word of slot i waits with its count; its place in the hash is fetched meanwhile.
void enqueue(Reader& r, std::size_t i, std::int32_t count) {
    Pending& p = r.pending;
    p.count[i] = count;
    p.key[i] = library_make_key(p.key[i].word, p.key[i].length);
    library_prefetch(r.lib, p.key[i]);
    ++p.size;
}

// The reading itself: a word, then the token after it, which is its count or the next word.
int read_entries(Reader& r, std::int64_t* stop_line) {
    Pending& p = r.pending;
    bool have_word = false;
    for (;;) {
        if (p.size == ahead && !enter_oldest(r)) return 0;
        const std::size_t word = (p.first + p.size) % slots;
        const std::size_t next = (word + 1) % slots;
        r.live[0] = word;
        r.live[1] = none;
        std::int32_t count = 1;  // a word with no number behind it counts 1
        if (!have_word && take_plain_line(r, word, &count)) {
            enqueue(r, word, count);
            continue;
        }
        if (!have_word) {
            skip_blanks(r);
            if (peek(r) == EOF) break;
            if (!read_token(r, word)) return stop(r);
        }
        skip_blanks(r);
        const std::int64_t count_line = r.line;
        have_word = false;
        if (peek(r) != EOF) {
            r.live[1] = next;
            if (!read_token(r, next)) return stop(r);
            have_word = !count_of(p.key[next], &count);
        }
        if (r.failed || r.full) return stop(r);
        if (count <= 0) {
            r.live[0] = r.live[1] = none;
            if (!enter_all(r)) return 0;  // the words before it go in
            if (stop_line != nullptr) *stop_line = stop_line_of(r, count_line);
            return r.failed ? 0 : 1;
        }
        enqueue(r, word, count);
        // The token after the word, when it is the next word, lies in the next slot already.
    }
    if (r.failed || r.full) return stop(r);
    r.live[0] = r.live[1] = none;
    if (!enter_all(r)) return 0;
    if (stop_line != nullptr && r.at_ctrl_z) *stop_line = stop_line_of(r, 0);
    return r.failed ? 0 : 1;
}

}  // namespace

int library_read(Library* lib, std::FILE* stream) {
    return library_read_noting_stop(lib, stream, nullptr);
}

int library_read_noting_stop(Library* lib, std::FILE* stream, std::int64_t* stop_line) {
    Reader r{stream, lib, 0, 0, false, false, false, false, false, std::ftell(stream), 1, {},
             {none, none}, {ctrl_z}};
    if (stop_line != nullptr) *stop_line = 0;
    try {
        return read_entries(r, stop_line);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

namespace {

// The more frequent word first; equal counts compare equal and keep their order: a stable
// radix sort in three passes of 11 bits, each skipped when all keys agree in it. The words end
// up in `a` or in `*spare`, which is obtained when a pass needs it; null when memory runs out.
RankedWord* sort_by_count(RankedWord* a, RankedWord** spare, std::size_t n) {
    constexpr int digit_bits = 11;
    constexpr std::size_t digits = std::size_t{1} << digit_bits;
    std::size_t histogram[3][digits] = {};
    for (std::size_t i = 0; i < n; ++i) {
        for (int pass = 0; pass < 3; ++pass) {
            ++histogram[pass][(a[i].key >> (pass * digit_bits)) & (digits - 1)];
        }
    }
    RankedWord* b = *spare;
    for (int pass = 0; pass < 3; ++pass) {
        std::size_t* const h = histogram[pass];
        if (n == 0 || h[(a[0].key >> (pass * digit_bits)) & (digits - 1)] == n) continue;
        if (b == nullptr) {
            b = *spare = static_cast<RankedWord*>(heap_obtain(n * sizeof(RankedWord)));
            if (b == nullptr) return nullptr;
        }
        std::size_t start = 0;
        for (std::size_t d = 0; d < digits; ++d) {
            const std::size_t c = h[d];
            h[d] = start;
            start += c;
        }
        for (std::size_t i = 0; i < n; ++i) {
            b[h[(a[i].key >> (pass * digit_bits)) & (digits - 1)]++] = a[i];
        }
        std::swap(a, b);
    }
    return a;
}

// Lines "%s\t%ld\n" through a buffer of our own: one write call for many lines.
struct Writer {
    std::FILE* stream;
    std::size_t used;
    char buffer[65536];
};

void flush(Writer& w) {
    if (w.used != 0) std::fwrite(w.buffer, 1, w.used, w.stream);
    w.used = 0;
}

void put_line(Writer& w, const char* word, std::int32_t count) {
    constexpr std::size_t number_room = 16;  // a tab, a sign, ten digits and a line end
    const std::size_t len = std::strlen(word);
    if (w.used + len + number_room > sizeof w.buffer) flush(w);
    if (len + number_room > sizeof w.buffer) {
        std::fwrite(word, 1, len, w.stream);
    } else {
        std::memcpy(w.buffer + w.used, word, len);
        w.used += len;
    }
    char digits[number_room];
    char* p = digits + number_room;
    *--p = '\n';
    std::int64_t value = count;
    const bool negative = value < 0;
    if (negative) value = -value;
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (negative) *--p = '-';
    *--p = '\t';
    const auto size = static_cast<std::size_t>(digits + number_room - p);
    std::memcpy(w.buffer + w.used, p, size);
    w.used += size;
}

}  // namespace

int library_write(const Library* lib, std::FILE* stream) {
    const auto n = static_cast<std::size_t>(lib->node_count);
    const LibraryIndex* const index = lib->index;
    // The words in the pre-order of the tree, with their counts as keys: the nodes when it is
    // built (the items are places in `nodes`), else the records (the items are references).
    LibraryNode** nodes = nullptr;
    RankedWord* ranked = nullptr;
    // The words lie all over memory: each is fetched a few lines before it is needed, so that
    // the waits for memory overlap.
    constexpr std::size_t fetch_ahead = 16;
    if (index->tree_built != 0) {
        nodes = static_cast<LibraryNode**>(heap_obtain(n * sizeof(LibraryNode*)));
        ranked = nodes == nullptr ? nullptr
                                  : static_cast<RankedWord*>(heap_obtain(n * sizeof(RankedWord)));
        if (ranked == nullptr) {
            heap_release(nodes);
            return 0;
        }
        fill_nodelist(lib->root, nodes, static_cast<std::int32_t>(n));
        for (std::size_t i = 0; i < n; ++i) {
            if (i + fetch_ahead < n) __builtin_prefetch(nodes[i + fetch_ahead]);
            ranked[i] = {library_rank(nodes[i]->count), static_cast<std::uint32_t>(i)};
        }
    } else {
        ranked = library_preorder(lib);
        if (ranked == nullptr) return 0;
    }
    RankedWord* spare = nullptr;
    const RankedWord* const sorted = sort_by_count(ranked, &spare, n);
    auto* w = sorted == nullptr ? nullptr : static_cast<Writer*>(heap_obtain(sizeof(Writer)));
    if (w == nullptr) {
        heap_release(spare);
        heap_release(ranked);
        heap_release(nodes);
        return 0;
    }
    const auto word_at = [nodes, index, sorted](std::size_t i) -> const char* {
        if (nodes != nullptr) return nodes[sorted[i].item]->word;
        return record_text(static_cast<LibraryRecord*>(library_piece(index, sorted[i].item)));
    };
    w->stream = stream;
    w->used = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // A node is fetched before its word, which it points to.
        if (nodes != nullptr && i + 2 * fetch_ahead < n) __builtin_prefetch(nodes[sorted[i + 2 * fetch_ahead].item]);
        if (i + fetch_ahead < n) __builtin_prefetch(word_at(i + fetch_ahead));
        const char* word = word_at(i);
        // An empty word would be a line that reads back as its count.
        if (word[0] == '\0') continue;
        put_line(*w, word, library_count_of_rank(sorted[i].key));
    }
    flush(*w);
    std::fprintf(stream, "end-of-file\t-1\n");
    heap_release(w);
    heap_release(spare);
    heap_release(ranked);
    heap_release(nodes);
    return 1;
}

}  // namespace spelvane
