// Tests of the document's pre-pass through the real check run: the words before an acronym's
// bracket, which the pre-pass takes from the stretches of prose between what it reads (commands,
// comments, math), each word once, the last 12 only.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "check_project.h"
#include "check_util.h"
#include "heap.h"
#include "project.h"
#include "scan_util.h"
#include "test_util.h"

namespace {

using check_util::Check;

TEST(PrePass, TheLastTwelveWordsBeforeTheBracketGiveAnAcronymAcrossCommandsCommentsAndMath) {
    struct Case {
        const char* text;
        const char* report;
    };
    const Case cases[] = {
        {"Radio \\textbf{Detection} And Ranging (RADAR) and RADAR.\n", ""},
        {"Radio $x$ Detection % Ranging\nAnd Ranging (RADARA) RADARA\n", ""},
        // A word begins at its first letter and runs on over '-' and '\''.
        {"-Radio 'Detection-And-Ranging' (RDAR) RDAR\n", ""},
        // A stretch without a letter holds no word, and takes no place among the twelve.
        {"Alpha \\a 1 \\a Bravo \\a Charlie \\a Delta \\a Echo \\a Foxtrot \\a Golf \\a "
         "Hotel \\a India \\a Juliet \\a Kilo \\a Lima (ABCDEFGHIJKL) ABCDEFGHIJKL\n",
         ""},
        {"Radio \\a Detection \\b 123 \\e And \\d -- \\e Ranging (RDNR) RDNR\n", ""},
        // Twelve words, each in a stretch of its own, or all in one; thirteen are one too many.
        {"Alpha \\a Bravo \\a Charlie \\a Delta \\a Echo \\a Foxtrot \\a Golf \\a Hotel \\a "
         "India \\a Juliet \\a Kilo \\a Lima (ABCDEFGHIJKL) ABCDEFGHIJKL\n",
         ""},
        {"Alpha Bravo Charlie Delta Echo Foxtrot Golf Hotel India Juliet Kilo Lima (ABCDEFGHIJKL) "
         "ABCDEFGHIJKL\n",
         ""},
        {"Alpha \\a Bravo \\a Charlie \\a Delta \\a Echo \\a Foxtrot \\a Golf \\a Hotel \\a "
         "India \\a Juliet \\a Kilo \\a Lima \\a Mike (ABCDEFGHIJKLM) ABCDEFGHIJKLM\n",
         "1:116:abcdefghijklm\n1:131:abcdefghijklm\n"},
        {"Alpha Bravo Charlie Delta Echo Foxtrot Golf Hotel India Juliet Kilo Lima Mike "
         "(ABCDEFGHIJKLM) ABCDEFGHIJKLM\n",
         "1:80:abcdefghijklm\n1:95:abcdefghijklm\n"},
    };
    Check check{
        .info_file = SPELVANE_DATA_DIR "/Spelvane.inf",
        .known = {"radio", "detection", "and", "ranging", "x", "alpha", "bravo", "charlie", "delta",
                  "echo", "foxtrot", "golf", "hotel", "india", "juliet", "kilo", "lima", "mike"}};
    check.options.newlibcreate = false;
    check.options.first_checking = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.report, check_util::check(check, c.text).report);
    }
}

// The pre-pass gathering the words of the text alone, or of the files it includes as well.
spelvane::DocumentSettings words_of_the_text(bool follow_inputs) {
    return {.follow_inputs = follow_inputs,
            .document_words = true,
            .bibliography_words = false,
            .case_sensitive = false,
            .root = {}};
}

// The pre-pass reads each file into memory of its own: when that memory, or any other, runs out,
// the pre-pass fails; it never passes over the file and answers with what it has.
TEST(PrePass, MemoryRunningOutFailsThePrePassAndLosesNoFile) {
    test_util::Folder folder;
    const std::string text = (folder.path / "text.tex").string();
    test_util::write_file(text, "\\input{part}\nRadio Detection (RD).\n");
    test_util::write_file((folder.path / "part.tex").string(), "Alpha Bravo (AB).\n");
    scan_util::Streams s = scan_util::set_up("follow_inputs yes\n", "");
    const spelvane::DocumentSettings settings = words_of_the_text(true);
    // The acronyms that the text and the file it includes make known.
    const auto acronyms_of = [&](int& result) {
        spelvane::DocumentVocabulary v{};
        result = spelvane::document_gather(*s.scanner, text.c_str(), settings, v);
        std::string names;
        for (const char* w : {"rd", "ab"})
            if (v.words != nullptr && spelvane::library_find_entry(v.words, w) != 0)
                names += std::string(w) + " ";
        spelvane::document_release(v);
        return names;
    };
    int result = 0;
    const std::string whole = acronyms_of(result);
    ASSERT_EQ(1, result);
    ASSERT_EQ("rd ab ", whole);
    int failed = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        spelvane::heap_fail_allocation(n);
        const std::string names = acronyms_of(result);
        const bool fired = spelvane::heap_failure_pending() == 0;
        spelvane::heap_fail_allocation(0);
        if (!fired) break;
        if (result == 1) {
            EXPECT_EQ(whole, names);
        } else {
            ++failed;
        }
    }
    EXPECT_GT(failed, 0);
    scan_util::tear_down(s);
}

