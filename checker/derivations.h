// Derivations: a word that no word list holds is known when it is a listed prefix before a
// known word (preselection) or a known word before a listed suffix (groundedness), the affixes
// named by the info file for each language. Pure functions on the checker's word form: the
// caller asks its own word lists.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace spelvane {

// The prefixes, and the suffixes, that one language may name.
inline constexpr std::int32_t most_affixes = 64;
// The least letters of the base word when the info file names none: with four, typos of
// English theses split into an affix and a short word (pre + sens, poly + tops, pseudo + core)
// about three times as often, for a tenth fewer lines made known.
inline constexpr std::int32_t derivations_default_letters = 5;

// What the info file says of one language's derivations; all zero for none.
struct Derivations {
    std::array<const char*, most_affixes> prefixes;  // in the checker's word form
    std::int32_t prefix_count;
    std::array<const char*, most_affixes> suffixes;
    std::int32_t suffix_count;
    std::int32_t letters;  // the least letters of the base word, or 0 for the default
};

// Asks whether a base word, NUL-terminated, in the form the word lists hold, is known: 1 or 0.
using DerivationLookup = int (*)(const char* base, void* context);
// Told the `length` bytes of a base word (not NUL-terminated) that may be asked soon, so that
// the caller can fetch the memory of its look-up meanwhile; it answers nothing.
using DerivationPrefetch = void (*)(const char* base, std::size_t length, void* context);

// 1 when the language names a prefix or a suffix.
int derivations_named(const Derivations& d);

// 1 when `word` (in the form the lists are asked in) is a listed prefix and a word that
// `lookup` knows, or such a word and a listed suffix, the base word of at least the least
// letters (a command form such as \"a@ is one letter). One affix only: a prefix and a suffix
// at once (nonrelatedness) made no line of the development set known that one affix does not,
// and each split more is one more that typos fall into. 0 otherwise, also for a word of more
// than 255 bytes.
int derivations_known(const Derivations& d, const char* word, DerivationLookup lookup,
                      void* context);
// The same, telling `prefetch` (which may be null) first of every base word that it may ask;
// the answer is the same.
int derivations_known(const Derivations& d, const char* word, DerivationLookup lookup,
                      void* context, DerivationPrefetch prefetch);

// 1 when the `length` bytes of `word` are one of the listed prefixes: the word before a hyphen
// and a letter (pre-rain) is then known.
int derivations_is_prefix(const Derivations& d, const char* word, std::size_t length);

// 1 when the info file's argument may be an affix: lower-case letters a to z and the command
// forms of letters as the word lists hold them (\"a@, \ss@), at most 63 bytes.
int derivations_valid_affix(std::string_view affix);

}  // namespace spelvane
