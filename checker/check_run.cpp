// The check run: opens the text, the report and the info file, sets the scanner up, looks
// every word of the text up, reports and collects the unknown ones, and writes the output
// word list; with -e a run that reported anything ends with 2.
#include <array>
#include <bit>
#include <cassert>
#include <cstdio>
#include <cstring>

#include "driver.h"
#include "hunspell.h"
#include "parse.h"
#include "report.h"
#include "suggest.h"

namespace spelvane {

std::size_t lowercase(char* word) {
    for (auto* p = reinterpret_cast<unsigned char*>(word);; ++p) {
        // Only bytes that change are stored: most words are small already, and the look-up
        // right after reads the word back.
        const auto small = static_cast<unsigned char>(tolower(*p));
        if (small != *p) *p = small;
        if (small == 0) return static_cast<std::size_t>(p - reinterpret_cast<unsigned char*>(word));
    }
}

namespace {

// The buffer of a report file, so that a report of many lines goes out in a few large writes.
// A run that ends on a failure leaves its report open to the end of the process, buffer and
// all: a later run in the same process then keeps the stream's own buffer.
std::array<char, 1 << 16> report_buffer;
bool report_buffer_taken = false;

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
        return driver_fail(run, "outputfile %s is the textfile; aborting...\n", run.report_name,
                           -1);
    }
    if (options.newlibcreate && files_same(run.list_name.c_str(), run.text_name) == 1) {
        return driver_fail(run, "output word list %s is the textfile; aborting...\n",
                           run.list_name.c_str(), -1);
    }
    if (run.report_name != nullptr && is_input(run, run.report_name) == 1) {
        return driver_fail(run, "outputfile %s is an input of the run; aborting...\n",
                           run.report_name, -1);
    }
    if (options.newlibcreate && is_input(run, run.list_name.c_str()) == 1) {
        return driver_fail(run, "output word list %s is an input of the run; aborting...\n",
                           run.list_name.c_str(), -1);
    }
    return 0;
}

// Reports the deferred words that the dictionary did not know, in the order of the text, with
// the report text between them; with `all`, every one. False when one of them could not be
// collected.
bool report_deferred(HunspellDictionary* dictionary, Library* found_not, std::FILE* report,
                     bool all) {
    bool collected = true;
    HunspellUnknown unknown;
    while (hunspell_next_unknown(dictionary, all, &unknown) != 0) {
        if (found_not != nullptr && library_enter_entry(found_not, unknown.word, 1) == 0) {
            collected = false;
        }
        report_word(report, unknown.line, unknown.column, unknown.word);
    }
    return collected;
}

// What the main word list says of the words met last, by their hash: the frequent words of a
// text, which are most of its words, are answered here, in memory the check uses all the
// time, without a look into the main word list, whose slots and records lie anywhere in
// memory. The main word list never changes during the check, so its answers stay true. Four
// words share a set, the one asked last in front; a word that comes in puts out the one
// asked longest ago. A word entered waits for its answer until it is given.
class RecentWords {
    struct Entry;

public:
    enum class Answer { absent, unknown, known, waiting };

