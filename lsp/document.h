// The documents that the editor has open: their text in UTF-8 bytes with the byte offset of
// every line, the changes the editor sends (the whole text or a range), and positions
// converted between the editor's units (UTF-8 bytes or UTF-16 code units) and byte offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace spelvane {

// The unit of a position's character: what the client and the server agreed on at the start.
enum class PositionEncoding : std::int32_t { utf8, utf16 };

// A position as the protocol has it: a line and a character, both from 0.
struct LspPosition {
    std::int64_t line;
    std::int64_t character;
};

struct LspRange {
    LspPosition start;
    LspPosition end;
};

struct Document {
    std::string uri;
    std::string language_id;
    std::int64_t version;
    bool is_tex;  // checked at all: the language or the file name says TeX
    std::string text;
    // The byte offset at which each line begins; the first is 0. Only a line feed ends a
    // line, as the checker counts them (a carriage return before it stays on its line).
    std::vector<std::size_t> line_starts;
};

enum class PositionStatus : std::int32_t { ok, out_of_range };

// Sets the text and its line offsets. May throw std::bad_alloc; the server catches it.
void document_set_text(Document& d, std::string text);

// The byte offset of a position. A character beyond its line's end stands for the line's end;
// the line after the last stands for the end of the text. out_of_range for a line beyond
// that or a negative number.
PositionStatus document_offset(const Document& d, const LspPosition& p, PositionEncoding encoding,
                               std::size_t* offset);

// The position of a byte offset (one inside a character counts as its start).
LspPosition document_position(const Document& d, std::size_t offset, PositionEncoding encoding);

// Replaces the range with the text; out_of_range (and the document as it was) when a position
// is out of range or the range ends before it begins. May throw std::bad_alloc.
PositionStatus document_change(Document& d, const LspRange& range, std::string_view text,
                               PositionEncoding encoding);

// The byte offset of a report line's position: the line from 1, the column from 1 counting
// bytes (a tab as one), clamped to the line; a line beyond the text gives its end.
std::size_t document_report_offset(const Document& d, std::int64_t line, std::int64_t column);

// The end of the line that holds the offset, before its line feed and a carriage return.
std::size_t document_line_end(const Document& d, std::size_t offset);

// The file of a "file:" URI, its %XX escapes decoded; 1, or 0 for another scheme or a bad
// escape.
int document_path_of_uri(std::string_view uri, std::string* path);

// 1 when the language id or the file name of the URI says TeX or LaTeX, else 0.
int document_is_tex(std::string_view language_id, std::string_view uri);

}  // namespace spelvane
