// The one writer of report lines, with the file name in front (-f) and the count of lines
// written (-e), and of their JSON form (-j) with the text read again for character columns.
#include "report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cinttypes>
#include <cstdarg>
#include <cstring>
#include <new>
#include <string>

#include "heap.h"
#include "letters.h"
#include "readable.h"

namespace spelvane {
namespace {

// Releases the text that the JSON form read again; all zero after it.
void close_text_lines(ReportText& t) {
    if (t.text != nullptr) std::fclose(t.text);
    heap_release(t.starts);
    t = ReportText{};
}

// One more line start; false when memory ran out (the starts found stay).
bool add_line_start(ReportText& t, std::int64_t start) {
    if (t.found == t.room) {
        const std::size_t room = t.room == 0 ? 1024 : 2 * t.room;
        auto* starts = static_cast<std::int64_t*>(heap_obtain(room * sizeof(std::int64_t)));
        if (starts == nullptr) return false;
        if (t.found > 0) std::memcpy(starts, t.starts, t.found * sizeof(std::int64_t));
        heap_release(t.starts);
        t.starts = starts;
        t.room = room;
    }
    t.starts[t.found++] = start;
    return true;
}

// The text opened again for its lines: only a regular file, which a second reading does not
// take bytes from (a FIFO or a terminal would). Asked before it is opened, since opening a
// FIFO would let its writer go on, and without waiting, should it become one meanwhile.
void open_text_lines(ReportText& t, const char* name) {
    close_text_lines(t);
    struct stat st;
    if (::stat(name, &st) != 0 || !S_ISREG(st.st_mode)) return;
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    t.text = ::fdopen(fd, "r");
    if (t.text == nullptr) {
        ::close(fd);
        return;
    }
    if (!add_line_start(t, 0)) close_text_lines(t);
}

// The bytes of the line before the column, at most column - 1 and never its line end; false
// when the text cannot tell them (no such line, a failed read, memory).
bool line_before(ReportText& t, std::int64_t line, std::int64_t column, std::string& before) {
    if (t.text == nullptr || line < 1) return false;
    const auto wanted = static_cast<std::uint64_t>(line);
    try {
        std::array<char, 16384> chunk;
        while (t.found < wanted && t.at_end == 0) {
            if (::fseeko(t.text, t.scanned, SEEK_SET) != 0) return false;
            const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), t.text);
            for (std::size_t i = 0; i < n; ++i) {
                // A start that finds no room is looked for again by the next report line.
                if (chunk[i] == '\n' &&
                    !add_line_start(t, t.scanned + static_cast<std::int64_t>(i) + 1)) {
                    t.scanned += static_cast<std::int64_t>(i);
                    return false;
                }
            }
            t.scanned += static_cast<std::int64_t>(n);
            if (n < chunk.size()) {
                if (std::ferror(t.text) != 0) return false;
                t.at_end = 1;
            }
        }
        if (t.found < wanted) return false;
        if (::fseeko(t.text, t.starts[wanted - 1], SEEK_SET) != 0) return false;
        before.clear();
        const auto length = static_cast<std::uint64_t>(column - 1);
        while (before.size() < length) {
            const std::size_t want = static_cast<std::size_t>(
                std::min<std::uint64_t>(chunk.size(), length - before.size()));
            const std::size_t n = std::fread(chunk.data(), 1, want, t.text);
            const void* end = std::memchr(chunk.data(), '\n', n);
            const std::size_t keep =
                end != nullptr
                    ? static_cast<std::size_t>(static_cast<const char*>(end) - chunk.data())
                    : n;
            before.append(chunk.data(), keep);
            if (end != nullptr || n < want) return std::ferror(t.text) == 0;
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// What a JSON object says of its message: its kind, for a tool to sort by, and its code, the
// name of the message in the message table.
struct Classified {
    const char* kind;  // "unknown_word", "punctuation", "capital" or "scanner"
    const char* code;  // "unknown_word", or the name of a message of the table
    bool word;         // the message is the unknown word
};

constexpr Classified unknown_word{"unknown_word", "unknown_word", true};

Classified kind_of(Message m) {
    switch (m) {
        case Message::missing_space:
        case Message::extra_space: return {"punctuation", message_entry(m).name, false};
        case Message::capital_expected: return {"capital", message_entry(m).name, false};
        default: return {"scanner", message_entry(m).name, false};
    }
}

// The message that a format of a report line prints: its entry of the table (the callers
// pass the table's text), or for "%s" a stack message or else an unknown word.
Classified classify_format(const char* format, const char* message) {
    if (std::strcmp(format, "%s") == 0) {
        for (const Message m : {Message::stack_underflow, Message::stack_overflow}) {
            if (std::strcmp(message, message_text(m)) == 0) return kind_of(m);
        }
        return unknown_word;
    }
    for (const MessageEntry& e : message_table) {
        if ((e.where == Where::report || e.where == Where::console_line) &&
            std::strcmp(format, e.text) == 0)
            return kind_of(e.message);
    }
    return {"scanner", "other", false};
}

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

void put_integer(std::FILE* stream, std::int64_t value) {
    char buffer[24];
    char* const end = buffer + sizeof buffer;
    const char* start = put_number(end, value);
    write_bytes(start, static_cast<std::size_t>(end - start), stream);
}

// A JSON string of the bytes: a valid UTF-8 sequence as it is, any other byte from 0x80 on as
// the ISO-8859-1 character of its number, so that the output is always valid UTF-8.
void put_json_string(std::FILE* stream, std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::fputc('"', stream);
    std::size_t plain = 0;  // the start of the bytes that go out as they are
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x20 && b < 0x80 && b != '"' && b != '\\') {
            ++i;
            continue;
        }
        std::size_t sequence = 0;
        if (b >= 0x80) {
            char32_t code = 0;
            sequence = letters_decode_utf8(bytes.substr(i), code);
        }
        if (sequence > 0) {
            i += sequence;
            continue;
        }
        write_bytes(bytes.data() + plain, i - plain, stream);
        if (b == '"' || b == '\\') {
            const char escaped[2] = {'\\', static_cast<char>(b)};
            write_bytes(escaped, 2, stream);
        } else {
            const char escaped[6] = {'\\', 'u', '0', '0', hex[b >> 4], hex[b & 15]};
            write_bytes(escaped, 6, stream);
        }
        plain = ++i;
    }
    write_bytes(bytes.data() + plain, bytes.size() - plain, stream);
    std::fputc('"', stream);
}

void put_ascii(std::FILE* stream, const char* text) {
    write_bytes(text, std::strlen(text), stream);
}

// Writes one report line as its JSON object; `word` is null for a message about no word.
void put_json(Report& r, std::FILE* stream, std::int64_t line, std::int64_t column, Classified c,
              const char* word, std::string_view message, const char* const* suggestions,
              std::size_t count) {
    put_ascii(stream, "{\"file\":");
    put_json_string(stream, r.json_text);
    put_ascii(stream, ",\"line\":");
    put_integer(stream, line);
    put_ascii(stream, ",\"column\":");
    put_integer(stream, column);
    put_ascii(stream, ",\"char_column\":");
    std::string before;
    if (column <= 0) {
        put_integer(stream, 0);
    } else if (line_before(r.json_lines, line, column, before)) {
        put_integer(stream, report_character_column(before, column));
    } else {
        put_ascii(stream, "null");
    }
    put_ascii(stream, ",\"kind\":\"");
    put_ascii(stream, c.kind);
    put_ascii(stream, "\",\"code\":\"");
    put_ascii(stream, c.code);
    put_ascii(stream, "\",\"word\":");
    if (word != nullptr) {
        put_json_string(stream, word);
    } else {
        put_ascii(stream, "null");
    }
    put_ascii(stream, ",\"message\":");
    put_json_string(stream, message);
    put_ascii(stream, ",\"suggestions\":[");
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) std::fputc(',', stream);
        put_json_string(stream, suggestions[i]);
    }
    put_ascii(stream, "]}\n");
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
        if (r.json_text != nullptr) {
            const Classified c = classify_format(format, message);
            put_json(r, stream, line, column, c, c.word ? message : nullptr,
                     std::string_view(message, static_cast<std::size_t>(n)), nullptr, 0);
            return;
        }
        put_line(r, stream, line, column, message, static_cast<std::size_t>(n));
        return;
    }
    if (r.json_text != nullptr && n >= 0) {
        // Formatted again into a string of its size; without the memory, cut to the buffer.
        const char* text = message;
        std::size_t length = sizeof message - 1;
        std::string whole;
        try {
            whole.resize(static_cast<std::size_t>(n));
            va_start(args, format);
            std::vsnprintf(whole.data(), whole.size() + 1, format, args);
            va_end(args);
            text = whole.c_str();
            length = whole.size();
        } catch (const std::bad_alloc&) {
        }
        const Classified c = classify_format(format, text);
        put_json(r, stream, line, column, c, c.word ? text : nullptr,
                 std::string_view(text, length), nullptr, 0);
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

// The run's suggestions for the word, spelt in its notation and in the letter case of the
// word as written; their number, 0 without a suggester or when memory ran out (the line then
// names none).
std::size_t spelled_suggestions(const Report& r, const char* word, SuggestCase letter_case,
                                std::array<std::string, suggest_most>& spelled) {
    if (r.suggester == nullptr) return 0;
    SuggestList list{};
    suggest_words(r.suggester, word, &list);
    try {
        for (std::size_t i = 0; i < list.count; ++i) {
            if (suggest_spell(list.words[i], letter_case, r.notation, spelled[i]) == 0) return 0;
        }
        return list.count;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// The word, " -> " and its suggestions separated by ", "; false when memory ran out.
bool with_suggestions(const char* word, const std::array<std::string, suggest_most>& spelled,
                      std::size_t count, std::string& message) {
    try {
        message = word;
        for (std::size_t i = 0; i < count; ++i) {
            message += i == 0 ? " -> " : ", ";
            message += spelled[i];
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
    // The line of most runs: the word alone, in the text form, without suggestions to make.
    if (r.suggester == nullptr && r.json_text == nullptr) {
        std::string readable;
        const char* shown = r.readable && readable_form(word, readable) ? readable.c_str() : word;
        put_line(r, stream, line, column, shown, std::strlen(shown));
        return;
    }
    std::array<std::string, suggest_most> spelled;
    const std::size_t count = spelled_suggestions(r, word, letter_case, spelled);
    // readable_words utf-8: the word is shown in UTF-8 letters; its suggestions were made for
    // it as it was looked up.
    std::string readable;
    const char* shown = r.readable && readable_form(word, readable) ? readable.c_str() : word;
    if (r.json_text != nullptr) {
        std::array<const char*, suggest_most> suggestions{};
        for (std::size_t i = 0; i < count; ++i) suggestions[i] = spelled[i].c_str();
        put_json(r, stream, line, column, unknown_word, shown, shown, suggestions.data(), count);
        return;
    }
    if (count > 0) {
        std::string message;
        if (with_suggestions(shown, spelled, count, message)) {
            put_line(r, stream, line, column, message.data(), message.size());
            return;
        }
    }
    put_line(r, stream, line, column, shown, std::strlen(shown));
}

void report_word_suggested(Report& r, std::FILE* stream, std::int64_t line, std::int64_t column,
                           const char* word, const char* const* suggestions, std::size_t count) {
    let_waiting_lines_out(r);
    put_json(r, stream, line, column, unknown_word, word, word, suggestions, count);
}

void report_message(Report& r, std::FILE* stream, std::int64_t line, std::int64_t column,
                    Message message) {
    const MessageEntry& e = message_entry(message);
    assert(e.arguments[0] == '\0' && (e.where == Where::report || e.where == Where::console_line));
    let_waiting_lines_out(r);
    if (r.json_text != nullptr) {
        put_json(r, stream, line, column, kind_of(message), nullptr, e.text, nullptr, 0);
        return;
    }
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

void report_json(Report& r, const char* text_name) {
    r.json_text = text_name;
    if (text_name != nullptr) {
        open_text_lines(r.json_lines, text_name);
    } else {
        close_text_lines(r.json_lines);
    }
}

std::int64_t report_character_column(std::string_view before, std::int64_t column) {
    if (column <= 0) return 0;
    if (static_cast<std::uint64_t>(before.size()) > static_cast<std::uint64_t>(column - 1))
        before = before.substr(0, static_cast<std::size_t>(column - 1));
    std::int64_t characters = 0;
    std::size_t i = 0;
    while (i < before.size()) {
        char32_t code = 0;
        const std::size_t sequence = letters_decode_utf8(before.substr(i), code);
        i += sequence > 0 ? sequence : 1;
        ++characters;
    }
    const auto missing = column - 1 - static_cast<std::int64_t>(before.size());
    return characters + (missing > 0 ? missing : 0) + 1;
}

}  // namespace spelvane
