// Fuzz target: an info file and a text through the scanner twice, once with the first stage's
// marks and once with every byte read by the reader, as before the marks: the words with their
// lines and columns, the sentence flags, the report and the console are the same. The input
// is the info file, a line "%%TEXT%%" and the text, as for fuzz_check; the text is also read
// behind a pad that puts it at the end of the reader's first block.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_util.h"
#include "parse.h"
#include "scanner.h"

namespace {

struct Scan {
    int ready;
    std::string words;
    std::string report;
    std::string console;
};

Scan scan(std::string_view info, std::string_view text, bool bytewise) {
    fuzz::write_file(fuzz::path("scan.inf"), info);
    fuzz::write_file(fuzz::path("scan.tex"), text);
    std::FILE* info_file = std::fopen(fuzz::path("scan.inf").c_str(), "rb");
    std::FILE* text_file = std::fopen(fuzz::path("scan.tex").c_str(), "rb");
    std::FILE* report = std::tmpfile();
    if (info_file == nullptr || text_file == nullptr || report == nullptr) std::abort();
    std::unique_ptr<spelvane::Scanner, spelvane::ScannerRelease> s(spelvane::scanner_create());
    if (s == nullptr) std::abort();
    Scan out{};
    out.ready = spelvane::parser_init(*s, info_file, text_file, report);
    if (out.ready == 1) {
        s->marks.bytewise = bytewise;
        int new_sentence = 1;
        // A bound on the words keeps every run short; both scans stop at the same word.
        for (int n = 0; n < 100000; ++n) {
            const char* word = spelvane::next_word(*s, &new_sentence);
            if (word == nullptr) break;
            out.words += std::to_string(s->zeilennummer) + ":" + std::to_string(s->kolonnennummer) +
                         ":" + std::to_string(new_sentence) + ":" + word + "\n";
            new_sentence = 0;
        }
    }
    s.reset();
    std::fflush(report);
    std::rewind(report);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, report)) > 0;)
        out.report.append(buffer, n);
    std::fclose(report);
    std::fclose(info_file);
    std::fclose(text_file);
    out.console = fuzz::console();
    return out;
}

void compare(std::string_view info, std::string_view text) {
    const Scan marked = scan(info, text, false);
    const Scan bytewise = scan(info, text, true);
    FUZZ_ASSERT(marked.ready == bytewise.ready, "set-up %d and %d", marked.ready, bytewise.ready);
    FUZZ_ASSERT(marked.words == bytewise.words, "words\n%s\nand\n%s", marked.words.c_str(),
                bytewise.words.c_str());
    FUZZ_ASSERT(marked.report == bytewise.report, "report\n%s\nand\n%s", marked.report.c_str(),
                bytewise.report.c_str());
    FUZZ_ASSERT(marked.console == bytewise.console, "console\n%s\nand\n%s", marked.console.c_str(),
                bytewise.console.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto [info, text] = fuzz::split(input, "\n%%TEXT%%\n");
    compare(info, text);
    // The text's first bytes at the end of the reader's first block: a comment fills the rest.
    if (text.size() < 4096) {
        const std::size_t block = 65536;
        const std::size_t pad = block - text.size() / 2 - 2;
        compare(info, "%" + std::string(pad, 'x') + "\n" + std::string(text));
    }
    return 0;
}
