// The scanner's inner parts, shared by its files and by no one else: the reader's steps over
// its buffer, the one sweep over a run of letters, the mode stack operations and the word
// steps, all on the Scanner they are given. The hot helpers live here as inline functions, so
// that every mode gets them without a call.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "scanner.h"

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

// Control bytes with a meaning of their own.
inline constexpr int ctrl_z = 26;  // ends the text, the info file and a word list file
inline constexpr unsigned char newline = '\n';

// Reads the next block of the text; false at its end or at a read error.
bool refill(Scanner& s);
// The marks of the buffer no longer hold: its bytes have moved, or the text has ended.
void forget_marks(Scanner& s);
// The first stage's marks, made whenever the category table is complete; forgets the marks.
void make_mark_sets(Scanner& s);
// The marks of the set from `from` on, a window of them; `from` lies before text_end.
std::size_t mark_from(Scanner& s, std::size_t set, std::size_t from);

// The position of the first byte of the set at or after `from` in the reader's buffer, or
// text_end when there is none: the bytes before it are all outside the set.
inline std::size_t next_marked(Scanner& s, MarkSet set, std::size_t from) {
    const auto k = static_cast<std::size_t>(set);
    const std::uint64_t* const row = s.marks.words[k].data();
    const std::size_t high = s.marks.high[k];
    if (from >= s.marks.low[k] && from < high) {
        // The 64 marks from `from` on, taken from the two words that hold them in one step:
        // a mark of the second word may lie beyond the window, where it counts for nothing.
        const std::size_t shift = from % mask_block;
        const std::uint64_t* const words = row + from / mask_block;
        const std::uint64_t ahead = (words[0] >> shift) | ((words[1] << 1) << (63 - shift));
        if (ahead != 0) {
            const std::size_t at = from + static_cast<std::size_t>(__builtin_ctzll(ahead));
            if (at < high) return at;
        } else if (from + mask_block < high) {
            const std::size_t at = masks_next(row, from + mask_block, high);
            if (at < high) return at;
        }
        from = high;
    }
    for (;;) {
        if (from >= s.text_end) return s.text_end;
        const std::size_t end = mark_from(s, k, from);
        const std::size_t at = masks_next(row, from, end);
        if (at < end) return at;
        from = end;
    }
}
// The byte `ahead` places after the current token (0 is the one right after it), or -1 when
// the text ends before it. Looking ahead consumes nothing and counts no column.
int peek_byte(Scanner& s, std::size_t ahead);
// The category table entry of that byte; the end of the text reads as entry 0.
inline const CatcodeEntry& peek_entry(Scanner& s, std::size_t ahead) {
    const int c = peek_byte(s, ahead);
    return s.catcodes[c < 0 ? 0 : static_cast<std::size_t>(c)];
}

// Reads one token into `token`: every byte counts one column, a newline is counted as a line
// end not yet folded, ignored characters are dropped, and a Ctrl-Z ends the text.
inline void read_token(Scanner& s, Token& token) {
    for (;;) {
        if (s.text_pos == s.text_end && !refill(s)) {
            ++s.actkolnummer;
            token = s.catcodes[0];
            return;
        }
        const unsigned char c = s.text_buffer[s.text_pos++];
        ++s.actkolnummer;
        if (c == newline) {
            s.actkolnummer = 0;
            ++s.zeilenoffset;
        }
        const CatcodeEntry& entry = s.catcodes[c];
        if (entry.catcode != Catcode::ignored) {
            token = entry;
            return;
        }
        // Ctrl-Z is always ignored: the info file ends at it, so no entry can name it.
        if (c == ctrl_z) {
            s.text_ended = true;
            s.text_pos = s.text_end = 0;
            forget_marks(s);
            token = s.catcodes[0];
            return;
        }
    }
}

inline void consume(Scanner& s) { read_token(s, s.actualtoken); }

bool control_characters_reach_words(const Scanner& s);

