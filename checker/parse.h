// The TeX scanner: category codes and character classes, the info file, the character reader
// with its line and column counters, and next_word, the machine that hands out the words of
// the text together with its punctuation and capital-letter checks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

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
    between_mode = 14,   // passing over what lies between two commands
    language_mode = 15   // reading the arguments of a command that switches the language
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

// What one step of a mode asks next_word to do.
enum class Step { again, word, end_of_text };

// A set of characters, by code.
using CharacterSet = std::array<bool, 256>;

// All state of one scan, in scanner.h: the category table, the mode stack, the word buffer,
// the counters, the reader's buffer and the info file's tables. Made by scanner_create, set up
// (and reset) by parser_init, released by scanner_delete; two scanners never share anything.
struct Scanner;

// A scanner not yet set up; null when memory runs out.
Scanner* scanner_create();
// Releases the scanner's tables, if it holds any, and the scanner; null is ignored.
void scanner_delete(Scanner* s);
struct ScannerRelease {
    void operator()(Scanner* s) const { scanner_delete(s); }
};

// Sets the scanner up from the info file and reads the first token of the text. Ends the
// process with status 1 on an invalid info file entry or when memory runs out.
void init_parser(Scanner& s, std::FILE* info, std::FILE* text, std::FILE* report);
// Like init_parser, but gives 0 instead of ending the process; the message is printed and the
// tables are released as exit_parser does. 1 when the scanner is set up. Every field of the
// scanner starts afresh here, whatever an earlier text left in it.
int parser_init(Scanner& s, std::FILE* info, std::FILE* text, std::FILE* report);
// The next word of the text in wortbuffer, valid until the next call, or null at the end.
// Sets *new_sentence to 1 when a sentence has ended before the word.
char* next_word(Scanner& s, int* new_sentence);
// The length of the word that next_word handed out last, as a string: up to its first NUL byte.
std::size_t word_length(const Scanner& s);
// Releases the tables of init_parser; a second call does nothing.
void exit_parser(Scanner& s);
// 1 when reading the text failed (as opposed to reaching its end).
int parser_read_error(const Scanner& s);

// Reads the next token of the text into `token` and returns it.
Token* next_token(Scanner& s, Token* token);
// 1 when the word begins like a capitalised word, else 0.
int check_first_char(const Scanner& s, const char* word);

// The program's own character classes: they follow the scanner's catcodes and capsmall_dic.
int is_a_letter(const Scanner& s, int c);
int islower(const Scanner& s, int c);
int isupper(const Scanner& s, int c);
int tolower(const Scanner& s, int c);

}  // namespace spelvane
