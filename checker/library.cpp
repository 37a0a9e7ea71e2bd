// Word lists in memory. The tree's shape follows the order in which words were first entered,
// exactly as a plain search tree does; beside it an index finds words by hash and finds the
// place of a new word through its neighbours in word order, so that a list read in
// alphabetical order (a chain) loads and looks up as fast as any other.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <type_traits>

#include "library_internal.h"

namespace spelvane {

// An index entry is carved in the same piece as its node, right in front of it:
// [entry][height skip links][LibraryNode][word].
struct LibraryIndexEntry {
    std::int32_t height;
    std::int32_t unused;  // keeps the links behind it aligned
};

static_assert(std::is_trivially_copyable_v<Library>);
static_assert(std::is_trivially_copyable_v<LibraryNode>);
static_assert(std::is_trivially_copyable_v<LibraryIndex>);
static_assert(std::is_trivially_copyable_v<LibraryIndexEntry>);
static_assert(sizeof(LibraryIndexEntry) % alignof(LibraryNode) == 0);
static_assert(sizeof(LibrarySlot) == 32);

namespace {

constexpr std::int32_t count_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t count_min = std::numeric_limits<std::int32_t>::min();

LibraryIndexEntry** links_of(LibraryIndexEntry* entry) {
    return reinterpret_cast<LibraryIndexEntry**>(entry + 1);
}

LibraryNode* node_of(LibraryIndexEntry* entry) {
    return reinterpret_cast<LibraryNode*>(links_of(entry) + entry->height);
}

// A word as the hash sees it: its hash and its length.
struct Key {
    const char* word;
    std::size_t length;
    std::uint32_t hash;
};

// Eight bytes at a time, each step mixed by a multiplication, with a final avalanche. The last
// bytes are read as one overlapping piece, so that no step goes byte by byte.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h = (h ^ v) * 0xbf58476d1ce4e5b9u;
    return h ^ (h >> 31);
}

std::uint64_t load(const char* p, std::size_t n) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, n);
    return v;
}

Key key_of(const char* word) {
    const std::size_t length = std::strlen(word);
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

bool holds(const LibrarySlot& slot, const Key& k) {
    if (slot.hash != k.hash) return false;
    if (k.length < library_slot_key) {
        if (slot.length != k.length) return false;
        for (std::size_t i = 0; i < k.length; ++i)
            if (slot.key[i] != k.word[i]) return false;
        return true;
    }
    return slot.length == 255 && std::strcmp(node_of(slot.entry)->word, k.word) == 0;
}

}  // namespace

std::int32_t add_counts(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    if (sum > count_max) return count_max;
    if (sum < count_min) return count_min;
    return static_cast<std::int32_t>(sum);
}

namespace {

// The slot that holds the word, or the empty slot where it would go.
LibrarySlot* slot_for(const Library* lib, const Key& k) {
    std::uint32_t i = k.hash & lib->index->slot_mask;
    for (;;) {
        LibrarySlot* slot = &lib->index->slots[i];
        if (slot->entry == nullptr || holds(*slot, k)) return slot;
        i = (i + 1) & lib->index->slot_mask;
    }
}

void fill_slot(LibrarySlot* slot, const Key& k, LibraryIndexEntry* entry) {
    slot->entry = entry;
    slot->hash = k.hash;
    if (k.length < library_slot_key) {
        slot->length = static_cast<unsigned char>(k.length);
        std::memcpy(slot->key, k.word, k.length);
    } else {
        slot->length = 255;
    }
}

// Keeps the hash at most 70 percent full; 0 when memory for a larger table ran out.
int make_room(Library* lib) {
    const std::uint64_t capacity = lib->index->slots == nullptr ? 0 : std::uint64_t{lib->index->slot_mask} + 1;
    if ((static_cast<std::uint64_t>(lib->node_count) + 1) * 10 <= capacity * 7) return 1;
    const std::uint64_t grown = capacity == 0 ? 16 : capacity * 2;
    if (grown > (std::uint64_t{1} << 32)) return 0;
    auto* slots = static_cast<LibrarySlot*>(
        heap_obtain(static_cast<std::size_t>(grown) * sizeof(LibrarySlot)));
    if (slots == nullptr) return 0;
    for (std::uint64_t i = 0; i < grown; ++i) slots[i].entry = nullptr;
    LibrarySlot* const old = lib->index->slots;
    lib->index->slots = slots;
    lib->index->slot_mask = static_cast<std::uint32_t>(grown - 1);
    for (std::uint64_t i = 0; i < capacity; ++i) {
        if (old[i].entry == nullptr) continue;
        std::uint32_t k = old[i].hash & lib->index->slot_mask;
        while (slots[k].entry != nullptr) k = (k + 1) & lib->index->slot_mask;
        slots[k] = old[i];
    }
    heap_release(old);
    return 1;
}

std::int32_t random_height(Library* lib) {
    std::uint32_t x = lib->index->random_state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    lib->index->random_state = x;
    std::int32_t height = 1;
    while (height < library_levels && (x & 3) == 0) {
        ++height;
        x >>= 2;
    }
    return height;
}

}  // namespace

