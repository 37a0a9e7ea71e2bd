// German compounds: the split of a word into two or three known parts with the German joints
// between them, on the letters of the checker's word form (a command form is one letter).
#include "compounds.h"

#include <array>
#include <cstring>
#include <string_view>

namespace spelvane {

namespace {

constexpr std::size_t longest_word = 255;

// The joints, longest first: "en" is tried before "n" and "e", "er" before "e", and "es"
// before "s", so that a part is asked with the longest joint that it might carry.
constexpr std::string_view joints[] = {"en", "er", "es", "e", "n", "s"};

// A command form that is an accent with a letter name keeps the letter behind it (\v@c is č).
bool is_named_accent(std::string_view name) {
    return name == "H" || name == "h" || name == "c" || name == "k" || name == "r" || name == "u" ||
           name == "v";
}

// The letters of a word: `starts` gets the byte where each begins, and one more entry for the
// end. A command form runs from the escape to its "@" (and for a named accent one byte more).
// The number of letters, or -1 when the word is longer than the table.
std::int32_t letters_of(std::string_view word, std::array<std::int32_t, longest_word + 1>& starts) {
    if (word.size() > longest_word) return -1;
    std::int32_t n = 0;
    std::size_t i = 0;
    while (i < word.size()) {
        starts[static_cast<std::size_t>(n++)] = static_cast<std::int32_t>(i);
        std::size_t end = i + 1;
        if (word[i] == '\\') {
            const std::size_t at = word.find('@', i + 1);
            end = at == std::string_view::npos ? word.size() : at + 1;
            if (at != std::string_view::npos && is_named_accent(word.substr(i + 1, at - i - 1)) &&
                end < word.size() && word[end] != '\\') {
                ++end;
            }
        }
        i = end;
    }
    starts[static_cast<std::size_t>(n)] = static_cast<std::int32_t>(word.size());
    return n;
}

struct Split {
    std::string_view word;
    const std::array<std::int32_t, longest_word + 1>* starts;
    std::int32_t min_letters;
    CompoundLookup lookup;
    void* context;
};

// Whether the bytes from `from` to `to` are a known word in that place.
bool known_bytes(const Split& s, std::int32_t from, std::int32_t to, CompoundPart where) {
    std::array<char, longest_word + 1> part;
    const auto length = static_cast<std::size_t>(to - from);
    std::memcpy(part.data(), s.word.data() + from, length);
    part[length] = '\0';
    return s.lookup(part.data(), where, s.context) != 0;
}

std::int32_t start_of(const Split& s, std::int32_t letter) {
    return (*s.starts)[static_cast<std::size_t>(letter)];
}

// The last part: the letters from `from` to the end, known as they stand.
bool last_part(const Split& s, std::int32_t from, std::int32_t letters) {
    return letters - from >= s.min_letters &&
           known_bytes(s, start_of(s, from), static_cast<std::int32_t>(s.word.size()),
                       CompoundPart::last);
}

// A part before another: the letters from `from` to `to` are a known word, or a known word of
// enough letters followed by a joint.
bool inner_part(const Split& s, std::int32_t from, std::int32_t to) {
    if (to - from < s.min_letters) return false;
    const CompoundPart where = from == 0 ? CompoundPart::first : CompoundPart::middle;
    const std::int32_t begin = start_of(s, from);
    const std::int32_t end = start_of(s, to);
    if (known_bytes(s, begin, end, where)) return true;
    for (const std::string_view joint : joints) {
        const auto length = static_cast<std::int32_t>(joint.size());
        // A joint is plain letters: one byte each, never part of a command form.
        if (to - from - length < s.min_letters) continue;
        if (end - start_of(s, to - length) != length) continue;
        if (s.word.substr(static_cast<std::size_t>(end - length), joint.size()) != joint) continue;
        if (known_bytes(s, begin, end - length, where)) return true;
    }
    return false;
}

}  // namespace

int compounds_known(const char* word, int capitalised, std::int32_t min_letters,
                    CompoundLookup lookup, void* context) {
    return compounds_known(word, capitalised, min_letters, lookup, context, nullptr);
}

int compounds_known(const char* word, int capitalised, std::int32_t min_letters,
                    CompoundLookup lookup, void* context, CompoundPrefetch prefetch) {
    if (capitalised == 0 || min_letters < 1 || word == nullptr || lookup == nullptr) return 0;
    std::array<std::int32_t, longest_word + 1> starts;
    const std::string_view text = word;
    const std::int32_t letters = letters_of(text, starts);
    if (letters < 0 || min_letters > letters / 2) return 0;
    const Split s{text, &starts, min_letters, lookup, context};
    // The last parts of the two-part splits, each asked in turn until one is known, are told
    // in one go: their look-ups wait for memory together rather than one after the other.
    // (A first part is asked only behind a known last part.)
    if (prefetch != nullptr) {
        for (std::int32_t first = min_letters; first + min_letters <= letters; ++first) {
            const auto at = static_cast<std::size_t>(start_of(s, first));
            prefetch(word + at, text.size() - at, context);
        }
    }
    // Two parts: the first ends after `first` letters.
    for (std::int32_t first = min_letters; first + min_letters <= letters; ++first) {
        if (last_part(s, first, letters) && inner_part(s, 0, first)) return 1;
    }
    // Three parts: the last begins after `second` letters.
    for (std::int32_t second = 2 * min_letters; second + min_letters <= letters; ++second) {
        if (!last_part(s, second, letters)) continue;
        for (std::int32_t first = min_letters; first + min_letters <= second; ++first) {
            if (inner_part(s, first, second) && inner_part(s, 0, first)) return 1;
        }
    }
    return 0;
}

int compounds_capitalised(const char* written) {
    if (written == nullptr) return 0;
    const std::string_view w = written;
    const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    if (w.empty()) return 0;
    if (upper(w[0])) return 1;
    if (w[0] != '\\') return 0;
    const std::size_t at = w.find('@', 1);
    if (at == std::string_view::npos || at == 1) return 0;
    const std::string_view name = w.substr(1, at - 1);
    const char first = name[0];
    const bool letter = (first >= 'a' && first <= 'z') || upper(first);
    if (!letter) return name.size() > 1 && upper(name[1]) ? 1 : 0;  // \"A@: the letter after
    if (is_named_accent(name)) return at + 1 < w.size() && upper(w[at + 1]) ? 1 : 0;  // \v@C
    return upper(first) ? 1 : 0;                                                      // \AE@
}

}  // namespace spelvane
