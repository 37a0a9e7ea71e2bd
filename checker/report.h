// Report lines: every message about the text is one line "line:column:message", the shape
// an editor jumps to, with the text file's name and a colon in front when asked (-f). This
// module alone writes that shape; a Report record of each run counts the lines written (-e).
#pragma once

#include <cstdint>
#include <cstdio>

#include "messages.h"
#include "suggest.h"

namespace spelvane {

// A function called with `data` before each report line is written, so that lines waiting
// elsewhere go out first, in their order; null for none. It is not called for the lines that
// it writes itself.
using ReportBefore = void (*)(void* data);

// What one run's report keeps between its lines; all zero is a report without a file name,
// count 0 and nothing waiting.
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

}  // namespace spelvane
