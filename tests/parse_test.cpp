// Tests of the TeX scanner: category table and character classes, the info file, the character
// reader and its positions, and the words, report lines and console lines of next_word.
#include "parse.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "report.h"
#include "test_util.h"

using namespace std::string_literals;
using test_util::begin_console;
using test_util::Console;
using test_util::contents_of;
using test_util::end_console;
using test_util::file_with;

namespace {

using spelvane::Catcode;
using spelvane::CatcodeEntry;

// The three streams of one scanner run, opened by set_up and closed by tear_down. The struct has
// no destructor, so a test that leaves between the two calls keeps the files open and the
// scanner's global state set.
struct Streams {
    std::FILE* info;
    std::FILE* text;
    std::FILE* report;
};

// Starts the scanner on temporary files. init_parser reads the info file and also the first token
// of the text, which is why the token test can look at actualtoken before it calls next_token. The
// scanner's state is global, so one set-up has to be torn down before the next begins.
Streams set_up(std::string_view info, std::string_view text) {
    Streams s{file_with(info), file_with(text), std::tmpfile()};
    spelvane::init_parser(s.info, s.text, s.report);
    return s;
}

// Ends the parser while its streams are still open, then closes them. Anything wanted from the
// report has to be read before this call, because closing a tmpfile deletes it.
void tear_down(Streams& s) {
    spelvane::exit_parser();
    std::fclose(s.info);
    std::fclose(s.text);
    std::fclose(s.report);
}

// What the scanner hands out for a text: every word at its line and column, the words
// before which it raised the sentence flag, its report lines and its console lines.
struct Scan {
    std::vector<std::string> words;  // "line:column:word"
    std::vector<std::string> sentence_starts;
    std::string report;
    std::string console;
};

// Runs one text through the scanner from set-up to tear-down and copies out all that the tests
// compare. The punctuation switch is a global, so it is set before the run and put back to 1
// afterwards; without that, a run with 0 would switch the checks off for the tests that follow.
Scan scan(std::string_view info, std::string_view text, int punctuation = 1) {
    spelvane::punctuation_check = punctuation;
    // The console is captured before the set-up, so that messages printed while the info file is
    // read are caught along with those of the scan.
    Console console = begin_console();
    Streams s = set_up(info, text);
    Scan out;
    int new_sentence = 0;
    // next_word gives null at the end of the text. The word is copied into a std::string at once,
    // so the result does not depend on how long the returned pointer stays valid.
    while (char* word = spelvane::next_word(&new_sentence)) {
        if (new_sentence == 1) out.sentence_starts.push_back(word);
        // Cleared by the caller before the next call, so that a flag raised for one word is not
        // counted again for the word after it.
        new_sentence = 0;
        // The line and column are globals that belong to the word just returned, so they have to
        // be read before the next call of next_word.
        out.words.push_back(std::to_string(spelvane::zeilennummer) + ":" +
                            std::to_string(spelvane::kolonnennummer) + ":" + word);
    }
    out.console = end_console(console);
    // Read before tear_down, which closes the report file.
    out.report = contents_of(s.report);
    tear_down(s);
    spelvane::punctuation_check = 1;
    return out;
}

// One row for expect_cases: the info file and text to scan, then the expected words as
// "line:column:word", the expected report and the expected console output.
struct Case {
    std::string info;
    std::string text;
    std::vector<std::string> words;
    std::string report;
    std::string console;
};

// Scans with the punctuation checks on, so a text with a misplaced blank has to list the resulting
// report line too. The flagged words are not compared here; the punctuation tests do that.
void expect_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE("info '" + c.info + "', text '" + c.text + "'");
        const Scan out = scan(c.info, c.text);
        EXPECT_EQ(c.words, out.words);
        EXPECT_EQ(c.report, out.report);
        EXPECT_EQ(c.console, out.console);
    }
}

// The category of every code after an info file that changes nothing, sixteen codes a row.
constexpr Catcode esc = Catcode::escape, bgr = Catcode::begingroup, egr = Catcode::endgroup,
                  mth = Catcode::mathshift, tab = Catcode::alignmenttab,
                  eol = Catcode::endofline, spc = Catcode::space, let = Catcode::letter,
                  oth = Catcode::other, com = Catcode::comment, ign = Catcode::ignored,
                  eof = Catcode::end_of_file;
// Indexed by the byte, the row being its high four bits. Codes from 0x80 on are no letters until
// an info file makes them so. The carriage return, 0x0d, is ignored, so "\r\n" gives a single line
// end. Ctrl-Z, 0x1a, is listed as ignored although it ends a text, so that end does not follow
// from this table.
constexpr Catcode default_categories[256] = {
    /*       x0   x1   x2   x3   x4   x5   x6   x7   x8   x9   xa   xb   xc   xd   xe   xf */
    /* 0x */ eof, ign, ign, ign, ign, ign, ign, ign, ign, spc, eol, ign, ign, ign, ign, ign,
    /* 1x */ ign, ign, ign, ign, ign, ign, ign, ign, ign, ign, ign, ign, ign, ign, ign, ign,
    /* 2x */ spc, oth, oth, oth, mth, com, tab, oth, oth, oth, oth, oth, oth, oth, oth, oth,
    /* 3x */ oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth,
    /* 4x */ oth, let, let, let, let, let, let, let, let, let, let, let, let, let, let, let,
    /* 5x */ let, let, let, let, let, let, let, let, let, let, let, oth, esc, oth, oth, oth,
    /* 6x */ oth, let, let, let, let, let, let, let, let, let, let, let, let, let, let, let,
    /* 7x */ let, let, let, let, let, let, let, let, let, let, let, bgr, oth, egr, oth, oth,
    /* 8x */ oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth,
    /* 9x */ oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth,
    /* ax */ oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth,
    /* bx */ oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth,
    /* cx */ oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth,
    /* dx */ oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth,
    /* ex */ oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth,
    /* fx */ oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth, oth,
};
// The character of the entries 0 to 31: only the newline keeps its own; from 32 on every
// entry holds its own code.
constexpr unsigned char control_characters[32] = {
    /*       x0 x1 x2 x3 x4 x5 x6 x7 x8 x9 xa  xb xc xd xe xf */
    /* 0x */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0,
    /* 1x */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0,
};

// Joins the two tables above into the entries expected after a set-up that changes nothing. The
// tab shows the difference between them: its category is space but its character is 0, while the
// blank, code 32, keeps its own code.
std::array<CatcodeEntry, 256> default_table() {
    std::array<CatcodeEntry, 256> t{};
    for (std::size_t c = 0; c < t.size(); ++c)
        t[c] = {default_categories[c],
                c < 32 ? control_characters[c] : static_cast<unsigned char>(c)};
    return t;
}

