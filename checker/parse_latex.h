// The LaTeX layer of the scanner: the info file keywords beyond the plain TeX ones (arguments
// of commands and environments, math, abbreviations, accents, letters of their own, short
// verbatim, passages between two commands), its state record and the hooks through which the
// core modes call it. With none of its keywords in the info file, `on` stays false and the
// core calls none of its code.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "library.h"
#include "parse.h"

namespace spelvane {

struct CommandClass;

// A command or environment whose arguments are read by argument_mode.
struct ArgumentCommand {
    const char* letters;  // one letter an argument: p P o O v s S
    const char* name;     // as the info file names it, for the report line
    bool reported;        // an argument left open is reported
};

// One mark of an abbreviation: the abbreviation, its length and the mark's place in it.
struct AbbreviationMark {
    const char* text;
    std::int32_t length;
    std::int32_t at;
    bool letters;  // it holds letters, so it must stand as a whole word
};
// The marks of all abbreviations, made when the info file has been read, grouped by the mark
// and then by the character that the abbreviation has before it (no_character_before for a
// mark that begins it): for a mark c and that character b they are
// mark_table[mark_index[c]->first[b]] to mark_table[mark_index[c]->first[b + 1] - 1].
inline constexpr std::size_t no_character_before = 256;
struct MarkIndex {
    std::int32_t first[no_character_before + 2];
    // Bit t of pair[b] is set when some abbreviation grouped under b may stand here with the
    // character t two before the mark; bit a of after_begin, when one that begins with the
    // mark may have a after it. Where neither is set, none is in the text.
    std::uint64_t pair[256][4];
    std::uint64_t after_begin[4];
};

// Whether the current token, a mark, belongs to an abbreviation in the text: one of marks
// only, or one with letters written as a whole word.
enum class Abbreviation { none, marks, word };

// The arguments still to read of one command, kept beside its entry of the mode stack, so
// that a checked argument may hold further commands with arguments.
struct ArgumentState {
    const ArgumentCommand* command;
    std::int32_t next;  // the letter to read next
    std::int64_t line;  // of the command's escape character
    std::int64_t column;
    int saved_sentence;  // the sentence flag when a checked argument began, or -1
};

// A math shift or \( \[ opens math that is passed over.
enum class MathOpener { dollar, parenthesis, bracket };
struct MathState {
    MathOpener opener;
    bool display;  // $$ ... $$
    std::int64_t line;
    std::int64_t column;
};

// The passage being passed over: the command that ends it, and how many of the commands
// that begin it are open.
struct BetweenState {
    const ArgumentCommand* command;
    std::int32_t depth;
    bool conditional;
    std::int64_t line;  // of the escape character of the command that began the passage
    std::int64_t column;
};

// A file that the text includes (\input{name}, \import{folder}{name}), read by argument_mode
// from the arguments of the letters "d" (the folder) and "f" (the file) and waiting for the
// check run, which follows it: next_word gives null while `pending` is set.
enum class InclusionKind : unsigned char { input, import, subimport, if_exists };
struct InclusionRequest {
    bool pending;
    InclusionKind kind;
    bool cut;  // a name longer than the buffer: it is followed as no file
    std::array<char, 256> folder;
    std::array<char, 256> file;
    std::int64_t line;  // of the command's escape character
    std::int64_t column;
};

// The names of word lists and of the dictionary that the info file gives (in active_heap).
inline constexpr std::size_t info_word_lists = 8;

// The answer for the mark asked last, by its place in the text.
struct AbbreviationAnswer {
    std::int64_t line;
    std::int64_t column;
    Abbreviation answer;
};

// Everything the LaTeX keywords set and everything the layer keeps while a text is read.
struct LatexState {
    bool on;  // the info file named one of the layer's keywords
    // Command and environment names with arguments: the count of a name is the index of its
    // record in argument_commands, plus one.
    Library* argument_com;
    Library* argument_env;
    ArgumentCommand** argument_commands;
    std::int32_t argument_command_count;
    // Control words that stay in the word in their command form when unknown_commands delimit.
    Library* inner_com;
    // Commands after which the next word need not begin with a capital (\item, \begin).
    Library* no_capital_com;
    // Commands that begin a passage passed over up to another command; letters holds the
    // name of that command.
    Library* between_com;
    bool delimit_unknown_commands;
    bool skipped_math;
    bool report_unclosed_environments;
    bool skip_key_arguments;      // arguments of unknown commands that look like keys
    bool single_letter_capitals;  // a word of one letter still begins its sentence
    bool skip_links;              // URLs and e-mail addresses in the text are passed over
    bool off_on_comments;         // "% spelvane: off" and "% spelvane: on" switch the check
    bool lenient_command_start;   // no capital is asked after a command or math that begins
                                  // a sentence
    bool first_column;            // a word's column is that of its first byte
    bool final_word_checked;      // a word that ends the text is handed out
    bool skip_uppercase;          // all-capitals words of two to six letters are passed over
    bool skip_identifiers;        // names of code and data (toString, TDist, UArt1) too
    CharacterSet closing_members;
    CharacterSet inner_letter_members;
    CharacterSet spaced_members;      // count as a blank after a mark, besides the blank itself
    CharacterSet spaced_marks;        // marks that may stand between two blanks (French)
    CharacterSet leading_members;     // marks that begin a number or a name (.5, .aux)
    CharacterSet short_verb_members;  // open a verbatim run closed by the same character
    CharacterSet no_capital_characters;
    CharacterSet link_followers;  // may follow the first letters of a link (: @ . digits)
    // Accent characters: an escape, an accent and a letter (also in braces) give one expansion.
    CharacterSet accent_members;
    // Characters that stand for an expansion of their own and take no parameter; their
    // category is active.
    std::array<Expansion*, 256> letter_expansions;
    // The abbreviations, and the characters other than letters that they hold.
    const char** abbreviations;
    std::int32_t abbreviation_count;
    CharacterSet abbreviation_marks;
    AbbreviationMark* mark_table;
    std::array<const MarkIndex*, 256> mark_index;
    // The control symbols: whether the next word may begin small after one, and its arguments.
    std::array<bool, 256> symbol_no_capital;
    std::array<const ArgumentCommand*, 256> symbol_arguments;
    // The document's own project, gathered by the check run (check_project.cpp): files the
    // text includes are followed; the words its definitions, declarations and prose acronyms
    // make known; the words of its .bib files; word lists and a dictionary the info file names.
    bool follow_inputs;
    bool document_words;
    bool bibliography_words;
    bool project_file;  // the project file ".spelvane" of the text is read
    bool find_root;     // a text that names no root has the .tex file that includes it as root
    std::array<const char*, info_word_lists> word_lists;
    std::int32_t word_list_count;
    const char* dictionary;

