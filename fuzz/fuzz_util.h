// What the fuzz targets share: a scratch folder outside the source tree (on tmpfs where there
// is one), files written there, standard output caught in a file, the split of an input at a
// marker line, a reference reading of word list files, and the check of a written list.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzz {

// Stops the fuzzer with a message when a property does not hold.
#define FUZZ_ASSERT(condition, ...)                                                 \
    do {                                                                            \
        if (!(condition)) {                                                         \
            std::fprintf(stderr, "property failed: %s: ", #condition);              \
            std::fprintf(stderr, __VA_ARGS__);                                      \
            std::fprintf(stderr, "\n");                                             \
            std::abort();                                                           \
        }                                                                           \
    } while (0)

// A folder of its own for the whole fuzzing process, removed at its end. Its name lives in
// static storage that outlasts every destructor, so the removal at exit can still read it.
inline const char* scratch() {
    static char name[64] = "";
    if (name[0] == '\0') {
        std::snprintf(name, sizeof name, "%s/spelvane-fuzz-XXXXXX",
                      std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp");
        if (::mkdtemp(name) == nullptr) std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(name, ignored);
        });
    }
    return name;
}

inline std::string path(const char* name) { return std::string(scratch()) + "/" + name; }

inline void write_file(const std::string& name, std::string_view bytes) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline std::string read_file(const std::string& name) {
    std::string out;
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (f == nullptr) return out;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    std::fclose(f);
    return out;
}

inline int entries_in(const char* dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

// Standard output goes to a file of the scratch folder; console() gives what was printed
// since the last call.
inline std::string console() {
    static const int fd = [] {
        std::fflush(stdout);
        const int f = ::open(path("console").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (f < 0) std::abort();
        ::dup2(f, 1);
        ::close(f);
        return 1;
    }();
    std::fflush(stdout);
    std::string out;
    char buffer[65536];
    ssize_t n;
    off_t at = 0;
    while ((n = ::pread(fd, buffer, sizeof buffer, at)) > 0) {
        out.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) std::abort();
    return out;
}

// The input up to the marker line, and what follows it (empty without a marker).
inline std::pair<std::string_view, std::string_view> split(std::string_view input,
                                                            std::string_view marker) {
    const std::size_t at = input.find(marker);
    if (at == std::string_view::npos) return {input, std::string_view()};
    return {input.substr(0, at), input.substr(at + marker.size())};
}

using Counts = std::map<std::string, std::int32_t>;

inline std::int32_t saturated(std::int64_t sum) {
    constexpr std::int64_t top = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(sum > top ? top : sum);
}

// A word list file read the way the checker documents it, written independently of its
// reader: white space (NUL included) separates tokens, a Ctrl-Z ends the file, a word is
// followed by its count when the next token is a whole number, else it counts 1, and a count
// of 0 or less ends the list.
struct ModelList {
    Counts counts;
    std::int64_t stop_line;  // where reading stopped while more entries follow, else 0
};

inline bool blank(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13) || c == 0; }

inline ModelList model_read(std::string_view file) {
    struct Token {
        std::string text;
        std::int64_t line;
    };
    std::vector<Token> tokens;
    std::int64_t line = 1;
    std::size_t i = 0;
    bool ctrl_z = false;
    while (i < file.size()) {
        const auto c = static_cast<unsigned char>(file[i]);
        if (c == 26) {
            ctrl_z = true;
            break;
        }
        if (blank(c)) {
            if (c == '\n') ++line;
            ++i;
            continue;
        }
        Token t{std::string(), line};
        while (i < file.size() && !blank(static_cast<unsigned char>(file[i])) && file[i] != 26)
            t.text += file[i++];
        tokens.push_back(t);
    }
    bool more_after_ctrl_z = false;
    if (ctrl_z) {
        for (std::size_t j = i; j < file.size(); ++j) {
            const auto c = static_cast<unsigned char>(file[j]);
            if (!blank(c) && c != 26) more_after_ctrl_z = true;
        }
    }
    const auto number = [](const std::string& s, std::int32_t* value) {
        std::size_t k = (s[0] == '+' || s[0] == '-') ? 1 : 0;
        if (k == s.size()) return false;
        std::int64_t v = 0;
        for (; k < s.size(); ++k) {
            if (s[k] < '0' || s[k] > '9') return false;
            if (v <= std::numeric_limits<std::int32_t>::max()) v = v * 10 + (s[k] - '0');
        }
        if (s[0] == '-') v = -v;
        if (v > std::numeric_limits<std::int32_t>::max()) v = std::numeric_limits<std::int32_t>::max();
        if (v < std::numeric_limits<std::int32_t>::min()) v = std::numeric_limits<std::int32_t>::min();
        *value = static_cast<std::int32_t>(v);
        return true;
    };
    ModelList list{Counts(), 0};
    for (std::size_t t = 0; t < tokens.size();) {
        std::int32_t count = 1;
        const bool counted = t + 1 < tokens.size() && number(tokens[t + 1].text, &count);
        if (count <= 0) {
            if (t + 2 < tokens.size() || more_after_ctrl_z) list.stop_line = tokens[t + 1].line;
            return list;
        }
        std::int32_t& c = list.counts[tokens[t].text];
        c = saturated(std::int64_t{c} + count);
        t += counted ? 2 : 1;
    }
    if (more_after_ctrl_z) list.stop_line = line;
    return list;
}

// A file as the checker writes lists: lines of a word (no white space, not empty), a tab and
// a count of 1 or more, most frequent first, then the terminator line. Aborts otherwise.
inline Counts parse_written(std::string_view file) {
    constexpr std::string_view terminator = "end-of-file\t-1\n";
    FUZZ_ASSERT(file.size() >= terminator.size() &&
                    file.substr(file.size() - terminator.size()) == terminator,
                "a written list ends with the terminator line");
    file.remove_suffix(terminator.size());
    Counts counts;
    std::int64_t last = std::numeric_limits<std::int64_t>::max();
    while (!file.empty()) {
        const std::size_t end = file.find('\n');
        FUZZ_ASSERT(end != std::string_view::npos, "every line ends");
        const std::string_view line = file.substr(0, end);
        file.remove_prefix(end + 1);
        const std::size_t tab = line.find('\t');
        FUZZ_ASSERT(tab != std::string_view::npos && tab > 0, "a line holds a word and a tab");
        const std::string word(line.substr(0, tab));
        for (const char ch : word) FUZZ_ASSERT(!blank(static_cast<unsigned char>(ch)) && ch != 26, "no white space in a word");
        const std::string digits(line.substr(tab + 1));
        FUZZ_ASSERT(!digits.empty() && digits[0] >= '1' && digits[0] <= '9', "a count of 1 or more");
        const std::int64_t count = std::strtoll(digits.c_str(), nullptr, 10);
        FUZZ_ASSERT(count <= last, "most frequent first");
        last = count;
        FUZZ_ASSERT(counts.count(word) == 0, "each word once");
        counts[word] = static_cast<std::int32_t>(count);
    }
    return counts;
}

}  // namespace fuzz
