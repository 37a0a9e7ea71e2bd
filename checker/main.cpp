// The checker's entry: the banner, the usage text, the scan of the command line with the word
// lists named there, the installed share directory, and the choice of the run.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver.h"
#include "messages.h"
#include "status.h"

namespace spelvane {
namespace {

// The usage text stays byte for byte as it is, "supress" included; the later options are
// told by --help and the manual page.
void print_help() { say(Message::usage); }

// The two options that are whole words, asked for before anything else; the first one counts.
enum class WordOption { none, help, version };

// What the command line asks for that must be known before its scan from left to right (the
// switches may follow the names). Only where an option may stand: the options that take the
// next argument skip it, as the scan does, so that a name after -i, -l, -o or -d stays a name.
struct Foreseen {
    WordOption word_option;
    bool checking;     // -c
    bool merging;      // -m
    bool making;       // -b
    bool using_image;  // -u
    bool histogram;    // -h
    bool json;         // -j
    bool report_file;  // -o with a name
};

Foreseen foresee(int argc, char** argv) {
    Foreseen f{};
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-') continue;
        if (f.word_option == WordOption::none) {
            if (std::strcmp(argv[i], "--help") == 0) f.word_option = WordOption::help;
            if (std::strcmp(argv[i], "--version") == 0) f.word_option = WordOption::version;
        }
        switch (argv[i][1]) {
            case 'o':
                if (i + 1 < argc) f.report_file = true;
                ++i;
                break;
            case 'i':
            case 'l':
            case 'd': ++i; break;
            case 'c': f.checking = true; break;
            case 'm': f.merging = true; break;
            case 'b': f.making = true; break;
            case 'u': f.using_image = true; break;
            case 'h': f.histogram = true; break;
            case 'j': f.json = true; break;
            default: break;
        }
    }
    return f;
}

// A check run with -j and no report file, decided before the banner: its report is all that
// standard output carries.
bool json_on_standard_output(const Foreseen& f) {
    return f.json && f.checking && !f.merging && !f.making && !f.report_file;
}

// The report's own stream on standard output, whose descriptor then leads to the error stream,
// so that every console text goes there; null, with both left on standard output, where the
// descriptors cannot be had.
std::FILE* report_on_its_own() {
    const int fd = ::dup(STDOUT_FILENO);
    if (fd < 0) return nullptr;
    std::FILE* report = ::fdopen(fd, "w");
    if (report == nullptr) {
        ::close(fd);
        return nullptr;
    }
    if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::fclose(report);
        return nullptr;
    }
    // Unbuffered, as the error stream is: the console texts and the messages of the error
    // stream keep their order.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    return report;
}

// The text file name with everything from its last '.' on replaced by ".twl"; a name without
// a '.' gets ".twl" appended.
std::string derived_name(const char* text_name) {
    std::string name(text_name);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name + ".twl";
}

// How the scan reads the word lists, decided before the first is read.
ListReading list_reading(const Foreseen& f) {
    const bool images = (f.using_image || f.making) && !f.merging;
    const bool checking = !f.making && !f.merging;
    return {images, checking && !f.histogram, checking, f.making && !f.merging};
}

// A mistake on the command line: the message, and its status.
int refuse_command_line(Run& run, Message message) {
    say(message);
    library_delete(run.main_list);
    run.main_list = nullptr;
    return Status::command_line_error;
}

// Scans the arguments from left to right; 0, or the exit status of a failure.
int scan_arguments(Options& options, Run& run, int argc, char** argv) {
    bool mode_seen = false;
    bool list_named = false;  // an -l or the derived name has been set
    const ListReading reading = list_reading(foresee(argc, argv));
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] == '-') {
            // Only the second character counts.
            switch (arg[1]) {
                case 'c':
                    options.checking = true;
                    mode_seen = true;
                    break;
                case 'm':
                    options.merging = true;
                    mode_seen = true;
                    break;
                case 'b':
                    options.making_image = true;
                    mode_seen = true;
                    break;
                case 'i':
                    if (i + 1 < argc) {
                        run.info_name = argv[++i];
                        run.info_given = true;
                    }
                    break;
                case 'l':
                    if (i + 1 < argc) {
                        run.list_name = argv[++i];
                        list_named = true;
                    }
                    break;
                case 'o':
                    if (i + 1 < argc) run.report_name = argv[++i];
                    break;
                case 'd':
                    if (i + 1 < argc) run.dictionary = argv[++i];
                    break;
                case 'C': options.case_sensitive = true; break;
                case 'p': options.punctuation_check = false; break;
                case 'P': options.first_checking = false; break;
                case 'n': options.newlibcreate = false; break;
                case 'h': options.library_statistics = true; break;
                case 'f': options.file_names = true; break;
                case 'e': options.report_status = true; break;
                case 's': options.suggesting = true; break;
                case 'j': options.json = true; break;
                case 'u': break;  // taken before the scan: see foresee
                default: return refuse_command_line(run, Message::invalid_option);
            }
        } else if (run.text_name == nullptr) {
            run.text_name = arg;
            if (!list_named) {
                run.list_name = derived_name(arg);
                list_named = true;
            }
        } else if (const int status = driver_read_word_list(run, arg, reading);
                   status != Status::success) {
            return status;
        }
    }
    if (!mode_seen || run.text_name == nullptr) {
        return refuse_command_line(run, Message::something_missing);
    }
    if (options.merging && options.checking) {
        return refuse_command_line(run, Message::check_and_merge);
    }
    if (options.making_image && (options.checking || options.merging)) {
        return refuse_command_line(run, Message::image_and_mode);
    }
    return Status::success;
}

}  // namespace
}  // namespace spelvane

int main(int argc, char** argv) {
    using namespace spelvane;
    Run run{
        .main_list = nullptr,
        .info_name = "Spelvane.inf",
        .text_name = nullptr,
        .report_name = nullptr,
        .list_name = std::string(),
        .spell = std::getenv("SPELL"),
        .dictionary = nullptr,
    };
    // An empty SPELL names no directory; joined, it would point at the root.
    if (run.spell != nullptr && run.spell[0] == '\0') run.spell = nullptr;
#ifdef SPELVANE_SHARE_FROM_BIN
    // Only the installed program has a share directory beside it; the build tree's has none.
    if (const std::string bin = files_program_directory(); !bin.empty()) {
        run.share = files_join(bin, SPELVANE_SHARE_FROM_BIN);
    }
#endif
    const Foreseen foreseen = foresee(argc, argv);
    switch (foreseen.word_option) {
        case WordOption::help: say(Message::help); return Status::success;
        case WordOption::version: say(Message::version, SPELVANE_VERSION); return Status::success;
        case WordOption::none: break;
    }
    if (argc > 2 && json_on_standard_output(foreseen)) run.report_stream = report_on_its_own();
    // Closed after the run, which has flushed it and said whether that failed.
    struct CloseReport {
        std::FILE* f;
        ~CloseReport() {
            if (f != nullptr) std::fclose(f);
        }
    } close_report{run.report_stream};
    say(Message::banner, SPELVANE_VERSION);
    if (argc <= 2) {
        print_help();
        return Status::command_line_error;
    }
    run.main_list = library_create(list_block_size);
    if (run.main_list == nullptr) {
        say(Message::no_memory_for_list);
        return Status::file_error;
    }
    Options options = default_options;
    if (const int status = scan_arguments(options, run, argc, argv); status != Status::success) {
        return status;
    }
    if (options.merging) return merge_run(options, run);
    return options.making_image ? image_run(options, run) : check_run(options, run);
}
