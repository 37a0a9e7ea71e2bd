// Fuzz target: a list image as a check run with -u opens it, from a file. Whatever the bytes,
// opening, asking and entering never look outside them. An image that can be entered gives a
// list whose image, written again, is well made: it opens, answers every one of its words as
// present, and entered and written once more gives the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "library.h"
#include "library_image.h"

namespace {

spelvane::ListImage* open_file(const std::string& name) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    spelvane::ListImage* image = nullptr;
    const spelvane::ImageOpening said = spelvane::library_image_open(f, &image);
    std::fclose(f);
    FUZZ_ASSERT((image != nullptr) == (said == spelvane::ImageOpening::image),
                "an image exactly when the opening says so");
    return image;
}

// The list as an image in the file; its bytes.
std::string image_file(const spelvane::Library* lib, const std::string& name) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    FUZZ_ASSERT(spelvane::library_image_write(lib, f) == 1, "the list is imaged");
    std::fclose(f);
    return fuzz::read_file(name);
}

// The words of a well-made image, from its records.
std::vector<std::string> words_in(const std::string& bytes) {
    std::uint64_t words = 0;
    std::uint64_t slots = 0;
    std::memcpy(&words, bytes.data() + 24, 8);
    std::memcpy(&slots, bytes.data() + 32, 8);
    std::vector<std::string> out;
    std::size_t at = spelvane::image_header_size + slots * 8;
    for (std::uint64_t n = 0; n < words; ++n) {
        out.emplace_back(bytes.c_str() + at + 4);
        at += (4 + out.back().size() + 1 + 7) / 8 * 8;
    }
    FUZZ_ASSERT(at == bytes.size(), "the records fill the image");
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string name = fuzz::path("words.svi");
    fuzz::write_file(name, input);
    spelvane::ListImage* image = open_file(name);
    if (image == nullptr) return 0;
    // Words that may or may not be there: pieces of the input.
    for (std::size_t i = 0; i + 1 < size && i < 64 * 8; i += 7) {
        const std::string word = input.substr(i, 1 + data[i] % 24);
        spelvane::library_image_find(image, spelvane::library_key(word.data(), word.size()));
    }
    spelvane::Library* lib = spelvane::library_create(500);
    if (spelvane::library_image_enter(image, lib) == 1) {
        const std::string made = image_file(lib, name);
        spelvane::ListImage* again = open_file(name);
        FUZZ_ASSERT(again != nullptr, "the image written again opens");
        for (const std::string& word : words_in(made)) {
            FUZZ_ASSERT(spelvane::library_image_find(
                            again, spelvane::library_key(word.data(), word.size())) == 1,
                        "the image holds its word %s", word.c_str());
        }
        spelvane::Library* back = spelvane::library_create(500);
        FUZZ_ASSERT(spelvane::library_image_enter(again, back) == 1, "and is entered");
        FUZZ_ASSERT(image_file(back, name) == made, "and gives the same image");
        spelvane::library_delete(back);
        spelvane::library_image_release(again);
    }
    spelvane::library_delete(lib);
    spelvane::library_image_release(image);
    return 0;
}