// `while (keep_going(actualtoken)) consume();`, with the same columns, line ends and tokens,
// but taken straight from the reader's buffer in locals. The reader itself reads on at the
// end of the buffer and at a Ctrl-Z.
template <class KeepGoing>
inline void consume_while(Scanner& s, KeepGoing keep_going) {
    while (keep_going(s.actualtoken)) {
        std::size_t pos = s.text_pos;
        const std::size_t end = s.text_end;
        std::int64_t column = s.actkolnummer;
        std::int64_t lines = s.zeilenoffset;
        Token token = s.actualtoken;
        bool stopped = false;
        while (pos < end) {
            const unsigned char c = s.text_buffer[pos];
            if (c == ctrl_z) break;
            ++pos;
            ++column;
            if (c == newline) {
                column = 0;
                ++lines;
            }
            const CatcodeEntry& entry = s.catcodes[c];
            if (entry.catcode == Catcode::ignored) continue;
            token = entry;
            if (!keep_going(token)) {
                stopped = true;
                break;
            }
        }
        s.text_pos = pos;
        s.actkolnummer = column;
        s.zeilenoffset = lines;
        s.actualtoken = token;
        if (stopped) return;
        consume(s);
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

// The categories that math passed over takes along one by one.
inline bool passes_in_math(Catcode c) {
    switch (c) {
        case Catcode::begingroup:
        case Catcode::endgroup:
        case Catcode::alignmenttab:
        case Catcode::space:
        case Catcode::letter:
        case Catcode::other:
        case Catcode::active:
        case Catcode::ignored: return true;
        default: return false;
    }
}

// What take_letters does with a run longer than its room: leaves the rest, whose first
// letter stays current, or reads it and drops it.
enum class Overflow { stop, drop };

// Takes the run of letters that begins with the current token into out[at] to out[room - 1]
// and returns the new `at`; the token after the run is current then. The run is taken
// straight from the reader's buffer, in locals that the stores into `out` cannot alias. A
// letter is never a newline or a Ctrl-Z, so each byte of the run is one column and one copy
// of its table entry, as the reader would make it. Sixteen bytes from `out + at` must be
// writable while at + 16 <= room.
// Sixteen bytes as one value, moved with one load and one store.
using SixteenBytes = unsigned char __attribute__((vector_size(16)));

// Sixteen bytes from `ones_then_zeros + 16 - n` keep the first n bytes of sixteen and clear
// the rest, for n up to 16.
inline constexpr std::array<unsigned char, 32> ones_then_zeros = [] {
    std::array<unsigned char, 32> bytes{};
    for (std::size_t i = 0; i < 16; ++i) bytes[i] = 0xff;
    return bytes;
}();

template <Overflow overflow>
inline std::size_t take_letters(Scanner& s, char* out, std::size_t at, std::size_t room) {
    // Mostly a short run of plain letters that the current one begins and a byte of no letter
    // ends: its bytes go to `out` in one store of sixteen, cleared behind the run, so that the
    // word's terminator is there already and a look at the word's first bytes soon after reads
    // what that one store wrote (a look at bytes of several stores waits for them all).
    if (at + 16 <= room && s.text_pos >= 1 && s.text_pos + 15 <= s.text_buffer.size() &&
        s.text_buffer[s.text_pos - 1] == s.actualtoken.character) {
        const std::size_t stop = next_marked(s, MarkSet::letter_end, s.text_pos);
        const std::size_t run = stop - s.text_pos;
        if (run <= 14 && stop < s.text_end &&
            s.catcodes[s.text_buffer[stop]].catcode != Catcode::letter) {
            SixteenBytes bytes;
            SixteenBytes kept;
            std::memcpy(&bytes, s.text_buffer.data() + s.text_pos - 1, sizeof bytes);
            std::memcpy(&kept, ones_then_zeros.data() + 16 - (run + 1), sizeof kept);
            bytes &= kept;
            std::memcpy(out + at, &bytes, sizeof bytes);
            s.actkolnummer += static_cast<std::int64_t>(run);
            s.text_pos = stop;
            consume(s);
            return at + run + 1;
        }
    }
    std::size_t next = s.text_pos;
    const std::size_t end = s.text_end;
    std::int64_t column = s.actkolnummer;
    const unsigned char* const text = s.text_buffer.data();
    if (at < room) out[at++] = static_cast<char>(s.actualtoken.character);
    for (;;) {
        // The plain letters up to the next marked byte at once; that byte goes the way of
        // every other one.
        std::size_t run = next_marked(s, MarkSet::letter_end, next) - next;
        if (overflow == Overflow::stop) run = std::min(run, room - at);
        const std::size_t kept = std::min(run, room - at);
        // Mostly a short run: sixteen bytes copied whole where they may be read and written.
        if (kept <= 16 && at + 16 <= room && next + 16 <= s.text_buffer.size()) {
            std::memcpy(out + at, text + next, 16);
        } else {
            std::memcpy(out + at, text + next, kept);
        }
        at += kept;
        next += run;
        column += static_cast<std::int64_t>(run);
        if (next == end) break;
        if (overflow == Overflow::stop && at >= room) break;
        const CatcodeEntry entry = s.catcodes[text[next]];
        if (entry.catcode != Catcode::letter) break;
        ++next;
        ++column;
        if (overflow == Overflow::stop || at < room) out[at++] = static_cast<char>(entry.character);
    }
    s.actkolnummer = column;
    s.text_pos = next;
    consume(s);
    return at;
}

// `consume_while(keep_going)`, with the same columns, line ends and tokens, for a test that
// every byte outside `stops` passes: those bytes are passed over in one sweep, each one column
// (none is a newline), and the reader reads the next.
template <class KeepGoing>
inline void consume_through(Scanner& s, KeepGoing keep_going, MarkSet stops) {
    while (keep_going(s.actualtoken)) {
        const std::size_t pos = next_marked(s, stops, s.text_pos);
        s.actkolnummer += static_cast<std::int64_t>(pos - s.text_pos);
        s.text_pos = pos;
        consume(s);
    }
}

// Up to the category `last` or the end of the text.
inline void consume_to(Scanner& s, Catcode last, MarkSet stops) {
    consume_through(
        s,
        [last](const Token& t) { return t.catcode != last && t.catcode != Catcode::end_of_file; },
        stops);
}

// The one place where the line number moves on.
inline void fold(Scanner& s) {
    s.zeilennummer += s.zeilenoffset;
    s.zeilenoffset = 0;
}

inline bool current_is(const Scanner& s, Catcode c) { return s.actualtoken.catcode == c; }

inline bool current_is_digit(const Scanner& s) {
    return s.actualtoken.character >= '0' && s.actualtoken.character <= '9';
}

// The stack operations check nothing: next_word's bounds checks run before every step, and
// one step moves the top by two entries at most.
inline void push(Scanner& s, Mode m) {
    assert(s.mode <= stack_overflow_at);
    ++s.mode;
    s.mode_stack[static_cast<std::size_t>(s.mode)] = m;
}

inline void pop(Scanner& s) {
    assert(s.mode > stack_underflow_at);
    --s.mode;
}

inline void replace(Scanner& s, Mode m) { s.mode_stack[static_cast<std::size_t>(s.mode)] = m; }

// A single text_mode entry at the bottom: the start of a text, and the reset after a stack
// message.
inline void reset_stack(Scanner& s) {
    s.mode = stack_bottom;
    s.mode_stack[static_cast<std::size_t>(stack_bottom)] = Mode::text_mode;
}

inline bool word_is_full(const Scanner& s) { return s.write_pos - word_start >= max_word; }

// Never writes past the last byte: what does not fit is cut, and the next iteration reports it.
inline void append(Scanner& s, unsigned char c) {
    if (s.write_pos < word_end)
        s.wortbuffer[static_cast<std::size_t>(s.write_pos++)] = static_cast<char>(c);
}

inline void append_text(Scanner& s, const char* text) {
    for (; *text != '\0' && s.write_pos < word_end; ++text)
        s.wortbuffer[static_cast<std::size_t>(s.write_pos++)] = *text;
}

// The terminator is mostly there already (take_letters clears the bytes behind a short run):
// then nothing is stored, so that the word stays the bytes of one store.
inline void terminate_word(Scanner& s) {
    char& end = s.wortbuffer[static_cast<std::size_t>(s.write_pos)];
    if (end != '\0') end = '\0';
}

// A word of one letter ends while single_letter_words is capital: it may begin its sentence.
void single_letter_begins_sentence(Scanner& s);

inline Step end_word(Scanner& s) {
    terminate_word(s);
    if (s.letter_count > 1) return Step::word;
    if (s.letter_count == 1 && s.latex.on && s.latex.single_letter_capitals)
        single_letter_begins_sentence(s);
    s.write_pos = word_start;
    s.letter_count = 0;
    s.languages.word = s.languages.current;  // the next word begins in the language in force
    return Step::again;
}

inline void drop_escape(Scanner& s) {
    --s.write_pos;
    terminate_word(s);
}

inline bool is_one_of(const CharacterSet& members, unsigned char c) { return members[c]; }

// What stands after a punctuation mark that needs no blank before it.
inline bool is_spacing(const CatcodeEntry& entry) {
    return entry.catcode == Catcode::space || entry.catcode == Catcode::endofline ||
           (entry.character >= '0' && entry.character <= '9') ||
           entry.catcode == Catcode::alignmenttab || entry.catcode == Catcode::endgroup;
}
// The membership table of a NUL-terminated character set.
void make_members(CharacterSet& members, const std::array<char, 256>& set);

void make_lower_table(Scanner& s);
void set_default_catcodes(Scanner& s);

inline bool has_bit(const std::uint64_t (&bits)[4], int c) {
    return ((bits[static_cast<unsigned>(c) >> 6] >> (static_cast<unsigned>(c) & 63)) & 1) != 0;
}
inline void set_bit(std::uint64_t (&bits)[4], int c) {
    bits[static_cast<unsigned>(c) >> 6] |= std::uint64_t{1} << (static_cast<unsigned>(c) & 63);
}

// The byte at `offset` from the current token's own byte (negative: before it), or -1 when
// it is not at hand: the start of the text, or further back than the reader keeps.
int byte_at(Scanner& s, std::ptrdiff_t offset);

inline bool is_letter_at(Scanner& s, std::ptrdiff_t offset) {
    const int c = byte_at(s, offset);
    return c >= 0 && s.catcodes[static_cast<std::size_t>(c)].catcode == Catcode::letter;
}

// The scanner modes of the core, one function each.
Step run_text_mode(Scanner& s);
Step run_space_mode(Scanner& s);
Step run_other_mode(Scanner& s);
Step run_comment_mode(Scanner& s);
Step run_escape_mode(Scanner& s);
Step run_begin_mode(Scanner& s);
Step run_skipped_env_mode(Scanner& s);
Step run_end_mode(Scanner& s);
Step run_active_mode(Scanner& s);

// The punctuation step of other_mode and the extra-space check of space_mode.
Step punctuation_step(Scanner& s);
void check_extra_space(Scanner& s);

// Whether an escape character before the pair is the last character of the word.
enum class Escape { absent, before };
// One expansion step, for an active character and for the escape character: the pair ends
// the word, vanishes, or is replaced by its expansion text, as the command lists say.
Step expand(Scanner& s, const Expansion& expansion, Escape escape);
// What the command lists make of each expansion text.
void set_roles(const Scanner& s, Expansion* expansions, std::int32_t count);

// Reads a run of letters into the name; a name keeps its first 255 characters, the rest of
// the run is read and dropped. Returns the length of the name kept.
std::size_t read_name(Scanner& s, std::array<char, name_size>& name);
// The record of a name with arguments (or with the end of its passage) in the list, or null.
const ArgumentCommand* arguments_of(const Scanner& s, const Library* list, const char* name);
const ArgumentCommand* arguments_of(const Scanner& s, const Library* list, const LibraryKey& name);

// The answers of the command lists that never change while the text is read: the role of
// every expansion and a fresh table of the control words met. Called when the info file has
// been read.
void prepare_commands(Scanner& s);

}  // namespace spelvane