// Compares all 256 entries of the scanner's global table, category and character apart, so that an
// entry changed by accident is found as well as one that was meant to change. It needs a scanner
// that is set up.
void expect_table(const std::array<CatcodeEntry, 256>& expected) {
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE("code " + std::to_string(c));
        EXPECT_EQ(expected[static_cast<std::size_t>(c)].catcode,
                  spelvane::catcodes[static_cast<std::size_t>(c)].catcode);
        EXPECT_EQ(expected[static_cast<std::size_t>(c)].character,
                  spelvane::catcodes[static_cast<std::size_t>(c)].character);
    }
}

// The definitions of an active character or the escape, as "parameter=text" items.
std::vector<std::string> expansions_of(const spelvane::ActiveDef* def) {
    // The loop runs to the stored count, which is the number of definitions actually read and not
    // the number announced: "active |3" followed by two definitions gives two items. The
    // definition must not be null.
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < def->count; ++i)
        out.push_back(std::string(1, static_cast<char>(def->expansions[i].parameter)) + "=" +
                      def->expansions[i].text);
    return out;
}

// How a set-up in a child process ended, and what it wrote to standard output.
struct Exit {
    int status;  // -1 when the child did not exit normally
    std::string console;
};

// Sets the scanner up in a child process with the n-th allocation failing (0: none). The
// child exits with 0 when init_parser returns and the countdown, if any, never fired, with 2
// when init_parser returns although an allocation failed.
Exit set_up_in_child(std::string_view info, int failing_allocation = 0) {
    // Opened before the fork, so that parent and child share the one file and the parent can read
    // what the child wrote.
    std::FILE* console = std::tmpfile();
    // Output still waiting in the buffer would be copied by fork, and the child would later write
    // it into the captured console.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fileno(console), 1);
        // The countdown is started in the child alone, so the parent's own allocations are not
        // touched.
        spelvane::heap_fail_allocation(failing_allocation);
        Streams s = set_up(info, "");
        // Has to be asked before the countdown is set back to 0, since that call ends it. Nothing
        // pending after a positive start means that the chosen allocation was reached and failed.
        const bool fired = failing_allocation > 0 && spelvane::heap_failure_pending() == 0;
        // Switched off before tear_down, so that an allocation there cannot fail in place of one
        // of the set-up.
        spelvane::heap_fail_allocation(0);
        tear_down(s);
        // _exit does not flush the C streams, so without this the messages still in the buffer
        // would be lost. _exit is used because a plain exit would run the exit handlers inherited
        // from the test process a second time.
        std::fflush(stdout);
        // Status 1 is left to the scanner, which ends the process with it after an error; 2
        // therefore stands out as a failed allocation that went unnoticed.
        _exit(fired ? 2 : 0);
    }
    int status = 0;
    // Waits for the child to end, so the captured output is complete before it is read.
    waitpid(pid, &status, 0);
    Exit e{WIFEXITED(status) ? WEXITSTATUS(status) : -1, contents_of(console)};
    std::fclose(console);
    return e;
}

// An empty info file gives the same defaults as one holding just the end keyword. In the third
// file the line after end_of_file would turn digits into letters, so the unchanged table shows
// that it is not applied. The defaults include one escape definition, for the hyphen, and no
// active character.
TEST(Catcodes, AnInfoFileOfOnlyEndOfFileLeavesTheDefaults) {
    for (const char* info : {"end_of_file\n", "", "end_of_file letter\nletter 123\n"}) {
        SCOPED_TRACE(info);
        Streams s = set_up(info, "");
        expect_table(default_table());
        EXPECT_EQ(nullptr, spelvane::active_defs);
        EXPECT_EQ(std::vector<std::string>{"-=\\-@"}, expansions_of(spelvane::escape_def));
        EXPECT_EQ(".,:;!?"s, spelvane::punctuation_chars.data());
        EXPECT_EQ(".!?"s, spelvane::sentenceend_chars.data());
        tear_down(s);
    }
}

// An entry adds characters to a category without taking it from others: after "escape !" the
// backslash is still an escape too. '@' is first made active and then other, and the later entry
// decides. The parentheses given to text_begingroup and text_endgroup keep their category.
TEST(Catcodes, InfoFileEntriesChangeOnlyCategoriesAndTheLaterOneWins) {
    Streams s = set_up(
        "escape !\nbegingroup <\nendgroup >\nmathshift ^\nalignmenttab |\nendofline ~\n"
        "space _\nletter \xe4\xf6z1\nother xy\nignored #\ncomment ;\nactive @0\nother @\n"
        "letter \x01\ntext_begingroup ()\ntext_endgroup ()\nend_of_file\n",
        "");
    auto expected = default_table();
    const std::pair<unsigned char, Catcode> changes[] = {
        {'!', Catcode::escape},    {'<', Catcode::begingroup},   {'>', Catcode::endgroup},
        {'^', Catcode::mathshift}, {'|', Catcode::alignmenttab}, {'~', Catcode::endofline},
        {'_', Catcode::space},     {0xe4, Catcode::letter},      {0xf6, Catcode::letter},
        {'z', Catcode::letter},    {'1', Catcode::letter},       {'x', Catcode::other},
        {'y', Catcode::other},     {'#', Catcode::ignored},      {';', Catcode::comment},
        {'@', Catcode::other},     {1, Catcode::letter},
    };
    // The category alone is changed in the expected copy, so expect_table also checks that the
    // characters stay: code 1 becomes a letter but still has character 0, and '~' becomes an end
    // of line without turning into a newline.
    for (const auto& [c, catcode] : changes) expected[c].catcode = catcode;
    expect_table(expected);
    ASSERT_NE(nullptr, spelvane::active_defs);  // '@' lost its category, not its definition
    EXPECT_EQ('@', spelvane::active_defs->character);
    tear_down(s);
}

