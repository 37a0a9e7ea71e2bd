// The character map: a search tree on the key character, carved from the map's own heap.
#include "dict.h"

#include <type_traits>

namespace spelvane {

// The records are made by casting raw heap bytes and are dropped with the heap, so no constructor
// or destructor runs for them.
static_assert(std::is_trivially_copyable_v<Dictionary>);
static_assert(std::is_trivially_copyable_v<DictionaryNode>);

Dictionary* dictionary_create(std::int32_t block_size) {
    Heap* heap = heap_create(block_size);
    if (heap == nullptr) return nullptr;
    auto* dic = static_cast<Dictionary*>(
        heap_allocate(heap, static_cast<std::int32_t>(sizeof(Dictionary))));
    if (dic == nullptr) {
        heap_delete(heap);
        return nullptr;
    }
    dic->heap = heap;
    dic->root = nullptr;
    return dic;
}

void dictionary_delete(Dictionary* dic) {
    // The record lies inside this heap, so `dic` itself dangles afterwards.
    if (dic != nullptr) heap_delete(dic->heap);
}

int dictionary_enter_entry(Dictionary* dic, int key, int value) {
    // The mask gives a negative char the same key here as in the look-up: -28 becomes 228.
    const auto k = static_cast<unsigned char>(key & 0xff);
    const auto v = static_cast<unsigned char>(value & 0xff);
    // `link` is the address of the pointer followed last, so one assignment hangs a new node at
    // the root or under a parent.
    DictionaryNode** link = &dic->root;
    while (*link != nullptr) {
        DictionaryNode* const node = *link;
        if (k == node->key) {
            node->value = v;  // a later entry for the same key wins
            return 1;
        }
        // Nothing rebalances: keys entered in rising order form a chain, at most 256 nodes long.
        link = k < node->key ? &node->left : &node->right;
    }
    auto* node = static_cast<DictionaryNode*>(
        heap_allocate(dic->heap, static_cast<std::int32_t>(sizeof(DictionaryNode))));
    // The tree is still unchanged here.
    if (node == nullptr) return 0;
    node->left = node->right = nullptr;
    node->key = k;
    node->value = v;
    *link = node;
    return 1;
}

int dictionary_find_entry(const Dictionary* dic, int key) {
    const auto k = static_cast<unsigned char>(key & 0xff);
    const DictionaryNode* node = dic->root;
    while (node != nullptr) {
        if (k == node->key) return node->value;
        node = k < node->key ? node->left : node->right;
    }
    // A stored value of 0 looks the same as no entry.
    return 0;
}

}  // namespace spelvane
