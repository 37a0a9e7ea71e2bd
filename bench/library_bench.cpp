// Word list benchmarks: reading 455 000 words in ascending and descending order (count 1, as
// system word lists come) and in random order with falling counts (as a merged list is
// written), with the peak memory of each load in a fresh process; building the tree that a
// histogram or a merge needs; looking up present and absent words; the word list work of a
// merge run; and the index beside the tree against the well-kept containers that do the same
// jobs: absl::flat_hash_map and std::unordered_map for finding words, absl::btree_map and
// std::map for placing each new word of a tree through its neighbours.
#include <benchmark/benchmark.h>
#include <malloc.h>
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
#include <unordered_map>
#include <unordered_set>
#include <map>
#include <optional>
#include <vector>

#ifdef SPELVANE_BENCH_ABSL
#include "absl/container/btree_map.h"
#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/hash/hash.h"
#endif

#include "library.h"

namespace {

using spelvane::Library;

constexpr std::size_t word_count = 455000;
constexpr std::size_t text_words = 1000000;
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
    std::vector<std::string> entered;  // the words in the order of the random list
    // A text's words: drawn by Zipf's law (frequency 1 / rank) from the random list, whose
    // order is that of falling counts, as the words of a text meet a merged list.
    std::vector<std::string> text;
};

// Writes the words as a word list file: with count 1 each, or with counts falling from the
// first word on, as a merged list is written.
enum class Counts { one, falling };

std::string write_list(const std::vector<std::string>& words, Counts counts = Counts::one) {
    const char* dir = std::getenv("TMPDIR");
    std::string name = std::string(dir != nullptr ? dir : "/tmp") + "/library_bench_XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        std::perror("mkstemp");
        std::exit(1);
    }
    std::FILE* f = fdopen(fd, "w");
    for (std::size_t i = 0; i < words.size(); ++i) {
        const long count = counts == Counts::one ? 1 : std::max(1L, 1000000L / static_cast<long>(i + 1));
        std::fprintf(f, "%s\t%ld\n", words[i].c_str(), count);
    }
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
        r.files[2] = write_list(r.present, Counts::falling);
        r.entered = r.present;
        {
            std::vector<double> weights(word_count);
            for (std::size_t i = 0; i < word_count; ++i) weights[i] = 1.0 / static_cast<double>(i + 1);
            std::discrete_distribution<std::size_t> rank(weights.begin(), weights.end());
            std::mt19937_64 rng(4);
            r.text.reserve(text_words);
            for (std::size_t i = 0; i < text_words; ++i) r.text.push_back(r.entered[rank(rng)]);
        }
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

