// The first stage of the scanner's reading: a pass over the text's buffer that marks, 64 bytes
// at a time, the bytes that belong to each of a few sets of byte values (made from the
// category table: the bytes that end a run of letters, a comment, a passage), so that a mode
// jumps from one marked byte to the next instead of asking every byte. Vector code chosen at
// run time for the processor, with a plain loop that gives the same marks everywhere.
#pragma once

#include <cstddef>
#include <cstdint>

#include "parse.h"

namespace spelvane {

// A block of the buffer: its marks of one set are one 64-bit word, bit i for its byte i.
inline constexpr std::size_t mask_block = 64;
// The most sets that one pass marks.
inline constexpr int mask_most_sets = 6;

// A set of byte values: bit c of the 256 for the byte c.
struct ByteSet {
    std::uint64_t bits[4];
};

inline bool byteset_has(const ByteSet& s, unsigned char c) {
    return ((s.bits[c >> 6] >> (c & 63)) & 1) != 0;
}
inline void byteset_add(ByteSet* s, unsigned char c) {
    s->bits[c >> 6] |= std::uint64_t{1} << (c & 63);
}

// The bytes whose category in the table is one of `categories` (bit n for the category
// numbered n).
ByteSet masks_of_categories(const CatcodeEntry* table, std::uint32_t categories);
inline constexpr std::uint32_t category_bit(Catcode c) {
    return std::uint32_t{1} << static_cast<std::int32_t>(c);
}

// The sets of one pass, as the vector code asks them: for each set the rows of its table of
// 16 by 16 bits, indexed by a byte's low four bits, where bit h of row l tells whether the byte
// 16h + l is in the set, for the bytes below 0x80 (h < 8) and from 0x80 on (h - 8).
struct MaskTables {
    int sets;
    alignas(16) unsigned char below[mask_most_sets][16];
    alignas(16) unsigned char above[mask_most_sets][16];
};

// Prepares the sets (at most mask_most_sets of them) for masks_mark.
void masks_prepare(MaskTables* tables, const ByteSet* sets, int count);

// Marks the bytes in blocks of 64: for set s and block b, out[s * stride + b] gets bit i set
// when byte 64 b + i of `bytes` is in set s. The last block may be shorter: no byte from `size`
// on is read, and their bits are 0. Each set's row holds `stride` words, at least
// (size + 63) / 64; the words behind the blocks are left as they are.
void masks_mark(const MaskTables& tables, const unsigned char* bytes, std::size_t size,
                std::uint64_t* out, std::size_t stride);
// The same marks from a plain loop over the bytes: what the tests compare with.
void masks_mark_plain(const MaskTables& tables, const unsigned char* bytes, std::size_t size,
                      std::uint64_t* out, std::size_t stride);

// The name of the instruction set that masks_mark uses on this processor ("AVX2", "NEON",
// "SCALAR" for the code without vectors).
const char* masks_target();
// Tests: the number of instruction sets compiled in that this processor has (the last one
// every processor of the kind has), and the choice of the n-th of them, best first, for
// masks_mark; a number out of range chooses the best again. Gives the name of the one chosen.
int masks_target_count();
const char* masks_choose_target(int n);

// The position of the first marked byte at or after `from` in one set's row of marks;
// `limit` when there is none before it. The row covers the bytes up to `limit`.
inline std::size_t masks_next(const std::uint64_t* row, std::size_t from, std::size_t limit) {
    if (from >= limit) return limit;
    std::size_t block = from / mask_block;
    // Most searches end in the block they begin in.
    if (const std::uint64_t word = row[block] >> (from % mask_block); word != 0) {
        const std::size_t at = from + static_cast<std::size_t>(__builtin_ctzll(word));
        return at < limit ? at : limit;
    }
    const std::size_t last = (limit + mask_block - 1) / mask_block;
    for (++block; block < last; ++block) {
        if (const std::uint64_t word = row[block]; word != 0) {
            const std::size_t at =
                block * mask_block + static_cast<std::size_t>(__builtin_ctzll(word));
            return at < limit ? at : limit;
        }
    }
    return limit;
}

}  // namespace spelvane
