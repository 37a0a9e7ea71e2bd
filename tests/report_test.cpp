/*
 * Writes reports into temporary streams and compares the result byte for byte, first in the text
 * form and then in the JSON form. A Report is used in a fixed order: report_begin sets the file
 * name and zeroes the count, then switches such as report_readable, report_before_each or
 * report_json are set, and then the lines are written. For JSON, json_of also puts the checked
 * text into a real file, because character columns are counted from its bytes. Many expected lines
 * come from the helpers line_of and object, so a change to the format starts there.
 */
#include "report.h"

#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

using namespace spelvane;

namespace {

// One report line written to a fresh stream, as exact bytes.
std::string line_of(const char* file_name, std::int64_t line, std::int64_t column,
                    const char* word) {
    // The stream has no name and is deleted when it is closed, so its contents must be read before
    // fclose. The word goes through "%s" because a percent sign in it would otherwise be taken as
    // a format.
    std::FILE* f = std::tmpfile();
    Report r{};
    report_begin(r, file_name);
    report_line(r, f, line, column, "%s", word);
    std::string out = test_util::contents_of(f);
    std::fclose(f);
    return out;
}

}  // namespace

TEST(Report, TheFileNameAndAColonComeFirstOnlyWhenOneIsSet) {
    struct Case {
        const char* file_name;
        std::int64_t line, column;
        const char* message;
        const char* bytes;
    };
    const Case cases[] = {
        {nullptr, 12, 14, "tezt", "12:14:tezt\n"},
        {"paper.tex", 12, 14, "tezt", "paper.tex:12:14:tezt\n"},
        {"chap/a b.tex", 1, 1, "missing space after ,", "chap/a b.tex:1:1:missing space after ,\n"},
        {"../paper.tex", 2147483648, 1, "wortoverflow", "../paper.tex:2147483648:1:wortoverflow\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(line_of(c.file_name, c.line, c.column, c.message), c.bytes);
    }
}

// report_word has to give the same bytes as report_line with "%s", which is what line_of uses. The
// expected text is therefore made by the other function and not written out; the test before this
// one pins the format itself.
TEST(Report, AnUnknownWordLineIsTheLineOfItsFormat) {
    const std::string long_word(3000, 'w');
    struct Case {
        const char* file_name;
        std::int64_t line, column;
        std::string word;
    };
    // The numbers change their count of digits and their sign: 10 and 99, 100 and 1009, -5 and
    // -10, and both ends of the 64-bit range. The smallest is written as a subtraction because its
    // digits without the sign do not fit the type. The word of 3000 letters shows that the length
    // is not cut.
    const Case cases[] = {
        {nullptr, 12, 14, "tezt"},
        {"paper.tex", 1, 1, "stra\\ss@e"},
        {nullptr, 9223372036854775807, -9223372036854775807 - 1, "x"},
        {nullptr, 0, 0, ""},
        {nullptr, 10, 99, "a"},
        {nullptr, 100, 1009, "b"},
        {nullptr, 12345, -5, "c"},
        {nullptr, -10, 100000, "d"},
        {"p.tex", 3, 7, long_word},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::FILE* f = std::tmpfile();
        Report r{};
        report_begin(r, c.file_name);
        report_word(r, f, c.line, c.column, c.word.c_str());
        EXPECT_EQ(report_count(r), 1);
        EXPECT_EQ(test_util::contents_of(f), line_of(c.file_name, c.line, c.column, c.word.c_str()));
        std::fclose(f);
    }
}

TEST(Report, AnUnknownWordInUtf8LettersIsTheLineOfItsReadableForm) {
    // readable_words utf-8 without suggestions: the word converted where it has anything to
    // convert, else as it is, as the line of its format with the converted word.
    const std::string long_word(3000, 'w');
    struct Case {
        std::string word;
        std::string shown;
    };
    // The ß is followed by a separate literal "e", since a hexadecimal escape takes in every hex
    // digit after it and would swallow the e. The expected word goes through line_of, which does
    // not switch on the readable form, so it must already stand here in UTF-8.
    const Case cases[] = {
        {"tezt", "tezt"},
        {"m\\\"a@rchen", "m\xc3\xa4rchen"},
        {"stra\\ss@e", "stra\xc3\x9f" "e"},
        {"\xe4rger", "\xc3\xa4rger"},  // an 8-bit letter, in UTF-8
        {"\\relax@x", "\\relax@x"},  // a command form that is no letter
        {long_word, long_word},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.substr(0, 20));
        std::FILE* f = std::tmpfile();
        Report r{};
        report_begin(r, "p.tex");
        report_readable(r, true);
        report_word(r, f, 4, 2, c.word.c_str());
        EXPECT_EQ(report_count(r), 1);
        EXPECT_EQ(test_util::contents_of(f), line_of("p.tex", 4, 2, c.shown.c_str()));
        std::fclose(f);
    }
}

