// The two caches of a check run: the table of recent words, which answers the frequent words
// of a text without a look into the main word list, and the queue of waiting words, in which
// a word that the table does not answer waits while the memory of its entry is fetched. Both
// are records of the run that owns them; nothing here is shared between runs.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "languages.h"
#include "library.h"
#include "library_image.h"
#include "parse.h"
#include "report.h"
#include "suggest.h"

namespace spelvane {

struct LanguageLookup;  // check_languages.h

// The info file's word lists of one language: those with an image beside them that was made
// from the list exactly as it is are asked through the image, the words of the others are
// read into one list.
struct LanguageLists {
    Library* read;  // null until the language's lists are taken
    std::array<ListImage*, most_language_lists> images;
    std::int32_t image_count;
};

inline bool language_lists_hold(const LanguageLists& lists, const LibraryKey& k) {
    if (lists.read != nullptr && library_find_key(lists.read, k) != 0) return true;
    for (std::int32_t i = 0; i < lists.image_count; ++i)
        if (library_image_find(lists.images[static_cast<std::size_t>(i)], k) != 0) return true;
    return false;
}

// The main word list, an image or a list read (or neither, for another language), asked
// about one word; then the words that the document itself makes known, when it makes any,
// and the info file's lists of the language, when it names any.
struct MainList {
    const Library* known;
    const ListImage* image;
    const Library* document;
    const LanguageLists* extra = nullptr;
};

inline bool main_list_holds(const MainList& list, const LibraryKey& k) {
    if (list.image != nullptr ? library_image_find(list.image, k) != 0
                              : list.known != nullptr && library_find_key(list.known, k) != 0)
        return true;
    return (list.document != nullptr && library_find_key(list.document, k) != 0) ||
           (list.extra != nullptr && language_lists_hold(*list.extra, k));
}

// Asks the processor to fetch where the search of every list of main_list_holds begins;
// changes nothing.
inline void main_list_prefetch(const MainList& list, const LibraryKey& k) {
    if (list.image != nullptr) {
        library_image_prefetch(list.image, k);
    } else if (list.known != nullptr) {
        library_prefetch(list.known, k);
    }
    if (list.document != nullptr) library_prefetch(list.document, k);
    if (list.extra != nullptr) {
        if (list.extra->read != nullptr) library_prefetch(list.extra->read, k);
        for (std::int32_t i = 0; i < list.extra->image_count; ++i)
            library_image_prefetch(list.extra->images[static_cast<std::size_t>(i)], k);
    }
}

// What the main word list says of the words met last, by their hash: the frequent words of a
// text, which are most of its words, are answered here, in memory the check uses all the
// time, without a look into the main word list, whose slots and records lie anywhere in
// memory. The main word list never changes during the check, so its answers stay true. Four
// words share a set, the one asked last in front; a word that comes in puts out the one
// asked longest ago. A word entered waits for its answer until it is given.
enum class RecentAnswer : unsigned char { absent, unknown, known, waiting };

inline constexpr std::size_t recent_text_size = 24;
inline constexpr std::size_t recent_ways = 4;
inline constexpr std::uint32_t recent_set_mask = 4095;

struct RecentEntry {
    std::uint32_t hash;
    unsigned char length;  // 0 for an entry never filled: the empty word is never handed out
    RecentAnswer answer;
    unsigned char waiter;  // while it waits: the tag of its place in the queue
    char text[recent_text_size];
};

struct alignas(64) RecentSet {
    RecentEntry entries[recent_ways];
};

struct RecentWords {
    std::array<RecentSet, recent_set_mask + 1> sets;  // all zero: every entry unfilled
};

// The first n bytes, n at most recent_text_size, compared eight at a time; a longer word is
// never kept, so its length never matches.
inline bool recent_same_text(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < recent_text_size; i += 8) {
        if (i >= n) return true;
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        std::uint64_t d = x ^ y;
        if (n - i < 8) {  // only the bytes of the word: the first ones in memory
            const std::uint64_t low = (std::uint64_t{1} << (8 * (n - i))) - 1;
            d &= std::endian::native == std::endian::little ? low
                                                            : ~(~std::uint64_t{0} >> (8 * (n - i)));
        }
        if (d != 0) return false;
    }
    return true;
}

