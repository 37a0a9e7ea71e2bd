// Jobforge's split of a file name into drive, directory, base name and extension, and its run
// through jobforge_run, the loop that the program calls.
#include "jobforge.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "messages.h"
#include "name_parts.h"
#include "status.h"
#include "test_util.h"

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

struct RunOutcome {
    int status;
    std::string console;
};

RunOutcome run_jobforge(std::string template_name, std::string batch_name, std::string name) {
    std::string program = "Jobforge";
    char* argv[] = {program.data(), template_name.data(), batch_name.data(), name.data(), nullptr};
    test_util::Console console = test_util::begin_console();
    const int status = jobforge::jobforge_run(4, argv);
    return {status, test_util::end_console(console)};
}

TEST(Jobforge, WritesTheTemplateWithItsSequencesReplacedAndSaysNothing) {
    test_util::Folder dir;
    test_util::write_file(dir / "job.tpl",
                          "copy $F $D$P$N.BAK\r\n$$ $x$E\n\x1a"
                          "after\n");
    const RunOutcome out = run_jobforge(dir / "job.tpl", dir / "job.bat", "C:\\TEX\\PAPER.TEX");
    EXPECT_EQ(out.status, spelvane::Status::success);
    EXPECT_EQ(out.console, "");
    EXPECT_EQ(test_util::read_file(dir / "job.bat"),
              "copy C:\\TEX\\PAPER.TEX C:\\TEX\\PAPER.BAK\r\n$ x.TEX\r\n");
}

TEST(Jobforge, AWriteThatFailsEndsTheCopyWithItsMessage) {
    // A template without end: only the failed write can stop the copy.
    const RunOutcome out = run_jobforge("/dev/zero", "/dev/full", "x.tex");
    EXPECT_EQ(out.status, spelvane::Status::file_error);
    EXPECT_EQ(out.console, spelvane::message_text(spelvane::Message::batch_file_unwritable));
}

}  // namespace
