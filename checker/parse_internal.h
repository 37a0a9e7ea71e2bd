// The scanner's inner parts, shared by its files and by no one else: the word being built,
// the character reader's buffer, the mode stack operations and the word steps. The hot
// helpers live here as inline functions, so that every mode gets them without a call.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "parse.h"

namespace spelvane {

// The word buffer: every word begins at word_start; the two bytes before it are guard room
// for drop_escape. A word has room for max_word characters and its terminator.
inline constexpr std::int32_t word_start = 2;
inline constexpr std::int32_t max_word = 1021;
inline constexpr std::int32_t word_end = word_start + max_word;  // the terminator when full

// Mode stack bounds: entry 0 is never a mode in use, and a push that reaches the last entry
// is reported as an overflow before the next step.
inline constexpr std::int32_t stack_bottom = 1;
inline constexpr std::int32_t stack_underflow_at = 0;
inline constexpr std::int32_t stack_overflow_at = 99;

// Command, environment and end names keep this many bytes with their terminator.
inline constexpr std::size_t name_size = 256;

// Control bytes with a meaning of their own.
inline constexpr int ctrl_z = 26;  // ends the text, the info file and a word list file
inline constexpr unsigned char newline = '\n';

// What one step of a mode asks next_word to do.
enum class Step { again, word, end_of_text };

// The word being built in this call of next_word.
extern std::int32_t write_pos;
extern std::int32_t letter_count;
extern int* sentence_flag;

// The character reader's own buffer over the text stream.
inline constexpr std::size_t text_buffer_size = 65536;
extern std::array<unsigned char, text_buffer_size> text_buffer;
extern std::size_t text_pos;
extern std::size_t text_end;
extern bool text_ended;
extern int text_read_error;

// Reads the next block of the text; false at its end or at a read error.
bool refill();
// Forgets the text and its counters, for a new set-up.
void reset_reader();
// The byte `ahead` places after the current token (0 is the one right after it), or -1 when
// the text ends before it. Looking ahead consumes nothing and counts no column.
int peek_byte(std::size_t ahead);
// The category table entry of that byte; the end of the text reads as entry 0.
inline const CatcodeEntry& peek_entry(std::size_t ahead) {
    const int c = peek_byte(ahead);
    return catcodes[c < 0 ? 0 : static_cast<std::size_t>(c)];
}

// Reads one token into `token`: every byte counts one column, a newline is counted as a line
// end not yet folded, ignored characters are dropped, and a Ctrl-Z ends the text.
inline void read_token(Token& token) {
    for (;;) {
        if (text_pos == text_end && !refill()) {
            ++actkolnummer;
            token = catcodes[0];
            return;
        }
        const unsigned char c = text_buffer[text_pos++];
        ++actkolnummer;
        if (c == newline) {
            actkolnummer = 0;
            ++zeilenoffset;
        }
        const CatcodeEntry& entry = catcodes[c];
        if (entry.catcode != Catcode::ignored) {
            token = entry;
            return;
        }
        // Ctrl-Z is always ignored: the info file ends at it, so no entry can name it.
        if (c == ctrl_z) {
            text_ended = true;
            text_pos = text_end = 0;
            token = catcodes[0];
            return;
        }
    }
}

inline void consume() { read_token(actualtoken); }

// The plain letters, those of category letter whose token holds their own byte, as ranges of
// bytes (low to low + span), so that a run of letters is measured sixteen bytes at a time. A
// run stops at the first byte outside the ranges, which is then read byte by byte like any
// other: letters beyond the first `most` ranges, and all of them when count is 0, still are.
struct LetterRanges {
    static constexpr std::size_t most = 8;
    std::size_t count;
    std::array<unsigned char, most> low;
    std::array<unsigned char, most> span;
    // Each low and span sixteen times over, as the comparison of sixteen bytes needs them.
    struct alignas(16) Sixteen {
        std::array<unsigned char, 16> byte;
    };
    std::array<Sixteen, most> low16;
    std::array<Sixteen, most> span16;
};
extern LetterRanges letter_ranges;
// Made whenever the category table is complete.
void make_letter_ranges();

// A control character's token carries the character 0 (only the newline keeps its own). When
// the info file gives one a category whose character goes into a word, a word can hold a NUL
// byte, and it ends there as its text does. Set whenever the category table is complete.
extern bool words_may_hold_nul;
bool control_characters_reach_words();

// How many of the sixteen bytes from p on, p[0] first, are plain letters before the first
// byte that is none. Sixteen bytes must be readable from p; letter_ranges.count is not 0.
inline std::size_t plain_letters_in_16(const unsigned char* p) {
#ifdef __SSE2__
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i letters = _mm_setzero_si128();
    for (std::size_t r = 0; r < letter_ranges.count; ++r) {
        // (byte - low) <= span as unsigned bytes: the minimum of the two is the difference.
        const __m128i low =
            _mm_load_si128(reinterpret_cast<const __m128i*>(letter_ranges.low16[r].byte.data()));
        const __m128i span =
            _mm_load_si128(reinterpret_cast<const __m128i*>(letter_ranges.span16[r].byte.data()));
        const __m128i offset = _mm_sub_epi8(bytes, low);
        const __m128i in = _mm_cmpeq_epi8(_mm_min_epu8(offset, span), offset);
        letters = _mm_or_si128(letters, in);
    }
    const auto others = ~static_cast<unsigned>(_mm_movemask_epi8(letters)) & 0xffffu;
    return others == 0 ? 16 : static_cast<std::size_t>(__builtin_ctz(others));
#else
    std::size_t n = 0;
    for (; n < 16; ++n) {
        const unsigned char c = p[n];
        bool in = false;
        for (std::size_t r = 0; r < letter_ranges.count; ++r)
            in =
                in || static_cast<unsigned char>(c - letter_ranges.low[r]) <= letter_ranges.span[r];
        if (!in) break;
    }
    return n;
#endif
}

// `while (keep_going(actualtoken)) consume();`, with the same columns, line ends and tokens,
// but taken straight from the reader's buffer in locals. The reader itself reads on at the
// end of the buffer and at a Ctrl-Z.
template <class KeepGoing>
inline void consume_while(KeepGoing keep_going) {
    while (keep_going(actualtoken)) {
        std::size_t pos = text_pos;
        const std::size_t end = text_end;
        std::int64_t column = actkolnummer;
        std::int64_t lines = zeilenoffset;
        Token token = actualtoken;
        bool stopped = false;
        while (pos < end) {
            const unsigned char c = text_buffer[pos];
            if (c == ctrl_z) break;
            ++pos;
            ++column;
            if (c == newline) {
                column = 0;
                ++lines;
            }
            const CatcodeEntry& entry = catcodes[c];
            if (entry.catcode == Catcode::ignored) continue;
            token = entry;
            if (!keep_going(token)) {
                stopped = true;
                break;
            }
        }
        text_pos = pos;
        actkolnummer = column;
        zeilenoffset = lines;
        actualtoken = token;
        if (stopped) return;
        consume();
    }
}

// The categories that a passed-over group takes along one by one.
inline bool counts_for_nothing(Catcode c) {
    switch (c) {
        case Catcode::letter:
        case Catcode::mathshift:
        case Catcode::alignmenttab:
        case Catcode::space:
        case Catcode::other:
        case Catcode::active:
        case Catcode::ignored: return true;
        default: return false;
    }
}

// The bytes at which a run of consume_through looks again: those whose token ends the run,
// and the newline and the Ctrl-Z, which the reader reads for what they do (a line, the end).
// When they are few, each is also kept sixteen times over, so that sixteen bytes of the text
// are compared with them at once.
struct StopBytes {
    static constexpr std::size_t most = 8;
    std::array<bool, 256> member;
    std::size_t count;  // of the bytes in `each`; 0 when there are more than `most`
    struct alignas(16) Sixteen {
        std::array<unsigned char, 16> byte;
    };
    std::array<Sixteen, most> each;

