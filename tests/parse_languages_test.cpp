// Tests of the languages layer through the real check run: each of babel's and polyglossia's
// language switches with a word known only in the other language, a region in a language
// without lists, words in UTF-8 letters in report lines and word lists, combining accents,
// the typographic apostrophe, babel's plain quote, compounds and derivations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_util.h"

namespace {

using check_util::Check;
using check_util::Folder;
using check_util::write_file;

const std::string german = SPELVANE_DATA_DIR "/german.inf";
const std::string english = SPELVANE_DATA_DIR "/Spelvane.inf";

// An info file of German texts whose English regions are looked up in a list of their own:
// "haus" is German, "house" English.
struct TwoLanguages {
    Folder folder;
    std::string info = folder / "two.inf";
    TwoLanguages() {
        write_file(folder / "english.twl", "house\n");
        write_file(info,
                   "letter\tabcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ\n"
                   "command_arguments\t\\usepackage:op\n"
                   "command_arguments\t\\documentclass:op\n"
                   "default_language\tngerman\n"
                   "language\tbritish\n"
                   "language_list\t" +
                       std::string(folder / "english.twl") + "\n");
    }
};

check_util::Checked checked(const std::string& info, const std::string& text,
                            const std::vector<std::string>& known, bool new_list = false) {
    Check c{.info_file = info, .known = known};
    c.options.newlibcreate = new_list;
    c.options.first_checking = false;
    return check_util::check(c, text);
}

TEST(Languages, EachSwitchLooksTheWordsUpInTheListsOfItsLanguage) {
    const TwoLanguages two;
    struct Case {
        std::string text;
        std::string report;
    };
    const Case cases[] = {
        {"house \\selectlanguage{english} house haus\n", "1:1:house\n1:38:haus\n"},
        {"{\\selectlanguage{USenglish} house} house\n", "1:36:house\n"},
        {"\\foreignlanguage{english}{house haus} house\n", "1:33:haus\n1:39:house\n"},
        {"\\foreignlanguage[variant=uk]{english}{house} haus\n", ""},
        {"\\begin{otherlanguage}{english} house \\end{otherlanguage} house haus\n", "1:58:house\n"},
        {"\\begin{otherlanguage*}{english}house\\end{otherlanguage*} house\n", "1:58:house\n"},
        {"\\begin{english} house \\end{english} house\n", "1:37:house\n"},
        {"\\textenglish{house}, \\textenglish[variant=us]{haus} house\n",
         "1:47:haus\n1:53:house\n"},
        {"\\foreignquote{english}{house} house\n", "1:31:house\n"},
        {"\\usepackage[ngerman,english]{babel} house haus\n", "1:43:haus\n"},
        {"\\usepackage[english,main=ngerman]{babel} house haus\n", "1:42:house\n"},
        {"\\documentclass[english]{article}\n\\usepackage{babel}\nhouse haus\n", "3:7:haus\n"},
        {"\\setdefaultlanguage[variant=british]{english} house \\textgerman{haus}\n", ""},
        {"\\setmainlanguage{english}\\selectlanguage{german} house\n", "1:50:house\n"},
        // A name that is no language's (a command) leaves the language as it is.
        {"\\selectlanguage{\\languagename} house\n", "1:32:house\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.report, checked(two.info, c.text, {"haus"}).report);
    }
}

TEST(Languages, AnIncludedFileBeginsInTheLanguageInForceWhereItIsIncluded) {
    const TwoLanguages two;
    write_file(two.folder / "chapter.tex", "house haus\n");
    write_file(two.info, check_util::read_file(two.info) + "follow_inputs\tyes\n");
    const std::string chapter = two.folder / "chapter";
    const check_util::Checked c =
        checked(two.info, "\\selectlanguage{english}\n\\input{" + chapter + "}\nhouse\n", {"haus"});
    EXPECT_EQ(chapter + ".tex:1:7:haus\n", c.report);
}

TEST(Languages, ARegionWithoutListsIsNotCheckedAndNamedOnce) {
    const TwoLanguages two;
    const check_util::Checked c =
        checked(two.info,
                "haus \\selectlanguage{french} maison \\selectlanguage{french} chat\n"
                "\\foreignlanguage{spanish}{casa} \\selectlanguage{german} maison\n",
                {"haus"}, true);
    EXPECT_EQ(
        "1:6:no word lists for language french\n2:1:no word lists for language spanish\n"
        "2:57:maison\n",
        c.report);
    EXPECT_EQ("maison\t1\nend-of-file\t-1\n", c.word_list);
}

TEST(Languages, WordsAreShownAndReadInUtf8Letters) {
    struct Case {
        std::string text;
        std::vector<std::string> known;
        std::string report;
        std::string word_list;
    };
    const Case cases[] = {
        {"M\\\"archen M\xc3\xa4rchen Stra\"se na\\\"ive\n",
         {},
         "1:1:m\xc3\xa4rchen\n1:11:m\xc3\xa4rchen\n1:20:stra\xc3\x9f"
         "e\n1:28:na\xc3\xafve\n",
         "m\xc3\xa4rchen\t2\nstra\xc3\x9f"
         "e\t1\nna\xc3\xafve\t1\nend-of-file\t-1\n"},
        // A personal list in UTF-8 letters, lower-case or as the text writes the word.
        {"M\\\"archen na\\\"ive Stra\\ss e\n",
         {"M\xc3\xa4rchen", "na\xc3\xafve",
          "stra\xc3\x9f"
          "e"},
         "",
         "end-of-file\t-1\n"},
        // A list in the command form reads as before.
        {"M\xc3\xa4rchen\n", {"m\\\"a@rchen"}, "", "end-of-file\t-1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const check_util::Checked out = checked(german, c.text, c.known, true);
        EXPECT_EQ(c.report, out.report);
        EXPECT_EQ(c.word_list, out.word_list);
    }
}

TEST(Languages, LettersAsEditorsWriteThemAreTheLettersOfTheLists) {
    struct Case {
        const std::string* info;
        std::string text;
        std::vector<std::string> known;
        std::string report;
    };
    // Such a word keeps the column of its first letter.
    const Case cases[] = {
        // u and a combining diaeresis is \"u@, one word with the rest.
        {&german,
         "Pru\xcc\x88"
         "fung\n",
         {"pr\\\"u@fung"},
         ""},
        {&german,
         "Pru\xcc\x88"
         "fnug\n",
         {"pr\\\"u@fung"},
         "1:1:pr\xc3\xbc"
         "fnug\n"},
        {&german, "A\xcc\x88rger\n", {"\\\"a@rger"}, ""},
        // A mark that puts no accent of the forms on its letter is dropped.
        {&german, "Wo\xcc\xb2rt\n", {"wort"}, ""},
        // The typographic apostrophe is the apostrophe inside a word, not at its ends.
        {&english,
         "doesn\xe2\x80\x99t \xe2\x80\x99quoted\xe2\x80\x99\n",
         {"doesn't", "quoted"},
         ""},
        {&english, "doesn\xe2\x80\x99t\n", {"doesnt"}, "1:1:doesn't\n"},
        // A word of a script that no list holds is not checked.
        {&german, "/ha\xca\x8as/ \xce\xb1\xce\xb2\xce\xb3 tezt\n", {}, "1:16:tezt\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.report, checked(*c.info, c.text, c.known).report);
    }
}

TEST(Languages, APlainQuoteIsNoShorthandWithoutGermanBabel) {
    struct Case {
        std::string text;
        std::string report;
    };
    const Case cases[] = {
        {"He said \"yes\", then.\n", ""},
        {"\\usepackage[english]{babel}\nHe said \"yes\", then.\n", ""},
        {"\\usepackage[ngerman]{babel}\nEr sagt \"ja\", dann.\n",
         "2:11:active  \" with unknown parameter j\n2:14:active  \" with unknown parameter ,\n"},
        // English regions of a German document have no shorthands either.
        {"\\usepackage[ngerman]{babel}\n\\textenglish{He said \"yes\", then.}\n", ""},
    };
    // The English region's words come from en_US: the shipped file names no region dictionary.
    const Folder folder;
    const std::string info = folder / "german-en_US.inf";
    std::string text = check_util::read_file(german);
    const std::string english_list = "language_list\tenglish.twl\n";
    text.insert(text.find(english_list) + english_list.size(), "language_dictionary\ten_US\n");
    write_file(info, text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.report,
                  checked(info, c.text, {"he", "said", "es", "then", "er", "sagt", "dann"}).report);
    }
}

TEST(Languages, ACompoundOfListedWordsIsKnownAndATypoInOneStaysReported) {
    // The shipped German info file asks parts of five letters at least: Datenbank's "bank" is
    // too short to make it a compound.
    const std::vector<std::string> known = {"daten", "bestand", "bildung",
                                            "ebene", "abfrage", "bank"};
    EXPECT_EQ("1:28:datenbestand\n1:41:datenbestnad\n1:54:datenbestandabfarge\n1:94:datenbank\n",
              checked(german,
                      "Datenbestand Bildungsebene datenbestand Datenbestnad Datenbestandabfarge "
                      "Datenbestandabfrage Datenbank\n",
                      known)
                  .report);
}

TEST(Languages, DerivationsOfListedWordsAndAPrefixBeforeAHyphenAreKnownInTheirLanguage) {
    const Folder folder;
    const std::string info = folder / "derivations.inf";
    write_file(info,
               "letter\tabcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ\n"
               "derivation_prefix\tpre\nderivation_suffix\tness\n"
               "language\tgerman\nlanguage_list\t" +
                   folder / "german.twl" + "\nderivation_prefix\tvor\n");
    write_file(folder / "german.twl", "arbeit\nselection\n");
    const std::vector<std::string> known = {"selection", "rain", "grounded", "arbeit"};
    struct Case {
        std::string text;
        bool case_sensitive;
        std::string report;
    };
    const Case cases[] = {
        // A capitalised word is lower-cased before it is asked, its prefix with it; the prefix
        // alone is known before a hyphen only, also after it was known there.
        {"Preselection pre-rain pre rain groundedness selectoinness PRE-rain\n", false,
         "1:23:pre\n1:45:selectoinness\n"},
        {"pre -rain pre-1 pre-{}rain\n", false, "1:1:pre\n1:11:pre\n1:17:pre\n"},
        // With -C the word is asked as written, as the lists are.
        {"Preselection preselection Pre-rain pre-rain\n", true, "1:1:Preselection\n1:27:Pre\n"},
        // Each language has its own affixes.
        {"vorarbeit \\selectlanguage{german} vorarbeit vor-arbeit preselection pre-rain\n", false,
         "1:1:vorarbeit\n1:56:preselection\n1:69:pre\n1:73:rain\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Check check{.info_file = info, .known = known};
        check.options.first_checking = false;
        check.options.case_sensitive = c.case_sensitive;
        EXPECT_EQ(c.report, check_util::check(check, c.text).report);
    }
}

TEST(Languages, AListOfALanguageThatCannotBeReadEndsTheRunAndOneFoundNowhereIsLeftOut) {
    const Folder folder;
    const std::string info = folder / "lists.inf";
    const std::string head =
        "letter\tabcdefghijklmnopqrstuvwxyz\ndefault_language\tgerman\n"
        "language\tenglish\nlanguage_list\t";
    // A folder opens but cannot be read: the report so far stays, the run fails.
    write_file(info, head + folder.path.string() + "\n");
    const check_util::Checked c = checked(info, "tezt \\selectlanguage{english} house\n", {}, true);
    EXPECT_EQ(spelvane::Status::list_error, c.status);
    EXPECT_EQ("1:1:tezt\n", c.report);
    EXPECT_NE(std::string::npos,
              c.console.find("could not read word list " + folder.path.string() + " \n"));
    EXPECT_EQ("", c.word_list);
    // A list found nowhere: the language has no words of its own.
    write_file(info, head + folder / "nowhere.twl" + "\n");
    EXPECT_EQ("1:26:house\n", checked(info, "\\selectlanguage{english} house\n", {}).report);
}

TEST(Languages, ALanguageTakesSixtyFourPrefixesAndNoMore) {
    const Folder folder;
    std::string entries;
    for (char a = 'a'; a < 'a' + 8; ++a)
        for (char b = 'a'; b < 'a' + 8; ++b)
            entries += std::string("derivation_prefix\t") + a + b + "\n";
    write_file(folder / "many.inf", entries);
    EXPECT_EQ(spelvane::Status::success, checked(folder / "many.inf", "x\n", {}).status);
    write_file(folder / "many.inf", entries + "derivation_prefix\tzz\n");
    const check_util::Checked c = checked(folder / "many.inf", "x\n", {});
    EXPECT_EQ(spelvane::Status::info_file_error, c.status);
    EXPECT_NE(std::string::npos, c.console.find("Invalid entry derivation_prefix"));
}

TEST(Languages, BadEntriesAreInvalid) {
    const Folder folder;
    for (const std::string entry :
         {"compounds\t0", "compounds\tfour", "readable_words\tlatin1", "default_language\ten-GB",
          "combining_accents\tmaybe", "unlisted_scripts\tsome", "derivation_prefix\tPre",
          "derivation_suffix\t-ness", "derivation_prefix\tn\xc3\xa4", "derivation_letters\t0",
          "derivation_letters\t1001", "derivation_letters\tfour", "guess_language\tsentence"}) {
        SCOPED_TRACE(entry);
        write_file(folder / "bad.inf", entry + "\n");
        const check_util::Checked c = checked(folder / "bad.inf", "x\n", {});
        EXPECT_EQ(spelvane::Status::info_file_error, c.status);
        EXPECT_NE(std::string::npos,
                  c.console.find("Invalid entry " + entry.substr(0, entry.find('\t'))));
    }
}

}  // namespace
