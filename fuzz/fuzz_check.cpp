// Fuzz target: an info file and a text through the check run, as main calls it, once with
// the default options and once with -C -p -P. The input is the info file, a line "%%TEXT%%"
// and the text. Every report line has a line and a column of 1 or more (but for the two
// messages that may name the column 0); a run ends with 0, or
// with 1 and an info file message; the output word list holds each unknown word with the
// number of its report lines, and every other report line is one of the scanner's messages.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "driver.h"
#include "fuzz_util.h"

namespace {

struct ReportLine {
    std::int64_t line;
    std::int64_t column;
    std::string message;
};

bool digits_from_one(std::string_view s) {
    if (s.empty() || s[0] < '1' || s[0] > '9') return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The report split into its lines. The one message that may hold any byte, the active
// character's, has a fixed length.
std::vector<ReportLine> parse_report(std::string_view report) {
    constexpr std::string_view active = "active  ";
    constexpr std::string_view unknown = " with unknown parameter ";
    constexpr std::size_t active_length = 8 + 1 + 24 + 1;
    std::vector<ReportLine> lines;
    while (!report.empty()) {
        const std::size_t colon1 = report.find(':');
        FUZZ_ASSERT(colon1 != std::string_view::npos, "a report line has a line number");
        const std::size_t colon2 = report.find(':', colon1 + 1);
        FUZZ_ASSERT(colon2 != std::string_view::npos, "a report line has a column");
        const std::string_view line = report.substr(0, colon1);
        const std::string_view column = report.substr(colon1 + 1, colon2 - colon1 - 1);
        report.remove_prefix(colon2 + 1);
        // Two messages may name the column 0: a stack message names the column of the word
        // last begun (none before the first one), the active character's that of the
        // look-ahead, which is 0 at a line end.
        const bool zero = report.substr(0, 6) == "stack " || report.substr(0, 8) == "active  ";
        FUZZ_ASSERT(digits_from_one(line) && (digits_from_one(column) || (zero && column == "0")),
                    "line and column of 1 or more: '%.*s:%.*s'", static_cast<int>(line.size()),
                    line.data(), static_cast<int>(column.size()), column.data());
        std::size_t length = report.find('\n');
        if (report.substr(0, active.size()) == active && report.size() > active_length &&
            report.substr(active.size() + 1, unknown.size()) == unknown) {
            length = active_length;
        }
        FUZZ_ASSERT(length < report.size() && report[length] == '\n', "a report line ends");
        lines.push_back({std::stoll(std::string(line)), std::stoll(std::string(column)),
                         std::string(report.substr(0, length))});
        report.remove_prefix(length + 1);
    }
    return lines;
}

bool scanner_message(const std::string& m) {
    const auto starts = [&m](std::string_view s) { return m.compare(0, s.size(), s) == 0; };
    return m == "stack underflow" || m == "stack overflow" ||
           m == "capital letter expected after presumed end of sentence" ||
           (starts("missing space after ") && m.size() == 21) ||
           (starts("extra space before ") && m.size() == 20) || starts("active  ");
}

void check_once(std::string_view info, std::string_view text, bool flipped) {
    const std::string info_name = fuzz::path("check.inf");
    const std::string text_name = fuzz::path("text.tex");
    const std::string report_name = fuzz::path("text.out");
    const std::string list_name = fuzz::path("text.twl");
    fuzz::write_file(info_name, info);
    fuzz::write_file(text_name, text);
    std::remove(list_name.c_str());

    spelvane::Run run{spelvane::library_create(spelvane::list_block_size), info_name,
                      text_name.c_str(), report_name.c_str(), list_name, nullptr, {}};
    for (const char* known : {"the", "a", "ist", "und", "\\\"a@"})
        spelvane::library_enter_entry(run.main_list, known, 1);
    spelvane::Options options = spelvane::default_options;
    options.checking = true;
    options.case_sensitive = flipped;
    options.punctuation_check = !flipped;
    options.first_checking = !flipped;
    const int status = spelvane::check_run(options, run);
    const std::string console = fuzz::console();

    if (status == 1) {
        FUZZ_ASSERT(console.find("; check infofile\n") != std::string::npos ||
                        console.find("Out of memory while reading the infofile\n") !=
                            std::string::npos,
                    "status 1 comes with an info file message: %s", console.c_str());
        FUZZ_ASSERT(fuzz::read_file(list_name).empty(), "no list after an invalid info file");
        return;
    }
    FUZZ_ASSERT(status == 0, "status %d: %s", status, console.c_str());
    const std::vector<ReportLine> report = parse_report(fuzz::read_file(report_name));
    const fuzz::Counts list = fuzz::parse_written(fuzz::read_file(list_name));
    fuzz::Counts reported;
    for (const ReportLine& r : report) {
        if (list.count(r.message) != 0) {
            ++reported[r.message];
        } else {
            FUZZ_ASSERT(scanner_message(r.message), "an unknown word is collected: '%s'",
                        r.message.c_str());
        }
    }
    FUZZ_ASSERT(reported == list, "each collected word has as many report lines as its count");
    FUZZ_ASSERT(fuzz::entries_in(fuzz::scratch()) == 5, "only the run's files remain");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::console();  // progress lines go to the scratch folder from now on
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto [info, text] = fuzz::split(input, "\n%%TEXT%%\n");
    check_once(info, text, false);
    check_once(info, text, true);
    return 0;
}
