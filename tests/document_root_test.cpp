// The search for the root document of a text that names none (find_root): where it looks, in
// which order, what counts as a root, and where it stops.
#include "document_root.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "scan_util.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

// A file of a case: its path below the case's folder and its text; "<dir>" makes a folder,
// "<fifo>" a FIFO, "<loop>" a link that points to itself.
struct Entry {
    // Both members are bare pointers, so a string built at run time must outlive the case that
    // names it.
    const char* path;
    const char* text;
};

struct Case {
    const char* name;
    std::vector<Entry> files;
    const char* text;  // the checked text, below the case's folder
    // Compared as a string, not as a path: the ".." steps by which the search climbed stay in it,
    // as in "chapters/../main.tex".
    const char* root;  // the root found, below the case's folder; "" for none
    bool home;         // the case's folder is the user's home folder
};

// Puts one entry of a case on disk. The parent folders are made first, so a case need not list
// them, and the first entry also brings the case's own folder into being. The text is compared as
// a whole with the three markers; anything else becomes the content of a regular file.
void make(const fs::path& top, const Entry& e) {
    const fs::path path = top / e.path;
    fs::create_directories(path.parent_path());
    const std::string text = e.text;
    if (text == "<dir>") {
        fs::create_directories(path);
    } else if (text == "<fifo>") {
        // Opening a FIFO to read blocks until a writer comes, and none ever does here, so a search
        // that opened it in the plain way would hang the test instead of failing it.
        ASSERT_EQ(0, ::mkfifo(path.c_str(), 0600));
    } else if (text == "<loop>") {
        // The target is the bare file name, which is resolved in the link's own folder and so
        // leads back to the link.
        fs::create_symlink(path.filename(), path);
    } else {
        test_util::write_file(path.string(), text);
    }
}

// The root that the search finds for the text, below the case's folder, or "".
std::string root_of(const Case& c) {
    // Every call builds its files in a fresh folder, so nothing from an earlier case can be found
    // as a root.
    test_util::Folder folder;
    const fs::path top = folder.path / "case";
    for (const Entry& e : c.files) make(top, e);
    std::string old_home;
    // Copied before HOME is changed, because setenv may invalidate the pointer that getenv gave.
    if (const char* h = std::getenv("HOME")) old_home = h;
    if (c.home) ::setenv("HOME", top.c_str(), 1);
    // Following of inputs is switched on by the info text, as the search is run with this scanner.
    scan_util::Streams s = scan_util::set_up("follow_inputs yes\n", "");
    const std::string found = spelvane::document_find_root(*s.scanner, (top / c.text).c_str());
    scan_util::tear_down(s);
    if (c.home) ::setenv("HOME", old_home.c_str(), 1);
    const std::string prefix = top.string() + "/";
    // A root outside the case's folder is returned with its full path, so a search that climbs too
    // far shows in the failure message where it ended. An empty result takes this way out too, as
    // it lacks the prefix.
    if (found.compare(0, prefix.size(), prefix) != 0) return found;
    return found.substr(prefix.size());
}

// The inclusion is written without .tex and relative to the main file's folder, so it reaches
// chapters/intro.tex from any folder that holds this text as a file.
const char* const main_with_chapter =
    "\\documentclass{report}\n\\begin{document}\n\\include{chapters/intro}\n\\end{document}\n";

