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

// A base word that a split may ask: the bytes from `from` to `to` of the word.
struct Base {
    std::uint32_t from;
    std::uint32_t to;
};

// Whether the word begins with the affix and goes on behind it; *n is the affix's length.
bool begins_with(std::string_view word, const char* affix, std::size_t* n) {
    std::size_t i = 0;
    while (affix[i] != '\0' && i < word.size() && affix[i] == word[i]) ++i;
    *n = i;
    return affix[i] == '\0' && i < word.size();
}

// Whether the word ends with the affix and has more before it; *n is the affix's length.
bool ends_with(std::string_view word, const char* affix, std::size_t* n) {
    *n = std::strlen(affix);
    if (*n >= word.size()) return false;
    const char* const end = word.data() + word.size() - *n;
    for (std::size_t i = *n; i > 0; --i)
        if (end[i - 1] != affix[i - 1]) return false;
    return true;
}

bool is_letter(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

int derivations_named(const Derivations& d) {
    return d.prefix_count > 0 || d.suffix_count > 0 ? 1 : 0;
}

int derivations_known(const Derivations& d, const char* word, DerivationLookup lookup,
                      void* context) {
    return derivations_known(d, word, lookup, context, nullptr);
}

int derivations_known(const Derivations& d, const char* word, DerivationLookup lookup,
                      void* context, DerivationPrefetch prefetch) {
    if (word == nullptr || lookup == nullptr || derivations_named(d) == 0) return 0;
    const std::string_view w = word;
    if (w.size() > longest_word) return 0;
    const std::int32_t letters = d.letters > 0 ? d.letters : derivations_default_letters;
    // The base words in the order they are asked: before each suffix, then behind each
    // prefix, as the affixes are listed; those of too few letters are not asked.
    std::array<Base, 2 * most_affixes> bases;
    std::size_t count = 0;
    const auto add = [&](std::size_t from, std::size_t to) {
        if (letters_of(w.substr(from, to - from)) < letters) return;
        bases[count++] = {static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to)};
    };
    std::size_t n = 0;
    for (std::int32_t i = 0; i < d.suffix_count; ++i)
        if (ends_with(w, d.suffixes[static_cast<std::size_t>(i)], &n)) add(0, w.size() - n);
    for (std::int32_t i = 0; i < d.prefix_count; ++i)
        if (begins_with(w, d.prefixes[static_cast<std::size_t>(i)], &n)) add(n, w.size());
    // Every base word is told in one go: their look-ups wait for memory together rather than
    // one after the other.
    if (prefetch != nullptr) {
        for (std::size_t i = 0; i < count; ++i)
            prefetch(word + bases[i].from, bases[i].to - bases[i].from, context);
    }
    std::array<char, longest_word + 1> text;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t length = bases[i].to - bases[i].from;
        std::memcpy(text.data(), word + bases[i].from, length);
        text[length] = '\0';
        if (lookup(text.data(), context) != 0) return 1;
    }
    return 0;
}

int derivations_is_prefix(const Derivations& d, const char* word, std::size_t length) {
    if (word == nullptr) return 0;
    // Byte by byte: most prefixes differ in their first byte.
    for (std::int32_t i = 0; i < d.prefix_count; ++i) {
        const char* prefix = d.prefixes[static_cast<std::size_t>(i)];
        std::size_t n = 0;
        while (n < length && prefix[n] != '\0' && prefix[n] == word[n]) ++n;
        if (n == length && prefix[n] == '\0') return 1;
    }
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
