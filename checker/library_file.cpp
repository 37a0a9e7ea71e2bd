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

// Reads a word list file through a buffer of its own; a Ctrl-Z byte ends the file.
struct Reader {
    std::FILE* stream;
    std::size_t pos;
    std::size_t len;
    int pushed;  // a byte given back, or -1
    bool ended;
    bool failed;
    unsigned char buffer[16384];
};

int peek(Reader& r) {
    if (r.pushed >= 0) return r.pushed;
    if (r.pos == r.len) {
        if (r.ended) return EOF;
        r.len = std::fread(r.buffer, 1, sizeof r.buffer, r.stream);
        r.pos = 0;
        if (r.len == 0) {
            r.ended = true;
            r.failed = std::ferror(r.stream) != 0;
            return EOF;
        }
    }
    const int c = r.buffer[r.pos];
    if (c == ctrl_z) {
        r.ended = true;
        r.pos = r.len = 0;
        return EOF;
    }
    return c;
}

void advance(Reader& r) {
    if (r.pushed >= 0) {
        r.pushed = -1;
    } else {
        ++r.pos;
    }
}

bool is_blank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

void skip_blanks(Reader& r) {
    while (is_blank(peek(r))) advance(r);
}

// The count after a word: an optional sign and digits, clamped to the signed 32-bit range.
// A word with no number behind it counts 1.
std::int32_t read_count(Reader& r) {
    int c = peek(r);
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        advance(r);
        if (!is_digit(peek(r))) {
            r.pushed = c;  // a lone sign begins the next word
            return 1;
        }
        c = peek(r);
    }
    if (!is_digit(c)) return 1;
    std::int64_t value = 0;
    while (is_digit(c = peek(r))) {
        if (value <= count_max) value = value * 10 + (c - '0');
        advance(r);
    }
    if (negative) return value > count_max ? count_min : static_cast<std::int32_t>(-value);
    return value > count_max ? count_max : static_cast<std::int32_t>(value);
}

}  // namespace

int library_read(Library* lib, std::FILE* stream) {
    Reader r{stream, 0, 0, -1, false, false, {}};
    std::string word;
    for (;;) {
        skip_blanks(r);
        if (peek(r) == EOF) return r.failed ? 0 : 1;
        word.clear();
        try {
            for (int c = peek(r); c != EOF && !is_blank(c); c = peek(r)) {
                word.push_back(static_cast<char>(c));
                advance(r);
            }
        } catch (const std::bad_alloc&) {
            return 0;
        }
        skip_blanks(r);
        const std::int32_t count = read_count(r);
        skip_blanks(r);
        if (r.failed) return 0;
        if (count <= 0) return 1;
        if (library_enter_entry(lib, word.c_str(), count) == 0) return 0;
    }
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
        std::fprintf(stream, "%s\t%ld\n", list[i]->word, static_cast<long>(list[i]->count));
    }
    std::fprintf(stream, "end-of-file\t-1\n");
    heap_release(list);
    return 1;
}

}  // namespace spelvane
