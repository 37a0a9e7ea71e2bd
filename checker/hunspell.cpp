// The hunspell dictionary of option -d: finding its two files and their encoding, converting a
// word from the form in which the scanner hands it out, the workers that ask hunspell, and the
// queue that keeps the report lines in the order of the text.
#include "hunspell.h"

#include <fcntl.h>
#include <hunspell/hunspell.h>  // libhunspell (this module's header has the same name)
#include <iconv.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

#include "files.h"
#include "letters.h"

namespace spelvane {

namespace {

constexpr const char* dictionary_folders[] = {"/usr/share/hunspell", "/usr/share/myspell",
                                              "/usr/share/myspell/dicts"};

// Each worker holds a copy of the dictionary (about 8 MB for de_DE); the main thread scans.
constexpr unsigned most_workers = 3;
// Deferred words beyond this make the main thread wait for the answers, so that the queue
// stays small whatever the length of the text.
constexpr std::size_t most_deferred = 65536;

// New words go to the workers in batches: waking a worker for each word costs more than the
// scanner's whole work on it.
constexpr std::size_t job_batch = 64;
// Jobs waiting beyond this, once every worker has read its copy, call for one more worker.
constexpr std::size_t behind = 4 * job_batch;

constexpr std::int8_t pending = -1;
// The worker could not ask (its copy could not be made, memory ran out): the main thread asks.
constexpr std::int8_t not_asked = 2;

// The workers' copies of the last dictionary. Releasing a copy takes half as long as reading it
// (30 ms for de_DE), one after the other, at the very end of a check run; so they are kept
// until the next dictionary opens or the process ends, which returns their memory at once.
// A global on purpose, since it outlives every dictionary record; one dictionary at a time.
Hunhandle* kept[most_workers] = {};

// The test countdown of hunspell_fail_step: the step at which it reaches 0 fails (a global on
// purpose: a test facility that reaches the workers' steps).
std::atomic<int> countdown{0};

// A step that needs memory: throws as memory that runs out would when the countdown fires.
void may_fail() {
    if (countdown.load(std::memory_order_relaxed) <= 0) return;
    if (countdown.fetch_sub(1, std::memory_order_relaxed) == 1) throw std::bad_alloc();
}

const iconv_t no_conversion = reinterpret_cast<iconv_t>(-1);

// The file's bytes as they are now, in a file of memory of the process's own (or, where
// there is none, the file itself held open), so that the workers read what was found even
// when the file is removed or changed later; -1 when it is no regular file or cannot be read.
// Only a regular file: a FIFO would wait for a writer, a device might never end.
int snapshot(const std::string& name) {
    const int from = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (from < 0) return -1;
    struct stat st;
    if (::fstat(from, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(from);
        return -1;
    }
    const int to = ::memfd_create("spelvane-dictionary", MFD_CLOEXEC);
    if (to < 0) {
        char probe;
        if (::pread(from, &probe, 1, 0) < 0) {
            ::close(from);
            return -1;
        }
        return from;
    }
    const bool copied = files_copy(from, to) == 1;
    ::close(from);
    if (!copied) {
        ::close(to);
        return -1;
    }
    return to;
}

// The first and the last entry of the .dic that is a plain word, letters alone, without flags
// or fields: any sound copy of the dictionary knows them as they stand.
std::vector<std::string> plain_entries(int fd) {
    std::string text;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
    const auto plain = [](std::string_view line) {
        if (line.empty()) return false;
        for (const char ch : line) {
            const auto c = static_cast<unsigned char>(ch);
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80)) return false;
        }
        return true;
    };
    std::string first;
    std::string last;
    for (std::size_t at = text.find('\n'); at != std::string::npos && at + 1 < text.size();) {
        const std::size_t start = at + 1;
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (plain(line)) (first.empty() ? first : last).assign(line);
        at = end;
    }
    std::vector<std::string> samples;
    if (!first.empty()) samples.push_back(first);
    if (!last.empty()) samples.push_back(last);
    return samples;
}

std::string path_of(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

void close_files(HunspellDictionary* d) {
    for (int& fd : d->files) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

// Finds the first prefix under which both files can be read and takes their bytes into
// d->files; false when there is none, or the bytes cannot be reached by a name (no /proc).
bool find_dictionary(HunspellDictionary* d, const char* name, const char* spell) {
    std::vector<std::string> prefixes{name};
    if (spell != nullptr) prefixes.push_back(files_join(spell, name));
    for (const char* folder : dictionary_folders) prefixes.push_back(files_join(folder, name));
    for (const std::string& prefix : prefixes) {
        close_files(d);
        d->files[0] = snapshot(prefix + ".aff");
        if (d->files[0] < 0) continue;
        d->files[1] = snapshot(prefix + ".dic");
        if (d->files[1] < 0) continue;
        d->prefix = prefix;
        d->aff = path_of(d->files[0]);
        d->dic = path_of(d->files[1]);
        if (::access(d->aff.c_str(), R_OK) != 0 || ::access(d->dic.c_str(), R_OK) != 0) break;
        return true;
    }
    close_files(d);
    return false;
}

// The encoding that the .aff file's SET line names; hunspell reads ISO8859-1 without one.
std::string encoding_of(const std::string& aff) {
    std::FILE* f = files_open(aff.c_str());
    std::string encoding = "ISO8859-1";
    if (f == nullptr) return encoding;
    std::string line;
    bool first = true;
    for (int c = 0; c != EOF;) {
        line.clear();
        while ((c = std::getc(f)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
        if (first && line.starts_with("\xef\xbb\xbf")) line.erase(0, 3);
        first = false;
        if (line.size() > 4 && line.starts_with("SET") && (line[3] == ' ' || line[3] == '\t')) {
            const std::size_t start = line.find_first_not_of(" \t", 3);
            const std::size_t end = line.find_first_of(" \t\r", start);
            if (start != std::string::npos) encoding = line.substr(start, end - start);
            break;
        }
    }
    std::fclose(f);
    return encoding;
}

bool is_utf8_name(const std::string& encoding) {
    return encoding == "UTF-8" || encoding == "utf-8" || encoding == "UTF8" || encoding == "utf8";
}

// The UTF-8 text in the dictionary's encoding; false when a character has no form there.
bool convert(iconv_t to, const std::string& in, std::string& out) {
    out.assign(in.size() * 4 + 4, '\0');
    char* from = const_cast<char*>(in.data());
    std::size_t from_left = in.size();
    char* into = out.data();
    std::size_t into_left = out.size();
    constexpr auto failed = static_cast<std::size_t>(-1);
    iconv(to, nullptr, nullptr, nullptr, nullptr);
    if (iconv(to, &from, &from_left, &into, &into_left) == failed) return false;
    if (iconv(to, nullptr, nullptr, &into, &into_left) == failed) return false;
    out.resize(out.size() - into_left);
    return true;
}

std::int8_t spell(Hunhandle* h, iconv_t to, const std::string& utf8, std::string& converted) {
    if (to == no_conversion) return Hunspell_spell(h, utf8.c_str()) != 0 ? 1 : 0;
    if (!convert(to, utf8, converted)) return 0;
    return Hunspell_spell(h, converted.c_str()) != 0 ? 1 : 0;
}

// A copy of the dictionary and the conversion into its encoding; false, with nothing held, when
// either cannot be had. libhunspell's set-up and release run one at a time.
bool make_copy(HunspellDictionary* d, Hunhandle** h, iconv_t* to) {
    *h = nullptr;
    *to = no_conversion;
    try {
        {
            const std::lock_guard<std::mutex> guard(d->creating);
            may_fail();
            *h = Hunspell_create(d->aff.c_str(), d->dic.c_str());
        }
        if (*h == nullptr) return false;
        // libhunspell drops its word table without a word when memory runs out while it reads
        // it: such a copy does not know the plain words of its own .dic.
        for (const std::string& w : d->samples)
            if (Hunspell_spell(*h, w.c_str()) == 0) throw std::bad_alloc();
    } catch (const std::exception&) {  // libhunspell's own allocations throw too
        if (*h != nullptr) {
            const std::lock_guard<std::mutex> guard(d->creating);
            Hunspell_destroy(*h);
            *h = nullptr;
        }
        return false;
    }
    if (d->utf8_dictionary) return true;
    *to = iconv_open(d->encoding.c_str(), "UTF-8");
    if (*to != no_conversion) return true;
    const std::lock_guard<std::mutex> guard(d->creating);
    Hunspell_destroy(*h);
    *h = nullptr;
    return false;
}

// A worker opens its own copy of the dictionary when the first job comes (a text with no word
// to ask costs no reading of it) and answers jobs until it is told to stop. One that cannot
// make its copy ends at once and leaves the jobs to the others, or to the main thread when no
// worker has a copy; a job it cannot answer (memory that runs out) goes to the main thread.
void work(HunspellDictionary* d, unsigned worker) {
    std::unique_lock<std::mutex> held(d->lock);
    d->work.wait(held, [d] { return d->stopping || !d->jobs.empty(); });
    if (d->jobs.empty()) return;
    held.unlock();
    Hunhandle* h = nullptr;
    iconv_t to = no_conversion;
    const bool copied = make_copy(d, &h, &to);
    kept[worker] = h;
    std::string converted;
    held.lock();
    ++d->loaded;
    if (!copied) {
        if (d->waiting) d->answered.notify_all();
        return;
    }
    ++d->serving;
    for (;;) {
        d->work.wait(held, [d] { return d->stopping || !d->jobs.empty(); });
        if (d->jobs.empty()) break;
        HunspellJob job = std::move(d->jobs.front());
        d->jobs.pop_front();
        held.unlock();
        std::int8_t answer = not_asked;
        try {
            may_fail();
            answer = spell(h, to, job.text, converted);
        } catch (const std::exception&) {
            answer = not_asked;
        }
        held.lock();
        // The job joins not_asked before its answer says so: the main thread finds it there.
        std::atomic<std::int8_t>* const where = job.answer;
        if (answer == not_asked) {
            try {
                d->not_asked.push_back(std::move(job));
            } catch (const std::bad_alloc&) {
                answer = 0;  // reported as unknown, and the run fails
                d->unanswered.store(true, std::memory_order_relaxed);
            }
        }
        where->store(answer, std::memory_order_release);
        if (d->waiting) d->answered.notify_all();
    }
    held.unlock();
    if (to != no_conversion) iconv_close(to);
}

// The main thread asks the words that a worker could not, with a copy of its own, made once.
// A word that it cannot ask either is reported as unknown, and the run fails.
void ask_jobs(HunspellDictionary* d, std::deque<HunspellJob>& jobs) {
    for (HunspellJob& job : jobs) {
        std::int8_t answer = 0;
        if (!d->own_tried) {
            d->own_tried = true;
            make_copy(d, &d->own, &d->own_to);
        }
        try {
            if (d->own == nullptr) throw std::bad_alloc();
            may_fail();
            answer = spell(d->own, d->own_to, job.text, d->own_converted);
        } catch (const std::exception&) {
            answer = 0;
            d->unanswered.store(true, std::memory_order_relaxed);
        }
        job.answer->store(answer, std::memory_order_release);
    }
}

void ask_here(HunspellDictionary* d) {
    {
        const std::lock_guard<std::mutex> guard(d->lock);
        d->asking.swap(d->not_asked);
    }
    ask_jobs(d, d->asking);
    d->asking.clear();
}

// The answer, once the main thread has asked what a worker could not.
std::int8_t settled(HunspellDictionary* d, const std::atomic<std::int8_t>* answer) {
    std::int8_t a = answer->load(std::memory_order_acquire);
    if (a != not_asked) return a;
    ask_here(d);
    return answer->load(std::memory_order_acquire);
}

void release_kept() {
    for (Hunhandle*& h : kept) {
        if (h != nullptr) Hunspell_destroy(h);
        h = nullptr;
    }
}

// The processors this process may run on.
unsigned usable_cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
    return std::thread::hardware_concurrency();
}

// One more worker; false when no thread can be had.
bool start_worker(HunspellDictionary* d) {
    try {
        d->workers.emplace_back(work, d, static_cast<unsigned>(d->workers.size()));
    } catch (const std::system_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Gives the batch to the workers. A job that finds no room is answered "unknown" at once, so
// that nothing waits for an answer that never comes.
void hand_over(HunspellDictionary* d) {
    if (d->batch.empty()) return;
    std::size_t moved = 0;
    try {
        const std::lock_guard<std::mutex> guard(d->lock);
        for (; moved < d->batch.size(); ++moved) d->jobs.push_back(std::move(d->batch[moved]));
    } catch (const std::bad_alloc&) {
        for (std::size_t i = moved; i < d->batch.size(); ++i)
            d->batch[i].answer->store(0, std::memory_order_release);
    }
    d->batch.clear();
    d->work.notify_all();
    // Another worker when those there have read their copies and still fall behind: reading a
    // copy takes as long as thousands of answers, and the copies are read one at a time.
    std::size_t waiting_jobs = 0;
    bool all_loaded = false;
    {
        const std::lock_guard<std::mutex> guard(d->lock);
        waiting_jobs = d->jobs.size();
        all_loaded = d->loaded == static_cast<int>(d->workers.size());
    }
    if (d->workers.size() < d->worker_limit && all_loaded && waiting_jobs > behind) start_worker(d);
}

// The answer on the word as written; a word that comes for the first time is handed to a
// worker, unless it has no form that hunspell could read. Memory that runs out on the way
// throws before the word has an answer, or leaves it answered "unknown".
std::atomic<std::int8_t>* answer_for(HunspellDictionary* d, const char* word) {
    const auto found = d->answer_of.find(std::string_view(word));
    if (found != d->answer_of.end()) return found->second;
    may_fail();
    const bool readable = letters_to_utf8(word, d->utf8);
    std::atomic<std::int8_t>& answer = d->answers.emplace_back(readable ? pending : 0);
    try {
        d->answer_of.emplace(word, &answer);
        if (!readable) return &answer;
        d->batch.push_back({d->utf8, &answer});
    } catch (const std::bad_alloc&) {
        answer.store(0, std::memory_order_relaxed);  // its later occurrences are unknown too
        d->unanswered.store(true, std::memory_order_relaxed);
        throw;
    }
    ++d->asked;
    if (d->batch.size() >= job_batch) hand_over(d);
    return &answer;
}

std::int8_t wait_for(HunspellDictionary* d, const std::atomic<std::int8_t>* answer) {
    std::int8_t a = settled(d, answer);
    if (a != pending) return a;
    hand_over(d);
    for (;;) {
        std::unique_lock<std::mutex> held(d->lock);
        d->waiting = true;
        // No worker has a copy of the dictionary: the main thread asks the waiting jobs.
        bool orphaned = false;
        d->answered.wait(held, [&] {
            a = answer->load(std::memory_order_acquire);
            orphaned =
                a == pending && d->serving == 0 && d->loaded == static_cast<int>(d->workers.size());
            return a != pending || orphaned;
        });
        d->waiting = false;
        if (orphaned) d->asking.swap(d->jobs);
        held.unlock();
        ask_jobs(d, d->asking);
        d->asking.clear();
        a = settled(d, answer);
        if (a != pending) return a;
    }
}

void write_tail(HunspellDictionary* d) {
    std::fwrite(d->tail.data(), 1, d->tail.size(), d->report);
    d->tail.clear();
}

// Report text goes to the report while no word waits for its answer, else behind them.
ssize_t write_to_queue(void* cookie, const char* bytes, std::size_t size) {
    auto* d = static_cast<HunspellDictionary*>(cookie);
    if (d->queue.empty()) {
        write_tail(d);
        return static_cast<ssize_t>(std::fwrite(bytes, 1, size, d->report));
    }
    try {
        may_fail();
        d->tail.append(bytes, size);
    } catch (const std::bad_alloc&) {
        d->report_lost = true;
        return 0;
    }
    return static_cast<ssize_t>(size);
}

}  // namespace

int hunspell_open(HunspellDictionary* d, const char* name, const char* spell) {
    d->asked = 0;
    d->stopping = false;
    d->waiting = false;
    d->report = nullptr;
    d->queue_stream = nullptr;
    d->unanswered.store(false, std::memory_order_relaxed);
    d->report_lost = false;
    d->not_asked.clear();
    release_kept();  // no worker runs now
    d->answer_of.clear();
    d->answers.clear();
    d->jobs.clear();
    d->batch.clear();
    d->queue.clear();
    d->tail.clear();
    try {
        if (!find_dictionary(d, name, spell)) return 0;
        d->encoding = encoding_of(d->aff);
        d->samples = plain_entries(d->files[1]);
    } catch (const std::bad_alloc&) {
        close_files(d);
        return 0;
    }
    d->utf8_dictionary = is_utf8_name(d->encoding);
    if (!d->utf8_dictionary) {
        const iconv_t to = iconv_open(d->encoding.c_str(), "UTF-8");
        if (to == no_conversion) {
            close_files(d);
            return 0;
        }
        iconv_close(to);
    }
    const cookie_io_functions_t queue{nullptr, write_to_queue, nullptr, nullptr};
    d->queue_stream = fopencookie(d, "w", queue);
    if (d->queue_stream == nullptr) {
        close_files(d);
        return 0;
    }
    // Unbuffered: every line takes its place when it is written, before the next word.
    std::setvbuf(d->queue_stream, nullptr, _IONBF, 0);
    const unsigned cores = usable_cores();
    d->worker_limit = std::clamp(cores > 1 ? cores - 1 : 1u, 1u, most_workers);
    d->loaded = 0;
    d->serving = 0;
    if (!start_worker(d)) {
        std::fclose(d->queue_stream);
        d->queue_stream = nullptr;
        close_files(d);
        return 0;
    }
    return 1;
}

void hunspell_close(HunspellDictionary* d) {
    {
        const std::lock_guard<std::mutex> guard(d->lock);
        d->stopping = true;
        d->jobs.clear();
    }
    d->work.notify_all();
    for (std::thread& t : d->workers) t.join();
    d->workers.clear();
    if (d->own != nullptr) Hunspell_destroy(d->own);
    if (d->own_to != no_conversion) iconv_close(d->own_to);
    d->own = nullptr;
    d->own_to = no_conversion;
    d->own_tried = false;
    if (d->queue_stream != nullptr) std::fclose(d->queue_stream);
    d->queue_stream = nullptr;
    close_files(d);
}

int hunspell_knows(HunspellDictionary* d, const char* word) {
    try {
        return wait_for(d, answer_for(d, word));
    } catch (const std::bad_alloc&) {
        d->unanswered.store(true, std::memory_order_relaxed);
        return 0;
    }
}

std::int64_t hunspell_asked(const HunspellDictionary* d) { return d->asked; }

std::FILE* hunspell_report_stream(HunspellDictionary* d, std::FILE* report) {
    d->report = report;
    return d->queue_stream;
}

HunspellAnswer hunspell_answer(HunspellDictionary* d, const char* as_written, const char* word,
                               std::int64_t line, std::int64_t column, bool may_pass) {
    const std::atomic<std::int8_t>* answer = nullptr;
    try {
        answer = answer_for(d, as_written);
    } catch (const std::bad_alloc&) {
        // Not asked: reported at once, which keeps its place as the line goes to the queue's
        // stream, and the run fails.
        d->unanswered.store(true, std::memory_order_relaxed);
        return HunspellAnswer::unknown;
    }
    const std::int8_t a = settled(d, answer);
    // A known word writes nothing; an unknown one may go behind the waiting words when its
    // place among them changes nothing but the order of report lines that are in the queue.
    if (a == 1) return HunspellAnswer::known;
    if (a == 0 && (may_pass || d->queue.empty())) return HunspellAnswer::unknown;
    try {
        may_fail();
        d->queue.push_back({std::string(), answer, line, column, word});
    } catch (const std::bad_alloc&) {
        // No room to wait: the answer is waited for here, and the line, written to the queue's
        // stream, keeps its place.
        return wait_for(d, answer) == 1 ? HunspellAnswer::known : HunspellAnswer::unknown;
    }
    d->queue.back().before.swap(d->tail);
    if (d->queue.size() > most_deferred) wait_for(d, d->queue.front().answer);
    return HunspellAnswer::deferred;
}

int hunspell_next_unknown(HunspellDictionary* d, bool all, HunspellUnknown* unknown) {
    while (!d->queue.empty()) {
        HunspellDeferred& next = d->queue.front();
        const std::int8_t answer = all ? wait_for(d, next.answer) : settled(d, next.answer);
        if (answer == pending) return 0;
        std::fwrite(next.before.data(), 1, next.before.size(), d->report);
        d->current = std::move(next);
        d->queue.pop_front();
        if (answer == 0) {
            unknown->word = d->current.word.c_str();
            unknown->line = d->current.line;
            unknown->column = d->current.column;
            return 1;
        }
    }
    write_tail(d);
    return 0;
}

}  // namespace spelvane

namespace spelvane {

int hunspell_unanswered(const HunspellDictionary* d) {
    return d->unanswered.load(std::memory_order_relaxed) ? 1 : 0;
}

int hunspell_report_lost(const HunspellDictionary* d) { return d->report_lost ? 1 : 0; }

void hunspell_fail_step(int n) { countdown.store(n, std::memory_order_relaxed); }

int hunspell_failure_pending() { return countdown.load(std::memory_order_relaxed) > 0 ? 1 : 0; }

}  // namespace spelvane
