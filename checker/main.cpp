// The checker's driver: option flags, the command line, the word lists named there, the check
// run that feeds the scanner's words to the word lists, the merge run, and the libhist report.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files.h"
#include "library.h"
#include "parse.h"

namespace spelvane {

int checking = 0;
int merging = 0;
int case_sensitive = 0;
int first_checking = 1;
int newlibcreate = 1;
int library_statistics = 0;
int new_sentence = 0;

namespace {

constexpr std::int32_t list_block_size = 30000;

// What main keeps for the length of the run.
struct Run {
    Library* main_list;
    std::string info_name;    // the default until -i replaces it
    const char* text_name;    // the first argument that is no option
    const char* report_name;  // -o, or null for standard output
    std::string list_name;    // -l, or derived from the text file name
    bool list_named;          // an -l or the derived name has been set
    const char* spell;        // the SPELL directory, or null
};

void print_help() {
    std::printf("possible options:\n");
    std::printf(" -c\tcheck textfile for errors\n");
    std::printf(" -m\tmerge word lists\n");
    std::printf("exactly one of the above options is required\n");
    std::printf(" -i\tnext parameter is the info file name; default: Spelvane.inf\n");
    std::printf(" -l\tnext parameter is the output word list name; default: jobname.twl\n");
    std::printf(" -o\tnext parameter is the output file name; default: jobname.out\n");
    std::printf(" -C\tcase sensitive search; be sure your library is made for that!\n");
    std::printf(" -p\tsupress punctuation check\n");
    std::printf(" -P\tsupress check for capital letters at the beginnings of sentences\n");
    std::printf(" -n\tdon't create output word list\n");
    std::printf(" -h\tdo write a library histogram libhist\n");
    std::printf("\nFirst file name is TeX(t) file, the others are word lists\n");
    std::printf("Info and word list files may be placed in a directory specified\n");
    std::printf("by an environment variable SPELL\n");
    std::printf("\nFor additional help, check the manual\n");
}

// The text file name with everything from its last '.' on replaced by ".twl"; a name without
// a '.' gets ".twl" appended.
std::string derived_name(const char* text_name) {
    std::string name(text_name);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name + ".twl";
}

// Opens the plain name, and failing that the name in the SPELL directory.
std::FILE* open_through_spell(const Run& run, const char* name, bool probe) {
    std::FILE* f = probe ? files_open_readable(name) : files_open(name);
    if (f != nullptr || run.spell == nullptr) return f;
    const std::string prefixed = files_join(run.spell, name);
    return probe ? files_open_readable(prefixed.c_str()) : files_open(prefixed.c_str());
}

int fail(Run& run, const char* format, const char* name, int status) {
    std::printf(format, name);
    library_delete(run.main_list);
    return status;
}

// A word list of the command line, read into the main word list at once.
int read_word_list(Run& run, const char* name) {
    std::FILE* f = open_through_spell(run, name, false);
    if (f == nullptr) return fail(run, "could not open word list %s \n", name, -2);
    std::printf("(%s", name);
    if (library_read(run.main_list, f) == 0) {
        return fail(run, "could not read word list %s \n", name, -3);
    }
    std::fclose(f);
    std::printf(")");
    return 0;
}

// Scans the arguments from left to right; 0, or the exit status of a failure.
int scan_arguments(Run& run, int argc, char** argv) {
    bool mode_seen = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] == '-') {
            switch (arg[1]) {
                case 'c':
                    checking = 1;
                    mode_seen = true;
                    break;
                case 'm':
                    merging = 1;
                    mode_seen = true;
                    break;
                case 'i':
                    if (i + 1 < argc) run.info_name = argv[++i];
                    break;
                case 'l':
                    if (i + 1 < argc) {
                        run.list_name = argv[++i];
                        run.list_named = true;
                    }
                    break;
                case 'o':
                    if (i + 1 < argc) run.report_name = argv[++i];
                    break;
                case 'C': case_sensitive = 1; break;
                case 'p': punctuation_check = 0; break;
                case 'P': first_checking = 0; break;
                case 'n': newlibcreate = 0; break;
                case 'h': library_statistics = 1; break;
                default:
                    std::printf("invalid option! aborting...\n");
                    library_delete(run.main_list);
                    return -1;
            }
        } else if (run.text_name == nullptr) {
            run.text_name = arg;
            if (!run.list_named) {
                run.list_name = derived_name(arg);
                run.list_named = true;
            }
        } else if (const int status = read_word_list(run, arg); status != 0) {
            return status;
        }
    }
    if (!mode_seen || run.text_name == nullptr) {
        std::printf("something's missing; aborting...\n");
        library_delete(run.main_list);
        return -1;
    }
    if (merging == 1 && checking == 1) {
        std::printf("-c and -m are incompatible options !\n");
        library_delete(run.main_list);
        return -1;
    }
    return 0;
}

