// The checker's two runs, called by main once the command line has been scanned, and by the
// tests: the check run, which feeds the scanner's words to the word lists, and the merge run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "files.h"
#include "library.h"
#include "library_image.h"
#include "messages.h"
#include "status.h"
#include "parse.h"

namespace spelvane {

// The switches of the command line.
struct Options {
    bool checking;            // -c: the text is checked
    bool merging;             // -m: word lists are merged
    bool case_sensitive;      // -C: words are looked up as they stand, not lower-cased
    bool first_checking;      // the first word of a sentence must begin with a capital (-P)
    bool newlibcreate;        // the unknown words go to the output word list (-n)
    bool library_statistics;  // -h: the histogram libhist is written
    bool punctuation_check;   // the punctuation checks and the sentence ends (-p)
    bool file_names;          // -f: every report line begins with the text file's name
    bool report_status;       // -e: a check run that wrote a report line ends with 2
    bool making_image;        // -b: the word lists are written as a list image
    bool suggesting;          // -s: the line of an unknown word names suggestions
    bool json;                // -j: every report line is a JSON object on its line
    // Report lines show words as they were looked up, in their command forms, whatever
    // readable_words says: for the language server, which reads the report.
    bool looked_up_forms;
};

inline constexpr Options default_options{
    .checking = false,
    .merging = false,
    .case_sensitive = false,
    .first_checking = true,
    .newlibcreate = true,
    .library_statistics = false,
    .punctuation_check = true,
    .file_names = false,
    .report_status = false,
    .making_image = false,
    .suggesting = false,
    .json = false,
    .looked_up_forms = false,
};

struct ImageRelease {
    void operator()(ListImage* image) const { library_image_release(image); }
};
using ImageOwner = std::unique_ptr<ListImage, ImageRelease>;

// What a run works on.
struct Run {
    Library* main_list;       // the known words, or the merge result; the run deletes it
    std::string info_name;    // "Spelvane.inf" unless -i names another
    const char* text_name;    // the text, or in a merge the first word list
    const char* report_name;  // -o, or null for standard output
    std::string list_name;    // the output word list: -l, or derived from the text file name
    const char* spell;        // the SPELL directory, or null
    // The installed directory of info files and word lists, or empty; only main sets it, so
    // it may be left out where a run is set up.
    std::string share{};
    // The word lists read during the scan, as they were when read; empty where a run is set
    // up without a scan.
    std::vector<FileIdentity> inputs{};
    const char* dictionary{};  // -d: the hunspell dictionary, or null; may be left out too
    // With -u, a list image that is the run's only word list: it is asked where it lies, and
    // the main word list stays empty. Null otherwise; may be left out too.
    ImageOwner image{};
    // The root document that a project file names (a path), or empty; may be left out too.
    std::string project_root{};
    bool info_given{};  // -i named the info file; may be left out too
    // Where a report without -o goes: standard output, or with -j a stream of its own on it
    // while standard output itself leads to the error stream (see main). Null for standard
    // output; may be left out too.
    std::FILE* report_stream{};
    // The word lists and images read during the scan, and what the first was, when it was a
    // word list file (for -b, whose image then records it).
    int lists_read{};
    bool has_source{};
    ListSource source{};
};

// How the scan reads the word lists, decided before the first is read.
struct ListReading {
    bool images;      // a list may be a list image: -u or -b, not -m
    bool keep_image;  // a lone image is asked where it lies: a check run without -h
    bool beside;      // a word list with its own image beside it is used through the image
    bool sources;     // what each list file is is noted: -b
};

// The block size of the main and the output word list.
inline constexpr std::int32_t list_block_size = 30000;

// How a file is opened for reading: as it is, or only when it can also be read (not a
// directory).
enum class Opening { plain, readable };

// Opens the plain name, failing that the name in the SPELL directory, and failing that the
// name in the installed share directory; null when none opens. `found`, when given, gets the
// name that opened.
std::FILE* driver_open_through_spell(const Run& run, const char* name, Opening opening,
                                     std::string* found = nullptr);

// Opens a word list under the name; first, when a run was killed while it wrote the list in
// place, completes that writing and says so with the name `shown`. Null when the list does
// not open, or when such a writing cannot be completed.
std::FILE* driver_open_list(const char* name, const char* shown);

// For the runs: prints the message with the name, deletes the main word list and gives the
// status back.
int driver_fail(Run& run, Message message, const char* name, int status);
// Notes a word list about to be read during the scan, so that no output of the run replaces
// it unseen; 0 when that cannot be done.
int driver_note_input(Run& run, std::FILE* list);
// The message of a replacement that could not begin: `cannot_write`, or the one of a lock
// that cannot be had.
Message driver_refusal(ReplaceStart start, Message cannot_write);
// Creates the new list's file, writes the list into it and commits it; 1 on success, else
// the old file is kept and the result is 0. The lock of the replacement is released.
int driver_write_word_list(const Library* lib, Replacement* out);

// The check run, the merge run and the image run (-b, which writes the main word list as the
// list image named by text_name); each deletes the main word list and returns the exit status.
// The merge run writes no report lines, so -f and -e change nothing there.
int check_run(const Options& options, Run& run);
int merge_run(const Options& options, Run& run);
int image_run(const Options& options, Run& run);

// A word list of the command line, read into the main word list at once, or a list image,
// or the list through its image; 0, or the exit status of a failure.
int driver_read_word_list(Run& run, const char* name, ListReading reading);
// The name of the image that stands beside the word list file: everything from the last '.'
// of its file name on replaced by ".svi", or ".svi" appended; empty when that is the list's
// own name.
std::string driver_image_beside(const std::string& list);

// The image beside the open word list file (`found`, the name it opened under) when it was
// made from the list exactly as the list is now; null otherwise, and then nothing has changed.
// A damaged image, or one of another version, is passed over in silence.
ListImage* driver_image_made_from(const std::string& found, std::FILE* list);

// An image that stands for a word list joins the lists taken before it: it is kept where it
// lies in `kept` when `keep` allows and it is the first (nothing kept, `list` without words);
// otherwise the words of the image kept before, then its own, are entered into `list`, in the
// order of entry. 1, or 0 when memory ran out; the image is released or kept either way.
int driver_join_image(ImageOwner& kept, ListImage* image, Library* list, bool keep);
// Enters the words of the kept image, if there is one, into the list and releases the image;
// 0 when memory ran out.
int driver_enter_kept(ImageOwner& kept, Library* list);
// The same for the run's image and its main word list.
int driver_enter_image(Run& run);

// Writes the libhist report on the shape of the list's tree; a file that does not open is
// reported on the console and the run goes on.
void write_statistics(Library* lib);

// Lower-cases a word in place with the program's own tolower, up to its terminating NUL;
// returns its length.
std::size_t lowercase(const Scanner& s, char* word);

}  // namespace spelvane
