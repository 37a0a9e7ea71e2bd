// The languages of a check run: what the run asks beyond the main word list for a word of the
// default language (its compounds, its form in UTF-8 letters), and the word lists and
// dictionaries of the other languages of the info file, read when the first word of each
// comes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "check_cache.h"
#include "driver.h"
#include "hunspell.h"
#include "languages.h"

namespace spelvane {

// What a look-up asks after a language's word lists did not hold a word.
struct LanguageLookup {
    std::int32_t compounds;  // the least letters of a compound's parts, or 0 for no compounds
    bool readable;           // the lists may hold the word in UTF-8 letters
    const Derivations* derivations;  // the language's affixes, or null for none
};

// 1 when the list knows the word (lower-cased unless -C, `length` bytes) all the same: as a
// compound of its words, as a derivation of one, or in UTF-8 letters as lower-cased or as
// written.
bool languages_further_known(const LanguageLookup& look, const MainList& list, const char* word,
                             std::size_t length, const char* as_written);

// A word of the language that ends at a hyphen before a letter (the scanner's before_hyphen),
// lower-cased first unless `case_sensitive`: true when it is one of the language's prefixes.
bool languages_prefix_before_hyphen(const Scanner& s, std::uint8_t language, const char* word,
                                    bool case_sensitive);

enum class ForeignAnswer { known, unknown, failed };

// The other languages of a run, each read when its first word comes. The dictionaries are
// closed and the lists deleted with the record.
struct RunLanguages {
    const Run* run;
    const LanguageState* state;  // the scanner's, for the names of the lists
    bool case_sensitive;
    // Index 0, the default language's: the info file's lists asked after the main word list.
    std::array<LanguageLists, most_languages> lists{};
    std::array<bool, most_languages> loaded{};
    std::array<std::optional<HunspellDictionary>, most_languages> dictionaries;
    std::array<bool, most_languages> asking{};  // the dictionary opened
    // The answers on the words of other languages met last, by language and the word as
    // written, made when the first is asked; null before, or without the memory for it.
    RecentWords* recent = nullptr;
    bool recent_tried = false;
    // A list or dictionary that could not be had: its message, name and the run's status.
    Message failure = Message::word_list_missing;
    const char* failed_name = nullptr;
    int failed_status = 0;
    ~RunLanguages();
};

// The word of the language (lower-cased unless -C; `as_written` before) asked of the
// language's lists, its compounds and its dictionary, or answered as it was the last time;
// failed when a list or the dictionary could not be read, and then `failure` says which.
ForeignAnswer languages_ask(RunLanguages& r, std::uint8_t language, const char* word,
                            const char* as_written);

// languages_ask's answer from the table alone, before the word is lower-cased: true and
// *known when the language is read and the table has the answer on the word as written; false
// when languages_ask must be asked. The word lies in a buffer with recent_text_size bytes
// readable from it, as the scanner's word buffer.
bool languages_answered(RunLanguages& r, std::uint8_t language, const char* as_written,
                        bool* known);

// Takes the word lists of the default language that the info file names (through their
// images or read); 0, or the status of a failure with its message printed.
int languages_read_default_lists(Run& run, const LanguageState& state, LanguageLists& lists);

}  // namespace spelvane