// Checks that the letter test follows the category, while the case tests do not: after "other a"
// the 'a' is no letter but still lower case. In the same way "capsmall \xc4\xe4" makes 0xc4 upper
// case without making it a letter.
TEST(Catcodes, CharacterClassesFollowTheTableAndTheCapsmallEntries) {
    struct Row {
        std::string info;
        int c, letter, lower, upper, small;
    };
    // A capsmall entry takes its first two bytes as capital and small form. A third byte is
    // ignored, a lone byte has no effect, and a later pair replaces an earlier one. 'B' keeps its
    // small form 'b' in spite of "capsmall Bx", while "capsmall qQ" does turn 'q' into a capital.
    // For 0x141 the low eight bits are 0x41, which is 'A'.
    const Row rows[] = {
        {"", 'A', 1, 0, 1, 'a'},
        {"", 'z', 1, 1, 0, 'z'},
        {"", 0xc4, 0, 0, 0, 0xc4},
        {"", '1', 0, 0, 0, '1'},
        {"", 0, 0, 0, 0, 0},
        {"", 0x141, 1, 0, 1, 'a'},  // taken as its low 8 bits
        {"capsmall \xc4\xe4", 0xc4, 0, 0, 1, 0xe4},
        {"capsmall \xc4\xe4", 0xe4, 0, 0, 0, 0xe4},
        {"capsmall \xc4\xe4\nletter \xc4", 0xc4, 1, 0, 1, 0xe4},
        {"capsmall \xc4\xe4x", 0xc4, 0, 0, 1, 0xe4},
        {"capsmall \xc4\xe4\ncapsmall \xc4\xe5", 0xc4, 0, 0, 1, 0xe5},
        {"capsmall \xc4", 0xc4, 0, 0, 0, 0xc4},
        {"capsmall Bx", 'B', 1, 0, 1, 'b'},
        {"capsmall qQ", 'q', 1, 0, 1, 'Q'},
        {"other a", 'a', 0, 1, 0, 'a'},
        {"", 'q', 1, 1, 0, 'q'},  // a new set-up forgets the map of the last one
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.info + " / code " + std::to_string(r.c));
        Streams s = set_up(r.info, "");
        EXPECT_EQ(r.letter, spelvane::is_a_letter(r.c));
        EXPECT_EQ(r.lower, spelvane::islower(r.c));
        EXPECT_EQ(r.upper, spelvane::isupper(r.c));
        EXPECT_EQ(r.small, spelvane::tolower(r.c));
        tear_down(s);
    }
}

// A command entry loses its first byte, whatever that is: "\relax" is stored as "relax", "xfoo" as
// "foo", and a lone backslash as the empty word, which can then be found. Entries for environments
// and capitals are stored whole, so "\AE@" is found and "AE@" is not.
TEST(InfoFile, ListEntriesFillTheirWordTrees) {
    Streams s = set_up(
        "skipped_command \\relax\nskipped_command xfoo\nskipped_command \\\n"
        "delimiter_command \\quad\nskipped_environment verbatim\ncapital \\AE@\n",
        "");
    struct Row {
        const spelvane::Library* list;
        const char* word;
        int found;
    };
    const Row rows[] = {
        {spelvane::skipped_com, "relax", 1},    {spelvane::skipped_com, "\\relax", 0},
        {spelvane::skipped_com, "foo", 1},      {spelvane::skipped_com, "", 1},
        {spelvane::delimiter_com, "quad", 1},   {spelvane::delimiter_com, "relax", 0},
        {spelvane::skipped_env, "verbatim", 1}, {spelvane::weird_capital, "\\AE@", 1},
        {spelvane::weird_capital, "AE@", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.word);
        EXPECT_EQ(r.found, spelvane::library_find_entry(r.list, r.word));
    }
    tear_down(s);
}

// A set keeps the first appearance of a character and drops repeats, so three copies of the 94
// characters give back one copy and ".:.:" gives ".:". A later entry replaces the set instead of
// adding to it: after "ab" and then "c" just "c" is left. The set that has no entry keeps its
// default.
TEST(InfoFile, CharacterSetsTakeTheWholeArgument) {
    std::string long_set;
    // Codes 33 to 126 are the visible ASCII characters. The blank is left out because it separates
    // words in the info file.
    for (int c = 33; c < 127; ++c) long_set += static_cast<char>(c);
    struct Row {
        std::string info, punctuation, sentenceend;
    };
    const Row rows[] = {
        {"punctuation .,\nsentenceend !", ".,", "!"},
        {"punctuation " + long_set + long_set + long_set, long_set, ".!?"},
        {"sentenceend .:.:.:.:.:.:.:.:.:.:.:.:.:.:", ".,:;!?", ".:"},
        {"punctuation ab\npunctuation c", "c", ".!?"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.info);
        Streams s = set_up(r.info, "");
        EXPECT_EQ(r.punctuation, spelvane::punctuation_chars.data());
        EXPECT_EQ(r.sentenceend, spelvane::sentenceend_chars.data());
        tear_down(s);
    }
}

