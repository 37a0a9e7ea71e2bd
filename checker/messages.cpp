// The table of every console text and report line message, and `say`, which prints the
// console texts. The fixed texts keep every byte, misspellings ("otput", "supress"), blanks
// before line ends and the backspace after the info file's message included.
#include "messages.h"

#include <cassert>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace spelvane {

namespace {

// Short names for the table below, so that a row stays readable. A row marked fixed holds a text
// whose bytes must not change: "otput", "supress" and the blank before a line end are part of it,
// so correcting the spelling there breaks the rule this mark records.
constexpr Wording fixed = Wording::fixed;
// Nothing in the printing code below looks at the wording: a row marked own goes through the same
// lookup, checks and stream choice as a fixed one, and the mark matters only to whoever edits the
// table or reads it for this field.
constexpr Wording own = Wording::own;
// Rows with this destination are the ones that say may print on stdout. The two rarer
// destinations, error_stream and console_line, have no short name and are spelled out in their
// rows.
constexpr Where console = Where::console;
// Rows with this destination are report line messages and carry no line end of their own. They
// must not be given to say, whose assertion on the destination fails for them; the letter c for a
// single character occurs only in such rows, which is why no overload of say takes a char.
constexpr Where report = Where::report;

}  // namespace

// clang-format off
const std::array<MessageEntry, message_count> message_table = {{
    {Message::banner, "banner",
     "This is Spelvane %s, a spelling checker for TeX texts\n", own, console, "s"},
    {Message::usage, "usage",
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
     "\nFirst file name is TeX(t) file, the others are word lists\n"
     "Info and word list files may be placed in a directory specified\n"
     "by an environment variable SPELL\n"
     "\nFor additional help, check the manual\n", fixed, console, ""},
    // --help: every option; the usage text above stays as it is for a call without arguments.
    {Message::help, "help",
     "Usage: Spelvane -c [options] text.tex [word lists...]    check a text\n"
     "       Spelvane -m [options] first.twl [word lists...]   merge word lists into the first\n"
     "       Spelvane -b image.svi [word lists...]             write the lists as a list image\n"
     "       Spelvane --help | --version\n"
     "\n"
     "Only the second character of an option counts (-cm is -c).\n"
     " -c       check the text file\n"
     " -m       merge the word lists\n"
     " -b       write a list image of the word lists\n"
     " -i NAME  the info file; default Spelvane.inf\n"
     " -l NAME  the output word list; default the text's name with .twl as its extension\n"
     " -o NAME  write the report to NAME instead of standard output\n"
     " -C       case-sensitive look-up; the word lists must be made for it\n"
     " -p       no punctuation checks\n"
     " -P       no check for a capital letter at the start of a sentence\n"
     " -n       do not write the output word list\n"
     " -h       write the histogram libhist of the word list tree\n"
     " -f       begin every report line with the text file's name and a colon\n"
     " -e       a check run that wrote a report line ends with status 2 instead of 0\n"
     " -d NAME  also look words up in the hunspell dictionary NAME (de_DE, en_US)\n"
     " -u       a word list of a check run may be a list image made with -b\n"
     " -s       up to five suggestions after each unknown word, behind \" -> \"\n"
     " -j       the report as JSON Lines, one object a report line (report.schema.json\n"
     "          in the documentation); without -o, standard output carries the report\n"
     "          alone and the console texts go to standard error\n"
     " --help   this help\n"
     " --version  the version\n"
     "\n"
     "The first file name is the text (with -m the first word list, with -b the image);\n"
     "every further name is a word list. The info file and the word lists are looked for\n"
     "under their own names, then in the directory named by the environment variable SPELL,\n"
     "then in the installed share directory.\n"
     "\n"
     "Exit status: 0 done; 2 with -e after report lines; 1 an invalid info file entry;\n"
     "253 a word list that cannot be read whole; 254 a file that cannot be opened, read or\n"
     "written; 255 a mistake on the command line.\n"
     "\n"
     "The manual: man Spelvane\n", own, console, ""},
    {Message::version, "version",
     "Spelvane %s\n"
     "The program is free software under the MIT licence; the shipped word lists keep the\n"
     "licences of their sources (the copyright file of the documentation names them).\n",
     own, console, "s"},
    {Message::opened, "opened", "(%s", fixed, console, "s"},
    {Message::closed, "closed", ")", fixed, console, ""},
    {Message::closed_line, "closed_line", ")\n", fixed, console, ""},
    {Message::dictionary_opened, "dictionary_opened", "(%s)", own, console, "s"},
    {Message::start_parsing, "start_parsing", "start parsing...\n", fixed, console, ""},
    {Message::merging, "merging", "merging %s to %s ...\n", fixed, console, "ss"},
    {Message::reorganizing, "reorganizing", " reorganizing...\n", fixed, console, ""},
    {Message::writing, "writing", " writing...\n", fixed, console, ""},
    {Message::writing_statistics, "writing_statistics",
     "writing library statistics on libhist\n", fixed, console, ""},
    {Message::writing_image, "writing_image", "\nwriting list image %s ...\n", own, console, "s"},

    {Message::invalid_option, "invalid_option", "invalid option! aborting...\n", fixed, console,
     ""},
    {Message::something_missing, "something_missing", "something's missing; aborting...\n", fixed,
     console, ""},
    {Message::check_and_merge, "check_and_merge", "-c and -m are incompatible options !\n", fixed,
     console, ""},
    {Message::image_and_mode, "image_and_mode", "-b and -c or -m are incompatible options !\n",
     own, console, ""},

    {Message::word_list_missing, "word_list_missing", "could not open word list %s \n", fixed,
     console, "s"},
    {Message::word_list_unreadable, "word_list_unreadable", "could not read word list %s \n",
     fixed, console, "s"},
    {Message::word_list_locked, "word_list_locked", "could not lock word list %s \n", own,
     console, "s"},
    {Message::word_list_unwritable, "word_list_unwritable", "could not write word list %s \n",
     own, console, "s"},
    {Message::no_memory_for_list, "no_memory_for_list",
     "could not create a new word list, probably out of memory...\n", fixed, console, ""},
    {Message::no_memory_for_suggestions, "no_memory_for_suggestions",
     "could not create the suggestions, probably out of memory...\n", own, console, ""},
    {Message::text_missing, "text_missing", "could not open textfile %s \n", fixed, console, "s"},
    {Message::text_unreadable, "text_unreadable", "could not read textfile %s \n", own, console,
     "s"},
    {Message::report_file_missing, "report_file_missing", "could not open outputfile %s \n",
     fixed, console, "s"},
    {Message::report_file_unwritable, "report_file_unwritable",
     "could not write outputfile %s \n", own, console, "s"},
    // Said where it can still be read: standard output is what failed.
    {Message::report_unwritable_on_console, "report_unwritable_on_console",
     "could not write the report on standard output \n", own, Where::error_stream, ""},
    {Message::info_file_missing, "info_file_missing", "could not open infofile %s \n", fixed,
     console, "s"},
    {Message::dictionary_missing, "dictionary_missing", "could not open dictionary %s \n", own,
     console, "s"},
    {Message::dictionary_unasked, "dictionary_unasked", "could not ask dictionary %s \n", own,
     console, "s"},
    {Message::output_list_missing, "output_list_missing", "could not open output word list %s \n",
     fixed, console, "s"},
    {Message::report_over_text, "report_over_text", "outputfile %s is the textfile; aborting...\n",
     own, console, "s"},
    {Message::output_list_over_text, "output_list_over_text",
     "output word list %s is the textfile; aborting...\n", own, console, "s"},
    {Message::report_over_input, "report_over_input",
     "outputfile %s is an input of the run; aborting...\n", own, console, "s"},
    {Message::output_list_over_input, "output_list_over_input",
     "output word list %s is an input of the run; aborting...\n", own, console, "s"},
    {Message::merge_first_missing, "merge_first_missing", "could not open word list file %s \n",
     fixed, console, "s"},
    {Message::merge_result_missing, "merge_result_missing", "could not open otput library %s \n",
     fixed, console, "s"},
    {Message::merge_list_stops_early, "merge_list_stops_early",
     "word list %s stops early at line %" PRId64 "; not merged \n", own, console, "sl"},
    {Message::merge_list_changed, "merge_list_changed",
     "word list %s changed while it was read; not merged \n", own, console, "s"},
    {Message::list_copy_completed, "list_copy_completed",
     "completed the interrupted writing of word list %s \n", own, console, "s"},
    {Message::image_missing, "image_missing", "could not open list image %s \n", own, console,
     "s"},
    {Message::image_unwritable, "image_unwritable", "could not write list image %s \n", own,
     console, "s"},
    {Message::image_over_list, "image_over_list",
     "list image %s is a word list of the run; aborting...\n", own, console, "s"},
    {Message::statistics_missing, "statistics_missing",
     "could not open word list statistics file....\n", fixed, console, ""},

    {Message::invalid_command, "invalid_command",
     "\nInvalid command %s ignored; check infofile\n\b", fixed, console, "s"},
    {Message::invalid_entry, "invalid_entry", "\nInvalid entry %s %s; check infofile\n", own,
     console, "ss"},
    {Message::invalid_number, "invalid_number",
     "\nInvalid number %.*s in entry %s %s; check infofile\n", own, console, "vss"},
    {Message::info_no_memory, "info_no_memory", "\nOut of memory while reading the infofile\n",
     own, console, ""},
    {Message::info_word_too_long, "info_word_too_long",
     "\nWord of more than %zu characters; check infofile\n", own, console, "z"},

    {Message::capital_expected, "capital_expected",
     "capital letter expected after presumed end of sentence", fixed, report, ""},
    {Message::stack_underflow, "stack_underflow", "stack underflow", fixed, report, ""},
    {Message::stack_overflow, "stack_overflow", "stack overflow", fixed, report, ""},
    {Message::word_underflow, "word_underflow", "wortunderflow", fixed, Where::console_line, ""},
    {Message::word_overflow, "word_overflow", "wortoverflow", fixed, Where::console_line, ""},
    {Message::missing_space, "missing_space", "missing space after %c", fixed, report, "c"},
    {Message::extra_space, "extra_space", "extra space before %c", fixed, report, "c"},
    // Two blanks after "active".
    {Message::unknown_parameter, "unknown_parameter", "active  %c with unknown parameter %c",
     fixed, report, "cc"},
    // The environment's name, then "*" for a starred one or nothing.
    {Message::unclosed_environment, "unclosed_environment", "unclosed environment %s%s", own,
     report, "ss"},
    {Message::unclosed_argument, "unclosed_argument", "unclosed argument of %s", own, report,
     "s"},
    {Message::unclosed_math, "unclosed_math", "unclosed math", own, report, ""},
    {Message::input_not_found, "input_not_found", "input file %s not found", own, report, "s"},
    {Message::input_opened, "input_opened", "(%s\n", own, console, "s"},
    {Message::project_line, "project_line", "%s\n", own, console, "s"},
    {Message::project_lines_begin, "project_lines_begin", "\n", own, console, ""},
    // The first region of a language that no entry of the info file names.
    {Message::no_word_lists, "no_word_lists", "no word lists for language %s", own, report,
     "s"},

    {Message::jobforge_usage_head, "jobforge_usage_head",
     "This is Jobforge, a program to create batch files,\n", fixed, console, ""},
    {Message::jobforge_credit, "jobforge_credit", "Written by the Jobforge authors, 1997.\n\n",
     own, console, ""},
    {Message::jobforge_usage, "jobforge_usage",
     "The syntax is:\n"
     "jobforge <infofile> <batfile> <fname>\n\n"
     "This program rewrites an infofile into a batfile.\n"
     "Some two letter sequencies in the infofile have special meaning.\n"
     "If they appear in the infofile they are rewriten in the batfile\n"
     "by their subsitutes.\n"
     "Here are these sequencies and their substitutes:\n\n"
     "$F - full name    |\n"
     "$D - drive letter |\n"
     "$P - path name    | of the fname\n"
     "$N - basename     |\n"
     "$E - extension    |\n"
     "$$ - single letter $\n\n"
     "The infofile may be placed in a directory specified\n"
     "by an environment variable QEDIT.\n", fixed, console, ""},
    {Message::template_missing, "template_missing", "could not open the infofile \n", fixed,
     console, ""},
    {Message::template_unreadable, "template_unreadable", "could not read the infofile \n", own,
     console, ""},
    {Message::batch_file_missing, "batch_file_missing", "could not open the batfile \n", fixed,
     console, ""},
    {Message::batch_file_unwritable, "batch_file_unwritable", "could not write the batfile \n",
     own, console, ""},
    {Message::batch_file_is_template, "batch_file_is_template",
     "batfile %s is the infofile; aborting...\n", own, console, "s"},
    {Message::name_without_parts, "name_without_parts", "something's wrong, aborting... \n",
     fixed, console, ""},
}};
// clang-format on

