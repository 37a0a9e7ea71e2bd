// Tests of the check run and the merge run through their real loops: each test works on small
// files in a fresh folder of its own and catches standard output. What ends the process (an
// invalid info file, memory running out while it is read) runs in a forked child.
#include "driver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "heap.h"
#include "messages.h"
#include "status.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using spelvane::Options;
using test_util::begin_console;
using test_util::Console;
using test_util::end_console;

using spelvane::Message;
using spelvane::Status;

const std::string capital = std::string(spelvane::message_text(Message::capital_expected)) + "\n";

using test_util::read_file;
using test_util::said;
using test_util::write_file;

// Every test runs in a fresh temporary folder that is the current directory meanwhile.
class InFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/spelvane-driver-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder_ = name;
        home_ = fs::current_path();
        fs::current_path(folder_);
    }
    void TearDown() override {
        fs::current_path(home_);
        fs::remove_all(folder_);
    }
    // The names of the files in the folder, sorted.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path folder_;
    fs::path home_;
};

class CheckRun : public InFolder {};
class MergeRun : public InFolder {};

Options checking() {
    Options o = spelvane::default_options;
    o.checking = true;
    return o;
}

Options merging() {
    Options o = spelvane::default_options;
    o.merging = true;
    return o;
}

// A run on files of the folder, with the known words in the main word list as the scan of
// the command line leaves them there.
spelvane::Run run_on(const char* text_name, const char* list_name,
           const std::vector<std::string>& known = {}) {
    spelvane::Library* main_list = spelvane::library_create(spelvane::list_block_size);
    for (const std::string& w : known) spelvane::library_enter_entry(main_list, w.c_str(), 1);
    return spelvane::Run{
        .main_list = main_list,
        .info_name = "Spelvane.inf",
        .text_name = text_name,
        .report_name = nullptr,
        .list_name = list_name,
        .spell = nullptr,
    };
}

struct Outcome {
    int status;
    std::string console;
};

Outcome check(const Options& options, spelvane::Run& run) {
    Console console = begin_console();
    const int status = spelvane::check_run(options, run);
    Outcome out{status, end_console(console)};
    EXPECT_EQ(run.main_list, nullptr);  // every run deletes the main word list
    return out;
}

Outcome merge(const Options& options, spelvane::Run& run) {
    Console console = begin_console();
    const int status = spelvane::merge_run(options, run);
    Outcome out{status, end_console(console)};
    EXPECT_EQ(run.main_list, nullptr);
    return out;
}

struct ChildOutcome {
    bool returned;  // the function returned; else the child ended itself with `status`
    int status;
    bool pending;   // the allocation failure countdown had not fired when it returned
    std::string console;
};

// Runs the function in a forked child with standard output caught.
ChildOutcome in_child(const std::function<int()>& run) {
    std::FILE* console = std::tmpfile();
    std::FILE* result = std::tmpfile();
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(::fileno(console), 1);
        const int status = run();
        const int pending = spelvane::heap_failure_pending();
        spelvane::heap_fail_allocation(0);
        std::fflush(stdout);
        std::fprintf(result, "%d %d\n", status, pending);
        std::fflush(result);
        ::_exit(0);
    }
    int wait_status = 0;
    ::waitpid(pid, &wait_status, 0);
    ChildOutcome out{false, WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1, false,
                     test_util::contents_of(console)};
    std::rewind(result);
    int status = 0;
    int pending = 0;
    if (std::fscanf(result, "%d %d", &status, &pending) == 2) {
        out.returned = true;
        out.status = status;
        out.pending = pending == 1;
    }
    std::fclose(console);
    std::fclose(result);
    return out;
}

TEST_F(CheckRun, ReportsEveryUnknownWordAndCollectsItWithItsCount) {
    // Words of 19 letters and more are looked up and counted like short ones.
    write_file("Spelvane.inf", "");
    write_file("text.tex",
               "Ein Tezt mit Fehlern.\nTezt und tezt, Mixed.\n"
               "Die Donaudampfschifffahrt und Donaudampfschifffahrtskapitaene,\n"
               "Donaudampfschifffahrtskapitaene.\n");
    write_file("text.twl", "old\t1\nend-of-file\t-1\n");
    spelvane::Run run = run_on("text.tex", "text.twl",
                     {"ein", "mit", "fehlern", "und", "die", "donaudampfschifffahrt"});
    const Outcome out = check(checking(), run);
    EXPECT_EQ(out.status, Status::success);
    EXPECT_EQ(out.console,
              "(text.tex(Spelvane.inf)start parsing...\n"
              "1:5:tezt\n2:1:tezt\n2:10:tezt\n2:16:mixed\n"
              "3:31:donaudampfschifffahrtskapitaene\n4:1:donaudampfschifffahrtskapitaene\n"
              ")\n(text.twl)\n");
    EXPECT_EQ(read_file("text.twl"),
              "tezt\t3\ndonaudampfschifffahrtskapitaene\t2\nmixed\t1\nend-of-file\t-1\n");
    EXPECT_EQ(files(), (std::vector<std::string>{"Spelvane.inf", "text.tex", "text.twl"}));
}