    // The key's word lies in the word buffer, which has text_size bytes readable from it.
    Answer find(const LibraryKey& k) {
        Entry* const set = sets_[k.hash & set_mask].entries;
        for (std::size_t i = 0; i < ways; ++i) {
            Entry& e = set[i];
            if (!holds(e, k)) continue;
            const auto answer = static_cast<Answer>(e.answer);
            if (i > 0) {
                const Entry asked = e;
                for (std::size_t j = i; j > 0; --j) set[j] = set[j - 1];
                set[0] = asked;
            }
            return answer;
        }
        return Answer::absent;
    }
    // A new entry for the word, waiting for its answer, with the waiter's tag (not 0 when the
    // answer is given by the tag); null for a word too long.
    Entry* enter(const LibraryKey& k, unsigned char waiter = 0) {
        if (k.length > text_size) return nullptr;
        Entry* const set = sets_[k.hash & set_mask].entries;
        for (std::size_t j = ways - 1; j > 0; --j) set[j] = set[j - 1];
        set[0].hash = k.hash;
        set[0].length = static_cast<unsigned char>(k.length);
        set[0].answer = static_cast<unsigned char>(Answer::waiting);
        set[0].waiter = waiter;
        std::memcpy(set[0].text, k.word, k.length);
        return &set[0];
    }
    static void answer(Entry* e, bool known) {
        if (e != nullptr)
            e->answer = static_cast<unsigned char>(known ? Answer::known : Answer::unknown);
    }
    // The answer for the entry that waits with the tag, if it is still here; the order of the
    // set stays. No two waiting entries have the same tag.
    void answer(std::uint32_t hash, unsigned char waiter, bool known) {
        Entry* const set = sets_[hash & set_mask].entries;
        for (std::size_t i = 0; i < ways; ++i) {
            Entry& e = set[i];
            if (e.waiter == waiter && e.hash == hash &&
                e.answer == static_cast<unsigned char>(Answer::waiting)) {
                answer(&e, known);
                return;
            }
        }
    }

private:
    static constexpr std::size_t text_size = 24;
    static constexpr std::size_t ways = 4;
    static constexpr std::uint32_t set_mask = 4095;
    struct Entry {
        std::uint32_t hash;
        unsigned char length;  // 0 for an entry never filled: the empty word is never handed out
        unsigned char answer;  // an Answer
        unsigned char waiter;  // while it waits: the tag of its place in the queue
        char text[text_size];
    };
    struct alignas(64) Set {
        Entry entries[ways];
    };
    static bool holds(const Entry& e, const LibraryKey& k) {
        return e.hash == k.hash && e.length == k.length && same_text(e.text, k.word, k.length);
    }
    // The first n bytes, n at most text_size, compared eight at a time; a longer word is never
    // kept, so its length never matches.
    static bool same_text(const char* a, const char* b, std::size_t n) {
        for (std::size_t i = 0; i < text_size; i += 8) {
            if (i >= n) return true;
            std::uint64_t x = 0;
            std::uint64_t y = 0;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            std::uint64_t d = x ^ y;
            if (n - i < 8) {  // only the bytes of the word: the first ones in memory
                const std::uint64_t low = (std::uint64_t{1} << (8 * (n - i))) - 1;
                d &= std::endian::native == std::endian::little
                         ? low
                         : ~(~std::uint64_t{0} >> (8 * (n - i)));
            }
            if (d != 0) return false;
        }
        return true;
    }
    std::array<Set, set_mask + 1> sets_{};
};

// The main word list, an image or a list read, asked about one word.
struct MainList {
    const Library* known;
    const ListImage* image;

    bool holds(const LibraryKey& k) const {
        return (image != nullptr ? library_image_find(image, k) : library_find_key(known, k)) != 0;
    }
    void fetch_slots(const LibraryKey& k) const {
        if (image != nullptr) {
            library_image_prefetch(image, k);
        } else {
            library_prefetch(known, k);
        }
    }
    void fetch_word(const LibraryKey& k) const {
        if (image != nullptr) {
            library_image_prefetch_word(image, k);
        } else {
            library_prefetch_word(known, k);
        }
    }
};

// The words of the text that wait for their report, in the order of the text: a word that
// the table of recent words does not answer waits while the next words are read, and the
// memory of its slots and then of its record is fetched meanwhile; the main word list is
// asked when it has come. Words that are known to be unknown, and the message on a capital
// letter, wait behind them. Before any other report line is written, every waiting word
// is answered, so the report, and the output word list, keep the order of the text.
class WaitingWords {
public:
    WaitingWords(const MainList& list, RecentWords& recent, Library* found_not, std::FILE* report,
                 bool suggesting)
        : list_(list),
          recent_(recent),
          found_not_(found_not),
          report_(report),
          suggesting_(suggesting) {}

