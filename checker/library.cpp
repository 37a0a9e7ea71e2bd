// Word lists in memory. Until something needs the tree's shape, a word is a record (its count
// and its text) carved from the list's heap in the order of first entry, found through a hash
// whose slots name the record by a 32-bit reference. The tree is built on demand with the
// shape that entering the words one by one into a plain search tree gives; from then on the
// slots name the nodes, and a new word walks down the tree to its place.
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

#include "library_internal.h"

namespace spelvane {

static_assert(std::is_trivially_copyable_v<Library>);
static_assert(std::is_trivially_copyable_v<LibraryNode>);
static_assert(std::is_trivially_copyable_v<LibraryIndex>);
static_assert(std::is_trivially_copyable_v<LibraryRecord>);
static_assert(std::is_trivially_copyable_v<LibrarySlot>);
static_assert(sizeof(LibrarySlot) == 8);

namespace {

constexpr std::int32_t count_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t count_min = std::numeric_limits<std::int32_t>::min();
constexpr std::uint32_t first_block_capacity = 16;

}  // namespace

LibraryKey library_key(const char* word, std::size_t length) {
    return library_make_key(word, length);
}

namespace {

const char* word_of(const LibraryIndex* index, std::uint32_t ref) {
    void* const piece = library_piece(index, ref);
    if (index->tree_built != 0) return static_cast<LibraryNode*>(piece)->word;
    return record_text(static_cast<LibraryRecord*>(piece));
}

std::int32_t* count_of(const LibraryIndex* index, std::uint32_t ref) {
    void* const piece = library_piece(index, ref);
    if (index->tree_built != 0) return &static_cast<LibraryNode*>(piece)->count;
    return &static_cast<LibraryRecord*>(piece)->count;
}

// The slot that holds the word, or the empty slot where it would go.
[[gnu::always_inline]] inline LibrarySlot* slot_for(const LibraryIndex* index,
                                                    const LibraryKey& k) {
    std::uint32_t i = k.hash & index->slot_mask;
    for (;;) {
        LibrarySlot* const slot = &index->slots[i];
        if (slot->ref == 0) return slot;
        if (slot->hash == k.hash) {
            // The word need not end where its length ends.
            const char* stored = word_of(index, slot->ref);
            if (std::strncmp(stored, k.word, k.length) == 0 && stored[k.length] == '\0') return slot;
        }
        i = (i + 1) & index->slot_mask;
    }
}

// A hash of at least 16 slots, a power of two, that holds `words` words at most 70 percent
// full; 0 when memory for it ran out or no such table exists, and then the old one stays.
int grow_hash(Library* lib, std::uint64_t words) {
    LibraryIndex* const index = lib->index;
    const std::uint64_t capacity =
        index->slots == nullptr ? 0 : std::uint64_t{index->slot_mask} + 1;
    if (words * 10 <= capacity * 7) return 1;
    std::uint64_t grown = capacity == 0 ? 16 : capacity * 2;
    while (words * 10 > grown * 7) grown *= 2;
    if (grown > (std::uint64_t{1} << 32)) return 0;
    const std::size_t bytes = static_cast<std::size_t>(grown) * sizeof(LibrarySlot);
    auto* slots = static_cast<LibrarySlot*>(heap_obtain(bytes));
    if (slots == nullptr) return 0;
    std::memset(slots, 0, bytes);
    const auto mask = static_cast<std::uint32_t>(grown - 1);
    for (std::uint64_t i = 0; i < capacity; ++i) {
        const LibrarySlot slot = index->slots[i];
        if (slot.ref == 0) continue;
        std::uint32_t k = slot.hash & mask;
        while (slots[k].ref != 0) k = (k + 1) & mask;
        slots[k] = slot;
    }
    heap_release(index->slots);
    index->slots = slots;
    index->slot_mask = mask;
    return 1;
}

// Room in the hash for one more word; 0 when memory ran out. Growing step by step is cheaper
// than one large table from the start: most words then go into a table that still fits into
// the cache. A reader that knows how many words come sizes it once (library_expect).
int make_room(Library* lib) {
    const std::uint64_t words = static_cast<std::uint64_t>(lib->node_count) + 1;
    const LibraryIndex* const index = lib->index;
    const std::uint64_t capacity = std::uint64_t{index->slot_mask} + 1;
    if (index->slots != nullptr && words * 10 <= capacity * 7) return 1;
    return grow_hash(lib, words);
}

// Room for one more block start; 0 when memory ran out.
int make_block_room(LibraryIndex* index) {
    if (index->block_count < index->block_capacity) return 1;
    const std::uint64_t grown = std::uint64_t{index->block_capacity} * 2;
    if (grown > std::numeric_limits<std::uint32_t>::max()) return 0;
    auto* blocks = static_cast<unsigned char**>(
        heap_obtain(static_cast<std::size_t>(grown) * sizeof(unsigned char*)));
    if (blocks == nullptr) return 0;
    std::memcpy(blocks, index->blocks, index->block_count * sizeof(unsigned char*));
    heap_release(index->blocks);
    index->blocks = blocks;
    index->block_capacity = static_cast<std::uint32_t>(grown);
    return 1;
}

// carve for a piece that opens a block of the heap or lies beyond the reach of the last block
// start: the piece becomes a block start of its own.
[[gnu::noinline]] void* carve_starting(Library* lib, std::int32_t size, std::uint32_t* ref) {
    LibraryIndex* const index = lib->index;
    if (std::uint64_t{index->block_count} >= std::uint64_t{1} << (32 - index->offset_bits)) {
        return nullptr;
    }
    if (make_block_room(index) == 0) return nullptr;
    auto* const piece = static_cast<unsigned char*>(heap_allocate(lib->heap, size));
    if (piece == nullptr) return nullptr;
    const std::uint32_t block = index->block_count++;
    index->blocks[block] = piece;
    *ref = block << index->offset_bits;
    return piece;
}

// A piece of the list's heap with its reference; null when memory ran out, or when the
// references are used up; then nothing has changed. A reference reaches a limited distance
// from the block start it names: a piece beyond it in a large block starts an entry of its own.
inline void* carve(Library* lib, std::size_t size, std::uint32_t* ref) {
    LibraryIndex* const index = lib->index;
    Heap* const heap = lib->heap;
    if (size > static_cast<std::size_t>(count_max)) return nullptr;
    const auto wanted = static_cast<std::int32_t>(size);
    // The heap opens a block exactly when the piece does not fit into the current one.
    if (wanted <= heap->current_block->bytes_free) {
        const std::uint32_t last = index->block_count - 1;
        const auto offset = static_cast<std::size_t>(heap->next_free - index->blocks[last]) /
                            static_cast<std::size_t>(heap_unit);
        if (offset >> index->offset_bits == 0) {
            *ref = last << index->offset_bits | static_cast<std::uint32_t>(offset);
            return heap_take(heap, wanted);
        }
    }
    return carve_starting(lib, wanted, ref);
}

// Puts a new node into the built tree where a plain search tree puts it.
void link_into_tree(Library* lib, LibraryNode* node) {
    LibraryNode** link = &lib->root;
    while (*link != nullptr) {
        link = std::strcmp((*link)->word, node->word) > 0 ? &(*link)->left : &(*link)->right;
    }
    *link = node;
}

}  // namespace

std::int32_t add_counts(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    if (sum > count_max) return count_max;
    if (sum < count_min) return count_min;
    return static_cast<std::int32_t>(sum);
}

Library* library_create(std::int32_t block_size) {
    Heap* heap = heap_create(block_size);
    if (heap == nullptr) return nullptr;
    auto* lib =
        static_cast<Library*>(heap_allocate(heap, static_cast<std::int32_t>(sizeof(Library))));
    if (lib == nullptr) {
        heap_delete(heap);
        return nullptr;
    }
    HeapBlock* const with_lib = heap->current_block;
    auto* index = static_cast<LibraryIndex*>(
        heap_allocate(heap, static_cast<std::int32_t>(sizeof(LibraryIndex))));
    auto* blocks = index == nullptr ? nullptr
                                    : static_cast<unsigned char**>(heap_obtain(
                                          first_block_capacity * sizeof(unsigned char*)));
    if (blocks == nullptr) {
        heap_delete(heap);
        return nullptr;
    }
    lib->heap = heap;
    lib->root = nullptr;
    lib->node_count = 0;
    lib->index = index;
    index->slots = nullptr;
    index->slot_mask = 0;
    index->tree_built = 0;
    index->blocks = blocks;
    index->block_capacity = first_block_capacity;
    // The Library record starts the block it lies in; the index record may have opened the
    // next one.
    index->blocks[0] = reinterpret_cast<unsigned char*>(lib);
    index->block_count = 1;
    if (heap->current_block != with_lib) {
        index->blocks[index->block_count++] = reinterpret_cast<unsigned char*>(index);
    }
    index->offset_bits = static_cast<std::int32_t>(
        std::bit_width(static_cast<std::uint32_t>(heap->block_size / heap_unit)));
    return lib;
}

void library_delete(Library* lib) {
    if (lib == nullptr) return;
    heap_release(lib->index->slots);
    heap_release(lib->index->blocks);
    heap_delete(lib->heap);
}

int library_expect(Library* lib, std::size_t words, std::size_t bytes) {
    if (grow_hash(lib, static_cast<std::uint64_t>(lib->node_count) + words) == 0) return 0;
    Heap* const heap = lib->heap;
    constexpr std::size_t largest = std::size_t{1} << 30;
    const std::size_t size = bytes < largest ? bytes : largest;
    if (size <= 8 * static_cast<std::size_t>(heap->block_size) ||
        size <= static_cast<std::size_t>(heap->current_block->bytes_free)) {
        return 1;
    }
    std::uint32_t ref = 0;
    void* const block = carve(lib, size, &ref);
    if (block == nullptr) return 0;
    heap_resize(heap, block, 0);  // the whole block stays free for what comes
    return 1;
}

int library_enter_entry(Library* lib, const char* word, std::int32_t count) {
    return library_enter_key(lib, library_key(word, std::strlen(word)), count);
}

void library_prefetch(const Library* lib, const LibraryKey& k) {
    const LibraryIndex* const index = lib->index;
    if (index->slots != nullptr) __builtin_prefetch(&index->slots[k.hash & index->slot_mask]);
}

void library_prefetch_word(const Library* lib, const LibraryKey& k) {
    const LibraryIndex* const index = lib->index;
    if (index->slots == nullptr) return;
    for (std::uint32_t i = k.hash & index->slot_mask;; i = (i + 1) & index->slot_mask) {
        const LibrarySlot& slot = index->slots[i];
        if (slot.ref == 0) return;
        if (slot.hash == k.hash) {
            __builtin_prefetch(word_of(index, slot.ref));
            return;
        }
    }
}

int library_enter_key(Library* lib, const LibraryKey& k, std::int32_t count) {
    LibraryIndex* const index = lib->index;
    const char* const word = k.word;
    LibrarySlot* slot = nullptr;
    if (index->slots != nullptr) {
        slot = slot_for(index, k);
        if (slot->ref != 0) {
            std::int32_t* const c = count_of(index, slot->ref);
            *c = add_counts(*c, count);
            return 1;
        }
    }
    if (lib->node_count == count_max) return 0;
    const LibrarySlot* const before = index->slots;
    if (make_room(lib) == 0) return 0;
    if (index->slots != before) slot = nullptr;

    const std::size_t len = k.length;
    std::uint32_t ref = 0;
    if (index->tree_built != 0) {
        auto* node = static_cast<LibraryNode*>(carve(lib, sizeof(LibraryNode) + len + 1, &ref));
        if (node == nullptr) return 0;  // the tree stays as it was
        node->left = node->right = nullptr;
        node->count = count;
        node->word = reinterpret_cast<char*>(node + 1);  // the word lives right behind its node
        std::memcpy(node->word, word, len);
        node->word[len] = '\0';
        link_into_tree(lib, node);
    } else {
        auto* record = static_cast<LibraryRecord*>(carve(lib, sizeof(LibraryRecord) + len + 1, &ref));
        if (record == nullptr) return 0;
        record->count = count;
        std::memcpy(record_text(record), word, len);
        record_text(record)[len] = '\0';
    }
    if (slot == nullptr) slot = slot_for(index, k);
    slot->hash = k.hash;
    slot->ref = ref;
    ++lib->node_count;
    return 1;
}

int library_find_key(const Library* lib, const LibraryKey& k) {
    if (lib->index->slots == nullptr) return 0;
    return slot_for(lib->index, k)->ref != 0 ? 1 : 0;
}

int library_find_entry(const Library* lib, const char* word) {
    if (lib->index->slots == nullptr) return 0;
    return library_find_key(lib, library_key(word, std::strlen(word)));
}

std::int32_t library_count_key(const Library* lib, const LibraryKey& k) {
    const LibraryIndex* const index = lib->index;
    if (index->slots == nullptr) return 0;
    const std::uint32_t ref = slot_for(index, k)->ref;
    return ref == 0 ? 0 : *count_of(index, ref);
}

std::int32_t library_count_of(const Library* lib, const char* word) {
    if (lib->index->slots == nullptr) return 0;
    return library_count_key(lib, library_key(word, std::strlen(word)));
}

int library_build_tree(Library* lib) {
    LibraryIndex* const index = lib->index;
    if (index->tree_built != 0) return 1;
    const auto n = static_cast<std::uint32_t>(lib->node_count);
    if (n == 0) {
        index->tree_built = 1;
        return 1;
    }
    SortedWord* const words = library_sorted_words(lib, Extra::slot);
    if (words == nullptr) return 0;
    auto* const refs = static_cast<std::uint32_t*>(heap_obtain(n * sizeof(std::uint32_t)));
    if (refs == nullptr) {
        heap_release(words);
        return 0;
    }
    // Every node is carved before anything changes, so that running out of memory half way
    // leaves the list as it was (the nodes carved so far are never used). The records and the
    // slots lie all over memory: each is fetched a few words before it is needed.
    constexpr std::uint32_t ahead = 16;
    for (std::uint32_t k = 0; k < n; ++k) {
        if (k + ahead < n) __builtin_prefetch(library_piece(index, words[k + ahead].ref));
        auto* node = static_cast<LibraryNode*>(carve(lib, sizeof(LibraryNode), &refs[k]));
        if (node == nullptr) {
            heap_release(refs);
            heap_release(words);
            return 0;
        }
        auto* record = static_cast<LibraryRecord*>(library_piece(index, words[k].ref));
        node->left = node->right = nullptr;
        node->count = record->count;
        node->word = record_text(record);  // the text stays where it was entered
        words[k].key = reinterpret_cast<std::uintptr_t>(node);
    }
    for (std::uint32_t k = 0; k < n; ++k) {
        if (k + ahead < n) __builtin_prefetch(&index->slots[words[k + ahead].extra], 1);
        index->slots[words[k].extra].ref = refs[k];
    }
    const auto node_at = [words](std::uint32_t k) {
        return reinterpret_cast<LibraryNode*>(static_cast<std::uintptr_t>(words[k].key));
    };
    const std::uint32_t root =
        library_shape(words, n, refs, [&node_at](std::uint32_t parent, std::uint32_t child,
                                                 bool left) {
            (left ? node_at(parent)->left : node_at(parent)->right) = node_at(child);
        });
    lib->root = node_at(root);
    index->tree_built = 1;
    heap_release(refs);
    heap_release(words);
    return 1;
}

}  // namespace spelvane
