// Fuzz target: Jobforge over a file name and a template, run in this process through
// jobforge_run, which its program calls. The input is the name, a line "%%TEMPLATE%%" and the
// template. The split of the name keeps its parts in order, inside the name and within their
// capacities; the batch file is exactly the template with carriage returns dropped, ended at
// a Ctrl-Z, every line end written as CR LF and every $ sequence replaced.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_util.h"
#include "jobforge.h"
#include "messages.h"
#include "name_parts.h"
#include "status.h"

namespace {

using jobforge::NameParts;

// The parts lie inside the counted window of the name, one after the other.
void check_split(std::string_view name, const NameParts& parts, int result) {
    const std::size_t first = name.find_first_not_of(' ');
    const std::string_view window =
        first == std::string_view::npos ? std::string_view() : name.substr(first, jobforge::name_window);
    const char* at = window.data();
    for (const std::string_view part : {parts.drive, parts.directory, parts.base, parts.extension}) {
        if (part.empty()) continue;
        FUZZ_ASSERT(part.data() >= at && part.data() + part.size() <= window.data() + window.size(),
                    "a part lies in the window, after the one before");
        at = part.data() + part.size();
    }
    FUZZ_ASSERT(parts.drive.size() <= jobforge::drive_capacity &&
                    parts.directory.size() <= jobforge::directory_capacity &&
                    parts.base.size() <= jobforge::base_capacity &&
                    parts.extension.size() <= jobforge::extension_capacity,
                "each part within its capacity");
    FUZZ_ASSERT(parts.drive == (window.size() >= 2 && window[1] == ':' ? window.substr(0, 2) : ""),
                "the drive is the first two characters when the second is a colon");
    FUZZ_ASSERT(parts.base.find_first_of("\\/") == std::string_view::npos &&
                    parts.extension.find_first_of("\\/") == std::string_view::npos,
                "no separator in the base name or the extension");
    FUZZ_ASSERT(parts.extension.empty() || parts.extension[0] == '.', "an extension has its dot");
    const bool uncut = parts.directory.size() < jobforge::directory_capacity &&
                       parts.base.size() < jobforge::base_capacity &&
                       parts.extension.size() < jobforge::extension_capacity;
    if (uncut) {
        const std::string joined = std::string(parts.drive) + std::string(parts.directory) +
                                   std::string(parts.base) + std::string(parts.extension);
        FUZZ_ASSERT(joined == window, "uncut parts make up the name");
    }
    FUZZ_ASSERT(result == (window.empty() ? 0 : 1), "a name with characters has parts");
}

void put(std::string& out, char c) {
    if (c == '\n') out += '\r';
    out += c;
}

// The batch file as the documented substitution makes it.
std::string expected_batch(std::string_view text, const std::string& name, const NameParts& p) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') continue;
        if (c == 26) break;
        if (c != '$') {
            put(out, c);
            continue;
        }
        std::size_t j = i + 1;
        while (j < text.size() && text[j] == '\r') ++j;
        if (j == text.size() || text[j] == 26) break;
        i = j;
        std::string_view part;
        switch (text[j]) {
            case 'F': part = name; break;
            case 'D': part = p.drive; break;
            case 'P': part = p.directory; break;
            case 'N': part = p.base; break;
            case 'E': part = p.extension; break;
            default: put(out, text[j]); continue;
        }
        for (const char x : part) put(out, x);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::unsetenv("QEDIT");
    fuzz::console();  // Jobforge's messages go to the scratch folder from now on
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    auto [name_part, text] = fuzz::split(input, "\n%%TEMPLATE%%\n");
    std::string name(name_part.substr(0, name_part.find('\0')));  // an argument has no NUL

    NameParts parts{};
    const int result = jobforge::name_parts_split(name, parts);
    check_split(name, parts, result);

    std::string template_name = fuzz::path("job.tpl");
    std::string batch_name = fuzz::path("job.bat");
    fuzz::write_file(template_name, text);
    std::remove(batch_name.c_str());
    std::string program = "Jobforge";
    char* argv[] = {program.data(), template_name.data(), batch_name.data(), name.data(), nullptr};
    const int status = jobforge::jobforge_run(4, argv);
    const std::string console = fuzz::console();
    if (result == 0) {
        FUZZ_ASSERT(status == spelvane::Status::file_error &&
                        console == spelvane::message_text(spelvane::Message::name_without_parts),
                    "a name without parts is refused: %d %s", status, console.c_str());
        FUZZ_ASSERT(fuzz::read_file(batch_name).empty(), "its batch file is empty");
    } else {
        FUZZ_ASSERT(status == spelvane::Status::success, "status %d: %s", status, console.c_str());
        FUZZ_ASSERT(fuzz::read_file(batch_name) == expected_batch(text, name, parts),
                    "the batch file is the template with its $ sequences replaced");
    }
    return 0;
}
