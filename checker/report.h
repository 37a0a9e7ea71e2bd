// Report lines: every message about the text is one line "line:column:message", the shape
// an editor jumps to, with the text file's name and a colon in front when asked (-f), or with
// -j one JSON object a line (docs/report.schema.json). This module alone writes both shapes
// and counts the lines written (-e).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "messages.h"
#include "suggest.h"

namespace spelvane {

// Writes the file name and a colon when one is set, the line and column, a colon after each,
// the message formatted like printf, and a line end; counts the line.
void report_line(std::FILE* stream, std::int64_t line, std::int64_t column, const char* format,
                 ...) __attribute__((format(printf, 4, 5)));

// The same as report_line with the format "%s": the line of an unknown word, written in one
// piece without a format to read.
void report_word(std::FILE* stream, std::int64_t line, std::int64_t column, const char* word);

// The same for a message of the table that takes no arguments.
void report_message(std::FILE* stream, std::int64_t line, std::int64_t column, Message message);
// With a suggester, the line of an unknown word (report_word) goes on with " -> " and its
// suggestions separated by ", ", written in the notation; null for none. The suggester is
// kept, not copied: it must live as long as lines are written.
void report_suggest_with(Suggester* suggester, SuggestNotation notation);
// report_word for a word whose suggestions take the letter case of the word as written.
void report_word_cased(std::FILE* stream, std::int64_t line, std::int64_t column, const char* word,
                       SuggestCase letter_case);

// A function called before each report line is written, so that lines waiting elsewhere go out
// first, in their order; null for none. It is not called for the lines that it writes itself.
using ReportBefore = void (*)();
void report_before_each(ReportBefore before);

// Starts a run's report: the lines that follow begin with the name and a colon, or with
// nothing for null; the count starts at 0. The name is kept, not copied: it must live as long
// as lines are written (the check run passes the name of its command line).
void report_begin(const char* file_name);

// The number of report lines written since report_begin.
std::int64_t report_count();

// With a text name, every report line that follows is one JSON object on its line (-j): the
// file, the line, the column in bytes and in characters, the kind and code of the message, the
// word, the message and the suggestions; null goes back to the text form and closes what the
// JSON form opened. The name is kept, not copied, as report_begin's; the text is opened again
// under it, only to count the characters of a reported line up to its column.
void report_json(const char* text_name);

// The JSON object of an unknown word's line with its suggestions (the word lists' spellings,
// as -s gives them after " -> "); report_word writes it with none. For the writer of
// suggestions: with -j it calls this instead of adding them to the message.
void report_word_suggested(std::FILE* stream, std::int64_t line, std::int64_t column,
                           const char* word, const char* const* suggestions, std::size_t count);

// The column in characters of a byte column: one more than the characters that the bytes of
// the line before the column hold, a valid UTF-8 sequence counting one and any other byte one,
// and one for each byte that the line lacks when it ends before the column; 0 for a column of 0
// or less. `before` is the line up to the column, or the whole line without its line end when
// it is shorter.
std::int64_t report_character_column(std::string_view before, std::int64_t column);

}  // namespace spelvane
