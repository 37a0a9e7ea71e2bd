// The block heap: one system allocation per block, pieces handed out by moving a pointer.
// The only file that calls the system allocator.
#include "heap.h"

#include <sys/mman.h>

#include <cstdlib>
#include <limits>

namespace spelvane {
namespace {

// A global on purpose: the tests' failure countdown must reach every allocation of any record.
int failure_countdown = 0;

// The tests' countdown: true when this allocation is the one that must fail.
bool fails_now() { return failure_countdown > 0 && --failure_countdown == 0; }

void* system_allocate(std::size_t size) {
    if (fails_now()) return nullptr;
#ifdef MADV_HUGEPAGE
    // Large pieces of memory (the hash of a long word list, a block that takes a whole list)
    // are touched all over: on huge pages that costs a few page faults instead of one per 4 kB
    // page, and their accesses do not also miss the address translation cache.
    constexpr std::size_t huge = std::size_t{1} << 21;
    if (size >= huge) {
        // The whole of the rounded size: a last huge page that the size covers only in part is
        // one page fault too, not one for each of its 4 kB pages.
        const std::size_t rounded = (size + huge - 1) & ~(huge - 1);
        void* memory = std::aligned_alloc(huge, rounded);
        if (memory != nullptr) ::madvise(memory, rounded, MADV_HUGEPAGE);
        return memory;
    }
#endif
    return std::malloc(size);
}

constexpr std::size_t round_size(std::size_t size) {
    return (size + static_cast<std::size_t>(heap_unit) - 1) &
           ~(static_cast<std::size_t>(heap_unit) - 1);
}

// A block's data area starts this far behind its header, and a heap's first block this far
// behind the heap record, so that every data area is aligned to heap_unit.
constexpr std::size_t block_header = round_size(sizeof(HeapBlock));
constexpr std::size_t heap_header = round_size(sizeof(Heap));

unsigned char* data_of(HeapBlock* block) {
    return reinterpret_cast<unsigned char*>(block) + block_header;
}

HeapBlock* new_block(std::int32_t data_size) {
    void* memory = system_allocate(block_header + static_cast<std::size_t>(data_size));
    if (memory == nullptr) return nullptr;
    auto* block = static_cast<HeapBlock*>(memory);
    block->next_block = nullptr;
    block->bytes_free = data_size;
    return block;
}

}  // namespace

std::int32_t heap_round(std::int32_t size) {
    if (size <= 0) return 0;
    constexpr std::int32_t largest = std::numeric_limits<std::int32_t>::max() / heap_unit * heap_unit;
    if (size > largest) return largest;
    return static_cast<std::int32_t>(round_size(static_cast<std::size_t>(size)));
}

Heap* heap_create(std::int32_t block_size) {
    const std::int32_t size = heap_round(block_size);
    void* memory = system_allocate(heap_header + block_header + static_cast<std::size_t>(size));
    if (memory == nullptr) return nullptr;
    auto* heap = static_cast<Heap*>(memory);
    auto* block = reinterpret_cast<HeapBlock*>(static_cast<unsigned char*>(memory) + heap_header);
    block->next_block = nullptr;
    block->bytes_free = size;
    heap->first_block = block;
    heap->current_block = block;
    heap->block_size = size;
    heap->next_free = data_of(block);
    return heap;
}

void* heap_allocate(Heap* heap, std::int32_t size) {
    if (size < 0) size = 0;
    const std::int32_t rounded = heap_round(size);
    if (rounded < size) return nullptr;  // beyond what any block can hold
    if (size > heap->current_block->bytes_free) {
        // A request larger than a normal block gets a block of exactly its size.
        HeapBlock* block = new_block(rounded > heap->block_size ? rounded : heap->block_size);
        if (block == nullptr) return nullptr;
        heap->current_block->next_block = block;
        heap->current_block = block;
        heap->next_free = data_of(block);
    }
    void* piece = heap->next_free;
    heap->next_free += rounded;
    heap->current_block->bytes_free -= rounded;
    return piece;
}

void heap_resize(Heap* heap, void* piece, std::int32_t size) {
    unsigned char* const new_free = static_cast<unsigned char*>(piece) + heap_round(size);
    heap->current_block->bytes_free -= static_cast<std::int32_t>(new_free - heap->next_free);
    heap->next_free = new_free;
}

void heap_delete(Heap* heap) {
    if (heap == nullptr) return;
    HeapBlock* block = heap->first_block->next_block;
    std::free(heap);
    while (block != nullptr) {
        HeapBlock* const next = block->next_block;
        std::free(block);
        block = next;
    }
}

void* heap_obtain(std::size_t size) { return system_allocate(size == 0 ? 1 : size); }

void* heap_obtain_cleared(std::size_t size) {
    if (fails_now()) return nullptr;
    // Fresh pages from the system are zero already: calloc leaves them so, untouched until used.
    return std::calloc(1, size == 0 ? 1 : size);
}

void heap_release(void* memory) { std::free(memory); }

void heap_fail_allocation(int n) { failure_countdown = n > 0 ? n : 0; }

int heap_failure_pending() { return failure_countdown > 0 ? 1 : 0; }

}  // namespace spelvane
