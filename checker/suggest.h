// Suggestions for an unknown word (option -s): a candidate index made once from the word lists
// of a run, the ranking of the candidates by the counts of the lists and a weighted edit
// distance, and the spelling of a suggestion in the notation of the text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "library.h"

namespace spelvane {

struct Suggester;

// One source of candidates: a word list (its counts rank the candidates) or an array of words
// in the checker's form, each counting 1. A word that several sources hold has the sum of
// their counts.
struct SuggestSource {
    const Library* list;       // null for none
    const char* const* words;  // null for none
    std::size_t word_count;
};

// The costs of the ranking, in hundredths of an edit; the defaults are the tuned ones.
struct SuggestWeights {
    std::int32_t substitute;  // one letter for another
    std::int32_t vowel;       // one vowel for another
    std::int32_t neighbour;   // one letter for its neighbour on the keyboard
    std::int32_t accent;      // a letter for the same letter with another accent or none
    std::int32_t insert;      // a letter that the word lacks
    std::int32_t extra;       // a letter too many in the word
    std::int32_t doubled;     // a doubled letter written once, or a single one twice
    std::int32_t transpose;   // two neighbours swapped
    std::int32_t first;       // added when the first letter differs
    std::int32_t limit;       // candidates further away are no suggestions
    std::int32_t sound;       // taken off when the word sounds like the candidate
    std::int32_t frequency;   // taken off per doubling of the candidate's count
};

SuggestWeights suggest_default_weights();

// The index of the sources' words; the sources may go once it is made. Null when memory runs
// out. Words longer than suggest_longest letters are no candidates.
inline constexpr std::size_t suggest_longest = 40;
Suggester* suggest_create(const SuggestSource* sources, std::size_t source_count,
                          const SuggestWeights& weights);
void suggest_destroy(Suggester* s);
// The number of distinct candidate words in the index.
std::size_t suggest_word_count(const Suggester* s);

inline constexpr std::size_t suggest_most = 5;
// The candidates for a word, best first, in the checker's form (lower-case, letters beyond
// ASCII in command form); each points into the index and lives as long as it does.
struct SuggestList {
    std::size_t count;
    std::array<const char*, suggest_most> words;
};
// Fills `out` with up to suggest_most candidates for the word (in the checker's form; A to Z
// are lower-cased first). An empty or over-long word, or one with no candidate near enough,
// gives none.
void suggest_words(Suggester* s, const char* word, SuggestList* out);

// Enters the stems of a hunspell dictionary's .dic file (each word before its flags) into the
// list with the count 1, in the checker's form and lower-cased; `encoding` is the one that its
// .aff file names: UTF-8 or ISO8859-1 (under these names or their usual spellings), others give
// no words. Stems that have no command form are left out. 1, or 0 when the file does not open
// or memory ran out (the stems entered before stay).
int suggest_read_dictionary(const char* dic_path, const char* encoding, Library* list);

// How a text writes the letters beyond ASCII.
enum class SuggestNotation : std::int32_t {
    command,  // \"a, \ss{}, \c{c}
    utf8,     // ä, ß, ç
    babel,    // "a, "s (the German shorthands), other letters in command form
};

// The notation that most of the text's accented letters are written in; command when it has
// none.
SuggestNotation suggest_notation_of(std::string_view text);

// The letter case of a word as written (in the checker's form, before lower-casing).
enum class SuggestCase : std::int32_t {
    as_is,          // no pattern to keep: the suggestion stays as it is
    capital_first,  // the first letter a capital
    all_capitals,   // two letters or more, all capitals
};
SuggestCase suggest_case_of(std::string_view as_written);

// A suggestion in the checker's form written as the author would: in the letter case and in
// the notation, into `out`. A command form that is no letter is kept as it stands. 1, or 0
// when memory ran out.
int suggest_spell(std::string_view suggestion, SuggestCase letter_case, SuggestNotation notation,
                  std::string& out);

}  // namespace spelvane
