// The marks of byte sets, 64 bytes at a time: Highway compiles the pass once for each
// instruction set it knows, and the first call picks the best one that the processor has.
// Each byte is looked up in its set's 16 by 16 bit table with byte shuffles: its low four bits
// choose the row, its high four bits the bit in it. Only Highway's headers are used: its
// library measures a timer when it is loaded, which costs every run milliseconds, so the
// choice is made here, from the processor's own feature flags.
#define HWY_IS_DEBUG_BUILD 0  // no assertions of Highway's own, which live in its library
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "masks.cpp"
#include "masks.h"

#include <hwy/foreach_target.h>  // includes this file once for each target
#include <hwy/highway.h>

#include <bit>
#include <cstring>
#if HWY_ARCH_X86
#include <cpuid.h>
#endif

#ifndef SPELVANE_MASKS_PLAIN
#define SPELVANE_MASKS_PLAIN
namespace spelvane {
namespace {

// The marks byte by byte from the same tables: the reference, and the code of a target whose
// vectors hold a single byte.
void mark_plain(const MaskTables& tables, const unsigned char* bytes, std::size_t size,
                std::uint64_t* out, std::size_t stride) {
    const auto sets = static_cast<std::size_t>(tables.sets);
    for (std::size_t block = 0; block * mask_block < size; ++block) {
        for (std::size_t s = 0; s < sets; ++s) {
            std::uint64_t word = 0;
            for (std::size_t i = 0; i < mask_block && block * mask_block + i < size; ++i) {
                const unsigned char c = bytes[block * mask_block + i];
                const auto& rows = c < 0x80 ? tables.below[s] : tables.above[s];
                if (((rows[c & 15] >> ((c >> 4) & 7)) & 1) != 0) word |= std::uint64_t{1} << i;
            }
            out[s * stride + block] = word;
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
void Mark(const MaskTables& t, const unsigned char* bytes, std::size_t size, std::uint64_t* out,
          std::size_t stride) {
    mark_plain(t, bytes, size, out, stride);
}
#else
alignas(16) constexpr std::uint8_t bit_of_high[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                      1, 2, 4, 8, 16, 32, 64, 128};

// Whether each byte of v is in the set of the two rows: a byte below 0x80 finds its row in
// `below`, one from 0x80 on in `above` (the other look-up gives 0 for it, as an index with
// its top bit set does), and its high four bits choose the bit of the row.
template <class D, class V>
HWY_INLINE auto marked_in(D d, V v, V below, V above) {
    const auto index = hn::And(v, hn::Set(d, std::uint8_t{0x8f}));
    const auto row =
        hn::Or(hn::TableLookupBytesOr0(below, index),
               hn::TableLookupBytesOr0(above, hn::Xor(index, hn::Set(d, std::uint8_t{0x80}))));
    const auto bit = hn::TableLookupBytes(hn::LoadDup128(d, bit_of_high), hn::ShiftRight<4>(v));
    return hn::TestBit(row, bit);
}

// The bits of lane i are bit i % 8 of byte i / 8: the bytes in the order of a little-endian
// word.
HWY_INLINE std::uint64_t word_of(const std::uint8_t* bits) {
    std::uint64_t word;
    std::memcpy(&word, bits, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// One block of 64 bytes, all readable.
HWY_INLINE void mark_block(const MaskTables& t, const unsigned char* bytes, std::uint64_t* out,
                           std::size_t stride) {
    const hn::CappedTag<std::uint8_t, mask_block> d;
    const std::size_t lanes = hn::Lanes(d);
    std::uint8_t bits[mask_most_sets][mask_block / 8] = {};
    for (std::size_t at = 0; at < mask_block; at += lanes) {
        const auto v = hn::LoadU(d, bytes + at);
        for (int s = 0; s < t.sets; ++s) {
            const auto marked =
                marked_in(d, v, hn::LoadDup128(d, t.below[s]), hn::LoadDup128(d, t.above[s]));
            hn::StoreMaskBits(d, marked, bits[s] + at / 8);
        }
    }
    for (int s = 0; s < t.sets; ++s) out[static_cast<std::size_t>(s) * stride] = word_of(bits[s]);
}

// Blocks of a single set, whose rows stay in registers from block to block.
HWY_INLINE void mark_one_set(const MaskTables& t, const unsigned char* bytes, std::size_t blocks,
                             std::uint64_t* out) {
    const hn::CappedTag<std::uint8_t, mask_block> d;
    const std::size_t lanes = hn::Lanes(d);
    const auto below = hn::LoadDup128(d, t.below[0]);
    const auto above = hn::LoadDup128(d, t.above[0]);
    for (std::size_t b = 0; b < blocks; ++b, bytes += mask_block) {
        std::uint8_t bits[mask_block / 8];
        for (std::size_t at = 0; at < mask_block; at += lanes)
            hn::StoreMaskBits(d, marked_in(d, hn::LoadU(d, bytes + at), below, above),
                              bits + at / 8);
        out[b] = word_of(bits);
    }
}

void Mark(const MaskTables& t, const unsigned char* bytes, std::size_t size, std::uint64_t* out,
          std::size_t stride) {
    const auto sets = static_cast<std::size_t>(t.sets);
    std::size_t at = 0;
    if (sets == 1) {
        mark_one_set(t, bytes, size / mask_block, out);
        at = size - size % mask_block;
        out += at / mask_block;
    }
    for (; size - at >= mask_block; at += mask_block, ++out) mark_block(t, bytes + at, out, stride);
    if (at == size) return;
    // The last bytes through a copy, so that nothing beyond them is read; their bits beyond
    // the end are cleared, whatever the zeros of the copy are.
    unsigned char tail[mask_block] = {};
    std::memcpy(tail, bytes + at, size - at);
    mark_block(t, tail, out, stride);
    const std::uint64_t kept = (std::uint64_t{1} << (size - at)) - 1;
    for (std::size_t s = 0; s < sets; ++s) out[s * stride] &= kept;
}
#endif

// NOLINTNEXTLINE(google-readability-namespace-comments)
}  // namespace HWY_NAMESPACE
}  // namespace spelvane
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace spelvane {
namespace {

using MarkFunction = void (*)(const MaskTables&, const unsigned char*, std::size_t, std::uint64_t*,
                              std::size_t);
struct Target {
    MarkFunction mark;
    const char* name;
};

// The instruction sets compiled in that this processor has, best first; the last is the one
// that every processor of the build's kind has.
struct Targets {
    Target each[8];
    int count;
};

#if HWY_ARCH_X86
// Not every compiler's __builtin_cpu_supports knows it.
bool has_f16c() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(1, &a, &b, &c, &d) != 0 && (c & bit_F16C) != 0;
}
#endif

Targets usable_targets() {
    Targets t{};
#if HWY_ARCH_X86
    __builtin_cpu_init();
    // The features that Highway compiles each target with.
    const bool ssse3 = __builtin_cpu_supports("ssse3");
    const bool sse4 = ssse3 && __builtin_cpu_supports("sse4.1") &&
                      __builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("pclmul") &&
                      __builtin_cpu_supports("aes");
    const bool avx2 = sse4 && __builtin_cpu_supports("avx") && __builtin_cpu_supports("avx2") &&
                      __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
                      __builtin_cpu_supports("fma") && has_f16c();
    const bool avx3 = avx2 && __builtin_cpu_supports("avx512f") &&
                      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
                      __builtin_cpu_supports("avx512bw");
#if HWY_TARGETS & HWY_AVX3
    if (avx3) t.each[t.count++] = {N_AVX3::Mark, "AVX3"};
#endif
#if HWY_TARGETS & HWY_AVX2
    if (avx2) t.each[t.count++] = {N_AVX2::Mark, "AVX2"};
#endif
#if HWY_TARGETS & HWY_SSE4
    if (sse4) t.each[t.count++] = {N_SSE4::Mark, "SSE4"};
#endif
#if HWY_TARGETS & HWY_SSSE3
    if (ssse3) t.each[t.count++] = {N_SSSE3::Mark, "SSSE3"};
#endif
    (void)avx3;
    (void)avx2;
    (void)sse4;
#endif
    t.each[t.count++] = {HWY_STATIC_DISPATCH(Mark), hwy::TargetName(HWY_STATIC_TARGET)};
    return t;
}

const Targets& targets() {
    static const Targets t = usable_targets();
    return t;
}

// The target in use: the best, unless a test chose another.
const Target* chosen = nullptr;

const Target& in_use() {
    if (chosen == nullptr) chosen = &targets().each[0];
    return *chosen;
}

}  // namespace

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
                std::uint64_t* out, std::size_t stride) {
    if (tables.sets == 0) return;
    in_use().mark(tables, bytes, size, out, stride);
}

void masks_mark_plain(const MaskTables& tables, const unsigned char* bytes, std::size_t size,
                      std::uint64_t* out, std::size_t stride) {
    mark_plain(tables, bytes, size, out, stride);
}

const char* masks_target() { return in_use().name; }

int masks_target_count() { return targets().count; }

const char* masks_choose_target(int n) {
    chosen = n >= 0 && n < targets().count ? &targets().each[n] : nullptr;
    return in_use().name;
}

}  // namespace spelvane
#endif  // HWY_ONCE
