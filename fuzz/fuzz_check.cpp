// Fuzz target: an info file and a text through the check run, as main calls it, once with
// the default options, once with -C -p -P and once with -j. The input is the info file, a line
// "%%TEXT%%" and the text. Every report line has a line and a column of 1 or more (but for the
// messages that may name the column 0); a run ends with 0, or with 1 and an info file message;
// the output word list holds each unknown word with the number of its report lines, and every
// other report line is one of the report messages of the message table. The JSON report is one
// valid JSON object a line (valid UTF-8 too), line for line the text form's line, column and
// message, with a character column between 1 and the column.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "driver.h"
#include "fuzz_util.h"
#include "letters.h"
#include "messages.h"
#include "status.h"

namespace {

using spelvane::Message;
using spelvane::MessageEntry;
using spelvane::Status;
using spelvane::Where;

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

// 1 when the text is what the printf format makes of some arguments: a %c stands for one
// byte, every other conversion for any run of bytes, "%%" for a '%'. Matched like a pattern
// of '?' and '*', going back to the last '*' on a mismatch.
bool matches(std::string_view format, std::string_view text) {
    std::size_t f = 0;
    std::size_t t = 0;
    std::size_t star = std::string_view::npos;  // the format after the last run conversion
    std::size_t star_text = 0;                  // where that run began in the text
    while (t < text.size()) {
        if (f < format.size() && format[f] == '%' && f + 1 < format.size() &&
            format[f + 1] != '%') {
            std::size_t end = f + 1;
            while (end < format.size() && std::strchr("scdu", format[end]) == nullptr) ++end;
            if (end < format.size() && format[end] == 'c') {
                f = end + 1;
                ++t;
                continue;
            }
            star = f = end + 1;
            star_text = t;
            continue;
        }
        const bool percent = f + 1 < format.size() && format[f] == '%' && format[f + 1] == '%';
        if (f < format.size() && format[f] == text[t] && (format[f] != '%' || percent)) {
            f += percent ? 2 : 1;
            ++t;
            continue;
        }
        if (star == std::string_view::npos) return false;
        f = star;
        t = ++star_text;
    }
    // What is left of the format may only be run conversions.
    while (f < format.size() && format[f] == '%' && f + 1 < format.size() && format[f + 1] != '%') {
        std::size_t end = f + 1;
        while (end < format.size() && std::strchr("scdu", format[end]) == nullptr) ++end;
        if (end == format.size() || format[end] == 'c') return false;
        f = end + 1;
    }
    return f == format.size();
}

// The report messages of the table, the scanner's, its LaTeX layer's and the check run's.
bool report_message(std::string_view m) {
    for (const MessageEntry& e : spelvane::message_table)
        if (e.where == Where::report && matches(e.text, m)) return true;
    return false;
}

bool is(Message message, std::string_view m) { return matches(spelvane::message_text(message), m); }

// A message whose conversions are all %c has a fixed length, and may hold any byte (the
// active character's parameter can be a line end): the length when the report begins with
// one, else npos.
std::size_t fixed_length_message(std::string_view report) {
    for (const MessageEntry& e : spelvane::message_table) {
        if (e.where != Where::report || e.arguments[0] == '\0' ||
            std::string_view(e.arguments).find_first_not_of('c') != std::string_view::npos) {
            continue;
        }
        const std::size_t length = std::strlen(e.text) - std::strlen(e.arguments);
        if (report.size() > length && report[length] == '\n' &&
            matches(e.text, report.substr(0, length))) {
            return length;
        }
    }
    return std::string_view::npos;
}

// The report split into its lines.
std::vector<ReportLine> parse_report(std::string_view report) {
    std::vector<ReportLine> lines;
    while (!report.empty()) {
        // A file that the text includes (follow_inputs, \input{check.inf}) names itself first.
        if (report[0] < '0' || report[0] > '9') {
            const std::size_t name_end = report.find(':');
            FUZZ_ASSERT(name_end != std::string_view::npos, "a report line names its file");
            report.remove_prefix(name_end + 1);
        }
        const std::size_t colon1 = report.find(':');
        FUZZ_ASSERT(colon1 != std::string_view::npos, "a report line has a line number");
        const std::size_t colon2 = report.find(':', colon1 + 1);
        FUZZ_ASSERT(colon2 != std::string_view::npos, "a report line has a column");
        const std::string_view line = report.substr(0, colon1);
        const std::string_view column = report.substr(colon1 + 1, colon2 - colon1 - 1);
        report.remove_prefix(colon2 + 1);
        std::size_t length = fixed_length_message(report);
        if (length == std::string_view::npos) length = report.find('\n');
        FUZZ_ASSERT(length < report.size() && report[length] == '\n', "a report line ends");
        const std::string_view message = report.substr(0, length);
        // Two messages may name the column 0: a stack message names the column of the word
        // last begun (none before the first one), the active character's that of the
        // look-ahead, which is 0 at a line end.
        const bool zero = is(Message::stack_underflow, message) ||
                          is(Message::stack_overflow, message) ||
                          is(Message::unknown_parameter, message);
        FUZZ_ASSERT(digits_from_one(line) && (digits_from_one(column) || (zero && column == "0")),
                    "line and column of 1 or more: '%.*s:%.*s'", static_cast<int>(line.size()),
                    line.data(), static_cast<int>(column.size()), column.data());
        lines.push_back(
            {std::stoll(std::string(line)), std::stoll(std::string(column)), std::string(message)});
        report.remove_prefix(length + 1);
    }
    return lines;
}

// The console of a run that ended with 1 ends with one of the info file's messages.
bool ends_with_info_file_message(std::string_view console) {
    for (const Message m :
         {Message::invalid_command, Message::invalid_entry, Message::invalid_number,
          Message::info_no_memory, Message::info_word_too_long}) {
        if (matches(std::string("%s") + spelvane::message_text(m), console)) return true;
    }
    return false;
}

// The -j run of the text has the report of the run with the default options, object for
// object.
void check_json(const std::string& info_name, const std::string& text_name,
                const std::vector<ReportLine>& text_form) {
    const std::string report_name = fuzz::path("text.jsonl");
    spelvane::Run run{spelvane::library_create(spelvane::list_block_size),
                      info_name,
                      text_name.c_str(),
                      report_name.c_str(),
                      fuzz::path("text.twl"),
                      nullptr,
                      {}};
    for (const char* known : {"the", "a", "ist", "und", "\\\"a@"})
        spelvane::library_enter_entry(run.main_list, known, 1);
    spelvane::Options options = spelvane::default_options;
    options.checking = true;
    options.newlibcreate = false;
    options.json = true;
    FUZZ_ASSERT(spelvane::check_run(options, run) == Status::success, "the -j run succeeds");
    (void)fuzz::console();
    const std::string report = fuzz::read_file(report_name);
    std::remove(report_name.c_str());
    std::size_t at = 0;
    for (const ReportLine& r : text_form) {
        const std::size_t end = report.find('\n', at);
        FUZZ_ASSERT(end != std::string::npos, "a JSON line for each line of the text form");
        const auto object = nlohmann::json::parse(report.substr(at, end - at), nullptr, false);
        FUZZ_ASSERT(!object.is_discarded() && object.is_object(), "a valid JSON object: %s",
                    report.substr(at, end - at).c_str());
        FUZZ_ASSERT(object["line"] == r.line && object["column"] == r.column,
                    "the text form's line and column");
        const auto char_column = object["char_column"];
        FUZZ_ASSERT(char_column.is_number_integer() && char_column <= r.column &&
                        (r.column == 0 ? char_column == 0 : char_column >= 1),
                    "a character column up to the byte column");
        // A message of valid UTF-8 stands as it is; other bytes become characters of their own.
        const std::string message = object["message"];
        bool utf8 = true;
        for (std::size_t i = 0; i < r.message.size();) {
            char32_t code = 0;
            const std::size_t n =
                spelvane::letters_decode_utf8(std::string_view(r.message).substr(i), code);
            if (static_cast<unsigned char>(r.message[i]) < 0x80) {
                ++i;
            } else if (n > 0) {
                i += n;
            } else {
                utf8 = false;
                break;
            }
        }
        FUZZ_ASSERT(!utf8 || message == r.message, "the text form's message: '%s'",
                    r.message.c_str());
        at = end + 1;
    }
    FUZZ_ASSERT(at == report.size(), "no JSON line beyond the text form's");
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

    if (status == Status::info_file_error) {
        FUZZ_ASSERT(ends_with_info_file_message(console),
                    "status 1 comes with an info file message: %s", console.c_str());
        FUZZ_ASSERT(fuzz::read_file(list_name).empty(), "no list after an invalid info file");
        return;
    }
    // A word list that the info file names for a language may not be readable.
    if (status == Status::file_error || status == Status::list_error) {
        const std::string unreadable =
            std::string("%s") + spelvane::message_text(Message::word_list_unreadable);
        FUZZ_ASSERT(matches(unreadable, console), "status %d comes with a word list message: %s",
                    status, console.c_str());
        return;
    }
    FUZZ_ASSERT(status == Status::success, "status %d: %s", status, console.c_str());
    const std::vector<ReportLine> report = parse_report(fuzz::read_file(report_name));
    const fuzz::Counts list = fuzz::parse_written(fuzz::read_file(list_name));
    fuzz::Counts reported;
    for (const ReportLine& r : report) {
        if (list.count(r.message) != 0) {
            ++reported[r.message];
        } else {
            FUZZ_ASSERT(report_message(r.message), "an unknown word is collected: '%s'",
                        r.message.c_str());
        }
    }
    FUZZ_ASSERT(reported == list, "each collected word has as many report lines as its count");
    FUZZ_ASSERT(fuzz::entries_in(fuzz::scratch()) == 5, "only the run's files remain");
    if (!flipped) check_json(info_name, text_name, report);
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