// Building the tree that a histogram, a reorganisation or a written list needs, from a list
// loaded without it.
void BM_Build(benchmark::State& state, std::size_t order) {
    for (auto _ : state) {
        state.PauseTiming();
        Library* lib = load(lists().files[order].c_str());
        state.ResumeTiming();
        const bool built = lib != nullptr && spelvane::library_build_tree(lib) == 1;
        state.PauseTiming();
        spelvane::library_delete(lib);
        state.ResumeTiming();
        if (!built) {
            state.SkipWithError("the tree could not be built");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(word_count));
}

// The index against the containers: the words of the random list, in memory, entered with
// their counts and looked up. Memory is what the allocator handed out for it, per word.
std::size_t allocated_bytes() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

struct SpelvaneIndex {
    Library* lib = spelvane::library_create(list_block_size);
    SpelvaneIndex() = default;
    SpelvaneIndex(const SpelvaneIndex&) = delete;
    SpelvaneIndex& operator=(const SpelvaneIndex&) = delete;
    ~SpelvaneIndex() { spelvane::library_delete(lib); }
    void enter(const std::string& w) { spelvane::library_enter_entry(lib, w.c_str(), 1); }
    bool find(const std::string& w) const { return spelvane::library_find_entry(lib, w.c_str()) != 0; }
};

struct TransparentHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// A map from the word to its count, looked up through a view of the word (no string is made).
template <class Map, class View>
struct MapIndex {
    Map map;
    void enter(const std::string& w) { map[w] += 1; }
    bool find(const std::string& w) const { return map.find(View(w.data(), w.size())) != map.end(); }
};

using StdIndex = MapIndex<std::unordered_map<std::string, std::int32_t, TransparentHash, std::equal_to<>>,
                          std::string_view>;
#ifdef SPELVANE_BENCH_ABSL
using AbslIndex = MapIndex<absl::flat_hash_map<std::string, std::int32_t>, absl::string_view>;
#endif

#ifdef SPELVANE_BENCH_ABSL
// The shape the word list module would have on absl: the words in records of their own (here
// one arena), the hash set holding each record's place and hash, looked up by the text.
struct RecordIndex {
    struct Entry {
        std::uint32_t at;  // offset of the record in the arena
        std::uint32_t hash;
    };
    struct Probe {
        std::string_view word;
        std::uint32_t hash;
    };
    static std::uint32_t hash_of(std::string_view w) {
        return static_cast<std::uint32_t>(absl::Hash<absl::string_view>{}(absl::string_view(w.data(), w.size())));
    }
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(const Entry& e) const { return e.hash; }
        std::size_t operator()(const Probe& p) const { return p.hash; }
    };
    struct Eq {
        using is_transparent = void;
        const std::vector<char>* arena;
        bool operator()(const Entry& a, const Entry& b) const { return a.at == b.at; }
        bool operator()(const Entry& a, const Probe& b) const {
            return a.hash == b.hash && std::strcmp(arena->data() + a.at, b.word.data()) == 0;
        }
        bool operator()(const Probe& b, const Entry& a) const { return (*this)(a, b); }
    };
    std::vector<char> arena;
    absl::flat_hash_set<Entry, Hash, Eq> set{0, Hash{}, Eq{&arena}};
    RecordIndex() { arena.reserve(word_count * 16); }
    void enter(const std::string& w) {
        const Probe p{w, hash_of(w)};
        if (set.find(p) != set.end()) return;
        const auto at = static_cast<std::uint32_t>(arena.size());
        arena.insert(arena.end(), w.c_str(), w.c_str() + w.size() + 1);
        set.insert(Entry{at, p.hash});
    }
    bool find(const std::string& w) const { return set.find(Probe{w, hash_of(w)}) != set.end(); }
};
#endif

template <class Index>
void BM_IndexEnter(benchmark::State& state) {
    const std::vector<std::string>& words = lists().entered;
    double bytes = 0;
    std::optional<Index> index;
    for (auto _ : state) {
        const std::size_t before = allocated_bytes();
        index.emplace();
        for (const std::string& w : words) index->enter(w);
        state.PauseTiming();
        bytes = static_cast<double>(allocated_bytes() - before);
        index.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_word"] = bytes / static_cast<double>(words.size());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(words.size()));
}

// The words looked up: every word once in random order (present), as many absent words, or
// the words of a text (every one present).
enum class Finding { present, absent, text };

template <class Index>
void BM_IndexFind(benchmark::State& state, Finding finding) {
    Index index;
    for (const std::string& w : lists().entered) index.enter(w);
    const std::vector<std::string>& words = finding == Finding::present ? lists().present
                                            : finding == Finding::absent ? lists().absent
                                                                         : lists().text;
    std::int64_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const std::string& w : words) found += index.find(w) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    if (found != (finding == Finding::absent ? 0 : static_cast<std::int64_t>(words.size()))) {
        state.SkipWithError("a look-up gave the wrong answer");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(words.size()));
}

// The tree with the shape of the order of entry, for the words of the random list in memory:
// the word list module enters them and builds the tree from their order; an ordered container
// gives each new word its neighbours, and the word goes below the one of them that has the
// free place, as entering it into a plain search tree would put it.
struct Node {
    Node* left;
    Node* right;
};

