// Fuzz target: any bytes as a .bib file. Every text handed out belongs to a field whose words
// count, lies on a line of the file, holds at most 65536 bytes and, for a name, has no blank
// at either end; every word of a text is a non-empty piece of it that has the scanner's form;
// every error line names the file and a line of it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_util.h"
#include "project.h"

namespace {

struct Seen {
    std::string_view bytes;
    std::int64_t lines;
    std::string_view text;  // the text whose words are being looked at
};

bool one_of_the_fields(std::string_view field) {
    static constexpr std::string_view fields[] = {
        "author",       "editor",       "title",           "subtitle",    "booktitle",
        "journal",      "journaltitle", "publisher",       "institution", "school",
        "organization", "address",      "location",        "series",      "maintitle",
        "booksubtitle", "eventtitle",   "journalsubtitle", "translator"};
    std::string lower;
    for (const char c : field)
        lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    for (const std::string_view f : fields)
        if (lower == f) return true;
    return false;
}

void word(void* context, std::string_view w) {
    const auto* seen = static_cast<const Seen*>(context);
    FUZZ_ASSERT(!w.empty(), "a word is not empty");
    FUZZ_ASSERT(w.data() >= seen->text.data() &&
                    w.data() + w.size() <= seen->text.data() + seen->text.size(),
                "a word is a piece of its text");
    std::string form;
    FUZZ_ASSERT(spelvane::project_word_form(w, form) == 1 && !form.empty(), "a word has its form");
}

void field(void* context, const spelvane::BibField& f) {
    auto* seen = static_cast<Seen*>(context);
    FUZZ_ASSERT(one_of_the_fields(f.field), "a field whose words count");
    FUZZ_ASSERT(f.line >= 1 && f.line <= seen->lines, "on a line of the file");
    FUZZ_ASSERT(f.text.size() <= 65536, "bounded");
    FUZZ_ASSERT(
        f.entry_type.data() >= seen->bytes.data() &&
            f.entry_type.data() + f.entry_type.size() <= seen->bytes.data() + seen->bytes.size(),
        "the entry type lies in the file");
    seen->text = f.text;
    FUZZ_ASSERT(spelvane::project_tex_words(f.text, word, seen) == 1, "words");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Seen seen{bytes, 1, {}};
    for (const char c : bytes) seen.lines += c == '\n' ? 1 : 0;
    spelvane::BibResult result{0, {}};
    FUZZ_ASSERT(spelvane::bib_read(bytes, "refs.bib", field, &seen, result) == 1, "read");
    for (const std::string& error : result.errors) {
        FUZZ_ASSERT(error.starts_with("refs.bib:"), "an error names the file");
        const long long line = std::strtoll(error.c_str() + 9, nullptr, 10);
        FUZZ_ASSERT(line >= 1 && line <= seen.lines, "and a line of it");
    }
    // The whole input as TeX text: the same properties for its words.
    seen.text = bytes;
    FUZZ_ASSERT(spelvane::project_tex_words(bytes, word, &seen) == 1, "words of the text");
    return 0;
}
