// The character reader: the only place where the text is read, through a buffer of its own,
// with the column of the character read last and the line ends not yet folded.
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

bool refill() {
    if (text_ended) return false;
    const std::size_t n = std::fread(text_buffer.data(), 1, text_buffer.size(), source);
    if (n == 0) {
        if (std::ferror(source) != 0) text_read_error = 1;
        text_ended = true;
        return false;
    }
    text_pos = 0;
    text_end = n;
    return true;
}

int peek_byte(std::size_t ahead) {
    if (ahead >= text_buffer.size()) return -1;
    if (text_pos + ahead >= text_end && !text_ended) {
        // Keep what is unread at the front and read on behind it.
        const std::size_t unread = text_end - text_pos;
        std::memmove(text_buffer.data(), text_buffer.data() + text_pos, unread);
        text_pos = 0;
        text_end = unread;
        while (text_end <= ahead && !text_ended) {
            const std::size_t n =
                std::fread(text_buffer.data() + text_end, 1, text_buffer.size() - text_end, source);
            if (n == 0) {
                if (std::ferror(source) != 0) text_read_error = 1;
                text_ended = true;
            }
            text_end += n;
        }
    }
    if (text_pos + ahead >= text_end) return -1;
    return text_buffer[text_pos + ahead];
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
