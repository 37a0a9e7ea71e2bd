// The word list module's inner parts: the index beside the tree (a hash of all words for
// look-ups and an ordered skip list that finds the place of a new word through its
// neighbours) and the tree walk that the word list file writer shares.
#pragma once

#include <cstdint>

#include "library.h"

namespace spelvane {

struct LibraryIndexEntry;

// A slot of the hash holds the word itself when it is short, so that most look-ups touch one
// cache line and never visit the node.
inline constexpr int library_slot_key = 19;

struct LibrarySlot {
    LibraryIndexEntry* entry;  // null for an empty slot
    std::uint32_t hash;
    unsigned char length;      // of the word, or 255 when it is longer than the key
    char key[library_slot_key];
};

inline constexpr int library_levels = 20;

struct LibraryIndex {
    std::uint32_t random_state;
    LibrarySlot* slots;         // open addressing, slot_mask + 1 slots; null while empty
    std::uint32_t slot_mask;
    LibraryIndexEntry* skip_head[library_levels];
    LibraryIndexEntry* skip_tail[library_levels];  // the last entry on each level
};

// Stores the tree's nodes into the list in pre-order (a node, its left, then its right
// subtree); the list has room for n nodes, and its unused tail serves as the walk's stack.
void fill_nodelist(LibraryNode* root, LibraryNode** list, std::int32_t n);

// Counts beyond the signed 32-bit range stay at its ends.
std::int32_t add_counts(std::int32_t a, std::int32_t b);

}  // namespace spelvane
