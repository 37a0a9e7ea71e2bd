// The Scanner: all state of one scan of one text, in one record. The reader's position and
// counters, the word being built and the category table lie together in front, as every byte
// of the text passes them; the info file's tables follow, the reader's buffer comes last.
// Made by scanner_create, set up and reset by parser_init alone; two scanners share nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "dict.h"
#include "heap.h"
#include "languages.h"
#include "library.h"
#include "masks.h"
#include "parse.h"
#include "parse_latex.h"
#include "report.h"

namespace spelvane {

// The first stage of the reader: marks of the bytes of its buffer (masks.h) that end a run of
// some kind, one set of byte values for each run, made from the category table. A mode asks
// for the next marked byte and passes the bytes before it in one step; the marked byte is read
// by the reader like any other.
enum class MarkSet : std::int32_t {
    letter_end,   // no plain letter: a letter whose token holds its own byte, no newline, Ctrl-Z
    comment_end,  // endofline and end_of_file: the end of a comment
    escape,       // escape and end_of_file: the next command in a passage
    group,        // what counts for something in a passed-over group
    bracket,      // the same and the "]" of an optional argument
    group_look,   // what the look at a group after a command does not pass without a change
    math          // what counts for something in math passed over
};
inline constexpr std::size_t mark_sets = 7;
// Every set but group_look marks the newline and the Ctrl-Z as well, which the reader reads
// for what they do (a line, the end of the text).

// The reader's buffer.
inline constexpr std::size_t text_buffer_size = 65536;
// The bytes that one pass of the first stage marks: far ahead for the runs of letters, which
// text mode asks for all the time, and a few blocks for the rest, which are asked for here and
// there.
inline constexpr std::size_t letter_window = 4096;
inline constexpr std::size_t mark_window = 256;

struct BufferMarks {
    std::array<MaskTables, mark_sets> tables;  // made whenever the category table is made
    // The bytes low to high of the buffer are marked in a set's words; none when high is 0.
    // Every move of the buffer's bytes forgets the marks.
    std::array<std::size_t, mark_sets> low;
    std::array<std::size_t, mark_sets> high;
    // Tests: no byte is ever marked, and every run is read byte by byte.
    bool bytewise;
    // A word more than the buffer needs, never marked, so that two words are read anywhere.
    std::array<std::array<std::uint64_t, text_buffer_size / mask_block + 1>, mark_sets> words;
};

// The expansion of each parameter character in a definition, found in one step: the first
// expansion of the definition that names it, or null.
using ExpansionTable = std::array<const Expansion*, 256>;

// The built-in escape definition: one expansion, "-" as the discretionary hyphen. Each
// scanner has its own, as the roles of its expansions follow the scanner's command lists.
struct BuiltInDefinition {
    ActiveDef def;
    Expansion room[1];
};

// What the command lists make of a control word, in the order in which they are asked.
enum class CommandKind : unsigned char {
    begin,  // "begin" and "end" read the name of an environment
    end,
    between,    // begins a passage passed over; `command` names its end
    arguments,  // has the arguments of `command`
    delimiter,
    skipped,
    unknown,  // ends the word: unknown commands delimit, and it is no inner command
    inner,    // stays in the word in its command form
    language  // switches the language: the languages layer reads its arguments
};

struct CommandClass {
    const ArgumentCommand* command;
    CommandKind kind;
    bool no_capital;  // the next word need not begin with a capital
    LanguageCommand language;  // what the command is to the languages layer
};

// The control words met in the text with what the lists make of them: a text uses a few
// hundred names over and over, and each would be looked up in six lists every time. A slot
// holds a name of up to known_name bytes; a longer one is looked up each time.
inline constexpr std::size_t known_name = 24;
inline constexpr std::uint32_t known_mask = 1023;
struct KnownCommand {
    std::uint32_t hash;
    unsigned char length;
    bool filled;
    char name[known_name];
    CommandClass answer;
};

// Command, environment and end names keep this many bytes with their terminator.
inline constexpr std::size_t name_size = 256;

struct Scanner {
    // Read for every byte of the text.
    Token actualtoken;          // the look-ahead token
    std::size_t text_pos;       // the next byte of text_buffer to read
    std::size_t text_end;       // behind the last byte read into it
    std::int64_t actkolnummer;  // column of the character read last
    std::int64_t zeilenoffset;  // line ends read since the last fold
    // Positions are counted in 64 bits, so that no text is long enough to make them wrap.
    std::int64_t zeilennummer;    // line of the current word, as last folded
    std::int64_t kolonnennummer;  // column of the first letter of the current word
    // The column of the first byte of the word being built, and whether a run of letters of
    // it set kolonnennummer: a word made of expansions alone is reported at its first byte.
    std::int64_t word_column;
    bool letters_in_word;
    std::int32_t mode;            // index of the top entry of mode_stack
    std::int32_t write_pos;       // where the next character of the word goes
    std::int32_t letter_count;    // letters and expansions of the word
    int* sentence_flag;           // the caller's sentence-end flag, during next_word
    std::array<CatcodeEntry, 256> catcodes;
    // The last entry is room for a step that opens two modes on the top one (an optional
    // argument checked as text opens its bracket and its text at once); the overflow is
    // reported before the next step.
    std::array<Mode, 101> mode_stack;
    std::array<char, 1024> wortbuffer;
    // The punctuation reports and the sentence-end detection run only while it is 1; the
    // check run sets it from its option after parser_init.
    int punctuation_check;
    // Membership tables of the two character sets, made whenever a set is set.
    CharacterSet punctuation_members;
    CharacterSet sentenceend_members;
    // What tolower gives for each code, and what capsmall_dic gives (0 for no entry): the map
    // changes only while the info file is read, and the classes run for every byte of a word.
    std::array<unsigned char, 256> lower_table;
    std::array<unsigned char, 256> small_letter;
    // A control character's token carries the character 0 (only the newline keeps its own).
    // When the info file gives one a category whose character goes into a word, a word can
    // hold a NUL byte, and it ends there as its text does.
    bool words_may_hold_nul;
    bool text_ended;
    int text_read_error;
    // Where the last escape character of the text stood, and the escape of the last "begin".
    std::int64_t escape_line;
    std::int64_t escape_column;
    std::int64_t environment_line;
    std::int64_t environment_column;