// The kind of a control word at one look in the tables, and by comparing it with each name in
// turn: the same for the names of the tables, for every name of up to three letters, for names
// one letter away from those of the tables (at the places the tables look at), and for the
// commands a text is full of.
TEST(PrePass, TheTablesTellEveryControlWordAsTheComparedNamesDo) {
    using spelvane::PrepassCommand;
    const std::vector<std::string> named = {
        "begin", "verb", "newcommand", "renewcommand", "providecommand", "DeclareRobustCommand",
        "NewDocumentCommand", "RenewDocumentCommand", "ProvideDocumentCommand",
        "DeclareDocumentCommand", "def", "gdef", "let", "input", "include", "subfile", "import",
        "subimport", "InputIfFileExists", "usepackage", "RequirePackage", "documentclass",
        "bibliography", "addbibresource", "url", "href", "cite", "ref", "label", "includegraphics",
        // The definition table's.
        "lstnewenvironment", "DefineVerbatimEnvironment", "RecustomVerbatimEnvironment",
        "newtcblisting", "renewtcblisting", "DeclareTCBListing", "NewTCBListing", "RenewTCBListing",
        "ProvideTCBListing", "NewDocumentEnvironment", "RenewDocumentEnvironment",
        "ProvideDocumentEnvironment", "DeclareDocumentEnvironment", "newminted", "newmint",
        "newmintinline", "newmintedfile", "lstMakeShortInline", "lstDeleteShortInline",
        "MakeShortVerb", "DefineShortVerb", "DeleteShortVerb", "UndefineShortVerb", "newacronym",
        "newabbreviation", "acro", "newacro", "acrodef", "DeclareAcronym", "newglossaryentry",
        "longnewglossaryentry", "provideglossaryentry", "gls", "Gls", "GLS", "glspl", "Glspl",
        "GLSpl", "glstext", "glsfirst", "glsplural", "glsname", "glssymbol", "glsdesc", "glsdisp",
        "glslink", "glsentryname", "glsentrytext", "glsentryshort", "glsentrylong", "acrshort",
        "acrlong", "acrfull", "Acrshort", "Acrlong", "Acrfull", "ac", "Ac", "acs", "acl", "Acl",
        "acf", "Acf", "acp", "Acp", "acsp", "aclp", "Aclp", "acfp", "Acfp", "acfi", "acsu", "aclu",
        "iac", "Iac", "acused"};
    std::vector<std::string> names = named;
    for (const char* common :
         {"emph",     "textbf",      "textit",         "texttt",     "cite",
          "item",     "section",     "subsection",     "index",      "glossary",
          "end",      "cmd",         "meta",           "marg",       "LaTeX",
          "TeX",      "hline",       "caption",        "par",        "footnote",
          "newpage",  "setlength",   "ldots",          "author",     "normalfont",
          "endinput", "definecolor", "newenvironment", "newcounter", "DeclareMathOperator",
          "lstinline"})
        names.push_back(common);
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (const std::string& name : named) {
        const std::size_t n = name.size();
        for (const std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{2}, n - 2, n - 1})
            for (const char c : {'a', 'e', 'l', 's', 'D', 'N', 'x'})
                if (at < n) names.push_back(name.substr(0, at) + c + name.substr(at + 1));
        names.push_back(name.substr(1));
        names.push_back(name.substr(0, n - 1));
        names.push_back(name + "s");
        names.push_back("x" + name);
    }
    for (const char a : letters) {
        names.emplace_back(1, a);
        for (const char b : letters) {
            names.push_back(std::string{a, b});
            for (const char c : letters) names.push_back(std::string{a, b, c});
        }
    }
    names.emplace_back("");
    names.emplace_back(70, 'a');
    std::size_t own = 0;
    for (const std::string& name : names) {
        const PrepassCommand kind = spelvane::document_command_kind(name);
        if (kind != spelvane::document_command_kind_compared(name)) ADD_FAILURE() << name;
        if (spelvane::project_definition_pattern(name) !=
            spelvane::project_definition_pattern_scanned(name))
            ADD_FAILURE() << name;
        own += kind != PrepassCommand::none ? 1 : 0;
    }
    // Every name of the tables is found, and the known answers stand.
    for (const std::string& name : named)
        EXPECT_NE(PrepassCommand::none, spelvane::document_command_kind(name)) << name;
    EXPECT_EQ(PrepassCommand::begin, spelvane::document_command_kind("begin"));
    EXPECT_EQ(PrepassCommand::definer, spelvane::document_command_kind("let"));
    EXPECT_EQ(PrepassCommand::definition, spelvane::document_command_kind("acused"));
    EXPECT_EQ(PrepassCommand::inclusion, spelvane::document_command_kind("subimport"));
    EXPECT_EQ(PrepassCommand::passed_over, spelvane::document_command_kind("includegraphics"));
    EXPECT_EQ(PrepassCommand::none, spelvane::document_command_kind("emph"));
    EXPECT_EQ(PrepassCommand::none, spelvane::document_command_kind("Begin"));
    EXPECT_GE(own, named.size());
}

