// Tests of the info file and the scanner's set-up: its entries, tables, limits and failures.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "report.h"
#include "scan_util.h"
#include "status.h"

using namespace std::string_literals;
using namespace scan_util;

namespace {

// What a forked set-up leaves behind. Tests compare status with the spelvane::Status values, and 2
// marks a set-up that went on after a failed allocation.
struct Exit {
    int status;  // -1 when the child did not exit normally
    std::string console;
};

// Sets the scanner up in a child process with the n-th allocation failing (0: none). The
// child exits with 0 when init_parser returns and the countdown, if any, never fired, with 2
// when init_parser returns although an allocation failed.
Exit set_up_in_child(std::string_view info, int failing_allocation = 0) {
    // The temporary file is opened before the fork so that both processes share it: the child
    // writes its standard output there and the parent reads it after the child has ended.
    std::FILE* console = std::tmpfile();
    // Text still buffered here would be copied into the child by fork and flushed into the
    // captured console a second time.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fileno(console), 1);
        Streams s = streams_for(info, "");
        // The countdown starts after the streams exist, so the n-th allocation is counted from the
        // beginning of init_parser and not from the test's own preparations.
        spelvane::heap_fail_allocation(failing_allocation);
        spelvane::init_parser(*s.scanner, s.info, s.text, s.report);
        // The countdown must be read before the next line resets it. With a count of 3, a pending
        // value of 0 means the third allocation was reached and failed, yet init_parser returned.
        const bool fired = failing_allocation > 0 && spelvane::heap_failure_pending() == 0;
        spelvane::heap_fail_allocation(0);
        tear_down(s);
        // _exit does not flush stdio buffers, so without this the console text would be lost.
        // _exit is used so that the child does not run the exit handlers it inherited from the
        // test process.
        std::fflush(stdout);
        _exit(fired ? 2 : 0);
    }
    int status = 0;
    // Waiting comes before reading the file, since the child may still be writing to it.
    waitpid(pid, &status, 0);
    Exit e{WIFEXITED(status) ? WEXITSTATUS(status) : -1, contents_of(console)};
    std::fclose(console);
    return e;
}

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
    // Command entries drop their first character, whatever it is: \relax is stored as relax, xfoo
    // as foo, and a lone backslash as the empty word, which is then found. Environments and
    // capitals are stored whole, so \AE@ is found only with its backslash.
    const Row rows[] = {
        {s.scanner->skipped_com, "relax", 1},    {s.scanner->skipped_com, "\\relax", 0},
        {s.scanner->skipped_com, "foo", 1},      {s.scanner->skipped_com, "", 1},
        {s.scanner->delimiter_com, "quad", 1},   {s.scanner->delimiter_com, "relax", 0},
        {s.scanner->skipped_env, "verbatim", 1}, {s.scanner->weird_capital, "\\AE@", 1},
        {s.scanner->weird_capital, "AE@", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.word);
        EXPECT_EQ(r.found, spelvane::library_find_entry(r.list, r.word));
    }
    tear_down(s);
}

TEST(InfoFile, CharacterSetsTakeTheWholeArgument) {
    std::string long_set;
    // Codes 33 to 126 give 94 different printable characters.
    for (int c = 33; c < 127; ++c) long_set += static_cast<char>(c);
    struct Row {
        std::string info, punctuation, sentenceend;
    };
    // A set keeps the first occurrence of each character, so three copies of the 94 characters
    // shrink to one, and .:.: to .: alone. A set without an entry keeps its default, and a second
    // entry for the same set replaces the first: ab followed by c leaves c.
    const Row rows[] = {
        {"punctuation .,\nsentenceend !", ".,", "!"},
        {"punctuation " + long_set + long_set + long_set, long_set, ".!?"},
        {"sentenceend .:.:.:.:.:.:.:.:.:.:.:.:.:.:", ".,:;!?", ".:"},
        {"punctuation ab\npunctuation c", "c", ".!?"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.info);
        Streams s = set_up(r.info, "");
        EXPECT_EQ(r.punctuation, s.scanner->punctuation_chars.data());
        EXPECT_EQ(r.sentenceend, s.scanner->sentenceend_chars.data());
        tear_down(s);
    }
}