    // The streams, kept from init_parser; the scanner closes neither.
    std::FILE* source;      // the text
    std::FILE* outputfile;  // the report
    // The run's report record, which counts the lines and puts the file name in front: the
    // scanner's own unless the caller names another after parser_init.
    Report* report;
    Report own_report;
    // The info file's tables, owned from parser_init to exit_parser.
    Library* skipped_com;
    Library* delimiter_com;
    Library* skipped_env;
    Library* weird_capital;
    Dictionary* capsmall_dic;
    Heap* active_heap;
    ActiveDef* active_defs;
    ActiveDef* escape_def;
    std::array<char, 4> default_text;
    Expansion default_expansion;
    BuiltInDefinition escape_default;
    // The table of the escape definition, and of the newest definition of each active
    // character (null for a character that has none). Made when the info file has been read.
    const ExpansionTable* escape_expansions;
    std::array<const ExpansionTable*, 256> active_expansions;
    // The punctuation marks and those of them that end a sentence: NUL-terminated sets, each
    // holding every distinct character of its info file argument in the order of first
    // occurrence.
    std::array<char, 256> punctuation_chars;
    std::array<char, 256> sentenceend_chars;
    // Read after "begin" and kept until the end of a skipped environment is found.
    std::array<char, name_size> environment_name;
    std::array<char, name_size> end_name;
    bool environment_starred;
    std::array<KnownCommand, known_mask + 1> known_commands;
    LatexState latex;
    LanguageState languages;

    // Whether a byte from 32 on ends a line or the text (made with the marks): a verbatim run
    // that none does is swept for its delimiter and the bytes below 32 alone.
    bool high_byte_ends_line;
    // Whether the bytes from 32 on that count for something in a passed-over group are the
    // default ones, \ { } and %, alone (made with the marks): such a group is swept for them
    // and the bytes below 32 eight bytes at a time.
    bool plain_group_stops;
    BufferMarks marks;
    std::array<unsigned char, text_buffer_size> text_buffer;
};

static_assert(std::is_trivially_copyable_v<Scanner>);

}  // namespace spelvane
