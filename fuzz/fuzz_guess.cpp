// Fuzz target: the guess of unmarked paragraphs' languages over any bytes. The word lists are
// rules on the words (the default language knows the words of an even length, the first other
// language those that begin with a letter before n, the second the rest); the paragraphs
// switched must lie in the text's lines, in order, apart, begin and end on lines that are not
// blank, and the lines the check asks about must give their languages.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_util.h"
#include "guess_languages.h"
#include "parse.h"
#include "scanner.h"

namespace {

bool knows(void*, std::uint8_t language, const char* word, const char* as_written) {
    FUZZ_ASSERT(word[0] != '\0' && as_written[0] != '\0', "a word is asked, not %s", word);
    const auto first = static_cast<unsigned char>(word[0]);
    if (language == 0) return std::strlen(word) % 2 == 0;
    return language == 1 ? first < 'n' : first >= 'n';
}

bool blank(std::string_view line) {
    for (const char c : line)
        if (c != ' ' && c != '\t' && c != '\r') return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static std::unique_ptr<spelvane::Scanner, spelvane::ScannerRelease> scanner = [] {
        std::unique_ptr<spelvane::Scanner, spelvane::ScannerRelease> s(spelvane::scanner_create());
        std::FILE* info = std::tmpfile();
        std::FILE* none = std::tmpfile();
        if (s == nullptr || info == nullptr || none == nullptr) std::abort();
        spelvane::init_parser(*s, info, none, none);
        return s;
    }();
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    auto guessed = std::make_unique<spelvane::GuessedParagraphs>();
    spelvane::guess_paragraphs(text, *scanner, size % 2 == 0, 3, knows, nullptr, *guessed);
    const spelvane::GuessedParagraphs& g = *guessed;
    FUZZ_ASSERT(g.count >= 0 && static_cast<std::size_t>(g.count) <= spelvane::most_guessed,
                "%d paragraphs", g.count);
    std::int64_t after = 0;
    for (std::int32_t i = 0; i < g.count; ++i) {
        const spelvane::GuessedParagraph& p = g.at[static_cast<std::size_t>(i)];
        FUZZ_ASSERT(p.first_line > after && p.first_line <= p.last_line &&
                        p.last_line <= static_cast<std::int64_t>(lines.size()),
                    "paragraph %d: lines %lld to %lld", i, static_cast<long long>(p.first_line),
                    static_cast<long long>(p.last_line));
        FUZZ_ASSERT(p.language == 1 || p.language == 2, "language %d", p.language);
        FUZZ_ASSERT(!blank(lines[static_cast<std::size_t>(p.first_line - 1)]) &&
                        !blank(lines[static_cast<std::size_t>(p.last_line - 1)]),
                    "paragraph %d ends on a line that is not blank", i);
        after = p.last_line + 1;  // a blank line at least between two paragraphs
    }
    std::size_t at = 0;
    for (std::int64_t line = 1; line <= static_cast<std::int64_t>(lines.size()); ++line) {
        while (at < static_cast<std::size_t>(g.count) && g.at[at].last_line < line) ++at;
        const std::uint8_t expected =
            at < static_cast<std::size_t>(g.count) && g.at[at].first_line <= line
                ? g.at[at].language
                : 0;
        FUZZ_ASSERT(spelvane::guess_language_of_line(*guessed, line) == expected, "line %lld",
                    static_cast<long long>(line));
    }
    return 0;
}