// The expected roots show the climb: from parts/sections/a.tex the search goes up two folders and
// finds parts/sections/../../main.tex, which reaches the text through parts/one.tex. Within a
// folder the byte order decides, so Z.tex (90) comes before a.tex (97). For a/b/c/d/intro.tex the
// main file is four folders up, one more than the search climbs. The cases with an empty root hold
// a file that would include the text but lies out of bounds, or lack a valid inclusion, or have a
// text that can't have a root.
TEST(DocumentRoot, IsTheNearestDocumentThatIncludesTheText) {
    const Case cases[] = {
        {"in the same folder",
         {{"main.tex", "\\documentclass{article}\\begin{document}\\input{intro}\\end{document}"},
          {"intro.tex", "Text.\n"}},
         "intro.tex",
         "main.tex",
         false},
        {"in the parent folder",
         {{"main.tex", main_with_chapter}, {"chapters/intro.tex", "Text.\n"}},
         "chapters/intro.tex",
         "chapters/../main.tex",
         false},
        {"through a chapter that includes it",
         {{"main.tex", "\\documentclass{book}\n\\input{parts/one}\n"},
          {"parts/one.tex", "\\input{parts/sections/a.tex}\n"},
          {"parts/sections/a.tex", "Text.\n"}},
         "parts/sections/a.tex",
         "parts/sections/../../main.tex",
         false},
        {"through \\subimport, found in the folder of the file that imports",
         {{"main.tex", "\\documentclass{book}\n\\subimport{parts/}{one}\n"},
          {"parts/one.tex", "\\input{sec}\n"},
          {"parts/sec.tex", "Text.\n"}},
         "parts/sec.tex",
         "parts/../main.tex",
         false},
        {"a root whose \\documentclass stands in a file it includes",
         {{"header.tex", "\\documentclass{book}\n"},
          {"main.tex", "\\input{header}\n\\begin{document}\n\\include{chapters/intro}\n"},
          {"chapters/intro.tex", "Text.\n"}},
         "chapters/intro.tex",
         "chapters/../main.tex",
         false},
        {"two candidates: the nearest folder first",
         {{"main.tex", main_with_chapter},
          {"chapters/draft.tex", "\\documentclass{standalone}\n\\input{intro}\n"},
          {"chapters/intro.tex", "Text.\n"}},
         "chapters/intro.tex",
         "chapters/draft.tex",
         false},
        {"two candidates in one folder: the first name in byte order",
         {{"a.tex", main_with_chapter},
          {"Z.tex", main_with_chapter},
          {"chapters/intro.tex", "Text.\n"}},
         "chapters/intro.tex",
         "chapters/../Z.tex",
         false},
        {"none includes the text",
         {{"main.tex", main_with_chapter},
          {"chapters/intro.tex", "Text.\n"},
          {"chapters/other.tex", "Text.\n"}},
         "chapters/other.tex",
         "",
         false},
        {"an inclusion in a comment counts for nothing",
         {{"main.tex", "\\documentclass{report}\n% \\input{intro}\n"}, {"intro.tex", "Text.\n"}},
         "intro.tex",
         "",
         false},
        {"a cycle of inclusions that never reaches the text",
         {{"main.tex", "\\documentclass{report}\n\\input{a}\n"},
          {"a.tex", "\\input{b}\n"},
          {"b.tex", "\\input{a}\\input{main}\n"},
          {"c.tex", "Text.\n"}},
         "c.tex",
         "",
         false},
        {"a folder named a.tex, a FIFO and a link to itself are passed over",
         {{"a.tex", "<dir>"},
          {"b.tex", "<fifo>"},
          {"c.tex", "<loop>"},
          {"d.tex", "\\documentclass{report}\n\\input{b}\\input{c}\\input{a}\\input{text}\n"},
          {"text.tex", "Text.\n"}},
         "text.tex",
         "d.tex",
         false},
        {"a root above the folder that holds .git is never found",
         {{"main.tex", "\\documentclass{report}\n\\input{repo/chapters/intro}\n"},
          {"repo/.git", "<dir>"},
          {"repo/chapters/intro.tex", "Text.\n"}},
         "repo/chapters/intro.tex",
         "",
         false},
        {"nor one above the folder that holds .spelvane",
         {{"main.tex", "\\documentclass{report}\n\\input{repo/intro}\n"},
          {"repo/.spelvane", ""},
          {"repo/intro.tex", "Text.\n"}},
         "repo/intro.tex",
         "",
         false},
        {"but one in that folder is",
         {{"repo/.git", "gitdir: elsewhere\n"},
          {"repo/main.tex", main_with_chapter},
          {"repo/chapters/intro.tex", "Text.\n"}},
         "repo/chapters/intro.tex",
         "repo/chapters/../main.tex",
         false},
        {"nor one more than three folders above the text's",
         {{"main.tex", "\\documentclass{report}\n\\input{a/b/c/d/intro}\n"},
          {"a/b/c/d/intro.tex", "Text.\n"}},
         "a/b/c/d/intro.tex",
         "",
         false},
        {"nor one in the home folder",
         {{"main.tex", main_with_chapter}, {"chapters/intro.tex", "Text.\n"}},
         "chapters/intro.tex",
         "",
         true},
        {"a text that is a document itself has no other root",
         {{"main.tex", main_with_chapter},
          {"chapters/intro.tex", "\\documentclass[../main]{subfiles}\nText.\n"}},
         "chapters/intro.tex",
         "",
         false},
        {"a text that is no regular file has none",
         {{"main.tex", "\\documentclass{report}\n\\input{text}\n"}, {"text.tex", "<fifo>"}},
         "text.tex",
         "",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.root, root_of(c));
    }
}

