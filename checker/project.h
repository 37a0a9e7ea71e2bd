// A document's own project: the project file ".spelvane", the root document named in the
// text's first lines, the "% spelvane:" declarations, the words of the project's .bib files,
// the words that the text's definitions make known, and the shapes of text (links, acronyms
// introduced in the prose) that the scanner passes over. Nothing here reads the scanner's state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace spelvane {

// ------------------------------------------------------------------ messages

// Every message text of the project module, once; project_message gives its printf format.
enum class ProjectMessage : std::int32_t {
    unknown_keyword,       // file, line, keyword
    missing_value,         // file, line, keyword
    given_twice,           // file, line, keyword, the line that gave it first
    control_character,     // file, line
    file_unreadable,       // file
    file_too_large,        // file
    unknown_declaration,   // the declaration's word
    declaration_no_words,  //
    declaration_extra,     // the declaration's word
    declaration_missing,   //
    bib_bad_entry,         // file, line, what stands there
    bib_unclosed,          // file, line, entry type
    bib_text_cut,          // file, line
};
const char* project_message(ProjectMessage message);
// The message formatted with its arguments (strings as const char*, numbers as long long), as
// one line without its line end. May throw std::bad_alloc; the callers catch it.
std::string project_format(ProjectMessage message, ...);

// ------------------------------------------------------------------ the project file

// The file name of a project file.
inline constexpr const char* project_file_name = ".spelvane";
// A project file is read up to this many bytes; a larger one is refused.
inline constexpr std::size_t project_file_limit = 1048576;

// One value of the project file with the line that gave it (0: not given).
struct ProjectValue {
    std::string text;  // as written, or joined with the project file's folder (see below)
    std::int64_t line;
};

// What a project file says. Word lists and the root document are joined with the folder of
// the project file unless they are absolute; the info file and the dictionary stay as written
// (the caller tries them in that folder first, then as -i and -d find their names).
struct ProjectFile {
    std::string path;    // the project file read; empty when there is none
    std::string folder;  // its folder, "." for a bare name
    ProjectValue info;
    std::vector<ProjectValue> word_lists;
    ProjectValue dictionary;
    ProjectValue root;
    std::vector<std::string> errors;  // one finished message line each, no line end
};

enum class ProjectStatus : std::int32_t {
    ok,             // read; errors may still hold lines about bad lines, which were passed over
    none,           // no project file
    file_error,     // the file does not open or cannot be read whole; errors holds the line
    out_of_memory,  // the record is incomplete
};

// The project file that belongs to a text: ".spelvane" in the text's folder, else in the
// nearest parent folder, up to and including the folder that holds ".git" (a folder or a
// file); without a ".git" above the text, only the text's own folder counts. Empty: none.
std::string project_find(std::string_view text_path);

// Reads the lines of a project file's bytes into the record; `name` names it in the errors.
// Lines are "keyword value"; blank lines and "#" comments (at the start or after a blank)
// are passed over; a bad line gives an error line and is passed over.
ProjectStatus project_parse(std::string_view bytes, std::string_view name, ProjectFile& out);
// Reads the project file of that path (project_find's result) into the record; none for an
// empty path.
ProjectStatus project_read(const std::string& path, ProjectFile& out);

// ------------------------------------------------------------------ the root document

// The text's first lines looked at for "% !TEX root = NAME".
inline constexpr std::int32_t root_comment_lines = 20;

// The NAME of the first "% !TEX root = NAME" among the first 20 lines of the text, before
// any line that holds more than a comment; keyword and "root" in any letter case, blanks
// anywhere between the parts. 1 and the name as written (not joined with any folder), or 0.
int project_root_comment(std::string_view first_bytes, std::string& root);

// ------------------------------------------------------------------ "% spelvane:" lines

enum class DeclarationKind : std::int32_t {
    none,   // the comment is no declaration
    words,  // known words as written
    off,    // checking stops after this line
    on,     // checking goes on after this line
    bad,    // a declaration that cannot be read; message says why
};

struct Declaration {
    DeclarationKind kind;
    std::vector<std::string_view> words;  // views into the comment text
    std::string message;                  // for bad: the finished message, no line end
};

// Reads one comment line's text (with or without its comment characters in front, up to the
// line end) as a declaration: "spelvane: words EVI Mimosoid", "spelvane: off",
// "spelvane: on". Words are separated by blanks or tabs. 0 when memory runs out, else 1.
int project_declaration(std::string_view comment, Declaration& out);