TEST(InfoFile, DefinitionLinesFillTheExpansions) {
    const std::string long_text = "\\" + std::string(3000, 'x') + "@";
    std::string many = "active |100\n";
    std::vector<std::string> many_expected;
    for (int i = 0; i < 100; ++i) {
        const char p = static_cast<char>('!' + i % 90);
        many += std::string(1, p) + " \\" + std::to_string(i) + "@\n";
        many_expected.push_back(std::string(1, p) + "=\\" + std::to_string(i) + "@");
    }
    struct Row {
        std::string info;
        std::vector<std::string> active;  // expansions of the newest active definition
        std::vector<std::string> escape;
    };
    // The count is an upper bound: reading also stops at the end of the file, and a parameter
    // without an expansion, like the last b, is dropped. Blanks around a parameter are optional,
    // so ab@ defines a as b@. A missing count means no definitions, leaving the next line to be
    // read as an entry; +1 and 1x count as 1. Without an escape_def entry the default \-@ stays,
    // while escape_def 0 empties it.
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
        if (r.info.rfind("active", 0) == 0) {
            // ASSERT stops the test here, because the following checks dereference the pointer.
            ASSERT_NE(nullptr, s.scanner->active_defs);
            EXPECT_EQ('|', s.scanner->active_defs->character);
            EXPECT_EQ(Catcode::active, s.scanner->catcodes['|'].catcode);
            EXPECT_EQ(r.active, expansions_of(s.scanner->active_defs));
        } else {
            EXPECT_EQ(nullptr, s.scanner->active_defs);
        }
        EXPECT_EQ(r.escape, expansions_of(s.scanner->escape_def));
        // A second escape_def replaces the first, so this list has one element, whereas active
        // definitions are chained.
        EXPECT_EQ(nullptr, s.scanner->escape_def->next);
        tear_down(s);
    }
}

TEST(InfoFile, TheNewestActiveDefinitionComesFirst) {
    Streams s = set_up("active |1\na x@\nactive ~1\nb y@\nactive |1\nc z@\n", "");
    std::vector<std::string> list;
    for (const spelvane::ActiveDef* d = s.scanner->active_defs; d != nullptr; d = d->next)
        list.push_back(std::string(1, static_cast<char>(d->character)) + ":" +
                       expansions_of(d).at(0));
    // The later definition for | does not remove the earlier one: it goes to the head of the list
    // and the old one stays at the end.
    EXPECT_EQ((std::vector<std::string>{"|:c=z@", "~:b=y@", "|:a=x@"}), list);
    tear_down(s);
}

TEST(InfoFile, ReadingStopsAtEndOfFileAtCtrlZAndAtAKeywordWithoutArgument) {
    // Whatever follows the stop would show if it were read: bogus is an invalid entry and letter *
    // changes a category. The literals are split after \x1a because the b of bogus would otherwise
    // count as another hexadecimal digit.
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
        // The child comes first because an invalid entry ends the whole process; the set-up is
        // then repeated here, where its tables can be inspected.
        const Exit e = set_up_in_child(info);
        EXPECT_EQ(spelvane::Status::success, e.status);
        EXPECT_EQ("", e.console);
        Streams s = set_up(info, "");
        // Comparing the whole table with the defaults plus # also proves that * was left alone.
        auto expected = default_table();
        expected['#'].catcode = Catcode::letter;
        expect_table(*s.scanner, expected);
        tear_down(s);
    }
}

TEST(InfoFile, AnInvalidEntryEndsTheRunWithStatusOne) {
    const std::string long_keyword(1000, 'k');
    struct Row {
        std::string info, console;
    };
    // Keywords are case-sensitive, and an unknown one is invalid even at the end of the file
    // without an argument, where a known one is silently ignored. Only the message for unknown
    // keywords ends in a backspace; the one for a negative count quotes the entry up to the
    // number.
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
        EXPECT_EQ(spelvane::Status::info_file_error, e.status);
        EXPECT_EQ(r.console, e.console);
    }
}