    bool operator[](unsigned char c) const { return member[c]; }
    // Made from `member`.
    void make_each();
};
extern StopBytes comment_stops;  // endofline and end_of_file: the end of a comment
extern StopBytes escape_stops;   // escape and end_of_file: the next command in a passage
extern StopBytes group_stops;    // what counts for something in a passed-over group
extern StopBytes bracket_stops;  // the same and the "]" of an optional argument
// The bytes that the look at a group after an unknown command passes without a change: of a
// category that counts for nothing there, and no "]", "=" or punctuation mark.
extern std::array<bool, 256> group_look_passes;
// Made whenever the category table is complete.
void make_stop_bytes();

// `consume_while(keep_going)`, with the same columns, line ends and tokens, for a test that
// every byte outside `stops` passes: those bytes are passed over in one sweep, each one column
// (none is a newline), and the reader reads the next.
template <class KeepGoing>
inline void consume_through(KeepGoing keep_going, const StopBytes& stops) {
    while (keep_going(actualtoken)) {
        const unsigned char* const buffer = text_buffer.data();
        std::size_t pos = text_pos;
        const std::size_t end = text_end;
#ifdef __SSE2__
        if (stops.count != 0) {
            for (; pos + 16 <= end; pos += 16) {
                const __m128i bytes =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + pos));
                __m128i hits = _mm_setzero_si128();
                for (std::size_t r = 0; r < stops.count; ++r) {
                    const __m128i stop =
                        _mm_load_si128(reinterpret_cast<const __m128i*>(stops.each[r].byte.data()));
                    hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, stop));
                }
                if (const auto found = static_cast<unsigned>(_mm_movemask_epi8(hits)); found != 0) {
                    pos += static_cast<std::size_t>(__builtin_ctz(found));
                    break;
                }
            }
        }