// report_begin can be called again on the same Report: the count returns to 0 and the new name
// holds for the lines that follow. The stream is not touched, so at the end it holds the lines of
// both reports, although the count is 1.
TEST(Report, EveryLineIsCountedFromTheBeginOfTheReport) {
    std::FILE* f = std::tmpfile();
    Report r{};
    report_begin(r, nullptr);
    EXPECT_EQ(report_count(r), 0);
    report_line(r, f, 1, 1, "a");
    report_line(r, f, 1, 2, "active  %c with unknown parameter %c", '~', 'x');
    EXPECT_EQ(report_count(r), 2);
    report_begin(r, "paper.tex");
    EXPECT_EQ(report_count(r), 0);
    report_line(r, f, 3, 4, "b");
    EXPECT_EQ(report_count(r), 1);
    EXPECT_EQ(test_util::contents_of(f),
              "1:1:a\n1:2:active  ~ with unknown parameter x\npaper.tex:3:4:b\n");
    std::fclose(f);
}

// Lines of the two reports are written in turns, so any state shared between them would show as a
// wrong name, a wrong count or a line in the other stream.
TEST(Report, TwoReportsKeepTheirOwnNamesCountsAndWaitingLines) {
    std::FILE* f = std::tmpfile();
    std::FILE* g = std::tmpfile();
    Report a{};
    Report b{};
    report_begin(a, "a.tex");
    report_begin(b, nullptr);
    int waited = 0;
    // The function is set for b alone and runs before each of its lines. The counter is 1 after
    // the one line of b, and the two lines of a do not raise it. Only the pointer to the counter
    // is handed over, so the counter has to live as long as b writes lines.
    report_before_each(
        b, [](void* data) { ++*static_cast<int*>(data); }, &waited);
    report_line(a, f, 1, 1, "x");
    report_word(b, g, 2, 3, "y");
    report_line(a, f, 4, 5, "z");
    EXPECT_EQ(2, report_count(a));
    EXPECT_EQ(1, report_count(b));
    EXPECT_EQ(1, waited);
    EXPECT_EQ("a.tex:1:1:x\na.tex:4:5:z\n", test_util::contents_of(f));
    EXPECT_EQ("2:3:y\n", test_util::contents_of(g));
    std::fclose(f);
    std::fclose(g);
}

namespace {

// The JSON lines of a report written by `write` for the text `text` (in a temporary file),
// as exact bytes; the JSON form is left again.
template <typename Write>
std::string json_of(const std::string& text, Write write) {
    test_util::Folder folder;
    const std::string name = folder / "paper.tex";
    // The text must be on disk before a line is written, as the report reads it to count
    // characters.
    test_util::write_file(name, text);
    std::FILE* f = std::tmpfile();
    Report r{};
    report_begin(r, nullptr);
    report_json(r, name.c_str());
    write(r, f);
    report_json(r, nullptr);
    std::string out = test_util::contents_of(f);
    std::fclose(f);
    // The name of the temporary folder stands as "paper.tex" in what is compared.
    for (std::size_t at; (at = out.find(name)) != std::string::npos;)
        out.replace(at, name.size(), "paper.tex");
    return out;
}

// Adds what the expected JSON lines have in common: the file, the braces and the line end. The
// rest begins at "line" and has no comma at either end.
std::string object(const char* rest) {
    return std::string("{\"file\":\"paper.tex\",") + rest + "}\n";
}

}  // namespace

