// Jobforge's split of a file name into drive, directory, base name and extension.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "name_parts.h"

namespace {

// The result and the four parts, drive first, as one comparable value.
struct Split {
    int result;
    std::vector<std::string> parts;
    bool operator==(const Split&) const = default;
};

void PrintTo(const Split& s, std::ostream* os) {
    *os << s.result << " [" << s.parts[0] << "] [" << s.parts[1] << "] [" << s.parts[2] << "] ["
        << s.parts[3] << "]";
}

Split split_of(const std::string& name) {
    jobforge::NameParts p{"x", "x", "x", "x"};  // every part must be set, also to nothing
    const int result = jobforge::name_parts_split(name, p);
    return {result, {std::string(p.drive), std::string(p.directory), std::string(p.base),
                     std::string(p.extension)}};
}

const std::string a70(70, 'A');

TEST(NameParts, SplitsEveryShapeOfName) {
    struct Case {
        std::string name;
        Split want;
    };
    const Case cases[] = {
        // The common shapes.
        {"C:\\TEX\\PAPER.TEX", {1, {"C:", "\\TEX\\", "PAPER", ".TEX"}}},
        {"PAPER", {1, {"", "", "PAPER", ""}}},
        {"..\\PAPER.TEX", {1, {"", "..\\", "PAPER", ".TEX"}}},
        {"A:PAPER", {1, {"A:", "", "PAPER", ""}}},
        {"C:", {1, {"C:", "", "", ""}}},
        {"\\", {1, {"", "\\", "", ""}}},
        {".TEX", {1, {"", "", "", ".TEX"}}},
        {"PAPER.", {1, {"", "", "PAPER", "."}}},
        // Dots in the directory never start an extension; the last dot does.
        {"C:\\MY.DIR\\FILE", {1, {"C:", "\\MY.DIR\\", "FILE", ""}}},
        {"PAPER.OLD.TEX", {1, {"", "", "PAPER.OL", ".TEX"}}},
        // One or two dots as the last element belong to the directory, without a separator.
        {"C:\\TEX\\..", {1, {"C:", "\\TEX\\..", "", ""}}},
        {"C:\\TEX\\.", {1, {"C:", "\\TEX\\.", "", ""}}},
        {"A:..", {1, {"A:", "..", "", ""}}},
        {"..", {1, {"", "..", "", ""}}},
        {".", {1, {"", ".", "", ""}}},
        {"TEX/...", {1, {"", "TEX/", "..", "."}}},  // three dots are a file name
        // Both separators; the last one of either kind ends the directory.
        {"D:\\WEB/HOME.HTM", {1, {"D:", "\\WEB/", "HOME", ".HTM"}}},
        {"C:/TEX\\PAPER.TEX", {1, {"C:", "/TEX\\", "PAPER", ".TEX"}}},
        // A colon other than the second character is an ordinary character.
        {":PAPER.TEX", {1, {"", "", ":PAPER", ".TEX"}}},
        {"PAPER:1.TEX", {1, {"", "", "PAPER:1", ".TEX"}}},
        {"C:\\A:B\\C:D", {1, {"C:", "\\A:B\\", "C:D", ""}}},
        {"::X", {1, {"::", "", "X", ""}}},
        // Wildcards are ordinary characters of their part.
        {"C:\\T?X\\*.T?X", {1, {"C:", "\\T?X\\", "*", ".T?X"}}},
        {"??PAPER*.*", {1, {"", "", "??PAPER*", ".*"}}},
        // Leading blanks are skipped, a tab is not, and blanks inside stay.
        {"   PAPER.TEX", {1, {"", "", "PAPER", ".TEX"}}},
        {"  A:PAPER", {1, {"A:", "", "PAPER", ""}}},
        {"\tPAPER", {1, {"", "", "\tPAPER", ""}}},
        {"MY PAPER.TEX ", {1, {"", "", "MY PAPER", ".TEX"}}},
        // Each part keeps its first characters up to its capacity.
        {"HOMEPAGE10.HTML", {1, {"", "", "HOMEPAGE", ".HTM"}}},
        {"C:\\" + a70 + "\\F.TEX", {1, {"C:", "\\" + std::string(64, 'A'), "F", ".TEX"}}},
        // Only 80 characters after the leading blanks count, even inside the extension.
        {"C:\\" + a70 + "\\FILE.TEX", {1, {"C:", "\\" + std::string(64, 'A'), "FILE", ".T"}}},
        {"  C:\\" + a70 + "\\FILE.TEX", {1, {"C:", "\\" + std::string(64, 'A'), "FILE", ".T"}}},
        {std::string(79, 'B') + "\\X", {1, {"", std::string(65, 'B'), "", ""}}},
        {std::string(80, 'B') + ".TEX", {1, {"", "", "BBBBBBBB", ""}}},
        // Nothing to split.
        {"", {0, {"", "", "", ""}}},
        {"    ", {0, {"", "", "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, split_of(c.name));
    }
}

}  // namespace
