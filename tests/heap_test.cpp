/*
 * Checks a heap that carves pieces one after another from a chain of blocks and gives them back
 * only all together, in heap_delete. The tests read its fields directly: next_free and bytes_free
 * must move in step within current_block, and a request that does not fit there links a new block
 * behind it. Out-of-memory paths are reached with heap_fail_allocation, which arms a countdown
 * over the system allocations. That countdown lives outside any heap, so a test that arms it must
 * let it fire or set it back to 0 before it ends.
 */
#include "heap.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace spelvane;

namespace {

// Signed distance in bytes from a to b. Going through unsigned char lets it measure between pieces
// and also from a Heap to a piece.
std::intptr_t offset(const void* a, const void* b) {
    return reinterpret_cast<const unsigned char*>(b) - reinterpret_cast<const unsigned char*>(a);
}

}  // namespace

TEST(Heap, BlockSizeIsRoundedUpToTheUnit) {
    // 10 bytes come to two units only if a unit has 5 to 9 bytes. A wanted size of 0 is allowed
    // and gives a heap whose first block has no room.
    struct Case { std::int32_t wanted, block_size; };
    const Case cases[] = {
        {30000, 30000}, {10, 2 * heap_unit}, {1, heap_unit}, {0, 0}, {heap_unit, heap_unit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        Heap* heap = heap_create(c.wanted);
        ASSERT_NE(heap, nullptr);
        EXPECT_EQ(heap->block_size, c.block_size);
        EXPECT_EQ(heap->first_block, heap->current_block);
        EXPECT_EQ(heap->first_block->bytes_free, c.block_size);
        EXPECT_EQ(heap->first_block->next_block, nullptr);
        heap_delete(heap);
    }
}

TEST(Heap, PiecesAreRoundedAndAlignedForPointers) {
    Heap* heap = heap_create(500);
    void* a = heap_allocate(heap, 1);
    void* b = heap_allocate(heap, 1);
    void* c = heap_allocate(heap, heap_unit + 1);
    // A request of 0 returns the free pointer without moving it, so the next real piece will start
    // at this same address.
    void* d = heap_allocate(heap, 0);
    void* e = heap_allocate(heap, 0);
    EXPECT_EQ(offset(a, b), heap_unit);
    EXPECT_EQ(offset(b, c), heap_unit);
    EXPECT_EQ(offset(c, d), 2 * heap_unit);
    EXPECT_EQ(d, e);  // a request of 0 bytes consumes nothing
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % alignof(void*), 0u);
    // The requests take 1, 1, 2 and twice 0 units, 4 in all.
    EXPECT_EQ(heap->current_block->bytes_free, heap_round(500) - 4 * heap_unit);
    heap_delete(heap);
}

