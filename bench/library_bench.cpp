// Word list benchmarks: reading 350 000 words in ascending, descending and random order, the
// peak memory of each load in a fresh process, looking up present and absent words in the
// three trees, and the word list work of a merge run.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "library.h"

namespace {

using spelvane::Library;

constexpr std::size_t word_count = 350000;
constexpr std::int32_t list_block_size = 30000;
constexpr const char* child_flag = "--load-in-child";

constexpr std::array<const char*, 3> order_names = {"ascending", "descending", "random"};

// Syllables give the shared prefixes and suffixes of real words, so that comparisons in
// word order do as much work as they do in a real list.
constexpr std::array<std::string_view, 48> syllables = {
    "a",  "an", "ar", "be", "ca", "con", "de", "di",  "e",  "el",   "en",  "er",
    "es", "ex", "fi", "ge", "ha", "i",   "in", "ing", "is", "la",   "le",  "li",
    "lo", "ma", "me", "mi", "mo", "na",  "ne", "o",   "or", "pa",   "per", "pro",
    "ra", "re", "ri", "ro", "sa", "se",  "ta", "te",  "ti", "tion", "u",   "un"};

// Distinct words of 4 to 14 lowercase letters, the same on every run.
std::vector<std::string> make_words(std::size_t n, std::uint64_t seed,
                                    const std::unordered_set<std::string>& avoid) {
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<std::size_t> length(4, 14);
    std::uniform_int_distribution<std::size_t> pick(0, syllables.size() - 1);
    std::unordered_set<std::string> seen;
    std::vector<std::string> words;
    words.reserve(n);
    while (words.size() < n) {
        const std::size_t len = length(rng);
        std::string w;
        while (w.size() < len) w += syllables[pick(rng)];
        w.resize(len);
        if (avoid.count(w) != 0 || !seen.insert(w).second) continue;
        words.push_back(std::move(w));
    }
    return words;
}

struct Lists {
    std::vector<std::string> present;  // in a random order unlike that of the random list
    std::vector<std::string> absent;   // in random order, none of them in `present`
    std::array<std::string, 3> files;  // a word list file per order
    std::string absent_file;           // the absent words, in their random order
};

std::string write_list(const std::vector<std::string>& words) {
    const char* dir = std::getenv("TMPDIR");
    std::string name = std::string(dir != nullptr ? dir : "/tmp") + "/library_bench_XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        std::perror("mkstemp");
        std::exit(1);
    }
    std::FILE* f = fdopen(fd, "w");
    for (const std::string& w : words) std::fprintf(f, "%s\t1\n", w.c_str());
    std::fprintf(f, "end-of-file\t-1\n");
    std::fclose(f);
    return name;
}

bool lists_made = false;

const Lists& lists() {
    static const Lists l = [] {
        lists_made = true;
        Lists r;
        r.present = make_words(word_count, 1, {});
        const std::unordered_set<std::string> taken(r.present.begin(), r.present.end());
        r.absent = make_words(word_count, 2, taken);
        std::vector<std::string> sorted = r.present;
        // Word order is strcmp's byte order, which std::string's operator< matches.
        std::sort(sorted.begin(), sorted.end());
        r.files[0] = write_list(sorted);
        std::reverse(sorted.begin(), sorted.end());
        r.files[1] = write_list(sorted);
        r.files[2] = write_list(r.present);
        r.absent_file = write_list(r.absent);
        // Looked up in the order they were entered, the random list would find its words in
        // the order they lie in memory.
        std::shuffle(r.present.begin(), r.present.end(), std::mt19937_64(3));
        return r;
    }();
    return l;
}

void remove_lists() {
    if (!lists_made) return;
    for (const std::string& f : lists().files) std::remove(f.c_str());
    std::remove(lists().absent_file.c_str());
}

Library* load(const char* file) {
    std::FILE* f = std::fopen(file, "rb");
    if (f == nullptr) return nullptr;
    Library* lib = spelvane::library_create(list_block_size);
    if (lib != nullptr && spelvane::library_read(lib, f) == 0) {
        spelvane::library_delete(lib);
        lib = nullptr;
    }
    std::fclose(f);
    return lib;
}

// The high-water mark of this process's resident set, in kilobytes, or -1.
long peak_kb() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return -1;
    long kb = -1;
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
    }
    std::fclose(f);
    return kb;
}

struct Peak {
    double before;  // bytes, the fresh process before it loaded anything
    double after;   // bytes, once the list was loaded
};

