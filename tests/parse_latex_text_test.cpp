// Tests of the LaTeX layer's shapes of text and switches (links, "% spelvane: off" and "on",
// sentences begun by a command, the escape of \begin and \end, the word's column, the last
// word of a text, all-capitals words, key=value groups), each a table of short texts checked
// by the real check run with its info file, compared with their exact report lines.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "check_util.h"
#include "parse_latex.h"

namespace {

using check_util::Checked;

struct Case {
    std::string text;
    std::string report;
};

enum class Capitals { unchecked, checked };

// Checks each text through the real check run (-n) with the info file given by name.
void expect_reports_with(const std::string& info_name, const std::vector<Case>& cases,
                         const std::vector<std::string>& known = {},
                         Capitals capitals = Capitals::unchecked) {
    spelvane::Options options = spelvane::default_options;
    options.first_checking = capitals == Capitals::checked;
    options.newlibcreate = false;
    for (const Case& c : cases) {
        SCOPED_TRACE("text '" + c.text + "'");
        const Checked checked =
            check_util::check({.info_file = info_name,
                               .known = known,
                               .options = options,
                               .looked_up_forms = true},
                              c.text);
        EXPECT_EQ(0, checked.status);
        EXPECT_EQ(c.report, checked.report);
    }
}

// The same with an info file of the given text.
void expect_reports(const std::string& info, const std::vector<Case>& cases,
                    const std::vector<std::string>& known = {},
                    Capitals capitals = Capitals::unchecked) {
    check_util::Folder folder;
    check_util::write_file(folder / "my.inf", info);
    expect_reports_with(folder / "my.inf", cases, known, capitals);
}

const std::string shipped = SPELVANE_DATA_DIR "/Spelvane.inf";
const std::string german = SPELVANE_DATA_DIR "/german.inf";

TEST(Links, URLsAndAddressesArePassedOverWithTheirMarks) {
    const std::string info =
        "skip_links yes\nunknown_commands delimit\ncommand_arguments \\href:vP\n";
    const std::vector<std::string> known = {"see", "then", "write", "to", "or", "at"};
    const std::vector<Case> cases = {
        {"see https://example.org/a.b?x=1,2 then tezt \n", "1:40:tezt\n"},
        {"see www.example.org/a.b, then tezt \n", "1:31:tezt\n"},
        {"write to jane.doe@example.com or tezt \n", "1:34:tezt\n"},
        {"see \\href{https://x.org}{www.x.org} tezt \n", "1:37:tezt\n"},
        {"see \\href{mailto:a@b.org}{a@b.org}. Then tezt \n", "1:42:tezt\n"},
        // a colon after a word: only a scheme's "//", "mailto" before it or "www." at its start
        // make a link of it; no address follows a colon
        {"see: tezt Note:tezt x:y@b.org or tezt \n",
         "1:6:tezt\n1:11:note\n1:16:missing space after :\n1:16:tezt\n"
         "1:23:missing space after :\n1:27:missing space after .\n1:27:org\n1:34:tezt\n"},
        {"see ftp://x.org MAILTO:a@b.org www.x.org:80/a or tezt \n", "1:50:tezt\n"},
        {"see http:/x.org or tezt \n",
         "1:5:http\n1:10:missing space after :\n1:13:missing space after .\n1:13:org\n"
         "1:20:tezt\n"},
        // a word that a name only begins is no link
        {"at www or tezt.org and wwwx.org \n",
         "1:4:www\n1:11:tezt\n1:16:missing space after .\n1:16:org\n1:20:and\n1:24:wwwx\n"
         "1:29:missing space after .\n1:29:org\n"},
    };
    expect_reports(info, cases, known);
    // Without the keyword the link's pieces are words and its marks punctuation.
    expect_reports("unknown_commands delimit\n",
                   {{"see www.example.org/a.b, then \n",
                     "1:5:www\n1:9:missing space after .\n1:9:example\n1:17:missing space after .\n"
                     "1:17:org\n1:23:missing space after .\n"}},
                   known);
}

TEST(Switches, AnOffPassageReportsNothingAndKeepsThePositions) {
    const std::string info = "off_on_comments yes\n";
    expect_reports(info,
                   {
                       {"ab tezt\n% spelvane: off\nteh x ,y {\n%spelvane: on\n} tezt .\n",
                        "1:1:ab\n1:4:tezt\n5:3:tezt\n5:8:extra space before .\n"},
                       // an unknown declaration or a Spelvane: of another case switches nothing
                       {"% spelvane: of\nteh\n% Spelvane: off\nteh\n", "2:1:teh\n4:1:teh\n"},
                       // off to the end of the text
                       {"ab\n% spelvane: off\nteh , \n", "1:1:ab\n"},
                   });
    expect_reports("", {{"% spelvane: off\nteh\n", "2:1:teh\n"}});
}

TEST(Sentences, ACommandOrMathThatBeginsASentenceAsksNoCapital) {
    const std::string info =
        "capital_after_command no\nunknown_commands delimit\nskipped_math yes\n"
        "command_arguments \\cref:p\ncommand_arguments \\emph:P\n";
    const std::string text =
        "End. \\cref{x} shows it. $x$ is one. \\emph{this} is not. \\LaTeX\\ is. x \\cref{y} ok. "
        "\n";
    const std::vector<std::string> known = {"end", "shows", "it", "is", "one", "this", "not", "ok"};
    expect_reports(info, {{text, "1:43:capital letter expected after presumed end of sentence\n"}},
                   known, Capitals::checked);
    // A control space right after the mark says that it ends no sentence.
    expect_reports(info + "closing '\nspaced \\\n",
                   {{"It says Hello!''\\ to all. Fig.\\ this. \n", ""},
                    {"It says Hello!'' to all. \n",
                     "1:18:capital letter expected after presumed end of sentence\n"}},
                   {"it", "says", "hello", "to", "all", "fig", "this"}, Capitals::checked);
    expect_reports(
        "unknown_commands delimit\nskipped_math yes\ncommand_arguments \\cref:p\n"
        "command_arguments \\emph:P\n",
        {{text,
          "1:15:capital letter expected after presumed end of sentence\n"
          "1:29:capital letter expected after presumed end of sentence\n"
          "1:43:capital letter expected after presumed end of sentence\n"
          "1:65:capital letter expected after presumed end of sentence\n"
          "1:80:capital letter expected after presumed end of sentence\n"}},
        known, Capitals::checked);
}

TEST(Commands, BeginAndEndEndTheWordWhenUnknownCommandsDelimit) {
    const std::string info =
        "unknown_commands delimit\ncommand_arguments \\item:o\n"
        "skipped_environment verbatim\n";
    const std::vector<Case> cases = {
        {"non-commercial\\end{tabular}\n", "1:5:commercial\n"},
        {"\\item First\\end{itemize}\n", "1:7:first\n"},
        {"foo\\begin{center}bar \n", "1:1:foo\n1:18:bar\n"},
        {"ab\\begin{verbatim}x\\end{verbatim}cd \n", "1:1:ab\n1:34:cd\n"},
    };
    expect_reports(info, cases, {"non"});
    // Without it the escape stays in the word, as the plain scanner leaves it.
    expect_reports("unknown_commands keep\ncommand_arguments \\item:o\n",
                   {{"non-commercial\\end{tabular}\n", "1:5:commercial\\\n"},
                    {"\\item First\\end{itemize}\n", "1:7:first\\\n"}},
                   {"non"});
}

TEST(Columns, AWordStandsAtItsFirstByteWithWordColumnFirst) {
    // german.inf reads UTF-8 and babel's shorthands and reports a word at its first byte.
    expect_reports_with(
        german,
        {
            {"Ja M\xc3\xa4"
             "dchen Erd\xc5\x91s \"Ubung M\\\"adchen \\\"{U}bung \xc3\x9c"
             "bung\n",
             "1:4:m\\\"a@dchen\n1:13:erd\\h@os\n1:20:\\\"u@bung\n1:27:m\\\"a@dchen\n"
             "1:37:\\\"u@bung\n1:47:\\\"u@bung\n"},
        },
        {"ja"});
    // Without the keyword the column is that of the last run of letters.
    const std::string info = "letter_expansion \xe4\\\"a@\naccent \"\n";
    expect_reports(info, {{"M\xe4"
                           "dchen M\\\"adchen \n",
                           "1:3:m\\\"a@dchen\n1:13:m\\\"a@dchen\n"}});
}

TEST(Columns, AWordOfEightBitLettersStandsOnItsOwnLine) {
    // Words that begin with a letter of an active character or a letter expansion: before,
    // such a word kept the column of the word before it, of another line or 0.
    const std::string plain =
        "active \xc3"
        "2\n\xa4 \\\"a@\n\x9c \\\"U@\n";
    // Two lines after a word far along its line, at the column 65398.
    std::string far(65397, ' ');
    far.append("Ja\n\n\xc3\xa4\xc3\xa4 b\n");
    const std::vector<Case> cases = {
        {"Ja.\n\n\n     \xc3\xa4\xc3\xa4\n", "4:6:\\\"a@\\\"a@\n"},
        {"\xc3\xa4\xc3\xa4\n", "1:1:\\\"a@\\\"a@\n"},
        {far, "3:1:\\\"a@\\\"a@\n"},
    };
    expect_reports_with(german, cases, {"ja"});
    expect_reports(plain, cases, {"ja"});
    // The column of the last run of letters stays where one begins the word's letters.
    expect_reports(plain,
                   {{"Ja \xc3\x9c"
                     "bung\n",
                     "1:6:\\\"u@bung\n"}},
                   {"ja"});
    expect_reports_with(german,
                        {{"Ja \xc3\x9c"
                          "bung\n",
                          "1:4:\\\"u@bung\n"}},
                        {"ja"});
}

TEST(Words, TheLastWordOfATextWithoutALineEnd) {
    expect_reports_with(
        shipped,
        {{"Hello wrold", "1:7:wrold\n"}, {"Hello wrold% a note", "1:7:wrold\n"}, {"Hello w", ""}},
        {"hello"});
    // Without the keyword it is never checked.
    expect_reports("", {{"Hello wrold", ""}}, {"hello"});
    expect_reports("final_word dropped\n", {{"Hello wrold", ""}}, {"hello"});
}

TEST(Words, AllCapitalsWordsOfTwoToSixLettersArePassedOver) {
    const std::string info = "uppercase_words skip\n";
    expect_reports(info, {{"End. NASA and ESA saw CPUs ABCDEFG A \n", "1:23:cpus\n1:28:abcdefg\n"}},
                   {"end", "and", "saw"}, Capitals::checked);
    expect_reports("uppercase_words check\n", {{"NASA and ESA \n", "1:1:nasa\n1:10:esa\n"}},
                   {"and"});
}

// The shipped info file with identifier_words skip added (before its end_of_file, if any).
std::string shipped_with_identifiers_skipped() {
    std::string entries = check_util::read_file(shipped);
    const std::size_t end = entries.rfind("end_of_file");
    if (end != std::string::npos) entries.erase(end);
    return entries + "\nidentifier_words skip\n";
}

TEST(Words, NamesOfCodeAndDataArePassedOverWithIdentifierWordsSkip) {
    const std::string info = "identifier_words skip\nfinal_word checked\n";
    expect_reports(info,
                   {
                       // a capital after a small letter, two capitals and a small letter after them
                       {"toString DrJava hMT TDist JUnit SAvg THe tezt \n", "1:42:tezt\n"},
                       // the capital as the last byte, the ninth, the tenth, the thirteenth
                       {"abcdE abcdefghI abcdefghiJ abcdefghijklMno abcdefghijklmnop \n",
                        "1:44:abcdefghijklmnop\n"},
                       // the plural of an acronym stays a word, with its acronym rules
                       {"GPUs PDFs MVs GPUss sGPUs \n", "1:1:gpus\n1:6:pdfs\n1:11:mvs\n"},
                       // a digit right before the first letter or right after the last one
                       {"Lich1 2tezt XM3600 UArt1 ab12cd tezt \n", "1:33:tezt\n"},
                       // the shapes of typos stay words: the first two letters swapped, one digit
                       // struck for a letter
                       {"hTese iPhone wor4d Word2Vec \n",
                        "1:1:htese\n1:7:iphone\n1:14:wor\n1:20:word\n1:25:vec\n"},
                       // a brace or an accent between the digit and the letter: checked
                       {"{ab}2 2{ab} ab\\-c2 \\\"Uber2 tezt \n", "1:2:ab\n1:9:ab\n1:28:tezt\n"},
                       // a word at the start and at the end of the text, which has no line end
                       {"tezt2 tezt 3tezt", "1:7:tezt\n"},
                       {"2tezt tezt", "1:7:tezt\n"},
                       // what stood beside the word before counts for nothing
                       {"3ab \\\"Uber \n", "1:7:\\\"uber\n"},
                   });
    // An accent or an 8-bit letter joins no capitals; a word begun by one is not asked about
    // a digit before it.
    expect_reports(shipped_with_identifiers_skipped(), {{"Sch\xc3\xb6nHeit \xc3\x9c"
                                                         "bung2 2\xc3\x9c"
                                                         "bung \xc3\x9c"
                                                         "BERsicht \xc3\x84RGER \n",
                                                         "1:21:\\\"u@bung\n1:39:\\\"a@rger\n"}});
    // A letter beyond ASCII is no capital, though its low seven bits are a "D".
    expect_reports("identifier_words skip\nletter\t\xc4\n", {{"ab\xc4"
                                                              "cd \n",
                                                              "1:1:ab\xc4"
                                                              "cd\n"}});
    // The name takes the sentence start, which need not be a capital then.
    expect_reports(info, {{"End. toString returns. JUnit runs.\n", ""}}, {"end", "returns", "runs"},
                   Capitals::checked);
    // Without the keyword, or with it checked, they are words like any other.
    for (const std::string& unchanged : {std::string(), std::string("identifier_words checked\n")})
        expect_reports(unchanged, {{"toString TDist Lich1 2tezt \n",
                                    "1:1:tostring\n1:10:tdist\n1:16:lich\n1:23:tezt\n"}});
}

// A word as the scanner's word buffer holds it: from its third byte, ended by a NUL, with
// capitals and digits behind it that no look at the word may take for its own.
struct WordBuffer {
    std::array<char, 1024> bytes;
    explicit WordBuffer(const std::string& word) {
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = i % 2 == 0 ? 'A' : '1';
        std::memcpy(bytes.data() + 2, word.data(), word.size());
        bytes[2 + word.size()] = '\0';
    }
    const char* word() const { return bytes.data() + 2; }
};

// The quick look passes exactly the words whose first byte is a letter or beyond ASCII (no
// digit) and whose other bytes are small letters, beyond ASCII, or one of ` { | } ~ and DEL.
bool plain_by_hand(const std::string& word) {
    if (word.empty()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        if (i == 0 ? c < 0x40 : c < 0x60) return false;
    }
    return true;
}

TEST(Words, TheQuickShapeLookPassesOnlyWordsThatTheFullTestsKeep) {
    struct Shape {
        std::string word;
        bool plain;
        bool uppercase;
        bool identifier;
    };
    const std::string long_plain(1021, 'a');  // a word that fills the word buffer
    const std::vector<Shape> shapes = {
        {"word", true, false, false},
        {"Word", true, false, false},
        {"ab", true, false, false},
        {"x", true, false, false},
        {"abcdefgh", true, false, false},
        {"Abcdefghijklmnopq", true, false, false},
        {"Sch\xc3\xb6n", true, false, false},
        {"\xc3\x9c"
         "bung",
         true, false, false},
        {long_plain, true, false, false},
        {"toString", false, false, true},
        {"DrJava", false, false, true},
        {"TDist", false, false, true},
        {"JUnit", false, false, true},
        {"UArt1", false, false, true},
        {"wor4d", false, false, true},
        {"3tezt", false, false, true},
        {"GPUs", false, false, false},
        {"hTese", false, false, false},
        {"iPhone", false, false, false},
        {"NASA", false, true, false},
        {"ABCDEFG", false, false, false},
        {"Sch\xc3\xb6nHeit", false, false, true},
        {"\xc3\x84RGER", false, false, false},
        {"m\\\"a@dchen", false, false, false},  // a word made of an expansion
        {"doesn't", false, false, false},
        // a capital as the last byte of the first eight, the ninth, the sixteenth, the 1021st
        {"abcdefgH", false, false, true},
        {"abcdefghI", false, false, true},
        {"abcdefghiJ", false, false, true},
        {"abcdefghijklmnoP", false, false, true},
        {"abcdefghijklmnopq9", false, false, true},
        {"m\\\"a@dchen\\\"u@ber", false, false, false},
        {long_plain.substr(0, 1020) + "Z", false, false, true},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE("word '" + shape.word.substr(0, 40) + "'");
        const WordBuffer buffer(shape.word);
        EXPECT_EQ(shape.plain, spelvane::latex_plain_word(buffer.word(), shape.word.size()));
        EXPECT_EQ(shape.uppercase,
                  spelvane::latex_uppercase_word(buffer.word(), shape.word.size()));
        EXPECT_EQ(shape.identifier,
                  spelvane::latex_identifier_word(buffer.word(), shape.word.size()));
    }
    // Words of the bytes around the edges of the classes, of every length up to three and of
    // some lengths beyond eight: the quick look passes those the hand passes, and neither full
    // test finds anything in a word it passes.
    const std::string edges = "azAZ09@`{~\"'\\-\x7f\x80\xc3\xff";
    std::vector<std::string> words;
    for (const char a : edges) {
        words.emplace_back(1, a);
        for (const char b : edges) {
            words.push_back(std::string{a, b});
            for (const char c : edges) words.push_back(std::string{a, b, c});
        }
    }
    std::uint32_t seed = 12345;
    for (std::size_t length : {8U, 9U, 15U, 16U, 17U, 24U, 33U}) {
        for (int n = 0; n < 400; ++n) {
            std::string word;
            for (std::size_t i = 0; i < length; ++i) {
                seed = seed * 1103515245U + 12345U;
                // Mostly small letters, so that the quick look passes many of them.
                const std::size_t pick = (seed >> 16) % (edges.size() * 4);
                word += pick < edges.size() ? edges[pick] : static_cast<char>('a' + pick % 26);
            }
            words.push_back(word);
        }
    }
    for (const std::string& word : words) {
        SCOPED_TRACE("word '" + word + "'");
        const WordBuffer buffer(word);
        const bool plain = spelvane::latex_plain_word(buffer.word(), word.size());
        EXPECT_EQ(plain_by_hand(word), plain);
        if (plain) {
            EXPECT_FALSE(spelvane::latex_uppercase_word(buffer.word(), word.size()));
            EXPECT_FALSE(spelvane::latex_identifier_word(buffer.word(), word.size()));
        }
    }
}

TEST(Commands, OnlyAKeyValueListIsKeys) {
    const std::string info =
        "unknown_commands delimit\nunknown_arguments keys\nactive \"1\n= \\babelhyphen@\n"
        "delimiter_command \\babelhyphen\n";
    expect_reports(
        info, {
                  // a "=" inside a nested group or bracket, or babel's "=, makes no keys
                  {"\\afterpage{%\n\\foo[width=3cm]{x} tezt}\n", "2:20:tezt\n"},
                  {"\\added{text \\cite[id=r2]{x} tezt}\n", "1:8:text\n1:29:tezt\n"},
                  {"\\Zusammenfassung{Ein \"=Test tezt}\n", "1:18:ein\n1:24:test\n1:29:tezt\n"},
                  // a key of up to three words, and a value after it
                  {"\\foo{width=3cm, col sep=comma} \\foo[a = b, c]{x} ab \n", "1:50:ab\n"},
                  {"\\foo{See that x = y} \n", "1:6:see\n1:10:that\n"},
              });
}

TEST(InfoFile, ASwitchOfTheTextShapesTakesOneOfItsTwoWords) {
    const std::string keywords[] = {"skip_links",      "off_on_comments", "capital_after_command",
                                    "word_column",     "final_word",      "uppercase_words",
                                    "identifier_words"};
    for (const std::string& keyword : keywords) {
        SCOPED_TRACE(keyword);
        check_util::Folder folder;
        check_util::write_file(folder / "my.inf", keyword + " maybe\n");
        spelvane::Options options = spelvane::default_options;
        options.newlibcreate = false;
        const Checked checked = check_util::check(
            {.info_file = folder / "my.inf", .known = {}, .options = options}, "ab \n");
        EXPECT_EQ(1, checked.status);
        const std::size_t line_end = checked.console.find('\n');
        EXPECT_EQ("\nInvalid entry " + keyword + " maybe; check infofile\n",
                  checked.console.substr(line_end == std::string::npos ? 0 : line_end));
    }
}

}  // namespace
