// The languages layer of the scanner: the info file keywords of languages and letters
// (default_language, language, language_list, language_dictionary, compounds, the derivation
// keywords, readable_words, combining_accents, typographic_apostrophe, babel_shorthand,
// guess_language), its state record, and the hooks through which the core modes tell it of
// babel's and polyglossia's language switches and of letters written as editors write them.
// With none of its keywords, `on` stays false and the core calls none of its code.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "derivations.h"
#include "guess_languages.h"
#include "parse.h"

namespace spelvane {

// The languages of an info file: index 0 is the default language (that of the command line's
// word lists and -d), 1 to most_languages - 1 those of its `language` entries.
inline constexpr std::int32_t most_languages = 16;
// The language of a region whose language no entry names: its words are not looked up.
inline constexpr std::uint8_t unlisted_language = 255;
// A language name, as a document writes it, keeps this many bytes with its terminator.
inline constexpr std::size_t language_name_size = 32;
// The word lists one language may name.
inline constexpr std::int32_t most_language_lists = 8;

// What the info file says of one language.
struct DeclaredLanguage {
    const char* group;  // the set its name belongs to (english for british), or null
    std::array<const char*, most_language_lists> lists;
    std::int32_t list_count;
    const char* dictionary;  // hunspell, or null
    std::int32_t compounds;  // the least letters of a compound's parts, or 0 for none
    Derivations derivations;
};

// A language switched on by a group, an environment or \selectlanguage, and the depth of the
// mode stack at which it ends.
struct LanguageEntry {
    std::uint8_t language;
    bool environment;  // ends with its \end, or when a group around it closes
    std::int32_t depth;
};

// The commands and environments that switch languages, or look at babel's options.
enum class LanguageCommand : unsigned char {
    none,
    select,         // \selectlanguage{X}
    foreign,        // \foreignlanguage[..]{X}{text}
    quote,          // \foreignquote{X}{text}, \foreigntextquote, \foreignblockquote
    text_named,     // \textenglish[..]{text}
    set_main,       // \setdefaultlanguage[..]{X}, \setmainlanguage
    begin_other,    // \begin{otherlanguage}{X}, otherlanguage*
    begin_named,    // \begin{english}[..]
    end_named,      // \end of either
    uses_package,   // \usepackage[..]{babel}: its last language option is the main language
    document_class  // \documentclass[..]: its options are babel's too
};

// A pair of a UTF-8 combining mark (U+0300 to U+036F) and the accent it puts on a letter.
struct CombiningMark {
    unsigned char second;  // the mark's second byte; its first is 0xCC or 0xCD
    unsigned char lead;
};

struct LanguageState {
    bool on;                         // the info file named one of the layer's keywords
    bool switching;                  // it names languages: the document's switches are followed
    bool readable;                   // readable_words utf-8
    bool combining;                  // combining_accents yes
    bool apostrophe;                 // typographic_apostrophe yes
    bool skip_scripts;               // unlisted_scripts skipped
    bool guessing;                   // guess_language paragraph
    CharacterSet shorthand_members;  // babel_shorthand: their unknown parameters may be quiet
    bool default_named;              // default_language was given
    std::array<DeclaredLanguage, most_languages> languages;
    std::int32_t language_count;
    std::int32_t section;  // the language that language_list and the others add to

    // While the text is read.
    std::uint8_t current;  // the language in force
    std::uint8_t word;     // the language of the word handed out: in force when it began
    bool before_hyphen;    // it ends at a hyphen before a letter, and its language has prefixes
    std::uint8_t main;     // the document's main language
    bool babel_german;     // the document loads babel with a language of the German set
    std::int32_t depth;    // that of the top entry, or 0 when there is none
    std::array<LanguageEntry, 101> stack;
    std::int32_t count;
    std::int32_t lost_environments;  // environments begun while the stack was full
    // The command whose arguments language_mode reads next.
    LanguageCommand command;
    std::array<char, language_name_size> name;  // of \textenglish and \begin{english}
    std::int64_t line;
    std::int64_t column;
    std::array<char, 64> class_language;  // the last language option of \documentclass
    bool class_german;                    // one of its options is a German language
    // The names of languages without lists that have been reported, one line each.
    std::array<std::array<char, language_name_size>, 16> reported;
    std::int32_t reported_count;
    // The paragraphs of the file that guess_language switched, set by the check run.
    GuessedParagraphs guessed;
};

// The layer's keywords, applied by the info file reader.
enum class LanguageKeyword {
    default_language,
    language,
    language_list,
    language_dictionary,
    compounds,
    derivation_prefix,
    derivation_suffix,
    derivation_letters,
    readable_words,
    combining_accents,
    typographic_apostrophe,
    babel_shorthand,
    unlisted_scripts,
    guess_language
};
// The keyword of that name, or false.
bool language_keyword_of(std::string_view word, LanguageKeyword* keyword);

enum class LanguageEntryResult { done, invalid, no_memory };
// Applies an entry (its argument not empty); the texts are kept in the scanner's active_heap.
LanguageEntryResult language_apply_entry(Scanner& s, LanguageKeyword keyword,
                                         const std::string& name, const std::string& argument);

// Hooks of the core, called only while `on` is set.
// What a control word is to the layer (LanguageCommand::none for most).
LanguageCommand language_command_of(const Scanner& s, const char* name);
// A control word that switches languages: its arguments are read by language_mode after the
// word before it has gone out.
Step language_begin_command(Scanner& s, LanguageCommand command, const char* name);
// \usepackage and \documentclass: their options are looked at, nothing is consumed.
void language_look_at_options(Scanner& s, LanguageCommand command);
// After "begin" has read the name of an environment: true with the step when it switches the
// language.
bool language_begin_environment(Scanner& s, bool starred, Step* step);
// At "end", the name still to read: true with the step when it ends a language's environment.
bool language_end_environment(Scanner& s, Step* step);
Step run_language_mode(Scanner& s);
// A group closed below the depth of the top entry, or the stack was reset: the entries whose
// groups have closed end.
void language_restore(Scanner& s);
// An active character, before its definitions: a combining mark on the letter before it, the
// typographic apostrophe between two letters, or a letter of a script that no word list holds
// (the word is then not checked); true with the step when it was taken.
bool language_active(Scanner& s, unsigned char active, Step* step);
// A word that ends at a hyphen, the hyphen the current token: before_hyphen is set when a
// letter follows and the word's language names prefixes (pre-rain).
void language_note_hyphen(Scanner& s);
// A file that the text includes begins in the language in force where it is included.
void language_continue(Scanner& to, const Scanner& from);
// Whether the unknown parameter of an active character gets its report line.
bool language_reports_parameter(const Scanner& s, unsigned char active);

// The group of a language name (english for british, german for ngerman), or the name itself.
std::string_view language_group_of(std::string_view name);

}  // namespace spelvane
