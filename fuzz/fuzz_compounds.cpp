// Fuzz target: the split of a word into compound parts. The input is a least number of
// letters, a capital flag, the word and the parts the look-up knows, one a line; the answer
// must be the one that trying every split of the word's letters gives, and every part asked
// must be a run of whole letters of the word.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "compounds.h"
#include "fuzz_util.h"

namespace {

struct Known {
    std::string word;
    std::set<std::string> parts;
    std::set<std::size_t> starts;  // the bytes where a letter of the word begins, and its end
};

// The letters of the word, each a command form (escape to "@", a named accent with one byte
// more) or one byte.
std::vector<std::string> letters_of(std::string_view w) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < w.size()) {
        std::size_t end = i + 1;
        if (w[i] == '\\') {
            const std::size_t at = w.find('@', i + 1);
            if (at == std::string_view::npos) {
                end = w.size();
            } else {
                end = at + 1;
                const std::string_view name = w.substr(i + 1, at - i - 1);
                const bool named = name == "H" || name == "h" || name == "c" || name == "k" ||
                                   name == "r" || name == "u" || name == "v";
                if (named && end < w.size() && w[end] != '\\') ++end;
            }
        }
        out.emplace_back(w.substr(i, end - i));
        i = end;
    }
    return out;
}

int lookup(const char* part, spelvane::CompoundPart, void* context) {
    auto* known = static_cast<Known*>(context);
    const std::string p = part;
    const std::size_t at = known->word.find(p);
    FUZZ_ASSERT(!p.empty() && at != std::string::npos, "part %s is in the word", part);
    bool whole = false;
    for (std::size_t from = at; from != std::string::npos; from = known->word.find(p, from + 1)) {
        if (known->starts.count(from) != 0 && known->starts.count(from + p.size()) != 0)
            whole = true;
    }
    FUZZ_ASSERT(whole, "part %s is a run of whole letters", part);
    return known->parts.count(p) != 0 ? 1 : 0;
}

std::string joined(const std::vector<std::string>& letters, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) out += letters[i];
    return out;
}

// A part before another: known as it stands, or a known word of enough letters and a joint.
bool inner(const Known& k, const std::vector<std::string>& letters, std::size_t from,
           std::size_t to, std::size_t n) {
    static const std::vector<std::string> joints = {"s", "es", "n", "en", "e", "er"};
    if (to - from >= n && k.parts.count(joined(letters, from, to)) != 0) return true;
    for (const std::string& j : joints) {
        if (to - from < n + j.size()) continue;
        if (joined(letters, to - j.size(), to) != j) continue;
        bool plain = true;
        for (std::size_t i = to - j.size(); i < to; ++i) plain = plain && letters[i].size() == 1;
        if (plain && k.parts.count(joined(letters, from, to - j.size())) != 0) return true;
    }
    return false;
}

bool reference(const Known& k, const std::vector<std::string>& letters, std::size_t n) {
    const std::size_t count = letters.size();
    const auto last = [&](std::size_t from) {
        return count - from >= n && k.parts.count(joined(letters, from, count)) != 0;
    };
    for (std::size_t a = 1; a < count; ++a) {
        if (inner(k, letters, 0, a, n) && last(a)) return true;
        for (std::size_t b = a + 1; b < count; ++b) {
            if (inner(k, letters, 0, a, n) && inner(k, letters, a, b, n) && last(b)) return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::int32_t n = 1 + data[0] % 6;
    const int capitalised = data[1] & 1;
    const std::string input(reinterpret_cast<const char*>(data + 2), size - 2);
    Known known;
    std::size_t line_end = input.find('\n');
    known.word = input.substr(0, line_end).c_str();  // a word ends at its first NUL
    while (line_end != std::string::npos) {
        const std::size_t next = input.find('\n', line_end + 1);
        known.parts.insert(input.substr(line_end + 1, next - line_end - 1));
        line_end = next;
    }
    const std::vector<std::string> letters = letters_of(known.word);
    std::size_t at = 0;
    for (const std::string& l : letters) {
        known.starts.insert(at);
        at += l.size();
    }
    known.starts.insert(at);

    const int got = spelvane::compounds_known(known.word.c_str(), capitalised, n, lookup, &known);
    const bool want = capitalised == 1 && known.word.size() <= 255 &&
                      reference(known, letters, static_cast<std::size_t>(n));
    FUZZ_ASSERT(got == (want ? 1 : 0), "word %s: %d, expected %d", known.word.c_str(), got,
                want ? 1 : 0);
    (void)spelvane::compounds_capitalised(known.word.c_str());
    return 0;
}
