// The marks of byte sets against a plain loop over the bytes: every byte value, every
// category of a category table (active characters among them), every length of the last
// block, every instruction set that this processor has, and the search for the next mark.
#include "masks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace spelvane;

namespace {

// The marks as a loop over the bytes and the sets themselves gives them.
std::vector<std::uint64_t> marks_by_loop(const std::vector<ByteSet>& sets,
                                         const unsigned char* bytes, std::size_t size) {
    const std::size_t row = (size + 63) / 64;
    std::vector<std::uint64_t> out(row * sets.size(), 0);
    for (std::size_t i = 0; i < size; ++i) {
        for (std::size_t s = 0; s < sets.size(); ++s) {
            if (byteset_has(sets[s], bytes[i]))
                out[s * row + i / 64] |= std::uint64_t{1} << (i % 64);
        }
    }
    return out;
}

std::vector<std::uint64_t> marks_of(const MaskTables& t, const unsigned char* bytes,
                                    std::size_t size, bool plain) {
    // A word more than needed behind each set's row, which must stay untouched.
    const std::size_t row = (size + 63) / 64;
    const auto sets = static_cast<std::size_t>(t.sets);
    std::vector<std::uint64_t> out((row + 1) * sets, 0x5a5a5a5a5a5a5a5au);
    (plain ? masks_mark_plain : masks_mark)(t, bytes, size, out.data(), row + 1);
    std::vector<std::uint64_t> marks;
    for (std::size_t s = 0; s < sets; ++s) {
        EXPECT_EQ(out[s * (row + 1) + row], 0x5a5a5a5a5a5a5a5au) << "a word behind the row";
        marks.insert(marks.end(), out.begin() + static_cast<std::ptrdiff_t>(s * (row + 1)),
                     out.begin() + static_cast<std::ptrdiff_t>(s * (row + 1) + row));
    }
    return marks;
}

// A category table with every category given to some bytes, as an info file could make it:
// defaults, then random bytes moved to random categories (active among them).
std::vector<CatcodeEntry> table_for(std::uint32_t seed) {
    std::vector<CatcodeEntry> table(256);
    for (std::size_t c = 0; c < 256; ++c) {
        table[c] = {Catcode::other, static_cast<unsigned char>(c)};
        if (c < 32) table[c].catcode = Catcode::ignored;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) table[c].catcode = Catcode::letter;
    }
    table[0].catcode = Catcode::end_of_file;
    table['\\'].catcode = Catcode::escape;
    table['{'].catcode = Catcode::begingroup;
    table['}'].catcode = Catcode::endgroup;
    table['$'].catcode = Catcode::mathshift;
    table['&'].catcode = Catcode::alignmenttab;
    table['\n'].catcode = Catcode::endofline;
    table[' '].catcode = Catcode::space;
    table['\t'].catcode = Catcode::space;
    table['%'].catcode = Catcode::comment;
    std::mt19937 random(seed);
    for (int n = 0; n < 60 && seed != 0; ++n) {
        const auto c = static_cast<std::size_t>(1 + random() % 255);
        table[c].catcode = static_cast<Catcode>(random() % 12);  // never end_of_file
    }
    return table;
}

// Every byte value in random order, a few times over, with runs of letters between.
std::vector<unsigned char> text_for(std::uint32_t seed) {
    std::vector<unsigned char> text;
    std::mt19937 random(seed);
    for (int round = 0; round < 3; ++round) {
        std::vector<unsigned char> all(256);
        for (std::size_t c = 0; c < 256; ++c) all[c] = static_cast<unsigned char>(c);
        std::shuffle(all.begin(), all.end(), random);
        for (const unsigned char c : all) {
            text.push_back(c);
            for (auto run = random() % 4; run > 0; --run)
                text.push_back(static_cast<unsigned char>('a' + random() % 26));
        }
    }
    return text;
}