// The boundary case: a request that uses up exactly what is left must not open a new block. Only
// the byte after it does.
TEST(Heap, RequestEqualToTheRoomLeftIsServedFromTheCurrentBlock) {
    Heap* heap = heap_create(64);
    void* a = heap_allocate(heap, 64);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(heap->current_block, heap->first_block);
    EXPECT_EQ(heap->current_block->bytes_free, 0);
    void* b = heap_allocate(heap, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(heap->current_block, heap->first_block);
    EXPECT_EQ(heap->first_block->next_block, heap->current_block);
    heap_delete(heap);
}

// heap_take is compared with heap_allocate on two heaps of equal size, step by step. The sizes
// take 1, 0, 1, 2 and 3 units, together 7, which stay within the 64 bytes, so every piece fits as
// heap_take requires.
TEST(Heap, TakingAPieceThatFitsIsAllocatingIt) {
    Heap* allocated = heap_create(64);
    Heap* taken = heap_create(64);
    for (const std::int32_t size : {1, 0, heap_unit, heap_unit + 1, 3 * heap_unit - 1}) {
        SCOPED_TRACE(size);
        const void* a = heap_allocate(allocated, size);
        const void* t = heap_take(taken, size);
        // The heaps lie at different addresses, so positions are compared relative to each heap.
        // This relies on the first block lying at a fixed distance from its Heap.
        EXPECT_EQ(offset(allocated, a), offset(taken, t));
        EXPECT_EQ(allocated->next_free - static_cast<const unsigned char*>(a),
                  taken->next_free - static_cast<const unsigned char*>(t));
        EXPECT_EQ(allocated->current_block->bytes_free, taken->current_block->bytes_free);
    }
    heap_delete(allocated);
    heap_delete(taken);
}

// With units of 8 the block has 504 bytes and the first piece takes 304, leaving 200. The second
// piece needs a new block. The third, 104 bytes, would fit into the 200 but follows the second,
// which leaves 504 - 304 - 104 = 96.
TEST(Heap, RoomLeftInAnEarlierBlockIsNeverUsedAgain) {
    const std::int32_t block = heap_round(500);
    Heap* heap = heap_create(500);
    unsigned char* first = static_cast<unsigned char*>(heap_allocate(heap, 300));
    unsigned char* second = static_cast<unsigned char*>(heap_allocate(heap, 300));
    unsigned char* third = static_cast<unsigned char*>(heap_allocate(heap, 100));
    EXPECT_EQ(heap->first_block->bytes_free, block - heap_round(300));
    EXPECT_EQ(heap->first_block->next_block, heap->current_block);
    EXPECT_EQ(offset(second, third), heap_round(300));
    EXPECT_EQ(heap->current_block->bytes_free, block - heap_round(300) - heap_round(100));
    EXPECT_FALSE(second > first && second < first + block);
    heap_delete(heap);
}

TEST(Heap, RequestLargerThanABlockGetsABlockOfItsOwn) {
    Heap* heap = heap_create(100);
    auto* big = static_cast<unsigned char*>(heap_allocate(heap, 1000));
    ASSERT_NE(big, nullptr);
    for (int i = 0; i < 1000; ++i) big[i] = static_cast<unsigned char>(i);  // ASan checks
    // The special block is made to measure, so nothing is left over and the next small request
    // opens a block of the usual size.
    EXPECT_EQ(heap->current_block->bytes_free, 0);
    void* small = heap_allocate(heap, 8);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(heap->current_block->bytes_free, heap_round(100) - 8);
    heap_delete(heap);
}

// 40 of 64 bytes are taken, so another 40 needs a new block, and that allocation is made to fail.
// The heap must change nothing before it has the new block, or the 24 bytes still free would be
// lost.
TEST(Heap, FailedBlockLeavesTheHeapUsable) {
    Heap* heap = heap_create(64);
    ASSERT_NE(heap_allocate(heap, 40), nullptr);
    HeapBlock* const block = heap->current_block;
    unsigned char* const free_before = heap->next_free;
    heap_fail_allocation(1);
    EXPECT_EQ(heap_allocate(heap, 40), nullptr);
    EXPECT_EQ(heap->current_block, block);
    EXPECT_EQ(heap->next_free, free_before);
    EXPECT_EQ(heap_allocate(heap, 8), free_before);  // still fits into the current block
    EXPECT_NE(heap_allocate(heap, 40), nullptr);     // asks the system allocator again
    heap_delete(heap);
}

TEST(Heap, CreateFailsCleanlyWhenMemoryRunsOut) {
    heap_fail_allocation(1);
    EXPECT_EQ(heap_create(100), nullptr);
    // The countdown fires once and is then off, so the second attempt succeeds.
    Heap* heap = heap_create(100);
    EXPECT_NE(heap, nullptr);
    heap_delete(heap);
}

// Only the last piece can be resized this way, because the room behind it is still free. The piece
// keeps its address, and the larger size here, 200, still fits the block of 256.
TEST(Heap, ResizeMovesTheFreePointerOfTheLastPiece) {
    Heap* heap = heap_create(256);
    auto* piece = static_cast<unsigned char*>(heap_allocate(heap, 100));
    heap_resize(heap, piece, 10);
    EXPECT_EQ(heap->next_free, piece + heap_round(10));
    EXPECT_EQ(heap->current_block->bytes_free, heap_round(256) - heap_round(10));
    heap_resize(heap, piece, 200);
    EXPECT_EQ(heap->current_block->bytes_free, heap_round(256) - heap_round(200));
    EXPECT_EQ(heap_allocate(heap, 1), piece + heap_round(200));
    heap_delete(heap);
}

TEST(Heap, DeleteReleasesEveryBlockOfTheChain) {
    // LeakSanitizer in the sanitizer build reports any block left behind.
    Heap* heap = heap_create(16);
    // Counts the first block, which exists before any request. Each request fills a whole block,
    // so the later ones each add one.
    int blocks = 1;
    for (int i = 0; i < 1000; ++i) {
        HeapBlock* const before = heap->current_block;
        ASSERT_NE(heap_allocate(heap, 16), nullptr);
        if (heap->current_block != before) ++blocks;
    }
    int chain = 0;
    for (HeapBlock* b = heap->first_block; b != nullptr; b = b->next_block) ++chain;
    EXPECT_EQ(chain, blocks);
    heap_delete(heap);
}

TEST(Heap, TheCountdownTellsWhetherItHasFired) {
    // Holds only if the tests that ran before in this process left no countdown armed.
    EXPECT_EQ(heap_failure_pending(), 0);
    heap_fail_allocation(2);
    EXPECT_EQ(heap_failure_pending(), 1);
    // The heap and its first block together cost one system allocation, which is why the countdown
    // of 2 fires at the next new block.
    Heap* heap = heap_create(16);  // the first allocation succeeds
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(heap_failure_pending(), 1);
    unsigned char* const free_before = heap->next_free;
    EXPECT_EQ(heap_allocate(heap, 8), free_before);  // carved from the block, no allocation
    EXPECT_EQ(heap_failure_pending(), 1);
    EXPECT_EQ(heap_allocate(heap, 32), nullptr);  // the second fails
    EXPECT_EQ(heap_failure_pending(), 0);
    EXPECT_NE(heap_allocate(heap, 32), nullptr);  // and the countdown is off again
    heap_fail_allocation(5);
    // Setting 0 disarms a countdown that has not fired.
    heap_fail_allocation(0);
    EXPECT_EQ(heap_failure_pending(), 0);
    heap_delete(heap);
}