    // Room for one more: the first waiting word is answered when the queue is full.
    void make_room() {
        if (count_ == depth) answer_first();
    }
    // The tag of the place that the next word will take, never 0; make_room comes first.
    unsigned char next_tag() const {
        return static_cast<unsigned char>((first_ + count_) % depth + 1);
    }
    // The word as written, to be looked up (ask: the entry of the table of recent words has
    // next_tag) or reported; lower-cased first unless `as_written`. Comes after make_room. The
    // word lies in the word buffer, which has room for 32 bytes from it.
    void add(const LibraryKey& written, bool as_written, std::int64_t line, std::int64_t column,
             bool ask) {
        assert(count_ < depth);
        Waiting& w = ring_[(first_ + count_) % depth];
        // A short word is copied in one piece of fixed size, the bytes behind it and all.
        if (written.length < short_word) {
            std::memcpy(w.text.data(), written.word, short_word);
        } else {
            std::memcpy(w.text.data(), written.word, written.length + 1);
        }
        // -s: the suggestions keep the letter case of the word as written.
        w.letter_case =
            suggesting_ ? suggest_case_of({written.word, written.length}) : SuggestCase::as_is;
        const std::size_t length = as_written ? written.length : lowercase(w.text.data());
        w.key = library_key(w.text.data(), length);
        w.line = line;
        w.column = column;
        w.kind = ask ? Kind::ask : Kind::unknown;
        if (ask) {
            w.written_hash = written.hash;
            list_.fetch_slots(w.key);
        }
        ++count_;
        // The word that came halfway through the queue ago has its slots by now.
        if (count_ > depth / 2) {
            const Waiting& half = ring_[(first_ + count_ - 1 - depth / 2) % depth];
            if (half.kind == Kind::ask) list_.fetch_word(half.key);
        }
    }
    void add_capital_message(std::int64_t line, std::int64_t column) {
        make_room();
        Waiting& w = ring_[(first_ + count_) % depth];
        w.line = line;
        w.column = column;
        w.kind = Kind::capital;
        ++count_;
    }
    // Every waiting word answered and reported, in order; nothing while a word's line is being
    // written, which the report lets the waiting lines out before.
    void answer_all() {
        if (answering_) return;
        while (count_ > 0) answer_first();
    }
    bool collected() const { return collected_; }

private:
    enum class Kind : unsigned char { ask, unknown, capital };
    struct Waiting {
        LibraryKey key;
        std::uint32_t written_hash;  // the hash of the word as written, as the table keeps it
        std::int64_t line;
        std::int64_t column;
        Kind kind;
        SuggestCase letter_case;
        std::array<char, sizeof wortbuffer> text;  // the word's own copy
    };
    static constexpr std::size_t depth = 16;
    static constexpr std::size_t short_word = 32;

    void answer_first() {
        answering_ = true;
        answer(ring_[first_], static_cast<unsigned char>(first_ + 1));
        first_ = (first_ + 1) % depth;
        --count_;
        answering_ = false;
    }
    void answer(const Waiting& w, unsigned char tag) {
        if (w.kind == Kind::capital) {
            // The message text stays byte for byte as it is.
            report_line(report_, w.line, w.column,
                        "capital letter expected after presumed end of sentence");
            return;
        }
        if (w.kind == Kind::ask) {
            const bool in_list = list_.holds(w.key);
            recent_.answer(w.written_hash, tag, in_list);
            if (in_list) return;
        }
        if (found_not_ != nullptr && library_enter_entry(found_not_, w.text.data(), 1) == 0) {
            collected_ = false;
        }
        report_word_cased(report_, w.line, w.column, w.text.data(), w.letter_case);
    }

    const MainList& list_;
    RecentWords& recent_;
    Library* const found_not_;
    std::FILE* const report_;
    const bool suggesting_;
    std::array<Waiting, depth> ring_;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
    bool collected_ = true;
    bool answering_ = false;
};

WaitingWords* waiting_words = nullptr;

void answer_waiting_words() { waiting_words->answer_all(); }