namespace {

// The stream of a console text; the overload's arguments must be the entry's.
std::FILE* stream_for(Message m, const char* arguments) {
    // Each overload of say comes through here before it prints, so the checks on a message and the
    // choice of its stream are made in one place for all of them.
    const MessageEntry& e = message_entry(m);
    // The format is not a literal where it is printed, so the compiler cannot compare it with the
    // arguments; the letters do that instead. An overload passes its own letters and the row must
    // hold the same ones in the same order: opened with one string gives "s" against "s" and
    // passes, while merging with one string gives "s" against "ss" and stops. Only the letters are
    // compared, not the text, so a row's letters must be changed together with its conversions.
    // The first half makes sure that the row found really belongs to m. With NDEBUG defined both
    // checks vanish, and the parameter would be unused but for the cast to void.
    assert(e.message == m && std::strcmp(e.arguments, arguments) == 0);
    // A report line message such as capital_expected, or a console_line one such as word_overflow,
    // stops here even when its letters match: unclosed_environment has "ss" like merging, yet may
    // not be printed by say.
    assert(e.where == Where::console || e.where == Where::error_stream);
    (void)arguments;
    // stdout is right even when the JSON report goes to standard output: main has by then led that
    // descriptor to the error stream and kept a duplicate for the report, so these texts arrive on
    // standard error without a case for it here. The explicit stderr is for the message saying
    // that the report could not be written on standard output, where a text on stdout could be
    // lost as well.
    return e.where == Where::error_stream ? stderr : stdout;
}

}  // namespace