template <class Ordered>
void BM_ShapeOrdered(benchmark::State& state) {
    const std::vector<std::string>& words = lists().entered;
    for (auto _ : state) {
        std::vector<Node> nodes(words.size(), Node{nullptr, nullptr});
        Ordered placed;
        Node* root = nullptr;
        for (std::size_t i = 0; i < words.size(); ++i) {
            Node* const node = &nodes[i];
            const typename Ordered::key_type w(words[i].data(), words[i].size());
            auto next = placed.lower_bound(w);
            if (root == nullptr) {
                root = node;
            } else if (next != placed.begin() && std::prev(next)->second->right == nullptr) {
                std::prev(next)->second->right = node;
            } else {
                next->second->left = node;
            }
            placed.emplace_hint(next, w, node);
        }
        benchmark::DoNotOptimize(root);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(words.size()));
}

void BM_ShapeSpelvane(benchmark::State& state) {
    const std::vector<std::string>& words = lists().entered;
    for (auto _ : state) {
        SpelvaneIndex index;
        for (const std::string& w : words) index.enter(w);
        if (spelvane::library_build_tree(index.lib) != 1) {
            state.SkipWithError("the tree could not be built");
            return;
        }
        benchmark::DoNotOptimize(index.lib->root);
        state.PauseTiming();
        { SpelvaneIndex gone; }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(words.size()));
}

void register_benchmarks() {
    for (std::size_t order = 0; order < order_names.size(); ++order) {
        const std::string name = order_names[order];
        benchmark::RegisterBenchmark(("Load/" + name).c_str(), BM_Load, order)
            ->Unit(benchmark::kMillisecond);
    }
    for (std::size_t order = 0; order < order_names.size(); ++order) {
        const std::string name = order_names[order];
        benchmark::RegisterBenchmark(("Build/" + name).c_str(), BM_Build, order)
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
    const auto ms = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("Index/Enter/spelvane", BM_IndexEnter<SpelvaneIndex>)->Unit(ms);
#ifdef SPELVANE_BENCH_ABSL
    benchmark::RegisterBenchmark("Index/Enter/absl_flat_hash_map", BM_IndexEnter<AbslIndex>)->Unit(ms);
#endif
    benchmark::RegisterBenchmark("Index/Enter/std_unordered_map", BM_IndexEnter<StdIndex>)->Unit(ms);
    for (const Finding finding : {Finding::present, Finding::absent, Finding::text}) {
        const std::string kind = finding == Finding::present  ? "Index/FindPresent/"
                                 : finding == Finding::absent ? "Index/FindAbsent/"
                                                              : "Index/FindText/";
        benchmark::RegisterBenchmark((kind + "spelvane").c_str(), BM_IndexFind<SpelvaneIndex>, finding)->Unit(ms);
#ifdef SPELVANE_BENCH_ABSL
        benchmark::RegisterBenchmark((kind + "absl_flat_hash_map").c_str(), BM_IndexFind<AbslIndex>, finding)->Unit(ms);
        benchmark::RegisterBenchmark((kind + "absl_set_of_records").c_str(), BM_IndexFind<RecordIndex>, finding)->Unit(ms);
#endif
        benchmark::RegisterBenchmark((kind + "std_unordered_map").c_str(), BM_IndexFind<StdIndex>, finding)->Unit(ms);
    }
    benchmark::RegisterBenchmark("Index/Shape/spelvane", BM_ShapeSpelvane)->Unit(ms);
#ifdef SPELVANE_BENCH_ABSL
    benchmark::RegisterBenchmark("Index/Shape/absl_btree_map", BM_ShapeOrdered<absl::btree_map<absl::string_view, Node*>>)->Unit(ms);
#endif
    benchmark::RegisterBenchmark("Index/Shape/std_map", BM_ShapeOrdered<std::map<std::string_view, Node*>>)->Unit(ms);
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