// The main loop with a dictionary: every word of the text is looked up, in the word lists
// and then in the dictionary; the unknown ones are reported and collected in found_not (null
// with -n). Report lines go to `report_to`, the dictionary's queue, from which they reach the
// report in the order of the text once the answers before them are in. False when one of
// them could not be collected.
bool check_words_asking(const Options& options, const MainList& list,
                        HunspellDictionary* dictionary, Library* found_not, std::FILE* report,
                        std::FILE* report_to, RecentWords& recent) {
    bool collected = true;
    int new_sentence = 1;  // the first word of the text is tested like the first of a sentence
    std::array<char, sizeof wortbuffer> as_written;
    while (char* word = next_word(&new_sentence)) {
        if (options.first_checking && new_sentence == 1) {
            new_sentence = 0;
            if (check_first_char(word) == 0) {
                // The message text stays byte for byte as it is.
                report_line(report_to, zeilennummer, kolonnennummer,
                            "capital letter expected after presumed end of sentence");
            }
        }
        // The table is asked with the word as written: a word met before is not lower-cased
        // again.
        const LibraryKey written = library_key(word, word_length());
        const RecentWords::Answer listed = recent.find(written);
        if (listed == RecentWords::Answer::known) continue;
        auto* const entry = listed == RecentWords::Answer::absent ? recent.enter(written) : nullptr;
        // The dictionary gets the word as the author wrote it: German nouns keep their capital.
        std::strcpy(as_written.data(), word);
        const std::size_t length = options.case_sensitive ? written.length : lowercase(word);
        if (listed == RecentWords::Answer::absent) {
            const bool in_list = list.holds(library_key(word, length));
            RecentWords::answer(entry, in_list);
            if (in_list) continue;
        }
        // A word already collected only counts up, whatever waits before it.
        const bool may_pass = found_not == nullptr || library_find_entry(found_not, word) != 0;
        const HunspellAnswer answer = hunspell_answer(dictionary, as_written.data(), word,
                                                      zeilennummer, kolonnennummer, may_pass);
        if (answer == HunspellAnswer::known) continue;
        if (answer == HunspellAnswer::deferred) {
            if (!report_deferred(dictionary, found_not, report, false)) collected = false;
            continue;
        }
        if (found_not != nullptr && library_enter_entry(found_not, word, 1) == 0) {
            collected = false;
        }
        report_word_cased(
            report_to, zeilennummer, kolonnennummer, word,
            options.suggesting ? suggest_case_of(as_written.data()) : SuggestCase::as_is);
    }
    if (!report_deferred(dictionary, found_not, report, true)) collected = false;
    return collected;
}

// The main loop: every word of the text is looked up in the word lists (`image` when the run
// has one, else `known`), and then in the dictionary (null without -d); the unknown ones are
// reported and collected in found_not (null with -n). Report lines go to `report_to`: with the
// dictionary its queue. False when one of them could not be collected.
bool check_words(const Options& options, const Library* known, const ListImage* image,
                 HunspellDictionary* dictionary, Library* found_not, std::FILE* report,
                 std::FILE* report_to) {
    static RecentWords recent;  // 512 KiB: kept out of the stack
    recent = RecentWords{};
    const MainList list{known, image};
    if (dictionary != nullptr) {
        return check_words_asking(options, list, dictionary, found_not, report, report_to, recent);
    }
    WaitingWords queue(list, recent, found_not, report_to, options.suggesting);
    waiting_words = &queue;
    report_before_each(answer_waiting_words);
    int new_sentence = 1;  // the first word of the text is tested like the first of a sentence
    while (char* word = next_word(&new_sentence)) {
        if (options.first_checking && new_sentence == 1) {
            new_sentence = 0;
            if (check_first_char(word) == 0)
                queue.add_capital_message(zeilennummer, kolonnennummer);
        }
        // The table is asked with the word as written: a word met before is not lower-cased
        // again.
        const LibraryKey written = library_key(word, word_length());
        RecentWords::Answer listed = recent.find(written);
        if (listed == RecentWords::Answer::waiting) {
            queue.answer_all();
            listed = recent.find(written);
        }
        if (listed == RecentWords::Answer::known) continue;
        queue.make_room();
        if (listed == RecentWords::Answer::absent) recent.enter(written, queue.next_tag());
        queue.add(written, options.case_sensitive, zeilennummer, kolonnennummer,
                  listed == RecentWords::Answer::absent);
    }
    queue.answer_all();
    report_before_each(nullptr);
    waiting_words = nullptr;
    return queue.collected();
}

