// Tests of the character reader: tokens, columns, line ends, the end of the text, read errors,
// and the marks of the first stage against reading every byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "masks.h"
#include "report.h"
#include "scan_util.h"

using namespace std::string_literals;
using namespace scan_util;

namespace {

TEST(Reader, TokensCarryTheirTableEntryAndTheColumnsCountEveryByte) {
    Streams s = set_up("", "a\tb\r\n%\x01");
    struct Expected {
        Catcode catcode;
        int character, column, offset;
    };
    const Expected tokens[] = {
        {Catcode::letter, 'a', 1, 0},    {Catcode::space, 0, 2, 0},
        {Catcode::letter, 'b', 3, 0},    {Catcode::endofline, '\n', 0, 1},
        {Catcode::comment, '%', 1, 1},   {Catcode::end_of_file, 0, 3, 1},
        {Catcode::end_of_file, 0, 4, 1},
    };
    spelvane::Token* token = &s.scanner->actualtoken;
    for (const Expected& t : tokens) {
        SCOPED_TRACE(t.column);
        EXPECT_EQ(t.catcode, token->catcode);
        EXPECT_EQ(t.character, token->character);
        EXPECT_EQ(t.column, s.scanner->actkolnummer);
        EXPECT_EQ(t.offset, s.scanner->zeilenoffset);
        EXPECT_EQ(token, spelvane::next_token(*s.scanner, token));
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
    s.scanner->actkolnummer = 2147483647;
    s.scanner->zeilenoffset = 2147483647;
    int new_sentence = 0;
    std::FILE* report = std::tmpfile();
    spelvane::Report lines{};
    for (int i = 0; i < 2; ++i) {
        const char* word = spelvane::next_word(*s.scanner, &new_sentence);
        ASSERT_NE(nullptr, word);
        spelvane::report_line(lines, report, s.scanner->zeilennummer, s.scanner->kolonnennummer,
                              "%s", word);
    }
    EXPECT_EQ("2147483648:2147483648:first\n2147483649:1:second\n", contents_of(report));
    std::fclose(report);
    tear_down(s);
}

TEST(Reader, CtrlZAndByteZeroEndTheText) {
    expect_cases({
        {"", "ab cd \x1a"s + "ef gh ", {"1:1:ab", "1:4:cd"}, "", ""},
        {"", "ab cd\x1a"s + "ef gh ", {"1:1:ab"}, "", ""},
        {"", "ab cd \0ef gh "s, {"1:1:ab", "1:4:cd"}, "", ""},
    });
}

TEST(Reader, AReadErrorIsNotTheEndOfTheText) {
    std::FILE* directory = std::fopen("/tmp", "r");
    ASSERT_NE(nullptr, directory);
    std::FILE* info = file_with("");
    std::FILE* report = std::tmpfile();
    std::unique_ptr<spelvane::Scanner, spelvane::ScannerRelease> scanner(
        spelvane::scanner_create());
    spelvane::init_parser(*scanner, info, directory, report);
    int new_sentence = 0;
    EXPECT_EQ(nullptr, spelvane::next_word(*scanner, &new_sentence));
    EXPECT_EQ(1, spelvane::parser_read_error(*scanner));
    spelvane::exit_parser(*scanner);
    std::fclose(directory);
    std::fclose(info);
    std::fclose(report);

    Streams s = set_up("", "ab cd");
    while (spelvane::next_word(*s.scanner, &new_sentence) != nullptr) {
    }
    EXPECT_EQ(0, spelvane::parser_read_error(*s.scanner));
    tear_down(s);
}

// A scan with the marks of the first stage, or with every byte read by the reader (bytewise).
Scan scan_marked(const std::string& info, const std::string& text, bool bytewise) {
    return scan(info, text, 1, bytewise);
}

// Exactly `length` bytes: a comment line, then words of two letters between blanks over the
// last 64 bytes or fewer.
std::string filler(std::size_t length) {
    std::string f;
    if (length > 66) f = "%" + std::string(length - 66, 'x') + "\n";
    while (f.size() < length) f += "ab ";
    f.resize(length);
    return f;
}

TEST(Reader, MarkedRunsGiveTheReportOfReadingEveryByte) {
    const std::string shipped = test_util::read_file(SPELVANE_DATA_DIR "/Spelvane.inf");
    const std::string german = test_util::read_file(SPELVANE_DATA_DIR "/german.inf");
    ASSERT_FALSE(shipped.empty());
    ASSERT_FALSE(german.empty());
    // An info file of its own: an active character with its expansions, letters from 0x80 on,
    // another end of line and an ignored byte.
    const std::string own =
        "active ~2\na \\\"a@\no o@\nletter \xe4\nletter \xf6\nletter \xfc\nletter \xdf\n"
        "endofline |\nignored #\n";
    // What stands at the boundary: the first byte of each piece falls on it.
    const std::vector<std::string> pieces = {
        "wordsacrosstheboundary and on ",
        "x\\emph{ab} cd\\foo[k=v]{x} ef ",
        "% a comment\\x{\n gh ",
        "$a^2 \\$ b$ ij {\\bf kl} ",
        "\xe4\xf6rter \xc3\xa4nd \xdf\xdf ",
        "~a~o~b ~ ",
        "\n\n mn. Op, q; ",
        "|#x|y ",
        "\\begin{verbatim}x\\y\n\\end{verbatim} st \\verb|a b| uv ",
        "\\begin{comment} no \\end{comment} wx \\iffalse y \\fi z ",
        "e.g. www.example.org/x?y=1 and z@example.org done. ",
        // Runs of letters about the sixteen bytes that the reader stores at once.
        "thirteenlette fourteenletter, fifteenletterss. sixteenletterssx\\y "
        "seventeenlettersy{a}b fourteenletter's fourteenletter~a\\ ",
    };
    const std::vector<std::size_t> boundaries = {31,  32,   33,   63,   64,    65,    255,  256,
                                                 257, 4095, 4096, 4097, 65535, 65536, 65537};
    const std::vector<const std::string*> infos = {&shipped, &german, &own};
    // Each case with another of the instruction sets that this processor has, in turn.
    int target = 0;
    for (const std::string* info : infos) {
        for (const std::string& piece : pieces) {
            for (const std::size_t at : boundaries) {
                // The piece begins at the boundary, or its last byte ends just before it.
                for (const std::size_t start : {at, at > piece.size() ? at - piece.size() : at}) {
                    const std::string text = filler(start) + piece + piece + " last words ";
                    SCOPED_TRACE(
                        "piece '" + piece + "' from " + std::to_string(start) + " with " +
                        spelvane::masks_choose_target(target++ % spelvane::masks_target_count()));
                    const Scan marked = scan_marked(*info, text, false);
                    const Scan bytewise = scan_marked(*info, text, true);
                    EXPECT_FALSE(bytewise.words.empty());
                    EXPECT_EQ(bytewise.words, marked.words);
                    EXPECT_EQ(bytewise.sentence_starts, marked.sentence_starts);
                    EXPECT_EQ(bytewise.report, marked.report);
                    EXPECT_EQ(bytewise.console, marked.console);
                }
            }
        }
    }
    spelvane::masks_choose_target(-1);
}

}  // namespace
