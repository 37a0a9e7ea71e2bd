// The checker as the language server sees it: the word lists and the personal list loaded
// once, one check of a text held in memory that gives its report lines, and a word merged
// into the personal list. The one file that knows how the check run is called.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver.h"
#include "library.h"
#include "library_image.h"

namespace spelvane {

// Where the checker's files are and how it checks.
struct CheckSettings {
    std::string info;                     // the info file, found as the checker finds -i
    std::vector<std::string> word_lists;  // found as the checker finds them
    std::string personal_list;            // where a word is added; empty: the first word list
    std::string spell;                    // the SPELL directory, or empty
    std::string share;                    // the installed share directory, or empty
    bool punctuation;                     // the punctuation checks (-p turns them off)
    bool capitals;                        // a capital at the start of a sentence (-P)
    bool case_sensitive;                  // -C
};

// One report line of a check: line and column as the checker writes them, and the message.
struct ReportLine {
    std::int64_t line;
    std::int64_t column;
    std::string message;
};

// What the server loads once: the known words as one list image, the personal list's words as
// read last, and the two files in memory through which a text goes in and its report comes out.
struct CheckLists {
    CheckSettings settings;
    std::unique_ptr<ListImage, ImageRelease> image;
    Library* personal;          // the personal list's words; null when it has none yet
    std::string personal_path;  // the personal list's file as found, or as named
    int text_fd;                // a file in memory holding the text of the check
    int report_fd;              // a file in memory receiving its report
    int console_fd;             // a file in memory catching the checker's console
    std::string text_name;      // names through which the check run opens them
    std::string report_name;
    std::string console;  // what the checker printed during the last load, check or merge
};

enum class CheckStatus : std::int32_t {
    ok,
    info_file_error,  // an invalid info file entry: `console` holds its message
    file_error,       // a file that does not open, a list that cannot be read or written
    list_locked,      // the personal list is locked by another run
    no_memory,
};

// A record that holds nothing; adapter_release may be called on it.
CheckLists adapter_empty();
// Loads the word lists and the personal list and makes the files in memory. On failure the
// message names what failed, and the record holds nothing.
CheckStatus adapter_load(CheckLists& lists, const CheckSettings& settings, std::string* message);
void adapter_release(CheckLists& lists);

// Checks the text through the real check run with the loaded lists; the report lines in their
// order, the lines of words of the personal list left out. The message says why a check
// failed.
CheckStatus adapter_check(CheckLists& lists, std::string_view text, std::vector<ReportLine>& out,
                          std::string* message);

// Merges the word (in the checker's form) into the personal list through the merge run, with
// its lock and its replacement of the file, or writes a new list holding it; then reads the
// personal list again.
CheckStatus adapter_add_word(CheckLists& lists, const char* word, std::string* message);

// 1 when the report line's message is no scanner message: the line of an unknown word.
int adapter_is_word_line(std::string_view message);

}  // namespace spelvane