// Runs the check once for each instruction set that this processor has and Highway compiled.
template <class Check>
void on_every_target(Check check) {
    for (int n = 0; n < masks_target_count(); ++n) {
        SCOPED_TRACE(masks_choose_target(n));
        check();
    }
    masks_choose_target(-1);
}

}  // namespace

// Every category of several tables as a set of its own, and all four sets of a pass at once,
// on texts of every byte value, cut at every length around a block's end and from every
// start in a block.
TEST(Masks, MarksEveryByteOfEveryCategoryAsAPlainLoopDoes) {
    on_every_target([] {
        for (std::uint32_t seed = 0; seed < 4; ++seed) {
            SCOPED_TRACE(seed);
            const std::vector<CatcodeEntry> table = table_for(seed);
            const std::vector<unsigned char> text = text_for(seed + 100);
            std::vector<std::vector<ByteSet>> passes;
            for (int c = 0; c <= static_cast<int>(Catcode::end_of_file); ++c)
                passes.push_back({masks_of_categories(table.data(), 1u << c)});
            passes.push_back({masks_of_categories(table.data(), category_bit(Catcode::letter)),
                              masks_of_categories(table.data(), ~category_bit(Catcode::letter)),
                              masks_of_categories(table.data(), category_bit(Catcode::active) |
                                                                    category_bit(Catcode::escape)),
                              ByteSet{{~0ull, ~0ull, 0, 0}}});  // the bytes below 0x80
            for (const std::vector<ByteSet>& sets : passes) {
                MaskTables t;
                masks_prepare(&t, sets.data(), static_cast<int>(sets.size()));
                for (const std::size_t start : {0u, 1u, 13u, 63u}) {
                    for (std::size_t size = 0; size <= 200 && start + size <= text.size(); ++size) {
                        const unsigned char* p = text.data() + start;
                        const auto expected = marks_by_loop(sets, p, size);
                        ASSERT_EQ(marks_of(t, p, size, false), expected) << start << " " << size;
                        ASSERT_EQ(marks_of(t, p, size, true), expected) << start << " " << size;
                    }
                }
                const auto whole = marks_by_loop(sets, text.data(), text.size());
                EXPECT_EQ(marks_of(t, text.data(), text.size(), false), whole);
            }
        }
    });
}

// A set of one byte value, for each of the 256: the shuffles find each row and bit.
TEST(Masks, EachByteValueAloneIsFoundWhereverItStands) {
    on_every_target([] {
        std::vector<unsigned char> text(256);
        for (std::size_t c = 0; c < 256; ++c) text[c] = static_cast<unsigned char>(255 - c);
        for (int c = 0; c < 256; ++c) {
            ByteSet one{};
            byteset_add(&one, static_cast<unsigned char>(c));
            MaskTables t;
            masks_prepare(&t, &one, 1);
            std::vector<std::uint64_t> expected(4, 0);
            expected[static_cast<std::size_t>(255 - c) / 64] = std::uint64_t{1} << ((255 - c) % 64);
            ASSERT_EQ(marks_of(t, text.data(), text.size(), false), expected) << c;
        }
    });
}

// The next mark of a set from any position, with or without a limit within the marks.
TEST(Masks, TheNextMarkIsTheFirstMarkedByteFromThePosition) {
    std::string text(300, 'a');
    for (const std::size_t at : {0u, 31u, 32u, 33u, 63u, 64u, 65u, 127u, 128u, 299u})
        text[at] = '%';
    ByteSet percent{};
    byteset_add(&percent, '%');
    MaskTables t;
    masks_prepare(&t, &percent, 1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const auto marks = marks_of(t, bytes, text.size(), false);
    for (std::size_t limit : {text.size(), std::size_t{64}, std::size_t{100}}) {
        for (std::size_t from = 0; from <= limit; ++from) {
            std::size_t expected = from;
            while (expected < limit && text[expected] != '%') ++expected;
            ASSERT_EQ(masks_next(marks.data(), from, limit), expected) << from << " " << limit;
        }
    }
}
