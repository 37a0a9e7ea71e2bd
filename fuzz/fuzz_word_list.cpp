// Fuzz target: a word list file read, written and read back. The list read holds exactly
// the words and counts of the documented reading (where it stopped included), the written
// file has the documented shape, and reading it back gives the same words and counts.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_util.h"
#include "library.h"

namespace {

std::string written(const spelvane::Library* lib) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* f = ::open_memstream(&text, &size);
    FUZZ_ASSERT(spelvane::library_write(lib, f) == 1, "a list is written");
    std::fclose(f);
    std::string out(text, size);
    std::free(text);
    return out;
}

std::FILE* stream_of(std::string& bytes) {
    static char empty[1];
    std::FILE* f = bytes.empty() ? ::fmemopen(empty, 0, "r") : ::fmemopen(bytes.data(), bytes.size(), "r");
    FUZZ_ASSERT(f != nullptr, "a stream over the bytes");
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    const fuzz::ModelList model = fuzz::model_read(input);

    spelvane::Library* first = spelvane::library_create(30000);
    std::FILE* f = stream_of(input);
    std::int64_t stop_line = -1;
    FUZZ_ASSERT(spelvane::library_read_noting_stop(first, f, &stop_line) == 1, "input is read");
    std::fclose(f);
    FUZZ_ASSERT(stop_line == model.stop_line, "stop line %lld, expected %lld",
                static_cast<long long>(stop_line), static_cast<long long>(model.stop_line));
    std::string once = written(first);
    FUZZ_ASSERT(fuzz::parse_written(once) == model.counts, "the list holds the words read");

    spelvane::Library* second = spelvane::library_create(30000);
    f = stream_of(once);
    FUZZ_ASSERT(spelvane::library_read_noting_stop(second, f, &stop_line) == 1, "reads back");
    std::fclose(f);
    FUZZ_ASSERT(stop_line == 0, "a written list is read to its end");
    FUZZ_ASSERT(fuzz::parse_written(written(second)) == model.counts, "the round trip keeps it");
    spelvane::library_delete(first);
    spelvane::library_delete(second);
    return 0;
}