TEST_F(CheckRun, CapitalLettersPunctuationAndCaseFollowTheSwitches) {
    // The capital-letter check sees the word as the scanner hands it out, before it is
    // lower-cased; its report line comes before the word's own.
    const std::vector<std::string> known = {"it",  "is",   "now", "fig",   "shows", "the",
                                            "end", "next", "see", "word",  "low",   "start",
                                            "ok",  "here", "and", "words"};
    struct Row {
        std::string info;
        std::string text;
        bool case_sensitive, first_checking, punctuation_check;
        std::string report;
    };
    const Row rows[] = {
        {"", "It is 3.14 now\n", false, true, true, ""},
        {"", "Fig. 3 shows\n", false, true, true, "1:8:" + capital},
        {"", "The end.Next\n", false, true, true, "1:9:missing space after .\n"},
        {"", "The end. next\n", false, true, true, "1:10:" + capital},
        {"", "See e.g. the\n", false, true, true, "1:7:missing space after .\n1:10:" + capital},
        {"", "Word\n. Next\n", false, true, true, "2:1:extra space before .\n"},
        // Blanks over line ends after a word: the word's line comes first, and the lines after
        // the blanks are counted whether a word ends at them or not.
        {"", "Word tezt \n . Next\n", false, true, true, "1:6:tezt\n2:2:extra space before .\n"},
        {"", "Word.\ntezt here\n", false, true, true, "2:1:" + capital + "2:1:tezt\n"},
        {"", "Word\n\n\ntezt here\n", false, true, true, "4:1:tezt\n"},
        {"", "low start\n", false, true, true, "1:1:" + capital},
        {"", "Ok. Tezt. tezt and. words\n", false, true, true,
         "1:5:tezt\n1:11:" + capital + "1:11:tezt\n1:21:" + capital},
        {"", "The end. next\n", false, false, true, ""},
        {"", "low end. next\n", false, true, false, "1:1:" + capital},
        {"", "low end.Next\n", false, false, false, ""},
        {"", "Word word WORD\n", false, true, true, ""},
        {"", "Word word WORD\n", true, true, true, "1:1:Word\n1:11:WORD\n"},
        // A control character made a letter carries the character 0: the word ends there, for
        // the look-up as for the report.
        {"letter \x01", "word\x01xy here\x01zz tezt\x01zz\n", true, false, true, "1:17:tezt\n"},
        // One cut to nothing is no word: the word after it begins the sentence.
        {"letter \x01", "Word. \x01xy tezt\n", false, true, true, "1:11:" + capital + "1:11:tezt\n"},
        {"letter \xc4\xe4\ncapsmall \xc4\xe4", "\xc4rger here\n", false, true, true,
         "1:1:\xe4rger\n"},
        {"letter \xc4\xe4\ncapsmall \xc4\xe4", "\xc4rger here\n", true, true, true,
         "1:1:\xc4rger\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("info '" + r.info + "', text '" + r.text + "'");
        write_file("Spelvane.inf", r.info);
        write_file("text.tex", r.text);
        Options options = checking();
        options.case_sensitive = r.case_sensitive;
        options.first_checking = r.first_checking;
        options.punctuation_check = r.punctuation_check;
        options.newlibcreate = false;
        spelvane::Run run = run_on("text.tex", "text.twl", known);
        run.report_name = "text.out";
        const Outcome out = check(options, run);
        EXPECT_EQ(out.status, Status::success);
        EXPECT_EQ(out.console, "(text.tex(text.out(Spelvane.inf)start parsing...\n)\n)\n");
        EXPECT_EQ(read_file("text.out"), r.report);
    }
}

TEST_F(CheckRun, WithoutTheOutputWordListNoListIsTouched) {
    write_file("Spelvane.inf", "");
    write_file("text.tex", "Ein Tezt.\n");
    write_file("text.twl", "old\t1\nend-of-file\t-1\n");
    Options options = checking();
    options.newlibcreate = false;
    spelvane::Run run = run_on("text.tex", "text.twl", {"ein"});
    const Outcome out = check(options, run);
    EXPECT_EQ(out.status, Status::success);
    EXPECT_EQ(out.console, "(text.tex(Spelvane.inf)start parsing...\n1:5:tezt\n)\n");
    EXPECT_EQ(read_file("text.twl"), "old\t1\nend-of-file\t-1\n");
}

TEST_F(CheckRun, TheHistogramDescribesTheKnownWords) {
    write_file("Spelvane.inf", "");
    write_file("text.tex", "Ein Tezt.\n");
    Options options = checking();
    options.library_statistics = true;
    spelvane::Run run = run_on("text.tex", "text.twl", {"mit", "ein", "und"});
    run.report_name = "text.out";
    const Outcome out = check(options, run);
    EXPECT_EQ(out.status, Status::success);
    EXPECT_EQ(out.console, "(text.tex(text.out(Spelvane.inf)start parsing...\n" +
                               said(Message::writing_statistics) + ")\n)\n(text.twl)\n");
    EXPECT_EQ(read_file("libhist"),
              "deepest branch is 1 deep!\n"
              " 0          1          1         -1   1.000000      1.000\n"
              " 1          2          2          0   1.000000      1.000\n");
    EXPECT_EQ(read_file("text.out"), "1:5:tezt\n");
}

TEST_F(CheckRun, AnInvalidInfoFileEndsTheRunWithStatusOne) {
    write_file("Spelvane.inf", "letter #\nbogus x\n");
    write_file("text.tex", "Ein Tezt.\n");
    write_file("text.twl", "old\t1\nend-of-file\t-1\n");
    const ChildOutcome out = in_child([] {
        spelvane::Run run = run_on("text.tex", "text.twl");
        return spelvane::check_run(checking(), run);
    });
    EXPECT_TRUE(out.returned);  // main returns it: the process ends with 1 all the same
    EXPECT_EQ(out.status, Status::info_file_error);
    EXPECT_EQ(out.console, "(text.tex(Spelvane.inf" + said(Message::invalid_command, "bogus"));
    EXPECT_EQ(read_file("text.twl"), "old\t1\nend-of-file\t-1\n");
}

TEST_F(CheckRun, MemoryRunningOutNeverCostsTheOldWordList) {
    // Each allocation of the run fails in turn, until the run gets through before the
    // countdown fires. A failure in the set-up ends the run with 1; one in the output word
    // list, a word that cannot be collected included, fails the run and keeps the old list.
    write_file("Spelvane.inf", "skipped_command \\relax\ncapital \\AE@\nactive |1\na \\|a@\n");
    std::string text;
    std::string report;
    std::string list;
    for (int i = 0; i < 20; ++i) {
        const std::string word = "wort" + std::string(1, static_cast<char>('a' + i));
        text += "Ein " + word + ".\n";
        report += std::to_string(i + 1) + ":5:" + word + "\n";
        list += word + "\t1\n";
    }
    list += "end-of-file\t-1\n";
    write_file("text.tex", text);
    const std::string old = "old\t1\nend-of-file\t-1\n";
    const std::string opened = "(text.tex(Spelvane.inf";
    const std::string parsed = opened + ")start parsing...\n" + report + ")\n";
    bool write_failed = false;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 1000) << "the countdown never stops firing";
        write_file("text.twl", old);
        const ChildOutcome out = in_child([n] {
            spelvane::Run run = run_on("text.tex", "text.twl", {"ein"});
            spelvane::heap_fail_allocation(n);
            return spelvane::check_run(checking(), run);
        });
        EXPECT_EQ(files(), (std::vector<std::string>{"Spelvane.inf", "text.tex", "text.twl"}));
        if (out.returned && out.pending) {
            EXPECT_EQ(out.status, Status::success);
            EXPECT_EQ(out.console, parsed + "(text.twl)\n");
            EXPECT_EQ(read_file("text.twl"), list);
            break;
        }
        ASSERT_TRUE(out.returned);
        EXPECT_EQ(read_file("text.twl"), old);
        if (out.status == Status::info_file_error) {
            EXPECT_EQ(out.console, opened + said(Message::info_no_memory));
        } else if (out.console ==
                   parsed + "(text.twl" + said(Message::word_list_unwritable, "text.twl")) {
            EXPECT_EQ(out.status, Status::file_error);
            write_failed = true;
        } else {
            EXPECT_EQ(out.status, Status::file_error);
            EXPECT_EQ(out.console, opened + ")" + said(Message::no_memory_for_list));
        }
    }
    EXPECT_TRUE(write_failed);  // the sort array and the words of the list were among them
}

