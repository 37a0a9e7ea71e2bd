// The TeX scanner: category codes and character classes, the info file, the character reader
// with its line and column counters, and next_word, the machine that hands out the words of
// the text together with its punctuation and capital-letter checks.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

#include "dict.h"
#include "heap.h"
#include "library.h"

namespace spelvane {

enum class Catcode : std::int32_t {
    escape,
    begingroup,
    endgroup,
    mathshift,
    alignmenttab,
    endofline,
    space,
    letter,
    other,
    active,
    comment,
    ignored,
    end_of_file
};

struct Token {
    Catcode catcode;
    unsigned char character;
};
using CatcodeEntry = Token;  // a table entry and a token are the same record

enum class Mode : std::int32_t {
    text_mode = 1,
    escape_mode = 2,
    begin_mode = 3,
    space_mode = 4,
    other_mode = 6,
    skipped_env_mode = 7,
    comment_mode = 8,
    active_mode = 9,
    end_mode = 10,
    // The modes of the LaTeX keywords of the info file.
    argument_mode = 11,  // reading the arguments of a command or an environment
    math_mode = 12,      // passing over math
    bracket_mode = 13,   // inside an optional argument that is checked as text
    between_mode = 14    // passing over what lies between two commands
};

// What the command lists make of an expansion text: a delimiter or a skipped command (named
// by the text without its first and last characters), or text that goes into the word.
enum class ExpansionRole : unsigned char { text, delimiter, skipped };

struct Expansion {
    unsigned char parameter;  // the character that follows the active or escape character
    ExpansionRole role;       // set when the info file has been read
    char* text;               // what the pair stands for, NUL-terminated
};

struct ActiveDef {
    ActiveDef* next;          // next definition of active_defs; null in an escape definition
    unsigned char character;  // the active character
    std::int32_t count;       // number of expansions
    Expansion* expansions;    // `count` records, in the same piece right behind this one
};

// Scanner state, one instance for the run; set up by init_parser.
extern std::FILE* source;
extern std::FILE* outputfile;
extern std::array<CatcodeEntry, 256> catcodes;
extern Token actualtoken;
// The last entry is room for a step that opens two modes on the top one (an optional argument
// checked as text opens its bracket and its text at once); the overflow is reported before
// the next step.
extern std::array<Mode, 101> mode_stack;
extern std::int32_t mode;  // index of the top entry of mode_stack
extern std::array<char, 1024> wortbuffer;
// Positions are counted in 64 bits, so that no text is long enough to make them wrap.
extern std::int64_t zeilennummer;    // line of the current word, as last folded
extern std::int64_t kolonnennummer;  // column of the first letter of the current word
extern std::int64_t actkolnummer;    // column of the character read last
extern std::int64_t zeilenoffset;    // line ends read since the last fold
extern Library* skipped_com;
extern Library* delimiter_com;
extern Library* skipped_env;
extern Library* weird_capital;
extern Dictionary* capsmall_dic;
extern Heap* active_heap;
extern ActiveDef* active_defs;
extern ActiveDef* escape_def;
// The punctuation marks and those of them that end a sentence: NUL-terminated sets, each
// holding every distinct character of its info file argument in the order of first occurrence.
extern std::array<char, 256> punctuation_chars;
extern std::array<char, 256> sentenceend_chars;

// The driver's flag: the punctuation reports and the sentence-end detection run only while it
// is 1. Defined by the scanner (initially 1), so that the scanner links without the driver.
extern int punctuation_check;

// Sets the scanner up from the info file and reads the first token of the text. Ends the
// process with status 1 on an invalid info file entry or when memory runs out.
void init_parser(std::FILE* info, std::FILE* text, std::FILE* report);
// Like init_parser, but gives 0 instead of ending the process; the message is printed and the
// tables are released as exit_parser does. 1 when the scanner is set up.
int parser_init(std::FILE* info, std::FILE* text, std::FILE* report);
// The next word of the text in wortbuffer, valid until the next call, or null at the end.
// Sets *new_sentence to 1 when a sentence has ended before the word.
char* next_word(int* new_sentence);
// The length of the word that next_word handed out last, as a string: up to its first NUL byte.
std::size_t word_length();
// Releases the tables of init_parser.
void exit_parser();
// 1 when reading the text failed (as opposed to reaching its end).
int parser_read_error();

// Reads the next token of the text into `token` and returns it.
Token* next_token(Token* token);
// 1 when the word begins like a capitalised word, else 0.
int check_first_char(const char* word);

// The program's own character classes: they follow catcodes and capsmall_dic.
int is_a_letter(int c);
int islower(int c);
int isupper(int c);
int tolower(int c);

}  // namespace spelvane