Library* library_create(std::int32_t block_size) {
    Heap* heap = heap_create(block_size);
    if (heap == nullptr) return nullptr;
    auto* lib =
        static_cast<Library*>(heap_allocate(heap, static_cast<std::int32_t>(sizeof(Library))));
    if (lib == nullptr) {
        heap_delete(heap);
        return nullptr;
    }
    auto* index = static_cast<LibraryIndex*>(
        heap_allocate(heap, static_cast<std::int32_t>(sizeof(LibraryIndex))));
    if (index == nullptr) {
        heap_delete(heap);
        return nullptr;
    }
    lib->heap = heap;
    lib->root = nullptr;
    lib->node_count = 0;
    lib->index = index;
    lib->index->random_state = 0x9e3779b9u;
    lib->index->slots = nullptr;
    lib->index->slot_mask = 0;
    for (LibraryIndexEntry*& head : lib->index->skip_head) head = nullptr;
    for (LibraryIndexEntry*& tail : lib->index->skip_tail) tail = nullptr;
    return lib;
}

void library_delete(Library* lib) {
    if (lib == nullptr) return;
    heap_release(lib->index->slots);
    heap_delete(lib->heap);
}

int library_enter_entry(Library* lib, const char* word, std::int32_t count) {
    const Key k = key_of(word);
    if (lib->index->slots != nullptr) {
        LibraryIndexEntry* const found = slot_for(lib, k)->entry;
        if (found != nullptr) {
            LibraryNode* const node = node_of(found);
            node->count = add_counts(node->count, count);
            return 1;
        }
    }
    if (lib->node_count == count_max || make_room(lib) == 0) return 0;

    const std::int32_t height = random_height(lib);
    const std::size_t len = k.length + 1;
    const std::size_t size = sizeof(LibraryIndexEntry) +
                             static_cast<std::size_t>(height) * sizeof(LibraryIndexEntry*) +
                             sizeof(LibraryNode) + len;
    if (size > static_cast<std::size_t>(count_max)) return 0;
    auto* entry = static_cast<LibraryIndexEntry*>(
        heap_allocate(lib->heap, static_cast<std::int32_t>(size)));
    if (entry == nullptr) return 0;  // the tree stays as it was
    entry->height = height;
    entry->unused = 0;
    LibraryNode* const node = node_of(entry);
    node->left = node->right = nullptr;
    node->count = count;
    node->word = reinterpret_cast<char*>(node + 1);  // the word lives right behind its node
    std::memcpy(node->word, word, len);

    // The new word's neighbours in word order: the last entry before it on every level. Lists
    // in alphabetical order, forwards or backwards, find them at once at either end.
    LibraryIndexEntry* before[library_levels];
    LibraryIndexEntry* prev = nullptr;
    LibraryIndexEntry* next = nullptr;
    if (lib->index->skip_head[0] == nullptr || std::strcmp(word, node_of(lib->index->skip_head[0])->word) < 0) {
        std::fill(std::begin(before), std::end(before), nullptr);
        next = lib->index->skip_head[0];
    } else if (std::strcmp(word, node_of(lib->index->skip_tail[0])->word) > 0) {
        std::copy(std::begin(lib->index->skip_tail), std::end(lib->index->skip_tail), std::begin(before));
        prev = lib->index->skip_tail[0];
    } else {
        for (int level = library_levels - 1; level >= 0; --level) {
            next = prev == nullptr ? lib->index->skip_head[level] : links_of(prev)[level];
            while (next != nullptr && std::strcmp(node_of(next)->word, word) < 0) {
                prev = next;
                next = links_of(prev)[level];
            }
            before[level] = prev;
        }
    }
    for (int level = 0; level < height; ++level) {
        LibraryIndexEntry** link =
            before[level] == nullptr ? &lib->index->skip_head[level] : &links_of(before[level])[level];
        links_of(entry)[level] = *link;
        *link = entry;
        if (links_of(entry)[level] == nullptr) lib->index->skip_tail[level] = entry;
    }

    // A plain search tree puts a new word below whichever of its two neighbours lies deeper:
    // as the right child of the one before it if that place is free, else as the left child
    // of the one after it.
    if (lib->root == nullptr) {
        lib->root = node;
    } else if (prev != nullptr && node_of(prev)->right == nullptr) {
        node_of(prev)->right = node;
    } else {
        node_of(next)->left = node;
    }
    fill_slot(slot_for(lib, k), k, entry);
    ++lib->node_count;
    return 1;
}

int library_find_entry(const Library* lib, const char* word) {
    if (lib->index->slots == nullptr) return 0;
    return slot_for(lib, key_of(word))->entry != nullptr ? 1 : 0;
}

std::int32_t library_count_of(const Library* lib, const char* word) {
    if (lib->index->slots == nullptr) return 0;
    LibraryIndexEntry* const entry = slot_for(lib, key_of(word))->entry;
    return entry == nullptr ? 0 : node_of(entry)->count;
}

}  // namespace spelvane