TEST_F(MergeRun, JoinsTheListsMostFrequentFirstOverTheFirstList) {
    write_file("words.twl",
               "der\t412\nund\t390\ndonaudampfschifffahrtskapitaene\t7\nend-of-file\t-1\n");
    write_file("new.twl", "donaudampfschifffahrtskapitaene\t5\nals\t5\nund\t10\n");
    spelvane::Run run = run_on("words.twl", "words.twl");
    std::FILE* second = std::fopen("new.twl", "r");
    ASSERT_EQ(spelvane::library_read(run.main_list, second), 1);
    std::fclose(second);
    const Outcome out = merge(merging(), run);
    EXPECT_EQ(out.status, Status::success);
    EXPECT_EQ(out.console,
              "merging words.twl to words.twl ...\n(words.twl)(words.twl reorganizing...\n"
              " writing...\n)\n");
    EXPECT_EQ(read_file("words.twl"),
              "der\t412\nund\t400\ndonaudampfschifffahrtskapitaene\t12\nals\t5\n"
              "end-of-file\t-1\n");
    EXPECT_EQ(files(), (std::vector<std::string>{"new.twl", "words.twl"}));
}

TEST_F(MergeRun, MemoryRunningOutNeverCostsTheOldList) {
    // Each allocation of the merge fails in turn, until the merge gets through before the
    // countdown fires: a first list that cannot be read whole writes nothing, a result that
    // cannot be written keeps the old list.
    std::string first;
    std::string merged;
    for (int i = 0; i < 30; ++i) {
        const std::string word = "wort" + std::to_string(100 + i);
        first += word + "\t" + std::to_string(100 - i) + "\n";
        merged += word + "\t" + std::to_string(100 - i) + "\n";
    }
    merged += "neu\t1\nend-of-file\t-1\n";
    const std::string old = first + "end-of-file\t-1\n";
    const std::string start = "merging words.twl to words.twl ...\n(words.twl";
    bool write_failed = false;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 1000) << "the countdown never stops firing";
        write_file("words.twl", old);
        const ChildOutcome out = in_child([n] {
            spelvane::Run run = run_on("words.twl", "words.twl", {"neu"});
            spelvane::heap_fail_allocation(n);
            return spelvane::merge_run(merging(), run);
        });
        ASSERT_TRUE(out.returned);
        EXPECT_EQ(files(), std::vector<std::string>{"words.twl"});
        if (out.pending) {
            EXPECT_EQ(out.status, Status::success);
            EXPECT_EQ(read_file("words.twl"), merged);
            break;
        }
        if (out.status == Status::list_error) {
            EXPECT_EQ(out.console, start + said(Message::word_list_unreadable, "words.twl"));
        } else if (out.status == Status::file_error) {
            EXPECT_EQ(out.console, start + ")(words.twl reorganizing...\n writing...\n" +
                                       said(Message::word_list_unwritable, "words.twl"));
            write_failed = true;
        } else {
            // Only the reorganisation needed the memory: the tree stays as it was.
            EXPECT_EQ(out.status, Status::success);
        }
        EXPECT_EQ(read_file("words.twl"), out.status == Status::success ? merged : old);
    }
    EXPECT_TRUE(write_failed);
}

}  // namespace

