// The .bib reader, the words of TeX text and their form, held against the real check run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "check_util.h"
#include "project.h"

namespace {

using Texts = std::vector<std::pair<std::string, std::string>>;  // field name, text

// Collects what one bib_read call produces: the sink adds a text and its line number in the same
// call, so texts[i] and lines[i] belong together, while errors and entries are copied from the
// result once the call has returned.
struct Read {
    Texts texts;
    std::vector<std::int64_t> lines;
    std::vector<std::string> errors;
    std::int32_t entries;
};

// Every .bib test but the last reads through this helper. It uses EXPECT and not ASSERT because a
// gtest ASSERT returns without a value, which does not compile in a function that returns a Read.
Read read(std::string_view bib) {
    Read r{{}, {}, {}, 0};
    spelvane::BibResult result{0, {}};
    // The lambda captures nothing, so that it can convert to a plain function pointer; the Read it
    // fills comes in through the context pointer.
    const auto sink = [](void* context, const spelvane::BibField& field) {
        auto* out = static_cast<Read*>(context);
        // Field name and text are copied into strings of their own, so the Read does not depend on
        // memory that the reader holds only during the call.
        out->texts.emplace_back(std::string(field.field), std::string(field.text));
        out->lines.push_back(field.line);
    };
    // The expected result is 1 for malformed input too, since the tests of bad entries come
    // through here: a bad entry shows up in the errors and not in the return value.
    EXPECT_EQ(1, spelvane::bib_read(bib, "refs.bib", sink, &r, result));
    r.errors = result.errors;
    r.entries = result.entries;
    return r;
}

std::vector<std::string> tex_words(std::string_view text) {
    std::vector<std::string> words;
    EXPECT_EQ(1, spelvane::project_tex_words(
                     text,
                     [](void* context, std::string_view word) {
                         static_cast<std::vector<std::string>*>(context)->emplace_back(word);
                     },
                     &words));
    return words;
}

// The words of a text in the scanner's form, by the module's functions.
std::vector<std::string> forms_of(std::string_view text) {
    // A refused word fails the expectation but still adds an entry, so the later forms keep their
    // places and a comparison shows where the lists part.
    std::vector<std::string> forms;
    for (const std::string& word : tex_words(text)) {
        std::string form;
        EXPECT_EQ(1, spelvane::project_word_form(word, form)) << word;
        forms.push_back(form);
    }
    return forms;
}

// The words that the real check run reports in the text with the shipped English info file,
// before lower-casing, in their order.
std::vector<std::string> scanner_words(const std::string& text) {
    // The shipped info file with every word checked: names of code (HelloWorld, ABC12) would
    // be passed over, and the comparison is of the forms of the words looked up.
    std::string entries = check_util::read_file(SPELVANE_DATA_DIR "/Spelvane.inf");
    // Cuts the text at its last end_of_file, so that the entry appended below does not stand
    // behind that mark. Without the mark rfind gives npos, which min turns into the size: nothing
    // is erased, where erase(npos) would throw.
    entries.erase(std::min(entries.size(), entries.rfind("end_of_file")));
    check_util::Folder folder;
    check_util::write_file(folder / "every-word.inf", entries + "\nidentifier_words\tchecked\n");
    check_util::Check c{folder / "every-word.inf", {}};
    // The loop below takes every report line for a word, so checks that would add other messages
    // are switched off here; case_sensitive keeps capitals in the forms that are compared.
    c.looked_up_forms = true;
    c.options.case_sensitive = true;
    c.options.newlibcreate = false;
    c.options.punctuation_check = false;
    c.options.first_checking = false;
    const check_util::Checked checked = check_util::check(c, text + "\n");
    std::vector<std::string> words;
    std::string_view report = checked.report;
    while (!report.empty()) {
        const std::size_t end = report.find('\n');
        std::string_view line = report.substr(0, end);
        // A last line without a line end has end == npos; npos + 1 would wrap to 0, remove nothing
        // and loop for ever, hence the separate case.
        report.remove_prefix(end == std::string_view::npos ? report.size() : end + 1);
        // Drops the two fields before the word, each up to its colon: "x:7:Kurt" becomes "7:Kurt"
        // and then "Kurt". Colons after the second stay in the word.
        line.remove_prefix(line.find(':') + 1);
        line.remove_prefix(line.find(':') + 1);
        words.emplace_back(line);
    }
    return words;
}

TEST(Bib, FieldTextsComeOutWithStringsAndJoinsResolved) {
    const Read r = read(
        "% A comment line, and text between entries\n"
        "@string{ jgr = \"Journal of Geophysical {R}esearch\" }\n"
        "@String(pre = {Proceedings of the })\n"
        "@Comment{ title = {Not a field} }\n"
        "@preamble{ \"\\newcommand{\\noop}[1]{}\" }\n"
        "@Article{ key1,\n"
        "  Author = {M{\\\"u}ller, Hans and Schr\\\"odinger, E. and others},\n"
        "  title = \"The {NASA} Mission: {A} \\emph{Study}\",\n"
        "  journal = jgr,\n"
        "  year = 2001, url = {http://x.org/a}, doi = {10.1/xyz}, note = {Submitted},\n"
        "  booktitle = pre # {Workshop on } # \"Graphs\",\n"
        "}\n"
        "@book(key2, publisher = {Springer}, address = \"Berlin\")\n");
    // The author field gives one text per name, and "and others" gives none. The year, url, doi
    // and note fields are not handed out, nor is the title inside @Comment. The booktitle joins a
    // string defined by @String with a braced and a quoted part.
    const Texts expected = {
        {"Author", "M{\\\"u}ller, Hans"},
        {"Author", "Schr\\\"odinger, E."},
        {"title", "The {NASA} Mission: {A} \\emph{Study}"},
        {"journal", "Journal of Geophysical {R}esearch"},
        {"booktitle", "Proceedings of the Workshop on Graphs"},
        {"publisher", "Springer"},
        {"address", "Berlin"},
    };
    EXPECT_EQ(expected, r.texts);
    EXPECT_EQ((std::vector<std::int64_t>{7, 7, 8, 9, 11, 13, 13}), r.lines);
    EXPECT_EQ(std::vector<std::string>(), r.errors);
    // Every @ block counts, not just those with fields: two strings, one comment, one preamble,
    // the article and the book make 6.
    EXPECT_EQ(6, r.entries);
}

TEST(Bib, NamesAreSplitAtAndOutsideBraces) {
    // The first "and" lies inside braces and so belongs to the name; the other two split, in
    // capitals or not, which leaves three names.
    const Read r = read("@misc{k, editor = {{Barnes and Noble} and Anderson, A. AND Bee}}");
    const Texts expected = {
        {"editor", "{Barnes and Noble}"}, {"editor", "Anderson, A."}, {"editor", "Bee"}};
    EXPECT_EQ(expected, r.texts);
}

TEST(Bib, BadEntriesGiveALineAndReadingGoesOn) {
    struct Case {
        const char* bib;
        Texts texts;
        std::vector<std::string> errors;
    };
    // A malformed entry is reported with its own line and the text at the point of failure, and
    // the next @ starts afresh. In an unclosed entry a field that was complete is still handed out
    // ({T}), an open one is not ({Open). A % hides an entry when it stands between entries but is
    // plain text inside a value, and an undefined string counts as empty, leaving " Kept".
    const Case cases[] = {
        {"@article{k, title {X}}\n@misc{m, title = {Kept}}",
         {{"title", "Kept"}},
         {"refs.bib:1: bad entry {X}}; passed over up to the next @"}},
        {"@article k, title = {X}}\n\n@misc{m, title = {Kept}}",
         {{"title", "Kept"}},
         {"refs.bib:1: bad entry @article k, title =; passed over up to the next @"}},
        {"\n@book{k, title = {Open\n", {}, {"refs.bib:2: the entry @book is never closed"}},
        {"@book{k, title = \"Open\n", {}, {"refs.bib:1: the entry @book is never closed"}},
        {"@book{k, title = {T}", {{"title", "T"}}, {"refs.bib:1: the entry @book is never closed"}},
        {"@comment{ never closed", {}, {"refs.bib:1: the entry @comment is never closed"}},
        {"mail me at a@b.org\n@misc{m, title = {Kept}}", {{"title", "Kept"}}, {}},
        {"%@article{old,\n%  title = {Gone},\n%}\n@misc{m, title = {Kept}}",
         {{"title", "Kept"}},
         {}},
        {"@misc{a, title = {50% off}} @misc{b, title = {Kept}}",
         {{"title", "50% off"}, {"title", "Kept"}},
         {}},
        {"@misc{m, title = undefined # { Kept}}", {{"title", " Kept"}}, {}},
        {"@misc{m,, title = {Kept},,}", {{"title", "Kept"}}, {}},
        {"@", {}, {"refs.bib:1: bad entry @; passed over up to the next @"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bib);
        const Read r = read(c.bib);
        EXPECT_EQ(c.texts, r.texts);
        EXPECT_EQ(c.errors, r.errors);
    }
}

TEST(Bib, ATextBeyondItsLimitIsCutWithALine) {
    const std::string long_title(70000, 'a');
    const Read r = read("@misc{m,\n title = {" + long_title + "}}");
    // ASSERT stops the test here, as texts[0] below would be out of range if nothing had been
    // read.
    ASSERT_EQ(1u, r.texts.size());
    EXPECT_EQ(65536u, r.texts[0].second.size());
    EXPECT_EQ(std::vector<std::string>{"refs.bib:2: a text of more than 65536 bytes is cut there"},
              r.errors);
    // Strings that double themselves stay bounded too.
    std::string bib = "@string{a = {" + std::string(1000, 'x') + "}}\n";
    // Each round doubles the string: six give 64000 bytes and the seventh would give 128000, past
    // the limit of 65536. Unbounded, twenty rounds would reach about a gigabyte.
    for (int i = 0; i < 20; ++i) bib += "@string{a = a # a}\n";
    bib += "@misc{m, title = a}";
    const Read doubled = read(bib);
    ASSERT_EQ(1u, doubled.texts.size());
    EXPECT_EQ(65536u, doubled.texts[0].second.size());
}

TEST(Words, TexWordsAreTheScannersWordsInItsForm) {
    // Some literals are split after a \x escape because the escape takes in every hex digit that
    // follows: in "\xB6dinger" the d would become part of the number. Keep the splits when editing
    // these texts.
    const char* texts[] = {
        "Schr\\\"odinger Schr\\\"{o}dinger Schr{\\\"o}dinger Schr\xC3\xB6"
        "dinger",
        "Stra\\ss e Stra{\\ss}e Stra\xC3\x9F"
        "e {\\O}stergaard \\O stergaard \xC3\x98stergaard",
        "Caf\\'e Ca{\\'e} \\c{C}ela \\v{S}ediv\\'y na\\\"{\\i}ve na\\\"\\i ve Erd\xC5\x91s",
        "\\L ukasz {\\L}ukasz \\k{a}b \\H{o}ra \\u{g}ul \\r{u}ze \\=a\\.z \\~nu",
        "O'Brien D'Arcy 'tis x\\&y AT\\&T Hello\\/World Bob\\-by {NASA}s",
        "Jean-Pierre Baden--W\\\"urttemberg $\\alpha$-helix \\(x\\)ray under%x\nline",
        "\\emph{Drosophila} \\textsc{Nasa} {\\relax Th}omas \\url{http://x.org/abc} \\cite{key}",
        "Ma\\ss{}stab \\o{}ya \\ae ther \\aa s\\ae t ABC12 Caf\xC3\xA9\xC2\xA0"
        "Bar",
        "\\AA ngstr\\\"om {\\`a} la l'\\'Ecole Mi{\\ss}bildung \\v{C}ech {\\'{E}}tude "
        "Pr{\\'e}-{\\'e}tude",
        "x{}y A~Bc \\mbox{Sch}ool {\\em Word}s \\textbf{\\emph{Deep}} well-known 3D e.g.",
        "{\\\"U}ber \\'{E}cole \\textbf{Bold}face Ha\\%no x--y \\#tag \\\\ Zz\\,yy",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // No forms are written out by hand: the check run is the reference, and both lists must
        // agree in words, order and spelling.
        EXPECT_EQ(scanner_words(text), forms_of(text));
    }
}

TEST(Words, WordsAreViewsOfTheTextAsWritten) {
    // Braces, accent commands and the blank after \ss stay when they lie inside a word, while
    // braces around a whole word and the \emph command are left out. The single letter "a" at the
    // end is no word.
    const std::vector<std::string> expected = {"M{\\\"u}ller", "Stra\\ss e", "The", "NASA",
                                               "Study"};
    EXPECT_EQ(expected, tex_words("M{\\\"u}ller, Stra\\ss e: The {NASA} \\emph{Study} a"));
}

TEST(Words, AFormIsRefusedForWhatNoWordHolds) {
    struct Case {
        const char* word;
        int result;
        const char* form;
    };
    // In the form, @ parts a letter command from the letters after it, as in \ae@on, and is absent
    // when nothing follows. Result 0 marks a refusal; the empty word is accepted and has an empty
    // form.
    const Case cases[] = {
        {"G\\\"odel", 1, "G\\\"o@del"}, {"\\c c", 1, "\\c@c"},    {"\\\"{}o", 1, "\\\"o"},
        {"\xC3\xA6on", 1, "\\ae@on"},   {"\xE0\xA4\x85x", 0, ""},  // a letter with no command form
        {"x\\relax y", 0, ""},  // a control word that is no letter
        {"two words", 0, ""},           {"caf\\'e\\", 0, ""},     {"", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Starts with other content to show that the form is replaced and not appended to, and
        // that it is emptied on a refusal too.
        std::string form = "old";
        EXPECT_EQ(c.result, spelvane::project_word_form(c.word, form));
        EXPECT_EQ(c.form, form);
    }
}

TEST(Words, BibFieldsGiveTheirWordsInTheScannersForm) {
    const std::string bib =
        "@article{k, author = {G{\\\"o}del, Kurt and {\\O}stergaard, J.},\n"
        " title = {\\\"Uber formal unentscheidbare S\\\"atze \xE0\xA4\x85x}, journal = {Monatsh. "
        "Math.}, url = {http://x.org/abc}}";
    std::vector<std::string> forms;
    spelvane::BibResult result{0, {}};
    // Runs the whole path in one call: entries to fields, fields to words, words to forms. The
    // sink receives forms only, without field names or lines.
    EXPECT_EQ(1, spelvane::bib_words(
                     bib, "refs.bib",
                     [](void* context, std::string_view form) {
                         static_cast<std::vector<std::string>*>(context)->emplace_back(form);
                     },
                     &forms, result));
    // The title's last word has a letter with no command form; it is left out and the call still
    // returns 1. The initial "J.", the url and the dots of the journal name give nothing either.
    const std::vector<std::string> expected = {"G\\\"o@del", "Kurt",    "\\O@stergaard",
                                               "\\\"U@ber",  "formal",  "unentscheidbare",
                                               "S\\\"a@tze", "Monatsh", "Math"};
    EXPECT_EQ(expected, forms);
    EXPECT_EQ(1, result.entries);
}

}  // namespace