TEST(DocumentRoot, TheSearchOpensABoundedNumberOfFiles) {
    // The root stands behind more files than the search may open.
    Case c{"many files before the root", {}, "text.tex", "", false};
    // Owns the names that the entries of the case point to, so it has to live until the last
    // root_of.
    std::vector<std::string> names;
    // The leading a sorts these files before main.tex in byte order, so the search meets them
    // first and uses up its allowance on them.
    for (std::size_t i = 0; i < spelvane::root_search_files; ++i)
        names.push_back("a" + std::to_string(1000 + i) + ".tex");
    // A second loop, because the pointers may be taken only when names has stopped growing: a
    // vector that grows moves its strings, and the bytes of a short string can lie inside the
    // string object itself.
    for (const std::string& n : names) c.files.push_back({n.c_str(), "Text.\n"});
    c.files.push_back({"main.tex", "\\documentclass{report}\n\\input{text}\n"});
    c.files.push_back({"text.tex", "Text.\n"});
    EXPECT_EQ("", root_of(c));
    // The root is opened twice: once to see that it is a document, once to follow it.
    c.files.erase(c.files.begin(), c.files.begin() + 2);
    // With two files fewer before it, there is room for the two times that the root is opened.
    EXPECT_EQ("main.tex", root_of(c));
}

TEST(DocumentRoot, AClassBehindTheFirstBlockOfTheTextCounts) {
    // The head is read in a first block of 64 KiB and then up to root_search_bytes: a command
    // cut at the block's end, and one behind the block, are read as in one piece.
    const std::string command = "\\documentclass";
    // The command has 14 bytes, so the padding has to be 65522 bytes long. The loop stops at
    // 65526, the first multiple of 6 that is large enough, and the resize cuts the last four bytes
    // off.
    std::string padding;
    while (padding.size() < 65536 - command.size()) padding += "Text.\n";
    padding.resize(65536 - command.size(), ' ');
    // The 14 bytes of the command end exactly at byte 65536. The first block alone would seem to
    // hold a whole \documentclass, but the next bytes make it \documentclassfile, another command,
    // so the text is no document and main.tex is its root.
    const std::string cut = padding + command + "file{x}\n";
    // The two line ends move the command on, so 12 of its bytes stand in the first block and the
    // last two behind it. Read in one piece it makes the text a document itself, which has no
    // other root.
    const std::string behind = padding + "\n\n" + command + "{article}\n";
    const Entry main = {"main.tex", "\\documentclass{report}\n\\input{text}\n"};
    EXPECT_EQ("main.tex", root_of({"cut", {main, {"text.tex", cut.c_str()}}, "text.tex", "", false}));
    EXPECT_EQ("", root_of({"behind", {main, {"text.tex", behind.c_str()}}, "text.tex", "", false}));
}

TEST(DocumentRoot, ADocumentHoldsItsClassOrItsBeginOutsideAComment) {
    struct Row {
        const char* text;
        int document;
    };
    // The rows with 0 hold a comment sign before the command, a longer name that merely starts
    // like the right one, or neither command. In the row with 100\% the escaped sign starts no
    // comment, but the second one does.
    const Row rows[] = {
        {"\\documentclass{article}\n", 1},
        {"\\documentclass\n[a4paper]{article}", 1},
        {"text\n\\begin{document}\n", 1},
        {"% \\documentclass{article}\n\\input{a}\n", 0},
        {"see 100\\% % \\begin{document}\n", 0},
        {"\\documentclassfile \\begin{documents}", 0},
        {"\\input{chapter}\n", 0},
        {"", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(r.document, spelvane::document_is_document(r.text));
    }
    // Of the first bytes only: a command at their end may go on behind them.
    EXPECT_EQ(0, spelvane::document_is_document_within("text \\documentclass", false));
    // The flag says whether the bytes are the whole text. If they are, the end of the text also
    // ends the command's name; if not, letters such as "file" could still follow.
    EXPECT_EQ(1, spelvane::document_is_document_within("text \\documentclass", true));
    // The brace has already ended the name, so more bytes can't change the answer.
    EXPECT_EQ(1, spelvane::document_is_document_within("\\documentclass{book}", false));
}

}  // namespace
