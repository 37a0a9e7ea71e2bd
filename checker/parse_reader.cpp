// The character reader: the only place where the text is read, through a buffer of its own,
// with the column of the character read last and the line ends not yet folded; and the marks
// of the buffer's bytes, which the reader forgets whenever they move.
#include <algorithm>
#include <cstring>

#include "parse_internal.h"

namespace spelvane {
namespace {

// Bytes kept in front of the unread ones when the buffer is filled again, so that a look back
// at the text before the current token finds them.
constexpr std::size_t history = 64;

// Moves the last history bytes before `from` and everything after it to the front.
void keep_from(Scanner& s, std::size_t from) {
    const std::size_t start = from - std::min(history, from);
    std::memmove(s.text_buffer.data(), s.text_buffer.data() + start, s.text_end - start);
    s.text_pos -= start;
    s.text_end -= start;
    if (start != 0) forget_marks(s);
}

// Reads on behind what the buffer holds; false at the end of the text or a read error.
bool read_more(Scanner& s) {
    const std::size_t n = std::fread(s.text_buffer.data() + s.text_end, 1,
                                     s.text_buffer.size() - s.text_end, s.source);
    if (n == 0) {
        if (std::ferror(s.source) != 0) s.text_read_error = 1;
        s.text_ended = true;
        return false;
    }
    s.text_end += n;
    return true;
}

}  // namespace

void forget_marks(Scanner& s) {
    s.marks.low.fill(0);
    s.marks.high.fill(0);
}

std::size_t mark_from(Scanner& s, std::size_t set, std::size_t from) {
    if (s.marks.bytewise) {
        // Every byte counts as marked: each is read as the reader reads it.
        s.marks.words[set][from / mask_block] = ~std::uint64_t{0};
        s.marks.low[set] = from;
        s.marks.high[set] = from + 1;
        return from + 1;
    }
    const std::size_t low = from - from % mask_block;
    const std::size_t window =
        set == static_cast<std::size_t>(MarkSet::letter_end) ? letter_window : mark_window;
    const std::size_t high = std::min(s.text_end, low + window);
    masks_mark(s.marks.tables[set], s.text_buffer.data() + low, high - low,
               s.marks.words[set].data() + low / mask_block, 0);
    s.marks.low[set] = low;
    s.marks.high[set] = high;
    return high;
}

bool refill(Scanner& s) {
    if (s.text_ended) return false;
    keep_from(s, s.text_pos);
    return read_more(s);
}

int peek_byte(Scanner& s, std::size_t ahead) {
    if (ahead >= s.text_buffer.size() - history - 1) return -1;
    if (s.text_pos + ahead >= s.text_end && !s.text_ended) {
        keep_from(s, s.text_pos);
        while (s.text_pos + ahead >= s.text_end && read_more(s)) {
        }
    }
    if (s.text_pos + ahead >= s.text_end) return -1;
    return s.text_buffer[s.text_pos + ahead];
}

int byte_at(Scanner& s, std::ptrdiff_t offset) {
    if (offset > 0) return peek_byte(s, static_cast<std::size_t>(offset - 1));
    const auto back = static_cast<std::size_t>(1 - offset);
    if (back > s.text_pos) return -1;
    return s.text_buffer[s.text_pos - back];
}

int parser_read_error(const Scanner& s) { return s.text_read_error; }

Token* next_token(Scanner& s, Token* token) {
    read_token(s, *token);
    return token;
}

}  // namespace spelvane
