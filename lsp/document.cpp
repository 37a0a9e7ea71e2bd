// Documents held by the server: their text, its line offsets, the changes of the editor, and
// the conversion of positions between UTF-8 bytes, UTF-16 code units and the checker's columns.
#include "document.h"

#include <algorithm>
#include <array>

#include "letters.h"

namespace spelvane {
namespace {

// The bytes and the UTF-16 units of the character at the offset; a byte that begins no valid
// UTF-8 sequence is one character of one unit, so that every byte stays reachable.
struct Character {
    std::size_t bytes;
    std::int64_t units;
};

// The caller keeps at below text.size(), since the first byte is read unchecked. A two-byte letter
// such as U+00E9 gives {2, 1}; a character from U+10000 up gives {4, 2}, as UTF-16 writes it as a
// surrogate pair.
Character character_at(std::string_view text, std::size_t at) {
    if (static_cast<unsigned char>(text[at]) < 0x80) return {1, 1};
    char32_t code = 0;
    const std::size_t n = letters_decode_utf8(text.substr(at), code);
    if (n == 0) return {1, 1};
    return {n, code >= 0x10000 ? 2 : 1};
}

std::size_t line_content_end(const Document& d, std::size_t line) {
    std::size_t end = line + 1 < d.line_starts.size() ? d.line_starts[line + 1] - 1 : d.text.size();
    // The comparison with the line's start keeps an empty line from looking at the byte before it,
    // which at offset 0 would not exist.
    if (end > d.line_starts[line] && d.text[end - 1] == '\r') --end;
    return end;
}

}  // namespace

void document_set_text(Document& d, std::string text) {
    d.text = std::move(text);
    d.line_starts.clear();
    // The entry for offset 0 is there even for an empty text. The lookups by upper_bound step back
    // one entry and depend on it. "a\nb\n" gives 0, 2 and 4, the last being an empty line.
    d.line_starts.push_back(0);
    for (std::size_t i = 0; i < d.text.size(); ++i)
        if (d.text[i] == '\n') d.line_starts.push_back(i + 1);
}

PositionStatus document_offset(const Document& d, const LspPosition& p, PositionEncoding encoding,
                               std::size_t* offset) {
    // Negative numbers must go before the cast below, which would turn them into huge line
    // indexes.
    if (p.line < 0 || p.character < 0) return PositionStatus::out_of_range;
    const auto line = static_cast<std::size_t>(p.line);
    if (line == d.line_starts.size()) {
        *offset = d.text.size();
        return PositionStatus::ok;
    }
    if (line > d.line_starts.size()) return PositionStatus::out_of_range;
    const std::size_t end = line_content_end(d, line);
    std::size_t at = d.line_starts[line];
    std::int64_t units = 0;
    while (at < end) {
        const Character c = character_at(d.text, at);
        const std::int64_t step =
            encoding == PositionEncoding::utf8 ? static_cast<std::int64_t>(c.bytes) : c.units;
        // A position inside a character falls back to its start: with UTF-16, character 1 in front
        // of a surrogate pair stops at 0, because 0 + 2 is more than 1.
        if (units + step > p.character) break;
        units += step;
        at += c.bytes;
    }
    *offset = at;
    return PositionStatus::ok;
}

LspPosition document_position(const Document& d, std::size_t offset, PositionEncoding encoding) {
    offset = std::min(offset, d.text.size());
    const auto after = std::upper_bound(d.line_starts.begin(), d.line_starts.end(), offset);
    const auto line = static_cast<std::size_t>(after - d.line_starts.begin() - 1);
    std::size_t at = d.line_starts[line];
    std::int64_t units = 0;
    // The count runs to the offset itself and not to the end of the content, so an offset at the
    // line feed of a "\r\n" counts the carriage return as a unit.
    while (at < offset) {
        const Character c = character_at(d.text, at);
        if (at + c.bytes > offset) break;
        units += encoding == PositionEncoding::utf8 ? static_cast<std::int64_t>(c.bytes) : c.units;
        at += c.bytes;
    }
    return {static_cast<std::int64_t>(line), units};
}

PositionStatus document_change(Document& d, const LspRange& range, std::string_view text,
                               PositionEncoding encoding) {
    std::size_t begin = 0;
    std::size_t end = 0;
    // Both ends are resolved against the old text before anything is changed, so a bad range
    // leaves the document untouched.
    if (document_offset(d, range.start, encoding, &begin) != PositionStatus::ok ||
        document_offset(d, range.end, encoding, &end) != PositionStatus::ok || end < begin) {
        return PositionStatus::out_of_range;
    }
    // The new text is built apart from d.text, because begin and end are offsets into the old
    // bytes and both appends still read them.
    std::string changed;
    changed.reserve(d.text.size() - (end - begin) + text.size());
    changed.append(d.text, 0, begin);
    changed.append(text);
    changed.append(d.text, end, std::string::npos);
    document_set_text(d, std::move(changed));
    return PositionStatus::ok;
}

std::size_t document_report_offset(const Document& d, std::int64_t line, std::int64_t column) {
    if (line < 1) line = 1;
    if (column < 1) column = 1;
    const auto index = static_cast<std::size_t>(line - 1);
    if (index >= d.line_starts.size()) return d.text.size();
    const std::size_t start = d.line_starts[index];
    const std::size_t end = line_content_end(d, index);
    // Column 1 is the line's first byte, hence the subtraction; a column past the content stops
    // before the line end.
    return std::min(start + static_cast<std::size_t>(column - 1), end);
}

std::size_t document_line_end(const Document& d, std::size_t offset) {
    offset = std::min(offset, d.text.size());
    const auto after = std::upper_bound(d.line_starts.begin(), d.line_starts.end(), offset);
    return line_content_end(d, static_cast<std::size_t>(after - d.line_starts.begin() - 1));
}

int document_path_of_uri(std::string_view uri, std::string* path) {
    constexpr std::string_view scheme = "file://";
    if (uri.substr(0, scheme.size()) != scheme) return 0;
    uri.remove_prefix(scheme.size());
    // An authority of "localhost" or none names this machine.
    if (uri.substr(0, 9) == "localhost") uri.remove_prefix(9);
    if (uri.empty() || uri[0] != '/') return 0;
    std::string out;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] != '%') {
            out.push_back(uri[i]);
            continue;
        }
        const auto digit = [](char c) {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        // An escape needs two hex digits after the percent sign, so "%4" at the end of the URI
        // fails. *path is written only once the whole URI has been decoded.
        if (i + 2 >= uri.size() || digit(uri[i + 1]) < 0 || digit(uri[i + 2]) < 0) return 0;
        const int byte = digit(uri[i + 1]) * 16 + digit(uri[i + 2]);
        // A zero byte would end the path early wherever it is used as a C string.
        if (byte == 0) return 0;
        out.push_back(static_cast<char>(byte));
        // Passes the two digits; the loop's own step passes the percent sign. "/a%20b" becomes "/a
        // b".
        i += 2;
    }
    *path = std::move(out);
    return 1;
}

// Both comparisons are exact and mind the case: ".TEX" does not match. The ending is compared with
// the URI as it came, its escapes not decoded.
int document_is_tex(std::string_view language_id, std::string_view uri) {
    static constexpr std::array<std::string_view, 7> languages = {
        "tex", "latex", "plaintex", "plain-tex", "context", "doctex", "latex-expl3"};
    for (const std::string_view l : languages)
        if (language_id == l) return 1;
    static constexpr std::array<std::string_view, 6> endings = {".tex", ".ltx", ".dtx",
                                                                ".sty", ".cls", ".ins"};
    for (const std::string_view e : endings)
        if (uri.size() >= e.size() && uri.substr(uri.size() - e.size()) == e) return 1;
    return 0;
}

}  // namespace spelvane
