// The scanner alone, for measuring it apart from the look-ups: the info file sets the scanner
// up as for a check run, next_word hands out every word of the text (an inclusion is passed
// over), and nothing is looked up or reported. It prints the number of words and a sum over
// their lengths, first bytes and positions.
//
// Usage: scan_words INFOFILE TEXTFILE [ROUNDS]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "parse.h"
#include "scanner.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: scan_words INFOFILE TEXTFILE [ROUNDS]\n");
        return 2;
    }
    const long rounds = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 1;
    std::uint64_t words = 0;
    std::uint64_t sum = 0;
    // The scanner's own report lines (punctuation, unclosed groups) go nowhere.
    std::FILE* sink = std::fopen("/dev/null", "wb");
    if (sink == nullptr) return 2;
    for (long r = 0; r < rounds; ++r) {
        std::FILE* info = std::fopen(argv[1], "rb");
        std::FILE* text = std::fopen(argv[2], "rb");
        if (info == nullptr || text == nullptr) {
            std::fprintf(stderr, "scan_words: cannot open %s\n",
                         info == nullptr ? argv[1] : argv[2]);
            return 2;
        }
        std::unique_ptr<spelvane::Scanner, spelvane::ScannerRelease> scanner(
            spelvane::scanner_create());
        if (scanner == nullptr || spelvane::parser_init(*scanner, info, text, sink) == 0) return 1;
        std::fclose(info);
        int new_sentence = 1;
        for (;;) {
            const char* word = spelvane::next_word(*scanner, &new_sentence);
            if (word == nullptr) {
                // An inclusion is passed over: the text goes on after it.
                if (spelvane::latex_inclusion(*scanner) == nullptr) break;
                spelvane::latex_inclusion_done(*scanner);
                continue;
            }
            ++words;
            // A cheap sum: the scan, not the sum, is measured.
            sum += static_cast<std::uint64_t>(scanner->zeilennummer) * 1000003u +
                   static_cast<std::uint64_t>(scanner->kolonnennummer) * 31u +
                   spelvane::word_length(*scanner) * 7u + static_cast<unsigned char>(word[0]) +
                   static_cast<std::uint64_t>(new_sentence);
            new_sentence = 0;
        }
        scanner.reset();
        std::fclose(text);
    }
    std::printf("%llu words, sum %llu\n", static_cast<unsigned long long>(words),
                static_cast<unsigned long long>(sum));
    return 0;
}
