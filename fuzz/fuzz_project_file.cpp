// Fuzz target: any bytes as a project file. Every value stands on the line that the record
// names, as written (word lists and the root joined with the folder), with no blank at either
// end and no control character; the word lists keep the order of their lines; every error
// line names the file and a line of it, one that gave no value.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_util.h"
#include "project.h"

namespace {

std::vector<std::string_view> lines_of(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        lines.push_back(bytes.substr(0, end));
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    }
    return lines;
}

void check_value(const spelvane::ProjectValue& value, std::string_view prefix,
                 const std::vector<std::string_view>& lines, std::set<std::int64_t>& used) {
    if (value.line == 0) {
        FUZZ_ASSERT(value.text.empty(), "a value not given is empty");
        return;
    }
    FUZZ_ASSERT(value.line >= 1 && static_cast<std::size_t>(value.line) <= lines.size(),
                "line %lld of %zu", static_cast<long long>(value.line), lines.size());
    FUZZ_ASSERT(used.insert(value.line).second, "one value a line");
    FUZZ_ASSERT(value.text.starts_with(prefix), "joined with the folder");
    const std::string_view written = std::string_view(value.text).substr(prefix.size());
    FUZZ_ASSERT(!written.empty(), "a value is not empty");
    FUZZ_ASSERT(written.front() != ' ' && written.front() != '\t' && written.back() != ' ' &&
                    written.back() != '\t' && written.back() != '\r',
                "no blank at either end");
    for (const char ch : written) {
        const auto c = static_cast<unsigned char>(ch);
        FUZZ_ASSERT(c >= ' ' || c == '\t', "no control character");
    }
    FUZZ_ASSERT(
        lines[static_cast<std::size_t>(value.line - 1)].find(written) != std::string_view::npos,
        "the value stands on its line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> lines = lines_of(bytes);
    spelvane::ProjectFile p{};
    p.folder = "proj";
    FUZZ_ASSERT(spelvane::project_parse(bytes, "proj/.spelvane", p) == spelvane::ProjectStatus::ok,
                "read");
    std::set<std::int64_t> used;
    check_value(p.info, "", lines, used);
    check_value(p.dictionary, "", lines, used);
    const bool absolute_root = p.root.text.starts_with('/');
    check_value(p.root, absolute_root || p.root.line == 0 ? "" : "proj/", lines, used);
    std::int64_t last = 0;
    for (const spelvane::ProjectValue& list : p.word_lists) {
        check_value(list, list.text.starts_with('/') ? "" : "proj/", lines, used);
        FUZZ_ASSERT(list.line > last, "word lists in the order of their lines");
        last = list.line;
    }
    for (const std::string& error : p.errors) {
        FUZZ_ASSERT(error.starts_with("proj/.spelvane:"), "an error names the file");
        const long long line = std::strtoll(error.c_str() + 15, nullptr, 10);
        FUZZ_ASSERT(line >= 1 && static_cast<std::size_t>(line) <= lines.size(), "and a line");
        FUZZ_ASSERT(used.insert(line).second, "a line with an error gave no value");
        FUZZ_ASSERT(error.find('\n') == std::string::npos, "one line");
    }
    return 0;
}