#endif
        while (pos < end && !stops[buffer[pos]]) ++pos;
        actkolnummer += static_cast<std::int64_t>(pos - text_pos);
        text_pos = pos;
        consume();
    }
}

// Up to the category `last` or the end of the text.
inline void consume_to(Catcode last, const StopBytes& stops) {
    consume_through(
        [last](const Token& t) { return t.catcode != last && t.catcode != Catcode::end_of_file; },
        stops);
}

// The one place where the line number moves on.
inline void fold() {
    zeilennummer += zeilenoffset;
    zeilenoffset = 0;
}

inline bool current_is(Catcode c) { return actualtoken.catcode == c; }

inline bool current_is_digit() {
    return actualtoken.character >= '0' && actualtoken.character <= '9';
}

// The stack operations check nothing: next_word's bounds checks run before every step, and
// one step moves the top by two entries at most.
inline void push(Mode m) {
    assert(mode <= stack_overflow_at);
    ++mode;
    mode_stack[static_cast<std::size_t>(mode)] = m;
}

inline void pop() {
    assert(mode > stack_underflow_at);
    --mode;
}

inline void replace(Mode m) { mode_stack[static_cast<std::size_t>(mode)] = m; }

// A single text_mode entry at the bottom: the start of a text, and the reset after a stack
// message.
inline void reset_stack() {
    mode = stack_bottom;
    mode_stack[static_cast<std::size_t>(stack_bottom)] = Mode::text_mode;
}

inline bool word_is_full() { return write_pos - word_start >= max_word; }

// Never writes past the last byte: what does not fit is cut, and the next iteration reports it.
inline void append(unsigned char c) {
    if (write_pos < word_end)
        wortbuffer[static_cast<std::size_t>(write_pos++)] = static_cast<char>(c);
}

inline void append_text(const char* text) {
    for (; *text != '\0' && write_pos < word_end; ++text)
        wortbuffer[static_cast<std::size_t>(write_pos++)] = *text;
}

inline void terminate_word() { wortbuffer[static_cast<std::size_t>(write_pos)] = '\0'; }

// A word of one letter is no word to look up; with single_letter_words capital it still
// begins its sentence.
extern bool single_letter_capitals;
void single_letter_begins_sentence();

inline Step end_word() {
    terminate_word();
    if (letter_count > 1) return Step::word;
    if (letter_count == 1 && single_letter_capitals) single_letter_begins_sentence();
    write_pos = word_start;
    letter_count = 0;
    return Step::again;
}

inline void drop_escape() {
    --write_pos;
    terminate_word();
}

// Membership tables of the two character sets, made whenever a set is set: the checks run
// after every word.
using CharacterSet = std::array<bool, 256>;
extern CharacterSet punctuation_members;
extern CharacterSet sentenceend_members;
void make_members(CharacterSet& members, const std::array<char, 256>& set);
inline bool is_one_of(const CharacterSet& members, unsigned char c) { return members[c]; }

// The expansion of each parameter character in a definition, found in one step: the first
// expansion of the definition that names it, or null.
using ExpansionTable = std::array<const Expansion*, 256>;
// The table of the escape definition, and of the newest definition of each active character
// (null for a character that has none). Made when the info file has been read.
extern const ExpansionTable* escape_expansions;
extern std::array<const ExpansionTable*, 256> active_expansions;
// Characters that stand for an expansion of their own and take no parameter; their category
// is active.
extern std::array<Expansion*, 256> letter_expansions;
// Accent characters: an escape, an accent and a letter (also in braces) give one expansion.
extern CharacterSet accent_members;

// What capsmall_dic gives for each code (0 for no entry); the map changes only while the
// info file is read, and the character classes run for every byte of every word.
extern std::array<unsigned char, 256> small_letter;
void make_lower_table();
void set_default_catcodes();

