#include "compounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

struct Known {
    std::set<std::string> words;
    std::vector<std::string> asked;
};

int lookup(const char* part, spelvane::CompoundPart, void* context) {
    auto* known = static_cast<Known*>(context);
    known->asked.emplace_back(part);
    return known->words.count(part) != 0 ? 1 : 0;
}

// The parts told before they are asked, as the bytes they name.
std::vector<std::string> told;

void tell(const char* part, std::size_t length, void*) { told.emplace_back(part, length); }

const std::set<std::string> german = {
    "datenbank", "abfragen", "plasma", "fokus",     "bildung",        "ebene",   "bund",
    "land",      "sonne",    "schein", "frau",      "arzt",           "hund",    "h\\\"u@tte",
    "kind",      "arbeit",   "platz",  "regierung", "gr\\\"o@\\ss@e", "ordnung", "bau",
    "haus",      "gru\\ss@", "wort",   "quadratur", "formel",
};

struct Case {
    const char* word;
    int capitalised;
    std::int32_t letters;
    int known;
};

TEST(Compounds, AWordOfTwoOrThreeKnownPartsWithAJointIsKnown) {
    const Case cases[] = {
        {"datenbankabfragen", 1, 4, 1},        // no joint
        {"plasmafokus", 1, 4, 1},              // no joint
        {"quadraturformel", 1, 4, 1},          // no joint
        {"bildungsebene", 1, 4, 1},            // s
        {"bundesland", 1, 4, 1},               // es
        {"sonnenschein", 1, 4, 1},             // n
        {"frauenarzt", 1, 4, 1},               // en
        {"hundeh\\\"u@tte", 1, 4, 1},          // e, and an umlaut in the last part
        {"kinderarzt", 1, 4, 1},               // er
        {"arbeitsplatz", 1, 4, 1},             // s
        {"bundeslandregierung", 1, 4, 1},      // three parts
        {"arbeitsplatzdatenbank", 1, 4, 1},    // three parts
        {"gr\\\"o@\\ss@enordnung", 1, 4, 1},   // umlaut and sharp s in the first part, n
        {"gru\\ss@wort", 1, 4, 1},             // a part that ends with a command form
        {"datenbankabfragen", 0, 4, 0},        // not capitalised: no noun compound
        {"bauhaus", 1, 4, 0},                  // bau has three letters
        {"bauhaus", 1, 3, 1},                  // ... enough for three
        {"datenbankabfrgen", 1, 4, 0},         // a typo stays unknown
        {"datenbnkabfragen", 1, 4, 0},         // a typo stays unknown
        {"bildungxebene", 1, 4, 0},            // x is no joint
        {"bildungsenebene", 1, 4, 0},          // two joints
        {"datenbank", 1, 4, 0},                // one part is no compound
        {"bundeslandregierungarzt", 1, 4, 0},  // four parts
        {"plasmafokus", 1, 0, 0},              // no least number of letters
        {"plasmafokus", 1, 2147483647, 0},     // more letters than any word has
        {"", 1, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        Known known{german, {}};
        EXPECT_EQ(c.known,
                  spelvane::compounds_known(c.word, c.capitalised, c.letters, lookup, &known));
        // Told of its last parts first, the split gives the same answer; every part told lies
        // in the word, and the first part that it asked (a last part) was told.
        Known again{german, {}};
        told.clear();
        EXPECT_EQ(c.known, spelvane::compounds_known(c.word, c.capitalised, c.letters, lookup,
                                                     &again, tell));
        EXPECT_EQ(known.asked, again.asked);
        const std::string word = c.word;
        for (const std::string& part : told) EXPECT_NE(std::string::npos, word.find(part)) << part;
        if (!known.asked.empty()) {
            EXPECT_NE(told.end(), std::find(told.begin(), told.end(), known.asked.front()));
        }
    }
}

TEST(Compounds, APartNeverEndsInsideACommandForm) {
    struct Split {
        const char* word;
        std::set<std::string> words;
        int known;
    };
    const Split cases[] = {
        {"haus\\\"a@rger", {"haus\\\"", "a@rger"}, 0},    // inside \"a@
        {"haus\\\"a@rger", {"haus\\", "\\\"a@rger"}, 0},  // before its escape only
        {"haus\\\"a@rger", {"haus", "\\\"a@rger"}, 1},    // before it
        {"abcd\\v@cefgh", {"abcd\\v@", "cefgh"}, 0},      // \v@c is one letter
        {"abcd\\v@cefgh", {"abcd", "\\v@cefgh"}, 1},
        {"abcd\\ss@efgh", {"abcd\\ss@", "efgh"}, 1},  // \ss@ is a letter of its own
        {"abc\\\"a@efgh", {"abc\\\"a@", "efgh"}, 1},  // four letters with the umlaut
        {"abc\\\"a@efg", {"abc\\\"a@", "efg"}, 0},    // efg has three
    };
    for (const Split& c : cases) {
        SCOPED_TRACE(c.word);
        Known known{c.words, {}};
        EXPECT_EQ(c.known, spelvane::compounds_known(c.word, 1, 4, lookup, &known));
        for (const std::string& part : known.asked) {
            EXPECT_NE('\\', part.back()) << part;
        }
    }
}

int lookup_in_place(const char* part, spelvane::CompoundPart where, void*) {
    const std::string p = part;
    switch (where) {
        case spelvane::CompoundPart::first: return p == "bund" ? 1 : 0;
        case spelvane::CompoundPart::middle: return p == "land" ? 1 : 0;
        case spelvane::CompoundPart::last: return p == "regierung" ? 1 : 0;
    }
    return 0;
}

TEST(Compounds, EachPartIsAskedInItsPlace) {
    EXPECT_EQ(1, spelvane::compounds_known("bundeslandregierung", 1, 4, lookup_in_place, nullptr));
    EXPECT_EQ(0, spelvane::compounds_known("landesbundregierung", 1, 4, lookup_in_place, nullptr));
    EXPECT_EQ(0, spelvane::compounds_known("bundesregierungland", 1, 4, lookup_in_place, nullptr));
}

TEST(Compounds, AWordOfMoreThan255BytesIsNoCompound) {
    const std::string half(128, 'a');
    Known known{{half, half.substr(1)}, {}};
    EXPECT_EQ(1, spelvane::compounds_known((half + half.substr(1)).c_str(), 1, 4, lookup, &known));
    EXPECT_EQ(0, spelvane::compounds_known((half + half).c_str(), 1, 4, lookup, &known));
}

TEST(Compounds, ACapitalIsALetterOrTheCommandFormOfOne) {
    struct Written {
        const char* word;
        int capitalised;
    };
    const Written cases[] = {
        {"Datenbank", 1}, {"datenbank", 0},  {"\\\"U@bung", 1},  {"\\\"u@bung", 0}, {"\\AE@ra", 1},
        {"\\ae@ra", 0},   {"\\O@re", 1},     {"\\v@Cech", 1},    {"\\v@cech", 0},   {"\\H@Odor", 1},
        {"\\H@odor", 0},  {"\\ss@", 0},      {"\\item@Text", 0}, {"\\", 0},         {"\\@A", 0},
        {"", 0},          {"1Datenbank", 0},
    };
    for (const Written& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(c.capitalised, spelvane::compounds_capitalised(c.word));
    }
}

}  // namespace
