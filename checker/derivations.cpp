// Derivations: the split of a word into a listed prefix and a known base word, or a known base
// word and a listed suffix, on the bytes of the checker's word form.
#include "derivations.h"

#include <array>
#include <cstring>

namespace spelvane {

namespace {

constexpr std::size_t longest_word = 255;

// The letters of a base word: a command form, from its escape to its "@", is one.
std::int32_t letters_of(std::string_view word) {
    std::int32_t n = 0;
    for (std::size_t i = 0; i < word.size(); ++n) {
        if (word[i] != '\\') {
            ++i;
            continue;
        }
        const std::size_t at = word.find('@', i + 1);
        i = at == std::string_view::npos ? word.size() : at + 1;
    }
    return n;
}

struct Split {
    std::string_view word;
    std::int32_t letters;
    DerivationLookup lookup;
    void* context;
};

bool known_base(const Split& s, std::size_t from, std::size_t to) {
    const std::string_view base = s.word.substr(from, to - from);
    if (letters_of(base) < s.letters) return false;
    std::array<char, longest_word + 1> text;
    std::memcpy(text.data(), base.data(), base.size());
    text[base.size()] = '\0';
    return s.lookup(text.data(), s.context) != 0;
}

bool starts_with(std::string_view word, const char* affix) {
    const std::size_t n = std::strlen(affix);
    return n < word.size() && word.compare(0, n, affix) == 0;
}

bool ends_with(std::string_view word, const char* affix) {
    const std::size_t n = std::strlen(affix);
    return n < word.size() && word.compare(word.size() - n, n, affix) == 0;
}

// The word without one of the suffixes is a known base.
bool base_before_suffix(const Derivations& d, const Split& s) {
    for (std::int32_t i = 0; i < d.suffix_count; ++i) {
        const char* suffix = d.suffixes[static_cast<std::size_t>(i)];
        if (ends_with(s.word, suffix) && known_base(s, 0, s.word.size() - std::strlen(suffix)))
            return true;
    }
    return false;
}

bool is_letter(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

int derivations_named(const Derivations& d) {
    return d.prefix_count > 0 || d.suffix_count > 0 ? 1 : 0;
}

int derivations_known(const Derivations& d, const char* word, DerivationLookup lookup,
                      void* context) {
    if (word == nullptr || lookup == nullptr || derivations_named(d) == 0) return 0;
    const std::string_view w = word;
    if (w.size() > longest_word) return 0;
    const Split s{w, d.letters > 0 ? d.letters : derivations_default_letters, lookup, context};
    if (base_before_suffix(d, s)) return 1;
    for (std::int32_t i = 0; i < d.prefix_count; ++i) {
        const char* prefix = d.prefixes[static_cast<std::size_t>(i)];
        if (starts_with(w, prefix) && known_base(s, std::strlen(prefix), w.size())) return 1;
    }
    return 0;
}

int derivations_is_prefix(const Derivations& d, const char* word, std::size_t length) {
    if (word == nullptr) return 0;
    const std::string_view w(word, length);
    for (std::int32_t i = 0; i < d.prefix_count; ++i)
        if (w == d.prefixes[static_cast<std::size_t>(i)]) return 1;
    return 0;
}

int derivations_valid_affix(std::string_view affix) {
    if (affix.empty() || affix.size() > 63) return 0;
    for (std::size_t i = 0; i < affix.size();) {
        if (is_letter(affix[i])) {
            ++i;
            continue;
        }
        if (affix[i] != '\\') return 0;
        // A command form: its name (an accent and a letter, or letters) up to its "@".
        const std::size_t at = affix.find('@', i + 1);
        if (at == std::string_view::npos || at == i + 1) return 0;
        for (std::size_t j = i + 1; j < at; ++j) {
            const auto c = static_cast<unsigned char>(affix[j]);
            if (c <= ' ' || c >= 0x7F || c == '\\') return 0;
        }
        i = at + 1;
    }
    return 1;
}

}  // namespace spelvane
