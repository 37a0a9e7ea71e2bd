// Tests of the check run's caches: the table of recent words and the queue of waiting words.
#include "check_cache.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "heap.h"
#include "scan_util.h"
#include "messages.h"

namespace {

using spelvane::Message;
using spelvane::RecentAnswer;

// A word as the scanner hands it out: in a buffer with room behind it.
struct Word {
    // Filled with zeros; a word copied in must be shorter than 64 characters, as strcpy checks no
    // length.
    std::array<char, 64> text{};
    // Each call overwrites the text of the call before, so a test takes a fresh key when it turns
    // to another word.
    spelvane::LibraryKey key(const char* word) {
        std::strcpy(text.data(), word);
        return spelvane::library_key(text.data(), std::strlen(word));
    }
};

// Gives the memory back through heap_release, since new_table takes it from heap_obtain and not
// from new.
struct RecentRelease {
    void operator()(spelvane::RecentWords* r) const { spelvane::heap_release(r); }
};

std::unique_ptr<spelvane::RecentWords, RecentRelease> new_table() {
    void* memory = spelvane::heap_obtain(sizeof(spelvane::RecentWords));
    // A table of zero bytes is an empty one: the first look-up of the test below finds its word
    // absent.
    std::memset(memory, 0, sizeof(spelvane::RecentWords));
    return std::unique_ptr<spelvane::RecentWords, RecentRelease>(
        static_cast<spelvane::RecentWords*>(memory));
}

TEST(CheckCache, TheTableAnswersTheWordsItWasToldAbout) {
    auto table = new_table();
    Word w;
    EXPECT_EQ(RecentAnswer::absent, spelvane::recent_find(*table, w.key("tezt")));
    spelvane::RecentEntry* e = spelvane::recent_enter(*table, w.key("tezt"), 0);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(RecentAnswer::waiting, spelvane::recent_find(*table, w.key("tezt")));
    // Answers through the pointer that recent_enter gave, without a search by hash and tag.
    spelvane::recent_answer(e, false);
    EXPECT_EQ(RecentAnswer::unknown, spelvane::recent_find(*table, w.key("tezt")));
    // One letter changed, then one letter fewer: neither may be taken for the entry of "tezt".
    EXPECT_EQ(RecentAnswer::absent, spelvane::recent_find(*table, w.key("text")));
    EXPECT_EQ(RecentAnswer::absent, spelvane::recent_find(*table, w.key("tez")));
    // A word longer than an entry holds is never kept.
    EXPECT_EQ(nullptr, spelvane::recent_enter(*table, w.key("abcdefghijklmnopqrstuvwxy"), 0));
    // A waiting entry is answered by its tag.
    const spelvane::LibraryKey k = w.key("word");
    spelvane::recent_enter(*table, k, 5);
    // The hash fits but the tag does not (4 against 5), so the entry must go on waiting.
    spelvane::recent_answer_waiting(*table, k.hash, 4, true);
    EXPECT_EQ(RecentAnswer::waiting, spelvane::recent_find(*table, w.key("word")));
    spelvane::recent_answer_waiting(*table, k.hash, 5, true);
    EXPECT_EQ(RecentAnswer::known, spelvane::recent_find(*table, w.key("word")));
}

TEST(CheckCache, TheQueueReportsInTheOrderOfTheText) {
    // A scanner for its tolower; the main word list knows "known".
    scan_util::Streams s = scan_util::set_up("", "");
    spelvane::Library* known = spelvane::library_create(500);
    spelvane::library_enter_entry(known, "known", 1);
    spelvane::Library* found_not = spelvane::library_create(500);
    auto table = new_table();
    std::FILE* report = std::tmpfile();
    spelvane::Report lines{};
    // Not cleared, unlike the table: waiting_begin sets the queue up before its first use.
    auto* queue =
        static_cast<spelvane::WaitingWords*>(spelvane::heap_obtain(sizeof(spelvane::WaitingWords)));
    spelvane::waiting_begin(*queue, {known, nullptr, nullptr}, table.get(), found_not, report,
                            &lines, s.scanner.get());
    Word w;
    const char* words[] = {"Known", "Tezt", "other", "known", "tezt"};
    for (int i = 0; i < 40; ++i) {  // more than the queue holds
        const char* word = words[i % 5];
        const spelvane::LibraryKey k = w.key(word);
        // As the main loop asks: a word that waits is answered first, a known one passes.
        RecentAnswer listed = spelvane::recent_find(*table, k);
        // Answering the queue also settles the table's waiting entries, so the second look-up
        // gives known or unknown.
        if (listed == RecentAnswer::waiting) {
            spelvane::waiting_answer_all(*queue);
            listed = spelvane::recent_find(*table, k);
        }
        if (listed != RecentAnswer::known) {
            // Room is made before the tag is taken, so that no answering comes between taking the
            // tag and adding the word that it stands for.
            spelvane::waiting_make_room(*queue);
            if (listed == RecentAnswer::absent)
                spelvane::recent_enter(*table, k, spelvane::waiting_next_tag(*queue));
            // The last argument is true just for a word entered in the table above; a repeated
            // unknown word is queued again for its own report line, with no new entry.
            spelvane::waiting_add(*queue, k, false, i + 1, 1, listed == RecentAnswer::absent);
        }
        if (i == 7) spelvane::waiting_add_capital_message(*queue, i + 1, 2);
    }
    // Writes what still waits after the loop; without it the last lines would be missing from the
    // report.
    spelvane::waiting_answer_all(*queue);
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        const std::string line = std::to_string(i + 1) + ":1:";
        // "Tezt" and "tezt" are both reported in lower case.
        if (i % 5 == 1 || i % 5 == 4) expected += line + "tezt\n";
        if (i % 5 == 2) expected += line + "other\n";
        if (i == 7)
            expected += "8:2:" + std::string(spelvane::message_text(Message::capital_expected)) + "\n";
    }
    EXPECT_EQ(expected, scan_util::contents_of(report));
    // Both spellings count as one word: two in each round of five, over 8 rounds, make 16.
    EXPECT_EQ(16, spelvane::library_count_of(found_not, "tezt"));
    EXPECT_EQ(8, spelvane::library_count_of(found_not, "other"));
    EXPECT_EQ(0, spelvane::library_count_of(found_not, "known"));
    EXPECT_TRUE(queue->collected);
    spelvane::heap_release(queue);
    std::fclose(report);
    spelvane::library_delete(known);
    spelvane::library_delete(found_not);
    scan_util::tear_down(s);
}

}  // namespace
