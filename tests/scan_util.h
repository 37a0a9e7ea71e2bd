// Helpers for the scanner's tests: a scanner of its own on an info file and a text, the words,
// report lines and console lines of a scan, a table of cases, and the default category table.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "parse.h"
#include "scanner.h"
#include "test_util.h"

namespace scan_util {

using spelvane::Catcode;
using spelvane::CatcodeEntry;
using test_util::begin_console;
using test_util::Console;
using test_util::contents_of;
using test_util::end_console;
using test_util::file_with;

// A scanner of its own set up on an info file and a text, with its three streams.
struct Streams {
    std::FILE* info;
    std::FILE* text;
    std::FILE* report;
    std::unique_ptr<spelvane::Scanner, spelvane::ScannerRelease> scanner;
};

// The streams and a scanner not yet set up.
inline Streams streams_for(std::string_view info, std::string_view text) {
    return {
        file_with(info), file_with(text), std::tmpfile(),
        std::unique_ptr<spelvane::Scanner, spelvane::ScannerRelease>(spelvane::scanner_create())};
}

inline Streams set_up(std::string_view info, std::string_view text) {
    Streams s = streams_for(info, text);
    spelvane::init_parser(*s.scanner, s.info, s.text, s.report);
    return s;
}

inline void tear_down(Streams& s) {
    spelvane::exit_parser(*s.scanner);
    s.scanner.reset();
    std::fclose(s.info);
    std::fclose(s.text);
    std::fclose(s.report);
}

// What the scanner hands out for a text: every word at its line and column, the words
// before which it raised the sentence flag, its report lines and its console lines.
struct Scan {
    std::vector<std::string> words;  // "line:column:word"
    std::vector<std::string> sentence_starts;
    std::string report;
    std::string console;
};

// One word of a scan as "line:column:word", with the sentence flag it raised.
inline void take_word(Scan& out, const spelvane::Scanner& s, const char* word, int& new_sentence) {
    if (new_sentence == 1) out.sentence_starts.push_back(word);
    new_sentence = 0;
    out.words.push_back(std::to_string(s.zeilennummer) + ":" + std::to_string(s.kolonnennummer) +
                        ":" + word);
}

// `bytewise`: no byte is marked, and the reader reads every byte, as it read before it had
// the marks of the first stage and the steps that read straight from its buffer.
inline Scan scan(std::string_view info, std::string_view text, int punctuation = 1,
                 bool bytewise = false) {
    Console console = begin_console();
    Streams s = set_up(info, text);
    s.scanner->punctuation_check = punctuation;
    s.scanner->marks.bytewise = bytewise;
    Scan out;
    int new_sentence = 0;
    while (char* word = spelvane::next_word(*s.scanner, &new_sentence))
        take_word(out, *s.scanner, word, new_sentence);
    out.console = end_console(console);
    out.report = contents_of(s.report);
    tear_down(s);
    return out;
}

struct Case {
    std::string info;
    std::string text;
    std::vector<std::string> words;
    std::string report;
    std::string console;
};

inline void expect_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE("info '" + c.info + "', text '" + c.text + "'");
        const Scan out = scan(c.info, c.text);
        EXPECT_EQ(c.words, out.words);
        EXPECT_EQ(c.report, out.report);
        EXPECT_EQ(c.console, out.console);
    }
}

// The category of every code after an info file that changes nothing, sixteen codes a row.
inline constexpr Catcode esc = Catcode::escape, bgr = Catcode::begingroup, egr = Catcode::endgroup,
                         mth = Catcode::mathshift, tab = Catcode::alignmenttab,
                         eol = Catcode::endofline, spc = Catcode::space, let = Catcode::letter,
                         oth = Catcode::other, com = Catcode::comment, ign = Catcode::ignored,
                         eof = Catcode::end_of_file;
inline constexpr Catcode default_categories[256] = {
    /*       x0   x1   x2   x3   x4   x5   x6   x7   x8   x9   xa   xb   xc   xd   xe   xf */
    /* 0x */ eof, ign, ign, ign, ign, ign, ign, ign,
    ign,          spc, eol, ign, ign, ign, ign, ign,
    /* 1x */ ign, ign, ign, ign, ign, ign, ign, ign,
    ign,          ign, ign, ign, ign, ign, ign, ign,
    /* 2x */ spc, oth, oth, oth, mth, com, tab, oth,
    oth,          oth, oth, oth, oth, oth, oth, oth,
    /* 3x */ oth, oth, oth, oth, oth, oth, oth, oth,
    oth,          oth, oth, oth, oth, oth, oth, oth,
    /* 4x */ oth, let, let, let, let, let, let, let,
    let,          let, let, let, let, let, let, let,
    /* 5x */ let, let, let, let, let, let, let, let,
    let,          let, let, oth, esc, oth, oth, oth,
    /* 6x */ oth, let, let, let, let, let, let, let,
    let,          let, let, let, let, let, let, let,
    /* 7x */ let, let, let, let, let, let, let, let,
    let,          let, let, bgr, oth, egr, oth, oth,
    /* 8x */ oth, oth, oth, oth, oth, oth, oth, oth,
    oth,          oth, oth, oth, oth, oth, oth, oth,
    /* 9x */ oth, oth, oth, oth, oth, oth, oth, oth,
    oth,          oth, oth, oth, oth, oth, oth, oth,
    /* ax */ oth, oth, oth, oth, oth, oth, oth, oth,
    oth,          oth, oth, oth, oth, oth, oth, oth,
    /* bx */ oth, oth, oth, oth, oth, oth, oth, oth,
    oth,          oth, oth, oth, oth, oth, oth, oth,
    /* cx */ oth, oth, oth, oth, oth, oth, oth, oth,
    oth,          oth, oth, oth, oth, oth, oth, oth,
    /* dx */ oth, oth, oth, oth, oth, oth, oth, oth,
    oth,          oth, oth, oth, oth, oth, oth, oth,
    /* ex */ oth, oth, oth, oth, oth, oth, oth, oth,
    oth,          oth, oth, oth, oth, oth, oth, oth,
    /* fx */ oth, oth, oth, oth, oth, oth, oth, oth,
    oth,          oth, oth, oth, oth, oth, oth, oth,
};
// The character of the entries 0 to 31: only the newline keeps its own; from 32 on every
// entry holds its own code.
inline constexpr unsigned char control_characters[32] = {
    /*       x0 x1 x2 x3 x4 x5 x6 x7 x8 x9 xa  xb xc xd xe xf */
    /* 0x */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0,
    /* 1x */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0,
};

inline std::array<CatcodeEntry, 256> default_table() {
    std::array<CatcodeEntry, 256> t{};
    for (std::size_t c = 0; c < t.size(); ++c)
        t[c] = {default_categories[c],
                c < 32 ? control_characters[c] : static_cast<unsigned char>(c)};
    return t;
}

inline void expect_table(const spelvane::Scanner& s,
                         const std::array<CatcodeEntry, 256>& expected) {
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE("code " + std::to_string(c));
        EXPECT_EQ(expected[static_cast<std::size_t>(c)].catcode,
                  s.catcodes[static_cast<std::size_t>(c)].catcode);
        EXPECT_EQ(expected[static_cast<std::size_t>(c)].character,
                  s.catcodes[static_cast<std::size_t>(c)].character);
    }
}

// The definitions of an active character or the escape, as "parameter=text" items.
inline std::vector<std::string> expansions_of(const spelvane::ActiveDef* def) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < def->count; ++i)
        out.push_back(std::string(1, static_cast<char>(def->expansions[i].parameter)) + "=" +
                      def->expansions[i].text);
    return out;
}

}  // namespace scan_util