// -s: the index of the run's words (those of an image entered into a list of their own) and
// of the stems of the dictionary (-d), and the notation that the text writes its accented
// letters in, read from its first 4 MiB; null when memory ran out.
Suggester* start_suggestions(const Run& run, const HunspellDictionary* dictionary) {
    Library* from_image = nullptr;
    Library* stems = nullptr;
    const auto done = [&](Suggester* s) {
        library_delete(from_image);
        library_delete(stems);
        return s;
    };
    std::array<SuggestSource, 2> sources{};
    std::size_t n = 0;
    if (run.image != nullptr) {
        from_image = library_create(list_block_size);
        if (from_image == nullptr || library_image_enter(run.image.get(), from_image) == 0)
            return done(nullptr);
        sources[n++] = {from_image, nullptr, 0};
    } else {
        sources[n++] = {run.main_list, nullptr, 0};
    }
    if (dictionary != nullptr) {
        stems = library_create(list_block_size);
        if (stems == nullptr) return done(nullptr);
        const std::string dic = dictionary->prefix + ".dic";
        if (suggest_read_dictionary(dic.c_str(), dictionary->encoding.c_str(), stems) == 0)
            return done(nullptr);
        sources[n++] = {stems, nullptr, 0};
    }
    Suggester* s = suggest_create(sources.data(), n, suggest_default_weights());
    done(nullptr);
    if (s == nullptr) return nullptr;
    SuggestNotation notation = SuggestNotation::command;
    if (std::FILE* text = files_open(run.text_name)) {
        static std::array<char, 4 << 20> head;  // kept out of the stack
        const std::size_t got = std::fread(head.data(), 1, head.size(), text);
        std::fclose(text);
        notation = suggest_notation_of({head.data(), got});
    }
    report_suggest_with(s, notation);
    return s;
}

