// The word list module's inner parts: the records that hold the words until the tree is built,
// the hash beside them (each slot names its word by a 32-bit reference into the list's heap),
// and the tree's shape computed from the order in which the words were first entered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "library.h"

namespace spelvane {

// library_key itself, for the readers that make a key for every word. Eight bytes at a time,
// each step mixed by a multiplication, with a final avalanche. The last bytes are read as one
// overlapping piece, so that no step goes byte by byte.
inline LibraryKey library_make_key(const char* word, std::size_t length) {
    const auto load = [](const char* p, std::size_t n) {
        std::uint64_t v = 0;
        std::memcpy(&v, p, n);
        return v;
    };
    const auto mix = [](std::uint64_t h, std::uint64_t v) {
        h = (h ^ v) * 0xbf58476d1ce4e5b9u;
        return h ^ (h >> 31);
    };
    std::uint64_t h = 0x9e3779b97f4a7c15u ^ length;
    if (length >= 8) {
        std::size_t i = 0;
        for (; i + 8 <= length; i += 8) h = mix(h, load(word + i, 8));
        if (i < length) h = mix(h, load(word + length - 8, 8));
    } else if (length >= 4) {
        h = mix(h, load(word, 4) | load(word + length - 4, 4) << 32);
    } else if (length > 0) {
        const auto* u = reinterpret_cast<const unsigned char*>(word);
        h = mix(h, std::uint64_t{u[0]} | std::uint64_t{u[length / 2]} << 8 |
                       std::uint64_t{u[length - 1]} << 16);
    }
    h *= 0x94d049bb133111ebu;
    h ^= h >> 32;
    return {word, length, static_cast<std::uint32_t>(h)};
}

// A word entered while the tree does not exist: its count, and its text right behind it. The
// records lie in the heap in the order the words were first entered, so the reference of a
// record grows with its place in that order.
struct LibraryRecord {
    std::int32_t count;
};

inline char* record_text(LibraryRecord* record) { return reinterpret_cast<char*>(record + 1); }

// A slot of the hash: the word's hash and the reference of its record, or of its node once
// the tree is built; 0 marks an empty slot (it would be the Library record itself).
struct LibrarySlot {
    std::uint32_t hash;
    std::uint32_t ref;
};

struct LibraryIndex {
    LibrarySlot* slots;  // open addressing, slot_mask + 1 slots; null while the list is empty
    std::uint32_t slot_mask;
    std::int32_t tree_built;  // 1 once the tree exists: slots name nodes, counts live there
    // The start of every block of the heap, in the order the blocks were opened. A reference
    // is block number << offset_bits | offset in the block / heap_unit.
    unsigned char** blocks;
    std::uint32_t block_count;
    std::uint32_t block_capacity;
    std::int32_t offset_bits;
};

// Prepares the list for about `words` new words whose records take about `bytes`: the hash
// is sized for them at once, and when they need many blocks of the heap, one block takes them
// all. 0 when memory ran out; the list is then unchanged and still works.
int library_expect(Library* lib, std::size_t words, std::size_t bytes);

inline void* library_piece(const LibraryIndex* index, std::uint32_t ref) {
    const std::uint32_t mask = (std::uint32_t{1} << index->offset_bits) - 1;
    return index->blocks[ref >> index->offset_bits] +
           static_cast<std::size_t>(ref & mask) * static_cast<std::size_t>(heap_unit);
}


// A word in word order: eight bytes of its text as a number that compares like the text (the
// sort's key; afterwards free for the links of the shape), its record, and its slot or its
// count.
struct SortedWord {
    std::uint64_t key;
    std::uint32_t ref;
    std::uint32_t extra;
};

enum class Extra { slot, count };

// Every record of a list whose tree is not built, sorted by word (strcmp's byte order), each
// with its slot or its count; an array of node_count entries from heap_obtain, or null when
// memory runs out.
SortedWord* library_sorted_words(const Library* lib, Extra extra);

// The tree that entering the sorted words one by one, in the order of their references, grows
// in a plain search tree: every word sits below the nearest earlier word among its neighbours
// in word order. `link(parent, child, left)` is told every edge, with positions in `words`;
// `stack[i]` gives room for n positions. Returns the position of the root; n must be at least 1.
template <class Stack, class Link>
std::uint32_t library_shape(const SortedWord* words, std::uint32_t n, Stack stack, Link link) {
    // The stack holds the right spine of the tree so far; a later word (a greater reference)
    // sits deeper, so the spine's later words end up in the new word's left subtree.
    std::uint32_t top = 0;
    for (std::uint32_t k = 0; k < n; ++k) {
        std::uint32_t popped = n;
        while (top > 0 && words[stack[top - 1]].ref > words[k].ref) popped = stack[--top];
        if (popped != n) link(k, popped, true);
        if (top > 0) link(stack[top - 1], k, false);
        stack[top++] = k;
    }
    return stack[0];
}

// A word to be written: its count as a key that sorts the more frequent word first, and where
// to find the word.
struct RankedWord {
    std::uint32_t key;
    std::uint32_t item;
};

inline std::uint32_t library_rank(std::int32_t count) {
    return ~(static_cast<std::uint32_t>(count) ^ 0x80000000u);
}

inline std::int32_t library_count_of_rank(std::uint32_t key) {
    return static_cast<std::int32_t>(~key ^ 0x80000000u);
}

// The words of a list whose tree is not built, in the pre-order of the tree that the order of
// entry gives (a node, its left, then its right subtree), each with the reference of its
// record; an array of node_count entries from heap_obtain, or null when memory runs out.
RankedWord* library_preorder(const Library* lib);

// Stores the tree's nodes into the list in pre-order (a node, its left, then its right
// subtree); the list has room for n nodes, and its unused tail serves as the walk's stack.
void fill_nodelist(LibraryNode* root, LibraryNode** list, std::int32_t n);

// Counts beyond the signed 32-bit range stay at its ends.
std::int32_t add_counts(std::int32_t a, std::int32_t b);

}  // namespace spelvane
