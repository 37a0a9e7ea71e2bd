// The table of console texts and report messages: its order, one text each, formats that
// take what their entries say, the fixed texts byte for byte, and say().
#include "messages.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "test_util.h"

namespace {

using spelvane::Message;
using spelvane::message_table;
using spelvane::MessageEntry;
using spelvane::Wording;

// A Message value must equal the index of its entry, since only then can the value itself pick the
// entry from the table. An entry put in at another place than its enumerator shifts those behind
// it, and they fail too, each under its own name in the trace.
TEST(Messages, TheTableIsInTheOrderOfItsNamesAndHoldsEachTextOnce) {
    std::set<std::string> names;
    std::set<std::string> texts;
    for (std::size_t i = 0; i < message_table.size(); ++i) {
        const MessageEntry& e = message_table[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(static_cast<std::size_t>(e.message), i);
        // insert() gives false in second when the value is already in the set, so a duplicate is
        // reported at its later entry. EXPECT lets the loop go on, so one run can show several
        // clashes.
        EXPECT_TRUE(names.insert(e.name).second) << "a name twice";
        EXPECT_TRUE(texts.insert(e.text).second) << "a text twice";
        // A single empty text would pass the check for duplicates, so its first byte is tested as
        // well.
        EXPECT_NE(e.text[0], '\0');
    }
}

// The argument letters of a format, in order: s %s, c %c, v %.*s, z %zu, l PRId64; '?' for any
// other conversion.
std::string arguments_of(const std::string& format) {
    // PRId64 is a string whose letters differ between platforms, so that conversion is put
    // together here and its length is taken from the string. The order of the rows does not
    // matter, because none of the five is the beginning of another.
    const std::pair<std::string, char> conversions[] = {
        {"%s", 's'}, {"%c", 'c'}, {"%.*s", 'v'}, {"%zu", 'z'}, {std::string("%") + PRId64, 'l'}};
    std::string letters;
    // The search resumes behind the conversion just read. After a percent sign in the last byte, i
    // is the size of the string, from where find() returns npos and ends the loop.
    for (std::size_t i = format.find('%'); i != std::string::npos; i = format.find('%', i)) {
        char letter = '?';
        std::size_t length = 1;
        for (const auto& [conversion, l] : conversions) {
            // compare() shortens the range at the end of the string, so a conversion that the end
            // cuts off is unequal and not an access out of range.
            if (format.compare(i, conversion.size(), conversion) == 0) {
                letter = l;
                length = conversion.size();
            }
        }
        letters += letter;
        i += length;
    }
    return letters;
}

TEST(Messages, EachFormatTakesTheArgumentsItsEntryNames) {
    for (const MessageEntry& e : message_table) {
        SCOPED_TRACE(e.name);
        // Number, kind and order must all agree: "merging %s to %s ..." has to be entered as "ss",
        // and a text without conversions as an empty string. A '?' from arguments_of() fails
        // unless the entry has one too.
        EXPECT_EQ(arguments_of(e.text), e.arguments);
    }
}

TEST(Messages, TheFixedTextsKeepEveryByte) {
    // Every text that the described behaviour gives, written out as it gives it.
    using Row = std::pair<Message, std::string>;
    // The rows stand in the order of the table, because the two lists are compared place by place.
    // Tabs, blanks before a line's end and the backspace that ends invalid_command count like any
    // other byte.
    const std::vector<Row> fixed = {
        {Message::usage,
         "possible options:\n"
         " -c\tcheck textfile for errors\n"
         " -m\tmerge word lists\n"
         "exactly one of the above options is required\n"
         " -i\tnext parameter is the info file name; default: Spelvane.inf\n"
         " -l\tnext parameter is the output word list name; default: jobname.twl\n"
         " -o\tnext parameter is the output file name; default: jobname.out\n"
         " -C\tcase sensitive search; be sure your library is made for that!\n"
         " -p\tsupress punctuation check\n"
         " -P\tsupress check for capital letters at the beginnings of sentences\n"
         " -n\tdon't create output word list\n"
         " -h\tdo write a library histogram libhist\n"
         "\n"
         "First file name is TeX(t) file, the others are word lists\n"
         "Info and word list files may be placed in a directory specified\n"
         "by an environment variable SPELL\n"
         "\n"
         "For additional help, check the manual\n"},
        {Message::opened, "(%s"},
        {Message::closed, ")"},
        {Message::closed_line, ")\n"},
        {Message::start_parsing, "start parsing...\n"},
        {Message::merging, "merging %s to %s ...\n"},
        {Message::reorganizing, " reorganizing...\n"},
        {Message::writing, " writing...\n"},
        {Message::writing_statistics, "writing library statistics on libhist\n"},
        {Message::invalid_option, "invalid option! aborting...\n"},
        {Message::something_missing, "something's missing; aborting...\n"},
        {Message::check_and_merge, "-c and -m are incompatible options !\n"},
        {Message::word_list_missing, "could not open word list %s \n"},
        {Message::word_list_unreadable, "could not read word list %s \n"},
        {Message::no_memory_for_list,
         "could not create a new word list, probably out of memory...\n"},
        {Message::text_missing, "could not open textfile %s \n"},
        {Message::report_file_missing, "could not open outputfile %s \n"},
        {Message::info_file_missing, "could not open infofile %s \n"},
        {Message::output_list_missing, "could not open output word list %s \n"},
        {Message::merge_first_missing, "could not open word list file %s \n"},
        {Message::merge_result_missing, "could not open otput library %s \n"},
        {Message::statistics_missing, "could not open word list statistics file....\n"},
        {Message::invalid_command,
         "\n"
         "Invalid command %s ignored; check infofile\n"
         "\b"},
        {Message::capital_expected, "capital letter expected after presumed end of sentence"},
        {Message::stack_underflow, "stack underflow"},
        {Message::stack_overflow, "stack overflow"},
        {Message::word_underflow, "wortunderflow"},
        {Message::word_overflow, "wortoverflow"},
        {Message::missing_space, "missing space after %c"},
        {Message::extra_space, "extra space before %c"},
        {Message::unknown_parameter, "active  %c with unknown parameter %c"},
        {Message::jobforge_usage_head, "This is Jobforge, a program to create batch files,\n"},
        {Message::jobforge_usage,
         "The syntax is:\n"
         "jobforge <infofile> <batfile> <fname>\n"
         "\n"
         "This program rewrites an infofile into a batfile.\n"
         "Some two letter sequencies in the infofile have special meaning.\n"
         "If they appear in the infofile they are rewriten in the batfile\n"
         "by their subsitutes.\n"
         "Here are these sequencies and their substitutes:\n"
         "\n"
         "$F - full name    |\n"
         "$D - drive letter |\n"
         "$P - path name    | of the fname\n"
         "$N - basename     |\n"
         "$E - extension    |\n"
         "$$ - single letter $\n"
         "\n"
         "The infofile may be placed in a directory specified\n"
         "by an environment variable QEDIT.\n"},
        {Message::template_missing, "could not open the infofile \n"},
        {Message::batch_file_missing, "could not open the batfile \n"},
        {Message::name_without_parts, "something's wrong, aborting... \n"},
    };
    // Entries of another wording are left out, so their texts can change without touching this
    // test. A new fixed entry needs a row above, and an entry that stops being fixed must lose its
    // row.
    std::vector<Row> in_table;
    for (const MessageEntry& e : message_table)
        if (e.wording == Wording::fixed) in_table.emplace_back(e.message, e.text);
    EXPECT_EQ(in_table, fixed);
}

TEST(Messages, SayPrintsTheTextWithItsArguments) {
    // The capture has to begin before the first say() and end before the comparison, since
    // end_console() hands over what was printed in between.
    test_util::Console console = test_util::begin_console();
    spelvane::say(Message::merging, "a.twl", "b.twl");
    spelvane::say(Message::opened, "a.twl");
    spelvane::say(Message::closed);
    // The argument types are spelled out here and in the next call, because a bare literal would
    // be an int, which is not what PRId64 and %zu take.
    spelvane::say(Message::merge_list_stops_early, "a.twl", std::int64_t{12});
    spelvane::say(Message::info_word_too_long, std::size_t{1023});
    // The view covers two of the three bytes. The output shows "12" and not "12x", so the text is
    // printed by its length and not up to its terminator.
    spelvane::say(Message::invalid_number, std::string_view("12x", 2), "active", "~12");
    // say() adds nothing of its own between messages: "(a.twl" and ")" join to "(a.twl)", and the
    // next message follows on the same line.
    EXPECT_EQ(test_util::end_console(console),
              "merging a.twl to b.twl ...\n(a.twl)"
              "word list a.twl stops early at line 12; not merged \n"
              "\nWord of more than 1023 characters; check infofile\n"
              "\nInvalid number 12 in entry active ~12; check infofile\n");
}

}  // namespace
