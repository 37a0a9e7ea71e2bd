// Tests of the shipped German info files through the real check run: every way of writing an
// umlaut or ß gives the one command form that the word lists hold, and capitals in any of
// these forms begin a sentence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_util.h"
#include "messages.h"

namespace {

using check_util::Check;

const std::string german = SPELVANE_DATA_DIR "/german.inf";
const std::string latin1 = SPELVANE_DATA_DIR "/german-latin1.inf";

// The report of the text checked with -n and no capital check: the unknown words.
std::string unknown_words(const std::string& info, const std::string& text,
                          const std::vector<std::string>& known = {}) {
    Check c{.info_file = info, .known = known};
    c.looked_up_forms = true;
    c.options.newlibcreate = false;
    c.options.first_checking = false;
    const check_util::Checked checked = check_util::check(c, text);
    EXPECT_EQ(spelvane::Status::success, checked.status);
    return checked.report;
}

TEST(German, EveryWayOfWritingALetterGivesTheOneFormOfTheWordList) {
    struct Case {
        const std::string* info;
        std::string text;
        std::string word;  // lower-cased, as reported and as listed
    };
    const Case cases[] = {
        {&german, "M\xc3\xa4rchen", R"(m\"a@rchen)"},  // UTF-8
        {&german, R"(M"archen)", R"(m\"a@rchen)"},
        {&german, R"(M\"archen)", R"(m\"a@rchen)"},
        {&german, R"(M\"{a}rchen)", R"(m\"a@rchen)"},
        {&german, R"(M{\"a}rchen)", R"(m\"a@rchen)"},
        {&latin1, "M\xe4rchen", R"(m\"a@rchen)"},  // ISO-8859-1
        {&german, "M\xe4rchen", R"(m\"a@rchen)"},  // ISO-8859-1 in a UTF-8 text still reads
        {&german, "\xc3\x84rger", R"(\"a@rger)"},
        {&german, R"("Arger)", R"(\"a@rger)"},
        {&german, R"(\"Arger)", R"(\"a@rger)"},
        {&latin1, "\xc4rger", R"(\"a@rger)"},
        {&german, "\xc4rger", R"(\"a@rger)"},
        {&german, R"(Zucker"-b"acker)", R"(zuckerb\"a@cker)"},
        {&german, R"(Zucker"|b"acker)", R"(zuckerb\"a@cker)"},
        {&german, R"(Zucker""b"acker)", R"(zuckerb\"a@cker)"},
        {&german, R"(Zucker\-b\"acker)", R"(zuckerb\"a@cker)"},
        {&german,
         "Zucker\xc2\xad"
         "b\xc3\xa4"
         "cker",
         R"(zuckerb\"a@cker)"},  // soft hyphen
        {&latin1,
         "Zucker\xad"
         "b\xe4"
         "cker",
         R"(zuckerb\"a@cker)"},
        {&german, R"(Stra\ss e)", R"(stra\ss@e)"},
        {&german, R"(Stra{\ss}e)", R"(stra\ss@e)"},
        {&german, R"(Stra"se)", R"(stra\ss@e)"},
        {&german, R"(Stra"ze)", R"(stra\ss@e)"},
        {&german,
         "Stra\xc3\x9f"
         "e",
         R"(stra\ss@e)"},
        {&latin1,
         "Stra\xdf"
         "e",
         R"(stra\ss@e)"},
        {&german, R"(Gr\"o\ss e)", R"(gr\"o@\ss@e)"},
        {&german, "Caf\xc3\xa9", R"(caf\'e@)"},
        {&german, R"(Caf\'e)", R"(caf\'e@)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // One report line, whatever its column: the word as the driver looked it up.
        const std::string report = unknown_words(*c.info, c.text + " x\n");
        const std::size_t word = report.find(':', report.find(':') + 1) + 1;
        EXPECT_EQ(c.word + "\n", report.substr(word));
        EXPECT_EQ("", unknown_words(*c.info, c.text + " x\n", {c.word}));
    }
}

TEST(German, QuotesDashesAndSpacesEndTheWord) {
    const std::vector<std::string> known = {"wort", "und", "zeit"};
    const std::string utf8_text =
        "\"`Wort\"' und \"<Wort\"> und \xe2\x80\x9eWort\xe2\x80\x9c und Wort\xe2\x80\x93Wort und "
        "\xc2\xabWort\xc2\xbb und Wort\xc2\xa0Wort und Wort\"~Wort und 5\xc2\xb0"
        "C Zeit\n";
    EXPECT_EQ("", unknown_words(german, utf8_text, known));
    const std::string latin1_text =
        "\xabWort\xbb und Wort\xa0Wort und \x84Wort\x93 und Wort\x96Wort und 5\xb0"
        "C Zeit\n";
    EXPECT_EQ("", unknown_words(latin1, latin1_text, known));
}

TEST(German, ACapitalInAnyFormBeginsASentence) {
    const std::vector<std::string> known = {"gut", R"(\"a@rger)", R"(\"o@l)", R"(\"u@bel)",
                                            R"(\'e@cole)"};
    const std::string capital =
        std::string(spelvane::message_text(spelvane::Message::capital_expected)) + "\n";
    struct Case {
        const std::string* info;
        std::string second_word;
        std::string report;
    };
    const Case cases[] = {
        {&german, R"("Arger)", ""},
        {&german, R"(\"Arger)", ""},
        {&german, R"(\"{A}rger)", ""},
        {&german, R"({\"A}rger)", ""},
        {&german, "\xc3\x84rger", ""},
        {&german, "\xc3\x96l", ""},
        {&german, R"("Ubel)", ""},
        {&german,
         "\xc3\x89"
         "cole",
         ""},
        {&latin1, "\xc4rger", ""},
        {&latin1,
         "\xdc"
         "bel",
         ""},
        // The shipped files report a word at its first byte (word_column first).
        {&german, R"("arger)", "1:6:" + capital},
        {&german, "\xc3\xa4rger", "1:6:" + capital},
        {&latin1, "\xe4rger", "1:6:" + capital},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second_word);
        Check check{.info_file = *c.info, .known = known};
        check.options.newlibcreate = false;
        const check_util::Checked checked =
            check_util::check(check, "Gut. " + c.second_word + " gut\n");
        EXPECT_EQ(spelvane::Status::success, checked.status);
        EXPECT_EQ(c.report, checked.report);
    }
}

TEST(German, NoEightBitCharacterGivesAnUnknownParameterReport) {
    // Every byte from 0x80 to 0xFF after every lead byte, and alone.
    std::string text;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int second = 0x80; second <= 0xBF; ++second) {
            text += static_cast<char>(lead);
            text += static_cast<char>(second);
            text += ' ';
        }
        text += '\n';
    }
    for (const std::string* info : {&german, &latin1}) {
        SCOPED_TRACE(*info);
        const std::string report = unknown_words(*info, text);
        EXPECT_EQ(std::string::npos, report.find("unknown parameter"));
    }
}

