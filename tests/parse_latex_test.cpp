// Tests of the scanner's LaTeX keywords, each case a short text checked by the real check run
// with its info file: the exact report, unknown words included, is compared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_util.h"
#include "status.h"

namespace {

using check_util::Checked;

// Checks the text with the info file and the known words through the real check run (-n).
Checked check(const std::string& info, const std::string& text,
              const std::vector<std::string>& known = {},
              spelvane::Options options = spelvane::default_options) {
    check_util::Folder folder;
    check_util::write_file(folder / "my.inf", info);
    options.newlibcreate = false;
    return check_util::check({.info_file = folder / "my.inf", .known = known, .options = options},
                             text);
}

struct Case {
    std::string text;
    std::string report;
};

// The capital-letter check runs only where a case is about it: the first word of a text is
// tested like the first word of a sentence.
enum class Capitals { unchecked, checked };

void expect_reports(const std::string& info, const std::vector<Case>& cases,
                    const std::vector<std::string>& known = {},
                    Capitals capitals = Capitals::unchecked) {
    spelvane::Options options = spelvane::default_options;
    options.first_checking = capitals == Capitals::checked;
    for (const Case& c : cases) {
        SCOPED_TRACE("text '" + c.text + "'");
        const Checked checked = check(info, c.text, known, options);
        EXPECT_EQ(spelvane::Status::success, checked.status);
        EXPECT_EQ(c.report, checked.report);
    }
}

TEST(Accents, AnEscapeAnAccentAndALetterGiveOneExpansion) {
    const std::string info = "accent \"'\nactive \"1\na \\\"a@\n";
    expect_reports(info, {
                             {"M\\\"archen M\\\"{a}rchen M{\\\"a}rchen M\"archen \n", ""},
                             {"caf\\'e na\\\"{\\i}ve na\\\"\\i{}ve \n", ""},
                             // Without its letter an accent keeps its old meaning.
                             {"Ma\\\"{}rchen \n", "1:7:ma\\\"rchen\n"},
                             // The capital's form is lower-cased like any letter.
                             {"M\\\"Archen \\'x \n", ""},
                         },
                   {"m\\\"a@rchen", "caf\\'e@", "na\\\"i@ve"});
}

TEST(Accents, AnAccentedCapitalIsACapitalThroughItsCapitalEntry) {
    const std::string info = "accent \"\ncapital \\\"A@\n";
    expect_reports(info, {
                             {"Da. \\\"Arger. \\\"arger \n",
                              "1:17:capital letter expected after presumed end of sentence\n"},
                         },
                   {"da", "\\\"a@rger"}, Capitals::checked);
}

TEST(LetterExpansions, ACharacterStandsForItsTextAndTakesNoParameter) {
    const std::string info =
        "letter_expansion \xe4\\\"a@\nletter_expansion ~\\nobreak@\ndelimiter_command \\nobreak\n"
        "letter_expansion ;\\x@\nactive ;0\n";
    expect_reports(info, {
                             // A word of expansions alone stands at its first byte.
                             {"M\xe4rchen \xe4\xe4 \n", "1:3:m\\\"a@rchen\n1:9:\\\"a@\\\"a@\n"},
                             {"see~there \n", "1:1:see\n1:5:there\n"},
                             // A later active entry for the character replaces its expansion.
                             {"a;b \n", "1:4:active  ; with unknown parameter b\n"},
                         });
}

TEST(Arguments, EachLetterOfAPattern) {
    const std::string info =
        "command_arguments \\cite:op\ncommand_arguments \\footnote:oP\ncommand_arguments \\item:O\n"
        "command_arguments \\url:v\ncommand_arguments \\verb:v\ncommand_arguments \\href:vP\n"
        "command_arguments \\label:p\ncommand_arguments \\\\:o\ncommand_arguments \\let:p=p\n";
    expect_reports(info, {
        // p: a group, passed over; o: optional, passed over when present
        {"see \\cite{knuth:84} and \\cite[p.~3]{x,y} now \n", "1:1:see\n1:21:and\n1:42:now\n"},
        // p without braces: the one token or control sequence that follows
        {"ab \\label x cd \\label\\foo ef \n", "1:1:ab\n1:13:cd\n1:27:ef\n"},
        // blanks and one line end between the arguments; a starred form
        {"ab \\cite *\n  [x] \n {y} cd \n", "1:1:ab\n3:6:cd\n"},
        // P and O: checked as text; the command ends the word before it
        {"wor\\footnote[2]{Tezt} \\item[Lable] here \n", "1:1:wor\n1:17:tezt\n1:29:lable\n1:36:here\n"},
        // o absent: nothing after the command is taken
        {"ab \\item cd \n", "1:1:ab\n1:10:cd\n"},
        // v: a group, or up to the next occurrence of its first character
        {"ab \\url{http://x.org/%7E{a}} \\verb|a{b%c| \\verb+d+ cd \n", "1:1:ab\n1:52:cd\n"},
        {"\\href{http://x.y/a.b}{the Tezt}. \n", "1:23:the\n1:27:tezt\n"},
        // a control symbol with arguments
        {"ab\\\\[2pt] cd \n", "1:1:ab\n1:11:cd\n"},
        // =: an equals sign passed over when it stands there, so that \verb is no command here
        {"ab \\let\\code=\\verb cd \n", "1:1:ab\n1:20:cd\n"},
        {"ab \\let\\code\\verb cd \n", "1:1:ab\n1:19:cd\n"},
        {"ab \\let\\code = \\verb cd \n", "1:1:ab\n1:22:cd\n"},
    });
}

// An optional argument checked as text opens two modes in one step: at the top of the stack
// that is an overflow like any other, and nothing is written past the stack.
TEST(Arguments, AnOptionalTextArgumentAtTheTopOfTheStackIsAnOverflow) {
    const std::string braces(96, '{');
    expect_reports("command_arguments \\item:O\n",
                   {{braces + "\\item[ab] cd \n", "1:0:stack overflow\n1:103:ab\n1:107:cd\n"}});
    expect_reports("unknown_commands delimit\nunknown_arguments keys\n",
                   {{braces + "\\foo[two words] cd \n",
                     "1:0:stack overflow\n1:102:two\n1:106:words\n1:113:cd\n"}});
}

TEST(Arguments, GroupsNestAndCommentsAreCommentsInside) {
    const std::string info = "command_arguments \\label:p\n";
    expect_reports(info, {
        {"ab \\label{x{y}z} cd \n", "1:1:ab\n1:18:cd\n"},
        {"ab \\label{x% a } brace\ny} cd \n", "1:1:ab\n2:4:cd\n"},
        {"ab \\label{x\\}y} cd \n", "1:1:ab\n1:17:cd\n"},
        {"ab \\label{" + std::string(70000, 'x') + "\r} cd \n", "1:1:ab\n1:70014:cd\n"},
    });
    // a "]" in braces does not end an optional argument
    expect_reports("command_arguments \\cite:op\n",
                   {{"ab \\cite[p{]} Tezt]{k} cd \n", "1:1:ab\n1:24:cd\n"}});
}

TEST(Arguments, AnUnclosedArgumentEndsAtTheEndOfItsParagraph) {
    const std::string info =
        "command_arguments \\ref:p\ncommand_arguments \\cite:op\ncommand_arguments \\verb:v\n"
        "command_arguments \\footnote:P\n";
    expect_reports(info, {
        {"ab \\ref{x\ny z\n  \nafter it \n",
         "1:1:ab\n1:4:unclosed argument of \\ref\n4:1:after\n4:7:it\n"},
        {"ab\n   \\cite[x\n\nthen \n", "1:1:ab\n2:4:unclosed argument of \\cite\n4:1:then\n"},
        {"ab \\ref{x y\n", "1:1:ab\n1:4:unclosed argument of \\ref\n"},
        // a verbatim argument ends with its line
        {"ab \\verb|x y\nnext \n", "1:1:ab\n1:4:unclosed argument of \\verb\n2:1:next\n"},
        // an empty line before a mandatory argument ends the arguments without a report
        {"ab \\ref\n\nnext \n", "1:1:ab\n3:1:next\n"},
        // a checked argument is a group like any other
        {"ab \\footnote{x y\n\nnext \n", "1:1:ab\n3:1:next\n"},
    });
}

TEST(Arguments, EnvironmentArgumentsFollowTheBegin) {
    const std::string info =
        "environment_arguments tabular:op\nenvironment_arguments minipage:ooop\n"
        "environment_arguments figure:o\n";
    expect_reports(info, {
        {"\\begin{tabular}{|l|c|} ab & cd \\end{tabular}\n", "1:24:ab\n1:29:cd\n"},
        {"\\begin{minipage}[t]{0.5\\textwidth} ab \n", "1:36:ab\n"},
        {"\\begin{figure}[htb] ab\n\\begin{figure} cd \n", "1:21:ab\n2:16:cd\n"},
        {"\\begin{tabular}{l\n\nab \n", "1:1:unclosed argument of tabular\n3:1:ab\n"},
    });
}

TEST(Environments, AnUnclosedSkippedEnvironmentIsReportedWhenAsked) {
    const std::string text = "ab\n  \\begin{verbatim*} x\n\\end{verbatimx}\n";
    expect_reports("skipped_environment verbatim\nunclosed_environments report\n",
                   {{text, "1:1:ab\n2:3:unclosed environment verbatim*\n"},
                    {"\\begin{verbatim}x\\end{verbatim} ab \n", "1:33:ab\n"}});
    expect_reports("skipped_environment verbatim\n", {{text, "1:1:ab\n"}});
}

TEST(Environments, ASkippedEnvironmentCountsTheLinesAndColumnsItPassesOver) {
    const std::string long_line(70000, 'x');
    expect_reports("skipped_environment verbatim\n",
                   {{"\\begin{verbatim}a\tb\r\n%c\n" + long_line + "\\end{verbatim} ab \n",
                     "3:70016:ab\n"},
                    {"\\begin{verbatim}\\ende\\end{verbatim} ab \n", "1:37:ab\n"}});
}

TEST(Math, EveryOpenerIsPassedOverToItsCloser) {
    const std::string info = "skipped_math yes\n";
    expect_reports(info, {
        {"ab $x,y. z$ cd \\(a.b\\) ef \\[c,d\\] gh $$e.f$$ ij \n",
         "1:1:ab\n1:13:cd\n1:24:ef\n1:35:gh\n1:46:ij\n"},
        {"ab $\\$x$ cd $x % $\n y$ ef \n", "1:1:ab\n1:10:cd\n2:5:ef\n"},
        {"ab$x$cd \n", "1:1:ab\n1:6:cd\n"},
        {"ab $x\n  \ncd \n", "1:1:ab\n1:4:unclosed math\n3:1:cd\n"},
        {"ab \\[x\n", "1:1:ab\n1:4:unclosed math\n"},
    });
    // without the keyword a math shift is part of the word, as always
    expect_reports("", {{"ab$x$cd \n", "1:6:abxcd\n"}});
}

TEST(Punctuation, ClosingCharactersNeitherReportNorHideASentenceEnd) {
    const std::string info = "closing )]'\"\n";
    const std::vector<std::string> known = {"end", "next", "see", "there", "then"};
    expect_reports(info,
                   {
                       {"End.'' Next \n", ""},
                       {"(See there.) Then \n", ""},
                       {"End.'' next \n", "1:8:capital letter expected after presumed end of sentence\n"},
                       {"End.)Next \n", "1:6:missing space after .\n"},
                   },
                   known, Capitals::checked);
}

TEST(Punctuation, AbbreviationsAsWholeWords) {
    const std::string info =
        "abbreviation e.g.\nabbreviation Fig.\nabbreviation ...\nabbreviation z.B.\n"
        "abbreviation ca.\nabbreviation S.\nabbreviation :-)\n";
    const std::vector<std::string> known = {"the", "shows", "wait", "then", "configure", "this"};
    expect_reports(
        info,
        {
            {"See e.g. the \n", "1:1:see\n"},
            {"See e.g., the \n", "1:1:see\n"},
            {"See E.g. the \n", "1:1:see\n"},
            {"See Fig. 3 shows \n", "1:1:see\n"},
            {"wait... then \n", "1:1:capital letter expected after presumed end of sentence\n"},
            {"Wait ... then \n", ""},
            {"Wait z.B. the \n", ""},
            {"Wait Ca. the \n", ""},
            {"Wait ca. the \n", ""},
            // told apart by the characters before and after the mark
            {"See S. the shows \n", "1:1:see\n"},
            {"Wait :-) then \n", ""},
            {"Wait :-( then \n", "1:6:extra space before :\n1:7:missing space after :\n"},
            {"Wait e.x. then \n",
             "1:8:missing space after .\n"
             "1:11:capital letter expected after presumed end of sentence\n"},
            // not a whole word, or in another letter case: an ordinary full stop
            {"Configure. this \n", "1:12:capital letter expected after presumed end of sentence\n"},
            {"Cb. the \n", "1:1:cb\n1:5:capital letter expected after presumed end of sentence\n"},
            {"See E.G. the \n",
             "1:1:see\n1:7:missing space after .\n"
             "1:10:capital letter expected after presumed end of sentence\n"},
        },
        known, Capitals::checked);
}

TEST(Words, InnerLettersStandBetweenTwoLetters) {
    expect_reports("inner_letter '\n", {
        {"doesn't students' ''quoted'' a'b \n", "1:1:doesn't\n1:9:students\n1:21:quoted\n1:30:a'b\n"},
        {"it's 'tis o'\n", "1:1:it's\n1:7:tis\n"},
    });
}

TEST(Words, UnknownCommandsDelimitUnlessInner) {
    const std::string info = "unknown_commands delimit\ninner_command \\ss\n";
    expect_reports(info, {
        {"\\LaTeX dcoument {\\em very} Stra\\ss e \\\"a\\-b \n",
         "1:8:dcoument\n1:22:very\n1:36:stra\\ss@e\n1:43:\\\"a\\-@b\n"},
    });
    // an escape at the end of a line is a control space, as TeX reads it
    expect_reports(info, {{"the\\\nmanaul \n", "1:1:the\n2:1:manaul\n"}});
    expect_reports("", {{"\\LaTeX dcoument \n", "1:8:\\latex@dcoument\n"}});
}

TEST(Punctuation, SpacedCharactersLeadingMarksAndFrenchSpacing) {
    const std::string info =
        "unknown_commands delimit\nspaced \\%\nleading_marks .\nspaced_marks :;\n";
    expect_reports(info, {
        // a control sequence or a comment after a mark counts as a blank
        {"ab.\\foo cd,% x\nef \n", "1:1:ab\n1:9:cd\n2:1:ef\n"},
        // a full stop between a blank and a letter or a digit begins a name or a number
        {"the .aux file and .5 cm \n", "1:1:the\n1:6:aux\n1:10:file\n1:15:and\n1:22:cm\n"},
        // a high mark between two blanks is French spacing; before a word it is a stray blank
        {"ab : cd ;ef \n", "1:1:ab\n1:6:cd\n1:9:extra space before ;\n1:10:missing space after ;\n1:10:ef\n"},
    });
}

TEST(Commands, ShortVerbatimCharactersDeclaredInTheInfoFileOrTheText) {
    expect_reports("short_verb |\n", {{"ab |a.b c| cd |open\nef \n", "1:1:ab\n1:12:cd\n2:1:ef\n"}});
    const std::string info = "command_arguments \\MakeShortVerb:s\ncommand_arguments \\DeleteShortVerb:S\n";
    expect_reports(info, {
        {"ab +x.y+ \\MakeShortVerb{\\+} cd +x.y+ \\DeleteShortVerb\\+ ef +gh \n",
         "1:1:ab\n1:7:missing space after .\n1:29:cd\n1:57:ef\n1:61:gh\n"},
    });
}

TEST(Commands, NoCapitalAfterListItemsEnvironmentsAndCells) {
    const std::string info = "unknown_commands delimit\nno_capital_after \\item\n"
                             "no_capital_after \\\\\nno_capital_after &\n";
    expect_reports(info,
                   {
                       {"Ab. \\item cd. \\\\ ef. & gh. ij \n",
                        "1:28:capital letter expected after presumed end of sentence\n"},
                   },
                   {"ab", "cd", "ef", "gh", "ij"}, Capitals::checked);
}

TEST(Commands, KeyArgumentsOfUnknownCommandsArePassedOver) {
    const std::string info = "unknown_commands delimit\nunknown_arguments keys\n";
    expect_reports(info, {
        {"\\secref{sec:intro} ab \\foo[draw,thick]{Tezt}[x=1] cd \n", "1:20:ab\n1:40:tezt\n1:51:cd\n"},
        {"\\begin{myenv}[a = b, c] ab \\foo{two words} \n", "1:25:ab\n1:33:two\n1:37:words\n"},
        // a group that looks like text stays text; a sentence ending in it ends none outside
        {"\\foo{See it.} and \n", "1:6:see\n1:10:it\n1:15:and\n"},
    });
    // TeX passes over the blanks after a control word
    expect_reports("unknown_commands delimit\n", {{"Lua\\TeX . ab \n", "1:1:lua\n1:11:ab\n"}});
    // a "=" that the look does not reach, 1024 characters on, makes no keys
    std::string text = "\\foo{";
    std::string report;
    for (int i = 0; i < 300; ++i) {
        report += "1:" + std::to_string(6 + 4 * i) + ":abc\n";
        text += "abc ";
    }
    expect_reports(info, {{text + "x=1} \n", report}, {"\\foo{abcd=1} ef \n", "1:14:ef\n"}});
}

TEST(Words, ASingleLetterBeginsItsSentence) {
    const std::vector<std::string> known = {"end", "widely", "used"};
    expect_reports("single_letter_words capital\n",
                   {
                       {"End. A widely used \n", ""},
                       {"End. a widely used \n", "1:8:capital letter expected after presumed end of sentence\n"},
                   },
                   known, Capitals::checked);
    expect_reports("", {{"End. A widely used \n", "1:8:capital letter expected after presumed end of sentence\n"}},
                   known, Capitals::checked);
}

TEST(Commands, PassagesBetweenTwoCommandsArePassedOver) {
    const std::string info =
        "skipped_between \\iffalse:\\fi\nskipped_between \\comment:\\endcomment\n"
        "unclosed_environments report\n";
    expect_reports(info, {
        {"ab \\iffalse x \\ifx\\a\\b y \\fi z \\fi cd \n", "1:1:ab\n1:36:cd\n"},
        {"ab \\comment x \\comment y \\endcomment z \\endcomment cd \n", "1:1:ab\n1:52:cd\n"},
        {"ab\n \\iffalse never ended\n", "1:1:ab\n2:2:unclosed environment \\iffalse\n"},
    });
}

TEST(InfoFile, APercentSignWhereAKeywordStandsBeginsAComment) {
    // Were the comments read as entries, b would not be a letter and 1 would be one.
    expect_reports("% the rest of this line: other b\nother a %comment letter 1\n"
                   "%\nletter 2\n%last",
                   {{"ab1 b2 \n", "1:5:b2\n"}});
}

TEST(InfoFile, ABadPatternIsAnInvalidEntry) {
    struct Row {
        std::string info, console;
    };
    const Row rows[] = {
        {"command_arguments \\cite:opx\n", "\nInvalid entry command_arguments \\cite:opx; check infofile\n"},
        {"command_arguments \\cite\n", "\nInvalid entry command_arguments \\cite; check infofile\n"},
        {"command_arguments \\:p\n", "\nInvalid entry command_arguments \\:p; check infofile\n"},
        {"environment_arguments :p\n", "\nInvalid entry environment_arguments :p; check infofile\n"},
        {"skipped_math maybe\n", "\nInvalid entry skipped_math maybe; check infofile\n"},
        {"unclosed_environments yes\n", "\nInvalid entry unclosed_environments yes; check infofile\n"},
        {"unknown_commands drop\n", "\nInvalid entry unknown_commands drop; check infofile\n"},
        {"abbreviation 123456789012345678901234567890123\n",
         "\nInvalid entry abbreviation 123456789012345678901234567890123; check infofile\n"},
        {"skipped_between \\iffalse\n", "\nInvalid entry skipped_between \\iffalse; check infofile\n"},
        {"skipped_between \\iffalse:\n", "\nInvalid entry skipped_between \\iffalse:; check infofile\n"},
        {"unknown_arguments maybe\n", "\nInvalid entry unknown_arguments maybe; check infofile\n"},
        {"single_letter_words yes\n", "\nInvalid entry single_letter_words yes; check infofile\n"},
        {"find_root maybe\n", "\nInvalid entry find_root maybe; check infofile\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.info);
        const Checked checked = check(r.info, "ab \n");
        EXPECT_EQ(spelvane::Status::info_file_error, checked.status);
        // The progress of the opened files comes first, on the same line.
        const std::size_t line_end = checked.console.find('\n');
        EXPECT_EQ(r.console, checked.console.substr(line_end == std::string::npos ? 0 : line_end));
    }
}

}  // namespace
