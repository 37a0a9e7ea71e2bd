// Tests of option -d: a tiny hunspell dictionary made here accepts words that no word list
// holds, compounds formed by its rules included; the word reaches it as the author wrote it,
// in the dictionary's own encoding; each distinct word is asked once.
#include "hunspell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "check_util.h"
#include "messages.h"
#include "status.h"

namespace {

using check_util::Check;
using check_util::Folder;
using check_util::write_file;
using spelvane::Message;

const std::string german = SPELVANE_DATA_DIR "/german.inf";

// A dictionary of three words; those with the flag C join into compounds.
void write_tiny(const Folder& folder, bool latin1) {
    if (latin1) {
        write_file(folder / "tiny.aff", "SET ISO8859-1\nCOMPOUNDFLAG C\n");
        write_file(folder / "tiny.dic",
                   "3\nM\xe4rchen/C\nbuch/C\nStra\xdf"
                   "e\n");
    } else {
        write_file(folder / "tiny.aff", "SET UTF-8\nCOMPOUNDFLAG C\n");
        write_file(folder / "tiny.dic",
                   "3\nM\xc3\xa4rchen/C\nbuch/C\nStra\xc3\x9f"
                   "e\n");
    }
}

TEST(Hunspell, TheDictionaryAcceptsWhatNoListHoldsAndOnlyAsWritten) {
    for (const bool latin1 : {false, true}) {
        SCOPED_TRACE(latin1 ? "ISO8859-1 dictionary" : "UTF-8 dictionary");
        Folder folder;
        write_tiny(folder, latin1);
        const std::string prefix = folder / "tiny";
        Check c{.info_file = german, .known = {"und"}, .dictionary = prefix.c_str()};
        c.looked_up_forms = true;
        c.options.first_checking = false;
        // A compound of its words, and the same words in UTF-8 and as shorthands; a noun
        // written small is no word of the dictionary, nor is a name it does not hold (Łódź
        // has no ISO8859-1 form at all).
        const std::string text =
            "M\\\"archen und M\"archenbuch und Stra\\ss e und "
            "Stra\xc3\x9f"
            "e und m\"archen und Zwerg und Zwerg und "
            "\xc5\x81\xc3\xb3"
            "d\xc5\xba\n";
        const check_util::Checked checked = check_util::check(c, text);
        EXPECT_EQ(spelvane::Status::success, checked.status);
        // The shipped german.inf reports a word at its first byte (word_column first).
        EXPECT_EQ("1:58:m\\\"a@rchen\n1:71:zwerg\n1:81:zwerg\n1:91:\\l@\\'o@d\\'z@\n",
                  checked.report);
        EXPECT_EQ("zwerg\t2\nm\\\"a@rchen\t1\n\\l@\\'o@d\\'z@\t1\nend-of-file\t-1\n",
                  checked.word_list);
    }
}

TEST(Hunspell, TheReportKeepsTheOrderOfTheText) {
    // Hundreds of distinct words with punctuation and capital letter lines between them: the
    // answers come later than the lines after them, which wait in the queue. With the
    // dictionary, the report and the output word list are those without it, less the lines
    // and the entries of the words that it knows.
    Folder folder;
    write_file(folder / "tiny.aff", "SET UTF-8\n");
    write_file(folder / "tiny.dic", "3\nZwerg\nHaus\nMaus\n");
    std::string text;
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        text += "Wort" + std::string(1, static_cast<char>('a' + i % 26)) + n.substr(0, 1) +
                std::string(static_cast<std::size_t>(i % 7), 'x') + " ,Zwerg. haus Maus" +
                (i % 3 == 0 ? "\n" : " ") + "wort" +
                std::string(1, static_cast<char>('a' + i % 26)) + ".\n";
    }
    const std::string prefix = folder / "tiny";
    Check plain{.info_file = german, .known = {}};
    Check with{.info_file = german, .known = {}, .dictionary = prefix.c_str()};
    const check_util::Checked without_dictionary = check_util::check(plain, text);
    const check_util::Checked with_dictionary = check_util::check(with, text);
    auto without_known = [](const std::string& lines) {
        std::string out;
        std::size_t at = 0;
        while (at < lines.size()) {
            const std::size_t end = lines.find('\n', at) + 1;
            const std::string line = lines.substr(at, end - at);
            if (line.find(":zwerg\n") == std::string::npos &&
                line.find(":maus\n") == std::string::npos && line.find("zwerg\t") != 0 &&
                line.find("maus\t") != 0)
                out += line;
            at = end;
        }
        return out;
    };
    EXPECT_EQ(spelvane::Status::success, with_dictionary.status);
    EXPECT_NE(without_dictionary.report, with_dictionary.report);
    EXPECT_EQ(without_known(without_dictionary.report), with_dictionary.report);
    EXPECT_EQ(without_known(without_dictionary.word_list), with_dictionary.word_list);
}