    // While the text is read.
    std::array<ArgumentState, 101> argument_state;  // beside each entry of the mode stack
    MathState math;
    BetweenState between;
    AbbreviationAnswer last_answer;
    std::array<char, 2> short_verb_name;  // a verbatim run's name is its character
    ArgumentCommand short_verb;
    // Between "% spelvane: off" and "% spelvane: on": no word goes out and no mark is
    // checked; the punctuation switch as it was at the "off".
    bool switched_off;
    int punctuation_before_off;
    // With identifier_words skip: a digit stands right before the first letter of the word
    // being built, or right after the last letter of its latest run (and no letter right
    // behind it on its other side).
    bool digit_before;
    bool digit_after;
    InclusionRequest inclusion;
};

// The layer's keywords, applied by the info file reader.
enum class LatexKeyword {
    accent,
    letter_expansion,
    command_arguments,
    environment_arguments,
    unclosed_environments,
    skipped_math,
    closing,
    abbreviation,
    inner_letter,
    inner_command,
    unknown_commands,
    spaced,
    leading_marks,
    short_verb,
    no_capital_after,
    unknown_arguments,
    single_letter_words,
    skipped_between,
    spaced_marks,
    skip_links,
    off_on_comments,
    capital_after_command,
    word_column,
    final_word,
    uppercase_words,
    identifier_words,
    follow_inputs,
    document_words,
    bibliography_words,
    word_list,
    dictionary,
    project_file,
    find_root
};
// The keyword of that name, or false.
bool latex_keyword_of(std::string_view word, LatexKeyword* keyword);

// What applying an entry came to.
enum class LatexEntry { done, invalid, no_memory };

// An entry whose argument does not have the form its keyword needs: the message, and invalid.
LatexEntry latex_bad_entry(const std::string& keyword, const std::string& argument);
// A newer definition of an active character hides its expansion of its own.
void latex_forget_letter_expansion(Scanner& s, unsigned char character);

// Set-up: the empty state with its tables (false when memory runs out), an entry of the info
// file (its argument not empty), the tables made once the whole info file is read, and the
// release of the tables.
bool latex_create(Scanner& s);
// Passes blanks and at most one line end before a mandatory argument; false when an empty line
// or the end of the text comes first. Shared by the argument reader and the inclusion commands.
bool latex_skip_to_argument(Scanner& s);

// The letters of the command_arguments and environment_arguments entries (those of the
// inclusion commands, d and f, and of the keys, k, are the shipped tables' own).
inline constexpr const char* latex_argument_letters = "pPoOvsS=";
LatexEntry latex_apply_entry(Scanner& s, LatexKeyword keyword, const std::string& name,
                             const std::string& argument);
LatexEntry latex_prepare(Scanner& s);
void latex_release(Scanner& s);

// Hooks of the core modes, called only while `on` is set.
// Text mode, after a run of letters: a character between two letters that belongs to the word.
void latex_after_letters(Scanner& s);
// Text mode, the character after the letters: a short verbatim run, or Step::again with
// nothing done.
bool latex_opens_verbatim(const Scanner& s);
Step latex_begin_short_verb(Scanner& s, std::int64_t line, std::int64_t column);
// Text mode at an other character: 1 when the word before it is an abbreviation's letters,
// which are dropped.
bool latex_other_in_text(Scanner& s);
// Opens math that is passed over; the current token is the opener.
Step latex_begin_math(Scanner& s, MathOpener opener, std::int64_t line, std::int64_t column);
// Other mode: a closing bracket that ends an optional argument checked as text.
bool latex_closes_bracket(const Scanner& s);
Step latex_close_bracket(Scanner& s);
// A control symbol that opens math or has arguments; Step::again with escape_mode still on
// top when it is neither.
Step latex_control_symbol(Scanner& s);
// An accent with its letter after an escape: true when it was taken.
bool latex_accent(Scanner& s);
// What the layer's lists make of a control word: the next word may begin small after it; it
// begins a passage passed over (the record names the end); it has arguments; it is unknown
// and delimits the word.
bool latex_no_capital_after(const Scanner& s, const LibraryKey& key);
const ArgumentCommand* latex_passage_of(const Scanner& s, const LibraryKey& key);
const ArgumentCommand* latex_arguments_of(const Scanner& s, const LibraryKey& key);
bool latex_delimits_unknown(const Scanner& s, const LibraryKey& key);
// The arguments of an environment after its "begin"; Step::again with nothing done when it
// has none.
bool latex_environment_arguments(Scanner& s, bool starred, Step* step);
// An active character with an expansion of its own: true when it was taken.
bool latex_letter_expansion(Scanner& s, unsigned char active, Step* step);
// The modes of the layer.
Step run_argument_mode(Scanner& s);
Step run_math_mode(Scanner& s);
Step run_bracket_mode(Scanner& s);
Step run_between_mode(Scanner& s);
// Control words with arguments, passages and the other commands the layer knows of.
Step begin_arguments(Scanner& s, const ArgumentCommand& command, std::int64_t line,
                     std::int64_t column);
Step begin_between(Scanner& s, const ArgumentCommand& command);
Step begin_key_arguments(Scanner& s);
// The punctuation checks: a mark that belongs to an abbreviation in the text, one that
// begins a number or a name, one between two blanks, and a blank after closing characters.
Abbreviation abbreviation_here(Scanner& s);
bool latex_in_abbreviation(Scanner& s);
bool latex_leads_a_word(Scanner& s);
// After the mark: whether what follows counts as a blank, closing characters passed over;
// `column` moves on to the character that decides.
bool latex_spaced_after_mark(Scanner& s, std::int64_t* column);
// A blank before the mark that is no extra space.
bool latex_pardons_extra_space(Scanner& s);

// The shapes of text and the switches of parse_latex_text.cpp.
// Text mode, after the letters of a word with skip_links, at a character of link_followers: a
// URL or an e-mail address that begins with those letters is passed over whole and the word
// dropped; true when one was. The followers are made with the keyword.
bool latex_passes_link(Scanner& s);
void latex_link_followers(Scanner& s);
// Comment mode, at the comment character: "% spelvane: off" and "% spelvane: on".
void latex_comment_switch(Scanner& s);
// Between "off" and "on": a file that the text includes there is not followed.
bool latex_switched_off(const Scanner& s);
// A control word of that class, or math, where no letter of a word stands before it: after a
// sentence end, the word that follows is no sentence start to test.
void latex_command_starts(Scanner& s, const CommandClass& command);
void latex_math_starts(Scanner& s);
// Escape mode, a control space: right after a sentence-end mark (closing characters between),
// as in "Fig.\ 3" or "World!''\ on", it says that the mark ends no sentence.
void latex_control_space(Scanner& s);
// With unknown_commands delimit the escape of "begin" and "end" ends the word before it.
bool latex_delimits_environments(const Scanner& s);
Step latex_end_word_at_environment(Scanner& s);
// At the end of the text: the word being built goes out, when final_word is checked.
bool latex_final_word(Scanner& s);
// Text mode, with identifier_words skip, where a word begins (the current token is its first
// letter, or the escape or active character that begins it): a digit right before it.
void latex_word_begins(Scanner& s);
// A word about to go out while switched off or with uppercase_words or identifier_words skip:
// true when it is dropped.
bool latex_drops_word(Scanner& s);
// Its tests of a word's shape: the quick look that passes a word of plain letters, which
// neither of the two full tests after it finds anything in (inline, for a caller that would
// ask it before the call; eight bytes from `word` must be readable); and, open to the unit
// tests, two to six capitals and a name of code by its letter case.
//
// The quick look: every byte after the first has bits 6 and 5 set (a small letter a to z, or
// another byte of 0x60 to 0x7f) or bit 7 (a byte of an 8-bit letter), and the first has bit 6
// or bit 7 (a letter, but no digit). Such a word holds no capital A to Z after its first byte
// and no digit at all. Bit 7 of each byte of latex_passing_bytes is set where that byte passes:
// bit 6 of x & (x << 1) is bits 6 and 5 of the byte, `first` (latex_any_case_first) stands in
// for bit 5 of the first byte, and the shifts by one never carry a bit that is looked at into
// another byte; only the high bits count. A word of up to eight bytes is looked at in one load,
// the bytes behind it cut off; a longer one in steps of eight, the last eight overlapping.
inline constexpr std::uint64_t latex_high_bits = 0x8080808080808080;
inline constexpr std::uint64_t latex_any_case_first = 0x40;
inline std::uint64_t latex_passing_bytes(const char* at, std::uint64_t first) {
    std::uint64_t x = 0;
    std::memcpy(&x, at, sizeof x);
    return x | ((x & ((x << 1) | first)) << 1);
}
// The high bits of the first n bytes, for n up to eight.
inline constexpr std::array<std::uint64_t, 9> latex_first_high_bits = [] {
    std::array<std::uint64_t, 9> bits{};
    for (std::size_t n = 1; n <= 8; ++n)
        bits[n] = bits[n - 1] | std::uint64_t{0x80} << (8 * (n - 1));
    return bits;
}();
inline bool latex_plain_word(const char* word, std::size_t length) {
    if constexpr (std::endian::native != std::endian::little) return false;
    if (length - 1 < 8) {  // one to eight bytes
        const std::uint64_t passing = latex_passing_bytes(word, latex_any_case_first);
        return (~passing & latex_first_high_bits[length]) == 0;
    }
    if (length == 0) return false;
    std::uint64_t passing = latex_passing_bytes(word, latex_any_case_first);
    for (std::size_t i = 8; i + 8 < length; i += 8) passing &= latex_passing_bytes(word + i, 0);
    passing &= latex_passing_bytes(word + length - 8, 0);
    return (passing & latex_high_bits) == latex_high_bits;
}
bool latex_uppercase_word(const char* word, std::size_t length);
bool latex_identifier_word(const char* word, std::size_t length);
// The document's own project: a command whose arguments are read by argument_mode (letters as
// command_arguments gives them, and "d" and "f" of an inclusion), entered after the info file
// has been read, as the check run does for the definitions of the text; an environment whose
// body is passed over. LatexEntry::done, or no_memory.
LatexEntry latex_enter_command(Scanner& s, std::string_view name, std::string_view letters);
LatexEntry latex_enter_skipped_environment(Scanner& s, std::string_view name);
// With follow_inputs: the inclusion commands enter their records (latex_prepare), and
// argument_mode reads their folder and file and makes next_word pause (the letters d, f).
LatexEntry latex_enter_inclusions(Scanner& s);
Step read_inclusion_argument(Scanner& s, ArgumentState& state, char letter);
// The inclusion that waits, or null; latex_inclusion_done lets the text go on after it.
const InclusionRequest* latex_inclusion(const Scanner& s);
void latex_inclusion_done(Scanner& s);

// The abbreviations (parse_abbreviations.cpp): the index of their marks, made when the info
// file has been read, and the answer kept for the mark asked last, forgotten for a new text.
LatexEntry latex_make_mark_table(Scanner& s);
void forget_abbreviation_answer(Scanner& s);

}  // namespace spelvane
