// Tests of the check run's lists beyond the command line's: a list of a language, and a word
// list that the info file names, is asked through the image beside it while that image was
// made from the list exactly as it is, and read when the list has changed since.
#include "check_languages.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>

#include "check_util.h"
#include "test_util.h"

namespace {

using check_util::Check;
using check_util::Folder;
using spelvane::Status;
using test_util::begin_console;
using test_util::Console;
using test_util::end_console;
using test_util::write_file;

// Makes the image of the list with the real image run, as `-b image list`.
void make_image(const std::string& image, const std::string& list) {
    spelvane::Run run{
        .main_list = spelvane::library_create(spelvane::list_block_size),
        .info_name = "",
        .text_name = image.c_str(),
        .report_name = nullptr,
        .list_name = "",
        .spell = nullptr,
    };
    Console console = begin_console();
    ASSERT_EQ(spelvane::driver_read_word_list(run, list.c_str(), {true, false, false, true}),
              Status::success);
    ASSERT_EQ(spelvane::image_run(spelvane::Options{}, run), Status::success);
    end_console(console);
}

bool holds(const spelvane::LanguageLists& lists, const char* word) {
    const spelvane::MainList list{nullptr, nullptr, nullptr, &lists};
    return spelvane::main_list_holds(list, spelvane::library_key(word, std::strlen(word)));
}

// The list "house" and its image; then the change of the case.
struct Change {
    const char* what;
    std::function<void(const std::string& list)> change;
    bool image;  // the image is asked
    bool home;   // "home" is known
};

const Change changes[] = {
    {"the list as its image was made from it", [](const std::string&) {}, true, false},
    {"a word added to the list since",
     [](const std::string& list) { write_file(list, "house\nhome\n"); }, false, true},
    {"the image removed",
     [](const std::string& list) {
         std::filesystem::remove(list.substr(0, list.size() - 4) + ".svi");
     },
     false, false},
};

TEST(LanguageLists, AListIsAskedThroughItsImageOnlyWhileTheImageWasMadeFromIt) {
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const Folder folder;
        const std::string list = folder / "words.twl";
        write_file(list, "house\n");
        make_image(folder / "words.svi", list);
        c.change(list);
        spelvane::LanguageState state{};
        state.languages[0].lists[0] = list.c_str();
        state.languages[0].list_count = 1;
        state.languages[1] = state.languages[0];
        state.language_count = 2;
        spelvane::Run run{
            .main_list = nullptr,
            .info_name = "",
            .text_name = "",
            .report_name = nullptr,
            .list_name = "",
            .spell = nullptr,
        };
        spelvane::RunLanguages r;
        r.run = &run;
        r.state = &state;
        // The default language's lists, as the run takes them before the text, and those of
        // another language, taken when its first word comes.
        Console console = begin_console();
        EXPECT_EQ(spelvane::languages_read_default_lists(run, state, r.lists[0]), Status::success);
        EXPECT_EQ(end_console(console), "(" + list + ")");
        EXPECT_EQ(spelvane::languages_ask(r, 1, "house", "house"), spelvane::ForeignAnswer::known);
        EXPECT_EQ(spelvane::languages_ask(r, 1, "home", "home"),
                  c.home ? spelvane::ForeignAnswer::known : spelvane::ForeignAnswer::unknown);
        for (const spelvane::LanguageLists& lists : {r.lists[0], r.lists[1]}) {
            EXPECT_EQ(lists.image_count, c.image ? 1 : 0);
            EXPECT_EQ(lists.read->node_count, c.image ? 0 : c.home ? 2 : 1);
            EXPECT_TRUE(holds(lists, "house"));
            EXPECT_EQ(holds(lists, "home"), c.home);
        }
    }
}

TEST(LanguageLists, TheTableAnswersAWordAsWrittenAsTheLanguagesListsDid) {
    // The word as written (the table's key) and lower-cased (the lists'), known or not: after
    // languages_ask, languages_answered gives its answer without the lower-cased word; a word
    // longer than the table keeps, or one of a language not read yet, is not answered.
    const Folder folder;
    const std::string list = folder / "words.twl";
    const std::string kept(24, 'k');
    const std::string longer(25, 'l');
    write_file(list, "house\nh\xe4user\n" + kept + "\n" + longer + "\n");
    spelvane::LanguageState state{};
    state.languages[1].lists[0] = list.c_str();
    state.languages[1].list_count = 1;
    state.language_count = 2;
    spelvane::Run run{
        .main_list = nullptr,
        .info_name = "",
        .text_name = "",
        .report_name = nullptr,
        .list_name = "",
        .spell = nullptr,
    };
    spelvane::RunLanguages r;
    r.run = &run;
    r.state = &state;
    bool known = false;
    EXPECT_FALSE(spelvane::languages_answered(r, 1, "house", &known));
    struct Case {
        std::string written;
        std::string word;
        bool known;
        bool kept;
    };
    const Case cases[] = {
        {"house", "house", true, true},
        {"House", "house", true, true},
        {"hose", "hose", false, true},
        {"H\xc4user", "h\xe4user", true, true},
        {"h\xe4usr", "h\xe4usr", false, true},
        {kept, kept, true, true},
        {longer, longer, true, false},
        {longer + "x", longer + "x", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        // As the scanner hands a word out: in a buffer with room behind it.
        std::array<char, 64> buffer{};
        std::memcpy(buffer.data(), c.written.c_str(), c.written.size() + 1);
        EXPECT_FALSE(spelvane::languages_answered(r, 0, buffer.data(), &known));
        EXPECT_EQ(spelvane::languages_ask(r, 1, c.word.c_str(), c.written.c_str()),
                  c.known ? spelvane::ForeignAnswer::known : spelvane::ForeignAnswer::unknown);
        known = !c.known;
        EXPECT_EQ(spelvane::languages_answered(r, 1, buffer.data(), &known), c.kept);
        if (c.kept) {
            EXPECT_EQ(known, c.known);
        }
    }
}

// The same for the word lists that the info file names: a run that asked a stale image would
// report "home".
TEST(LanguageLists, AWordListOfTheInfoFileIsReadWhenItChangedAfterItsImage) {
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const Folder folder;
        const std::string list = folder / "words.twl";
        write_file(list, "house\n");
        make_image(folder / "words.svi", list);
        c.change(list);
        write_file(folder / "lists.inf",
                   "letter\tabcdefghijklmnopqrstuvwxyz\nword_list\t" + list + "\n");
        Check check{.info_file = folder / "lists.inf", .known = {}};
        check.options.newlibcreate = false;
        check.options.first_checking = false;
        const check_util::Checked out = check_util::check(check, "house home hose\n");
        EXPECT_EQ(out.status, Status::success);
        EXPECT_EQ(out.report, c.home ? "1:12:hose\n" : "1:7:home\n1:12:hose\n");
    }
}

}  // namespace
