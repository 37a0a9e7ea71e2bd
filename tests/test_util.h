// Helpers for the unit tests: streams over text held in memory, and their exact bytes.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace test_util {

// A rewound temporary file holding exactly `text`.
inline std::FILE* file_with(std::string_view text) {
    std::FILE* f = std::tmpfile();
    if (f == nullptr) return nullptr;
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    return f;
}

// Every byte of the stream, from its start; leaves the stream at its end.
inline std::string contents_of(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    return out;
}

}  // namespace test_util
