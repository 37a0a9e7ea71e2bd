// The character map: capital letters to their small letters, a search tree on the key
// character carved from the map's own block heap.
#pragma once

#include <cstdint>

#include "heap.h"

namespace spelvane {

struct DictionaryNode {
    DictionaryNode* left;   // smaller keys
    DictionaryNode* right;  // greater keys
    unsigned char key;
    unsigned char value;
};

struct Dictionary {
    Heap* heap;            // holds this record (its first piece) and every node
    DictionaryNode* root;  // null while the map is empty
};

// A new, empty map, or null when memory runs out.
Dictionary* dictionary_create(std::int32_t block_size);
// Releases the map with all its nodes; null is ignored.
void dictionary_delete(Dictionary* dic);
// 1 when the entry was made (a key already present gets the new value), 0 when no node could
// be had. Only the low 8 bits of key and value count.
int dictionary_enter_entry(Dictionary* dic, int key, int value);
// The value of the key (0 to 255), or 0 when the key has no entry.
int dictionary_find_entry(const Dictionary* dic, int key);

}  // namespace spelvane
