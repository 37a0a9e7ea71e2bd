// Tests of the document's pre-pass through the real check run: the words before an acronym's
// bracket, which the pre-pass takes from the stretches of prose between what it reads (commands,
// comments, math), each word once, the last 12 only.
#include <gtest/gtest.h>

#include <string>

#include "check_project.h"
#include "check_util.h"
#include "heap.h"
#include "scan_util.h"
#include "test_util.h"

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

// The pre-pass reads each file into memory of its own: when that memory, or any other, runs out,
// the pre-pass fails; it never passes over the file and answers with what it has.
TEST(PrePass, MemoryRunningOutFailsThePrePassAndLosesNoFile) {
    test_util::Folder folder;
    const std::string text = (folder.path / "text.tex").string();
    test_util::write_file(text, "\\input{part}\nRadio Detection (RD).\n");
    test_util::write_file((folder.path / "part.tex").string(), "Alpha Bravo (AB).\n");
    scan_util::Streams s = scan_util::set_up("follow_inputs yes\n", "");
    const spelvane::DocumentSettings settings{.follow_inputs = true,
                                              .document_words = true,
                                              .bibliography_words = false,
                                              .case_sensitive = false,
                                              .root = {}};
    // The acronyms that the text and the file it includes make known.
    const auto acronyms_of = [&](int& result) {
        spelvane::DocumentVocabulary v{};
        result = spelvane::document_gather(*s.scanner, text.c_str(), settings, v);
        std::string names;
        for (const char* w : {"rd", "ab"})
            if (v.words != nullptr && spelvane::library_find_entry(v.words, w) != 0)
                names += std::string(w) + " ";
        spelvane::document_release(v);
        return names;
    };
    int result = 0;
    const std::string whole = acronyms_of(result);
    ASSERT_EQ(1, result);
    ASSERT_EQ("rd ab ", whole);
    int failed = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        spelvane::heap_fail_allocation(n);
        const std::string names = acronyms_of(result);
        const bool fired = spelvane::heap_failure_pending() == 0;
        spelvane::heap_fail_allocation(0);
        if (!fired) break;
        if (result == 1) {
            EXPECT_EQ(whole, names);
        } else {
            ++failed;
        }
    }
    EXPECT_GT(failed, 0);
    scan_util::tear_down(s);
}

}  // namespace