// A comment that the quick look passes over is no declaration; every declaration passes it.
TEST(PrePass, TheQuickLookAtACommentPassesEveryDeclaration) {
    const char* const comments[] = {"% spelvane: words Zorblax",
                                    "%spelvane: off",
                                    "%% \t spelvane: on",
                                    "% spelvane:",
                                    "% spelvane:words",
                                    "%  spelvane: bogus x",
                                    "% spelvane",
                                    "% Spelvane: words X",
                                    "% x spelvane: words X",
                                    "%",
                                    "",
                                    "  \t",
                                    "% spelvane: on\r",
                                    "%%%%%%%%%spelvane: off",
                                    "% \\spelvane: off",
                                    "spelvane: words X",
                                    "% spelvane: words",
                                    "%\tspelvane:\t off"};
    for (const char* comment : comments) {
        SCOPED_TRACE(comment);
        spelvane::Declaration d{};
        ASSERT_EQ(1, spelvane::project_declaration(comment, d));
        if (!spelvane::project_may_declare(comment)) {
            EXPECT_EQ(spelvane::DeclarationKind::none, d.kind);
        }
        if (d.kind != spelvane::DeclarationKind::none) {
            EXPECT_TRUE(spelvane::project_may_declare(comment));
        }
    }
    EXPECT_TRUE(spelvane::project_may_declare("% spelvane: words X"));
    EXPECT_FALSE(spelvane::project_may_declare("% a comment"));
}

// The words the pre-pass gathers from texts that end anywhere: in a comment, in math, after a
// backslash, in an argument; definitions in math, verbatim runs and skipped environments make
// nothing known, acronyms after common commands do.
TEST(PrePass, TheWordsOfDefinitionsDeclarationsAndAcronymsWhereverTheTextEnds) {
    struct Case {
        const char* text;
        const char* known;  // the words asked for that the pre-pass made known
    };
    const Case cases[] = {
        {"\\newacronym{k}{NASA}{long}", "nasa "},
        {"\\newacronym*{k}{NASA}{long}\n", "nasa "},
        {"x\n% spelvane: words Zorblax", "zorblax "},
        {"% spelvane: words Zorblax\n% spelvane: words Quux", "zorblax quux "},
        {"%spelvane: words Zorblax %", "zorblax "},
        {"$\\newacronym{k}{NASA}{x}$ \\newacronym{k}{OUTX}{y}", "outx "},
        {"$$\\newacronym{k}{NASA}{x}$$", ""},
        {"\\(\\newacronym{k}{NASA}{x}\\)\\[\\newacronym{k}{OUTX}{x}\\]", ""},
        {"$\\$\\newacronym{k}{NASA}{x}", ""},
        {"\\verb|\\newacronym{k}{NASA}{x}| \\newacronym{k}{OUTX}{x}", "outx "},
        {"\\lstnewenvironment{code}{}{}\\begin{code}\\newacronym{k}{NASA}{x}\\end{code}"
         "\\newacronym{k}{OUTX}{x}",
         "outx "},
        {"\\lstnewenvironment{code}{}{}\\begin{code}\\newacronym{k}{NASA}{x}", ""},
        {"\\emph{Radio} \\index{} \\section{Detection} And \\item Ranging (RADAR)",
         "radar radars "},
        {"Radio Detection And Ranging (RADAR", ""},
        {"Radio Detection And Ranging (RADAR)", "radar radars "},
        {"\\cite{Radio Detection And Ranging} (RADAR)", ""},
        {"\\newacronym", ""},
        // An argument left open runs to the end of the text.
        {"\\newacronym{k}{NASA", "nasa "},
        {"text \\", ""},
        {"\\", ""},
        {"%", ""},
        {"$", ""},
        {"(", ""},
        {"\\(", ""},
        {"\\DeclareAcronym{k}{short = NASA, long = x}", "nasa "},
        {"\\newglossaryentry{k}{name = Zorblax}", "zorblax "},
    };
    scan_util::Streams s = scan_util::set_up("follow_inputs yes\n", "");
    const spelvane::DocumentSettings settings = words_of_the_text(false);
    test_util::Folder folder;
    const std::string text = (folder.path / "text.tex").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        test_util::write_file(text, c.text);
        spelvane::DocumentVocabulary v{};
        EXPECT_EQ(1, spelvane::document_gather(*s.scanner, text.c_str(), settings, v));
        std::string known;
        for (const char* w : {"nasa", "outx", "zorblax", "quux", "radar", "radars"})
            if (v.words != nullptr && spelvane::library_find_entry(v.words, w) != 0)
                known += std::string(w) + " ";
        EXPECT_EQ(c.known, known);
        spelvane::document_release(v);
    }
    scan_util::tear_down(s);
}

