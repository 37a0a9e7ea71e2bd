// The project file and where it is found, the root document of "% !TEX root", the
// "% spelvane:" declarations, links, acronyms and the definitions of a text.
#include "project.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_util.h"

namespace spelvane {
// Sits in the namespace of ProjectValue because GoogleTest finds it by argument-dependent lookup,
// also when std::vector compares its elements; in the unnamed namespace below, the comparison of
// two vectors would not find it. Both fields count, so a right text with a wrong line number fails
// a test.
bool operator==(const ProjectValue& a, const ProjectValue& b) {
    return a.text == b.text && a.line == b.line;
}
// Found by GoogleTest in the same way as the comparison above. With it a failed check prints
// {own.twl, 3} in place of a dump of the object's bytes.
void PrintTo(const ProjectValue& v, std::ostream* out) {
    *out << '{' << v.text << ", " << v.line << '}';
}
}  // namespace spelvane

namespace {

namespace fs = std::filesystem;
using spelvane::ProjectFile;
using spelvane::ProjectStatus;
using spelvane::ProjectValue;

// The folder has to be set before the parse, since project_parse puts it in front of relative
// names. The path handed over is fixed and serves the error lines, which begin with it even when
// the folder is another one. The status must be ok here also for texts with bad lines, because
// those are told through p.errors and not through the status. EXPECT_EQ is used since the ASSERT
// macros cannot stand in a function that returns a value.
ProjectFile parsed(std::string_view bytes, const char* folder = "proj") {
    ProjectFile p{};
    p.folder = folder;
    EXPECT_EQ(ProjectStatus::ok, spelvane::project_parse(bytes, "proj/.spelvane", p));
    return p;
}

TEST(ProjectFile, KeywordsGiveTheirValuesWithTheirLines) {
    const ProjectFile p = parsed(
        "# The thesis\n"
        "info german.inf\n"
        "word_list own.twl   # mine\n"
        "word_list /home/a/all.twl\n"
        "\n"
        "  dictionary\tde_DE\n"
        "root chapters/main thesis.tex\r\n"
        "word_list my#list.twl\n");
    // The values of info and dictionary stay as written, whereas root and word_list are file names
    // and get the project's folder in front, unless they are absolute like /home/a/all.twl.
    EXPECT_EQ((ProjectValue{"german.inf", 2}), p.info);
    EXPECT_EQ((ProjectValue{"de_DE", 6}), p.dictionary);
    EXPECT_EQ((ProjectValue{"proj/chapters/main thesis.tex", 7}), p.root);
    const std::vector<ProjectValue> lists = {
        {"proj/own.twl", 3}, {"/home/a/all.twl", 4}, {"proj/my#list.twl", 8}};
    EXPECT_EQ(lists, p.word_lists);
    EXPECT_EQ(std::vector<std::string>(), p.errors);
    // A project file named without a folder keeps the names as written.
    EXPECT_EQ((std::vector<ProjectValue>{{"own.twl", 1}}),
              parsed("word_list own.twl", ".").word_lists);
}

TEST(ProjectFile, BadLinesGiveAnErrorLineAndArePassedOver) {
    const ProjectFile p = parsed(
        "infos german.inf\n"
        "word_list\n"
        "info a.inf\n"
        "info b.inf\n"
        "root main\x01.tex\n"
        "Root main.tex\n"
        "dictionary   # none yet\n");
    const std::vector<std::string> errors = {
        "proj/.spelvane:1: unknown keyword infos; the keywords are info, word_list, dictionary and "
        "root",
        "proj/.spelvane:2: word_list needs a value",
        "proj/.spelvane:4: info was given on line 3 already; this one is ignored",
        "proj/.spelvane:5: a control character in the line; the line is ignored",
        "proj/.spelvane:6: unknown keyword Root; the keywords are info, word_list, dictionary and "
        "root",
        "proj/.spelvane:7: dictionary needs a value",
    };
    EXPECT_EQ(errors, p.errors);
    EXPECT_EQ((ProjectValue{"a.inf", 3}), p.info);
    EXPECT_EQ((ProjectValue{"", 0}), p.root);
}

// Unlike the tests above, this one goes through project_read, which takes the folder from the path
// of the file itself. The three outcomes are kept apart by the status: ok, none for an empty name,
// and file_error with exactly one error line, which has no line number because no line was parsed.
TEST(ProjectFile, AFileThatCannotBeReadGivesItsLine) {
    test_util::Folder folder;
    test_util::write_file(folder / ".spelvane", "word_list own.twl\n");
    ProjectFile p{};
    EXPECT_EQ(ProjectStatus::ok, spelvane::project_read(folder / ".spelvane", p));
    EXPECT_EQ(folder.path.string(), p.folder);
    EXPECT_EQ((std::vector<ProjectValue>{{folder / "own.twl", 1}}), p.word_lists);

    // An empty name, which is also what project_find gives when it finds nothing, means that there
    // is no project file. That is a normal case and must not leave an error line.
    ProjectFile none{};
    EXPECT_EQ(ProjectStatus::none, spelvane::project_read("", none));
    EXPECT_EQ(std::vector<std::string>(), none.errors);

    struct Case {
        std::string path;
        std::string error;
    };
    fs::create_directory(folder / "dir");
    // One byte more than the limit, the smallest size that is refused. The bytes are all # and
    // would parse as a single comment, so the size is the only reason for the error.
    test_util::write_file(folder / "big", std::string(spelvane::project_file_limit + 1, '#'));
    const Case cases[] = {
        {folder / "none", "could not read project file " + (folder / "none")},
        {folder / "dir", "could not read project file " + (folder / "dir")},
        {folder / "big",
         "project file " + (folder / "big") + " is larger than 1048576 bytes; it is ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ProjectFile bad{};
        EXPECT_EQ(ProjectStatus::file_error, spelvane::project_read(c.path, bad));
        EXPECT_EQ(std::vector<std::string>{c.error}, bad.errors);
    }
}

// The steps build on each other in one folder tree: each file that is added changes what the next
// search finds, so their order matters. The search starts in the folder of the text and goes up,
// the nearest project file wins, and the folder that holds .git is the last one looked at.
TEST(ProjectFile, IsFoundUpToTheFolderOfTheRepository) {
    test_util::Folder folder;
    const fs::path top = folder.path;
    fs::create_directories(top / "repo/.git");
    fs::create_directories(top / "repo/thesis/chapters");
    fs::create_directories(top / "loose/sub");
    test_util::write_file(folder / "repo/thesis/chapters/one.tex", "");
    test_util::write_file(folder / "loose/sub/text.tex", "");
    // Above the repository: never found.
    test_util::write_file(folder / ".spelvane", "");
    EXPECT_EQ("", spelvane::project_find((top / "repo/thesis/chapters/one.tex").string()));
    test_util::write_file(folder / "repo/.spelvane", "");
    // The folder with .git is itself still searched: its own .spelvane is found two levels above
    // the text, although the one a level higher was not.
    EXPECT_EQ((top / "repo/.spelvane").string(),
              spelvane::project_find((top / "repo/thesis/chapters/one.tex").string()));
    test_util::write_file(folder / "repo/thesis/.spelvane", "");
    EXPECT_EQ((top / "repo/thesis/.spelvane").string(),
              spelvane::project_find((top / "repo/thesis/chapters/one.tex").string()));
    // A folder named .spelvane is no project file.
    fs::create_directories(top / "repo/thesis/chapters/.spelvane");
    // The folder made above lies nearest to the text. It must neither be returned nor end the
    // search, which goes on to the file in thesis.
    EXPECT_EQ((top / "repo/thesis/.spelvane").string(),
              spelvane::project_find((top / "repo/thesis/chapters/one.tex").string()));
    // Outside a repository only the text's own folder counts; a .git file marks one too.
    test_util::write_file(folder / "loose/.spelvane", "");
    // The project file lies one folder above the text, but nothing up the tree marks a repository,
    // so it is not taken. This needs a temporary folder that does not itself lie inside a
    // repository.
    EXPECT_EQ("", spelvane::project_find((top / "loose/sub/text.tex").string()));
    test_util::write_file(folder / "loose/.git", "gitdir: elsewhere\n");
    EXPECT_EQ((top / "loose/.spelvane").string(),
              spelvane::project_find((top / "loose/sub/text.tex").string()));
}

TEST(RootComment, NamesTheRootInTheFirstCommentLines) {
    std::string twenty;
    // Makes one line fewer than the limit, so a root comment put after them stands on the last
    // line that is still read. The case with one more "%" line moves it just past the limit, where
    // it must not be found.
    for (int i = 1; i < spelvane::root_comment_lines; ++i) twenty += "% line\n";
    struct Case {
        std::string text;
        int found;
        std::string root;
    };
    // An empty line or another "% !TEX" comment does not end the search, but a line of text does,
    // so the root after \documentclass is not found. Neither is a comment that follows text on its
    // own line. A byte order mark, leading blanks, a doubled % and any case of "TEX root" are
    // accepted. Blanks around the name are dropped and those inside it stay, as in "a b.tex". A
    // line without a name gives nothing.
    const Case cases[] = {
        {"% !TEX root = ../main.tex\n\\section{A}\n", 1, "../main.tex"},
        {"%!TeX root=main.tex\r\n", 1, "main.tex"},
        {"\xEF\xBB\xBF  %% !TEX ROOT = a b.tex  \n", 1, "a b.tex"},
        {"% first\n\n% !TEX program = xelatex\n% !TEX root = m.tex\n", 1, "m.tex"},
        {"% !TEX root = m.tex", 1, "m.tex"},
        {"\\documentclass{article}\n% !TEX root = m.tex\n", 0, ""},
        {"text % !TEX root = m.tex\n", 0, ""},
        {"% !TEX root =\n% !TEX root\n% TEX root = m.tex\n", 0, ""},
        {twenty + "% !TEX root = m.tex\n", 1, "m.tex"},
        {twenty + "%\n% !TEX root = m.tex\n", 0, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string root;
        EXPECT_EQ(c.found, spelvane::project_root_comment(c.text, root));
        EXPECT_EQ(c.root, root);
    }
}

// The declaration must stand first in the comment, after optional % signs and blanks, in small
// letters and with its colon. Otherwise the comment is an ordinary one of kind none, without a
// message. Once "spelvane:" is recognised, a mistake gives kind bad and a message, so that a
// misspelt "wrods" does not pass unnoticed.
TEST(Declaration, CommentLinesDeclareWordsOrSwitchTheCheck) {
    using spelvane::DeclarationKind;
    struct Case {
        const char* comment;
        DeclarationKind kind;
        std::vector<std::string_view> words;
        const char* message;
    };
    // The declaration ends with its line: "words a\nb" declares a alone. Blanks and tabs separate
    // the words, and TeX forms such as Schr\"odinger are kept as they are written.
    const Case cases[] = {
        {"% spelvane: words EVI Mimosoid", DeclarationKind::words, {"EVI", "Mimosoid"}, ""},
        {" spelvane: words\tSchr\\\"odinger  a\r\n",
         DeclarationKind::words,
         {"Schr\\\"odinger", "a"},
         ""},
        {"% spelvane: words a\nb", DeclarationKind::words, {"a"}, ""},
        {"%% spelvane: off", DeclarationKind::off, {}, ""},
        {"spelvane:on\r", DeclarationKind::on, {}, ""},
        {"% spelvane: words", DeclarationKind::bad, {}, "spelvane: words needs at least one word"},
        {"% spelvane: off for now",
         DeclarationKind::bad,
         {},
         "spelvane: off takes nothing after it"},
        {"% spelvane: wrods EVI",
         DeclarationKind::bad,
         {},
         "unknown declaration wrods; the declarations are words, off and on"},
        {"% spelvane:   ", DeclarationKind::bad, {}, "spelvane: needs words, off or on"},
        {"% Spelvane: off", DeclarationKind::none, {}, ""},
        {"% spelvane off", DeclarationKind::none, {}, ""},
        {"% a comment about spelvane: off", DeclarationKind::none, {}, ""},
        {"", DeclarationKind::none, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        // Starts from filled fields, so a case fails if project_declaration leaves an old word or
        // message behind. One Declaration can therefore be used for comment after comment.
        spelvane::Declaration d{DeclarationKind::on, {"old"}, "old"};
        // The return value is 1 even for the kinds none and bad; what was found is told by the
        // kind alone.
        EXPECT_EQ(1, spelvane::project_declaration(c.comment, d));
        EXPECT_EQ(c.kind, d.kind);
        EXPECT_EQ(c.words, d.words);
        EXPECT_EQ(c.message, d.message);
    }
}

TEST(Links, UrlsAndMailAddressesArePassedWithoutTheMarksAfterThem) {
    struct Case {
        std::string_view text;
        std::size_t at;
        std::string_view link;  // empty: none
    };
    const Case cases[] = {
        {"see https://example.org/a_b/c?x=1&y=2#top.", 4, "https://example.org/a_b/c?x=1&y=2#top"},
        {"(http://en.wikipedia.org/wiki/Foo_(bar))", 1, "http://en.wikipedia.org/wiki/Foo_(bar)"},
        {"(see http://x.org), then", 5, "http://x.org"},
        {"at http://x.org/~user/index.html, or", 3, "http://x.org/~user/index.html"},
        {"www.example.com/page; more", 0, "www.example.com/page"},
        {"WWW.CTAN.ORG!", 0, "WWW.CTAN.ORG"},
        {"HTTPS://A.ORG/\"", 0, "HTTPS://A.ORG/"},
        {"ftp://ftp.dante.de/pub/a%20b", 0, "ftp://ftp.dante.de/pub/a"},
        {"http://a.org\\footnote{x}", 0, "http://a.org"},
        {"[git://host/repo.git]", 1, "git://host/repo.git"},
        {"(a [http://x.org/a(b)c]).", 4, "http://x.org/a(b)c"},
        {"http://x.org/((a)", 0, "http://x.org/((a)"},
        {"write to a.b-c+d@uni-x.example.de.", 9, "a.b-c+d@uni-x.example.de"},
        {"mailto:someone@x.org;", 0, "mailto:someone@x.org"},
        {"name@host.org.uk.", 0, "name@host.org.uk"},
        {"Anna@Example.COM", 0, "Anna@Example.COM"},
        {"x@host.org.5", 0, "x@host.org"},
        {"http://", 0, ""},
        {"http://.", 0, ""},
        {"www.", 0, ""},
        {"www.-x", 0, ""},
        {"x@y", 0, ""},
        {"a@b.c", 0, ""},
        {"user@localhost", 0, ""},
        {"a.@b.org", 0, ""},
        {".a@b.org", 0, ""},
        {"xhttp://a.org", 1, ""},
        {"mail.a@b.org", 5, ""},
        {"mailto:", 0, ""},
        {"word", 4, ""},
        {"word", 9, ""},
    };
    // The part before the @ may have up to 64 characters. With 64 the whole address of 70
    // characters is passed over, with 65 nothing is.
    const std::string name64 = std::string(64, 'a') + "@b.org";
    const std::string name65 = std::string(65, 'a') + "@b.org";
    EXPECT_EQ(name64.size(), spelvane::project_link_length(name64, 0));
    EXPECT_EQ(0u, spelvane::project_link_length(name65, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(c.link.size(), spelvane::project_link_length(c.text, c.at));
        // The guard is needed, not just a shortcut: in the case with position 9 in "word", substr
        // would throw, as the position lies past the end. Cases without a link are already settled
        // by the length 0 above.
        if (!c.link.empty()) {
            EXPECT_EQ(c.link, c.text.substr(c.at, c.link.size()));
        }
    }
}

// At least two capitals are needed, so E2 and 2D are none while H2O and B2B are. One small s may
// follow as the plural, which makes LEDs an acronym but not EVIss, and Es has too few capitals
// without its s. The longest accepted word has 16 characters, and the last case has 17.
TEST(Acronyms, AnAcronymIsCapitalsAndDigitsWithAnOptionalPlural) {
    struct Case {
        const char* word;
        int acronym;
    };
    const Case cases[] = {
        {"EVI", 1},
        {"LEDs", 1},
        {"H2O", 1},
        {"B2B", 1},
        {"ABCS", 1},
        {"Ev", 0},
        {"E", 0},
        {"E2", 0},
        {"2D", 0},
        {"AbC", 0},
        {"EVIss", 0},
        {"Es", 0},
        {"", 0},
        {"ABCDEFGHIJKLMNOP", 1},
        {"ABCDEFGHIJKLMNOPQ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(c.acronym, spelvane::project_is_acronym(c.word));
    }
}

// The result is the number of words, counted back from the bracket, that the acronym stands for,
// or 0 when they do not give it. Small words in between are counted even if they give no letter:
// "Time of Flight" for TF is 3. A hyphenated word is a single word but can give several letters,
// so "time-of-flight" for TOF is 1.
TEST(Acronyms, TheWordsBeforeTheBracketGiveItsLetters) {
    struct Case {
        std::vector<std::string_view> words;
        std::string_view acronym;
        std::int32_t used;
    };
    // A word may give more letters than its first: RADAR takes R and A from Radio, DFG takes its G
    // from inside Forschungsgemeinschaft, and BMBF its M from inside Bundesministerium. The plural
    // s of LEDs needs no word. The letters must come in the order of the words, so UTC and EIV
    // give 0, and each must be found, so the X of EVX and the B of LHCB give 0 too. In the last
    // case data() may be a null pointer, which goes with the count 0.
    const Case cases[] = {
        {{"the", "Enhanced", "Vegetation", "Index"}, "EVI", 3},
        {{"at", "the", "Large", "Hadron", "Collider"}, "LHC", 3},
        {{"Time-of-Flight"}, "TOF", 1},
        {{"a", "time-of-flight"}, "TOF", 1},
        {{"Time", "of", "Flight"}, "TF", 3},
        {{"Magnetic", "Resonance", "Imaging"}, "MRI", 3},
        {{"Radio", "Detection", "And", "Ranging"}, "RADAR", 4},
        {{"Bundesministerium", "f\xC3\xBCr", "Bildung", "und", "Forschung"}, "BMBF", 5},
        {{"Deutsche", "Forschungsgemeinschaft"}, "DFG", 2},
        {{"light", "emitting", "diodes"}, "LEDs", 3},
        {{"JavaScript", "Object", "Notation"}, "JSON", 3},
        {{"Business-to-Business"}, "B2B", 1},
        {{"Windows", "2000"}, "W2K", 0},
        {{"Generation", "5", "Network"}, "G5N", 3},
        {{"Coordinated", "Universal", "Time"}, "UTC", 0},
        {{"Enhanced", "Vegetation", "Index"}, "EVX", 0},
        {{"Enhanced", "Vegetation", "Index"}, "EIV", 0},
        {{"Large", "Hadron", "Collider"}, "LHCB", 0},
        {{"Index"}, "EVI", 0},
        {{"of", "the"}, "OT", 0},
        {{"Enhanced", "Vegetation", "Index"}, "Evi", 0},
        {{}, "EVI", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.acronym));
        EXPECT_EQ(c.used,
                  spelvane::project_acronym_words(c.words.data(), c.words.size(), c.acronym));
    }
}

// Long input must neither change the answer nor make the search run away. The 1000 words in front
// do not matter, as EVI is settled by the last three. The second part has three words of 64
// hyphenated parts each, and although a and b occur in them, they do not give AB.
TEST(Acronyms, ManyWordsBeforeTheBracketAreBounded) {
    std::vector<std::string_view> words(1000, "of-the-and");
    words.push_back("Enhanced");
    words.push_back("Vegetation");
    words.push_back("Index");
    EXPECT_EQ(3, spelvane::project_acronym_words(words.data(), words.size(), "EVI"));
    std::vector<std::string_view> hyphens(3, std::string_view("a-b-c-d-e-f-g-h-i-j-k-l-m-n-o-p-"
                                                              "q-r-s-t-u-v-w-x-y-z-a-b-c-d-e-f-"
                                                              "g-h-i-j-k-l-m-n-o-p-q-r-s-t-u-v-"
                                                              "w-x-y-z-a-b-c-d-e-f-g-h-i-j-k-l"));
    EXPECT_EQ(0, spelvane::project_acronym_words(hyphens.data(), hyphens.size(), "AB"));
}

// Each case hands over a command and its arguments with their braces or brackets still on, as they
// stand in the text, and lists the definitions expected in order. An empty list means that the
// command defines nothing of use here, as with \newcommand, or that its arguments do not suffice,
// as with \newacronym and a lone {led}.
TEST(Definitions, CommandsDefineEnvironmentsVerbatimAndKnownWords) {
    using spelvane::DefinitionKind;
    using Made = std::vector<std::pair<DefinitionKind, std::string>>;
    constexpr auto env = DefinitionKind::skipped_environment;
    constexpr auto verb = DefinitionKind::verbatim_command;
    constexpr auto file = DefinitionKind::passed_over_command;
    constexpr auto chr = DefinitionKind::verbatim_character;
    constexpr auto plain = DefinitionKind::plain_character;
    constexpr auto known = DefinitionKind::known_words;
    constexpr auto keys = DefinitionKind::key_arguments;
    struct Case {
        const char* command;
        std::vector<std::string_view> arguments;
        Made made;
    };
    // For the minted commands a name in brackets is taken as it is, else it is made from the
    // language: python gives pythoncode, pythoninline or pythonfile, and plain python for
    // \newmint. \NewDocumentEnvironment counts only if its argument types include b; the b inside
    // the default of O{blue} is none. In key lists a comma within braces does not separate, so the
    // long form of NASA stays in one piece and alt is still found. For \gls and \acs the name
    // holds argument letters instead of a name.
    const Case cases[] = {
        {"lstnewenvironment", {"{pycode}", "[1]", "[]", "{\\lstset{#1}}", "{}"}, {{env, "pycode"}}},
        {"newminted", {"{python}", "{frame=single}"}, {{env, "pythoncode"}}},
        {"newminted", {"[py]", "{python}", "{}"}, {{env, "py"}}},
        {"newmint", {"{python}", "{}"}, {{verb, "python"}}},
        {"newmintinline", {"{python}", "{}"}, {{verb, "pythoninline"}}},
        {"newmintinline", {"[pyi]", "{python}", "{}"}, {{verb, "pyi"}}},
        {"newmintedfile", {"{python}", "{}"}, {{file, "pythonfile"}}},
        {"DefineVerbatimEnvironment", {"{ code }", "{Verbatim}", "{}"}, {{env, "code"}}},
        {"newtcblisting",
         {"[auto counter]", "{mylisting}", "{listing only}"},
         {{env, "mylisting"}}},
        {"DeclareTCBListing", {"{mylisting}", "{ O{} }", "{}"}, {{env, "mylisting"}}},
        {"NewDocumentEnvironment", {"{code}", "{+b}", "{}", "{}"}, {{env, "code"}}},
        {"NewDocumentEnvironment",
         {"{trim}", "{ >{\\TrimSpaces} b }", "{}", "{}"},
         {{env, "trim"}}},
        {"NewDocumentEnvironment", {"{boxed}", "{O{blue} m}", "{}", "{}"}, {}},
        {"lstMakeShortInline", {"[columns=fixed]", "|"}, {{chr, "|"}}},
        {"lstMakeShortInline", {"{!}"}, {{chr, "!"}}},
        {"MakeShortVerb", {"{\\|}"}, {{chr, "|"}}},
        {"MakeShortVerb", {"\\+"}, {{chr, "+"}}},
        {"DeleteShortVerb", {"{\\|}"}, {{plain, "|"}}},
        {"MakeShortVerb", {"{ab}"}, {}},
        {"newacronym",
         {"[plural=LEDs]", "{led}", "{LED}", "{light-emitting diode}"},
         {{known, "LED"}}},
        {"newacronym", {"{svm}", "{SVM}", "{support vector machine}"}, {{known, "SVM"}}},
        {"newabbreviation", {"{svm}", "{SVM}", "{support vector machine}"}, {{known, "SVM"}}},
        {"acro", {"{NASA}", "{National Aeronautics and Space Administration}"}, {{known, "NASA"}}},
        {"acro", {"{UN}", "[U.N.]", "{United Nations}"}, {{known, "UN"}, {known, "U.N."}}},
        {"acrodef", {"{ESA}", "{European Space Agency}"}, {{known, "ESA"}}},
        {"DeclareAcronym",
         {"{nasa}", "{short = NASA, long = {National Aeronautics, and Space}, alt = {NSA},}"},
         {{known, "NASA"}, {known, "NSA"}}},
        {"newglossaryentry",
         {"{latex}", "{name={\\LaTeX}, description={a system, for text}}"},
         {{known, "\\LaTeX"}}},
        {"gls", {}, {{keys, "opO"}}},
        {"acs", {"{EVI}"}, {{keys, "op"}}},
        {"newacronym", {"{led}"}, {}},
        {"newcommand", {"{\\x}", "{y}"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        spelvane::Definitions d{};
        EXPECT_EQ(
            1, spelvane::project_definition(c.command, c.arguments.data(), c.arguments.size(), d));
        Made made;
        // Only the first d.count items are filled by the call; the count is signed, hence the
        // casts for the index.
        for (std::int32_t i = 0; i < d.count; ++i)
            made.emplace_back(d.items[static_cast<std::size_t>(i)].kind,
                              d.items[static_cast<std::size_t>(i)].name);
        EXPECT_EQ(c.made, made);
    }
    // The pattern has one letter for each argument to be read, here an optional one and then three
    // in braces, as in the \newacronym case with [plural=LEDs] above. A command that defines
    // nothing has a null pointer and not an empty string, so the two checks differ.
    EXPECT_STREQ("ommm", spelvane::project_definition_pattern("newacronym"));
    EXPECT_EQ(nullptr, spelvane::project_definition_pattern("newcommand"));
}

// The letters that a definition gives the command it defines, with the targets' letters of a
// small info file: "" when the definition makes no alias, "no target" when the target has no
// letters, "refused" when they do not give the alias any.
std::pair<std::string, std::string> alias_of(std::string_view definer, std::string_view text) {
    // Stands in for the letters of an info file. No entry may be empty, since alias_of takes empty
    // letters after the loop as a sign that the target is not listed.
    const std::pair<std::string_view, std::string_view> targets[] = {
        {"verb", "v"}, {"lstinline", "ov"},    {"texttt", "p"}, {"href", "vP"},
        {"fbox", "P"}, {"MakeShortVerb", "s"}, {"input", "d"},  {"linebreak", "o"},
    };
    spelvane::CommandAlias alias;
    // Anything but 1 means that the definition makes no alias, and the letters then stay empty.
    // The name can be set all the same: the cases expect "code" with no letters for a definition
    // that is refused.
    const int made = spelvane::project_alias(definer, text, alias);
    std::string letters;
    if (made == 1) {
        // Two steps decide on an alias: project_alias reads the definition without knowing the
        // target's letters, and project_alias_letters then fits them to it. A return of 0 from the
        // second step means that they do not fit, and the text "refused" replaces whatever it left
        // in letters.
        for (const auto& [name, target] : targets)
            if (name == alias.target &&
                spelvane::project_alias_letters(alias, target, letters) == 0)
                letters = "refused";
        if (letters.empty()) letters = "no target";
    }
    return {std::string(alias.name), letters};
}

TEST(Definitions, AnAliasOfACommandThatPassesOverGetsItsLetters) {
    struct Case {
        const char* definer;
        const char* text;  // what follows the definer
        std::pair<std::string, std::string> alias;
    };
    // A verbatim letter v becomes p when the argument is given in braces: \href has vP, so \link
    // with {#1}{#2} gets pP. \lstinline has ov: with {#1} the unused optional is dropped and p
    // remains, while [language=Python] uses up the o and leaves v. Letters that the definition
    // does not reach are kept for the text after the alias, so \site with only {#1} still gets pP.
    // For \let, one blank after the = is passed over but not two, as in TeX.
    const Case cases[] = {
        // A command alone: the target's letters as they are.
        {"newcommand", "{\\java}{\\verb}%}", {"java", "v"}},
        {"newcommand", "\\java{\\lstinline}", {"java", "ov"}},
        {"renewcommand", "{ \\java }[0]{ \\texttt }", {"java", "p"}},
        {"let", "\\code\\lstinline", {"code", "ov"}},
        {"let", "\\code = \\verb", {"code", "v"}},
        {"def", "\\java{\\verb}", {"java", "v"}},
        // Its arguments in order, in braces: their letters, a verbatim one grabbed as any other.
        {"newcommand", "{\\code}[1]{\\texttt{#1}}", {"code", "p"}},
        {"newcommand", "*{\\cmd}[1]{\\lstinline{#1}}", {"cmd", "p"}},
        {"providecommand", "{\\py}{\\lstinline[language=Python]}", {"py", "v"}},
        {"DeclareRobustCommand", "{\\pkg}[1]{%\n  \\texttt{#1}%\n}", {"pkg", "p"}},
        {"NewDocumentCommand", "{\\code}{ m }{\\texttt{#1}}", {"code", "p"}},
        {"DeclareDocumentCommand", "\\link{mm}{\\href{#1}{#2}}", {"link", "pP"}},
        {"newcommand", "{\\site}[1]{\\href{#1}}", {"site", "pP"}},
        {"def", "\\file#1{\\texttt{#1}}", {"file", "p"}},
        {"gdef", "\\link#1#2{\\href{#1}{ #2 }}", {"link", "pP"}},
        {"let", "\\lb\\linebreak", {"lb", "o"}},
        // Refused: more than the one command, text beside it, an optional argument with a
        // default, parameters out of order or left out, a target that passes nothing over or
        // that reads a file or declares a character, a target without letters.
        {"newcommand", "{\\code}[1]{\\texttt{\\small #1}}", {"code", ""}},
        {"newcommand", "{\\code}[1]{\\texttt{#1}\\xspace}", {"code", ""}},
        {"newcommand", "{\\code}[1]{{\\texttt{#1}}}", {"code", ""}},
        {"newcommand", "{\\code}[1]{code: \\texttt{#1}}", {"code", ""}},
        {"newcommand", "{\\code}[2][x]{\\texttt{#2}}", {"code", ""}},
        {"newcommand", "{\\code}[1][x]{\\texttt{#1}}", {"code", ""}},
        {"newcommand", "{\\pair}[2]{\\href{#2}{#1}}", {"pair", ""}},
        {"newcommand", "{\\code}[2]{\\texttt{#1}}", {"code", ""}},
        {"newcommand", "{\\code}[1]{\\texttt}", {"code", ""}},
        {"newcommand", "{\\code}[1]{\\texttt#1}", {"code", ""}},
        {"newcommand", "{\\code}[1]{\\lstinline[#1]}", {"code", ""}},
        {"NewDocumentCommand", "{\\code}{O{}m}{\\texttt{#2}}", {"code", ""}},
        {"NewDocumentCommand", "{\\code}{v}{\\texttt{#1}}", {"code", ""}},
        {"def", "\\code#1.{\\texttt{#1}}", {"code", ""}},
        {"def", "\\code #1 #2{\\href{#1}{#2}}", {"code", ""}},
        {"let", "\\x=  \\verb", {"x", ""}},
        {"newcommand", "{\\textcode}[1]{\\texttt{#1}", {"textcode", ""}},
        {"newcommand", "{\\x}{\\emph}", {"x", "no target"}},
        {"newcommand", "{\\x}[1]{\\fbox{#1}}", {"x", "refused"}},
        {"newcommand", "{\\x}[1]{\\linebreak{#1}}", {"x", "refused"}},
        {"newcommand", "{\\x}[1]{\\texttt[a]{#1}}", {"x", "refused"}},
        {"let", "\\x\\MakeShortVerb", {"x", "refused"}},
        {"let", "\\x\\input", {"x", "refused"}},
        {"newcommand", "{\\x}{\\\\}", {"x", ""}},
        // No command named: the definer defines none the alias can name.
        {"newcommand", "{x}{\\verb}", {"", ""}},
        {"newcommand", "{\\x y}{\\verb}", {"", ""}},
        {"let", "{\\x}\\verb", {"", ""}},
        {"newenvironment", "{x}{\\verb}{}", {"", ""}},
        {"newcommand", "", {"", ""}},
        {"def", "\\", {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.definer) + " " + c.text);
        EXPECT_EQ(c.alias, alias_of(c.definer, c.text));
    }
}

}  // namespace
