// Tests of next_word's text-level modes: words across braces, math and comments, the stack and
// word bounds, runs of letters, and two scanners in one process.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "report.h"
#include "scan_util.h"

using namespace std::string_literals;
using namespace scan_util;

namespace {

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

TEST(Words, StackUnderflowAndOverflowResetTheStack) {
    expect_cases({
        {"", "foo}bar ", {"1:5:foobar"}, "1:1:stack underflow\n", ""},
        {"", "ab\n}}cd ", {"1:1:ab", "2:3:cd"}, "2:1:stack underflow\n2:1:stack underflow\n", ""},
        // The line end after the brace is read with it: the message names the next line.
        {"", "ab }\ncd ", {"1:1:ab", "2:1:cd"}, "2:1:stack underflow\n", ""},
        {"",
         "ab\n\n}%x\n}\ncd ",
         {"1:1:ab", "5:1:cd"},
         "3:1:stack underflow\n5:1:stack underflow\n",
         ""},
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

TEST(Words, LongWordsAreCutAt1021Characters) {
    const std::string a1021(1021, 'a');
    std::string forms = "ab";
    for (int i = 0; i < 300; ++i) forms += "\\ss";
    forms += " cd ";
    std::string first = "ab";
    for (int i = 0; i < 254; ++i) first += "\\ss@";
    first += "\\ss";
    std::string second;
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
    expect_cases({
        {"", "AZaz@BYby[Cc`Dd{e}f" + end, {"1:1:AZaz", "1:6:BYby", "1:11:Cc", "1:19:Ddef"}, "", ""},
        {"",
         a15 + " " + b16 + " " + c17 + " " + d33 + end,
         {"1:1:" + a15, "1:17:" + b16, "1:34:" + c17, "1:52:" + d33},
         "",
         ""},
        {"letter 0123456789",
         "ab12cd34efgh5678ijkl90 x" + end,
         {"1:1:ab12cd34efgh5678ijkl90"},
         "",
         ""},
        {"letter !#'*/<>",
         "a!b#c'd*e/f<g>hijklmnopqrstuvwxyz x" + end,
         {"1:1:a!b#c'd*e/f<g>hijklmnopqrstuvwxyz"},
         "",
         ""},
        {"",
         std::string(65530, ' ') + "abcdefghijklmnopqrstuvwxyz" + end,
         {"1:65531:abcdefghijklmnopqrstuvwxyz"},
         "",
         ""},
    });
}

// Token boundaries at the edges of blocks of 16, 32 and 64 bytes, where a sweep of many bytes
// at once hands over to the next: a word that ends there, a comment whose line end stands
// there, a word joined across a comment and across a group that closes there.
TEST(Words, TokenBoundariesAtTheEdgesOfABlock) {
    const std::string end(70, ' ');
    std::vector<Case> cases;
    for (const std::size_t n : {31, 32, 33, 63, 64, 65}) {
        // "words" ends with byte n - 1, the blank after it is byte n.
        cases.push_back(
            {"",
             std::string(n - 5, ' ') + "words next" + end,
             {"1:" + std::to_string(n - 4) + ":words", "1:" + std::to_string(n + 2) + ":next"},
             "",
             ""});
        // The comment's line end is byte n.
        cases.push_back(
            {"", "%" + std::string(n - 1, 'c') + "\nafter" + end, {"2:1:after"}, "", ""});
        cases.push_back(
            {"", "under%" + std::string(n - 6, 'c') + "\nline" + end, {"2:1:underline"}, "", ""});
        // The group closes with byte n - 1; the word goes on with byte n.
        cases.push_back({"",
                         std::string(n - 3, 'a') + "{b}c" + end,
                         {"1:" + std::to_string(n + 1) + ":" + std::string(n - 3, 'a') + "bc"},
                         "",
                         ""});
    }
    expect_cases(cases);
}

// Two scanners in one process, each on its own info file and text, asked for their words in
// turns: each hands out the words and writes the report lines that it gives alone, as its
// state is its own (tables, stack, positions, the reader's buffer, the LaTeX layer's state).
TEST(Words, TwoScannersInTurnsGiveTheWordsAndReportsOfTwoRuns) {
    const std::string latex_info =
        "skipped_math yes\ncommand_arguments \\cite:op\ncommand_arguments \\footnote:P\n"
        "abbreviation e.g.\nunclosed_environments report\nskipped_environment verbatim\n"
        "active |1\na \\|a@\n";
    const std::string plain_info = "letter \xe4\ncapsmall \xc4\xe4\nskipped_command \\relax\n";
    std::string latex_text, plain_text;
    for (int i = 0; i < 40; ++i) {
        latex_text +=
            "See e.g. the $x+y$ proof\\cite[p.~3]{key} of M|archen , here.Now "
            "\\footnote{A note. with end} words}\n";
        plain_text +=
            "Ein \xc4rger ist fo\\relax o und ein Satz . klein} weiter {{ auf "
            "Zeile " +
            std::to_string(i) + "\n";
    }
    latex_text += "\\begin{verbatim} left open";
    const Scan latex_alone = scan(latex_info, latex_text);
    const Scan plain_alone = scan(plain_info, plain_text);
    ASSERT_FALSE(latex_alone.report.empty());
    ASSERT_FALSE(plain_alone.report.empty());

    Console console = begin_console();
    Streams a = set_up(latex_info, latex_text);
    Streams b = set_up(plain_info, plain_text);
    Scan latex_turns, plain_turns;
    int sentence_a = 0;
    int sentence_b = 0;
    bool a_open = true;
    bool b_open = true;
    while (a_open || b_open) {
        if (a_open) {
            char* word = spelvane::next_word(*a.scanner, &sentence_a);
            a_open = word != nullptr;
            if (a_open) take_word(latex_turns, *a.scanner, word, sentence_a);
        }
        if (b_open) {
            char* word = spelvane::next_word(*b.scanner, &sentence_b);
            b_open = word != nullptr;
            if (b_open) take_word(plain_turns, *b.scanner, word, sentence_b);
        }
    }
    end_console(console);
    latex_turns.report = contents_of(a.report);
    plain_turns.report = contents_of(b.report);
    tear_down(a);
    tear_down(b);
    EXPECT_EQ(latex_alone.words, latex_turns.words);
    EXPECT_EQ(latex_alone.sentence_starts, latex_turns.sentence_starts);
    EXPECT_EQ(latex_alone.report, latex_turns.report);
    EXPECT_EQ(plain_alone.words, plain_turns.words);
    EXPECT_EQ(plain_alone.sentence_starts, plain_turns.sentence_starts);
    EXPECT_EQ(plain_alone.report, plain_turns.report);
}

}  // namespace
