// The suggester over word lists, for the side-by-side measurement: reads the word lists named,
// then one unknown word a line from standard input, and writes each word, a tab and its
// suggestions separated by commas. The time to make the index and the time per word go to
// standard error. SUGGEST_WEIGHTS=name=value,... changes the weights (for tuning).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "library.h"
#include "suggest.h"

namespace {

// Splits the setting at commas and each item at its first equals sign, then writes through the
// pointer paired with the matching name. Items without an equals sign and names not in the table
// are passed over silently. A value that does not begin with a number becomes 0 through atoi:
// "vowel=3,limit=" sets vowel to 3 and limit to 0.
void set_weights(spelvane::SuggestWeights& w, const char* setting) {
    struct Name {
        const char* name;
        std::int32_t* value;
    };
    const Name names[] = {
        {"substitute", &w.substitute}, {"vowel", &w.vowel},         {"neighbour", &w.neighbour},
        {"accent", &w.accent},         {"insert", &w.insert},       {"extra", &w.extra},
        {"doubled", &w.doubled},       {"transpose", &w.transpose}, {"first", &w.first},
        {"limit", &w.limit},           {"sound", &w.sound},         {"frequency", &w.frequency}};
    std::string all = setting;
    std::size_t at = 0;
    while (at < all.size()) {
        std::size_t end = all.find(',', at);
        if (end == std::string::npos) end = all.size();
        const std::string item = all.substr(at, end - at);
        const std::size_t eq = item.find('=');
        if (eq != std::string::npos) {
            // The whole name has to match, not a beginning of it: "in=5" leaves insert as it was.
            for (const Name& n : names)
                if (item.compare(0, eq, n.name) == 0 && std::strlen(n.name) == eq)
                    *n.value = std::atoi(item.c_str() + eq + 1);
        }
        // After the last item this is one past the size, which ends the loop before find or substr
        // sees it.
        at = end + 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    std::vector<spelvane::Library*> lists;
    std::vector<spelvane::SuggestSource> sources;
    for (int i = 1; i < argc; ++i) {
        std::FILE* f = std::fopen(argv[i], "r");
        if (f == nullptr) {
            std::fprintf(stderr, "could not open %s\n", argv[i]);
            return 2;
        }
        spelvane::Library* lib = spelvane::library_create(30000);
        if (lib == nullptr || spelvane::library_read(lib, f) == 0) return 2;
        std::fclose(f);
        lists.push_back(lib);
        sources.push_back({lib, nullptr, 0});
    }
    spelvane::SuggestWeights w = spelvane::suggest_default_weights();
    if (const char* text = std::getenv("SUGGEST_WEIGHTS")) set_weights(w, text);
    const auto read = clock::now();
    spelvane::Suggester* s = spelvane::suggest_create(sources.data(), sources.size(), w);
    if (s == nullptr) return 2;
    const auto made = clock::now();
    // The lists are gone before the first question is asked, so suggest_words has to manage with
    // what suggest_create took from them.
    for (spelvane::Library* lib : lists) spelvane::library_delete(lib);
    std::vector<std::string> words;
    char line[4096];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        // The cut also works on a last line without a line end, where strcspn stops at the
        // terminating zero. An empty line stays in as an empty word, so the output keeps one line
        // for each entry read.
        line[std::strcspn(line, "\r\n")] = '\0';
        words.emplace_back(line);
    }
    // Made before the clock is read, and printed only after it is read again, so that neither this
    // allocation nor the output counts in the time per word.
    std::vector<spelvane::SuggestList> answers(words.size());
    const auto asked = clock::now();
    for (std::size_t i = 0; i < words.size(); ++i)
        spelvane::suggest_words(s, words[i].c_str(), &answers[i]);
    const auto answered = clock::now();
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::printf("%s\t", words[i].c_str());
        for (std::size_t k = 0; k < answers[i].count; ++k)
            std::printf("%s%s", k == 0 ? "" : ",", answers[i].words[k]);
        std::printf("\n");
    }
    const auto ms = [](auto a, auto b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    // The time per word is a mean over the whole loop: 200 words in 50 ms give 0.2500. Without
    // words it is set to 0 instead of dividing by zero.
    std::fprintf(stderr, "words %zu; lists read %.1f ms; index %.1f ms; %.4f ms a word\n",
                 spelvane::suggest_word_count(s), ms(start, read), ms(read, made),
                 words.empty() ? 0.0 : ms(asked, answered) / static_cast<double>(words.size()));
    spelvane::suggest_destroy(s);
    return 0;
}
