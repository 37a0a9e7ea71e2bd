// Report lines: every message about the text is one line "line:column:message", the shape
// an editor jumps to, with the text file's name and a colon in front when asked (-f), or with
// -j one JSON object a line (docs/report.schema.json). This module alone writes both shapes;
// a Report record of each run counts the lines written (-e) and keeps what the JSON form reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "messages.h"
#include "suggest.h"

namespace spelvane {

// A function called with `data` before each report line is written, so that lines waiting
// elsewhere go out first, in their order; null for none. It is not called for the lines that
// it writes itself.
using ReportBefore = void (*)(void* data);

// The text read again by the JSON form for the character columns, and where its lines begin,
// found while reading it forward; all zero is no text. Owned by its report from report_json on
// until report_json with null releases it: a copy of the report must not outlive that.
struct ReportText {
    std::FILE* text;       // null when the text cannot be read again (not a regular file)
    std::int64_t* starts;  // the offset of each line found (line 1 begins at 0), from heap_obtain
    std::size_t found;     // the line starts found
    std::size_t room;      // the starts that `starts` has room for
    std::int64_t scanned;  // the bytes read so far while finding line starts
    int at_end;            // 1 when every line start is found
};

// What one run's report keeps between its lines; all zero is a report without a file name,
// count 0, nothing waiting and the text form.
struct Report {
    // The name in front of every line, or null for none. It is kept, not copied: it must live
    // as long as lines are written (the check run passes the name of its command line).
    const char* file_name;
    std::int64_t lines_written;
    ReportBefore before;
    void* before_data;
    // With a suggester, the line of an unknown word goes on with " -> " and its suggestions
    // separated by ", ", written in the notation; null for none. It is kept, not copied: it
    // must live as long as lines are written.
    Suggester* suggester;
    SuggestNotation notation;
    // With -j the name of the text, which every JSON object names as its file; null for the
    // text form. It is kept, not copied, as file_name is.
    const char* json_text;
    ReportText json_lines;
    // readable_words utf-8: the line of an unknown word shows it in UTF-8 letters.
    bool readable;
};

// Writes the file name and a colon when one is set, the line and column, a colon after each,
// the message formatted like printf, and a line end; counts the line.
void report_line(Report& report, std::FILE* stream, std::int64_t line, std::int64_t column,
                 const char* format, ...) __attribute__((format(printf, 5, 6)));

// The same as report_line with the format "%s": the line of an unknown word, written in one
// piece without a format to read.
void report_word(Report& report, std::FILE* stream, std::int64_t line, std::int64_t column,
                 const char* word);

// report_word for a word whose suggestions take the letter case of the word as written.
void report_word_cased(Report& report, std::FILE* stream, std::int64_t line, std::int64_t column,
                       const char* word, SuggestCase letter_case);

// The same as report_line for a message of the table that takes no arguments.
void report_message(Report& report, std::FILE* stream, std::int64_t line, std::int64_t column,
                    Message message);

// Sets the suggester of report_word (null for none) and the notation of its suggestions.
void report_suggest_with(Report& report, Suggester* suggester, SuggestNotation notation);

// Sets whether unknown words are shown in UTF-8 letters.
void report_readable(Report& report, bool readable);

// Sets the function called before each line (null for none).
void report_before_each(Report& report, ReportBefore before, void* data);

// Starts a run's report: the lines that follow begin with the name and a colon, or with
// nothing for null; the count starts at 0.
void report_begin(Report& report, const char* file_name);

// The number of report lines written since report_begin.
std::int64_t report_count(const Report& report);

// With a text name, every report line that follows is one JSON object on its line (-j): the
// file, the line, the column in bytes and in characters, the kind and code of the message, the
// word, the message and the suggestions; null goes back to the text form and releases what the
// JSON form opened. The name is kept, not copied, as report_begin's; the text is opened again
// under it, only to count the characters of a reported line up to its column.
void report_json(Report& report, const char* text_name);

// The JSON object of an unknown word's line with the given suggestions (the word lists'
// spellings, as -s gives them after " -> "); report_word writes it with the suggester's.
void report_word_suggested(Report& report, std::FILE* stream, std::int64_t line,
                           std::int64_t column, const char* word, const char* const* suggestions,
                           std::size_t count);

// The column in characters of a byte column: one more than the characters that the bytes of
// the line before the column hold, a valid UTF-8 sequence counting one and any other byte one,
// and one for each byte that the line lacks when it ends before the column; 0 for a column of 0
// or less. `before` is the line up to the column, or the whole line without its line end when
// it is shorter.
std::int64_t report_character_column(std::string_view before, std::int64_t column);

}  // namespace spelvane
