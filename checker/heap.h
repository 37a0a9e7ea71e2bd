// The block heap: an arena that carves pieces from blocks of one fixed size and is released as
// a whole. This file also owns every other use of the system allocator (the short-lived arrays
// of the word list module) and the allocation failure countdown the tests use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace spelvane {

struct HeapBlock {
    HeapBlock* next_block;    // null for the last block
    std::int32_t bytes_free;  // bytes of this block's data area not yet handed out
};

struct Heap {
    HeapBlock* first_block;    // lies in the same allocation as the Heap, right behind it
    HeapBlock* current_block;  // the last block; every piece is carved from it
    std::int32_t block_size;   // data area of a normal block, a multiple of heap_unit
    unsigned char* next_free;  // first byte of the current block not yet handed out
};

// Pieces start at multiples of this many bytes: the strictest alignment of what is carved.
inline constexpr std::int32_t heap_unit = static_cast<std::int32_t>(alignof(void*));

// The size rounded up to a multiple of heap_unit; a negative size counts as 0.
std::int32_t heap_round(std::int32_t size);

// A new heap whose blocks hold the block size rounded up; null when memory runs out.
Heap* heap_create(std::int32_t block_size);
// A piece of `size` bytes (not cleared), or null when a block was needed and none could be
// had; the heap then stays as it was. A request larger than the block size gets a block of
// its own.
void* heap_allocate(Heap* heap, std::int32_t size);
// heap_allocate for a piece that fits into the current block (`size` from 0 to its
// bytes_free): it never opens a block and never fails.
inline void* heap_take(Heap* heap, std::int32_t size) {
    const std::int32_t rounded = (size + heap_unit - 1) & ~(heap_unit - 1);
    void* const piece = heap->next_free;
    heap->next_free += rounded;
    heap->current_block->bytes_free -= rounded;
    return piece;
}
// Shortens or lengthens the piece handed out last, in place.
void heap_resize(Heap* heap, void* piece, std::int32_t size);
// Releases the heap and every piece carved from it; null is ignored.
void heap_delete(Heap* heap);

// Short-lived memory straight from the system allocator, for arrays that a heap cannot give
// back; null when memory runs out.
void* heap_obtain(std::size_t size);
void heap_release(void* memory);
// heap_obtain for memory that is all zero; released with heap_release.
void* heap_obtain_cleared(std::size_t size);

// Tests only: the n-th system allocation from now on fails (1 = the next one); 0 switches the
// countdown off. Counts every allocation of heap_create, heap_allocate, heap_obtain and
// heap_obtain_cleared.
void heap_fail_allocation(int n);
// Tests only: 1 while the countdown is set and has not fired yet, so that a fault loop knows
// when an operation has run out of allocations to fail; else 0.
int heap_failure_pending();

}  // namespace spelvane