TEST(ReportJson, EachMessageOfTheTextFormHasItsKindAndCode) {
    const std::string text = "Ein Tezt,mit .\n";
    // The text is plain ASCII, so both columns agree: Tezt starts at 5, the comma is at 9 and the
    // blank before the full stop at 13. Only an unknown word fills "word"; for the other kinds it
    // is null and the text stands in "message" alone.
    const std::string out = json_of(text, [](Report& r, std::FILE* f) {
        report_word(r, f, 1, 5, "tezt");
        // The formats as the scanner passes them: the table's texts.
        report_line(r, f, 1, 9, message_text(Message::missing_space), ',');
        report_line(r, f, 1, 13, message_text(Message::extra_space), '.');
        report_message(r, f, 1, 1, Message::capital_expected);
        // Given as "%s" with the text as its argument, the message is still recognised as one of
        // the table and gets the kind scanner. The next line shows that the whole text must match:
        // "stack" alone is an unknown word.
        report_line(r, f, 1, 1, "%s", message_text(Message::stack_underflow));
        report_line(r, f, 1, 2, "%s", "stack");
        report_message(r, f, 1, 3, Message::word_overflow);
        report_line(r, f, 0, 0, message_text(Message::unknown_parameter), '~', 'x');
        report_line(r, f, 1, 4, message_text(Message::unclosed_environment), "verbatim", "*");
        report_line(r, f, 1, 5, message_text(Message::unclosed_argument), "\\ref");
        report_message(r, f, 1, 6, Message::unclosed_math);
    });
    const std::string expected =
        object(
            R"("line":1,"column":5,"char_column":5,"kind":"unknown_word","code":"unknown_word","word":"tezt","message":"tezt","suggestions":[])") +
        object(
            R"("line":1,"column":9,"char_column":9,"kind":"punctuation","code":"missing_space","word":null,"message":"missing space after ,","suggestions":[])") +
        object(
            R"("line":1,"column":13,"char_column":13,"kind":"punctuation","code":"extra_space","word":null,"message":"extra space before .","suggestions":[])") +
        object(
            R"("line":1,"column":1,"char_column":1,"kind":"capital","code":"capital_expected","word":null,"message":"capital letter expected after presumed end of sentence","suggestions":[])") +
        object(
            R"("line":1,"column":1,"char_column":1,"kind":"scanner","code":"stack_underflow","word":null,"message":"stack underflow","suggestions":[])") +
        object(
            R"("line":1,"column":2,"char_column":2,"kind":"unknown_word","code":"unknown_word","word":"stack","message":"stack","suggestions":[])") +
        object(
            R"("line":1,"column":3,"char_column":3,"kind":"scanner","code":"word_overflow","word":null,"message":"wortoverflow","suggestions":[])") +
        object(
            R"("line":0,"column":0,"char_column":0,"kind":"scanner","code":"unknown_parameter","word":null,"message":"active  ~ with unknown parameter x","suggestions":[])") +
        object(
            R"("line":1,"column":4,"char_column":4,"kind":"scanner","code":"unclosed_environment","word":null,"message":"unclosed environment verbatim*","suggestions":[])") +
        object(
            R"("line":1,"column":5,"char_column":5,"kind":"scanner","code":"unclosed_argument","word":null,"message":"unclosed argument of \\ref","suggestions":[])") +
        object(
            R"("line":1,"column":6,"char_column":6,"kind":"scanner","code":"unclosed_math","word":null,"message":"unclosed math","suggestions":[])");
    EXPECT_EQ(out, expected);
}

TEST(ReportJson, StringsAreValidJsonAndUtf8WhateverTheBytes) {
    struct Case {
        std::string word;
        const char* json;
    };
    const Case cases[] = {
        {"m\\\"a@dchen", R"("m\\\"a@dchen")"},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},           // valid UTF-8 stays as it is
        {"gr\xfcn", R"("gr\u00fcn")"},                // a Latin-1 byte is its character
        {"a\xc3", R"("a\u00c3")"},                    // a sequence cut short
        {"\xed\xa0\x80", R"("\u00ed\u00a0\u0080")"},  // a surrogate is no character
        {"t\tx\x01\x1f\x7f", R"("t\u0009x\u0001\u001f)"
                             "\x7f\""},
        {"", R"("")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::string out = json_of(
            "x\n", [&c](Report& r, std::FILE* f) { report_word(r, f, 1, 1, c.word.c_str()); });
        // An unknown word stands twice in its line, as word and as message, and both must be
        // escaped alike.
        const std::string expected = object(
            (std::string(
                 R"("line":1,"column":1,"char_column":1,"kind":"unknown_word","code":"unknown_word","word":)") +
             c.json + ",\"message\":" + c.json + ",\"suggestions\":[]")
                .c_str());
        EXPECT_EQ(out, expected);
    }
}