TEST(InfoFile, AWordOfMoreThanOneMebibyteEndsTheRunWithStatusOne) {
    const std::string longest(std::size_t{1} << 20, 'a');
    struct Row {
        std::string info;
        int status;
        std::string console;
    };
    const std::string message = "\nWord of more than 1048576 characters; check infofile\n";
    // The limit is inclusive: 1048576 characters pass and one more fails. It holds for expansions
    // too, where the closing @ makes the third row one too long. Zero bytes do not separate words,
    // so a stream of them runs into the limit as well.
    const Row rows[] = {
        {"letter " + longest + "\nend_of_file\n", spelvane::Status::success, ""},
        {"letter " + longest + "b\nend_of_file\n", spelvane::Status::info_file_error, message},
        {"active |1\na " + longest + "@\n", spelvane::Status::info_file_error, message},
        {std::string((std::size_t{1} << 20) + 1, '\0'), spelvane::Status::info_file_error,
         message},  // /dev/zero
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
    // Counting starts at 1 because 0 would switch the failure off.
    int n = 1;
    for (;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 1000) << "the countdown never stops firing";
        const Exit e = set_up_in_child(info, n);
        // Success means that the countdown did not fire. A child that swallowed a failed
        // allocation exits with 2 and is caught by the status check below.
        if (e.status == spelvane::Status::success) {
            EXPECT_EQ("", e.console);
            break;
        }
        EXPECT_EQ(spelvane::Status::info_file_error, e.status);
        EXPECT_EQ("\nOut of memory while reading the infofile\n", e.console);
    }
    // If the set-up makes k allocations, the loop ends at n = k + 1, so this asks for at least
    // seven, as many as the info text has entries.
    EXPECT_GT(n, 7);  // every table and every definition needs memory
}

TEST(InfoFile, TheLatexLayerIsOnOnlyWithOneOfItsKeywords) {
    struct Row {
        std::string info;
        bool on;
    };
    const Row rows[] = {
        {"", false},
        {"skipped_command \\relax\nactive |1\na \\|a@\ncapsmall \xc4\xe4\n", false},
        {"skipped_math yes\n", true},
        {"letter #\nabbreviation e.g.\n", true},
        {"skipped_math", false},  // a keyword without its argument does nothing
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.info);
        Streams s = set_up(r.info, "");
        EXPECT_EQ(r.on, s.scanner->latex.on);
        // The table of argument commands exists exactly when the layer is on, even if the keyword
        // that turned it on, such as skipped_math, puts no command into it.
        EXPECT_EQ(r.on, s.scanner->latex.argument_com != nullptr);
        tear_down(s);
    }
}

TEST(InfoFile, ASecondSetUpForgetsEverythingOfTheFirst) {
    // The first text is left in the middle of a group, an argument and math, with LaTeX
    // keywords, an active character and a changed category; the second set-up on the same
    // scanner then scans like a fresh one.
    const std::string first_info =
        "skipped_math yes\ncommand_arguments \\footnote:P\nletter #\nactive |1\na \\|a@\n"
        "punctuation ;\n";
    const std::string second_info = "skipped_command \\relax\n";
    // Leftovers would change this scan: | would expand with a, # would be a letter, $x$ would be
    // passed over as math, and the comma would not count as punctuation.
    const std::string second_text = "Ein |a# Wort\\relax{} {Text} $x$ here. next, y ;z\n";
    Console console = begin_console();
    Streams s = set_up(first_info, "{ab \\footnote{cd $e ef");
    int new_sentence = 0;
    // Reading one word takes the scanner past the opening brace, so there is state for the second
    // set-up to forget.
    EXPECT_NE(nullptr, spelvane::next_word(*s.scanner, &new_sentence));
    std::fclose(s.info);
    std::fclose(s.text);
    s.info = file_with(second_info);
    s.text = file_with(second_text);
    std::FILE* report = std::tmpfile();
    // init_parser runs again on the scanner in use, with no tear_down in between. A report file of
    // its own keeps messages about the first text out of the comparison.
    spelvane::init_parser(*s.scanner, s.info, s.text, report);
    Scan again;
    new_sentence = 0;
    while (char* word = spelvane::next_word(*s.scanner, &new_sentence))
        take_word(again, *s.scanner, word, new_sentence);
    end_console(console);
    // The report is read before fclose, which deletes a temporary file.
    again.report = contents_of(report);
    std::fclose(report);
    tear_down(s);
    const Scan fresh = scan(second_info, second_text);
    EXPECT_EQ(fresh.words, again.words);
    EXPECT_EQ(fresh.sentence_starts, again.sentence_starts);
    EXPECT_EQ(fresh.report, again.report);
    // Two empty reports would also be equal, so this makes sure that the comparison above had
    // something to compare.
    EXPECT_FALSE(fresh.report.empty());
}

}  // namespace
