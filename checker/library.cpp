// Word lists in memory. The tree's shape follows the order in which words were first entered,
// exactly as a plain search tree does; beside it an index finds words by hash and finds the
// place of a new word through its neighbours in word order, so that a list read in
// alphabetical order (a chain) loads and looks up as fast as any other.
#include "library.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace spelvane {

// An index entry is carved in the same piece as its node, right in front of it:
// [entry][height skip links][LibraryNode][word].
struct LibraryIndexEntry {
    std::int32_t height;
    std::int32_t unused;  // keeps the links behind it aligned
};

static_assert(std::is_trivially_copyable_v<Library>);
static_assert(std::is_trivially_copyable_v<LibraryNode>);
static_assert(std::is_trivially_copyable_v<LibraryIndexEntry>);
static_assert(sizeof(LibraryIndexEntry) % alignof(LibraryNode) == 0);

namespace {

constexpr std::int32_t count_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t count_min = std::numeric_limits<std::int32_t>::min();

LibraryIndexEntry** links_of(LibraryIndexEntry* entry) {
    return reinterpret_cast<LibraryIndexEntry**>(entry + 1);
}

LibraryNode* node_of(LibraryIndexEntry* entry) {
    return reinterpret_cast<LibraryNode*>(links_of(entry) + entry->height);
}

static_assert(sizeof(LibrarySlot) == 32);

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

std::int32_t add_counts(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    if (sum > count_max) return count_max;
    if (sum < count_min) return count_min;
    return static_cast<std::int32_t>(sum);
}

// The slot that holds the word, or the empty slot where it would go.
LibrarySlot* slot_for(const Library* lib, const Key& k) {
    std::uint32_t i = k.hash & lib->slot_mask;
    for (;;) {
        LibrarySlot* slot = &lib->slots[i];
        if (slot->entry == nullptr || holds(*slot, k)) return slot;
        i = (i + 1) & lib->slot_mask;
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
    const std::uint64_t capacity = lib->slots == nullptr ? 0 : std::uint64_t{lib->slot_mask} + 1;
    if ((static_cast<std::uint64_t>(lib->node_count) + 1) * 10 <= capacity * 7) return 1;
    const std::uint64_t grown = capacity == 0 ? 16 : capacity * 2;
    if (grown > (std::uint64_t{1} << 32)) return 0;
    auto* slots = static_cast<LibrarySlot*>(
        heap_obtain(static_cast<std::size_t>(grown) * sizeof(LibrarySlot)));
    if (slots == nullptr) return 0;
    for (std::uint64_t i = 0; i < grown; ++i) slots[i].entry = nullptr;
    LibrarySlot* const old = lib->slots;
    lib->slots = slots;
    lib->slot_mask = static_cast<std::uint32_t>(grown - 1);
    for (std::uint64_t i = 0; i < capacity; ++i) {
        if (old[i].entry == nullptr) continue;
        std::uint32_t k = old[i].hash & lib->slot_mask;
        while (slots[k].entry != nullptr) k = (k + 1) & lib->slot_mask;
        slots[k] = old[i];
    }
    heap_release(old);
    return 1;
}

std::int32_t random_height(Library* lib) {
    std::uint32_t x = lib->random_state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    lib->random_state = x;
    std::int32_t height = 1;
    while (height < library_levels && (x & 3) == 0) {
        ++height;
        x >>= 2;
    }
    return height;
}

// A stack of tree nodes for the walks, with room for the deepest possible path.
struct Frame {
    LibraryNode* node;
    std::int32_t reach_left;
    std::int32_t stage;
};

Frame* walk_stack(const Library* lib) {
    return static_cast<Frame*>(
        heap_obtain(static_cast<std::size_t>(lib->node_count) * sizeof(Frame)));
}

void fill_nodelist(LibraryNode* root, LibraryNode** list, std::int32_t n) {
    // Pre-order, with the unused tail of the list as the stack of subtrees still to come:
    // the nodes written and the subtrees pending are never more than the nodes in all.
    std::int32_t written = 0;
    std::int32_t top = n;
    if (root != nullptr) list[--top] = root;
    while (top < n) {
        LibraryNode* const node = list[top++];
        list[written++] = node;
        if (node->right != nullptr) list[--top] = node->right;
        if (node->left != nullptr) list[--top] = node->left;
    }
}

// The node that takes the subtree's place; the frame index is the depth of its node.
LibraryNode* reorder(LibraryNode* root, Frame* stack) {
    std::int32_t top = 0;
    stack[0] = {root, 0, 0};
    LibraryNode* returned = nullptr;
    std::int32_t returned_reach = 0;
    while (top >= 0) {
        Frame& f = stack[top];
        LibraryNode* const n = f.node;
        if (f.stage == 0) {
            f.stage = 1;
            if (n->left != nullptr) {
                stack[++top] = {n->left, 0, 0};
                continue;
            }
            returned = nullptr;
            returned_reach = top + 1;
        }
        if (f.stage == 1) {
            n->left = returned;
            f.reach_left = returned_reach;
            f.stage = 2;
            if (n->right != nullptr) {
                stack[++top] = {n->right, 0, 0};
                continue;
            }
            returned = nullptr;
            returned_reach = top + 1;
        }
        n->right = returned;
        const std::int32_t reach_left = f.reach_left;
        const std::int32_t reach_right = returned_reach;
        LibraryNode* result = n;
        // The reaches are those from before the pass; the child is tested as it is now.
        if (reach_left < reach_right) {
            LibraryNode* const r = n->right;
            if (r != nullptr && r->count == n->count) {
                n->right = r->left;
                r->left = n;
                result = r;
            }
        } else if (reach_right < reach_left) {
            LibraryNode* const l = n->left;
            if (l != nullptr && l->count == n->count) {
                n->left = l->right;
                l->right = n;
                result = l;
            }
        }
        returned = result;
        returned_reach = std::max(reach_left, reach_right);
        --top;
    }
    return returned;
}

void fill_tree_hist(LibraryNode* root, Frame* stack, std::int32_t* nodes, std::int32_t* sums,
                    std::int32_t limit, std::int32_t* deepest) {
    std::int32_t top = 0;
    stack[0] = {root, 0, 0};
    while (top >= 0) {
        Frame& f = stack[top];
        if (f.stage == 0) {
            f.stage = 1;
            if (f.node->left != nullptr) {
                stack[++top] = {f.node->left, 0, 0};
                continue;
            }
        }
        if (f.stage == 1) {
            const std::int32_t depth = top;
            if (depth < limit) {
                ++nodes[depth];
                sums[depth] = add_counts(sums[depth], f.node->count);
            } else {
                ++nodes[limit];
            }
            if (*deepest < depth) *deepest = depth;
            f.stage = 2;
            if (f.node->right != nullptr) {
                stack[++top] = {f.node->right, 0, 0};
                continue;
            }
        }
        --top;
    }
}

// Reads a word list file through a buffer of its own; a Ctrl-Z byte ends the file.
struct Reader {
    std::FILE* stream;
    std::size_t pos;
    std::size_t len;
    int pushed;  // a byte given back, or -1
    bool ended;
    bool failed;
    unsigned char buffer[16384];
};

int peek(Reader& r) {
    if (r.pushed >= 0) return r.pushed;
    if (r.pos == r.len) {
        if (r.ended) return EOF;
        r.len = std::fread(r.buffer, 1, sizeof r.buffer, r.stream);
        r.pos = 0;
        if (r.len == 0) {
            r.ended = true;
            r.failed = std::ferror(r.stream) != 0;
            return EOF;
        }
    }
    const int c = r.buffer[r.pos];
    if (c == 26) {
        r.ended = true;
        r.pos = r.len = 0;
        return EOF;
    }
    return c;
}

void advance(Reader& r) {
    if (r.pushed >= 0) {
        r.pushed = -1;
    } else {
        ++r.pos;
    }
}

bool is_blank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

void skip_blanks(Reader& r) {
    while (is_blank(peek(r))) advance(r);
}

// The count after a word: an optional sign and digits, clamped to the signed 32-bit range.
// A word with no number behind it counts 1.
std::int32_t read_count(Reader& r) {
    int c = peek(r);
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        advance(r);
        if (!is_digit(peek(r))) {
            r.pushed = c;  // a lone sign begins the next word
            return 1;
        }
        c = peek(r);
    }
    if (!is_digit(c)) return 1;
    std::int64_t value = 0;
    while (is_digit(c = peek(r))) {
        if (value <= count_max) value = value * 10 + (c - '0');
        advance(r);
    }
    if (negative) return value > count_max ? count_min : static_cast<std::int32_t>(-value);
    return value > count_max ? count_max : static_cast<std::int32_t>(value);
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
    lib->heap = heap;
    lib->root = nullptr;
    lib->node_count = 0;
    lib->random_state = 0x9e3779b9u;
    lib->slots = nullptr;
    lib->slot_mask = 0;
    for (LibraryIndexEntry*& head : lib->skip_head) head = nullptr;
    for (LibraryIndexEntry*& tail : lib->skip_tail) tail = nullptr;
    return lib;
}

void library_delete(Library* lib) {
    if (lib == nullptr) return;
    heap_release(lib->slots);
    heap_delete(lib->heap);
}

int library_enter_entry(Library* lib, const char* word, std::int32_t count) {
    const Key k = key_of(word);
    if (lib->slots != nullptr) {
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
    if (lib->skip_head[0] == nullptr || std::strcmp(word, node_of(lib->skip_head[0])->word) < 0) {
        std::fill(std::begin(before), std::end(before), nullptr);
        next = lib->skip_head[0];
    } else if (std::strcmp(word, node_of(lib->skip_tail[0])->word) > 0) {
        std::copy(std::begin(lib->skip_tail), std::end(lib->skip_tail), std::begin(before));
        prev = lib->skip_tail[0];
    } else {
        for (int level = library_levels - 1; level >= 0; --level) {
            next = prev == nullptr ? lib->skip_head[level] : links_of(prev)[level];
            while (next != nullptr && std::strcmp(node_of(next)->word, word) < 0) {
                prev = next;
                next = links_of(prev)[level];
            }
            before[level] = prev;
        }
    }
    for (int level = 0; level < height; ++level) {
        LibraryIndexEntry** link =
            before[level] == nullptr ? &lib->skip_head[level] : &links_of(before[level])[level];
        links_of(entry)[level] = *link;
        *link = entry;
        if (links_of(entry)[level] == nullptr) lib->skip_tail[level] = entry;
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
    if (lib->slots == nullptr) return 0;
    return slot_for(lib, key_of(word))->entry != nullptr ? 1 : 0;
}

int library_read(Library* lib, std::FILE* stream) {
    Reader r{stream, 0, 0, -1, false, false, {}};
    std::string word;
    for (;;) {
        skip_blanks(r);
        if (peek(r) == EOF) return r.failed ? 0 : 1;
        word.clear();
        try {
            for (int c = peek(r); c != EOF && !is_blank(c); c = peek(r)) {
                word.push_back(static_cast<char>(c));
                advance(r);
            }
        } catch (const std::bad_alloc&) {
            return 0;
        }
        skip_blanks(r);
        const std::int32_t count = read_count(r);
        skip_blanks(r);
        if (r.failed) return 0;
        if (count <= 0) return 1;
        if (library_enter_entry(lib, word.c_str(), count) == 0) return 0;
    }
}

namespace {

// The more frequent word first; equal counts compare equal.
int compare(const LibraryNode* a, const LibraryNode* b) {
    if (a->count > b->count) return -1;
    if (a->count < b->count) return 1;
    return 0;
}

}  // namespace

int library_write(const Library* lib, std::FILE* stream) {
    const std::int32_t n = lib->node_count;
    auto* list = static_cast<LibraryNode**>(
        heap_obtain(static_cast<std::size_t>(n) * sizeof(LibraryNode*)));
    if (list == nullptr) return 0;
    fill_nodelist(lib->root, list, n);
    // Words of equal count keep their pre-order, so the same list always writes the same file.
    std::stable_sort(list, list + n, [](const LibraryNode* a, const LibraryNode* b) {
        return compare(a, b) < 0;
    });
    for (std::int32_t i = 0; i < n; ++i) {
        std::fprintf(stream, "%s\t%ld\n", list[i]->word, static_cast<long>(list[i]->count));
    }
    std::fprintf(stream, "end-of-file\t-1\n");
    heap_release(list);
    return 1;
}

LibraryNode* library_reorganize(Library* lib) {
    if (lib->root == nullptr) return nullptr;
    Frame* stack = walk_stack(lib);
    if (stack == nullptr) return lib->root;  // no room to walk: the tree keeps its shape
    lib->root = reorder(lib->root, stack);
    heap_release(stack);
    return lib->root;
}

void library_fill_hist(const Library* lib, std::int32_t* nodes, std::int32_t* sums,
                       std::int32_t limit, std::int32_t* deepest) {
    if (lib->root == nullptr) return;
    Frame* stack = walk_stack(lib);
    if (stack == nullptr) return;
    fill_tree_hist(lib->root, stack, nodes, sums, limit, deepest);
    heap_release(stack);
}

}  // namespace spelvane