class ImageBeside : public InFolder {};

namespace {

// The scan's reading of a check run (a lone image is asked where it lies) and of -b.
constexpr spelvane::ListReading check_reading{false, true, true, false};
constexpr spelvane::ListReading image_reading{true, false, false, true};

// Makes the image of the word list files with the real image run, as `-b image lists...`.
int make_image(const char* image, const std::vector<const char*>& lists) {
    spelvane::Run run = run_on(image, "");
    Console console = begin_console();
    int status = Status::success;
    for (const char* list : lists) {
        status = spelvane::driver_read_word_list(run, list, image_reading);
        if (status != Status::success) break;
    }
    if (status == Status::success) status = spelvane::image_run(Options{}, run);
    end_console(console);
    return status;
}

// What reading the list in a check run gave: the image it stands for, or the words read.
struct Reading {
    int status;
    bool image;
    std::int32_t words;
    std::string console;
};

Reading read_for_check(const char* list, spelvane::ListReading reading = check_reading) {
    spelvane::Run run = run_on("text.tex", "text.twl");
    Console console = begin_console();
    const int status = spelvane::driver_read_word_list(run, list, reading);
    const std::string said_there = end_console(console);
    Reading out{status, run.image != nullptr,
                run.main_list == nullptr ? -1 : run.main_list->node_count, said_there};
    spelvane::library_delete(run.main_list);
    return out;
}

// Sets the file's time of last change, so that a changed list can look unchanged but for its
// bytes.
void set_modified(const char* name, const fs::file_time_type& when) {
    fs::last_write_time(name, when);
}

}  // namespace