// The run from the opening of the text to the written output word list; the exit status.
int check_text(const Options& options, Run& run) {
    if (const int status = refuse_to_overwrite_inputs(options, run); status != 0) return status;
    HunspellDictionary dictionary_store;
    HunspellDictionary* dictionary = nullptr;
    if (run.dictionary != nullptr) {
        if (hunspell_open(&dictionary_store, run.dictionary, run.spell) == 0) {
            return driver_fail(run, "could not open dictionary %s \n", run.dictionary, -2);
        }
        dictionary = &dictionary_store;
        std::printf("(%s)", run.dictionary);
    }
    // Every way out of the run below releases the dictionary.
    struct CloseDictionary {
        HunspellDictionary* d;
        ~CloseDictionary() {
            if (d != nullptr) hunspell_close(d);
        }
    } close_dictionary{dictionary};
    std::FILE* text = files_open(run.text_name);
    if (text == nullptr) {
        return driver_fail(run, "could not open textfile %s \n", run.text_name, -2);
    }
    std::printf("(%s", run.text_name);
    // The text and the info file join the inputs, against which the output word list is
    // checked again when it is put in place.
    (void)driver_note_input(run, text);
    std::FILE* report = run.report_stream != nullptr ? run.report_stream : stdout;
    bool buffered = false;  // the report took report_buffer
    if (run.report_name != nullptr) {
        report = std::fopen(run.report_name, "w");
        if (report == nullptr) {
            return driver_fail(run, "could not open outputfile %s \n", run.report_name, -2);
        }
        if (!report_buffer_taken) {
            report_buffer_taken = buffered = true;
            std::setvbuf(report, report_buffer.data(), _IOFBF, report_buffer.size());
        }
        std::printf("(%s", run.report_name);
    }
    const auto close_report = [&report, &buffered]() {
        const bool closed = std::fclose(report) == 0;
        if (buffered) report_buffer_taken = false;
        return closed;
    };
    std::FILE* info = driver_open_through_spell(run, run.info_name.c_str(), Opening::readable);
    if (info == nullptr) {
        return driver_fail(run, "could not open infofile %s \n", run.info_name.c_str(), -2);
    }
    std::printf("(%s", run.info_name.c_str());
    (void)driver_note_input(run, info);
    punctuation_check = options.punctuation_check ? 1 : 0;
    // With the dictionary, report lines wait in its queue for the answers before them.
    std::FILE* report_to =
        dictionary != nullptr ? hunspell_report_stream(dictionary, report) : report;
    const int set_up = parser_init(info, text, report_to);
    std::fclose(info);
    if (set_up == 0) {
        // An invalid info file entry: its message is out, the scanner's tables are released.
        std::fclose(text);
        if (run.report_name != nullptr) close_report();
        library_delete(run.main_list);
        run.main_list = nullptr;
        return 1;
    }
    std::printf(")");

    Library* found_not = nullptr;
    if (options.newlibcreate) {
        found_not = library_create(list_block_size);
        if (found_not == nullptr) {
            std::printf("could not create a new word list, probably out of memory...\n");
            library_delete(run.main_list);
            run.main_list = nullptr;
            exit_parser();
            return -2;
        }
    }
    Suggester* suggester = nullptr;
    if (options.suggesting) {
        suggester = start_suggestions(run, dictionary);
        if (suggester == nullptr)
            std::printf("could not create the suggestions, probably out of memory...\n");
    }
    std::printf("start parsing...\n");

    const bool collected = check_words(options, run.main_list, run.image.get(), dictionary,
                                       found_not, report, report_to);
    report_suggest_with(nullptr, SuggestNotation::command);
    suggest_destroy(suggester);

    // A text that could not be read to its end gives no word list: it would replace an older
    // one with a part.
    const bool text_failed = parser_read_error() == 1;
    // A word the dictionary could not be asked about was reported in its place: the run fails.
    const bool unasked = dictionary != nullptr && hunspell_unanswered(dictionary) == 1;
    if (!text_failed && options.library_statistics) write_statistics(run.main_list);
    library_delete(run.main_list);
    run.main_list = nullptr;
    bool report_failed = false;
    if (run.report_name != nullptr) {
        report_failed = std::ferror(report) != 0;
        report_failed = !close_report() || report_failed;
    } else {
        report_failed = std::fflush(report) != 0 || std::ferror(report) != 0;
    }
    if (dictionary != nullptr && hunspell_report_lost(dictionary) == 1) report_failed = true;
    if (text_failed || report_failed || unasked) {
        if (text_failed) std::printf("could not read textfile %s \n", run.text_name);
        if (unasked) say(Message::dictionary_unasked, run.dictionary);
        if (report_failed && run.report_name != nullptr) {
            std::printf("could not write outputfile %s \n", run.report_name);
        } else if (report_failed) {
            // Said where it can still be read: standard output is what failed.
            std::fprintf(stderr, "could not write the report on standard output \n");
        }
        std::fclose(text);
        library_delete(found_not);
        exit_parser();
        return -2;
    }
    if (run.report_name != nullptr) std::printf(")\n");
    std::fclose(text);
    std::printf(")\n");
    if (!options.newlibcreate) {
        exit_parser();
        return 0;
    }

    const char* list_name = run.list_name.c_str();
    Replacement out;
    if (const ReplaceStart start = files_begin_replace(&out, list_name, &run.inputs);
        start != ReplaceStart::ready) {
        // A link switched during the run may lead to an input now.
        const bool input = start == ReplaceStart::is_input;
        std::printf(input ? "output word list %s is an input of the run; aborting...\n"
                          : driver_refusal(start, "could not open output word list %s \n"),
                    list_name);
        files_abandon_replace(&out);
        library_delete(found_not);
        exit_parser();
        return input ? -1 : -2;
    }
    std::printf("(%s", list_name);
    // A list that lacks words for want of memory is not written over the old one.
    const int written = collected ? driver_write_word_list(found_not, &out) : 0;
    if (!collected) files_abandon_replace(&out);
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

int check_run(const Options& options, Run& run) {
    report_begin(options.file_names ? run.text_name : nullptr);
    report_json(options.json ? run.text_name : nullptr);
    const int status = check_text(options, run);
    report_json(nullptr);
    // -e turns only a success into 2: a failure's status says more.
    if (status == 0 && options.report_status && report_count() > 0) return 2;
    return status;
}

}  // namespace spelvane
