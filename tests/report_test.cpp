#include "report.h"

#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

using namespace spelvane;

namespace {

// One report line written to a fresh stream, as exact bytes.
std::string line_of(const char* file_name, std::int64_t line, std::int64_t column,
                    const char* word) {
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

TEST(Report, AnUnknownWordLineIsTheLineOfItsFormat) {
    const std::string long_word(3000, 'w');
    struct Case {
        const char* file_name;
        std::int64_t line, column;
        std::string word;
    };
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

TEST(Report, TwoReportsKeepTheirOwnNamesCountsAndWaitingLines) {
    std::FILE* f = std::tmpfile();
    std::FILE* g = std::tmpfile();
    Report a{};
    Report b{};
    report_begin(a, "a.tex");
    report_begin(b, nullptr);
    int waited = 0;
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
