// Tests of the punctuation and sentence checks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "report.h"
#include "scan_util.h"

using namespace std::string_literals;
using namespace scan_util;

namespace {

// Each row is scanned once and its words, report lines and flagged words are compared; the console
// has to stay empty, since punctuation findings belong in the report.
TEST(Punctuation, MarksBlanksAndSentenceEnds) {
    // The capital-letter check on the words after a sentence end is the driver's; here the
    // words before which the scanner raised the flag.
    struct Row {
        std::string info;
        std::string text;
        std::vector<std::string> words;
        std::string report;
        std::vector<std::string> sentence_starts;
    };
    // A missing blank is reported at the byte after the mark: in "The end.Next" the period is byte
    // 8, so the line names column 9. An extra blank is reported at the mark itself, the comma at
    // byte 11 of "Some word , next". The flag waits for the next word handed out, so in "Fig. 3
    // shows" it passes over the digit and reaches "shows".
    const Row rows[] = {
        {"", "It is 3.14 now\n", {"1:1:It", "1:4:is", "1:12:now"}, "", {}},
        {"", "Fig. 3 shows\n", {"1:1:Fig", "1:8:shows"}, "", {"shows"}},
        {"",
         "The end.Next\n",
         {"1:1:The", "1:5:end", "1:9:Next"},
         "1:9:missing space after .\n",
         {"Next"}},
        {"", "The end. next\n", {"1:1:The", "1:5:end", "1:10:next"}, "", {"next"}},
        {"", "See e.g. the\n", {"1:1:See", "1:10:the"}, "1:7:missing space after .\n", {"the"}},
        {"",
         "Some word , next\n",
         {"1:1:Some", "1:6:word", "1:13:next"},
         "1:11:extra space before ,\n",
         {}},
        {"", "Yes?! No\n", {"1:1:Yes", "1:7:No"}, "1:5:missing space after ?\n", {"No"}},
        {"", "Word\n. Next\n", {"1:1:Word", "2:3:Next"}, "2:1:extra space before .\n", {"Next"}},
        {"", "A {x.} B.&C. 1.2 end\n", {"1:18:end"}, "", {"end"}},
        {"", "Done.", {"1:1:Done"}, "", {}},
        {"", "Ab.%x\nCd", {"1:1:Ab"}, "1:4:missing space after .\n", {}},
        {"", "Ab.%x\nCd ", {"1:1:Ab", "2:1:Cd"}, "1:4:missing space after .\n", {"Cd"}},
        {"", "low start\n", {"1:1:low", "1:5:start"}, "", {}},
        {"other \x01", "Word\x01next \x01more ", {"1:1:Word", "1:6:next", "1:12:more"}, "", {}},
        {"punctuation ?\nsentenceend !", "Yes? no! Ok\n", {"1:1:Yes", "1:6:no", "1:10:Ok"}, "", {}},
        {"punctuation ?!\nsentenceend !",
         "Yes? no! Ok\n",
         {"1:1:Yes", "1:6:no", "1:10:Ok"},
         "",
         {"Ok"}},
    };
    for (const Row& r : rows) {
        // Names the row in a failure message, since all rows share the same four checks.
        SCOPED_TRACE("info '" + r.info + "', text '" + r.text + "'");
        const Scan out = scan(r.info, r.text);
        EXPECT_EQ(r.words, out.words);
        EXPECT_EQ(r.report, out.report);
        EXPECT_EQ(r.sentence_starts, out.sentence_starts);
        EXPECT_EQ("", out.console);
    }
}

TEST(Punctuation, NothingIsCheckedWithoutThePunctuationFlag) {
    // The third argument, 0, turns the checks off. The text holds a missing blank, an extra blank
    // and two sentence ends, so an empty report and no flagged words show that both kinds of
    // result depend on it, while the words keep their positions.
    const Scan out = scan("", "The end.Next and. so , on\n", 0);
    EXPECT_EQ((std::vector<std::string>{"1:1:The", "1:5:end", "1:9:Next", "1:14:and", "1:19:so",
                                        "1:24:on"}),
              out.words);
    EXPECT_EQ("", out.report);
    EXPECT_EQ(std::vector<std::string>{}, out.sentence_starts);
}

}  // namespace
