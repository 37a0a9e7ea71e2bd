// The guess of the language of unmarked paragraphs: the file's bytes are cut at blank lines,
// each paragraph's words are asked of the default language's lists and, when most of them are
// unknown there, of the other languages' lists (guess_decide has the rule).
#include "guess_languages.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "files.h"
#include "parse.h"
#include "project.h"
#include "scanner.h"

namespace spelvane {

namespace {

// A paragraph's text is looked at up to this many bytes (comments cut away).
constexpr std::size_t most_paragraph_bytes = 16384;

struct Paragraph {
    const Scanner* scanner;
    bool case_sensitive;
    std::int32_t language_count;
    GuessKnows knows;
    void* context;
    ParagraphCounts counts;
    std::vector<std::string> unknown;  // as written, then the form of the look-up
    std::string form;
    bool failed;
};

void take_word(void* context, std::string_view tex_word) {
    Paragraph& p = *static_cast<Paragraph*>(context);
    if (p.failed || p.counts.words == guess_most_words) return;
    try {
        if (project_word_form(tex_word, p.form) == 0) return;
        // A capital after the first letter makes a name of code or an acronym (UArt, FCD),
        // which is of no language.
        for (std::size_t i = 1; i < p.form.size(); ++i)
            if (p.form[i] >= 'A' && p.form[i] <= 'Z') return;
        std::string lower = p.form;
        if (!p.case_sensitive)
            for (char& c : lower)
                c = static_cast<char>(tolower(*p.scanner, static_cast<unsigned char>(c)));
        ++p.counts.words;
        if (p.knows(p.context, 0, lower.c_str(), p.form.c_str())) {
            ++p.counts.known_by_default;
            return;
        }
        p.unknown.push_back(p.form);
        p.unknown.push_back(std::move(lower));
    } catch (const std::bad_alloc&) {
        p.failed = true;
    }
}

// The language of one paragraph's text, or 0.
std::uint8_t decide_paragraph(Paragraph& p, std::string_view text) {
    p.counts = ParagraphCounts{};
    p.unknown.clear();
    if (text.find("language") != std::string_view::npos) return 0;  // marked by the author
    if (project_tex_words(text, take_word, &p) == 0 || p.failed) return 0;
    const std::int32_t unknown = p.counts.words - p.counts.known_by_default;
    if (p.counts.words < guess_least_words || unknown <= p.counts.known_by_default ||
        3 * unknown < p.counts.words)
        return 0;
    for (std::size_t i = 0; i + 1 < p.unknown.size(); i += 2) {
        std::int32_t knowing = 0;
        std::int32_t which = 0;
        for (std::int32_t l = 1; l < p.language_count && knowing < 2; ++l) {
            if (p.knows(p.context, static_cast<std::uint8_t>(l), p.unknown[i + 1].c_str(),
                        p.unknown[i].c_str())) {
                ++knowing;
                which = l;
            }
        }
        if (knowing == 1) ++p.counts.only_in[static_cast<std::size_t>(which)];
    }
    return guess_decide(p.counts, p.language_count);
}

bool blank_line(std::string_view line) {
    for (const char c : line)
        if (c != ' ' && c != '\t' && c != '\r') return false;
    return true;
}

// The line up to its comment: a "%" after no backslash (a "\\" before it is a line break).
std::string_view without_comment(std::string_view line) {
    std::size_t backslashes = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '%' && backslashes % 2 == 0) return line.substr(0, i);
        backslashes = line[i] == '\\' ? backslashes + 1 : 0;
    }
    return line;
}

}  // namespace

std::uint8_t guess_decide(const ParagraphCounts& counts, std::int32_t language_count) {
    if (counts.words < guess_least_words) return 0;
    std::int32_t best = 0;
    for (std::int32_t l = 1; l < language_count && l < 16; ++l) {
        const std::int32_t n = counts.only_in[static_cast<std::size_t>(l)];
        if (n > (best == 0 ? 0 : counts.only_in[static_cast<std::size_t>(best)])) best = l;
    }
    if (best == 0) return 0;
    // More words known only there than known by the default language, and a third of all: a
    // typo or a name of the default language's text is one word, not a third of them.
    const std::int32_t n = counts.only_in[static_cast<std::size_t>(best)];
    if (n <= counts.known_by_default || 3 * n < counts.words) return 0;
    return static_cast<std::uint8_t>(best);
}

void guess_paragraphs(std::string_view text, const Scanner& s, bool case_sensitive,
                      std::int32_t language_count, GuessKnows knows, void* context,
                      GuessedParagraphs& out) {
    out.count = 0;
    out.next = 0;
    if (language_count < 2) return;
    Paragraph p{.scanner = &s,
                .case_sensitive = case_sensitive,
                .language_count = language_count < 16 ? language_count : 16,
                .knows = knows,
                .context = context,
                .counts = {},
                .unknown = {},
                .form = {},
                .failed = false};
    std::string paragraph;
    std::int64_t line = 0;
    std::int64_t first = 0;  // the paragraph's first line, 0 while there is none
    std::size_t at = 0;
    try {
        while (at <= text.size() && static_cast<std::size_t>(out.count) < most_guessed &&
               !p.failed) {
            const std::size_t end = std::min(text.find('\n', at), text.size());
            const std::string_view this_line = text.substr(at, end - at);
            ++line;
            const bool last = end == text.size();
            const bool blank = blank_line(this_line);
            if (!blank) {
                if (first == 0) first = line;
                if (paragraph.size() < most_paragraph_bytes) {
                    paragraph.append(without_comment(this_line));
                    paragraph.push_back('\n');
                }
            }
            if ((blank || last) && first != 0) {
                const std::uint8_t language = decide_paragraph(p, paragraph);
                if (language != 0)
                    out.at[static_cast<std::size_t>(out.count++)] = {
                        .first_line = first, .last_line = blank ? line - 1 : line,
                        .language = language};
                paragraph.clear();
                first = 0;
            }
            at = end + 1;
        }
    } catch (const std::bad_alloc&) {
        // What was guessed stands; the rest of the file keeps the default language.
    }
}

bool guess_read_file(const char* path, std::string& bytes) {
    std::FILE* f = files_open_readable(path);
    if (f == nullptr) return false;
    constexpr std::size_t limit = std::size_t{32} << 20;
    std::array<char, 65536> buffer;
    std::size_t got = 0;
    bool read = true;
    try {
        while (bytes.size() < limit && (got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0)
            bytes.append(buffer.data(), got);
    } catch (const std::bad_alloc&) {
        read = false;
    }
    std::fclose(f);
    return read;
}

std::uint8_t guess_language_of_line(GuessedParagraphs& guessed, std::int64_t line) {
    while (guessed.next < guessed.count &&
           guessed.at[static_cast<std::size_t>(guessed.next)].last_line < line)
        ++guessed.next;
    if (guessed.next == guessed.count) return 0;
    const GuessedParagraph& g = guessed.at[static_cast<std::size_t>(guessed.next)];
    return g.first_line <= line ? g.language : 0;
}

}  // namespace spelvane
