// Helpers for the unit tests: streams over text held in memory, their exact bytes, standard
// output caught in a file, and the texts of the message table as they are printed.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "messages.h"

namespace test_util {

// A text of the message table as the program prints it, with the name where it takes one.
inline std::string said(spelvane::Message m, const std::string& name = "") {
    char text[4096];
    std::snprintf(text, sizeof text, spelvane::message_text(m), name.c_str());
    return text;
}

// The bytes of a text of the message table before its first argument, for finding a line
// whose argument a test does not know.
inline std::string text_before_argument(spelvane::Message m) {
    const std::string_view text = spelvane::message_text(m);
    return std::string(text.substr(0, text.find('%')));
}

// A fresh temporary folder, removed with everything in it at the end of its scope.
struct Folder {
    std::filesystem::path path;
    Folder() {
        char name[] = "/tmp/spelvane-test-XXXXXX";
        path = ::mkdtemp(name);
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string operator/(const char* name) const { return (path / name).string(); }
};

// The whole file as bytes; empty when it does not open.
inline std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes exactly `text` as the file.
inline void write_file(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}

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

// Standard output goes to a temporary file between begin_console and end_console.
struct Console {
    std::FILE* file;
    int saved;
};

inline Console begin_console() {
    std::fflush(stdout);
    Console c{std::tmpfile(), ::dup(1)};
    ::dup2(::fileno(c.file), 1);
    return c;
}

// Everything written to standard output since begin_console; standard output is restored.
inline std::string end_console(Console& c) {
    std::fflush(stdout);
    ::dup2(c.saved, 1);
    ::close(c.saved);
    std::string out = contents_of(c.file);
    std::fclose(c.file);
    return out;
}

}  // namespace test_util