// False for a comment that project_declaration reads as no declaration at one look: after the
// blanks, tabs and comment characters in front, it does not begin with "spelvane:".
inline bool project_may_declare(std::string_view comment) {
    std::size_t i = 0;
    while (i < comment.size() && (comment[i] == ' ' || comment[i] == '\t' || comment[i] == '%'))
        ++i;
    constexpr std::string_view mark = "spelvane:";
    return comment.size() - i >= mark.size() && comment[i] == 's' &&
           comment.substr(i, mark.size()) == mark;
}

// ------------------------------------------------------------------ the words of .bib files

// One text of a field whose words count: a title, a journal, one name of an author list.
struct BibField {
    std::string_view entry_type;  // as written: "article", "Book"
    std::string_view key;         // the entry's key
    std::string_view field;       // the field's name as written: "author", "Title"
    std::string_view text;        // TeX text: the value with its delimiters removed, strings
                                  // replaced and "#" joined; for author, editor and translator
                                  // one name each, without the "and" between them
    std::int64_t line;            // the line of the field's name in the .bib file
};

using BibFieldSink = void (*)(void* context, const BibField& field);

struct BibResult {
    std::int32_t entries;             // entries read (strings, comments and preambles too)
    std::vector<std::string> errors;  // one finished message line each, no line end
};

// Reads a .bib file's bytes and calls the sink for every text of a field whose words count
// (author, editor, title, subtitle, booktitle, journal, journaltitle, publisher, institution,
// school, organization, address, location, series, and biblatex's maintitle, booksubtitle,
// eventtitle, journalsubtitle, translator). `name` names the file in the errors.
// 0 when memory runs out (the texts handed out so far stand), else 1.
int bib_read(std::string_view bytes, std::string_view name, BibFieldSink sink, void* context,
             BibResult& result);

// A word of TeX text: a view into it, with the braces, accents and blanks after control
// words as written ("Schr{\"o}dinger", "Stra\ss e").
using TexWordSink = void (*)(void* context, std::string_view word);

// The words of a TeX text, as the scanner finds them with the shipped info files: runs of
// letters, accents (\"o, \"{o}, {\"o}, \c{c}), special letters (\ss, \o), UTF-8 letters and
// inner apostrophes; math, the arguments of \url, \cite and kin are passed over; other
// control words and every other character end a word. A word must hold two letters, as the
// scanner hands no shorter one out. 0 when memory runs out, else 1.
int project_tex_words(std::string_view text, TexWordSink sink, void* context);

// A word of project_tex_words in the form in which the scanner hands it out with the shipped
// info files, before lower-casing: "Schr\"o@dinger", "Stra\ss@e", "\c@ca", UTF-8 "ö" is
// "\"o@". 0 when the word holds what has no such form (a letter beyond U+017F, a control
// word that is no letter), with out cleared; else 1.
int project_word_form(std::string_view tex_word, std::string& out);

// The words of a .bib file's counted fields, each in its form (project_word_form), in the
// order of the file; words without a form are left out. The view is valid during the call.
// bib_read's result and errors; 0 when memory runs out.
int bib_words(std::string_view bytes, std::string_view name, TexWordSink sink, void* context,
              BibResult& result);

// ------------------------------------------------------------------ links and acronyms

// The number of bytes of the link that begins at text[at] (reading one byte before it, and the
// bytes after it up to one beyond the link's end): a URL ("https://...", "ftp://...",
// and the other schemes of the table, "mailto:", "www." and a name) or an e-mail address
// ("name@host.tld"); 0 when none begins there, or when text[at] continues a word or a name.
// Marks at its end that close the sentence (. , ; : ! ? ' ") are not part of it, nor a ")"
// or "]" that opens nowhere inside it.
std::size_t project_link_length(std::string_view text, std::size_t at);

// Whether the word is an acronym as the prose introduces it: a capital, then capitals and
// digits, two capitals at least, and an optional plural "s". 1 or 0.
int project_is_acronym(std::string_view word);

// How many of the words before "(ACRONYM)" give the acronym's letters: the last of them,
// words[count - 1], stands right before the bracket. Each word (or each part of a hyphenated
// word) gives its first letter, followed by any more of its letters in order
// ("Radio Detection And Ranging (RADAR)"); small words (of, and, the, der, und, ...) may give
// nothing; a digit of the acronym may stand for a word that begins with it or for nothing.
// The first word used gives a letter, and one word used is no small word. The fewest words
// that do it, or 0.
std::int32_t project_acronym_words(const std::string_view* words, std::size_t count,
                                   std::string_view acronym);

// ------------------------------------------------------------------ definitions

