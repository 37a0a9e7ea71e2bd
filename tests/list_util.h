// Helpers for the word list tests: what a writer of lists puts into a file.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "library.h"
#include "test_util.h"

namespace list_util {

// The bytes that `write(stream)` puts into a fresh temporary file; it must succeed (1).
template <class Write>
std::string written_with(Write write) {
    std::FILE* f = std::tmpfile();
    EXPECT_EQ(write(f), 1);
    std::string out = test_util::contents_of(f);
    std::fclose(f);
    return out;
}

// The list as a word list file.
inline std::string written(const spelvane::Library* lib) {
    return written_with([lib](std::FILE* f) { return spelvane::library_write(lib, f); });
}

}  // namespace list_util
