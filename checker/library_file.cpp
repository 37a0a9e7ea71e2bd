// Word list files: reading one into a list, adding the counts of words already present, and
// writing a list most frequent words first, ending with the terminator line.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <new>
#include <string>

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

// Reads a word list file through a buffer of its own; a Ctrl-Z byte ends the file.
struct Reader {
    std::FILE* stream;
    std::size_t pos;
    std::size_t len;
    bool ended;
    bool failed;
    bool at_ctrl_z;     // reading stands at a Ctrl-Z
    std::int64_t line;  // line ends passed, plus 1
    unsigned char buffer[16384];
};

bool fill(Reader& r) {
    if (r.ended) return false;
    r.len = std::fread(r.buffer, 1, sizeof r.buffer, r.stream);
    r.pos = 0;
    if (r.len == 0) {
        r.ended = true;
        r.failed = std::ferror(r.stream) != 0;
        return false;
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

void advance(Reader& r) { ++r.pos; }

// A NUL byte is white space too, so that it can neither cut a word nor make an empty one.
bool is_blank(int c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == 0; }

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// A stretch of white space as long as the longest word ends the reading like a read error:
// an endless source of NUL bytes (/dev/zero) is no word list.
void skip_blanks(Reader& r) {
    std::size_t stretch = 0;
    for (int c = peek(r); is_blank(c); c = peek(r)) {
        if (++stretch > longest_word) {
            r.failed = r.ended = true;
            r.pos = r.len;
            return;
        }
        if (c == '\n') ++r.line;
        advance(r);
    }
}

// The next run of bytes up to white space; false when it is longer than longest_word.
bool read_token(Reader& r, std::string& token) {
    token.clear();
    for (int c = peek(r); c != EOF && !is_blank(c); c = peek(r)) {
        if (token.size() == longest_word) return false;
        token.push_back(static_cast<char>(c));
        advance(r);
    }
    return true;
}

// A whole number, an optional sign and digits, clamped to the signed 32-bit range; false
// for anything else, which is a word.
bool count_of(const std::string& token, std::int32_t* count) {
    std::size_t i = token.empty() || (token[0] != '+' && token[0] != '-') ? 0 : 1;
    if (i == token.size()) return false;
    std::int64_t value = 0;
    for (; i < token.size(); ++i) {
        const int c = static_cast<unsigned char>(token[i]);
        if (!is_digit(c)) return false;
        if (value <= count_max) value = value * 10 + (c - '0');
    }
    if (token[0] == '-') {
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

}  // namespace

int library_read(Library* lib, std::FILE* stream) {
    return library_read_noting_stop(lib, stream, nullptr);
}

int library_read_noting_stop(Library* lib, std::FILE* stream, std::int64_t* stop_line) {
    Reader r{stream, 0, 0, false, false, false, 1, {}};
    if (stop_line != nullptr) *stop_line = 0;
    std::string word;
    std::string next;  // what follows a word: its count, or the next word
    bool have_word = false;
    try {
        for (;;) {
            if (!have_word) {
                skip_blanks(r);
                if (peek(r) == EOF) break;
                if (!read_token(r, word)) return 0;
            }
            skip_blanks(r);
            const std::int64_t count_line = r.line;
            std::int32_t count = 1;  // a word with no number behind it counts 1
            have_word = false;
            if (peek(r) != EOF) {
                if (!read_token(r, next)) return 0;
                have_word = !count_of(next, &count);
            }
            if (r.failed) return 0;
            if (count <= 0) {
                if (stop_line != nullptr) *stop_line = stop_line_of(r, count_line);
                return r.failed ? 0 : 1;
            }
            if (library_enter_entry(lib, word.c_str(), count) == 0) return 0;
            if (have_word) word.swap(next);
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (r.failed) return 0;
    if (stop_line != nullptr && r.at_ctrl_z) *stop_line = stop_line_of(r, 0);
    return r.failed ? 0 : 1;
}

namespace {

// The more frequent word first; equal counts compare equal.
int compare(const LibraryNode* a, const LibraryNode* b) {
    if (a->count > b->count) return -1;
    if (a->count < b->count) return 1;
    return 0;
}

}  // namespace

int library_write(const Library* lib, std::FILE* stream) {
    const std::int32_t n = lib->node_count;
    auto* list = static_cast<LibraryNode**>(
        heap_obtain(static_cast<std::size_t>(n) * sizeof(LibraryNode*)));
    if (list == nullptr) return 0;
    fill_nodelist(lib->root, list, n);
    // Words of equal count keep their pre-order, so the same list always writes the same file.
    std::stable_sort(list, list + n, [](const LibraryNode* a, const LibraryNode* b) {
        return compare(a, b) < 0;
    });
    for (std::int32_t i = 0; i < n; ++i) {
        // An empty word would be a line that reads back as its count.
        if (list[i]->word[0] == '\0') continue;
        std::fprintf(stream, "%s\t%ld\n", list[i]->word, static_cast<long>(list[i]->count));
    }
    std::fprintf(stream, "end-of-file\t-1\n");
    heap_release(list);
    return 1;
}

}  // namespace spelvane
