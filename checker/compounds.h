// German compounds: a word that no word list holds is known when it is a noun compound of two
// or three known words (Datenbank + abfragen, Plasma + fokus), with one of the German joints
// (Bildung + s + ebene) between the parts. Pure functions: the caller asks its own word lists.
#pragma once

#include <cstddef>
#include <cstdint>

namespace spelvane {

// Where a part stands: the last one decides the word's class (a noun compound ends in a noun),
// so a caller may ask another list for it.
enum class CompoundPart : std::int32_t { first, middle, last };

// Asks whether a part, NUL-terminated, in the form the word lists hold, is a known word in its
// place: 1 or 0.
using CompoundLookup = int (*)(const char* part, CompoundPart where, void* context);

// Told the `length` bytes of a part (not NUL-terminated) that the split may ask soon, so that
// the caller can fetch the memory of its look-up meanwhile; it answers nothing.
using CompoundPrefetch = void (*)(const char* part, std::size_t length, void* context);

// The least number of letters of each part that the info file's compounds keyword should take
// when it names none: with four, one typo in about a hundred in German theses splits into known
// words (Alge + meinen, Doku + ente); with five, one in three hundred or more.
constexpr std::int32_t compounds_default_letters = 5;

// 1 when `word`, in the checker's form (lower-cased, letters beyond ASCII as command forms such
// as \"a@), is a compound: `capitalised` is 1 (the word begins with a capital as written, so it
// is a noun), and the word splits into two or three parts that `lookup` knows, each of at least
// `min_letters` letters (a command form counts as one letter, and no part ends inside one);
// after each part but the last may stand one joint: s, es, n, en, e or er, which is not
// counted in the part's letters. 0 otherwise, also for a word of more than 255 bytes or a
// `min_letters` below 1. The parts are looked up as they stand in the word.
int compounds_known(const char* word, int capitalised, std::int32_t min_letters,
                    CompoundLookup lookup, void* context);
// The same, telling `prefetch` (which may be null) first of the last parts that the two-part
// splits ask; the answer is the same.
int compounds_known(const char* word, int capitalised, std::int32_t min_letters,
                    CompoundLookup lookup, void* context, CompoundPrefetch prefetch);

// 1 when the word as written (before lower-casing) begins with a capital: A to Z, or the
// command form of a capital letter (\"A@, \AE@, \O@, \v@C); 0 otherwise (\ss@ is no capital).
int compounds_capitalised(const char* written);

}  // namespace spelvane
