// Tests of control sequences, environments, escape definitions and active characters.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "report.h"
#include "scan_util.h"

using namespace std::string_literals;
using namespace scan_util;

namespace {

const std::string lists =
    "skipped_command \\relax\ndelimiter_command \\quad\nskipped_environment verbatim\n"
    "skipped_environment name\n";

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

TEST(Commands, AnEscapeAtTheEndOfALine) {
    expect_cases({
        {lists, "xy\\\ndef\nnext ", {"1:1:xy\\", "3:1:next"}, "", ""},
        {lists, "xy\\\nrelax foo ", {"1:1:xy\\", "2:7:foo"}, "", "2:1:wortunderflow\n"},
        {lists, "x\\\nab ", {}, "", ""},
        {lists, "xy\\\n-ab ", {"1:1:xy\\", "2:2:\\-@ab"}, "", ""},
    });
}

const std::string umlaut = "active |2\na \\|a@\no \\|o@\n";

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
        // a word of expansions alone stands at its first byte, not at a column left over
        {"", "\\-\\- ", {"1:1:\\-@\\-@"}, "", ""},
    });
}

TEST(Active, ActiveCharactersAndTheirParameters) {
    expect_cases({
        {umlaut, "M|archen ", {"1:4:M\\|a@rchen"}, "", ""},
        {umlaut, "M|xrchen ", {"1:4:Mrchen"}, "1:4:active  | with unknown parameter x\n", ""},
        {umlaut, "word| next ", {"1:7:wordnext"}, "1:7:active  | with unknown parameter  \n", ""},
        {umlaut, "|a|o ", {"1:1:\\|a@\\|o@"}, "", ""},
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

TEST(Active, ExpansionsThatDoNotFitAreCut) {
    std::string text = "x";
    std::string whole = "x";
    for (int i = 0; i < 300; ++i) {
        text += "|a";
        whole += "\\|a@";
    }
    expect_cases({{umlaut,
                   text + " ",
                   {"1:1:" + whole.substr(0, 1021), "1:512:" + whole.substr(1021)},
                   "",
                   "1:1:wortoverflow\n"}});
}

}  // namespace
