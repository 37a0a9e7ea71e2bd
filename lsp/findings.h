// What a report line is in a document: its kind, its message, the unknown word in the
// checker's form, and the bytes of the document it is about (the whole word, the mark, the
// command), found from the text around the line's position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check_adapter.h"
#include "document.h"

namespace spelvane {

enum class FindingKind : std::int32_t {
    unknown_word,
    capital,
    missing_space,
    extra_space,
    unclosed_argument,
    unclosed_environment,
    unclosed_math,
    other,  // the stack and active character messages
};

struct Finding {
    FindingKind kind;
    std::string message;  // the report line's message
    std::string word;     // an unknown word in the checker's form; else empty
    std::size_t begin;    // the bytes of the document the line is about
    std::size_t end;
};

// The name of a kind, as a diagnostic's code.
const char* finding_code(FindingKind kind);

// The bytes of the word that holds the offset, or begins right after it: letters, UTF-8
// letters, accents in their command forms (\"a, \"{a}, {\"a}, \ss), babel's "a inside a word,
// an apostrophe or \- between letters. begin == end when there is none.
void finding_word_at(const Document& d, std::size_t offset, std::size_t* begin, std::size_t* end);

// The findings of a check's report lines, in their order; unknown words that a
// "% spelvane: words" line of the document names are left out. May throw std::bad_alloc.
void finding_collect(const Document& d, const std::vector<ReportLine>& lines,
                     std::vector<Finding>& out);

// The words of the document's "% spelvane: words" lines, as written.
std::vector<std::string> finding_declared_words(std::string_view text);

// Where "ignore in this document" puts the word: the end of the first "% spelvane: words"
// line (with a blank in front), or a new first line. *offset is where the text goes.
std::string finding_declaration_edit(std::string_view text, std::string_view word,
                                     std::size_t* offset);

}  // namespace spelvane