TEST(ReportJson, TheCharacterColumnCountsTheLinesCharactersInAnyOrderOfLines) {
    // Line 2 holds a tab, two-byte, three-byte and four-byte characters and a Latin-1 byte.
    const std::string text = "first\n\t\xc3\xa4\xe2\x80\x9c\xf0\x9f\x98\x80\xfcx\nlast";
    struct Case {
        std::int64_t line, column;
        const char* char_column;
    };
    const Case cases[] = {
        {2, 1, "1"},  {2, 2, "2"},    {2, 4, "3"},    {2, 7, "4"}, {2, 11, "5"},
        {2, 12, "6"}, {2, 14, "8"},   {1, 3, "3"},    {3, 4, "4"}, {3, 9, "9"},
        {1, 0, "0"},  {4, 1, "null"}, {0, 1, "null"}, {2, 5, "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.column));
        const std::string out = json_of(
            text, [&c](Report& r, std::FILE* f) { report_word(r, f, c.line, c.column, "w"); });
        // The comma after the number belongs to the search, otherwise 1 would also match a column
        // such as 14.
        const std::string expected = std::string(",\"char_column\":") + c.char_column + ",";
        EXPECT_NE(out.find(expected), std::string::npos) << out;
    }
    // All in one report, later lines before earlier ones.
    const std::string out = json_of(text, [](Report& r, std::FILE* f) {
        report_word(r, f, 3, 2, "a");
        report_word(r, f, 2, 12, "b");
        report_word(r, f, 1, 6, "c");
        report_word(r, f, 3, 5, "d");
    });
    std::string columns;
    // Picks the values out of the JSON lines: the key searched for, with its quote and colon, has
    // 13 characters, and the value runs to the next comma.
    for (std::size_t at = out.find("char_column\":"); at != std::string::npos;
         at = out.find("char_column\":", at + 1))
        columns += out.substr(at + 13, out.find(',', at) - at - 13) + " ";
    EXPECT_EQ(columns, "2 6 6 5 ");
}

// A text that cannot be read for its characters is no reason to lose a line: the line is written
// with null as its character column. The last call of report_json returns to the text form, where
// the line has no file name, since report_begin got none and the name given for JSON does not
// carry over.
TEST(ReportJson, ATextThatIsNoRegularFileHasNoCharacterColumns) {
    std::FILE* f = std::tmpfile();
    Report r{};
    report_begin(r, nullptr);
    report_json(r, "/dev/null");
    report_word(r, f, 1, 3, "w");
    report_json(r, "no such directory/paper.tex");
    report_word(r, f, 1, 3, "w");
    report_json(r, nullptr);
    report_word(r, f, 1, 3, "w");
    EXPECT_EQ(
        test_util::contents_of(f),
        R"({"file":"/dev/null","line":1,"column":3,"char_column":null,"kind":"unknown_word","code":"unknown_word","word":"w","message":"w","suggestions":[]})"
        "\n"
        R"({"file":"no such directory/paper.tex","line":1,"column":3,"char_column":null,"kind":"unknown_word","code":"unknown_word","word":"w","message":"w","suggestions":[]})"
        "\n1:3:w\n");
    // The count goes on through the changes of form; only report_begin zeroes it.
    EXPECT_EQ(report_count(r), 3);
    std::fclose(f);
}

TEST(ReportJson, SuggestionsFillTheArrayAndLongMessagesStayWhole) {
    const std::string long_name = "\\" + std::string(700, 'x');
    const std::string out = json_of("ab\n", [&long_name](Report& r, std::FILE* f) {
        const char* const suggestions[] = {"the", "tea", "m\\\"a@dchen"};
        // The 3 is the number of entries in the array, which has no end mark. Suggestions are
        // escaped like the word itself, as the third one with its backslash and quote shows.
        report_word_suggested(r, f, 1, 1, "teh", suggestions, 3);
        report_line(r, f, 1, 2, message_text(Message::unclosed_argument), long_name.c_str());
    });
    EXPECT_EQ(
        out,
        object(
            R"("line":1,"column":1,"char_column":1,"kind":"unknown_word","code":"unknown_word","word":"teh","message":"teh","suggestions":["the","tea","m\\\"a@dchen"])") +
            object(
                (R"("line":1,"column":2,"char_column":2,"kind":"scanner","code":"unclosed_argument","word":null,"message":"unclosed argument of \\)" +
                 std::string(700, 'x') + R"(","suggestions":[])")
                    .c_str()));
}

TEST(ReportJson, CharacterColumnOfTheBytesBeforeTheColumn) {
    struct Case {
        std::string before;
        std::int64_t column, expected;
    };
    // The result is the number of characters in the bytes before the column, plus one. For
    // {"\xc3\xa4", 10} nine bytes should come before the column: the two that are there make one
    // character, the seven missing ones count one each, and 1 + 7 + 1 gives 9. Columns of 0 or
    // less give 0.
    const Case cases[] = {
        {"", 1, 1},
        {"abc", 4, 4},
        {"\xc3\xa4\xc3\xb6", 5, 3},
        {"\xc3\xa4", 10, 9},         // the line ends before the column: each byte counts one
        {"\xe4\xf6", 3, 3},          // Latin-1
        {"\xc3", 2, 2},              // a sequence cut short is one byte each
        {"\xc3\xa4\xc3\xb6", 3, 2},  // bytes beyond the column do not count
        {"abc", 0, 0},
        {"abc", -4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(report_character_column(c.before, c.column), c.expected);
    }
}
