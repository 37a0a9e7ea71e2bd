// The marks of byte sets, 64 bytes at a time: Highway compiles the pass once for each
// instruction set it knows and picks the best one that the processor has when first called.
// Each byte is looked up in its set's 16 by 16 bit table with two byte shuffles: its low four
// bits choose the row, its high four bits the bit in it.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "masks.cpp"
#include "masks.h"

#include <hwy/foreach_target.h>  // includes this file once for each target
#include <hwy/highway.h>

#include <cstring>

#ifndef SPELVANE_MASKS_PLAIN
#define SPELVANE_MASKS_PLAIN
namespace spelvane {
namespace {

// The marks byte by byte from the same tables: the reference, and the code of a target whose
// vectors hold a single byte.
void mark_plain(const MaskTables& tables, const unsigned char* bytes, std::size_t size,
                std::uint64_t* out) {
    const auto sets = static_cast<std::size_t>(tables.sets);
    for (std::size_t block = 0; block * mask_block < size; ++block) {
        for (std::size_t s = 0; s < sets; ++s) {
            std::uint64_t word = 0;
            for (std::size_t i = 0; i < mask_block && block * mask_block + i < size; ++i) {
                const unsigned char c = bytes[block * mask_block + i];
                const auto& rows = c < 0x80 ? tables.below[s] : tables.above[s];
                if (((rows[c & 15] >> ((c >> 4) & 7)) & 1) != 0) word |= std::uint64_t{1} << i;
            }
            out[block * sets + s] = word;
        }
    }
}

}  // namespace
}  // namespace spelvane
#endif

HWY_BEFORE_NAMESPACE();
namespace spelvane {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_SCALAR
void Mark(const MaskTables& t, const unsigned char* bytes, std::size_t size, std::uint64_t* out) {
    mark_plain(t, bytes, size, out);
}
#else
// One block of 64 bytes, all readable.
HWY_INLINE void mark_block(const MaskTables& t, const unsigned char* bytes, std::uint64_t* out) {
    const hn::CappedTag<std::uint8_t, mask_block> d;
    const std::size_t lanes = hn::Lanes(d);
    alignas(16) static constexpr std::uint8_t bit_of_high[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                                 1, 2, 4, 8, 16, 32, 64, 128};
    const auto bit_table = hn::LoadDup128(d, bit_of_high);
    const auto low_bits = hn::Set(d, std::uint8_t{0x0f});
    const auto top = hn::Set(d, std::uint8_t{0x80});
    std::uint8_t bits[mask_most_sets][mask_block / 8] = {};
    for (std::size_t at = 0; at < mask_block; at += lanes) {
        const auto v = hn::LoadU(d, bytes + at);
        const auto row = hn::And(v, low_bits);
        const auto bit = hn::TableLookupBytes(bit_table, hn::ShiftRight<4>(v));
        const auto above = hn::TestBit(v, top);
        for (int s = 0; s < t.sets; ++s) {
            const auto in_below = hn::TableLookupBytes(hn::LoadDup128(d, t.below[s]), row);
            const auto in_above = hn::TableLookupBytes(hn::LoadDup128(d, t.above[s]), row);
            const auto marked = hn::TestBit(hn::IfThenElse(above, in_above, in_below), bit);
            hn::StoreMaskBits(d, marked, bits[s] + at / 8);
        }
    }
    for (int s = 0; s < t.sets; ++s) {
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < mask_block / 8; ++i)
            word |= std::uint64_t{bits[s][i]} << (8 * i);
        out[s] = word;
    }
}

void Mark(const MaskTables& t, const unsigned char* bytes, std::size_t size, std::uint64_t* out) {
    const auto sets = static_cast<std::size_t>(t.sets);
    std::size_t at = 0;
    for (; size - at >= mask_block; at += mask_block, out += sets) mark_block(t, bytes + at, out);
    if (at == size) return;
    // The last bytes through a copy, so that nothing beyond them is read; their bits beyond
    // the end are cleared, whatever the zeros of the copy are.
    unsigned char tail[mask_block] = {};
    std::memcpy(tail, bytes + at, size - at);
    mark_block(t, tail, out);
    const std::uint64_t kept = (std::uint64_t{1} << (size - at)) - 1;
    for (std::size_t s = 0; s < sets; ++s) out[s] &= kept;
}
#endif

// NOLINTNEXTLINE(google-readability-namespace-comments)
}  // namespace HWY_NAMESPACE
}  // namespace spelvane
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace spelvane {

HWY_EXPORT(Mark);

ByteSet masks_of_categories(const CatcodeEntry* table, std::uint32_t categories) {
    ByteSet set{};
    for (int c = 0; c < 256; ++c) {
        if ((categories & category_bit(table[c].catcode)) != 0)
            byteset_add(&set, static_cast<unsigned char>(c));
    }
    return set;
}

void masks_prepare(MaskTables* tables, const ByteSet* sets, int count) {
    *tables = MaskTables{};
    tables->sets = count < mask_most_sets ? count : mask_most_sets;
    for (int s = 0; s < tables->sets; ++s) {
        for (int c = 0; c < 256; ++c) {
            if (!byteset_has(sets[s], static_cast<unsigned char>(c))) continue;
            const int high = c >> 4;
            auto& rows = high < 8 ? tables->below[s] : tables->above[s];
            rows[c & 15] = static_cast<unsigned char>(rows[c & 15] | 1u << (high & 7));
        }
    }
}

void masks_mark(const MaskTables& tables, const unsigned char* bytes, std::size_t size,
                std::uint64_t* out) {
    if (tables.sets == 0) return;
    HWY_DYNAMIC_DISPATCH(Mark)(tables, bytes, size, out);
}

void masks_mark_plain(const MaskTables& tables, const unsigned char* bytes, std::size_t size,
                      std::uint64_t* out) {
    mark_plain(tables, bytes, size, out);
}

const char* masks_target() {
    // The target that the dispatch picks: the best of those compiled that the processor has.
    const std::int64_t usable = hwy::SupportedTargets() & HWY_TARGETS;
    return hwy::TargetName(usable & -usable);
}

}  // namespace spelvane
#endif  // HWY_ONCE
