// A hunspell dictionary as a further source of known words (option -d): found by its name,
// asked about the words that no word list holds, each distinct word once. Worker threads, each
// with a copy of the dictionary, answer while the scanner reads on; report lines that come
// after a word still unanswered wait in a queue, so that the report keeps the order of the
// text.
#pragma once

#include <iconv.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

struct Hunhandle;  // libhunspell's dictionary copy

namespace spelvane {

// A word handed to a worker: its text in UTF-8 and where its answer goes.
struct HunspellJob {
    std::string text;
    std::atomic<std::int8_t>* answer;
};

// A word whose report line waits for its answer, with the report text written before it.
struct HunspellDeferred {
    std::string before;
    const std::atomic<std::int8_t>* answer;
    std::int64_t line;
    std::int64_t column;
    std::string word;  // lower-cased, as looked up and reported
};

struct HunspellWordHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view w) const { return std::hash<std::string_view>{}(w); }
};

struct HunspellDictionary {
    std::string prefix;    // the dictionary's two files without their extensions
    // The bytes of the .aff and the .dic as they were when the dictionary opened, held open
    // until it closes (-1 for none), and the names under which hunspell reads them.
    int files[2] = {-1, -1};
    std::string aff;
    std::string dic;
    std::string encoding;  // as its .aff file names it
    // Plain words of its .dic that every sound copy knows: a copy that does not is dropped.
    std::vector<std::string> samples;
    bool utf8_dictionary;
    // The answer on each word as written: -1 while a worker asks, 0 unknown, 1 known. A deque,
    // so that an answer never moves while a worker writes it.
    std::deque<std::atomic<std::int8_t>> answers;
    std::unordered_map<std::string, std::atomic<std::int8_t>*, HunspellWordHash, std::equal_to<>>
        answer_of;
    std::string utf8;  // scratch
    std::int64_t asked;
    std::vector<HunspellJob> batch;  // new words not yet handed to the workers

    std::mutex lock;                   // guards jobs, stopping, waiting
    std::condition_variable work;      // a job came, or the workers are to stop
    std::condition_variable answered;  // an answer came while the main thread waits
    std::deque<HunspellJob> jobs;
    bool stopping;
    bool waiting;
    std::mutex creating;  // libhunspell's set-up and release run one at a time
    std::vector<std::thread> workers;  // started one by one while they fall behind
    unsigned worker_limit;
    int loaded;   // workers that have read their copy of the dictionary (guarded by lock)
    int serving;  // of those, the ones that have a copy and answer (guarded by lock)
    int opened;  // workers that opened their copy; -1 for one that could not

    std::deque<HunspellJob> not_asked;  // jobs a worker could not answer (guarded by lock)
    // The jobs the main thread asks itself; made with the record, as a new deque needs memory.
    std::deque<HunspellJob> asking;
    // The main thread's own copy for those, made when the first comes; null when it could not
    // be made.
    Hunhandle* own = nullptr;
    iconv_t own_to = reinterpret_cast<iconv_t>(-1);
    bool own_tried = false;
    std::string own_converted;
    std::atomic<bool> unanswered{false};  // a word could not be asked at all
    bool report_lost = false;             // report text could not wait in the queue

    std::FILE* report;        // the real report stream, once the check run names it
    std::FILE* queue_stream;  // the stream whose text joins the queue
    std::string tail;         // report text written after the last deferred word
    std::deque<HunspellDeferred> queue;
    HunspellDeferred current;  // the word given out last by hunspell_next_unknown
};

// Opens the dictionary NAME into `d` (a new record): NAME.aff and NAME.dic as named, then in
// the SPELL directory (null for none), then in /usr/share/hunspell, /usr/share/myspell and
// /usr/share/myspell/dicts; the workers start reading it. 1 when it opened; 0 when it was not
// found or its encoding is unknown, and then nothing is held.
int hunspell_open(HunspellDictionary* d, const char* name, const char* spell);
// Ends the workers and releases the dictionary, its answers and its queue.
void hunspell_close(HunspellDictionary* d);

// 1 when the dictionary knows the word, given as the scanner handed it out (before
// lower-casing); 0 when it does not or the word has no form in the dictionary's encoding.
// Waits for the answer.
int hunspell_knows(HunspellDictionary* d, const char* word);
// How many distinct words have been handed to hunspell.
std::int64_t hunspell_asked(const HunspellDictionary* d);

// The stream for the report lines of a check run that reports to `report`: text written there
// goes to `report` at once while no word waits for its answer, and into the queue behind the
// words that wait otherwise.
std::FILE* hunspell_report_stream(HunspellDictionary* d, std::FILE* report);

enum class HunspellAnswer { known, unknown, deferred };
// The answer on a word that no word list holds: `as_written` is asked. known when the
// dictionary knows it; unknown when it does not and the caller may report it at once: no
// earlier word waits, or `may_pass` (its line may go behind the waiting words, as when the
// output word list holds it already, so that its entry there does not depend on the order).
// Otherwise the word is deferred, and hunspell_next_unknown gives `word` back if it is unknown.
HunspellAnswer hunspell_answer(HunspellDictionary* d, const char* as_written, const char* word,
                               std::int64_t line, std::int64_t column, bool may_pass);

struct HunspellUnknown {
    const char* word;  // valid until the next call
    std::int64_t line;
    std::int64_t column;
};
// Writes the queued report text that no waiting word holds back, up to the next deferred word
// that the dictionary does not know: 1 and that word, or 0 when there is none yet. With `all`,
// waits for every answer, so that 0 means that the queue is empty.
int hunspell_next_unknown(HunspellDictionary* d, bool all, HunspellUnknown* unknown);

// 1 when a word could not be asked for want of memory: it was reported in its place, and the
// run ends as a failure. Else 0.
int hunspell_unanswered(const HunspellDictionary* d);
// 1 when report text could not wait in the queue for want of memory and was lost, else 0.
int hunspell_report_lost(const HunspellDictionary* d);

// Tests only: the n-th step from now on that needs memory in this module (a worker's or the
// main thread's copy of the dictionary, an answer, a new word, a place in the queue, report
// text that waits) fails as if memory ran out (1 = the next one); 0 switches it off.
void hunspell_fail_step(int n);
// Tests only: 1 while the countdown is set and has not fired yet, else 0.
int hunspell_failure_pending();

}  // namespace spelvane
