// Tests of the guess of an unmarked paragraph's language: the decision on the counts of its
// words, the read of a file's paragraphs with lists of English and German words, and the
// lines that the check asks about.
#include "guess_languages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "scan_util.h"

namespace {

using spelvane::GuessedParagraph;
using spelvane::GuessedParagraphs;
using spelvane::ParagraphCounts;

// Language 1 is German, 2 French; the default language is English.
struct Lists {
    // The sets overlap on purpose: "die" and "in" stand in the German list too, so knowing them
    // says nothing for German. Entries are lower-case, though the texts below also write words
    // with capitals.
    std::set<std::string> english{"the",   "results", "show", "that", "our",  "model",
                                  "works", "well",    "on",   "all",  "data", "sets",
                                  "we",    "tested",  "in",   "die",  "and",  "of"};
    // The umlaut stands in the command form, so the word is listed as datens\"a@tzen while the
    // paragraph below writes it with \"a and no @. "sarah" is listed here and not in English, so
    // in the typo case the name weighs for German.
    std::set<std::string> german{"die",      "ergebnisse",   "zeigen",
                                 "dass",     "unser",        "modell",
                                 "auf",      "allen",        "datens\\\"a@tzen",
                                 "gut",      "funktioniert", "wir",
                                 "getestet", "haben",        "in",
                                 "und",      "ist",          "sarah"};
    // Both words are German as well, so no word of these lists is known in French alone.
    std::set<std::string> french{"modell", "ist"};
    std::vector<std::string> asked;  // the words asked of the other languages
};

// The look-up that guess_paragraphs calls for each question; context is the Lists of the running
// case. Language 0 reads the English set, 1 the German one and any other number the French one.
// The last argument is not used.
bool knows(void* context, std::uint8_t language, const char* word, const char*) {
    Lists& l = *static_cast<Lists*>(context);
    // A question is noted before the look-up, so words that the list lacks are noted too, and a
    // repeated word appears again. Questions to the default language are left out, because the
    // tests only need to see whether the others were reached.
    if (language != 0) l.asked.push_back(word);
    const std::set<std::string>& list = language == 0   ? l.english
                                        : language == 1 ? l.german
                                                        : l.french;
    return list.count(word) > 0;
}

// Runs the guess on a text with three languages, numbered 0 to 2, and gives each guessed paragraph
// as first line, last line and language. Plain vectors of numbers let a case write its expectation
// as a list and let a failure print both sides. The scanner is torn down before the result is
// read, which works because out is a local of this function.
std::vector<std::vector<std::int64_t>> guessed_in(const std::string& text, Lists& lists) {
    scan_util::Streams s = scan_util::set_up("", "");
    GuessedParagraphs out{};
    spelvane::guess_paragraphs(text, *s.scanner, false, 3, knows, &lists, out);
    scan_util::tear_down(s);
    std::vector<std::vector<std::int64_t>> got;
    for (std::int32_t i = 0; i < out.count; ++i) {
        const GuessedParagraph& g = out.at[static_cast<std::size_t>(i)];
        got.push_back({g.first_line, g.last_line, g.language});
    }
    return got;
}

// One line of 14 words, all of them in the English set, so no word is left for the other
// languages.
const std::string english_paragraph =
    "The results show that our model works well on all data "
    "sets we tested.\n";
// Two lines of 15 words, all in the German set. "die" occurs twice and is English as well, and
// "modell" is French as well, which leaves 12 words that only German knows.
const std::string german_paragraph =
    "Die Ergebnisse zeigen, dass unser Modell auf allen Datens\\\"atzen gut\n"
    "funktioniert, die wir getestet haben.\n";

TEST(GuessLanguages, AParagraphIsSwitchedWhenMostOfItsWordsAreOnlyInOneOtherLanguage) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::vector<std::int64_t>> guessed;  // first line, last line, language
    };
    const Case cases[] = {
        {"a German paragraph in English text",
         english_paragraph + "\n" + german_paragraph,
         {{3, 4, 1}}},
        {"German with typos and a name",
         "Die Ergebnise zeigen, dass unser Modell auf allen Datens\\\"atzen gut\n"
         "funktionirt, die wir getestet haben, Sarah.\n",
         {{1, 2, 1}}},
        {"English with two typos", "The resluts show that our model works wlel on all data.\n", {}},
        {"English with German words",
         "The results show that our Modell works gut on all data.\n",
         {}},
        {"a short paragraph", "Die Ergebnisse zeigen, dass Modell.\n", {}},
        {"half English, half German",
         "The results show that our model works: die Ergebnisse zeigen dass unser Modell.\n",
         {}},
        {"marked by the author",
         "\\selectlanguage{german}Die Ergebnisse zeigen, dass unser Modell auf allen gut.\n",
         {}},
        {"a comment line keeps the paragraph, a blank line ends it",
         german_paragraph + "% note\n" + german_paragraph + "  \t\n" + english_paragraph + "\n\n" +
             german_paragraph,
         {{1, 5, 1}, {10, 11, 1}}},
        {"a comment is no word", "% Die Ergebnisse zeigen, dass unser Modell auf allen gut\n", {}},
        {"marked by a quote of the author",
         "\\foreignquote{ngerman}{Die Ergebnisse zeigen, dass unser Modell auf allen gut.}\n",
         {}},
        {"a list of sections and inputs is markup",
         "\\section{Ergebnisse}\n\\input{unser/modell/gut}\n\\section{Getestet}\n"
         "\\input{wir/haben/allen}\n",
         {}},
        {"the preamble holds no prose",
         "\\documentclass{x}\n\n" + german_paragraph + "\n\\begin{document}\n" + german_paragraph,
         {{7, 8, 1}}},
        {"names of code are no words",
         "Die Ergebnisse, UArt, TAvg, SMax, TLCar, FCD, UArt and TAvg of UArt.\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lists lists;
        EXPECT_EQ(c.guessed, guessed_in(c.text, lists));
    }
}

