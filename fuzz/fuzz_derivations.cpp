// Fuzz target: derivations. The input is a least number of letters, the word, and lines
// that name a prefix ("p" and the affix), a suffix ("s" and the affix) or a word the look-up
// knows; the answer must be the one that trying every listed affix gives, and every base asked
// must be the word without one listed prefix or one listed suffix.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "derivations.h"
#include "fuzz_util.h"

namespace {

struct Known {
    std::string word;
    std::set<std::string> bases;
    std::set<std::string> cuts;  // the word without each listed prefix or suffix
};

int lookup(const char* base, void* context) {
    const auto* known = static_cast<const Known*>(context);
    FUZZ_ASSERT(known->cuts.count(base) != 0, "base %s is the word without one affix", base);
    return known->bases.count(base) != 0 ? 1 : 0;
}

// The letters of a base: a command form, from its escape to its "@", is one.
std::size_t letters_of(std::string_view w) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < w.size(); ++n) {
        if (w[i] != '\\') {
            ++i;
        } else {
            const std::size_t at = w.find('@', i + 1);
            i = at == std::string_view::npos ? w.size() : at + 1;
        }
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    spelvane::Derivations d{};
    d.letters = data[0] % 7;  // 0 is the default
    const std::size_t least =
        static_cast<std::size_t>(d.letters > 0 ? d.letters : spelvane::derivations_default_letters);
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    Known known;
    std::size_t line_end = input.find('\n');
    known.word = input.substr(0, line_end).c_str();  // a word ends at its first NUL
    std::vector<std::string> prefixes;
    std::vector<std::string> suffixes;
    while (line_end != std::string::npos) {
        const std::size_t next = input.find('\n', line_end + 1);
        const std::string line = input.substr(line_end + 1, next - line_end - 1).c_str();
        line_end = next;
        const std::string affix = line.empty() ? line : line.substr(1);
        const bool valid = spelvane::derivations_valid_affix(affix) == 1;
        if (!line.empty() && line[0] == 'p' && valid && prefixes.size() < 64) {
            prefixes.push_back(affix);
        } else if (!line.empty() && line[0] == 's' && valid && suffixes.size() < 64) {
            suffixes.push_back(affix);
        } else {
            known.bases.insert(line);
        }
    }
    for (const std::string& p : prefixes)
        d.prefixes[static_cast<std::size_t>(d.prefix_count++)] = p.c_str();
    for (const std::string& s : suffixes)
        d.suffixes[static_cast<std::size_t>(d.suffix_count++)] = s.c_str();

    const std::string_view w = known.word;
    bool want = false;
    for (const std::string& p : prefixes) {
        if (p.size() >= w.size() || w.substr(0, p.size()) != p) continue;
        const std::string base(w.substr(p.size()));
        known.cuts.insert(base);
        want = want || (letters_of(base) >= least && known.bases.count(base) != 0);
    }
    for (const std::string& s : suffixes) {
        if (s.size() >= w.size() || w.substr(w.size() - s.size()) != s) continue;
        const std::string base(w.substr(0, w.size() - s.size()));
        known.cuts.insert(base);
        want = want || (letters_of(base) >= least && known.bases.count(base) != 0);
    }
    want = want && w.size() <= 255;
    const int got = spelvane::derivations_known(d, known.word.c_str(), lookup, &known);
    FUZZ_ASSERT(got == (want ? 1 : 0), "word %s: %d, expected %d", known.word.c_str(), got,
                want ? 1 : 0);
    bool prefix = false;
    for (const std::string& p : prefixes) prefix = prefix || p == w;
    FUZZ_ASSERT(spelvane::derivations_is_prefix(d, w.data(), w.size()) == (prefix ? 1 : 0),
                "word %s as a prefix", known.word.c_str());
    return 0;
}