// The libhist report on the shape of a word list's tree.
void write_statistics(const Library* lib) {
    std::FILE* f = std::fopen("libhist", "w");
    if (f == nullptr) {
        std::printf("could not open word list statistics file....\n");
        return;
    }
    std::printf("writing library statistics on libhist\n");
    constexpr std::int32_t limit = 249;
    std::int32_t nodes[limit + 1] = {};
    std::int32_t sums[limit + 1] = {};
    std::int32_t deepest = 0;
    library_fill_hist(lib, nodes, sums, limit, &deepest);
    std::fprintf(f, "deepest branch is %d deep!\n", deepest);
    std::int32_t capacity = 0;
    float level = 1.0f;  // single precision on purpose: from depth 128 on it is infinite
    for (std::int32_t i = 0; i <= deepest && i <= limit; ++i) {
        const double share = static_cast<double>(nodes[i]) / static_cast<double>(level);
        // An empty list has no words at depth 0; its mean is shown as 0.
        const double mean =
            nodes[i] == 0 ? 0.0 : static_cast<double>(sums[i]) / static_cast<double>(nodes[i]);
        std::fprintf(f, "%2d %10d %10d %10d %10.6f %10.3f\n", i, nodes[i], sums[i],
                     capacity - nodes[i], share, mean);
        capacity = 2 * nodes[i];
        level *= 2.0f;
    }
    std::fclose(f);
}

// Writes a word list over the named file through a temporary file; 0 when the file could not
// be opened; -1 when writing failed and the old file was kept.
int write_word_list(const Library* lib, Replacement* out) {
    if (library_write(lib, out->stream) == 0) {
        files_abandon_replace(out);
        return -1;
    }
    return files_commit_replace(out) == 1 ? 1 : -1;
}

int merge_run(Run& run) {
    const char* first = run.text_name;
    const char* result = run.list_name.c_str();
    std::printf("merging %s to %s ...\n", first, result);
    std::FILE* f = files_open(first);
    if (f == nullptr) return fail(run, "could not open word list file %s \n", first, -2);
    std::printf("(%s", first);
    // The result usually replaces this very list: if it cannot be read whole, write nothing.
    if (library_read(run.main_list, f) == 0) {
        return fail(run, "could not read word list %s \n", first, -3);
    }
    std::fclose(f);
    std::printf(")");
    Replacement out;
    if (files_begin_replace(&out, result) == 0) {
        return fail(run, "could not open otput library %s \n", result, -2);
    }
    std::printf("(%s", result);
    std::printf(" reorganizing...\n");
    library_reorganize(run.main_list);
    std::printf(" writing...\n");
    if (write_word_list(run.main_list, &out) != 1) {
        return fail(run, "could not write word list %s \n", result, -2);
    }
    std::printf(")\n");
    if (library_statistics == 1) write_statistics(run.main_list);
    library_delete(run.main_list);
    return 0;
}

// Lower-cases a word in place with the program's own tolower, up to its terminating NUL.
void lowercase(char* word) {
    for (auto* p = reinterpret_cast<unsigned char*>(word);; ++p) {
        // Only bytes that change are stored: most words are small already, and the look-up
        // right after reads the word back.
        const auto small = static_cast<unsigned char>(tolower(*p));
        if (small != *p) *p = small;
        if (small == 0) return;
    }
}

// The author's document is never overwritten by the report or the output word list.
int refuse_to_overwrite_text(Run& run) {
    if (run.report_name != nullptr && files_same(run.report_name, run.text_name) == 1) {
        return fail(run, "outputfile %s is the textfile; aborting...\n", run.report_name, -1);
    }
    if (newlibcreate == 1 && files_same(run.list_name.c_str(), run.text_name) == 1) {
        return fail(run, "output word list %s is the textfile; aborting...\n",
                    run.list_name.c_str(), -1);
    }
    return 0;
}