// Each definition is one parameter character followed by its text. Blanks around the parameter are
// skipped and may be missing, so "ab@" gives parameter 'a' with text "b@". A text as long as 3002
// bytes is kept whole.
TEST(InfoFile, DefinitionLinesFillTheExpansions) {
    const std::string long_text = "\\" + std::string(3000, 'x') + "@";
    std::string many = "active |100\n";
    std::vector<std::string> many_expected;
    for (int i = 0; i < 100; ++i) {
        // The parameter runs through 90 characters and then starts again, so definition 90 uses
        // '!' like definition 0. Both are expected in the result, in file order, which shows that
        // a repeated parameter does not replace the earlier one.
        const char p = static_cast<char>('!' + i % 90);
        many += std::string(1, p) + " \\" + std::to_string(i) + "@\n";
        many_expected.push_back(std::string(1, p) + "=\\" + std::to_string(i) + "@");
    }
    struct Row {
        std::string info;
        std::vector<std::string> active;  // expansions of the newest active definition
        std::vector<std::string> escape;
    };
    // The announced number is an upper limit: 3 with two lines gives two definitions, and a last
    // line "b" without text is dropped. Numbers far too large for the file do no harm, "+1" and
    // "1x" both count as 1, and a missing number gives no definitions. "escape_def 0" removes the
    // default hyphen, and a second escape_def takes the place of the first.
    const Row rows[] = {
        {"active |2\na \\|a@\n  o\t\\|o@\n", {"a=\\|a@", "o=\\|o@"}, {"-=\\-@"}},
        {"active |1\nab@", {"a=b@"}, {"-=\\-@"}},
        {"active |3\na x@\nb y@\n", {"a=x@", "b=y@"}, {"-=\\-@"}},
        {"active |3\na x@\nb", {"a=x@"}, {"-=\\-@"}},
        {"active |99999999999999\na x@\n", {"a=x@"}, {"-=\\-@"}},
        {"active |\nletter #\n", {}, {"-=\\-@"}},
        {"active |+1\na x@\n", {"a=x@"}, {"-=\\-@"}},
        {"active |1x\na x@\n", {"a=x@"}, {"-=\\-@"}},
        {"active |1\na " + long_text, {"a=" + long_text}, {"-=\\-@"}},
        {many, many_expected, {"-=\\-@"}},
        {"escape_def 2\n' \\'@\n\" \\\"@\n", {}, {"'=\\'@", "\"=\\\"@"}},
        {"escape_def 0\n", {}, {}},
        {"escape_def 1\n' x@\nescape_def 1\n` y@\n", {}, {"`=y@"}},
        {"escape_def 1000000000\n- \\-@\n' \\'@\n", {}, {"-=\\-@", "'=\\'@"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.info.substr(0, 60));
        Streams s = set_up(r.info, "");
        // True when the info text begins with "active". Those rows define '|', and the rest must
        // leave the list of active characters empty.
        if (r.info.rfind("active", 0) == 0) {
            ASSERT_NE(nullptr, spelvane::active_defs);
            EXPECT_EQ('|', spelvane::active_defs->character);
            EXPECT_EQ(Catcode::active, spelvane::catcodes['|'].catcode);
            EXPECT_EQ(r.active, expansions_of(spelvane::active_defs));
        } else {
            EXPECT_EQ(nullptr, spelvane::active_defs);
        }
        EXPECT_EQ(r.escape, expansions_of(spelvane::escape_def));
        // A new escape_def replaces the old one and is not chained to it, unlike active
        // definitions, which form a list.
        EXPECT_EQ(nullptr, spelvane::escape_def->next);
        tear_down(s);
    }
}

// A new definition goes to the front of the list and the old one for the same character stays
// behind it. A search from the front therefore meets "c=z@" for '|' before the older "a=x@".
TEST(InfoFile, TheNewestActiveDefinitionComesFirst) {
    Streams s = set_up("active |1\na x@\nactive ~1\nb y@\nactive |1\nc z@\n", "");
    std::vector<std::string> list;
    for (const spelvane::ActiveDef* d = spelvane::active_defs; d != nullptr; d = d->next)
        list.push_back(std::string(1, static_cast<char>(d->character)) + ":" +
                       expansions_of(d).at(0));
    EXPECT_EQ((std::vector<std::string>{"|:c=z@", "~:b=y@", "|:a=x@"}), list);
    tear_down(s);
}

// '#' is made a letter before the stopping point, and '*' would become one after it. The table
// must show the first change and not the second. A known keyword with no argument at the end of
// the file stops the reading without a message.
TEST(InfoFile, ReadingStopsAtEndOfFileAtCtrlZAndAtAKeywordWithoutArgument) {
    // The literals are split after \x1a because the 'b' that follows is a hexadecimal digit and
    // would be taken into the escape sequence.
    const char* infos[] = {
        "letter #\nend_of_file x\nbogus y\nletter *\n",
        "letter #\nend_of_file\n",
        "letter #\n\x1a"
        "bogus y\nletter *\n",
        "letter #\x1a"
        "bogus y\nletter *\n",
        "letter #\nletter",
        "letter #\nactive",
        "letter #\nescape_def",
        "letter #\ncapsmall",
    };
    for (const char* info : infos) {
        SCOPED_TRACE(info);
        // Tried in a child first, since an info file that was refused would end the process. The
        // set-up in the test process follows because the child's table cannot be seen from here.
        const Exit e = set_up_in_child(info);
        EXPECT_EQ(0, e.status);
        EXPECT_EQ("", e.console);
        Streams s = set_up(info, "");
        auto expected = default_table();
        expected['#'].catcode = Catcode::letter;
        expect_table(expected);
        tear_down(s);
    }
}

// These errors end the process, so they are run in a child. Keywords depend on case, so "Letter"
// is refused, and an unknown keyword is an error even without an argument, where a known one would
// just end the reading. A keyword of 1000 characters is printed whole, and a negative count is
// refused for both kinds of definition.
TEST(InfoFile, AnInvalidEntryEndsTheRunWithStatusOne) {
    const std::string long_keyword(1000, 'k');
    struct Row {
        std::string info, console;
    };
    const Row rows[] = {
        {"bogus x\nletter #\n", "\nInvalid command bogus ignored; check infofile\n\b"},
        {"Letter abc\n", "\nInvalid command Letter ignored; check infofile\n\b"},
        {"letter abc\nbogus", "\nInvalid command bogus ignored; check infofile\n\b"},
        {long_keyword + " x", "\nInvalid command " + long_keyword + " ignored; check infofile\n\b"},
        {"active |-3\na x@\n", "\nInvalid number -3 in entry active |-3; check infofile\n"},
        {"escape_def -1\n", "\nInvalid number -1 in entry escape_def -1; check infofile\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.info.substr(0, 40));
        const Exit e = set_up_in_child(r.info);
        EXPECT_EQ(1, e.status);
        EXPECT_EQ(r.console, e.console);
    }
}

// The limit is tested from both sides: 1048576 characters pass and one more is refused. In the
// third row the closing '@' is the character too many, so definition texts fall under the same
// limit. Bytes of value zero count as characters of a word, so a file of nothing else is refused
// as well.
TEST(InfoFile, AWordOfMoreThanOneMebibyteEndsTheRunWithStatusOne) {
    const std::string longest(std::size_t{1} << 20, 'a');
    struct Row { std::string info; int status; std::string console; };
    const std::string message = "\nWord of more than 1048576 characters; check infofile\n";
    const Row rows[] = {
        {"letter " + longest + "\nend_of_file\n", 0, ""},
        {"letter " + longest + "b\nend_of_file\n", 1, message},
        {"active |1\na " + longest + "@\n", 1, message},
        {std::string((std::size_t{1} << 20) + 1, '\0'), 1, message},  // /dev/zero
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.info.substr(0, 20));
        const Exit e = set_up_in_child(r.info);
        EXPECT_EQ(r.status, e.status);
        EXPECT_EQ(r.console, e.console);
    }
}

TEST(InfoFile, MemoryRunningOutEndsTheRunWithOneLine) {
    // Each allocation of the set-up fails in turn, until the set-up gets through before the
    // countdown fires: every failure ends the process with the one line and status 1.
    const std::string info =
        "skipped_command \\relax\ndelimiter_command \\quad\nskipped_environment verbatim\n"
        "capital \\AE@\ncapsmall \xc4\xe4\nactive |2\na \\|a@\no \\" +
        std::string(600, 'o') + "@\nescape_def 1\n- \\-@\n";
    // Starts at 1, since 0 means that no allocation fails.
    int n = 1;
    for (;; ++n) {
        SCOPED_TRACE(n);
        // Keeps a countdown that fires on each round from looping without end.
        ASSERT_LT(n, 1000) << "the countdown never stops firing";
        const Exit e = set_up_in_child(info, n);
        // Status 0 means that the set-up finished with the countdown still pending, so all its
        // allocations have had their turn. Status 2, an allocation failure that the set-up lived
        // through, falls to the check for 1 below and fails the test.
        if (e.status == 0) {
            EXPECT_EQ("", e.console);
            break;
        }
        EXPECT_EQ(1, e.status);
        EXPECT_EQ("\nOut of memory while reading the infofile\n", e.console);
    }
    EXPECT_GT(n, 7);  // every table and every definition needs memory
}

// The text is seven bytes long and gives five tokens before its end. The ignored carriage return
// and byte 1 give no token but still count as columns, which is why the end after "%\x01" stands
// at column 3.
TEST(Reader, TokensCarryTheirTableEntryAndTheColumnsCountEveryByte) {
    Streams s = set_up("", "a\tb\r\n%\x01");
    struct Expected {
        Catcode catcode;
        int character, column, offset;
    };
    // A line end sets the column to 0 and raises the offset, so the first byte of the next line is
    // column 1. Reading on after the end gives the end token again, though the column still grows,
    // from 3 to 4.
    const Expected tokens[] = {
        {Catcode::letter, 'a', 1, 0},    {Catcode::space, 0, 2, 0},
        {Catcode::letter, 'b', 3, 0},    {Catcode::endofline, '\n', 0, 1},
        {Catcode::comment, '%', 1, 1},   {Catcode::end_of_file, 0, 3, 1},
        {Catcode::end_of_file, 0, 4, 1},
    };
    spelvane::Token* token = &spelvane::actualtoken;
    for (const Expected& t : tokens) {
        SCOPED_TRACE(t.column);
        EXPECT_EQ(t.catcode, token->catcode);
        EXPECT_EQ(t.character, token->character);
        EXPECT_EQ(t.column, spelvane::actkolnummer);
        EXPECT_EQ(t.offset, spelvane::zeilenoffset);
        // next_token fills the token it is given and returns the same pointer, so the next round
        // finds the new values in place.
        EXPECT_EQ(token, spelvane::next_token(token));
    }
    tear_down(s);
}

TEST(Reader, WordsAreReportedAtTheirLineAndColumn) {
    expect_cases({
        {"", "first line\n  word ", {"1:1:first", "1:7:line", "2:3:word"}, "", ""},
        {"", "\tword ", {"1:2:word"}, "", ""},
        {"", "ab\r\ncd\r\n", {"1:1:ab", "2:1:cd"}, "", ""},
        {"", "\r\rword ", {"1:3:word"}, "", ""},
        {"", "one\n\n\nword\n", {"1:1:one", "4:1:word"}, "", ""},
        {"", "%one\n%two\nword ", {"3:1:word"}, "", ""},
        {"", "first last", {"1:1:first"}, "", ""},
        {"ignored #", "x#yz ", {"1:1:xyz"}, "", ""},
        {"endofline |", "ab|cd\nef ", {"1:1:ab", "1:4:cd", "2:1:ef"}, "", ""},
        {"", std::string(65535, ' ') + "word ", {"1:65536:word"}, "", ""},
    });
}

// Commands, braces and a carriage return inside a comment have no effect, while Ctrl-Z and byte 0
// end the text there too. An added end-of-line character closes the comment on the same line: '%',
// 26 letters and '|' fill 28 columns, so "cd" starts at 29. The comments of 70000 bytes have to be
// followed beyond one filling of the reader's buffer.
TEST(Reader, ACommentRunsToTheNextEndOfLineOrTheEndOfTheText) {
    expect_cases({
        {"", "%a\\b{c}\r\td\n  word ", {"2:3:word"}, "", ""},
        {"endofline |", "%ab|cd ef\ngh ", {"1:5:cd", "1:8:ef", "2:1:gh"}, "", ""},
        // the end found sixteen bytes at a time, and byte by byte among many end characters
        {"endofline |",
         "%abcdefghijklmnopqrstuvwxyz|cd ef\ngh ",
         {"1:29:cd", "1:32:ef", "2:1:gh"},
         "",
         ""},
        {"endofline |\nendofline !\nendofline &\nendofline +\nendofline ;\nendofline :\n"
         "endofline =\nendofline <\nendofline >\nendofline ?\nendofline @\nendofline *\n"
         "endofline (\nendofline )\nendofline [\nendofline ]\nendofline ,\nendofline .\n",
         "%abcdefghijklmnopqrstuvwxyz|cd ef\ngh ",
         {"1:29:cd", "1:32:ef", "2:1:gh"},
         "",
         ""},
        {"", "ab %x\x1a\nef gh ", {"1:1:ab"}, "", ""},
        {"", "ab %x\0\nef gh "s, {"1:1:ab"}, "", ""},
        {"", "%" + std::string(70000, 'x') + "\nab cd ", {"2:1:ab", "2:4:cd"}, "", ""},
        {"", "ab %" + std::string(70000, 'x'), {"1:1:ab"}, "", ""},
    });
}

TEST(Reader, PositionsBeyondThirtyOneBitsDoNotWrap) {
    Streams s = set_up("", " first\nsecond ");
    // The blank before "first" has been read: the reader stands just before 2^31 columns and
    // 2^31 - 1 line ends have gone by unfolded.
    spelvane::actkolnummer = 2147483647;
    spelvane::zeilenoffset = 2147483647;
    int new_sentence = 0;
    // A report of its own, so that the lines compared are just those written in this loop.
    std::FILE* report = std::tmpfile();
    spelvane::report_begin(nullptr);
    for (int i = 0; i < 2; ++i) {
        const char* word = spelvane::next_word(&new_sentence);
        ASSERT_NE(nullptr, word);
        spelvane::report_line(report, spelvane::zeilennummer, spelvane::kolonnennummer, "%s",
                              word);
    }
    EXPECT_EQ("2147483648:2147483648:first\n2147483649:1:second\n", contents_of(report));
    std::fclose(report);
    tear_down(s);
}

// The end mark does not close a word that is still open: "cd" is handed out when a blank stands
// before the mark and lost when the mark follows it directly, as at the real end of a text. The s
// suffix keeps the bytes after \0, at which a plain C string would stop.
TEST(Reader, CtrlZAndByteZeroEndTheText) {
    expect_cases({
        {"", "ab cd \x1a"s + "ef gh ", {"1:1:ab", "1:4:cd"}, "", ""},
        {"", "ab cd\x1a"s + "ef gh ", {"1:1:ab"}, "", ""},
        {"", "ab cd \0ef gh "s, {"1:1:ab", "1:4:cd"}, "", ""},
    });
}

TEST(Reader, AReadErrorIsNotTheEndOfTheText) {
    // On Linux a directory can be opened for reading, but reading from it fails, which gives a
    // read error without any special device.
    std::FILE* directory = std::fopen("/tmp", "r");
    ASSERT_NE(nullptr, directory);
    std::FILE* info = file_with("");
    std::FILE* report = std::tmpfile();
    spelvane::init_parser(info, directory, report);
    int new_sentence = 0;
    // next_word gives null for a read error just as for the end of the text, so a caller has to
    // ask parser_read_error to tell them apart.
    EXPECT_EQ(nullptr, spelvane::next_word(&new_sentence));
    EXPECT_EQ(1, spelvane::parser_read_error());
    spelvane::exit_parser();
    std::fclose(directory);
    std::fclose(info);
    std::fclose(report);

    // The second half is the counterpart: an ordinary text read to its end leaves no error, and
    // the error of the scanner before it has not been carried over.
    Streams s = set_up("", "ab cd");
    while (spelvane::next_word(&new_sentence) != nullptr) {
    }
    EXPECT_EQ(0, spelvane::parser_read_error());
    tear_down(s);
}

// A word joined from pieces is reported where its last piece begins: in "un{der}line" that is the
// 'l' at column 8, and after a comment it is the next line. Words of one letter are not handed
// out, and the alignment tab does separate words, so "x&y ab" gives just "ab".
TEST(Words, BracesMathAndCommentsDoNotEndAWord) {
    expect_cases({
        {"", "un{der}line ", {"1:8:underline"}, "", ""},
        {"", "under$line ", {"1:7:underline"}, "", ""},
        {"", "under%x\nline ", {"2:1:underline"}, "", ""},
        {"", "a I ok ", {"1:5:ok"}, "", ""},
        {"", "I am\n", {"1:3:am"}, "", ""},
        {"", "word.", {"1:1:word"}, "", ""},
        {"", "x&y ab\n", {"1:5:ab"}, "", ""},
    });
}

// After a message the scan goes on with the stack reset, so "foo}bar" still gives its word. The
// message carries the position of the last word, or column 0 when there has been none. The limit
// lies at 97 open braces: with "ab}" after them nothing is reported, with "ab" and a blank the
// stack overflows, and 98 overflow before the word.
TEST(Words, StackUnderflowAndOverflowResetTheStack) {
    expect_cases({
        {"", "foo}bar ", {"1:5:foobar"}, "1:1:stack underflow\n", ""},
        {"", "ab\n}}cd ", {"1:1:ab", "2:3:cd"}, "2:1:stack underflow\n2:1:stack underflow\n", ""},
        // The line end after the brace is read with it: the message names the next line.
        {"", "ab }\ncd ", {"1:1:ab", "2:1:cd"}, "2:1:stack underflow\n", ""},
        {"", "ab\n\n}%x\n}\ncd ", {"1:1:ab", "5:1:cd"},
         "3:1:stack underflow\n5:1:stack underflow\n", ""},
        {"", std::string(97, '{') + "\n\nab ", {"3:1:ab"}, "2:0:stack overflow\n", ""},
        {"", std::string(97, '{') + "ab} ", {"1:98:ab"}, "", ""},
        {"", std::string(97, '{') + "ab ", {"1:98:ab"}, "1:98:stack overflow\n", ""},
        {"", std::string(98, '{') + "ab ", {"1:99:ab"}, "1:0:stack overflow\n", ""},
        {"",
         "xy " + std::string(97, '{') + " ab ",
         {"1:1:xy", "1:102:ab"},
         "1:1:stack overflow\n",
         ""},
    });
}

// A run of plain letters is split without a message: 1030 letters give 1021 and then 9, starting
// at column 1022. The console line appears when a joined piece or a command no longer fits, as
// with "{bc}" after a full word.
TEST(Words, LongWordsAreCutAt1021Characters) {
    const std::string a1021(1021, 'a');
    std::string forms = "ab";
    for (int i = 0; i < 300; ++i) forms += "\\ss";
    forms += " cd ";
    std::string first = "ab";
    // Adds up to the limit: 2 letters, 254 commands of 4 characters with their '@', and one more
    // command of 3 make 2 + 1016 + 3 = 1021. The '@' of command 255 no longer fits and is dropped.
    for (int i = 0; i < 254; ++i) first += "\\ss@";
    first += "\\ss";
    std::string second;
    // The 45 commands left of the 300 start the second word. The blank after the last one ends its
    // name and not the word, so "cd" is joined on; it stands at 2 + 900 + 1 + 1 = 904, the column
    // reported.
    for (int i = 0; i < 45; ++i) second += "\\ss@";
    second += "cd";
    expect_cases({
        {"", std::string(1030, 'a') + " ", {"1:1:" + a1021, "1:1022:aaaaaaaaa"}, "", ""},
        {"", a1021 + " b ", {"1:1:" + a1021}, "", ""},
        {"", a1021 + "{bc} ", {"1:1:" + a1021, "1:1023:bc"}, "", "1:1:wortoverflow\n"},
        {"", forms, {"1:1:" + first, "1:904:" + second}, "", "1:1:wortoverflow\n"},
    });
}

TEST(Words, LetterRunsOfAnyLengthAndLetterSet) {
    // Runs of letters are measured many bytes at a time where the letters make a few ranges
    // of codes: words of every length about such a step, the codes beside the ranges, letters
    // of the info file's own, so many that the runs go byte by byte, and a word across the end
    // of the reader's buffer. The blanks after each text let every run be measured so.
    const std::string a15(15, 'a'), b16(16, 'b'), c17(17, 'c'), d33(33, 'd'), end(32, ' ');
    // The first text puts '@', '[', '`' and '{' beside the letters, the codes directly before and
    // after A to Z and a to z, where a range check that is off by one would show. The last one
    // begins at column 65531, so that the word runs across the end of the buffer.
    expect_cases({
        {"", "AZaz@BYby[Cc`Dd{e}f" + end, {"1:1:AZaz", "1:6:BYby", "1:11:Cc", "1:19:Ddef"}, "", ""},
        {"", a15 + " " + b16 + " " + c17 + " " + d33 + end,
         {"1:1:" + a15, "1:17:" + b16, "1:34:" + c17, "1:52:" + d33}, "", ""},
        {"letter 0123456789", "ab12cd34efgh5678ijkl90 x" + end, {"1:1:ab12cd34efgh5678ijkl90"}, "", ""},
        {"letter !#'*/<>", "a!b#c'd*e/f<g>hijklmnopqrstuvwxyz x" + end,
         {"1:1:a!b#c'd*e/f<g>hijklmnopqrstuvwxyz"}, "", ""},
        {"", std::string(65530, ' ') + "abcdefghijklmnopqrstuvwxyz" + end,
         {"1:65531:abcdefghijklmnopqrstuvwxyz"}, "", ""},
    });
}

TEST(Punctuation, MarksBlanksAndSentenceEnds) {
    // The capital-letter check on the words after a sentence end is the driver's; here the
    // words before which the scanner raised the flag.
    struct Row {
        std::string info;
        std::string text;
        std::vector<std::string> words;
        std::string report;
        std::vector<std::string> sentence_starts;
    };
    const Row rows[] = {
        {"", "It is 3.14 now\n", {"1:1:It", "1:4:is", "1:12:now"}, "", {}},
        {"", "Fig. 3 shows\n", {"1:1:Fig", "1:8:shows"}, "", {"shows"}},
        {"", "The end.Next\n", {"1:1:The", "1:5:end", "1:9:Next"},
         "1:9:missing space after .\n", {"Next"}},
        {"", "The end. next\n", {"1:1:The", "1:5:end", "1:10:next"}, "", {"next"}},
        {"", "See e.g. the\n", {"1:1:See", "1:10:the"}, "1:7:missing space after .\n", {"the"}},
        {"", "Some word , next\n", {"1:1:Some", "1:6:word", "1:13:next"},
         "1:11:extra space before ,\n", {}},
        {"", "Yes?! No\n", {"1:1:Yes", "1:7:No"}, "1:5:missing space after ?\n", {"No"}},
        {"", "Word\n. Next\n", {"1:1:Word", "2:3:Next"}, "2:1:extra space before .\n", {"Next"}},
        {"", "A {x.} B.&C. 1.2 end\n", {"1:18:end"}, "", {"end"}},
        {"", "Done.", {"1:1:Done"}, "", {}},
        {"", "Ab.%x\nCd", {"1:1:Ab"}, "1:4:missing space after .\n", {}},
        {"", "Ab.%x\nCd ", {"1:1:Ab", "2:1:Cd"}, "1:4:missing space after .\n", {"Cd"}},
        {"", "low start\n", {"1:1:low", "1:5:start"}, "", {}},
        {"other \x01", "Word\x01next \x01more ", {"1:1:Word", "1:6:next", "1:12:more"}, "", {}},
        {"punctuation ?\nsentenceend !", "Yes? no! Ok\n", {"1:1:Yes", "1:6:no", "1:10:Ok"}, "",
         {}},
        {"punctuation ?!\nsentenceend !", "Yes? no! Ok\n", {"1:1:Yes", "1:6:no", "1:10:Ok"}, "",
         {"Ok"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("info '" + r.info + "', text '" + r.text + "'");
        const Scan out = scan(r.info, r.text);
        EXPECT_EQ(r.words, out.words);
        EXPECT_EQ(r.report, out.report);
        EXPECT_EQ(r.sentence_starts, out.sentence_starts);
        EXPECT_EQ("", out.console);
    }
}

TEST(Punctuation, NothingIsCheckedWithoutThePunctuationFlag) {
    // Even "end.Next" still gives two words here, so the splitting at a period does not depend on
    // the checks.
    const Scan out = scan("", "The end.Next and. so , on\n", 0);
    EXPECT_EQ((std::vector<std::string>{"1:1:The", "1:5:end", "1:9:Next", "1:14:and", "1:19:so",
                                        "1:24:on"}),
              out.words);
    EXPECT_EQ("", out.report);
    EXPECT_EQ(std::vector<std::string>{}, out.sentence_starts);
}

// Digits before the word are passed over, so "12Word" has a capital and "123" has none. A null or
// empty word gives 0. A word such as "\AE@rzte" passes if the capital list holds its beginning up
// to the '@', and "\{AT", which has no '@', if the list holds it whole. A capsmall pair makes its
// first byte count as a capital without an entry in that list.
TEST(Punctuation, CheckFirstCharLooksForACapitalOrAWeirdCapital) {
    struct Row {
        std::string info;
        const char* word;
        int result;
    };
    const Row rows[] = {
        {"", "Word", 1},
        {"", "word", 0},
        {"", "12Word", 1},
        {"", "123", 0},
        {"", "", 0},
        {"", nullptr, 0},
        {"capital \\AE@", "\\AE@rzte", 1},
        {"", "\\AE@rzte", 0},
        {"capital \\AE@", "\\{AT", 0},
        {"capital \\{AT", "\\{AT", 1},
        {"letter \xe9",
         "\xe9"
         "cole",
         0},
        {"letter \xe9\ncapital \xe9"
         "cole",
         "\xe9"
         "cole",
         1},
        {"letter \xe9\ncapital \xe9@", "\xe9@cole", 1},
        {"capsmall \xc9\xe9\nletter \xc9",
         "\xc9"
         "cole",
         1},
    };
    for (const Row& r : rows) {
        // The null row needs the replacement text, because a std::string must not be built from a
        // null pointer.
        SCOPED_TRACE(r.info + " / " + (r.word != nullptr ? r.word : "null"));
        Streams s = set_up(r.info, "");
        EXPECT_EQ(r.result, spelvane::check_first_char(r.word));
        tear_down(s);
    }
}

const std::string lists =
    "skipped_command \\relax\ndelimiter_command \\quad\nskipped_environment verbatim\n"
    "skipped_environment name\n";

// A command of letters inside a word is closed with '@', which takes the place of the blank after
// its name: "Stra\ss e" becomes "Stra\ss@e". A command of one other character, as in "AT\&T", gets
// none. Skipped commands vanish and the word goes on, so "fo\relax o" gives "foo" at column 10,
// while delimiter commands and a double backslash end the word. A name is cut after 255 letters.
TEST(Commands, ControlSequencesInAndBetweenWords) {
    expect_cases({
        {lists, "Stra\\ss e ", {"1:9:Stra\\ss@e"}, "", ""},
        {lists, "a \\ss b\n", {}, "", ""},
        {lists, "one\\\\two ", {"1:1:one", "1:6:two"}, "", ""},
        {lists, "word\\ next ", {"1:1:word", "1:7:next"}, "", ""},
        {lists, "AT\\&T ", {"1:5:AT\\&T"}, "", ""},
        {lists, "word\\quad next ", {"1:1:word", "1:11:next"}, "", ""},
        {lists, "fo\\relax o ", {"1:10:foo"}, "", ""},
        {lists, "Word\\relax. ", {"1:1:Word"}, "1:11:extra space before .\n", ""},
        {lists, "\\item Text ", {"1:7:\\item@Text"}, "", ""},
        {lists, "\\item\nText ", {"2:1:Text"}, "", ""},
        {lists,
         "x\\" + std::string(300, 'n') + " y ",
         {"1:304:x\\" + std::string(255, 'n') + "@y"},
         "",
         ""},
        // a name that the reader's buffer cuts in two
        {lists,
         std::string(65530, ' ') + "x\\" + std::string(20, 'n') + "q y ",
         {"1:65555:x\\" + std::string(20, 'n') + "q@y"},
         "",
         ""},
        {lists, "ab\\$c\\{d\\}e ", {"1:11:ab\\$c\\{d\\}e"}, "", ""},
    });
}

TEST(Commands, EnvironmentsAndSkippedEnvironments) {
    expect_cases({
        {lists,
         "Hi\n\\begin{verbatim}\nfoo \\end{verbatimx} . ,\n\\end {verbatim} x.y\n"
         "\\\\end{verbatim}\nafter ",
         {"1:1:Hi", "6:1:after"},
         "",
         ""},
        {lists,
         "{\\begin{verbatim*}a. b\\end{verbatimx}\\end {verbatim*}\\end{verbatim*}} after\n",
         {"1:71:after"},
         "",
         ""},
        {lists, "\\begin{itemize}\nSome text\n\\end{itemize}\n", {"2:1:Some", "2:6:text"}, "", ""},
        {lists, "foo\\begin{center}bar ", {"1:18:foo\\bar"}, "", ""},
        {lists, "\\begin {itemize} ", {"1:9:itemize"}, "", ""},
        {lists, "\\begin[opt]{name} skipped \\end{name} word ", {"1:38:word"}, "", ""},
        {lists, "\\begin{itemize*}ab\\end{itemize*}cd ", {"1:33:\\ab\\cd"}, "", ""},
        {lists, "\\begin%c\n{verbatim} x \\end{verbatim} yz ", {"2:29:yz"}, "", ""},
        {lists + "endofline |", "\\begin{verbatim}\n\\end{verbatim}%x|cd ", {"1:18:\\cd"}, "", ""},
        {lists, "\\begin{verbatim} x", {}, "", ""},
        {lists, "\\begin[opt", {}, "", ""},
        {lists, "ab \\end{foo", {"1:1:ab"}, "", ""},
    });
}

// The backslash goes into the word on its own line and still acts on the next one. There "def" is
// read as a command name and gives no word, and "relax" is found in the skipped list, while "-ab"
// goes through the default escape definition and becomes "\-@ab".
TEST(Commands, AnEscapeAtTheEndOfALine) {
    expect_cases({
        {lists, "xy\\\ndef\nnext ", {"1:1:xy\\", "3:1:next"}, "", ""},
        {lists, "xy\\\nrelax foo ", {"1:1:xy\\", "2:7:foo"}, "", "2:1:wortunderflow\n"},
        {lists, "x\\\nab ", {}, "", ""},
        {lists, "xy\\\n-ab ", {"1:1:xy\\", "2:2:\\-@ab"}, "", ""},
    });
}

// Makes '|' active with two parameters, 'a' and 'o'. Tests add further entries behind it, so it
// has to end with a newline.
const std::string umlaut = "active |2\na \\|a@\no \\|o@\n";

// The skipped and delimiter lists come before the definition: with "\-" in one of them the hyphen
// joins or splits the word and its expansion does not appear. A defined command ends in '@' and an
// undefined one is kept as written, so "caf\'e" changes with its definition. An own escape_def
// drops the default hyphen, and "\-" then stays without '@'. A word made of expansions alone has
// column 0.
TEST(Active, EscapeDefinitions) {
    expect_cases({
        {"", "Hyphen\\-ation ", {"1:9:Hyphen\\-@ation"}, "", ""},
        {"skipped_command \\-", "Hyphen\\-ation ", {"1:9:Hyphenation"}, "", ""},
        {"delimiter_command \\-", "Hyphen\\-ation ", {"1:1:Hyphen", "1:9:ation"}, "", ""},
        {"", "caf\\'e ", {"1:6:caf\\'e"}, "", ""},
        {"escape_def 1\n' \\'@\n",
         "caf\\'e Hyphen\\-ation ",
         {"1:6:caf\\'@e", "1:16:Hyphen\\-ation"},
         "",
         ""},
        {"escape_def 0\n", "Hyphen\\-ation ", {"1:9:Hyphen\\-ation"}, "", ""},
        {"", "\\-\\- ", {"1:0:\\-@\\-@"}, "", ""},
    });
}

// The byte after an active character is used up as its parameter even when it is unknown. In
// "word| next" that byte is the blank, so the two words become one. Of two definitions for '|' the
// newer one is used, and an expansion can be listed as a delimiter or skipped command like any
// other. Byte 1 made active is passed over without a message.
TEST(Active, ActiveCharactersAndTheirParameters) {
    expect_cases({
        {umlaut, "M|archen ", {"1:4:M\\|a@rchen"}, "", ""},
        {umlaut, "M|xrchen ", {"1:4:Mrchen"}, "1:4:active  | with unknown parameter x\n", ""},
        {umlaut, "word| next ", {"1:7:wordnext"}, "1:7:active  | with unknown parameter  \n", ""},
        {umlaut, "|a|o ", {"1:0:\\|a@\\|o@"}, "", ""},
        {umlaut + "active |1\na \\new@\n", "M|a ", {"1:1:M\\new@"}, "", ""},
        {umlaut + "delimiter_command \\|o", "ab|ocd ", {"1:1:ab", "1:5:cd"}, "", ""},
        {umlaut + "skipped_command \\|o", "ab|ocd ", {"1:5:abcd"}, "", ""},
        {"active \x01"
         "1\na x@\n",
         "ab\x01"
         "cd ",
         {"1:4:abcd"},
         "",
         ""},
    });
}

// 'x' and 255 expansions of 4 characters make exactly 1021, so the cut falls between two
// expansions. The other 45 form a second word of 180 characters. No new run of letters has begun
// by then, so both words are reported at 1:1.
TEST(Active, ExpansionsThatDoNotFitAreCut) {
    std::string text = "x";
    std::string whole = "x";
    for (int i = 0; i < 300; ++i) {
        text += "|a";
        whole += "\\|a@";
    }
    expect_cases({{umlaut,
                   text + " ",
                   {"1:1:" + whole.substr(0, 1021), "1:1:" + whole.substr(1021)},
                   "",
                   "1:1:wortoverflow\n"}});
}

}  // namespace
