// The checker's entry: the banner, the usage text, the scan of the command line with the word
// lists named there, the installed share directory, and the choice of the run.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "driver.h"
#include "messages.h"
#include "status.h"

namespace spelvane {
namespace {

// The usage text stays byte for byte as it is, "supress" included; the later options -f and
// -e are told in the manual page only.
void print_help() { say(Message::usage); }

// The text file name with everything from its last '.' on replaced by ".twl"; a name without
// a '.' gets ".twl" appended.
std::string derived_name(const char* text_name) {
    std::string name(text_name);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name + ".twl";
}

// How the scan reads the word lists, decided before the first is read: the switches may
// follow the lists. The options that take the next argument skip it, as the scan does.
struct ListReading {
    bool images;      // a list may be a list image: -u or -b, not -m
    bool keep_image;  // a lone image is asked where it lies: only a check run without -h
};

ListReading list_reading(int argc, char** argv) {
    bool use = false;
    bool make = false;
    bool merging = false;
    bool histogram = false;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-') continue;
        switch (argv[i][1]) {
            case 'i':
            case 'l':
            case 'o':
            case 'd': ++i; break;
            case 'u': use = true; break;
            case 'b': make = true; break;
            case 'm': merging = true; break;
            case 'h': histogram = true; break;
            default: break;
        }
    }
    const bool images = (use || make) && !merging;
    return {images, images && !make && !histogram};
}

// A list image named where a word list may be: the run's only list so far stays where it
// lies; any other joins the main word list. 0, or the exit status of a failure.
int take_image(Run& run, ListImage* opened, const char* name, bool keep) {
    std::unique_ptr<ListImage, ImageRelease> image(opened);
    if (keep && !run.image && run.main_list->node_count == 0) {
        run.image = std::move(image);
        return Status::success;
    }
    if (driver_enter_image(run) == 0 || library_image_enter(image.get(), run.main_list) == 0) {
        return driver_fail(run, Message::word_list_unreadable, name, Status::list_error);
    }
    return Status::success;
}

// A word list of the command line, read into the main word list at once, or a list image.
int read_word_list(Run& run, const char* name, ListReading reading) {
    std::FILE* f = driver_open_through_spell(run, name, Opening::plain);
    if (f == nullptr) {
        return driver_fail(run, Message::word_list_missing, name, Status::file_error);
    }
    say(Message::opened, name);
    if (driver_note_input(run, f) == 0) {
        std::fclose(f);
        return driver_fail(run, Message::word_list_unreadable, name, Status::list_error);
    }
    if (reading.images) {
        ListImage* image = nullptr;
        const ImageOpening opening = library_image_open(f, &image);
        if (opening == ImageOpening::not_image) {
            // The words of an image named before go in first: the order of entry is kept.
            if (driver_enter_image(run) == 0) {
                std::fclose(f);
                return driver_fail(run, Message::word_list_unreadable, name, Status::list_error);
            }
        } else {
            const bool read = opening == ImageOpening::image ||
                              (opening == ImageOpening::no_words && std::ferror(f) == 0);
            std::fclose(f);
            if (!read)
                return driver_fail(run, Message::word_list_unreadable, name, Status::list_error);
            if (opening == ImageOpening::image) {
                if (const int status = take_image(run, image, name, reading.keep_image);
                    status != Status::success)
                    return status;
            }
            say(Message::closed);
            return Status::success;
        }
    }
    if (library_read(run.main_list, f) == 0) {
        return driver_fail(run, Message::word_list_unreadable, name, Status::list_error);
    }
    std::fclose(f);
    say(Message::closed);
    return Status::success;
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
    const ListReading reading = list_reading(argc, argv);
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
                case 'u': break;  // taken before the scan: see list_reading
                default: return refuse_command_line(run, Message::invalid_option);
            }
        } else if (run.text_name == nullptr) {
            run.text_name = arg;
            if (!list_named) {
                run.list_name = derived_name(arg);
                list_named = true;
            }
        } else if (const int status = read_word_list(run, arg, reading);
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
