// The order of the words of a list whose tree is not built yet: sorted by word, and the
// pre-order of the tree that entering them in their order of first entry grows, which the
// word list file writer needs and which needs no node.
#include <algorithm>
#include <cstring>

#include "heap.h"
#include "library_internal.h"

namespace spelvane {

namespace {

const char* text_at(const LibraryIndex* index, std::uint32_t ref) {
    return record_text(static_cast<LibraryRecord*>(library_piece(index, ref)));
}

// Eight bytes of the word from `text` on, the first one highest, so that the numbers compare
// as the texts do; a shorter rest is padded with zeros, which sort before every byte.
std::uint64_t key_at(const char* text) {
    std::uint64_t key = 0;
    int i = 0;
    for (; i < 8 && text[i] != '\0'; ++i) {
        key = key << 8 | static_cast<unsigned char>(text[i]);
    }
    return i == 0 ? 0 : key << (8 * (8 - i));
}

void sort_by_key(SortedWord* first, SortedWord* last) {
    std::sort(first, last, [](const SortedWord& a, const SortedWord& b) { return a.key < b.key; });
}

// Words that agree in their first `depth` bytes, sorted by the bytes from there on.
void sort_by_rest(const LibraryIndex* index, SortedWord* first, SortedWord* last,
                  std::size_t depth) {
    std::sort(first, last, [index, depth](const SortedWord& a, const SortedWord& b) {
        return std::strcmp(text_at(index, a.ref) + depth, text_at(index, b.ref) + depth) < 0;
    });
}

// Sorts words whose keys hold their first eight bytes. Words of equal keys agree in eight
// bytes and go on (two distinct words differ before the end of the shorter one): their next
// eight bytes become their keys, and so on, a range at a time with a stack of ranges; beyond
// the stack's depth the rest of the texts is compared.
void sort_words(const LibraryIndex* index, SortedWord* words, std::size_t n) {
    struct Range {
        std::size_t next;  // where the next run of equal keys begins
        std::size_t end;
        std::size_t depth;  // the bytes that all words of the range agree in
    };
    constexpr int max_ranges = 32;
    Range stack[max_ranges];
    int top = 0;
    sort_by_key(words, words + n);
    stack[top++] = {0, n, 0};
    while (top > 0) {
        Range& r = stack[top - 1];
        if (r.next >= r.end) {
            --top;
            continue;
        }
        const std::size_t i = r.next;
        std::size_t j = i + 1;
        while (j < r.end && words[j].key == words[i].key) ++j;
        r.next = j;
        if (j - i < 2 || (words[i].key & 0xff) == 0) continue;
        const std::size_t depth = r.depth + 8;
        if (top == max_ranges) {
            sort_by_rest(index, words + i, words + j, depth);
            continue;
        }
        for (std::size_t k = i; k < j; ++k) words[k].key = key_at(text_at(index, words[k].ref) + depth);
        sort_by_key(words + i, words + j);
        stack[top++] = {i, j, depth};
    }
}

}  // namespace

SortedWord* library_sorted_words(const Library* lib, Extra extra) {
    const LibraryIndex* const index = lib->index;
    const auto n = static_cast<std::size_t>(lib->node_count);
    auto* words = static_cast<SortedWord*>(heap_obtain(n * sizeof(SortedWord)));
    if (words == nullptr) return nullptr;
    std::size_t k = 0;
    if (index->slots != nullptr) {
        // The records lie all over the heap: each is fetched a few slots before it is needed.
        constexpr std::uint32_t ahead = 32;
        const std::uint32_t mask = index->slot_mask;
        for (std::uint32_t i = 0;; ++i) {
            const std::uint32_t later = index->slots[(i + ahead) & mask].ref;
            if (later != 0) __builtin_prefetch(library_piece(index, later));
            const LibrarySlot slot = index->slots[i];
            if (slot.ref != 0) {
                auto* record = static_cast<LibraryRecord*>(library_piece(index, slot.ref));
                const std::uint32_t third =
                    extra == Extra::slot ? i : static_cast<std::uint32_t>(record->count);
                words[k++] = {key_at(record_text(record)), slot.ref, third};
            }
            if (i == mask) break;
        }
    }
    sort_words(index, words, n);
    return words;
}

RankedWord* library_preorder(const Library* lib) {
    const auto n = static_cast<std::uint32_t>(lib->node_count);
    auto* out = static_cast<RankedWord*>(heap_obtain(n * sizeof(RankedWord)));
    if (out == nullptr || n == 0) return out;
    SortedWord* const words = library_sorted_words(lib, Extra::count);
    if (words == nullptr) {
        heap_release(out);
        return nullptr;
    }
    // The keys become the links: the left child's position + 1 in the high half, the right
    // child's in the low half, 0 for none. The output's items serve as the stack.
    for (std::uint32_t k = 0; k < n; ++k) words[k].key = 0;
    constexpr std::uint64_t low = 0xffffffffu;
    struct Items {
        RankedWord* words;
        std::uint32_t& operator[](std::size_t i) const { return words[i].item; }
    };
    const Items stack{out};
    const std::uint32_t root =
        library_shape(words, n, stack, [words](std::uint32_t parent, std::uint32_t child, bool left) {
            const std::uint64_t link = std::uint64_t{child} + 1;
            std::uint64_t& key = words[parent].key;
            key = left ? (key & low) | link << 32 : (key & ~low) | link;
        });
    // Pre-order, with the unused tail of `out` as the stack of subtrees still to come: the
    // words written and the subtrees pending are never more than the words in all.
    std::uint32_t written = 0;
    std::uint32_t top = n;
    out[--top].item = root;
    while (top < n) {
        const SortedWord& w = words[out[top++].item];
        out[written++] = {library_rank(static_cast<std::int32_t>(w.extra)), w.ref};
        const auto right = static_cast<std::uint32_t>(w.key & low);
        const auto left = static_cast<std::uint32_t>(w.key >> 32);
        if (right != 0) out[--top].item = right - 1;
        if (left != 0) out[--top].item = left - 1;
    }
    heap_release(words);
    return out;
}

}  // namespace spelvane