TEST_F(ImageBeside, TheImageBesideItsListStandsInForIt) {
    write_file("words.twl", "the\t9\nfox\t3\ndog\t1\nend-of-file\t-1\n");
    ASSERT_EQ(make_image("words.svi", {"words.twl"}), Status::success);
    const Reading read = read_for_check("words.twl");
    EXPECT_EQ(read.status, Status::success);
    EXPECT_TRUE(read.image);
    EXPECT_EQ(read.words, 0);
    EXPECT_EQ(read.console, "(words.twl)");
    // With -h or another list before it, the image's words join the main word list.
    const Reading entered = read_for_check("words.twl", {false, false, true, false});
    EXPECT_FALSE(entered.image);
    EXPECT_EQ(entered.words, 3);
    // A merge run and -b read the list itself.
    const Reading merged = read_for_check("words.twl", {false, false, false, false});
    EXPECT_FALSE(merged.image);
    EXPECT_EQ(merged.words, 3);
    // A copy that keeps only the second of the list's time, as an install does, keeps its
    // image.
    const auto when = fs::last_write_time("words.twl");
    set_modified("words.twl", std::chrono::floor<std::chrono::seconds>(when));
    EXPECT_TRUE(read_for_check("words.twl").image);
}

// A list that changed after its image was made is read, and so is a list whose image is
// damaged, of the version before, or made from other lists; without a word about it.
TEST_F(ImageBeside, AnImageThatDoesNotMatchItsListIsNotUsed) {
    const std::string list = "the\t9\nfox\t3\ndog\t1\n";
    struct Case {
        const char* what;
        std::function<void()> change;
        std::int32_t words;  // in the list as it is then
    };
    const Case cases[] = {
        {"a word added", [] { std::ofstream("words.twl", std::ios::app) << "cat\t1\n"; }, 4},
        {"a byte changed, size and time kept",
         [] {
             const auto when = fs::last_write_time("words.twl");
             write_file("words.twl", "the\t9\nfox\t3\ndog\t2\n");
             set_modified("words.twl", when);
         },
         3},
        {"only the time changed, by seconds",
         [] {
             set_modified("words.twl", fs::last_write_time("words.twl") + std::chrono::seconds(5));
         },
         3},
        {"the image cut short",
         [] { fs::resize_file("words.svi", spelvane::image_header_size + 8); }, 3},
        {"the image of the version before",
         [] {
             std::string image = read_file("words.svi");
             image[16] = 1;
             write_file("words.svi", image);
         },
         3},
        {"the image made from two lists",
         [] {
             write_file("other.twl", "");
             ASSERT_EQ(make_image("words.svi", {"words.twl", "other.twl"}), Status::success);
         },
         3},
        {"the image is a word list", [] { write_file("words.svi", "the\t1\n"); }, 3},
        {"the image is a FIFO, which no run waits on",
         [] {
             fs::remove("words.svi");
             ASSERT_EQ(::mkfifo("words.svi", 0600), 0);
         },
         3},
        {"the image is a directory",
         [] {
             fs::remove("words.svi");
             fs::create_directory("words.svi");
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("words.twl", list);
        fs::remove_all("words.svi");
        ASSERT_EQ(make_image("words.svi", {"words.twl"}), Status::success);
        c.change();
        const Reading read = read_for_check("words.twl");
        EXPECT_EQ(read.status, Status::success);
        EXPECT_FALSE(read.image);
        EXPECT_EQ(read.words, c.words);
        EXPECT_EQ(read.console, "(words.twl)");
    }
}

// The name of the image beside a list: its extension replaced, or .svi appended; never the
// list's own name.
TEST(ImageName, TheImageBesideAListHasItsNameWithSvi) {
    const std::pair<std::string, std::string> cases[] = {
        {"english.twl", "english.svi"},
        {"dir/english.twl", "dir/english.svi"},
        {"words", "words.svi"},
        {"dir.d/words", "dir.d/words.svi"},
        {"a.b.twl", "a.b.svi"},
        {"english.svi", ""},
        {"/usr/share/x/english.twl", "/usr/share/x/english.svi"},
    };
    for (const auto& [list, image] : cases) {
        SCOPED_TRACE(list);
        EXPECT_EQ(spelvane::driver_image_beside(list), image);
    }
}