// The main loop: every word of the text is looked up; the unknown ones are reported and
// collected in found_not (null with -n).
void check_words(const Library* known, Library* found_not, std::FILE* report) {
    while (char* word = next_word(&new_sentence)) {
        if (first_checking == 1 && new_sentence == 1) {
            new_sentence = 0;
            if (check_first_char(word) == 0) {
                std::fprintf(report,
                             "%d:%d:capital letter expected after presumed end of sentence\n",
                             zeilennummer, kolonnennummer);
            }
        }
        if (case_sensitive == 0) lowercase(word);
        if (library_find_entry(known, word) != 0) continue;
        if (found_not != nullptr) library_enter_entry(found_not, word, 1);
        std::fprintf(report, "%d:%d:%s\n", zeilennummer, kolonnennummer, word);
    }
}

int check_run(Run& run) {
    if (const int status = refuse_to_overwrite_text(run); status != 0) return status;
    std::FILE* text = files_open(run.text_name);
    if (text == nullptr) return fail(run, "could not open textfile %s \n", run.text_name, -2);
    std::printf("(%s", run.text_name);
    std::FILE* report = stdout;
    if (run.report_name != nullptr) {
        report = std::fopen(run.report_name, "w");
        if (report == nullptr) {
            return fail(run, "could not open outputfile %s \n", run.report_name, -2);
        }
        std::printf("(%s", run.report_name);
    }
    std::FILE* info = open_through_spell(run, run.info_name.c_str(), true);
    if (info == nullptr)
        return fail(run, "could not open infofile %s \n", run.info_name.c_str(), -2);
    std::printf("(%s", run.info_name.c_str());
    init_parser(info, text, report);
    std::fclose(info);
    std::printf(")");

    Library* found_not = nullptr;
    if (newlibcreate == 1) {
        found_not = library_create(list_block_size);
        if (found_not == nullptr) {
            std::printf("could not create a new word list, probably out of memory...\n");
            library_delete(run.main_list);
            exit_parser();
            return -2;
        }
    }
    std::printf("start parsing...\n");

    check_words(run.main_list, found_not, report);

    // A text that could not be read to its end gives no word list: it would replace an older
    // one with a part.
    const bool text_failed = parser_read_error() == 1;
    if (!text_failed && library_statistics == 1) write_statistics(run.main_list);
    library_delete(run.main_list);
    bool report_failed = false;
    if (report != stdout) {
        report_failed = std::ferror(report) != 0;
        report_failed = std::fclose(report) != 0 || report_failed;
    }
    if (text_failed || report_failed) {
        if (text_failed) std::printf("could not read textfile %s \n", run.text_name);
        if (report_failed) std::printf("could not write outputfile %s \n", run.report_name);
        library_delete(found_not);
        exit_parser();
        return -2;
    }
    if (report != stdout) std::printf(")\n");
    std::fclose(text);
    std::printf(")\n");
    if (newlibcreate == 0) {
        exit_parser();
        return 0;
    }

    const char* list_name = run.list_name.c_str();
    Replacement out;
    if (files_begin_replace(&out, list_name) == 0) {
        std::printf("could not open output word list %s \n", list_name);
        library_delete(found_not);
        exit_parser();
        return -2;
    }
    std::printf("(%s", list_name);
    const int written = write_word_list(found_not, &out);
    library_delete(found_not);
    exit_parser();
    if (written != 1) {
        std::printf("could not write word list %s \n", list_name);
        return -2;
    }
    std::printf(")\n");
    return 0;
}

}  // namespace
}  // namespace spelvane

int main(int argc, char** argv) {
    using namespace spelvane;
    Run run{nullptr, "Spelvane.inf", nullptr, nullptr, std::string(), false, std::getenv("SPELL")};
    // An empty SPELL names no directory; joined, it would point at the root.
    if (run.spell != nullptr && run.spell[0] == '\0') run.spell = nullptr;
    std::printf("This is Spelvane %s, a spelling checker for TeX texts\n", SPELVANE_VERSION);
    if (argc <= 2) {
        print_help();
        return -1;
    }
    punctuation_check = 1;
    new_sentence = 1;
    run.main_list = library_create(list_block_size);
    if (run.main_list == nullptr) {
        std::printf("could not create a new word list, probably out of memory...\n");
        return -2;
    }
    if (const int status = scan_arguments(run, argc, argv); status != 0) return status;
    return merging == 1 ? merge_run(run) : check_run(run);
}