enum class DefinitionKind : std::int32_t {
    skipped_environment,  // name: an environment whose body is passed over
    verbatim_command,     // name: a command whose argument is verbatim (\pythoninline|x|)
    passed_over_command,  // name: a command whose arguments are passed over (\pythonfile{a.py})
    verbatim_character,   // name: one character that opens and closes a verbatim run
    plain_character,      // name: one character that no longer does
    known_words,          // name: TeX text whose words are known (\newacronym's short form)
    key_arguments,        // name: command_arguments letters of a command whose keys are
                          // passed over ("op" for \ac[options]{key})
};

struct Definition {
    DefinitionKind kind;
    std::string name;  // a name without its escape character; for known_words TeX text
};

// What one command defines: up to four definitions.
struct Definitions {
    std::int32_t count;
    std::array<Definition, 4> items;
};

// The arguments that a command of the table takes, one letter each: "o" an optional [...],
// "m" a brace group or one token; null for a command that is none of the table's.
const char* project_definition_pattern(std::string_view command);
// The same answer found by comparing the command with every row in turn: what the tests hold
// the quick look-up of project_definition_pattern to.
const char* project_definition_pattern_scanned(std::string_view command);

// A command name folded into one number for the tables that find a command at one look: its
// length, its first three and its last two bytes (0 for an empty name). Two names of one key
// are told apart by comparing them.
constexpr std::uint64_t project_name_key(std::string_view name) {
    const std::size_t n = name.size();
    if (n == 0) return 0;
    const auto byte = [&](std::size_t i) {
        return static_cast<std::uint64_t>(static_cast<unsigned char>(name[i]));
    };
    return byte(0) | byte(n > 1 ? 1 : 0) << 8 | byte(n > 2 ? 2 : n - 1) << 16 |
           byte(n > 1 ? n - 2 : 0) << 24 | byte(n - 1) << 32 | (std::uint64_t{n} & 0xFF) << 40;
}

// What a command (its name without the escape character, "newacronym") defines, given its
// arguments as written, each with its brackets or braces ("[long=x]", "{key}", or a bare
// token such as "\|"), optional ones only when present. count 0 when the command is none of
// the table's or its arguments do not say. 0 when memory runs out, else 1.
int project_definition(std::string_view command, const std::string_view* arguments,
                       std::size_t count, Definitions& out);

// ------------------------------------------------------------------ aliases of commands

// A definition whose body is one command and, at most, its arguments: \newcommand{\java}{\verb},
// \newcommand*{\code}[1]{\texttt{#1}}, \def\file#1{\texttt{#1}}, \let\code\lstinline.
struct CommandAlias {
    std::string_view name;    // the command defined, without its escape character; empty when
                              // the text names none
    std::string_view target;  // the one command of the body
    std::string items;        // after the target, in their order: "o" a [...] without a parameter,
                              // "m" the next parameter in braces, {#1} to {#9}
};

// False for a control word that is no definer of project_alias, told by its first letter and
// its length, so that most control words of a text cost one step.
inline bool project_may_define_alias(std::string_view name) {
    if (name.empty()) return false;
    const std::size_t n = name.size();
    switch (name.front()) {
        case 'n': return n == 10;
        case 'r': return n == 12;
        case 'p': return n == 14;
        case 'D': return n == 20 || n == 22;
        case 'N': return n == 18;
        case 'R': return n == 20;
        case 'P': return n == 22;
        case 'd': return n == 3;
        case 'g': return n == 4;
        case 'l': return n == 3;
        default: return false;
    }
}

// 1 when the definer (its name without the escape character: newcommand, renewcommand,
// providecommand, DeclareRobustCommand, NewDocumentCommand and its Renew, Provide and Declare
// forms with arguments of "m" only, def, gdef, let) followed by `text` (what stands after
// the definer and its star) defines an alias: the body is the target alone, or the target with
// bracket groups and each parameter once, in order, in braces. Else 0, with the name filled
// when the text names the command it defines. May throw std::bad_alloc.
int project_alias(std::string_view definer, std::string_view text, CommandAlias& out);

// The argument letters of the alias (as command_arguments gives them) from those of its
// target: the target's letters that the body fills are gone, a parameter's letter is the
// target's (a verbatim "v" becomes "p": the alias grabs the argument as any other), the
// target's letters that the body leaves open follow. 1 with `letters` set when the alias passes
// an argument over ("o", "p" or "v"); 0 when it passes none, or the body does not fit the
// target's letters, or they hold a letter other than p P o O v.
int project_alias_letters(const CommandAlias& alias, std::string_view target_letters,
                          std::string& letters);

}  // namespace spelvane
