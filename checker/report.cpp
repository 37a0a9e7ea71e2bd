// The one writer of report lines, with the file name in front (-f) and the count of lines
// written (-e).
#include "report.h"

#include <array>
#include <cassert>
#include <cinttypes>
#include <cstdarg>
#include <cstring>
#include <new>
#include <string>

#include "readable.h"

namespace spelvane {
namespace {

// Lets the lines that wait go out; the lines they make do not call it again.
void let_waiting_lines_out(Report& r) {
    if (r.before == nullptr) return;
    const ReportBefore before = r.before;
    r.before = nullptr;
    before(r.before_data);
    r.before = before;
}

}  // namespace

namespace {

// A report is written by one thread: glibc's stream functions without their lock.
#ifdef __GLIBC__
std::size_t write_bytes(const char* bytes, std::size_t n, std::FILE* stream) {
    return fwrite_unlocked(bytes, 1, n, stream);
}
#else
std::size_t write_bytes(const char* bytes, std::size_t n, std::FILE* stream) {
    return std::fwrite(bytes, 1, n, stream);
}
#endif

// The decimal digits of the number in front of `end`; returns where they begin.
char* put_number(char* end, std::int64_t value) {
    // Two digits at a time, from a table of the hundred pairs.
    static constexpr std::array<char, 200> pairs = [] {
        std::array<char, 200> p{};
        for (int i = 0; i < 100; ++i) {
            p[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
            p[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
        }
        return p;
    }();
    const bool negative = value < 0;
    auto magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    while (magnitude >= 100) {
        end -= 2;
        std::memcpy(end, pairs.data() + 2 * (magnitude % 100), 2);
        magnitude /= 100;
    }
    if (magnitude >= 10) {
        end -= 2;
        std::memcpy(end, pairs.data() + 2 * magnitude, 2);
    } else {
        *--end = static_cast<char>('0' + magnitude);
    }
    if (negative) *--end = '-';
    return end;
}

// Writes one report line with the given message, in one piece when it fits: the file name,
// the two numbers with their colons in front of the message, the line end behind it.
void put_line(Report& r, std::FILE* stream, std::int64_t line, std::int64_t column,
              const char* message, std::size_t length) {
    if (r.file_name != nullptr) {
        std::fputs(r.file_name, stream);
        std::fputc(':', stream);
    }
    char buffer[1100];
    constexpr std::size_t head = 48;
    char* end = buffer + head;
    *--end = ':';
    end = put_number(end, column);
    *--end = ':';
    char* const start = put_number(end, line);
    if (length + 1 <= sizeof buffer - head) {
        std::memcpy(buffer + head, message, length);
        buffer[head + length] = '\n';
        write_bytes(start, static_cast<std::size_t>(buffer + head + length + 1 - start), stream);
    } else {
        write_bytes(start, static_cast<std::size_t>(buffer + head - start), stream);
        write_bytes(message, length, stream);
        std::fputc('\n', stream);
    }
    ++r.lines_written;
}

}  // namespace

void report_line(Report& r, std::FILE* stream, std::int64_t line, std::int64_t column,
                 const char* format, ...) {
    let_waiting_lines_out(r);
    // The message is formatted once into a buffer; one that does not fit is written by the
    // stream itself.
    char message[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof message) {
        put_line(r, stream, line, column, message, static_cast<std::size_t>(n));
        return;
    }
    if (r.file_name != nullptr) {
        std::fputs(r.file_name, stream);
        std::fputc(':', stream);
    }
    std::fprintf(stream, "%" PRId64 ":%" PRId64 ":", line, column);
    va_start(args, format);
    std::vfprintf(stream, format, args);
    va_end(args);
    std::fputc('\n', stream);
    ++r.lines_written;
}

namespace {

// The word, " -> " and its suggestions; false when memory ran out.
bool with_suggestions(const Report& r, const char* word, SuggestCase letter_case,
                      std::string& message) {
    SuggestList list{};
    suggest_words(r.suggester, word, &list);
    try {
        message = word;
        std::string spelled;
        for (std::size_t i = 0; i < list.count; ++i) {
            if (suggest_spell(list.words[i], letter_case, r.notation, spelled) == 0) return false;
            message += i == 0 ? " -> " : ", ";
            message += spelled;
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

void report_word(Report& r, std::FILE* stream, std::int64_t line, std::int64_t column,
                 const char* word) {
    report_word_cased(r, stream, line, column, word, SuggestCase::as_is);
}

void report_word_cased(Report& r, std::FILE* stream, std::int64_t line, std::int64_t column,
                       const char* word, SuggestCase letter_case) {
    let_waiting_lines_out(r);
    std::string shown;
    if (r.readable && readable_form(word, shown)) {
        // Suggestions are made for the word as it was looked up.
        std::string message;
        if (r.suggester != nullptr && with_suggestions(r, word, letter_case, message)) {
            try {
                message.replace(0, std::strlen(word), shown);
                put_line(r, stream, line, column, message.data(), message.size());
                return;
            } catch (const std::bad_alloc&) {
            }
        }
        put_line(r, stream, line, column, shown.data(), shown.size());
        return;
    }
    if (r.suggester != nullptr) {
        std::string message;
        if (with_suggestions(r, word, letter_case, message)) {
            put_line(r, stream, line, column, message.data(), message.size());
            return;
        }
    }
    put_line(r, stream, line, column, word, std::strlen(word));
}

void report_message(Report& r, std::FILE* stream, std::int64_t line, std::int64_t column,
                    Message message) {
    const MessageEntry& e = message_entry(message);
    assert(e.arguments[0] == '\0' && (e.where == Where::report || e.where == Where::console_line));
    let_waiting_lines_out(r);
    put_line(r, stream, line, column, e.text, std::strlen(e.text));
}

void report_suggest_with(Report& r, Suggester* s, SuggestNotation notation) {
    r.suggester = s;
    r.notation = notation;
}

void report_readable(Report& r, bool readable) { r.readable = readable; }

void report_before_each(Report& r, ReportBefore before, void* data) {
    r.before = before;
    r.before_data = data;
}

void report_begin(Report& r, const char* name) {
    r.file_name = name;
    r.lines_written = 0;
}

std::int64_t report_count(const Report& r) { return r.lines_written; }

}  // namespace spelvane
