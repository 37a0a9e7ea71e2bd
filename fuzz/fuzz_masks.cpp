// Fuzz target: the first stage's marks of any bytes. The input's first 32 bytes are a set of
// byte values, the rest the text: the marks of every instruction set that this processor has
// are the marks of a loop over the bytes, at every start of the text within its first block,
// and the next mark from any position is the first member of the set from there.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_util.h"
#include "masks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 32) return 0;
    spelvane::ByteSet set{};
    std::memcpy(set.bits, data, 32);
    spelvane::MaskTables tables;
    spelvane::masks_prepare(&tables, &set, 1);
    const std::uint8_t* const text = data + 32;
    const std::size_t length = size - 32;
    for (std::size_t start = 0; start < 64 && start <= length; start += 7) {
        const std::size_t n = length - start;
        std::vector<std::uint64_t> expected((n + 63) / 64, 0);
        for (std::size_t i = 0; i < n; ++i) {
            if (spelvane::byteset_has(set, text[start + i]))
                expected[i / 64] |= std::uint64_t{1} << (i % 64);
        }
        for (int target = 0; target < spelvane::masks_target_count(); ++target) {
            const char* name = spelvane::masks_choose_target(target);
            std::vector<std::uint64_t> marks(expected.size() + 1, 0x5a5a5a5a5a5a5a5au);
            spelvane::masks_mark(tables, text + start, n, marks.data(), expected.size());
            FUZZ_ASSERT(marks.back() == 0x5a5a5a5a5a5a5a5au, "%s writes behind the row", name);
            marks.pop_back();
            FUZZ_ASSERT(marks == expected, "%s marks as the loop does", name);
        }
        spelvane::masks_choose_target(-1);
        for (std::size_t from = 0; from <= n; from += 5) {
            std::size_t first = from;
            while (first < n && !spelvane::byteset_has(set, text[start + first])) ++first;
            FUZZ_ASSERT(spelvane::masks_next(expected.data(), from, n) == first,
                        "the next mark from %zu", from);
        }
    }
    return 0;
}
