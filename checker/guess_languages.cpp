// The guess of the language of unmarked paragraphs: the file's bytes are cut at blank lines,
// each paragraph's words are asked of the default language's lists and, when most of them are
// unknown there, of the other languages' lists (guess_decide has the rule).
#include "guess_languages.h"

#include <sys/stat.h>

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
constexpr std::size_t most_paragraph_bytes = 4096;
// The first words of a paragraph that the quick look asks about.
constexpr std::int32_t quick_words = 12;

struct Paragraph {
    const Scanner* scanner;
    bool case_sensitive;
    std::int32_t language_count;
    GuessKnows knows;
    void* context;
    ParagraphCounts counts;
    std::vector<std::string> unknown;  // as written, then the form of the look-up
    std::string form;
    std::string text;  // the paragraph without its comments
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

// More words unknown to the default language than known, and at least a third of them: the
// other languages may then know enough of them.
bool mostly_unknown(const ParagraphCounts& c) {
    const std::int32_t unknown = c.words - c.known_by_default;
    return unknown > c.known_by_default && 3 * unknown >= c.words;
}

bool ascii_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A quick look at the first words of a paragraph: runs of ASCII letters, of which those
// without a byte beyond ASCII next to them are asked of the default language's lists, the
// others counted unknown; control words, comments and math are passed over. It splits words at
// accents and takes the words of every argument, which counts them unknown rather than known.
// False when fewer than guess_least_words words are found or when they are mostly known: the
// paragraph stays in the default language without its full read.
bool may_be_other(const Paragraph& p, std::string_view text) {
    std::int32_t words = 0;
    std::int32_t known = 0;
    std::array<char, 32> lower;
    std::array<char, 32> written;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && words < quick_words) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            ++i;
            if (i < n && ascii_letter(static_cast<unsigned char>(text[i]))) {
                while (i < n && ascii_letter(static_cast<unsigned char>(text[i]))) ++i;
            } else {
                ++i;
            }
        } else if (c == '%') {
            while (i < n && text[i] != '\n') ++i;
        } else if (c == '$') {
            i = text.find('$', i + 1);
            i = i == std::string_view::npos ? n : i + 1;
        } else if (ascii_letter(c) || c >= 0x80) {
            const std::size_t start = i;
            bool plain = true;
            while (i < n && (ascii_letter(static_cast<unsigned char>(text[i])) ||
                             static_cast<unsigned char>(text[i]) >= 0x80 || text[i] == '\'')) {
                if (static_cast<unsigned char>(text[i]) >= 0x80) plain = false;
                ++i;
            }
            const std::size_t length = i - start;
            if (length < 2) continue;
            ++words;
            if (!plain || length >= lower.size() || (i < n && text[i] == '\\')) continue;
            for (std::size_t k = 0; k < length; ++k) {
                written[k] = text[start + k];
                lower[k] = p.case_sensitive
                               ? written[k]
                               : static_cast<char>(
                                     tolower(*p.scanner, static_cast<unsigned char>(written[k])));
            }
            written[length] = lower[length] = '\0';
            if (p.knows(p.context, 0, lower.data(), written.data())) ++known;
        } else {
            ++i;
        }
    }
    if (words < guess_least_words) return false;
    return mostly_unknown({.words = words, .known_by_default = known, .only_in = {}});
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

// The language of one paragraph's text, or 0.
std::uint8_t decide_paragraph(Paragraph& p, std::string_view text) {
    p.counts = ParagraphCounts{};
    p.unknown.clear();
    if (!may_be_other(p, text)) return 0;
    // Only a paragraph with a comment is copied, without its comments.
    if (text.find('%') != std::string_view::npos) {
        p.text.clear();
        for (std::size_t from = 0; from < text.size();) {
            const std::size_t to = std::min(text.find('\n', from), text.size());
            p.text.append(without_comment(text.substr(from, to - from)));
            p.text.push_back('\n');
            from = to + 1;
        }
        text = p.text;
    }
    // Marked by the author: \selectlanguage, otherlanguage, \foreignlanguage, \foreignquote.
    if (text.find("language") != std::string_view::npos ||
        text.find("\\foreign") != std::string_view::npos)
        return 0;
    if (project_tex_words(text, take_word, &p) == 0 || p.failed) return 0;
    if (p.counts.words < guess_least_words || !mostly_unknown(p.counts)) return 0;
    // Markup, such as definitions, settings and a list of sections and inputs, holds a
    // control word for every three words or more: their arguments are no prose.
    std::int32_t control_words = 0;
    for (std::size_t i = text.find('\\'); i != std::string_view::npos && i + 1 < text.size();
         i = text.find('\\', i + 2)) {
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')) ++control_words;
    }
    if (3 * control_words >= p.counts.words) return 0;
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
                .text = {},
                .failed = false};
    std::int64_t line = 0;
    std::size_t at = 0;
    // The preamble of a document holds definitions, no prose.
    if (const std::size_t body = text.find("\\begin{document}"); body != std::string_view::npos) {
        at = text.find('\n', body);
        at = at == std::string_view::npos ? text.size() : at + 1;
        line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
    }
    std::int64_t first = 0;  // the paragraph's first line, 0 while there is none
    std::size_t start = 0;   // its first byte
    std::size_t stop = 0;    // behind its last line
    try {
        while (at <= text.size() && static_cast<std::size_t>(out.count) < most_guessed &&
               !p.failed) {
            const std::size_t end = std::min(text.find('\n', at), text.size());
            ++line;
            const bool last = end == text.size();
            const bool blank = blank_line(text.substr(at, end - at));
            if (!blank) {
                if (first == 0) {
                    first = line;
                    start = at;
                }
                stop = end;
            }
            if ((blank || last) && first != 0) {
                const std::uint8_t language = decide_paragraph(
                    p, text.substr(start, std::min(stop - start, most_paragraph_bytes)));
                if (language != 0)
                    out.at[static_cast<std::size_t>(out.count++)] = {
                        .first_line = first,
                        .last_line = blank ? line - 1 : line,
                        .language = language};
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
        // A regular file in one read of the size it has.
        struct stat st;
        if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            bytes.resize(std::min(static_cast<std::size_t>(st.st_size), limit));
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        }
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
