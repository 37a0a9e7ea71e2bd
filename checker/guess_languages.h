// The language of the paragraphs that the author did not mark (`guess_language paragraph`):
// a read of the file's own bytes before its check finds the paragraphs whose words the
// default language's lists do not know and exactly one other language's lists do; the check
// run then asks that language's lists for the words of those lines.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace spelvane {

struct Scanner;

// A paragraph has at least this many words before its language is guessed.
inline constexpr std::int32_t guess_least_words = 8;
// The words of a paragraph that are looked at; the rest follow the decision.
inline constexpr std::int32_t guess_most_words = 200;
// The paragraphs of one file that may be switched; later ones stay as they are.
inline constexpr std::size_t most_guessed = 256;

// The lines first_line to last_line (counted from 1) are in the language.
struct GuessedParagraph {
    std::int64_t first_line;
    std::int64_t last_line;
    std::uint8_t language;
};

// The switched paragraphs of one file, in the order of their lines; `next` is the first one
// whose lines the check has not passed yet.
struct GuessedParagraphs {
    std::array<GuessedParagraph, most_guessed> at;
    std::int32_t count;
    std::int32_t next;
};

// What the words of one paragraph are: how many were looked at, how many the default
// language's lists know, and for each other language how many only its lists know.
struct ParagraphCounts {
    std::int32_t words;
    std::int32_t known_by_default;
    std::array<std::int32_t, 16> only_in;
};

// The language that a paragraph is checked in: the one with the most words known only in it,
// when they are more than the default language knows and at least a third of at least
// guess_least_words words; else 0, the default language.
std::uint8_t guess_decide(const ParagraphCounts& counts, std::int32_t language_count);

// The look-ups of the read: the word in the form of the look-up (lower-cased unless -C) and
// as the scanner hands it out; `language` 0 is the default language.
using GuessKnows = bool (*)(void* context, std::uint8_t language, const char* word,
                            const char* as_written);

// Reads the bytes of a file paragraph by paragraph (blank lines between them; a paragraph
// that names a language command is the author's and is passed over) and enters each one
// whose language guess_decide switches. The scanner gives the letter case.
void guess_paragraphs(std::string_view text, const Scanner& s, bool case_sensitive,
                      std::int32_t language_count, GuessKnows knows, void* context,
                      GuessedParagraphs& out);

// The bytes of the file, up to 32 MiB; false when it cannot be opened or memory runs out.
bool guess_read_file(const char* path, std::string& bytes);

// The language of a word of the default language on the line, from the paragraphs of the
// file, or 0; the lines of the words asked only grow.
std::uint8_t guess_language_of_line(GuessedParagraphs& guessed, std::int64_t line);

}  // namespace spelvane
