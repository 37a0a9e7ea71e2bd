// Report lines placed in a document: the kind of each line, the bytes it is about (the
// whole word around the column that the checker names, the mark, the command), and the
// words that the document's "% spelvane: words" lines declare.
#include "findings.h"

#include <algorithm>
#include <array>

#include "letters.h"
#include "messages.h"

namespace spelvane {
namespace {

// Setting bit 0x20 maps capitals onto small letters. Other ASCII characters stay outside the
// range, as '[' becomes '{' and '@' becomes '`', and bytes from 0x80 up stay above 'z'.
bool ascii_letter(unsigned char c) {
    const auto small = static_cast<unsigned char>(c | 0x20);
    return small >= 'a' && small <= 'z';
}

// An invalid byte counts as one, so a scan that steps by this length always moves on.
std::size_t utf8_length(std::string_view t, std::size_t at) {
    char32_t code = 0;
    const std::size_t n = letters_decode_utf8(t.substr(at), code);
    return n == 0 ? 1 : n;
}

// A letter beyond ASCII: the letters that have a command form, and the characters beyond
// them but for the punctuation from U+2000 to U+2FFF, which ends a word.
std::size_t utf8_letter(std::string_view t, std::size_t at, bool inside) {
    char32_t code = 0;
    const std::size_t n = letters_decode_utf8(t.substr(at), code);
    if (n == 0) return 1;  // a byte of ISO-8859-1, a letter in the shipped info files
    // The table is asked before the ranges below, so a character it lists is judged by its kind
    // alone. A hyphen from the table joins a word that has begun but cannot begin one.
    if (const LetterForm* f = letters_form(code); f != nullptr) {
        if (f->kind == LetterKind::letter) return n;
        return f->kind == LetterKind::hyphen && inside ? n : 0;
    }
    // Below U+0180 only the table makes a letter. Leaving out U+FEFF keeps a byte order mark from
    // sticking to the first word.
    if (code < 0x180 || (code >= 0x2000 && code <= 0x2FFF) || code == 0xFEFF) return 0;
    return n;
}

bool one_of(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The bytes of an accented or special letter in its command form at t[at] == '\\', or 0.
std::size_t command_letter(std::string_view t, std::size_t at) {
    const std::size_t size = t.size();
    if (at + 1 >= size) return 0;
    const auto next = static_cast<unsigned char>(t[at + 1]);
    // The length of the letter under an accent, or 0 when there is none.
    const auto base_letter = [&](std::size_t p) -> std::size_t {
        if (p >= size) return 0;
        // Dotless \i and \j count only when no letter follows, so a longer command such as \in is
        // not taken for \i and an n.
        if (t[p] == '\\' && p + 1 < size && (t[p + 1] == 'i' || t[p + 1] == 'j') &&
            (p + 2 >= size || !ascii_letter(static_cast<unsigned char>(t[p + 2])))) {
            return 2;
        }
        if (ascii_letter(static_cast<unsigned char>(t[p]))) return 1;
        if (static_cast<unsigned char>(t[p]) >= 0x80) return utf8_length(t, p);
        return 0;
    };
    // The accent and its letter, braced or not: \"a, \"{a}, \'{\i}; a named accent too.
    const auto accented = [&](std::size_t p) -> std::size_t {
        if (p < size && t[p] == '{') {
            const std::size_t n = base_letter(p + 1);
            // The closing brace must follow the one letter directly; a group that holds more is no
            // accented letter.
            if (n == 0 || p + 1 + n >= size || t[p + 1 + n] != '}') return 0;
            return p + n + 2 - at;
        }
        // One blank may stand between the accent and its letter: \c c is four bytes.
        if (p < size && t[p] == ' ') ++p;
        const std::size_t n = base_letter(p);
        return n == 0 ? 0 : p + n - at;
    };
    if (std::string_view("\"'^`~=.").find(static_cast<char>(next)) != std::string_view::npos) {
        return accented(at + 2);
    }
    // \- marks a place where a word may be hyphenated, so it must not split the word in two.
    if (next == '-') return 2;
    // Other control symbols, such as \% or \$, are no letters and end the word.
    if (!ascii_letter(next)) return 0;
    std::size_t p = at + 1;
    while (p < size && ascii_letter(static_cast<unsigned char>(t[p]))) ++p;
    // The name is read to its last letter before it is compared, so \leq is not mistaken for \l
    // followed by "eq".
    const std::string_view name = t.substr(at + 1, p - at - 1);
    if (one_of(name, {"ss", "SS", "ae", "AE", "oe", "OE", "o",  "O",  "aa", "AA",
                      "l",  "L",  "i",  "j",  "dh", "DH", "th", "TH", "ng", "NG"})) {
        // The empty group only ends the control word, so it belongs to the letter: Stra\ss{}e
        // stays one word.
        if (t.substr(p, 2) == "{}") return p + 2 - at;
        // The blank after a control word belongs to it: Stra\ss e is one word.
        if (p + 1 < size && t[p] == ' ' && ascii_letter(static_cast<unsigned char>(t[p + 1]))) {
            return p + 1 - at;
        }
        return p - at;
    }
    if (one_of(name, {"c", "v", "H", "u", "r", "k", "d", "b", "t", "G", "U"})) return accented(p);
    return 0;
}

// The bytes of one letter of a word at the offset, or 0 where the word ends (or none begins).
std::size_t letter_at(std::string_view t, std::size_t at, bool inside) {
    const auto c = static_cast<unsigned char>(t[at]);
    if (ascii_letter(c)) return 1;
    if (c >= 0x80) return utf8_letter(t, at, inside);
    if (c == '\\') return command_letter(t, at);
    const bool next_letter =
        at + 1 < t.size() && ascii_letter(static_cast<unsigned char>(t[at + 1]));
    // A group counts when it holds exactly one command letter. {\"a} is 3 bytes inside and 5 with
    // its braces, while {\bf gives 0, as \bf is no letter.
    if (c == '{' && at + 1 < t.size() && t[at + 1] == '\\') {
        const std::size_t n = command_letter(t, at + 1);
        if (n > 0 && at + 1 + n < t.size() && t[at + 1 + n] == '}') return n + 2;
        return 0;
    }
    if (inside && c == '"' && at + 1 < t.size() &&
        (next_letter || t[at + 1] == '-' || t[at + 1] == '|' || t[at + 1] == '"')) {
        return 2;  // babel's shorthands inside a word: Stra"se, Zucker"-b"acker
    }
    // An apostrophe needs a letter after it: "don't" stays whole, but the closing quote of 'word'
    // ends the word.
    if (inside && c == '\'' && next_letter) return 1;
    return 0;
}

// What a character that is no letter takes: a control word all of its name.
std::size_t skip_other(std::string_view t, std::size_t at) {
    // A control word is passed as a whole, or the name in \section would be read as a word of the
    // text. A control symbol such as \% takes two bytes.
    if (t[at] == '\\' && at + 1 < t.size()) {
        std::size_t p = at + 1;
        while (p < t.size() && ascii_letter(static_cast<unsigned char>(t[p]))) ++p;
        return p == at + 1 ? 2 : p - at;
    }
    return static_cast<unsigned char>(t[at]) >= 0x80 ? utf8_length(t, at) : 1;
}

// The prefix of a report message of the table, up to its first argument.
std::string_view prefix_of(Message m) {
    const std::string_view text = message_text(m);
    return text.substr(0, text.find('%'));
}

bool starts_with(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Only A to Z change. The bytes of UTF-8 letters stay as they are, so words that differ in the
// case of an accented letter stay different.
std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// One character at the offset, not beyond its line.
void one_character(const Document& d, std::size_t offset, std::size_t* begin, std::size_t* end) {
    const std::size_t line_end = document_line_end(d, offset);
    *begin = std::min(offset, line_end);
    *end = *begin < line_end ? std::min(*begin + utf8_length(d.text, *begin), line_end) : *begin;
}

struct DeclarationLine {
    std::size_t words;  // where the words begin
    std::size_t end;    // the end of the line's content
};

// The "% spelvane: words" lines of the text, in order.
std::vector<DeclarationLine> declaration_lines(std::string_view text) {
    std::vector<DeclarationLine> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        // The next start is taken before a carriage return is cut off, or the scan would resume on
        // the line's own end.
        const std::size_t next = end + 1;
        if (end > start && text[end - 1] == '\r') --end;
        std::size_t p = start;
        const auto blanks = [&]() {
            while (p < end && (text[p] == ' ' || text[p] == '\t')) ++p;
        };
        blanks();
        // The comment must be the first thing on its line after blanks; several percent signs in a
        // row are accepted.
        if (p < end && text[p] == '%') {
            while (p < end && text[p] == '%') ++p;
            blanks();
            // The substring may reach past end, but it cannot match across lines, since the
            // literal holds no line end.
            if (text.substr(p, 9) == "spelvane:") {
                p += 9;
                blanks();
                // A blank or the line's end must follow, so "wordsmith" does not declare anything.
                // A line with no words yet still counts, and finding_declaration_edit can add to
                // it.
                if (text.substr(p, 5) == "words" &&
                    (p + 5 == end || text[p + 5] == ' ' || text[p + 5] == '\t')) {
                    out.push_back({p + 5, end});
                }
            }
        }
        start = next;
    }
    return out;
}

}  // namespace

const char* finding_code(FindingKind kind) {
    switch (kind) {
        case FindingKind::unknown_word: return "unknown-word";
        case FindingKind::capital: return "capital-expected";
        case FindingKind::missing_space: return "missing-space";
        case FindingKind::extra_space: return "extra-space";
        case FindingKind::unclosed_argument: return "unclosed-argument";
        case FindingKind::unclosed_environment: return "unclosed-environment";
        case FindingKind::unclosed_math: return "unclosed-math";
        case FindingKind::other: return "scanner";
    }
    return "scanner";
}

// The scan starts at the line's beginning, because whether a byte belongs to a word depends on
// what precedes it: the "s" of \ss is part of a letter, that of \section is not.
void finding_word_at(const Document& d, std::size_t offset, std::size_t* begin, std::size_t* end) {
    const std::string_view t = d.text;
    offset = std::min(offset, t.size());
    const std::size_t line_end = document_line_end(d, offset);
    // The view is cut at the end of the content, so letter_at cannot run into the next line. It
    // still begins at 0, so offsets in it are offsets in the document.
    const std::string_view line = t.substr(0, line_end);
    const auto after = std::upper_bound(d.line_starts.begin(), d.line_starts.end(), offset);
    std::size_t i = *(after - 1);
    while (i < line_end) {
        std::size_t n = letter_at(line, i, false);
        if (n == 0) {
            i += skip_other(line, i);
            continue;
        }
        const std::size_t b = i;
        i += n;
        while (i < line_end && (n = letter_at(line, i, true)) > 0) i += n;
        // The first word that ends after the offset wins. In "a  bc" offset 1 is past "a", which
        // ends at 1, so the result is "bc", bytes 3 to 5.
        if (offset < i) {
            *begin = b;
            *end = std::min(i, line_end);
            return;
        }
    }
    *begin = *end = offset;
}

// Turns report lines into ranges of this text. Line and column are resolved against d, so d must
// hold the text that was checked, or the ranges point at other bytes.
void finding_collect(const Document& d, const std::vector<ReportLine>& lines,
                     std::vector<Finding>& out) {
    out.clear();
    const std::vector<std::string> declared = finding_declared_words(d.text);
    std::vector<std::string> declared_forms;
    for (const std::string& w : declared) {
        std::string form;
        // Each declared word is kept as written and, where the conversion succeeds, in the
        // converted form too, because below it is compared with both the document's bytes and the
        // checker's word.
        if (letters_from_utf8(w, form)) declared_forms.push_back(lower_ascii(form));
        declared_forms.push_back(lower_ascii(w));
    }
    for (const ReportLine& r : lines) {
        const std::size_t offset = document_report_offset(d, r.line, r.column);
        // The range starts out empty at the offset; each branch below widens it.
        Finding f{FindingKind::other, r.message, std::string(), offset, offset};
        const std::string_view m = r.message;
        const bool word_line = adapter_is_word_line(m) == 1;
        if (word_line || m == message_text(Message::capital_expected)) {
            f.kind = word_line ? FindingKind::unknown_word : FindingKind::capital;
            finding_word_at(d, offset, &f.begin, &f.end);
            // Without a word to mark, one character is taken so that there is something to show,
            // unless the line ends there.
            if (f.begin == f.end) one_character(d, offset, &f.begin, &f.end);
            if (word_line) {
                f.word = r.message;
                const std::string written =
                    lower_ascii(std::string_view(d.text).substr(f.begin, f.end - f.begin));
                const std::string word = lower_ascii(f.word);
                // Either spelling is enough, and ASCII case does not matter: a declared "Foo" also
                // covers "foo" and "FOO".
                if (std::find_if(declared_forms.begin(), declared_forms.end(),
                                 [&](const std::string& w) { return w == written || w == word; }) !=
                    declared_forms.end()) {
                    continue;
                }
            }
        } else if (starts_with(m, prefix_of(Message::missing_space)) && !m.empty()) {
            f.kind = FindingKind::missing_space;
            const std::size_t line_start = document_report_offset(d, r.line, 1);
            // The message ends with the mark it is about. When that mark stands just before the
            // column, it is the range: in "a,b" with offset 2 and a message ending in a comma,
            // bytes 1 to 2. The comparison with line_start keeps offset - 1 on the same line.
            if (offset > line_start && d.text[offset - 1] == m.back()) {
                f.begin = offset - 1;
                f.end = offset;
            } else {
                one_character(d, offset, &f.begin, &f.end);
            }
        } else if (starts_with(m, prefix_of(Message::extra_space)) && !m.empty()) {
            f.kind = FindingKind::extra_space;
            one_character(d, offset, &f.begin, &f.end);
            if (offset < d.text.size() && d.text[offset] == m.back()) {
                const std::size_t line_start = document_report_offset(d, r.line, 1);
                // The blanks before the mark are the extra space, so the range grows back over
                // them but not past the line's start. In "foo  ," with the comma at 5 it becomes 3
                // to 6.
                while (f.begin > line_start &&
                       (d.text[f.begin - 1] == ' ' || d.text[f.begin - 1] == '\t')) {
                    --f.begin;
                }
            }
        } else if (starts_with(m, prefix_of(Message::unclosed_argument)) ||
                   starts_with(m, prefix_of(Message::unclosed_environment))) {
            f.kind = starts_with(m, prefix_of(Message::unclosed_argument))
                         ? FindingKind::unclosed_argument
                         : FindingKind::unclosed_environment;
            const std::size_t line_end = document_line_end(d, offset);
            if (offset < line_end && d.text[offset] == '\\') {
                // skip_other takes the backslash and the whole name, so the command is marked and
                // not just its first byte.
                f.end = std::min(offset + skip_other(d.text, offset), line_end);
                // \begin{name}: the name with its braces too.
                if (f.kind == FindingKind::unclosed_environment && f.end < line_end &&
                    d.text[f.end] == '{') {
                    // For \begin{center} at 0 the command ends at 6 and the brace closes at 13, so
                    // the range ends at 14. A brace that closes on a later line is left out, which
                    // keeps the range on one line.
                    const std::size_t close = d.text.find('}', f.end);
                    if (close != std::string::npos && close < line_end) f.end = close + 1;
                }
            } else {
                one_character(d, offset, &f.begin, &f.end);
            }
        } else if (m == message_text(Message::unclosed_math)) {
            f.kind = FindingKind::unclosed_math;
            one_character(d, offset, &f.begin, &f.end);
            const std::string_view two = std::string_view(d.text).substr(offset, 2);
            // Openers of two bytes are marked whole; a single $ keeps the one character set above.
            if ((two == "$$" || two == "\\(" || two == "\\[") &&
                offset + 2 <= document_line_end(d, offset)) {
                f.end = offset + 2;
            }
        } else {
            one_character(d, offset, &f.begin, &f.end);
        }
        out.push_back(std::move(f));
    }
}

std::vector<std::string> finding_declared_words(std::string_view text) {
    std::vector<std::string> words;
    for (const DeclarationLine& l : declaration_lines(text)) {
        std::size_t p = l.words;
        while (p < l.end) {
            while (p < l.end && (text[p] == ' ' || text[p] == '\t')) ++p;
            const std::size_t b = p;
            while (p < l.end && text[p] != ' ' && text[p] != '\t') ++p;
            // Blanks at the end of the line leave b equal to p, and no empty word is added.
            // Repeated words are kept.
            if (p > b) words.emplace_back(text.substr(b, p - b));
        }
    }
    return words;
}

std::string finding_declaration_edit(std::string_view text, std::string_view word,
                                     std::size_t* offset) {
    const std::vector<DeclarationLine> lines = declaration_lines(text);
    if (!lines.empty()) {
        *offset = lines.front().end;
        // The offset lies before the line end, so the line keeps it. After "% spelvane: words foo"
        // the text " bar" goes in at 21.
        return " " + std::string(word);
    }
    *offset = 0;
    // The line feed at the end pushes the old first line down unchanged.
    return "% spelvane: words " + std::string(word) + "\n";
}

}  // namespace spelvane
