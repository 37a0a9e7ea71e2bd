// The check run: opens the text, the report and the info file, sets the scanner up, looks
// every word of the text up, reports and collects the unknown ones, and writes the output
// word list; with -e a run that reported anything ends with 2. Everything a run holds lies in
// its own records and owners: the scanner, the caches, the files and the word lists.
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_set>

#include "check_cache.h"
#include "check_languages.h"
#include "check_project.h"
#include "driver.h"
#include "hunspell.h"
#include "messages.h"
#include "project.h"
#include "readable.h"
#include "report.h"
#include "scanner.h"
#include "status.h"
#include "suggest.h"

namespace spelvane {

namespace {

// The info file of the run, as the run will open it; 0 when it does not open.
int info_identity(const Run& run, FileIdentity* id) {
    std::FILE* info = driver_open_through_spell(run, run.info_name.c_str(), Opening::readable);
    if (info == nullptr) return 0;
    const int found = files_identity_of(info, id);
    std::fclose(info);
    return found;
}

// 1 when the name is the info file or a word list of the run (also through a link).
int is_input(const Run& run, const char* name) {
    FileIdentity out;
    if (files_identity(name, &out) == 0) return 0;
    for (const FileIdentity& in : run.inputs)
        if (files_identical(in, out) == 1) return 1;
    FileIdentity info;
    return info_identity(run, &info) == 1 && files_identical(info, out) == 1 ? 1 : 0;
}

// The author's document, the info file and the word lists are never overwritten by the
// report or the output word list; this is decided before anything is opened for writing.
int refuse_to_overwrite_inputs(const Options& options, Run& run) {
    if (run.report_name != nullptr && files_same(run.report_name, run.text_name) == 1) {
        return driver_fail(run, Message::report_over_text, run.report_name,
                           Status::command_line_error);
    }
    if (options.newlibcreate && files_same(run.list_name.c_str(), run.text_name) == 1) {
        return driver_fail(run, Message::output_list_over_text, run.list_name.c_str(),
                           Status::command_line_error);
    }
    if (run.report_name != nullptr && is_input(run, run.report_name) == 1) {
        return driver_fail(run, Message::report_over_input, run.report_name,
                           Status::command_line_error);
    }
    if (options.newlibcreate && is_input(run, run.list_name.c_str()) == 1) {
        return driver_fail(run, Message::output_list_over_input, run.list_name.c_str(),
                           Status::command_line_error);
    }
    return 0;
}

// Reports the deferred words that the dictionary did not know, in the order of the text, with
// the report text between them; with `all`, every one. False when one of them could not be
// collected.
bool report_deferred(Report& lines, HunspellDictionary* dictionary, Library* found_not,
                     std::FILE* report, bool all) {
    bool collected = true;
    HunspellUnknown unknown;
    while (hunspell_next_unknown(dictionary, all, &unknown) != 0) {
        if (found_not != nullptr && library_enter_entry(found_not, unknown.word, 1) == 0) {
            collected = false;
        }
        report_word(lines, report, unknown.line, unknown.column, unknown.word);
    }
    return collected;
}

// The word list deleted with its owner.
struct ListDelete {
    void operator()(Library* list) const { library_delete(list); }
};
using ListOwner = std::unique_ptr<Library, ListDelete>;

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileOwner = std::unique_ptr<std::FILE, FileClose>;

struct HeapRelease {
    void operator()(void* memory) const { heap_release(memory); }
};

// The buffer of a report file, so that a report of many lines goes out in a few large writes;
// it lives until the report is closed.
inline constexpr std::size_t report_buffer_size = std::size_t{1} << 16;

// The files that the text includes, each checked by a scanner of its own while the one of the
// file that includes it waits: a stack of bounded depth, and the files met, so that each is
// checked once and a cycle ends.
inline constexpr std::size_t most_nested = 16;

struct IncludedFile {
    std::unique_ptr<Scanner, ScannerRelease> scanner;
    FileOwner text;
    std::string name;    // as the report lines name it
    std::string folder;  // where its inclusions are found
};

struct Inclusions {
    const Options* options;
    const Run* run;
    const DocumentVocabulary* vocabulary;
    Scanner* main_scanner;
    const char* main_name;  // the report's name of the text: -f, or null
    std::string main_folder;
    std::array<IncludedFile, most_nested> stack;
    std::size_t depth;
    std::vector<FileIdentity> seen;
    // The inputs (as joined to their folders) found missing: each is looked for once.
    std::unordered_set<std::string> missing;
};

// What one check run keeps while it reads the text: the word lists it asks and fills, where
// its report lines go, and its two caches. Carved whole from the system allocator (the table
// of recent words is 512 KiB), zero when made.
struct CheckRun {
    const Options* options;
    Scanner* scanner;
    MainList list;
    HunspellDictionary* dictionary;  // -d, or null
    Library* found_not;              // the output word list, or null with -n
    std::FILE* report;               // the report itself
    std::FILE* report_to;            // where report lines go: with -d, the dictionary's queue
    Report* lines;                   // the run's report record
    bool collected;                  // false once an unknown word could not be collected
    Inclusions* inclusions;          // with follow_inputs, else null
    RunLanguages* languages;         // the info file's other languages
    // What the default language asks after its word lists, or null for nothing.
    const LanguageLookup* further;
    bool failed;  // a list or dictionary of another language could not be read
    RecentWords recent;
    WaitingWords waiting;
};

struct CheckRunRelease {
    void operator()(CheckRun* run) const { heap_release(run); }
};

CheckRun* check_run_create() {
    return static_cast<CheckRun*>(heap_obtain_cleared(sizeof(CheckRun)));
}

void answer_waiting_words(void* data) { waiting_answer_all(*static_cast<WaitingWords*>(data)); }

// A word that no word list holds, with the dictionary: asked there; reported at once or
// deferred behind the words that wait for their answers.
void ask_dictionary(CheckRun& c, char* word, const char* as_written) {
    const Scanner& s = *c.scanner;
    // A word already collected only counts up, whatever waits before it.
    const bool may_pass = c.found_not == nullptr || library_find_entry(c.found_not, word) != 0;
    const HunspellAnswer answer =
        hunspell_answer(c.dictionary, as_written, word, s.zeilennummer, s.kolonnennummer, may_pass);
    if (answer == HunspellAnswer::known) return;
    if (answer == HunspellAnswer::deferred) {
        if (!report_deferred(*c.lines, c.dictionary, c.found_not, c.report, false))
            c.collected = false;
        return;
    }
    if (c.found_not != nullptr && library_enter_entry(c.found_not, word, 1) == 0) {
        c.collected = false;
    }
    report_word_cased(*c.lines, c.report_to, s.zeilennummer, s.kolonnennummer, word,
                      c.options->suggesting ? suggest_case_of(as_written) : SuggestCase::as_is);
}

// Every line that waits goes out before the report lines name another file.
void let_lines_out(CheckRun& c) {
    if (c.dictionary != nullptr) {
        if (!report_deferred(*c.lines, c.dictionary, c.found_not, c.report, true))
            c.collected = false;
    } else {
        waiting_answer_all(c.waiting);
    }
}

// What the guess of a paragraph's language asks: the default language's lists as the check
// asks them (without the dictionary), or another language's lists, compounds and dictionary.
bool guess_knows(void* context, std::uint8_t language, const char* word, const char* as_written) {
    CheckRun& c = *static_cast<CheckRun*>(context);
    if (language == 0) {
        // The table of recent words answers for the main word list as the check asks it: with
        // the word as written, and its answers stay true.
        const std::size_t written = std::strlen(as_written);
        if (written >= sizeof(Scanner::wortbuffer)) return false;
        std::array<char, sizeof(Scanner::wortbuffer)> key;
        std::memcpy(key.data(), as_written, written + 1);
        const LibraryKey k = library_key(key.data(), written);
        const RecentAnswer listed = recent_find(c.recent, k);
        if (listed == RecentAnswer::known || listed == RecentAnswer::unknown)
            return listed == RecentAnswer::known;
        const std::size_t n = std::strlen(word);
        const bool known = main_list_holds(c.list, library_key(word, n)) ||
                           (c.further != nullptr &&
                            languages_further_known(*c.further, c.list, word, n, as_written));
        if (listed == RecentAnswer::absent) recent_answer(recent_enter(c.recent, k, 0), known);
        return known;
    }
    const ForeignAnswer answer = languages_ask(*c.languages, language, word, as_written);
    if (answer == ForeignAnswer::failed) c.failed = true;
    return answer == ForeignAnswer::known;
}

// With guess_language: the paragraphs of the scanner's file that are in another language.
void guess_file(CheckRun& c, Scanner& s, const char* path) {
    LanguageState& l = s.languages;
    l.guessed.count = 0;
    l.guessed.next = 0;
    if (!l.guessing || l.language_count < 2 || c.languages == nullptr) return;
    std::string bytes;
    if (!guess_read_file(path, bytes)) return;
    guess_paragraphs(bytes, s, c.options->case_sensitive, l.language_count, guess_knows, &c,
                     l.guessed);
}

// A scanner for the file to include, set up from the run's info file and the document's
// definitions; false when it cannot be had (the inclusion is passed over).
bool open_inclusion(CheckRun& c, Inclusions& in, const std::string& path, std::string folder) {
    IncludedFile& f = in.stack[in.depth];
    f.text.reset(files_open_regular(path.c_str()));
    if (f.text == nullptr) return false;
    FileOwner info(
        driver_open_through_spell(*in.run, in.run->info_name.c_str(), Opening::readable));
    f.scanner.reset(scanner_create());
    if (info == nullptr || f.scanner == nullptr ||
        parser_init(*f.scanner, info.get(), f.text.get(), c.report_to) == 0 ||
        document_apply(*f.scanner, *in.vocabulary) == 0) {
        f.scanner.reset();
        f.text.reset();
        return false;
    }
    f.scanner->punctuation_check = in.options->punctuation_check ? 1 : 0;
    language_continue(*f.scanner, *c.scanner);
    guess_file(c, *f.scanner, path.c_str());
    f.scanner->report = c.lines;
    f.name = path;
    f.folder = std::move(folder);
    ++in.depth;
    return true;
}

// At a null from next_word: the file that the text includes is checked (or reported missing)
// and the text goes on after it; at the end of an included file, the file around it goes on.
// False at the end of the text itself.
bool follow_inclusion(CheckRun& c) {
    Inclusions& in = *c.inclusions;
    Scanner& s = *c.scanner;
    const InclusionRequest* r = latex_inclusion(s);
    if (r == nullptr) {
        if (in.depth == 0) return false;
        let_lines_out(c);
        IncludedFile& f = in.stack[--in.depth];
        f.scanner.reset();
        f.text.reset();
        say(Message::closed_line);
        c.scanner = in.depth == 0 ? in.main_scanner : in.stack[in.depth - 1].scanner.get();
        c.lines->file_name = in.depth == 0 ? in.main_name : in.stack[in.depth - 1].name.c_str();
        return true;
    }
    // Switched off by "% spelvane: off": neither followed nor reported, nor counted as read.
    if (latex_switched_off(s)) {
        latex_inclusion_done(s);
        return true;
    }
    const std::string& here = in.depth == 0 ? in.main_folder : in.stack[in.depth - 1].folder;
    std::string folder = here;
    if (r->kind == InclusionKind::import) folder = document_join(in.main_folder, r->folder.data());
    if (r->kind == InclusionKind::subimport) folder = document_join(here, r->folder.data());
    const std::string looked_for = r->cut ? std::string() : document_join(folder, r->file.data());
    const std::string path = r->cut || in.missing.contains(looked_for)
                                 ? std::string()
                                 : document_find_input(folder, r->file.data());
    if (path.empty()) {
        try {
            if (!r->cut) in.missing.insert(looked_for);
        } catch (const std::bad_alloc&) {  // it is looked for again, then
        }
        if (r->kind != InclusionKind::if_exists) {
            report_line(*c.lines, c.report_to, r->line, r->column,
                        message_text(Message::input_not_found), r->file.data());
        }
        latex_inclusion_done(s);
        return true;
    }
    FileIdentity id;
    bool again = files_identity(path.c_str(), &id) == 0;
    for (const FileIdentity& seen : in.seen) again = again || files_identical(seen, id) == 1;
    // A file of the root's preamble holds definitions, which the pre-pass has read.
    for (const FileIdentity& p : in.vocabulary->preamble_files)
        again = again || files_identical(p, id) == 1;
    latex_inclusion_done(s);
    if (again || in.depth == most_nested) return true;
    in.seen.push_back(id);
    let_lines_out(c);
    const bool imported = r->kind == InclusionKind::import || r->kind == InclusionKind::subimport;
    if (!open_inclusion(c, in, path, imported ? folder : here)) return true;
    say(Message::input_opened, path.c_str());
    c.scanner = in.stack[in.depth - 1].scanner.get();
    c.lines->file_name = in.stack[in.depth - 1].name.c_str();
    return true;
}

// A word of another language than the default one: its capital is tested as any word's, it
// is asked of its language's lists and dictionary, and reported after everything before it
// has gone out, so that the report and the output word list keep the order of the text. A
// word of a language without lists is not checked. False when the language's lists could not
// be read.
bool check_foreign_word(CheckRun& c, char* word, int& new_sentence) {
    const Scanner& s = *c.scanner;
    const Options& options = *c.options;
    const std::uint8_t language = s.languages.word;
    if (options.first_checking && new_sentence == 1) {
        new_sentence = 0;
        if (language != unlisted_language && check_first_char(s, word) == 0) {
            let_lines_out(c);
            report_message(*c.lines, c.report_to, s.zeilennummer, s.kolonnennummer,
                           Message::capital_expected);
        }
    }
    if (language == unlisted_language) return true;
    // A word met before is answered by the table on the word as written, before it is copied
    // and lower-cased (a prefix before a hyphen is known, whatever the table says).
    bool known = false;
    const bool answered = !s.languages.before_hyphen &&
                          languages_answered(*c.languages, language, word, &known);
    if (answered && known) return true;
    std::array<char, sizeof(Scanner::wortbuffer)> as_written;
    std::strcpy(as_written.data(), word);
    if (!options.case_sensitive) lowercase(s, word);
    if (!answered) {
        if (s.languages.before_hyphen && languages_prefix_before_hyphen(s, language, word, true))
            return true;
        switch (languages_ask(*c.languages, language, word, as_written.data())) {
            case ForeignAnswer::known: return true;
            case ForeignAnswer::failed: c.failed = true; return false;
            case ForeignAnswer::unknown: break;
        }
    }
    let_lines_out(c);
    if (c.found_not != nullptr && library_enter_entry(c.found_not, word, 1) == 0) {
        c.collected = false;
    }
    report_word_cased(*c.lines, c.report_to, s.zeilennummer, s.kolonnennummer, word,
                      options.suggesting ? suggest_case_of(as_written.data()) : SuggestCase::as_is);
    return true;
}

// The main loop: every word of the text is looked up in the word lists (the run's image when
// it has one, else the main word list) through the table of recent words, and then, with -d,
// in the dictionary; the unknown ones are reported and collected in found_not. Without the
// dictionary, the words that the table does not answer wait in the queue for their look-up.
// False when one of them could not be collected.
bool check_words(CheckRun& c) {
    const Options& options = *c.options;
    WaitingWords& queue = c.waiting;
    waiting_begin(queue, c.list, &c.recent, c.found_not, c.report_to, c.lines, c.scanner);
    queue.suggesting = options.suggesting;
    queue.further = c.further;
    const bool asking = c.dictionary != nullptr;
    if (!asking) report_before_each(*c.lines, answer_waiting_words, &queue);
    c.collected = true;
    std::array<char, sizeof(Scanner::wortbuffer)> as_written;
    int new_sentence = 1;  // the first word of the text is tested like the first of a sentence
    for (;;) {
        char* word = next_word(*c.scanner, &new_sentence);
        if (word == nullptr) {
            if (c.inclusions != nullptr && follow_inclusion(c) && !c.failed) continue;
            break;
        }
        Scanner& s = *c.scanner;
        // A word of the default language outside every marked region, in a guessed paragraph.
        if (s.languages.guessed.count > 0 && s.languages.word == 0 && s.languages.count == 0)
            s.languages.word = guess_language_of_line(s.languages.guessed, s.zeilennummer);
        if (s.languages.word != 0) {
            if (!check_foreign_word(c, word, new_sentence)) break;
            continue;
        }
        if (options.first_checking && new_sentence == 1) {
            new_sentence = 0;
            if (check_first_char(s, word) == 0) {
                if (asking) {
                    report_message(*c.lines, c.report_to, s.zeilennummer, s.kolonnennummer,
                                   Message::capital_expected);
                } else {
                    waiting_add_capital_message(queue, s.zeilennummer, s.kolonnennummer);
                }
            }
        }
        // A listed prefix before a hyphen and a letter (pre-rain) is known here alone: the
        // table of recent words keeps no answer for it.
        if (s.languages.before_hyphen &&
            languages_prefix_before_hyphen(s, 0, word, options.case_sensitive))
            continue;
        // The table is asked with the word as written: a word met before is not lower-cased
        // again.
        const LibraryKey written = library_key(word, word_length(s));
        RecentAnswer listed = recent_find(c.recent, written);
        if (!asking) {
            if (listed == RecentAnswer::waiting) {
                waiting_answer_all(queue);
                listed = recent_find(c.recent, written);
            }
            if (listed == RecentAnswer::known) continue;
            waiting_make_room(queue);
            if (listed == RecentAnswer::absent) {
                recent_enter(c.recent, written, waiting_next_tag(queue));
            }
            waiting_add(queue, written, options.case_sensitive, s.zeilennummer, s.kolonnennummer,
                        listed == RecentAnswer::absent);
            continue;
        }
        if (listed == RecentAnswer::known) continue;
        RecentEntry* const entry =
            listed == RecentAnswer::absent ? recent_enter(c.recent, written, 0) : nullptr;
        // The dictionary gets the word as the author wrote it: German nouns keep their capital.
        std::strcpy(as_written.data(), word);
        const std::size_t length = options.case_sensitive ? written.length : lowercase(s, word);
        if (listed == RecentAnswer::absent) {
            const bool in_list =
                main_list_holds(c.list, library_key(word, length)) ||
                (c.further != nullptr &&
                 languages_further_known(*c.further, c.list, word, length, as_written.data()));
            recent_answer(entry, in_list);
            if (in_list) continue;
        }
        ask_dictionary(c, word, as_written.data());
    }
    if (asking) {
        if (!report_deferred(*c.lines, c.dictionary, c.found_not, c.report, true))
            c.collected = false;
        return c.collected;
    }
    waiting_answer_all(queue);
    report_before_each(*c.lines, nullptr, nullptr);
    return c.collected && queue.collected;
}

// -s: the index of the run's words (those of an image entered into a list of their own) and
// of the stems of the dictionary (-d), and the notation that the text writes its accented
// letters in, read from its first 4 MiB; null when memory ran out.
Suggester* start_suggestions(const Run& run, const Library* main_list, const ListImage* image,
                             const HunspellDictionary* dictionary, Report& lines) {
    ListOwner from_image;
    ListOwner stems;
    std::array<SuggestSource, 2> sources{};
    std::size_t n = 0;
    if (image != nullptr) {
        from_image.reset(library_create(list_block_size));
        if (from_image == nullptr || library_image_enter(image, from_image.get()) == 0)
            return nullptr;
        sources[n++] = {from_image.get(), nullptr, 0};
    } else {
        sources[n++] = {main_list, nullptr, 0};
    }
    if (dictionary != nullptr) {
        stems.reset(library_create(list_block_size));
        if (stems == nullptr) return nullptr;
        const std::string dic = dictionary->prefix + ".dic";
        if (suggest_read_dictionary(dic.c_str(), dictionary->encoding.c_str(), stems.get()) == 0)
            return nullptr;
        sources[n++] = {stems.get(), nullptr, 0};
    }
    Suggester* s = suggest_create(sources.data(), n, suggest_default_weights());
    if (s == nullptr) return nullptr;
    SuggestNotation notation = SuggestNotation::command;
    if (FileOwner text{files_open(run.text_name)}) {
        std::unique_ptr<void, HeapRelease> head(heap_obtain(suggest_notation_window));
        if (head != nullptr) {
            const std::size_t got =
                std::fread(head.get(), 1, suggest_notation_window, text.get());
            notation = suggest_notation_of({static_cast<const char*>(head.get()), got});
        }
    }
    report_suggest_with(lines, s, notation);
    return s;
}

struct SuggesterDelete {
    void operator()(Suggester* s) const { suggest_destroy(s); }
};

// A path as the console shows it: relative to the current folder where it lies below it.
std::string shown_path(std::string path) {
    try {
        std::error_code error;
        const std::filesystem::path relative = std::filesystem::proximate(path, error);
        if (!error && !relative.empty() && relative.native().rfind("..", 0) != 0)
            return relative.string();
    } catch (const std::bad_alloc&) {
    }
    return path;
}

// A word list of the project file or the info file, found as word lists are found, joins the
// main word list: through the image beside it, when one was made from the list exactly as it
// is now (kept in `kept`, the run's only list, when `keep` allows), else read. 0, or the exit
// status of a list that does not open or cannot be read.
int read_list_into(const Run& run, const char* name, Library* known, ImageOwner& kept, bool keep) {
    std::string found;
    FileOwner list(driver_open_through_spell(run, name, Opening::readable, &found));
    if (list == nullptr) {
        say(Message::word_list_missing, name);
        return Status::file_error;
    }
    say(Message::opened, name);
    int read = 0;
    if (ListImage* image = driver_image_made_from(found, list.get()); image != nullptr) {
        list.reset();
        read = driver_join_image(kept, image, known, keep);
    } else {
        // The words of an image taken before go in first: the order of entry is kept.
        read = driver_enter_kept(kept, known) == 1 && library_read(known, list.get()) == 1 ? 1 : 0;
    }
    if (read == 0) {
        say(Message::word_list_unreadable, name);
        return Status::list_error;
    }
    say(Message::closed);
    return 0;
}

// The word lists that the info file names, joining the main word list when the command line
// names none; 0, or the exit status of a list that does not open or cannot be read.
int read_info_file_lists(const Run& run, bool lists_given, const Scanner& s, Library* known,
                         ImageOwner& kept, bool keep) {
    if (!s.latex.on || s.latex.word_list_count == 0 || lists_given) return 0;
    for (std::int32_t i = 0; i < s.latex.word_list_count; ++i) {
        const int status =
            read_list_into(run, s.latex.word_lists[static_cast<std::size_t>(i)], known, kept, keep);
        if (status != 0) return status;
    }
    return 0;
}

// The run from the opening of the text to the written output word list; the exit status.
// Every way out releases what the run holds through its owners.
int check_text(const Options& options, Run& run, Report& lines) {
    // The word lists of the command line, before the text and the info file join the inputs.
    const bool lists_given = !run.inputs.empty() || run.image != nullptr;
    if (const int status = refuse_to_overwrite_inputs(options, run); status != 0) return status;
    HunspellDictionary dictionary_store;
    HunspellDictionary* dictionary = nullptr;
    if (run.dictionary != nullptr) {
        if (hunspell_open(&dictionary_store, run.dictionary, run.spell) == 0) {
            return driver_fail(run, Message::dictionary_missing, run.dictionary, Status::file_error);
        }
        dictionary = &dictionary_store;
        say(Message::dictionary_opened, run.dictionary);
    }
    struct CloseDictionary {
        HunspellDictionary* d;
        ~CloseDictionary() {
            if (d != nullptr) hunspell_close(d);
        }
    } close_dictionary{dictionary};
    FileOwner text(files_open(run.text_name));
    if (text == nullptr) {
        return driver_fail(run, Message::text_missing, run.text_name, Status::file_error);
    }
    say(Message::opened, run.text_name);
    // The text and the info file join the inputs, against which the output word list is
    // checked again when it is put in place.
    (void)driver_note_input(run, text.get());
    // Declared before the report, so that it outlives the report's stream.
    std::unique_ptr<void, HeapRelease> report_buffer;
    FileOwner report_file;
    if (run.report_name != nullptr) {
        report_file.reset(std::fopen(run.report_name, "w"));
        if (report_file == nullptr) {
            return driver_fail(run, Message::report_file_missing, run.report_name,
                               Status::file_error);
        }
        // Without the memory the stream keeps its own buffer.
        report_buffer.reset(heap_obtain(report_buffer_size));
        if (report_buffer != nullptr) {
            std::setvbuf(report_file.get(), static_cast<char*>(report_buffer.get()), _IOFBF,
                         report_buffer_size);
        }
        say(Message::opened, run.report_name);
    }
    std::FILE* const report = report_file != nullptr         ? report_file.get()
                              : run.report_stream != nullptr ? run.report_stream
                                                             : stdout;
    FileOwner info(driver_open_through_spell(run, run.info_name.c_str(), Opening::readable));
    if (info == nullptr) {
        return driver_fail(run, Message::info_file_missing, run.info_name.c_str(),
                           Status::file_error);
    }
    say(Message::opened, run.info_name.c_str());
    (void)driver_note_input(run, info.get());
    // With the dictionary, report lines wait in its queue for the answers before them.
    std::FILE* report_to =
        dictionary != nullptr ? hunspell_report_stream(dictionary, report) : report;
    ListOwner known(run.main_list);
    run.main_list = nullptr;
    // The image of the project file's or the info file's first word list, asked where it lies
    // as the run's only list; -h needs the list itself.
    ImageOwner own_image;
    const bool keep_image = !options.library_statistics;
    std::unique_ptr<Scanner, ScannerRelease> scanner(scanner_create());
    const int set_up =
        scanner != nullptr && parser_init(*scanner, info.get(), text.get(), report_to);
    info.reset();
    if (set_up == 0) {
        // An invalid info file entry: its message is out, the scanner's tables are released.
        if (scanner == nullptr) say(Message::info_no_memory);
        return Status::info_file_error;
    }
    scanner->punctuation_check = options.punctuation_check ? 1 : 0;
    scanner->report = &lines;
    say(Message::closed);
    // The project file: its info file, word lists, dictionary and root, where the command line
    // names none.
    bool lists_read = lists_given;
    std::string project_dictionary;
    if (scanner->latex.on && scanner->latex.project_file) {
        ProjectFile project{};
        const ProjectStatus read = project_read(shown_path(project_find(run.text_name)), project);
        if (!project.errors.empty()) say(Message::project_lines_begin);
        for (const std::string& e : project.errors) say(Message::project_line, e.c_str());
        if (read == ProjectStatus::out_of_memory) {
            say(Message::no_memory_for_list);
            return Status::file_error;
        }
        if (read == ProjectStatus::ok && project.info.line > 0 && !run.info_given) {
            std::string name = document_join(project.folder, project.info.text);
            FileOwner own(files_open_readable(name.c_str()));
            if (own == nullptr) {
                name = project.info.text;
                own.reset(driver_open_through_spell(run, name.c_str(), Opening::readable));
            }
            if (own == nullptr) {
                return driver_fail(run, Message::info_file_missing, name.c_str(),
                                   Status::file_error);
            }
            say(Message::opened, name.c_str());
            (void)driver_note_input(run, own.get());
            std::rewind(text.get());
            if (parser_init(*scanner, own.get(), text.get(), report_to) == 0)
                return Status::info_file_error;
            scanner->punctuation_check = options.punctuation_check ? 1 : 0;
            scanner->report = &lines;
            say(Message::closed);
        }
        if (read == ProjectStatus::ok && !lists_read && !project.word_lists.empty()) {
            for (const ProjectValue& list : project.word_lists) {
                if (const int status =
                        read_list_into(run, list.text.c_str(), known.get(), own_image, keep_image);
                    status != 0)
                    return status;
            }
            lists_read = true;
        }
        if (read == ProjectStatus::ok && project.dictionary.line > 0) {
            const std::string joined = document_join(project.folder, project.dictionary.text);
            FileIdentity id;
            project_dictionary = files_identity((joined + ".dic").c_str(), &id) == 1
                                     ? joined
                                     : project.dictionary.text;
        }
        if (read == ProjectStatus::ok && project.root.line > 0)
            run.project_root = project.root.text;
    }
    if (const int status =
            read_info_file_lists(run, lists_read, *scanner, known.get(), own_image, keep_image);
        status != 0)
        return status;
    const ListImage* const asked_image = run.image != nullptr ? run.image.get() : own_image.get();
    const char* own_dictionary = !project_dictionary.empty() ? project_dictionary.c_str()
                                 : scanner->latex.on         ? scanner->latex.dictionary
                                                             : nullptr;
    if (dictionary == nullptr && own_dictionary != nullptr) {
        // The project's or the info file's dictionary, when the command line names none.
        const char* name = own_dictionary;
        if (hunspell_open(&dictionary_store, name, run.spell) == 0) {
            say(Message::dictionary_missing, name);
            return Status::file_error;
        }
        dictionary = close_dictionary.d = &dictionary_store;
        say(Message::dictionary_opened, name);
        report_to = hunspell_report_stream(dictionary, report);
        scanner->outputfile = report_to;
    }
    const LanguageState& languages = scanner->languages;
    // The language server reads the words as they were looked up.
    const bool readable = languages.readable && !options.looked_up_forms;
    report_readable(lines, readable);
    RunLanguages other_languages;
    other_languages.run = &run;
    other_languages.state = &languages;
    // The info file's lists of the default language are asked after the main word list (or
    // the image, which stays the run's).
    const LanguageLists* info_lists = nullptr;
    if (languages.languages[0].list_count > 0) {
        if (const int status =
                languages_read_default_lists(run, languages, other_languages.lists[0]);
            status != Status::success)
            return status;
        info_lists = &other_languages.lists[0];
    }
    const Derivations& derivations = languages.languages[0].derivations;
    const LanguageLookup further{
        .compounds = languages.languages[0].compounds,
        .readable = languages.readable,
        .derivations = derivations_named(derivations) == 1 ? &derivations : nullptr};

    ListOwner found_not;
    std::unique_ptr<CheckRun, CheckRunRelease> check(check_run_create());
    if (options.newlibcreate) found_not.reset(library_create(list_block_size));
    if (check == nullptr || (options.newlibcreate && found_not == nullptr)) {
        say(Message::no_memory_for_list);
        return Status::file_error;
    }
    // The document's own project: the words and definitions gathered before the check, and
    // the files it includes, followed while it is checked.
    struct ReleaseVocabulary {
        DocumentVocabulary v{};
        ~ReleaseVocabulary() { document_release(v); }
    } vocabulary;
    std::optional<Inclusions> inclusions;
    if (const LatexState& l = scanner->latex;
        l.on && (l.follow_inputs || l.document_words || l.bibliography_words)) {
        DocumentSettings settings{.follow_inputs = l.follow_inputs,
                                  .document_words = l.document_words,
                                  .bibliography_words = l.bibliography_words,
                                  .case_sensitive = options.case_sensitive,
                                  .root = {}};
        if (l.follow_inputs) {
            settings.root = document_root_of(run.text_name, run.project_root,
                                             l.find_root ? scanner.get() : nullptr);
        }
        if (document_gather(*scanner, run.text_name, settings, vocabulary.v) == 0 ||
            document_apply(*scanner, vocabulary.v) == 0) {
            say(Message::no_memory_for_list);
            return Status::file_error;
        }
        for (const std::string& m : vocabulary.v.messages) say(Message::project_line, m.c_str());
        if (l.follow_inputs) {
            inclusions.emplace();
            inclusions->options = &options;
            inclusions->run = &run;
            inclusions->vocabulary = &vocabulary.v;
            inclusions->main_scanner = scanner.get();
            inclusions->main_name = lines.file_name;
            // Inclusions are found as TeX finds them when it reads the root.
            inclusions->main_folder =
                document_folder(settings.root.empty() ? run.text_name : settings.root.c_str());
            if (FileIdentity id; files_identity(run.text_name, &id) == 1)
                inclusions->seen.push_back(id);
        }
    }
    std::unique_ptr<Suggester, SuggesterDelete> suggester;
    if (options.suggesting) {
        suggester.reset(start_suggestions(run, known.get(), asked_image, dictionary, lines));
        if (suggester == nullptr)
            say(Message::no_memory_for_suggestions);
    }
    say(Message::start_parsing);

    // Field by field: the record is too large for a copy on the stack.
    check->options = &options;
    check->scanner = scanner.get();
    check->list = {known.get(), asked_image, vocabulary.v.words, info_lists};
    check->inclusions = inclusions.has_value() ? &*inclusions : nullptr;
    check->dictionary = dictionary;
    check->found_not = found_not.get();
    check->report = report;
    check->report_to = report_to;
    check->lines = &lines;
    check->languages = &other_languages;
    check->further = further.compounds > 0 || further.readable || further.derivations != nullptr
                         ? &further
                         : nullptr;
    guess_file(*check, *scanner, run.text_name);
    const bool collected = !check->failed && check_words(*check);
    if (check->failed) {
        if (other_languages.failure == Message::no_memory_for_list) {
            say(Message::no_memory_for_list);
        } else {
            say(other_languages.failure, other_languages.failed_name);
        }
        return other_languages.failed_status;
    }
    report_suggest_with(lines, nullptr, SuggestNotation::command);
    suggester.reset();

    // A text that could not be read to its end gives no word list: it would replace an older
    // one with a part.
    inclusions.reset();  // the included files' scanners write into the report
    const bool text_failed = parser_read_error(*scanner) == 1;
    // A word the dictionary could not be asked about was reported in its place: the run fails.
    const bool unasked = dictionary != nullptr && hunspell_unanswered(dictionary) == 1;
    if (!text_failed && options.library_statistics) write_statistics(known.get());
    known.reset();
    bool report_failed = false;
    if (run.report_name != nullptr) {
        report_failed = std::ferror(report) != 0;
        report_failed = std::fclose(report_file.release()) != 0 || report_failed;
    } else {
        report_failed = std::fflush(report) != 0 || std::ferror(report) != 0;
    }
    if (dictionary != nullptr && hunspell_report_lost(dictionary) == 1) report_failed = true;
    if (text_failed || report_failed || unasked) {
        if (text_failed) say(Message::text_unreadable, run.text_name);
        if (unasked) say(Message::dictionary_unasked, run.dictionary);
        if (report_failed && run.report_name != nullptr) {
            say(Message::report_file_unwritable, run.report_name);
        } else if (report_failed) {
            // Said where it can still be read: standard output is what failed.
            say(Message::report_unwritable_on_console);
        }
        return Status::file_error;
    }
    if (run.report_name != nullptr) say(Message::closed_line);
    text.reset();
    say(Message::closed_line);
    if (!options.newlibcreate) return Status::success;

    const char* list_name = run.list_name.c_str();
    Replacement out;
    if (const ReplaceStart start = files_begin_replace(&out, list_name, &run.inputs);
        start != ReplaceStart::ready) {
        // A link switched during the run may lead to an input now.
        const bool input = start == ReplaceStart::is_input;
        say(input ? Message::output_list_over_input
                  : driver_refusal(start, Message::output_list_missing),
            list_name);
        files_abandon_replace(&out);
        return input ? Status::command_line_error : Status::file_error;
    }
    say(Message::opened, list_name);
    // A list that lacks words for want of memory is not written over the old one.
    // With readable_words utf-8 the list is written in UTF-8 letters.
    ListOwner shown;
    if (collected && readable) shown.reset(readable_copy(found_not.get()));
    const Library* to_write = readable ? shown.get() : found_not.get();
    const int written =
        collected && to_write != nullptr ? driver_write_word_list(to_write, &out) : 0;
    if (collected && to_write == nullptr) files_abandon_replace(&out);
    if (!collected) files_abandon_replace(&out);
    found_not.reset();
    scanner.reset();
    if (written != 1) {
        say(Message::word_list_unwritable, list_name);
        return Status::file_error;
    }
    say(Message::closed_line);
    return Status::success;
}

}  // namespace

int check_run(const Options& options, Run& run) {
    Report lines{};
    report_begin(lines, options.file_names ? run.text_name : nullptr);
    report_json(lines, options.json ? run.text_name : nullptr);
    const int status = check_text(options, run, lines);
    report_json(lines, nullptr);
    // -e turns only a success into 2: a failure's status says more.
    if (status == Status::success && options.report_status && report_count(lines) > 0)
        return Status::reported;
    return status;
}

}  // namespace spelvane