TEST(Hunspell, EachDistinctWordIsAskedOnce) {
    Folder folder;
    write_tiny(folder, false);
    spelvane::HunspellDictionary d;
    ASSERT_EQ(1, spelvane::hunspell_open(&d, (folder / "tiny").c_str(), nullptr));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(1, spelvane::hunspell_knows(&d, "M\\\"a@rchenbuch"));
        EXPECT_EQ(0, spelvane::hunspell_knows(&d, "Zwerg"));
        EXPECT_EQ(0, spelvane::hunspell_knows(&d, "\\item@Zwerg"));  // no letters: never asked
    }
    EXPECT_EQ(2, spelvane::hunspell_asked(&d));
    spelvane::hunspell_close(&d);
}

TEST(Hunspell, ADictionaryIsFoundInTheSpellDirectoryAndTheUsualFolders) {
    Folder folder;
    std::filesystem::create_directory(folder / "spell");
    write_file(folder / "spell/tiny.aff", "SET UTF-8\n");
    write_file(folder / "spell/tiny.dic", "1\nZwerg\n");
    const std::string spell = folder / "spell";
    spelvane::HunspellDictionary d;
    ASSERT_EQ(1, spelvane::hunspell_open(&d, "tiny", spell.c_str()));
    EXPECT_EQ(1, spelvane::hunspell_knows(&d, "Zwerg"));
    spelvane::hunspell_close(&d);
    EXPECT_EQ(0, spelvane::hunspell_open(&d, "tiny", nullptr));
    // Only the .aff file: not a dictionary.
    write_file(folder / "half.aff", "SET UTF-8\n");
    EXPECT_EQ(0, spelvane::hunspell_open(&d, (folder / "half").c_str(), nullptr));
}

TEST(Hunspell, DebiansGermanDictionaryFormsCompounds) {
    if (!std::filesystem::exists("/usr/share/hunspell/de_DE.dic")) {
        GTEST_SKIP() << "hunspell-de-de is not installed";
    }
    spelvane::HunspellDictionary d;
    ASSERT_EQ(1, spelvane::hunspell_open(&d, "de_DE", nullptr));
    EXPECT_EQ(1, spelvane::hunspell_knows(&d, "Donaudampfschifffahrtsgesellschaft"));
    EXPECT_EQ(1, spelvane::hunspell_knows(&d, "Rechtschreibpr\\\"u@fung"));
    EXPECT_EQ(0, spelvane::hunspell_knows(&d, "Rechtschreibpr\\\"u@fungx"));
    spelvane::hunspell_close(&d);
}

}  // namespace

std::vector<std::string> sorted_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(Hunspell, MemoryRunningOutNeverCostsAReportLine) {
    // Each step that needs memory fails once, in a worker or in the main thread: the run gives
    // the report of a run without failure and ends with 0, or ends as a failure (254) with a
    // report that still holds every line, the words that could not be asked among them, or
    // that names the report text it lost.
    Folder folder;
    write_file(folder / "tiny.aff", "SET UTF-8\n");
    write_file(folder / "tiny.dic", "3\nZwerg\nHaus\nMaus\n");
    std::string text;
    for (int i = 0; i < 40; ++i) {
        text += "Wort" + std::string(1, static_cast<char>('a' + i % 26)) + std::to_string(i % 9) +
                " ,Zwerg. haus Maus" + (i % 3 == 0 ? "\n" : " ") + "wort.\n";
    }
    const std::string prefix = folder / "tiny";
    const Check with{.info_file = german, .known = {}, .dictionary = prefix.c_str()};
    const check_util::Checked whole = check_util::check(with, text);
    ASSERT_EQ(spelvane::Status::success, whole.status);
    // Whether every line of `part` stands in `lines`, in its order.
    auto within = [](const std::string& part, const std::string& lines) {
        std::size_t at = 0;
        for (std::size_t p = 0; p < part.size();) {
            const std::size_t end = part.find('\n', p) + 1;
            const std::string line = part.substr(p, end - p);
            for (;;) {
                if (at >= lines.size()) return false;
                const std::size_t e = lines.find('\n', at) + 1;
                const bool same = lines.compare(at, e - at, line) == 0;
                at = e;
                if (same) break;
            }
            p = end;
        }
        return true;
    };
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        spelvane::hunspell_fail_step(n);
        const check_util::Checked c = check_util::check(with, text);
        const bool fired = spelvane::hunspell_failure_pending() == 0;
        spelvane::hunspell_fail_step(0);
        if (c.status == spelvane::Status::success) {
            // Words of equal count may stand in another order when one was reported at once.
            EXPECT_EQ(whole.report, c.report);
            EXPECT_EQ(sorted_lines(whole.word_list), sorted_lines(c.word_list));
        } else {
            EXPECT_EQ(spelvane::Status::file_error, c.status);
            EXPECT_EQ("", c.word_list);
            const bool unasked = c.console.find(test_util::said(Message::dictionary_unasked, prefix)) !=
                                 std::string::npos;
            const bool lost = c.console.find(test_util::text_before_argument(Message::report_file_unwritable)) !=
                              std::string::npos;
            EXPECT_TRUE(unasked || lost) << c.console;
            if (!lost) {
                EXPECT_TRUE(within(whole.report, c.report)) << c.report;
            }
        }
        if (!fired) break;
    }
}