// The LaTeX keywords of the info file; without them, all stay empty or off.
// A command or environment whose arguments are read by argument_mode.
struct ArgumentCommand {
    const char* letters;  // one letter an argument: p P o O v s S
    const char* name;     // as the info file names it, for the report line
    bool reported;        // an argument left open is reported
};
// Command and environment names with arguments: the count of a name is the index of its
// record in argument_commands, plus one.
extern Library* argument_com;
extern Library* argument_env;
extern ArgumentCommand** argument_commands;
// Control words that stay in the word in their command form when unknown_commands delimit.
extern Library* inner_com;
extern bool delimit_unknown_commands;
extern bool skipped_math;
extern bool report_unclosed_environments;
extern CharacterSet closing_members;
extern CharacterSet inner_letter_members;
// Characters that count as a blank after a mark, besides the blank itself.
extern CharacterSet spaced_members;
// Marks that may stand between two blanks, as in French typography.
extern CharacterSet spaced_marks;
// Marks that begin a number or a name (.5, .aux) when a blank stands before them.
extern CharacterSet leading_members;
// Characters that open a verbatim run closed by the same character on its line.
extern CharacterSet short_verb_members;
// Commands and characters after which the next word need not begin with a capital (\item,
// \begin, &).
extern Library* no_capital_com;
extern CharacterSet no_capital_characters;
// Commands that begin a passage passed over up to another command; letters holds the
// name of that command.
extern Library* between_com;
Step begin_between(const ArgumentCommand& command);
Step run_between_mode();
// Arguments of unknown commands and environments that look like keys are passed over.
extern bool skip_key_arguments;
// Passes over the arguments of an unknown command or environment that look like keys.
Step begin_key_arguments();
// A short verbatim run: the current token is its opening character.
Step begin_short_verb(std::int64_t line, std::int64_t column);
// The abbreviations, and the characters other than letters that they hold.
extern const char** abbreviations;
extern std::int32_t abbreviation_count;
extern CharacterSet abbreviation_marks;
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
inline bool has_bit(const std::uint64_t (&bits)[4], int c) {
    return ((bits[static_cast<unsigned>(c) >> 6] >> (static_cast<unsigned>(c) & 63)) & 1) != 0;
}
inline void set_bit(std::uint64_t (&bits)[4], int c) {
    bits[static_cast<unsigned>(c) >> 6] |= std::uint64_t{1} << (static_cast<unsigned>(c) & 63);
}
extern AbbreviationMark* mark_table;
extern std::array<const MarkIndex*, 256> mark_index;

// Where the last escape character of the text stood, and the escape of the last "begin".
extern std::int64_t escape_line;
extern std::int64_t escape_column;
extern std::int64_t environment_line;
extern std::int64_t environment_column;

// The byte at `offset` from the current token's own byte (negative: before it), or -1 when
// it is not at hand: the start of the text, or further back than the reader keeps.
int byte_at(std::ptrdiff_t offset);

inline bool is_letter_at(std::ptrdiff_t offset) {
    const int c = byte_at(offset);
    return c >= 0 && catcodes[static_cast<std::size_t>(c)].catcode == Catcode::letter;
}

// Hooks of the LaTeX keywords in the modes.
// A command or environment with arguments ends the word before it and reads them.
Step begin_arguments(const ArgumentCommand& command, std::int64_t line, std::int64_t column);
// A math shift or \( \[ opens math that is passed over; the current token is the opener.
enum class MathOpener { dollar, parenthesis, bracket };
Step begin_math(MathOpener opener, std::int64_t line, std::int64_t column);
// Whether the current token, a mark, belongs to an abbreviation in the text: one of marks
// only, or one with letters written as a whole word.
enum class Abbreviation { none, marks, word };
Abbreviation abbreviation_here();
// Forgets the answer kept for the mark asked last, for a new text.
void forget_abbreviation_answer();
inline bool in_abbreviation() {
    return is_one_of(abbreviation_marks, actualtoken.character) &&
           abbreviation_here() != Abbreviation::none;
}
// In other_mode: a closing bracket that ends an optional argument checked as text.
bool closes_bracket();
Step close_bracket();
// The name of a control word with arguments, or null.
const ArgumentCommand* arguments_of(const Library* list, const char* name);
const ArgumentCommand* arguments_of(const Library* list, const LibraryKey& name);

// The scanner modes, one function each.
Step run_text_mode();
Step run_space_mode();
Step run_other_mode();
Step run_comment_mode();
Step run_escape_mode();
Step run_begin_mode();
Step run_skipped_env_mode();
Step run_end_mode();
Step run_active_mode();
Step run_argument_mode();
Step run_math_mode();
Step run_bracket_mode();

// The punctuation step of other_mode and the extra-space check of space_mode.
Step punctuation_step();
void check_extra_space();

// The answers of the command lists that never change while the text is read: the role of
// every expansion, the control symbols, and a fresh table of the control words met. Called
// when the info file has been read.
void prepare_commands();

// Reads a run of letters into the name; a name keeps its first 255 characters, the rest of
// the run is read and dropped. Returns the length of the name kept.
std::size_t read_name(std::array<char, name_size>& name);

}  // namespace spelvane
