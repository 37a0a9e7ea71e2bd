// The plainest loop that a check could be, for bench/compare.sh to set beside `wc -w` and the
// checker: the text read whole, split into runs of the letters of the info file's category
// table, and every run of two letters or more hashed with the word list module's key, as the
// check run hashes every word it asks about. Nothing is looked up, checked or reported. It
// prints the number of words and a sum of their hashes, so that none of the work can be left
// out by the compiler.
//
// Usage: split_floor INFOFILE TEXTFILE
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "library.h"
#include "parse.h"
#include "scanner.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: split_floor INFOFILE TEXTFILE\n");
        return 2;
    }
    std::FILE* info = std::fopen(argv[1], "rb");
    std::FILE* text = std::fopen(argv[2], "rb");
    if (info == nullptr || text == nullptr) {
        std::fprintf(stderr, "split_floor: cannot open %s\n", info == nullptr ? argv[1] : argv[2]);
        return 2;
    }
    // The info file sets the category table up exactly as for a check run.
    std::unique_ptr<spelvane::Scanner, spelvane::ScannerRelease> scanner(
        spelvane::scanner_create());
    if (scanner == nullptr || spelvane::parser_init(*scanner, info, text, stdout) == 0) return 1;
    std::fclose(info);
    bool letter[256];
    for (std::size_t c = 0; c < 256; ++c)
        letter[c] = scanner->catcodes[c].catcode == spelvane::Catcode::letter;

    std::rewind(text);
    std::vector<char> all;
    char block[1 << 16];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, text)) > 0;)
        all.insert(all.end(), block, block + n);
    std::fclose(text);

    std::uint64_t words = 0;
    std::uint64_t hashes = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(all.data());
    const unsigned char* const end = p + all.size();
    while (p < end) {
        while (p < end && !letter[*p]) ++p;
        const unsigned char* const start = p;
        while (p < end && letter[*p]) ++p;
        const auto length = static_cast<std::size_t>(p - start);
        if (length < 2) continue;
        hashes += spelvane::library_key(reinterpret_cast<const char*>(start), length).hash;
        ++words;
    }
    scanner.reset();
    std::printf("%llu words, hash sum %llu\n", static_cast<unsigned long long>(words),
                static_cast<unsigned long long>(hashes));
    return 0;
}
