#include "derivations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

int lookup(const char* base, void* context) {
    return static_cast<const std::set<std::string>*>(context)->count(base) != 0 ? 1 : 0;
}

// The base words told before they are asked, and those asked.
std::vector<std::string> told;
std::vector<std::string> asked;

void tell(const char* base, std::size_t length, void*) { told.emplace_back(base, length); }

int noting_lookup(const char* base, void* context) {
    asked.emplace_back(base);
    return lookup(base, context);
}

const std::set<std::string> english = {"selection", "grounded", "lexical",   "relational", "token",
                                       "word",      "sens",     "\\\"u@ber", "related",    "mark"};

spelvane::Derivations affixes(std::int32_t letters) {
    spelvane::Derivations d{};
    d.prefixes[0] = "pre";
    d.prefixes[1] = "non";
    d.prefixes[2] = "sub";
    d.prefix_count = 3;
    d.suffixes[0] = "ness";
    d.suffixes[1] = "ity";
    d.suffixes[2] = "ization";
    d.suffixes[3] = "ly";
    d.suffix_count = 4;
    d.letters = letters;
    return d;
}

TEST(Derivations, AListedAffixOnAKnownWordOfEnoughLettersMakesItKnown) {
    struct Case {
        const char* word;
        std::int32_t letters;
        int known;
    };
    const Case cases[] = {
        {"preselection", 0, 1},    // prefix + word
        {"groundedness", 0, 1},    // word + suffix
        {"lexicality", 0, 1},      // word + suffix
        {"tokenization", 0, 1},    // word + suffix
        {"subword", 4, 1},         // a base of four letters
        {"presens", 4, 1},         // ... which lets pre + sens through
        {"presens", 0, 0},         // too short for the default least, five
        {"subword", 5, 0},         // too short for five
        {"nonrelatedness", 0, 0},  // both affixes at once
        {"relatedness", 0, 1},     // ... each alone is known
        {"nonrelated", 0, 1},
        {"prenonselection", 0, 0},  // two prefixes
        {"groundednessly", 0, 0},   // two suffixes
        {"preselectoin", 0, 0},     // a typo in the base stays unknown
        {"pre", 0, 0},              // the prefix alone
        {"ness", 0, 0},             // the suffix alone
        {"prenness", 0, 0},         // affixes with no base between
        {"selection", 0, 0},        // no affix: the lists' own answer, not this one
        {"pretselection", 0, 0},    // no listed prefix
        {"groundedhood", 0, 0},     // no listed suffix
        {"Preselection", 0, 0},     // bytes as they stand: the caller lower-cases
        {"pre\\\"u@ber", 4, 1},     // a command form is one letter: \"u@ber has four
        {"pre\\\"u@ber", 5, 0},     // ... not five
        {"markness", 4, 1},         // four letters before a suffix
        {"markness", 0, 0},         // ... not five
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const spelvane::Derivations d = affixes(c.letters);
        EXPECT_EQ(c.known, spelvane::derivations_known(
                               d, c.word, lookup, const_cast<std::set<std::string>*>(&english)));
        // Told of its base words first, it gives the same answer, and every base that it asks
        // was told: the bytes of the word before a suffix or behind a prefix.
        told.clear();
        asked.clear();
        EXPECT_EQ(c.known, spelvane::derivations_known(
                               d, c.word, noting_lookup,
                               const_cast<std::set<std::string>*>(&english), tell));
        for (const std::string& base : asked)
            EXPECT_NE(told.end(), std::find(told.begin(), told.end(), base)) << base;
    }
}

TEST(Derivations, TheBaseWordsAreAskedBeforeEachSuffixThenBehindEachPrefix) {
    // In the order the info file lists the affixes; a base of too few letters is not asked,
    // and an empty affix (which the info file never names) leaves the whole word.
    spelvane::Derivations d = affixes(0);
    told.clear();
    asked.clear();
    EXPECT_EQ(0, spelvane::derivations_known(d, "subgroundedly", noting_lookup,
                                             const_cast<std::set<std::string>*>(&english), tell));
    EXPECT_EQ((std::vector<std::string>{"subgrounded", "groundedly"}), asked);
    EXPECT_EQ(asked, told);
    asked.clear();
    EXPECT_EQ(0, spelvane::derivations_known(d, "subtly", noting_lookup,
                                             const_cast<std::set<std::string>*>(&english)));
    EXPECT_TRUE(asked.empty());
    d.suffixes[4] = "";
    d.suffix_count = 5;
    EXPECT_EQ(1, spelvane::derivations_known(d, "selection", noting_lookup,
                                             const_cast<std::set<std::string>*>(&english)));
    EXPECT_EQ("selection", asked.back());
}

TEST(Derivations, NoAffixesOrAWordTooLongKnowNothing) {
    const spelvane::Derivations none{};
    EXPECT_EQ(0, spelvane::derivations_named(none));
    EXPECT_EQ(0, spelvane::derivations_known(none, "preselection", lookup,
                                             const_cast<std::set<std::string>*>(&english)));
    const spelvane::Derivations d = affixes(0);
    const std::string long_word = "pre" + std::string(300, 'a');
    std::set<std::string> known = {std::string(300, 'a')};
    EXPECT_EQ(0, spelvane::derivations_known(d, long_word.c_str(), lookup, &known));
}

TEST(Derivations, APrefixBeforeAHyphenIsTheWholeWordAsListed) {
    const spelvane::Derivations d = affixes(0);
    struct Case {
        const char* word;
        std::size_t length;
        int prefix;
    };
    const Case cases[] = {
        {"pre", 3, 1}, {"sub", 3, 1},  {"pr", 2, 0},     {"prex", 4, 0},
        {"Pre", 3, 0}, {"ness", 4, 0}, {"prefix", 3, 1},  // only the bytes given count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(c.prefix, spelvane::derivations_is_prefix(d, c.word, c.length));
    }
}

TEST(Derivations, AnAffixIsLettersAndCommandFormsOfLetters) {
    struct Case {
        const char* affix;
        int valid;
    };
    const Case cases[] = {
        {"pre", 1},
        {"ness", 1},
        {"\\\"u@ber", 1},
        {"gro\\ss@", 1},
        {"", 0},
        {"Pre", 0},
        {"pre-", 0},
        {"n3ss", 0},
        {"\\\"uber", 0},
        {"\\@x", 0},
        {"\\\" u@", 0},
        {"ä", 0},
        {"pre\\", 0},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 1},   // 63 bytes
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 0},  // 64
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.affix);
        EXPECT_EQ(c.valid, spelvane::derivations_valid_affix(c.affix));
    }
}

}  // namespace