// The peak of loading the list in a fresh process of this program; -1 where it failed. A
// forked child's own high-water mark would include what it shared with this process before
// its exec, so the child reads its figures itself and sends them back through a pipe.
Peak peak_of_load(const std::string& file) {
    Peak peak{-1, -1};
    int fds[2];
    if (pipe(fds) != 0) return peak;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return peak;
    }
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execl("/proc/self/exe", "library_bench", child_flag, file.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::FILE* in = fdopen(fds[0], "r");
    long before = -1;
    long after = -1;
    const bool read = in != nullptr && std::fscanf(in, "%ld %ld", &before, &after) == 2;
    if (in != nullptr) std::fclose(in);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return peak;
    }
    if (read) peak = {static_cast<double>(before) * 1024.0, static_cast<double>(after) * 1024.0};
    return peak;
}

// Google Benchmark may call a benchmark more than once; each list is measured once.
const Peak& peak_of_order(std::size_t order) {
    static std::array<Peak, 3> peaks = {};
    static std::array<bool, 3> measured = {};
    if (!measured[order]) {
        peaks[order] = peak_of_load(lists().files[order]);
        measured[order] = true;
    }
    return peaks[order];
}

void BM_Load(benchmark::State& state, std::size_t order) {
    const std::string& file = lists().files[order];
    for (auto _ : state) {
        Library* lib = load(file.c_str());
        if (lib == nullptr) {
            state.SkipWithError("the word list could not be loaded");
            return;
        }
        benchmark::DoNotOptimize(lib->root);
        state.PauseTiming();
        spelvane::library_delete(lib);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(word_count));
    const Peak& peak = peak_of_order(order);
    if (peak.after < 0) {
        state.SkipWithError("the peak memory could not be measured");
        return;
    }
    state.counters["peak_MB"] = peak.after / 1e6;
    state.counters["list_MB"] = (peak.after - peak.before) / 1e6;
}

void BM_Lookup(benchmark::State& state, std::size_t order, bool present) {
    Library* lib = load(lists().files[order].c_str());
    if (lib == nullptr) {
        state.SkipWithError("the word list could not be loaded");
        return;
    }
    const std::vector<std::string>& words = present ? lists().present : lists().absent;
    std::int64_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const std::string& w : words) found += spelvane::library_find_entry(lib, w.c_str());
        benchmark::DoNotOptimize(found);
    }
    if (found != (present ? static_cast<std::int64_t>(words.size()) : 0)) {
        state.SkipWithError("a look-up gave the wrong answer");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(words.size()));
    spelvane::library_delete(lib);
}

// What a merge run does with its lists: a second list of as many other words, in random
// order, read into the random list, the tree reorganised and written. A weak index shows
// here first: every new word must find its place among 350 000 others.
void BM_Merge(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Library* lib = load(lists().files[2].c_str());
        std::FILE* second = std::fopen(lists().absent_file.c_str(), "rb");
        std::FILE* out = std::fopen("/dev/null", "w");
        state.ResumeTiming();
        const bool ok = lib != nullptr && second != nullptr && out != nullptr &&
                        spelvane::library_read(lib, second) == 1;
        if (ok) {
            spelvane::library_reorganize(lib);
            spelvane::library_write(lib, out);
        }
        state.PauseTiming();
        const bool whole = ok && lib->node_count == static_cast<std::int32_t>(2 * word_count);
        if (second != nullptr) std::fclose(second);
        if (out != nullptr) std::fclose(out);
        spelvane::library_delete(lib);
        state.ResumeTiming();
        if (!whole) {
            state.SkipWithError("the lists could not be merged");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(word_count));
}

void register_benchmarks() {
    for (std::size_t order = 0; order < order_names.size(); ++order) {
        const std::string name = order_names[order];
        benchmark::RegisterBenchmark(("Load/" + name).c_str(), BM_Load, order)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("Merge/random", BM_Merge)->Unit(benchmark::kMillisecond);
    for (const bool present : {true, false}) {
        for (std::size_t order = 0; order < order_names.size(); ++order) {
            const std::string name =
                std::string(present ? "LookupPresent/" : "LookupAbsent/") + order_names[order];
            benchmark::RegisterBenchmark(name.c_str(), BM_Lookup, order, present)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

// The child of peak_of_load: prints its peak resident set before and after the load.
int load_in_child(const char* file) {
    const long before = peak_kb();
    Library* lib = load(file);
    if (lib == nullptr) return 1;
    std::printf("%ld %ld\n", before, peak_kb());
    spelvane::library_delete(lib);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], child_flag) == 0) return load_in_child(argv[2]);
    register_benchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    remove_lists();
    return 0;
}