// Every word here is known by default, so asking the other lists would be wasted work; the test
// holds the guess to skipping it.
TEST(GuessLanguages, TheOtherLanguagesAreAskedOnlyForAParagraphThatTheDefaultOneDoesNotKnow) {
    Lists lists;
    EXPECT_EQ(std::vector<std::vector<std::int64_t>>{},
              guessed_in(english_paragraph + "\n" + english_paragraph, lists));
    EXPECT_EQ(std::vector<std::string>{}, lists.asked);
}

TEST(GuessLanguages, TheDecisionNeedsWordsKnownOnlyInOneLanguage) {
    struct Case {
        const char* name;
        ParagraphCounts counts;
        std::uint8_t language;
    };
    // The index in only_in is the language, so slot 0 stays 0. A tie of 4 to 4 keeps the default,
    // and 9 of 30 words fail although 9 beats 8, since a third would be 10. In the last case the 9
    // stands in slot 3, which is outside the three languages passed to guess_decide.
    const Case cases[] = {
        {"most only German", {.words = 10, .known_by_default = 2, .only_in = {0, 7}}, 1},
        {"too few words", {.words = 7, .known_by_default = 0, .only_in = {0, 7}}, 0},
        {"as many known by default", {.words = 10, .known_by_default = 4, .only_in = {0, 4}}, 0},
        {"below a third", {.words = 30, .known_by_default = 8, .only_in = {0, 9}}, 0},
        {"the larger of two", {.words = 10, .known_by_default = 1, .only_in = {0, 3, 6}}, 2},
        {"a language beyond the declared ones",
         {.words = 10, .known_by_default = 0, .only_in = {0, 0, 0, 9}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.language, spelvane::guess_decide(c.counts, 3));
    }
}

TEST(GuessLanguages, TheLinesOfTheCheckOnlyGrow) {
    GuessedParagraphs g{};
    g.at[0] = {.first_line = 3, .last_line = 4, .language = 1};
    g.at[1] = {.first_line = 9, .last_line = 9, .language = 2};
    g.count = 2;
    // The lines fall before, at both ends of, between and after the paragraphs, and 9 is a
    // paragraph of a single line. languages holds the answer at the same index, so both arrays
    // must keep the same length.
    const std::int64_t lines[] = {1, 3, 4, 4, 5, 9, 10, 12};
    const std::uint8_t languages[] = {0, 1, 1, 1, 0, 2, 0, 0};
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_EQ(languages[i], spelvane::guess_language_of_line(g, lines[i]));
    }
}

}  // namespace