// The files included before the first file's \begin{document} are its preamble's; a text that
// holds no "\begin{document}" anywhere has none (one in a comment counts, as it is looked for
// in the bytes).
TEST(PrePass, TheFilesIncludedBeforeBeginDocumentAreThePreamblesOnly) {
    test_util::Folder folder;
    const std::string text = (folder.path / "text.tex").string();
    test_util::write_file((folder.path / "a.tex").string(), "\\input{b}\n");
    test_util::write_file((folder.path / "b.tex").string(), "\\begin{document}\n");
    scan_util::Streams s = scan_util::set_up("follow_inputs yes\n", "");
    const spelvane::DocumentSettings settings = words_of_the_text(true);
    struct Case {
        const char* text;
        std::size_t preamble_files;
    };
    const Case cases[] = {
        {"\\input{a}\n\\begin{document}\n\\input{b}\n\\end{document}\n", 1},
        {"\\input{a}\n\\input{b}\n", 0},
        {"\\input{a}\n% \\begin{document}\n", 1},
        {"\\begin{document}\\input{a}\n", 0},
        {"\\begin {document}\\input{a}\n\\begin{document}", 0},
        {"\\input{a}\\input{b}\\begin{document}", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        test_util::write_file(text, c.text);
        spelvane::DocumentVocabulary v{};
        EXPECT_EQ(1, spelvane::document_gather(*s.scanner, text.c_str(), settings, v));
        EXPECT_EQ(c.preamble_files, v.preamble_files.size());
        spelvane::document_release(v);
    }
    scan_util::tear_down(s);
}

// Groups and names are read several bytes at a step: a group's closer, an escaped brace inside
// it, a bracket inside braces, and a name's end, at every place of such a step and at the end of
// the text.
TEST(PrePass, GroupsAndNamesEndWhereverTheyStand) {
    scan_util::Streams s = scan_util::set_up("follow_inputs yes\n", "");
    const spelvane::DocumentSettings settings = words_of_the_text(false);
    test_util::Folder folder;
    const std::string text = (folder.path / "text.tex").string();
    const auto known = [&](const std::string& bytes) {
        test_util::write_file(text, bytes);
        spelvane::DocumentVocabulary v{};
        EXPECT_EQ(1, spelvane::document_gather(*s.scanner, text.c_str(), settings, v));
        std::string words;
        for (const char* w : {"nasa", "esa"})
            if (v.words != nullptr && spelvane::library_find_entry(v.words, w) != 0)
                words += std::string(w) + " ";
        spelvane::document_release(v);
        return words;
    };
    for (std::size_t pad = 0; pad < 20; ++pad) {
        SCOPED_TRACE(pad);
        const std::string x(pad, 'x');
        EXPECT_EQ("nasa ", known("\\newacronym{" + x + "}{NASA}{l}"));
        EXPECT_EQ("nasa ", known("\\newacronym{" + x + "\\}" + x + "}{NASA}{l}"));
        EXPECT_EQ("nasa ", known("\\newacronym{" + x + "{" + x + "}" + x + "}{NASA}{l}"));
        EXPECT_EQ("nasa ", known("\\newacronym[" + x + "{]}" + x + "]{k}{NASA}{l}"));
        EXPECT_EQ("nasa ", known("\\newacronym[" + x + "\\]" + x + "]{k}{NASA}{l}"));
        // The second argument holds the short form: the first one ran on to it.
        EXPECT_EQ("", known("\\newacronym{" + x + "{}{NASA}{l}"));
        EXPECT_EQ("esa ", known(x + "\\newacronym{k}{ESA}{l}"));
        // A name runs on over its letters only: \newacronymx is none of the table's.
        EXPECT_EQ("", known(x + "\\newacronym" + x + "z{k}{NASA}{l}"));
        EXPECT_EQ("", known(x + "\\newacronym" + x));
        EXPECT_EQ("esa ", known("\\newacronym" + std::string(pad % 3, ' ') + "{k}{ESA}{" + x));
    }
    scan_util::tear_down(s);
}

}  // namespace
