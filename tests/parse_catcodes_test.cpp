// Tests of the category table, the program's own character classes and check_first_char.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "report.h"
#include "scan_util.h"

using namespace std::string_literals;
using namespace scan_util;

namespace {

TEST(Catcodes, AnInfoFileOfOnlyEndOfFileLeavesTheDefaults) {
    // The third text has entries behind end_of_file, on its line and below it. They must not be
    // read: "letter 123" would turn three digits into letters and expect_table() would fail.
    for (const char* info : {"end_of_file\n", "", "end_of_file letter\nletter 123\n"}) {
        SCOPED_TRACE(info);
        Streams s = set_up(info, "");
        expect_table(*s.scanner, default_table());
        EXPECT_EQ(nullptr, s.scanner->active_defs);
        // One escape definition exists without any entry: '-' expands to "\-@", which is why a
        // hyphenation mark in a word appears with an '@' behind it.
        EXPECT_EQ(std::vector<std::string>{"-=\\-@"}, expansions_of(s.scanner->escape_def));
        EXPECT_EQ(".,:;!?"s, s.scanner->punctuation_chars.data());
        EXPECT_EQ(".!?"s, s.scanner->sentenceend_chars.data());
        tear_down(s);
    }
}

TEST(Catcodes, InfoFileEntriesChangeOnlyCategoriesAndTheLaterOneWins) {
    // '@' is made active first and other later, so the table has to show other. The
    // text_begingroup and text_endgroup lines have no counterpart in the changes below, since they
    // must leave the categories of the parentheses alone.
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
    // Only the category is replaced, so the entry's other value must still be the default. The old
    // characters keep their categories too: '!' becomes an escape beside the backslash, not in its
    // place.
    for (const auto& [c, catcode] : changes) expected[c].catcode = catcode;
    expect_table(*s.scanner, expected);
    ASSERT_NE(nullptr, s.scanner->active_defs);  // '@' lost its category, not its definition
    EXPECT_EQ('@', s.scanner->active_defs->character);
    tear_down(s);
}

TEST(Catcodes, CharacterClassesFollowTheTableAndTheCapsmallEntries) {
    struct Row {
        std::string info;
        int c, letter, lower, upper, small;
    };
    // Letter follows the category, while case does not: "other a" leaves 'a' lower case. A
    // capsmall pair makes its first byte upper case but does not make its second lower case, bytes
    // after the pair are ignored, and half a pair has no effect. For 'B' the built-in partner 'b'
    // wins over the pair.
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
        EXPECT_EQ(r.letter, spelvane::is_a_letter(*s.scanner, r.c));
        EXPECT_EQ(r.lower, spelvane::islower(*s.scanner, r.c));
        EXPECT_EQ(r.upper, spelvane::isupper(*s.scanner, r.c));
        EXPECT_EQ(r.small, spelvane::tolower(*s.scanner, r.c));
        tear_down(s);
    }
}

TEST(Catcodes, CheckFirstCharLooksForACapitalOrAWeirdCapital) {
    struct Row {
        std::string info;
        const char* word;
        int result;
    };
    // Digits in front are passed over, so "12Word" counts and "123" does not. A capital behind an
    // escape counts only if a capital entry matches the beginning of the word, as "\AE@" does for
    // "\AE@rzte". The literals are split after \xe9 because the 'c' of "cole" would be read as
    // another hex digit.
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
        // Adding a null pointer to a std::string is undefined, so the null row gets a name for the
        // trace, while check_first_char() still receives the null itself.
        SCOPED_TRACE(r.info + " / " + (r.word != nullptr ? r.word : "null"));
        Streams s = set_up(r.info, "");
        EXPECT_EQ(r.result, spelvane::check_first_char(*s.scanner, r.word));
        tear_down(s);
    }
}

}  // namespace
