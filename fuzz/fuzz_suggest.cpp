// Fuzz target: suggestions. The first line is the word asked (as the text writes it), the rest
// a word list file. Every suggestion is a word of the list, none twice, at most five; the
// spelling of each in every case and notation succeeds, and the notation of any text is one
// of the three.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_util.h"
#include "library.h"
#include "suggest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t end = input.find('\n');
    std::string word = input.substr(0, end);
    std::string list_text = end == std::string::npos ? std::string() : input.substr(end + 1);
    word.erase(std::strlen(word.c_str()));  // up to a NUL, as the scanner would end it

    spelvane::Library* lib = spelvane::library_create(30000);
    static char empty[1];
    std::FILE* f = list_text.empty() ? ::fmemopen(empty, 0, "r")
                                     : ::fmemopen(list_text.data(), list_text.size(), "r");
    FUZZ_ASSERT(f != nullptr, "a stream over the list");
    FUZZ_ASSERT(spelvane::library_read(lib, f) == 1, "the list is read");
    std::fclose(f);
    const spelvane::SuggestSource source{lib, nullptr, 0};
    spelvane::Suggester* s =
        spelvane::suggest_create(&source, 1, spelvane::suggest_default_weights());
    FUZZ_ASSERT(s != nullptr, "the index is made");

    std::string lowered = word;
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    spelvane::SuggestList list{};
    spelvane::suggest_words(s, word.c_str(), &list);
    FUZZ_ASSERT(list.count <= spelvane::suggest_most, "%zu suggestions", list.count);
    const auto letter_case = spelvane::suggest_case_of(word);
    for (std::size_t i = 0; i < list.count; ++i) {
        FUZZ_ASSERT(spelvane::library_find_entry(lib, list.words[i]) == 1, "%s is in the list",
                    list.words[i]);
        for (std::size_t j = 0; j < i; ++j)
            FUZZ_ASSERT(std::strcmp(list.words[i], list.words[j]) != 0, "%s twice", list.words[i]);
        for (const auto notation :
             {spelvane::SuggestNotation::command, spelvane::SuggestNotation::utf8,
              spelvane::SuggestNotation::babel}) {
            std::string out;
            FUZZ_ASSERT(spelvane::suggest_spell(list.words[i], letter_case, notation, out) == 1,
                        "%s is spelt", list.words[i]);
        }
    }
    const auto notation = spelvane::suggest_notation_of(input);
    FUZZ_ASSERT(notation == spelvane::SuggestNotation::command ||
                    notation == spelvane::SuggestNotation::utf8 ||
                    notation == spelvane::SuggestNotation::babel,
                "a notation");
    spelvane::suggest_destroy(s);
    spelvane::library_delete(lib);
    return 0;
}
