// Helpers for tests that drive the real check run: a temporary folder, files in it, and one
// check of a text with an info file, known words and options, with the console out of the way.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver.h"
#include "library.h"
#include "test_util.h"

namespace check_util {

namespace fs = std::filesystem;

using test_util::Folder;
using test_util::read_file;
using test_util::write_file;

struct Checked {
    int status;
    std::string report;
    std::string console;
    std::string word_list;  // the output word list; empty with -n
};

struct Check {
    std::string info_file;             // the info file's name
    std::vector<std::string> known;    // the main word list
    const char* dictionary = nullptr;  // -d
    spelvane::Options options = spelvane::default_options;
    // Report lines and the output word list show the words as they were looked up, in their
    // command forms: the info file is followed by "readable_words command".
    bool looked_up_forms = false;
};

// Checks the text through the real check run, with the report in a file and the console
// caught; the output word list is written when options.newlibcreate is set.
inline Checked check(const Check& c, const std::string& text) {
    Folder folder;
    write_file(folder / "text.tex", text);
    const std::string report = folder / "text.out";
    const std::string list_name = folder / "text.twl";
    spelvane::Library* list = spelvane::library_create(spelvane::list_block_size);
    for (const std::string& word : c.known) spelvane::library_enter_entry(list, word.c_str(), 1);
    const std::string text_name = folder / "text.tex";
    std::string info_name = c.info_file;
    if (c.looked_up_forms) {
        info_name = folder / "looked-up.inf";
        // Before its end_of_file, if it has one.
        std::string entries = read_file(c.info_file);
        const std::size_t end = entries.rfind("end_of_file");
        if (end != std::string::npos) entries.erase(end);
        write_file(info_name, entries + "\nreadable_words\tcommand\n");
    }
    spelvane::Run run{
        .main_list = list,
        .info_name = info_name,
        .text_name = text_name.c_str(),
        .report_name = report.c_str(),
        .list_name = list_name,
        .spell = nullptr,
        .dictionary = c.dictionary,
    };
    spelvane::Options options = c.options;
    options.checking = true;
    std::fflush(stdout);
    const int saved = ::dup(1);
    std::FILE* console = std::tmpfile();
    ::dup2(::fileno(console), 1);
    const int status = spelvane::check_run(options, run);
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    std::rewind(console);
    std::string out;
    for (int ch; (ch = std::getc(console)) != EOF;) out.push_back(static_cast<char>(ch));
    std::fclose(console);
    return {status, read_file(report), out,
            fs::exists(list_name) ? read_file(list_name) : std::string()};
}

}  // namespace check_util
