// A document's own project at the check run: the pre-pass over the document, the files it
// includes, its root and the local packages it loads, which gathers the words it makes known
// (definitions, declarations, acronyms of the prose, .bib fields) and the environments and
// commands its definitions pass over; and where an included file is found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"
#include "library.h"
#include "parse.h"

namespace spelvane {

// A command that the document's definitions give arguments of its own (a verbatim command:
// "v"; one whose arguments are passed over: "p").
struct DocumentCommand {
    std::string name;
    std::string letters;
};

// What the pre-pass gathered. `words` holds the known words in the form in which the check
// looks them up (lower-cased unless case-sensitive); null when there are none.
struct DocumentVocabulary {
    Library* words;
    std::vector<std::string> skipped_environments;
    std::vector<DocumentCommand> commands;
    std::vector<unsigned char> verbatim_characters;
    // The files that the document includes before its \begin{document}: definitions, read
    // here and never checked.
    std::vector<FileIdentity> preamble_files;
    std::vector<std::string> messages;  // console lines about bad .bib files, no line end
};

// The settings of the pre-pass: what it gathers, and the root document (empty for none).
struct DocumentSettings {
    bool follow_inputs;
    bool document_words;
    bool bibliography_words;
    bool case_sensitive;
    std::string root;
};

// The folder of a file name, "." for a bare name.
std::string document_folder(std::string_view path);
// A name joined with a folder as the reports show it: "." adds nothing, an absolute name
// stays as it is.
std::string document_join(std::string_view folder, std::string_view name);

// The file that TeX reads for the name in the folder: NAME.tex first unless the name ends in
// ".tex", then NAME as written; empty when neither opens as a file that can be read.
std::string document_find_input(std::string_view folder, std::string_view name);

// The root document of the text: "% !TEX root" among its first lines (joined with the text's
// folder), or `project_root` (a path) when that is empty, or else, with `search` (find_root),
// the root that document_find_root finds with that scanner; empty when the root is the text
// itself or there is none.
std::string document_root_of(const char* text_name, const std::string& project_root,
                             const Scanner* search);

// What a search for the root may still read: a number of files, and bytes of each.
struct RootSearchBudget {
    std::size_t files;
    std::size_t bytes;
};

// 1 when the pre-pass of the document `root`, following its inclusions as for the check
// (regular files only), reaches the file `text`; else 0, also when memory ran out. The files
// it reads are taken off the budget.
int document_reaches(const Scanner& s, const char* root, const FileIdentity& text,
                     RootSearchBudget& budget);

// The pre-pass over the text (and its root and included files with follow_inputs, and local
// packages). The scanner gives the letter case and the environments it already passes over.
// 1, or 0 when memory ran out (what was gathered stands).
int document_gather(const Scanner& s, const char* text_name, const DocumentSettings& settings,
                    DocumentVocabulary& out);

// What the pre-pass does at a control word (its name without the backslash).
enum class PrepassCommand : std::int32_t {
    none,          // nothing: the reader goes on after the name
    begin,         // \begin: the end of the preamble, or an environment passed over
    verb,          // \verb: a verbatim run passed over
    definer,       // \newcommand and kin: a definition that may make an alias
    definition,    // a command of the definition table (project_definition_pattern)
    inclusion,     // \input and kin: a file followed (with follow_inputs)
    package,       // \usepackage, \RequirePackage, \documentclass
    bibliography,  // \bibliography, \addbibresource
    passed_over,   // \url, \href, \cite, \ref, \label, \includegraphics: arguments passed over
};

// The kind of the control word, found at one look in a table of the names.
PrepassCommand document_command_kind(std::string_view name);
// The same answer found by comparing the name with each name in turn: what the tests hold the
// table to.
PrepassCommand document_command_kind_compared(std::string_view name);

// Enters the gathered environments, commands and characters into a scanner set up for a file
// of the document; 0 when memory ran out.
int document_apply(Scanner& s, const DocumentVocabulary& vocabulary);

// Releases the word list of the record.
void document_release(DocumentVocabulary& vocabulary);

}  // namespace spelvane