// The answer on the key's word; its word lies in the word buffer, which has
// recent_text_size bytes readable from it.
[[gnu::always_inline]] inline RecentAnswer recent_find(RecentWords& r, const LibraryKey& k) {
    RecentEntry* const set = r.sets[k.hash & recent_set_mask].entries;
    for (std::size_t i = 0; i < recent_ways; ++i) {
        RecentEntry& e = set[i];
        if (e.hash != k.hash || e.length != k.length || !recent_same_text(e.text, k.word, k.length))
            continue;
        const RecentAnswer answer = e.answer;
        if (i > 0) {
            const RecentEntry asked = e;
            for (std::size_t j = i; j > 0; --j) set[j] = set[j - 1];
            set[0] = asked;
        }
        return answer;
    }
    return RecentAnswer::absent;
}

// A new entry for the word, waiting for its answer, with the waiter's tag (not 0 when the
// answer is given by the tag); null for a word too long.
inline RecentEntry* recent_enter(RecentWords& r, const LibraryKey& k, unsigned char waiter) {
    if (k.length > recent_text_size) return nullptr;
    RecentEntry* const set = r.sets[k.hash & recent_set_mask].entries;
    for (std::size_t j = recent_ways - 1; j > 0; --j) set[j] = set[j - 1];
    set[0].hash = k.hash;
    set[0].length = static_cast<unsigned char>(k.length);
    set[0].answer = RecentAnswer::waiting;
    set[0].waiter = waiter;
    std::memcpy(set[0].text, k.word, k.length);
    return &set[0];
}

inline void recent_answer(RecentEntry* e, bool known) {
    if (e != nullptr) e->answer = known ? RecentAnswer::known : RecentAnswer::unknown;
}

// The answer for the entry that waits with the tag, if it is still here; the order of the
// set stays. No two waiting entries have the same tag.
void recent_answer_waiting(RecentWords& r, std::uint32_t hash, unsigned char waiter, bool known);

// The words of the text that wait for their report, in the order of the text: a word that
// the table of recent words does not answer waits while the next words are read, and the
// memory of its slots and then of its record is fetched meanwhile; the main word list is
// asked when it has come. Words that are known to be unknown, and the message on a capital
// letter, wait behind them. Before any other report line is written, every waiting word
// is answered, so the report, and the output word list, keep the order of the text.
enum class WaitKind : unsigned char { ask, unknown, capital };

struct WaitingWord {
    LibraryKey key;
    std::uint32_t written_hash;  // the hash of the word as written, as the table keeps it
    std::int64_t line;
    std::int64_t column;
    WaitKind kind;
    SuggestCase letter_case;      // -s: the letter case of the word as written
    std::array<char, 1024> text;  // the word's own copy, as large as the word buffer
    // The word as written, kept only while the queue has further look-ups to make.
    std::array<char, 1024> written;
};

inline constexpr std::size_t waiting_depth = 16;

struct WaitingWords {
    MainList list;
    RecentWords* recent;
    Library* found_not;  // the output word list, or null with -n
    std::FILE* report;
    Report* lines;           // the run's report record
    const Scanner* scanner;  // whose tolower lower-cases the words
    std::array<WaitingWord, waiting_depth> ring;
    std::size_t first;
    std::size_t count;
    bool collected;  // false once a word could not be entered into found_not
    bool answering;
    bool suggesting;  // -s: each word keeps its letter case as written
    // What is asked when the main word list does not hold a word (compounds, UTF-8 letters),
    // or null for nothing.
    const LanguageLookup* further;
};

// An empty queue of a run.
void waiting_begin(WaitingWords& w, const MainList& list, RecentWords* recent, Library* found_not,
                   std::FILE* report, Report* lines, const Scanner* scanner);
// Room for one more: the first waiting word is answered when the queue is full.
void waiting_make_room(WaitingWords& w);
// The tag of the place that the next word will take, never 0; waiting_make_room comes first.
inline unsigned char waiting_next_tag(const WaitingWords& w) {
    return static_cast<unsigned char>((w.first + w.count) % waiting_depth + 1);
}
// The word as written, to be looked up (ask: the entry of the table of recent words has
// waiting_next_tag) or reported; lower-cased first unless `as_written`. Comes after
// waiting_make_room. The word lies in the word buffer, which has room for 32 bytes from it.
void waiting_add(WaitingWords& w, const LibraryKey& written, bool as_written, std::int64_t line,
                 std::int64_t column, bool ask);
void waiting_add_capital_message(WaitingWords& w, std::int64_t line, std::int64_t column);
// Every waiting word answered and reported, in order; nothing while a word's line is being
// written, which the report lets the waiting lines out before.
void waiting_answer_all(WaitingWords& w);

}  // namespace spelvane
