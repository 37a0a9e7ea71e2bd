// Tests of the document's pre-pass through the real check run: the words before an acronym's
// bracket, which the pre-pass takes from the stretches of prose between what it reads (commands,
// comments, math), each word once, the last 12 only.
#include <gtest/gtest.h>

#include <string>

#include "check_util.h"

namespace {

using check_util::Check;

TEST(PrePass, TheLastTwelveWordsBeforeTheBracketGiveAnAcronymAcrossCommandsCommentsAndMath) {
    struct Case {
        const char* text;
        const char* report;
    };
    const Case cases[] = {
        {"Radio \\textbf{Detection} And Ranging (RADAR) and RADAR.\n", ""},
        {"Radio $x$ Detection % Ranging\nAnd Ranging (RADARA) RADARA\n", ""},
        // A word begins at its first letter and runs on over '-' and '\''.
        {"-Radio 'Detection-And-Ranging' (RDAR) RDAR\n", ""},
        // A stretch without a letter holds no word, and takes no place among the twelve.
        {"Alpha \\a 1 \\a Bravo \\a Charlie \\a Delta \\a Echo \\a Foxtrot \\a Golf \\a "
         "Hotel \\a India \\a Juliet \\a Kilo \\a Lima (ABCDEFGHIJKL) ABCDEFGHIJKL\n",
         ""},
        {"Radio \\a Detection \\b 123 \\e And \\d -- \\e Ranging (RDNR) RDNR\n", ""},
        // Twelve words, each in a stretch of its own, or all in one; thirteen are one too many.
        {"Alpha \\a Bravo \\a Charlie \\a Delta \\a Echo \\a Foxtrot \\a Golf \\a Hotel \\a "
         "India \\a Juliet \\a Kilo \\a Lima (ABCDEFGHIJKL) ABCDEFGHIJKL\n",
         ""},
        {"Alpha Bravo Charlie Delta Echo Foxtrot Golf Hotel India Juliet Kilo Lima (ABCDEFGHIJKL) "
         "ABCDEFGHIJKL\n",
         ""},
        {"Alpha \\a Bravo \\a Charlie \\a Delta \\a Echo \\a Foxtrot \\a Golf \\a Hotel \\a "
         "India \\a Juliet \\a Kilo \\a Lima \\a Mike (ABCDEFGHIJKLM) ABCDEFGHIJKLM\n",
         "1:116:abcdefghijklm\n1:131:abcdefghijklm\n"},
        {"Alpha Bravo Charlie Delta Echo Foxtrot Golf Hotel India Juliet Kilo Lima Mike "
         "(ABCDEFGHIJKLM) ABCDEFGHIJKLM\n",
         "1:80:abcdefghijklm\n1:95:abcdefghijklm\n"},
    };
    Check check{
        .info_file = SPELVANE_DATA_DIR "/Spelvane.inf",
        .known = {"radio", "detection", "and", "ranging", "x", "alpha", "bravo", "charlie", "delta",
                  "echo", "foxtrot", "golf", "hotel", "india", "juliet", "kilo", "lima", "mike"}};
    check.options.newlibcreate = false;
    check.options.first_checking = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.report, check_util::check(check, c.text).report);
    }
}

}  // namespace
