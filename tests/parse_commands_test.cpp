// Tests of control sequences, environments, escape definitions and active characters.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "report.h"
#include "scan_util.h"
#include "test_util.h"

using namespace std::string_literals;
using namespace scan_util;

namespace {

// Ends with a newline, so that a test can append further entries, as with lists + "endofline |".
const std::string lists =
    "skipped_command \\relax\ndelimiter_command \\quad\nskipped_environment verbatim\n"
    "skipped_environment name\n";

TEST(Commands, ControlSequencesInAndBetweenWords) {
    // An expected word is line:column:text, and the column is that of the part behind the last
    // command: in "Stra\ss e " the 'e' stands at 9. A skipped command joins its neighbours, so
    // "fo\relax o " gives "foo" at 10, while a delimiting one splits them. A name keeps 255 of its
    // 300 letters, yet the column still counts them all: 2 + 300 + 1 puts 'y' at 304.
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
    // A skipped environment ends only at the exact bytes \end{name}: neither "verbatimx" nor a
    // blank before the brace ends it, but a doubled backslash in front does not prevent it. The
    // starred form is skipped with its own name. Without an end the rest of the text is dropped
    // silently. Other environments inside a word leave a bare backslash, as in "foo\bar".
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
    // The name is looked for on the next line: "def" is taken for it and yields no word, and '-'
    // is expanded as if it stood right behind the backslash, so "-ab" becomes "\-@ab" at 2:2.
    expect_cases({
        {lists, "xy\\\ndef\nnext ", {"1:1:xy\\", "3:1:next"}, "", ""},
        {lists, "xy\\\nrelax foo ", {"1:1:xy\\", "2:7:foo"}, "", "2:1:wortunderflow\n"},
        {lists, "x\\\nab ", {}, "", ""},
        {lists, "xy\\\n-ab ", {"1:1:xy\\", "2:2:\\-@ab"}, "", ""},
    });
}

// The number behind the active character says how many lines of parameter and expansion follow:
// here 'a' and 'o'.
const std::string umlaut = "active |2\na \\|a@\no \\|o@\n";

TEST(Active, EscapeDefinitions) {
    // An escape_def entry replaces the built-in definition and does not add to it: once only the
    // accent is defined, "\-" stays in the word without an '@'. A command entry for "\-" goes
    // before the definition, so the word is joined or split and nothing is expanded.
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
    // The character and its parameter are replaced together, so in "M|archen " the last part
    // begins at column 4. An unknown parameter is dropped along with the character, even if it is
    // a blank, which joins "word" and "next". Command entries name an expansion without its '@',
    // as "\|o" does.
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

// The whole word has 1 + 300 * 4 = 1201 bytes. After 255 expansions it holds 1021, and another
// four would pass 1023, so the cut falls between two expansions and never inside one. Pair k
// begins at column 2k, which puts the second word, starting with pair 256, at column 512.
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

// A scan with the steps that read a control word, an argument or a verbatim run straight
// from the reader's buffer, or with every byte read by the reader (bytewise), as they read
// before those steps.
Scan scan_read(const std::string& info, const std::string& text, bool bytewise) {
    return scan(info, text, 1, bytewise);
}

// No expected words are written out: the bytewise scan is the reference, and the test asks only
// that both ways agree.
TEST(Commands, NamesAndArgumentsReadInOneStepGiveWhatTheReaderGives) {
    const std::string shipped = test_util::read_file(SPELVANE_DATA_DIR "/Spelvane.inf");
    // With an empty info file both scans would run on the defaults and agree without trying the
    // shipped entries.
    ASSERT_FALSE(shipped.empty());
    // An info file of its own: arguments of every letter, a skipped and a delimiting command,
    // a short verbatim character, an active character, a letter from 0x80 on, another end of
    // line, an ignored byte and a second escape character.
    const std::string own =
        "command_arguments \\label:p\ncommand_arguments \\emph:P\n"
        "command_arguments \\opt:op\ncommand_arguments \\verb:v\n"
        "command_arguments \\keys:Op\nunknown_arguments keys\nunknown_commands delimit\n"
        "short_verb !\nskipped_command \\relax\ndelimiter_command \\quad\n"
        "skipped_between \\iffalse:\\fi\nactive ~1\na \\\"a@\nletter \xe4\n"
        "endofline |\nignored #\nescape /\n";
    // Each length has its own letter, so a mixed-up name shows in the words. The longest is beyond
    // the 255 letters that a name keeps.
    const std::string n1 = "x", n23(23, 'n'), n24(24, 'o'), n25(25, 'p'), n300(300, 'q');
    // Some pieces leave an argument or a verbatim run open on purpose, so that a line end, a
    // comment or the end of the text comes in the middle of it.
    const std::vector<std::string> pieces = {
        "ab \\" + n1 + " bc \\" + n23 + " cd \\" + n24 + " de \\" + n25 + " ef \\" + n300 + " fg ",
        "ab\\" + n23 + "\\" + n24 + "\\" + n25 + "{bc} \\" + n24 + "* cd\\" + n23 + "% xy\n gh\\" +
            n1 + "\\" + n24 + "\n hi\\" + n25,
        "\\label{sec:a b} ab \\label{x{y}z} bc \\label{\\ref{q}} cd \\label{a%}\n b} wx ",
        "\\label {x}\n\\label\n{y}\\label{a\n\n b} after \\label{\\} } yz ",
        "\\opt[k=v, w={1}]{x} ab \\opt[a]bc \\opt[[]] ]{c} de \\opt{x[}yz ",
        "\\label{abcdefghijklmnop\x01qrstuvwxyz%cd\n ef} gh \\opt[abcdefghij]klmnop] ij "
        "\\opt[abcdefgh{]}ijklmnopq]{rstuvwxyz0123456789} kl \\label{\xe4\xf6\xfc~$&#|/} mn ",
        "\\keys[ab cd]{x}{y} ef \\foo[a=1]{k=v}{text here} \\bar{a b} gh \\baz[x]{y=2} ij ",
        "\\verb|a b| ab \\verb*+x{+ cd \\verb{ab}cd} \\verb|open\nline| \\verb\n|x| ef ",
        "!a b! ab !c\nd! cd \\url{a%b{c}d} ef \\href{x}{link text} \\lstinline[c]|q| gh ",
        "\\verb|a\x01"
        "b\xe4#c| ab \\verb+abcdefghijklmnopqrstuvwxyz+ cd !0123456! ef !01234567! "
        "gh !012345678! ij \\verb|abcdefghijklmnopqrstuvwxyz\n kl ",
        "\\emph{Some} text. \\emph{\\label{x}yz} \\textbf{bo} ~a~x \xe4\\\xe4"
        "b ",
        "ab|bc #cd\\de#ef fg \\relax gh\\quad hi /emph{ij} /x jk \\iffalse kl \\fi lm ",
        "\\begin{itemize*}[x]{y} \\begin{tabular}{|l|c|} ab \\end{tabular} mn ",
        "$a^2 \\label{b}$ ab \\(x\\) bc \\[y\\] \\label{\x01\x02} no\\\x01\x02 op ",
    };
    // 4096 and 65536 are tried one byte below, exactly and one byte above, so that a step meets
    // the edge just before, at and just after its first byte.
    const std::vector<std::size_t> boundaries = {0, 40, 4095, 4096, 4097, 65535, 65536, 65537};
    for (const std::string* info : {&shipped, &own}) {
        for (const std::string& piece : pieces) {
            for (const std::size_t at : boundaries) {
                // The piece begins at the boundary or ends just before it, and ends the text.
                for (const std::size_t start : {at, at > piece.size() ? at - piece.size() : at}) {
                    std::string text(start, ' ');
                    if (start > 2) text[start / 2] = '\n';
                    text += piece;
                    // The piece is followed by a second copy, ends the text, or loses its last two
                    // bytes, so that " fg " stops at " f" with no blank to close the word. Every
                    // piece is longer than two bytes, so the subtraction cannot wrap.
                    for (const std::string& t :
                         {text + piece, text, text.substr(0, text.size() - 2)}) {
                        SCOPED_TRACE("piece '" + piece + "' from " + std::to_string(start));
                        const Scan direct = scan_read(*info, t, false);
                        const Scan bytewise = scan_read(*info, t, true);
                        // Words alone are not enough: a step could give the same words and still
                        // lose a sentence start or a message, so all four results are compared,
                        // without stopping at the first difference.
                        EXPECT_EQ(bytewise.words, direct.words);
                        EXPECT_EQ(bytewise.sentence_starts, direct.sentence_starts);
                        EXPECT_EQ(bytewise.report, direct.report);
                        EXPECT_EQ(bytewise.console, direct.console);
                    }
                }
            }
        }
    }
}

}  // namespace