// The words of a built word list that the text needs: a list of hundreds of thousands of
// words would cost seconds to load in the sanitizer build, and the look-up is the same.
std::vector<std::string> listed(const std::string& list, const std::vector<std::string>& needed) {
    std::FILE* f = std::fopen(list.c_str(), "r");
    EXPECT_NE(nullptr, f) << list;
    std::vector<std::string> found;
    if (f == nullptr) return found;
    char word[256];
    long count = 0;
    while (std::fscanf(f, "%255s %ld", word, &count) == 2 && count > 0) {
        for (const std::string& n : needed)
            if (n == word) found.push_back(word);
    }
    std::fclose(f);
    EXPECT_EQ(needed.size(), found.size());
    return found;
}

// The shipped lists and info files agree on every form: a text written each way finds its
// words in the built word lists.
TEST(German, TheShippedListsHoldTheWordsInTheFormsOfTheShippedInfoFiles) {
    const std::vector<std::string> german_words =
        listed(SPELVANE_WORD_LIST_DIR "/german.twl",
               {R"(m\"a@rchen)", R"(\"a@rger)", R"(stra\ss@e)", R"(gr\"o@\ss@e)", R"(gro\ss@)",
                R"(\"u@ber)", R"(zuckerb\"a@cker)", R"(caf\'e@)", R"(sch\"o@n)"});
    const std::string utf8_text =
        "M\xc3\xa4rchen M\"archen M\\\"archen M{\\\"a}rchen \xc3\x84rger \"Arger "
        "Stra\xc3\x9f"
        "e Stra\"se Stra\\ss e Gr\xc3\xb6\xc3\x9f"
        "e gro\"s \xc3\xbc"
        "ber \"uber "
        "Zucker\"-b\"acker Caf\xc3\xa9 z.B. sch\xc3\xb6n\n";
    EXPECT_EQ("", unknown_words(german, utf8_text, german_words));
    const std::string latin1_text =
        "M\xe4rchen \xc4rger Stra\xdf"
        "e Gr\xf6\xdf"
        "e \xfc"
        "ber\n";
    EXPECT_EQ("", unknown_words(latin1, latin1_text, german_words));

    const std::vector<std::string> english_words =
        listed(SPELVANE_WORD_LIST_DIR "/english.twl",
               {"the", R"(caf\'e@'s)", R"(clich\'e@)", R"(z\"u@rich)", "doesn't", "look", "like",
                R"(caf\'e@)", "colour", "color"});
    const std::string english_text =
        "The caf\\'e's clich\\'e Z\\\"{u}rich doesn't look like "
        "caf\xc3\xa9 colour color.\n";
    EXPECT_EQ("", unknown_words(SPELVANE_DATA_DIR "/Spelvane.inf", english_text, english_words));
}

}  // namespace
