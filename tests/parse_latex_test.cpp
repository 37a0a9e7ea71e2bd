// Tests of the scanner's LaTeX keywords, each case a short text checked by the real check run
// with its info file: the exact report, unknown words included, is compared.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver.h"
#include "library.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path path;
    Folder() {
        char name[] = "/tmp/spelvane-latex-XXXXXX";
        path = ::mkdtemp(name);
    }
    ~Folder() { fs::remove_all(path); }
    std::string operator/(const char* name) const { return (path / name).string(); }
};

void write_file(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Checked {
    int status;
    std::string report;
};

// Checks the text with the info file and the known words through the real check run, with
// the report in a file and the console out of the way; -n unless a list name is given.
Checked check(const std::string& info, const std::string& text,
              const std::vector<std::string>& known = {},
              spelvane::Options options = spelvane::default_options) {
    Folder folder;
    write_file(folder / "text.tex", text);
    write_file(folder / "my.inf", info);
    const std::string report = folder / "text.out";
    spelvane::Library* list = spelvane::library_create(spelvane::list_block_size);
    for (const std::string& word : known) spelvane::library_enter_entry(list, word.c_str(), 1);
    const std::string text_name = folder / "text.tex";
    spelvane::Run run{
        .main_list = list,
        .info_name = folder / "my.inf",
        .text_name = text_name.c_str(),
        .report_name = report.c_str(),
        .list_name = folder / "text.twl",
        .spell = nullptr,
    };
    options.checking = true;
    options.newlibcreate = false;
    std::fflush(stdout);
    const int saved = ::dup(1);
    std::FILE* console = std::tmpfile();
    ::dup2(::fileno(console), 1);
    const int status = spelvane::check_run(options, run);
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    std::fclose(console);
    return {status, read_file(report)};
}

struct Case {
    std::string text;
    std::string report;
};

// The capital-letter check runs only where a case is about it: the first word of a text is
// tested like the first word of a sentence.
enum class Capitals { unchecked, checked };

void expect_reports(const std::string& info, const std::vector<Case>& cases,
                    const std::vector<std::string>& known = {},
                    Capitals capitals = Capitals::unchecked) {
    spelvane::Options options = spelvane::default_options;
    options.first_checking = capitals == Capitals::checked;
    for (const Case& c : cases) {
        SCOPED_TRACE("text '" + c.text + "'");
        const Checked checked = check(info, c.text, known, options);
        EXPECT_EQ(0, checked.status);
        EXPECT_EQ(c.report, checked.report);
    }
}

TEST(Accents, AnEscapeAnAccentAndALetterGiveOneExpansion) {
    const std::string info = "accent \"'\nactive \"1\na \\\"a@\n";
    expect_reports(info, {
                             {"M\\\"archen M\\\"{a}rchen M{\\\"a}rchen M\"archen \n", ""},
                             {"caf\\'e na\\\"{\\i}ve na\\\"\\i{}ve \n", ""},
                             // Without its letter an accent keeps its old meaning.
                             {"Ma\\\"{}rchen \n", "1:7:ma\\\"rchen\n"},
                             // The capital's form is lower-cased like any letter.
                             {"M\\\"Archen \\'x \n", ""},
                         },
                   {"m\\\"a@rchen", "caf\\'e@", "na\\\"i@ve"});
}

TEST(Accents, AnAccentedCapitalIsACapitalThroughItsCapitalEntry) {
    const std::string info = "accent \"\ncapital \\\"A@\n";
    expect_reports(info, {
                             {"Da. \\\"Arger. \\\"arger \n",
                              "1:17:capital letter expected after presumed end of sentence\n"},
                         },
                   {"da", "\\\"a@rger"}, Capitals::checked);
}

TEST(LetterExpansions, ACharacterStandsForItsTextAndTakesNoParameter) {
    const std::string info =
        "letter_expansion \xe4\\\"a@\nletter_expansion ~\\nobreak@\ndelimiter_command \\nobreak\n"
        "letter_expansion ;\\x@\nactive ;0\n";
    expect_reports(info, {
                             // A word of expansions only keeps the column last set.
                             {"M\xe4rchen \xe4\xe4 \n", "1:3:m\\\"a@rchen\n1:3:\\\"a@\\\"a@\n"},
                             {"see~there \n", "1:1:see\n1:5:there\n"},
                             // A later active entry for the character replaces its expansion.
                             {"a;b \n", "1:4:active  ; with unknown parameter b\n"},
                         });
}

}  // namespace