// Printed with fputs, not as a format: a percent sign in a text without arguments appears as it
// stands and must not be doubled. No line end is added either, since some texts are pieces of one
// line. In a merge of a.twl into b.twl, "(a.twl", ")" and "(b.twl" follow one another and "
// reorganizing..." ends the line, giving "(a.twl)(b.twl reorganizing...".
void say(Message m) { std::fputs(message_text(m), stream_for(m, "")); }

// The string is an argument and never the format, so a percent sign in a file name is printed
// unchanged. It must be a terminated string and not null, as %s demands; a std::string is passed
// by its c_str().
void say(Message m, const char* s) { std::fprintf(stream_for(m, "s"), message_text(m), s); }

// The strings fill the text from left to right, and the letters "ss" cannot tell them apart, so
// the caller has to keep the order: for merging, the first list and then the result, as in
// "merging a.twl to b.twl ...".
void say(Message m, const char* s1, const char* s2) {
    std::fprintf(stream_for(m, "ss"), message_text(m), s1, s2);
}

// The third argument's type separates this overload from the one with two strings. A literal 0
// there converts equally well to a null pointer and to the number, and the call does not compile;
// pass a std::int64_t variable, as merge_run does with its stop line.
void say(Message m, const char* s, std::int64_t l) {
    std::fprintf(stream_for(m, "sl"), message_text(m), s, l);
}

// For a size, which the row must print with %zu; a plain %d would read an argument of another
// width. As with the line number, a literal 0 is ambiguous, here against the overload with one
// string.
void say(Message m, std::size_t z) { std::fprintf(stream_for(m, "z"), message_text(m), z); }

// The view need not end in a zero byte, so a part of a longer line can be shown without copying
// it. It comes first because the text names the number before the entry: the view "12x" with the
// strings "a" and "b" gives "Invalid number 12x in entry a b; check infofile".
void say(Message m, std::string_view v, const char* s1, const char* s2) {
    // One letter v stands for two arguments of fprintf: %.*s takes the length and then the
    // pointer. The length must be an int, hence the cast, since a size_t passed through the
    // variable arguments would not be converted. The view's size has to fit in an int, because a
    // negative length counts as none given and printing would run on to the next zero byte. An
    // empty view prints nothing in its place.
    std::fprintf(stream_for(m, "vss"), message_text(m), static_cast<int>(v.size()), v.data(), s1,
                 s2);
}

}  // namespace spelvane
