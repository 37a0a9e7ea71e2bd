// The character reader: the only place where the text is read, through a buffer of its own,
// with the column of the character read last and the line ends not yet folded.
#include <algorithm>
#include <cstring>

#include "parse_internal.h"

namespace spelvane {

std::FILE* source = nullptr;
Token actualtoken{};
std::int64_t zeilennummer = 1;
std::int64_t kolonnennummer = 0;
std::int64_t actkolnummer = 0;
std::int64_t zeilenoffset = 0;

std::array<unsigned char, text_buffer_size> text_buffer;
std::size_t text_pos = 0;
std::size_t text_end = 0;
bool text_ended = false;
int text_read_error = 0;

namespace {

// Bytes kept in front of the unread ones when the buffer is filled again, so that a look back
// at the text before the current token finds them.
constexpr std::size_t history = 64;

// Moves the last history bytes before `from` and everything after it to the front.
void keep_from(std::size_t from) {
    const std::size_t start = from - std::min(history, from);
    std::memmove(text_buffer.data(), text_buffer.data() + start, text_end - start);
    text_pos -= start;
    text_end -= start;
}

// Reads on behind what the buffer holds; false at the end of the text or a read error.
bool read_more() {
    const std::size_t n =
        std::fread(text_buffer.data() + text_end, 1, text_buffer.size() - text_end, source);
    if (n == 0) {
        if (std::ferror(source) != 0) text_read_error = 1;
        text_ended = true;
        return false;
    }
    text_end += n;
    return true;
}

}  // namespace

bool refill() {
    if (text_ended) return false;
    keep_from(text_pos);
    return read_more();
}

int peek_byte(std::size_t ahead) {
    if (ahead >= text_buffer.size() - history - 1) return -1;
    if (text_pos + ahead >= text_end && !text_ended) {
        keep_from(text_pos);
        while (text_pos + ahead >= text_end && read_more()) {
        }
    }
    if (text_pos + ahead >= text_end) return -1;
    return text_buffer[text_pos + ahead];
}

int byte_at(std::ptrdiff_t offset) {
    if (offset > 0) return peek_byte(static_cast<std::size_t>(offset - 1));
    const auto back = static_cast<std::size_t>(1 - offset);
    if (back > text_pos) return -1;
    return text_buffer[text_pos - back];
}

void reset_reader() {
    zeilennummer = 1;
    actkolnummer = 0;
    zeilenoffset = 0;
    kolonnennummer = 0;
    text_pos = text_end = 0;
    text_ended = false;
    text_read_error = 0;
}

int parser_read_error() { return text_read_error; }

Token* next_token(Token* token) {
    read_token(*token);
    return token;
}

}  // namespace spelvane
