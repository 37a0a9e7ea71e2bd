// The scanner's first stage alone: the marks of one to four byte sets of the default category
// table over a megabyte of TeX text (the corpus file named by SPELVANE_MASKS_TEXT, else a
// generated one), with the vector code that this processor gets and with the plain loop; and,
// for scale, a loop that asks the category table for every byte, as a mode without the marks
// does. Each reports bytes per second; the label names the instruction set.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "masks.h"

namespace {

using namespace spelvane;

constexpr std::size_t text_size = 1 << 20;

// The default categories of the scanner, as an info file without entries leaves them.
std::vector<CatcodeEntry> default_table() {
    std::vector<CatcodeEntry> table(256);
    for (std::size_t c = 0; c < 256; ++c) {
        table[c] = {c < 32 ? Catcode::ignored : Catcode::other, static_cast<unsigned char>(c)};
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
    return table;
}

std::vector<unsigned char> the_text() {
    std::vector<unsigned char> text;
    if (const char* name = std::getenv("SPELVANE_MASKS_TEXT")) {
        if (std::FILE* f = std::fopen(name, "rb")) {
            text.resize(text_size);
            text.resize(std::fread(text.data(), 1, text_size, f));
            std::fclose(f);
        }
    }
    if (!text.empty()) return text;
    // Words of two to ten letters between blanks, commands, braces, full stops and lines.
    std::mt19937 random(11);
    const char* const between[] = {" ", " ", " ", " ", ", ", ". ", "\n", " \\emph{", "} ", "$x$ "};
    while (text.size() < text_size) {
        for (auto n = 2 + random() % 9; n > 0; --n)
            text.push_back(static_cast<unsigned char>('a' + random() % 26));
        for (const char* p = between[random() % 10]; *p != 0; ++p)
            text.push_back(static_cast<unsigned char>(*p));
    }
    text.resize(text_size);
    return text;
}

const std::vector<unsigned char>& text() {
    static const std::vector<unsigned char> t = the_text();
    return t;
}

// The sets of a pass: what ends a run of letters, a comment, a passage, and the bytes from
// 0x80 on.
MaskTables tables_of(int count) {
    const std::vector<CatcodeEntry> table = default_table();
    const ByteSet sets[mask_most_sets] = {
        masks_of_categories(table.data(), ~category_bit(Catcode::letter)),
        masks_of_categories(table.data(),
                            category_bit(Catcode::endofline) | category_bit(Catcode::end_of_file)),
        masks_of_categories(table.data(),
                            category_bit(Catcode::escape) | category_bit(Catcode::end_of_file)),
        ByteSet{{0, 0, ~0ull, ~0ull}},
    };
    MaskTables t;
    masks_prepare(&t, sets, count);
    return t;
}

void mark(benchmark::State& state, bool plain) {
    const auto& bytes = text();
    const MaskTables t = tables_of(static_cast<int>(state.range(0)));
    const std::size_t row = (bytes.size() + 63) / 64;
    std::vector<std::uint64_t> out(row * static_cast<std::size_t>(t.sets));
    for (auto _ : state) {
        (plain ? masks_mark_plain : masks_mark)(t, bytes.data(), bytes.size(), out.data(), row);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
    state.SetLabel(plain ? "plain" : masks_target());
}

void Mark(benchmark::State& state) { mark(state, false); }
void MarkPlain(benchmark::State& state) { mark(state, true); }

// The runs of letters found from the marks against a look-up of every byte in the table.
void RunsFromMarks(benchmark::State& state) {
    const auto& bytes = text();
    const MaskTables t = tables_of(1);
    std::vector<std::uint64_t> out((bytes.size() + 63) / 64);
    for (auto _ : state) {
        masks_mark(t, bytes.data(), bytes.size(), out.data(), out.size());
        std::size_t runs = 0;
        for (std::size_t at = 0; at < bytes.size(); ++runs)
            at = masks_next(out.data(), at, bytes.size()) + 1;
        benchmark::DoNotOptimize(runs);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void RunsByteByByte(benchmark::State& state) {
    const auto& bytes = text();
    const std::vector<CatcodeEntry> table = default_table();
    for (auto _ : state) {
        std::size_t runs = 0;
        for (std::size_t at = 0; at < bytes.size(); ++runs) {
            while (at < bytes.size() && table[bytes[at]].catcode == Catcode::letter) ++at;
            ++at;
        }
        benchmark::DoNotOptimize(runs);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

BENCHMARK(Mark)->DenseRange(1, mask_most_sets);
BENCHMARK(MarkPlain)->DenseRange(1, mask_most_sets);
BENCHMARK(RunsFromMarks);
BENCHMARK(RunsByteByByte);

}  // namespace

BENCHMARK_MAIN();
