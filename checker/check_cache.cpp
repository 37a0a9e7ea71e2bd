// The table of recent words and the queue of waiting words of a check run, and the lower-casing
// of a word that both the queue and the main loop use.
#include "check_cache.h"

#include <cassert>

#include "check_languages.h"
#include "driver.h"
#include "messages.h"
#include "report.h"
#include "scanner.h"

namespace spelvane {

std::size_t lowercase(const Scanner& s, char* word) {
    for (auto* p = reinterpret_cast<unsigned char*>(word);; ++p) {
        // Only bytes that change are stored: most words are small already, and the look-up
        // right after reads the word back.
        const auto small = static_cast<unsigned char>(tolower(s, *p));
        if (small != *p) *p = small;
        if (small == 0) return static_cast<std::size_t>(p - reinterpret_cast<unsigned char*>(word));
    }
}

namespace {

// A short word is copied in one piece of fixed size, the bytes behind it and all.
constexpr std::size_t short_word = 32;

void fetch_slots(const MainList& list, const LibraryKey& k) {
    if (list.image != nullptr) {
        library_image_prefetch(list.image, k);
    } else {
        library_prefetch(list.known, k);
    }
}

void fetch_word(const MainList& list, const LibraryKey& k) {
    if (list.image != nullptr) {
        library_image_prefetch_word(list.image, k);
    } else {
        library_prefetch_word(list.known, k);
    }
}

void answer(WaitingWords& w, const WaitingWord& word, unsigned char tag) {
    if (word.kind == WaitKind::capital) {
        report_message(*w.lines, w.report, word.line, word.column, Message::capital_expected);
        return;
    }
    if (word.kind == WaitKind::ask) {
        const bool in_list =
            main_list_holds(w.list, word.key) ||
            (w.further != nullptr && languages_further_known(*w.further, w.list, word.text.data(),
                                                             word.key.length, word.written.data()));
        recent_answer_waiting(*w.recent, word.written_hash, tag, in_list);
        if (in_list) return;
    }
    if (w.found_not != nullptr && library_enter_entry(w.found_not, word.text.data(), 1) == 0) {
        w.collected = false;
    }
    report_word_cased(*w.lines, w.report, word.line, word.column, word.text.data(), word.letter_case);
}

void answer_first(WaitingWords& w) {
    w.answering = true;
    answer(w, w.ring[w.first], static_cast<unsigned char>(w.first + 1));
    w.first = (w.first + 1) % waiting_depth;
    --w.count;
    w.answering = false;
}

}  // namespace

void recent_answer_waiting(RecentWords& r, std::uint32_t hash, unsigned char waiter, bool known) {
    RecentEntry* const set = r.sets[hash & recent_set_mask].entries;
    for (std::size_t i = 0; i < recent_ways; ++i) {
        RecentEntry& e = set[i];
        if (e.waiter == waiter && e.hash == hash && e.answer == RecentAnswer::waiting) {
            recent_answer(&e, known);
            return;
        }
    }
}

void waiting_begin(WaitingWords& w, const MainList& list, RecentWords* recent, Library* found_not,
                   std::FILE* report, Report* lines, const Scanner* scanner) {
    w.list = list;
    w.recent = recent;
    w.found_not = found_not;
    w.report = report;
    w.lines = lines;
    w.scanner = scanner;
    w.first = 0;
    w.count = 0;
    w.collected = true;
    w.answering = false;
    w.suggesting = false;
    w.further = nullptr;
}

void waiting_make_room(WaitingWords& w) {
    if (w.count == waiting_depth) answer_first(w);
}

void waiting_add(WaitingWords& w, const LibraryKey& written, bool as_written, std::int64_t line,
                 std::int64_t column, bool ask) {
    assert(w.count < waiting_depth);
    WaitingWord& word = w.ring[(w.first + w.count) % waiting_depth];
    if (written.length < short_word) {
        std::memcpy(word.text.data(), written.word, short_word);
    } else {
        std::memcpy(word.text.data(), written.word, written.length + 1);
    }
    if (w.further != nullptr) std::memcpy(word.written.data(), written.word, written.length + 1);
    // -s: the suggestions keep the letter case of the word as written.
    word.letter_case =
        w.suggesting ? suggest_case_of({written.word, written.length}) : SuggestCase::as_is;
    const std::size_t length =
        as_written ? written.length : lowercase(*w.scanner, word.text.data());
    word.key = library_key(word.text.data(), length);
    word.line = line;
    word.column = column;
    word.kind = ask ? WaitKind::ask : WaitKind::unknown;
    if (ask) {
        word.written_hash = written.hash;
        fetch_slots(w.list, word.key);
    }
    ++w.count;
    // The word that came before has its slots by now: its record is fetched. The queue is
    // answered whenever a report line goes out, so it seldom grows deep.
    if (w.count > 1) {
        const WaitingWord& before = w.ring[(w.first + w.count - 2) % waiting_depth];
        if (before.kind == WaitKind::ask) fetch_word(w.list, before.key);
    }
}

void waiting_add_capital_message(WaitingWords& w, std::int64_t line, std::int64_t column) {
    waiting_make_room(w);
    WaitingWord& word = w.ring[(w.first + w.count) % waiting_depth];
    word.line = line;
    word.column = column;
    word.kind = WaitKind::capital;
    ++w.count;
}

void waiting_answer_all(WaitingWords& w) {
    if (w.answering) return;
    if (w.count == 0) return;
    // The last word's record, while the words before it are answered.
    const WaitingWord& last = w.ring[(w.first + w.count - 1) % waiting_depth];
    if (last.kind == WaitKind::ask) fetch_word(w.list, last.key);
    while (w.count > 0) answer_first(w);
}

}  // namespace spelvane
