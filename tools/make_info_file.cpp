// Writes a shipped info file: the base (the LaTeX part) without its end_of_file entry, the
// hand-written part of a language (or none, "-"), and the entries for the characters beyond
// ASCII, which give every letter the command form that the shipped word lists hold.
//
//   make_info_file utf8|latin1 BASE PART|- OUT
//
// utf8: the text is UTF-8, with ISO-8859-1 letters where the bytes cannot be UTF-8 (so that
// older files still read whole). A two-byte character is an active lead byte with its second
// byte as the parameter; the three-byte characters from U+2000 to U+2FFF (quotes, dashes,
// spaces, symbols) end the word. latin1: every byte from 0x80 on stands for its letter or
// symbol, 0x80 to 0x9F as Windows-1252 has them.
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "letters.h"

namespace {

using spelvane::LetterForm;
using spelvane::LetterKind;
using spelvane::letters_form;

struct Text {
    std::string text;
    LetterKind kind;
};

// The command that the three-byte characters from U+2000 to U+2FFF name: all of them end the
// word.
constexpr const char* symbol_text = R"(\textsymbol@)";

// What a character stands for in a word. A letter without a command form keeps its UTF-8
// bytes, so that it neither splits its word nor vanishes.
Text text_of(char32_t code) {
    const LetterForm* form = letters_form(code);
    if (form->text != nullptr) return {form->text, form->kind};
    std::string bytes;
    spelvane::letters_append_utf8(bytes, code);
    return {bytes, LetterKind::letter};
}

// Windows-1252 from 0x80 to 0x9F: the code point, or 0 for a byte that it leaves undefined.
constexpr char32_t windows_1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

// The symbols of Windows-1252 beyond U+017F, each with the command of its glyph.
struct Symbol {
    char32_t code;
    const char* text;
};
constexpr Symbol windows_symbols[] = {
    {0x0192, R"(\textflorin@)"},       {0x02C6, R"(\textasciicircum@)"},
    {0x02DC, R"(\textasciitilde@)"},   {0x2013, R"(\textendash@)"},
    {0x2014, R"(\textemdash@)"},       {0x2018, R"(\textquoteleft@)"},
    {0x2019, R"(\textquoteright@)"},   {0x201A, R"(\quotesinglbase@)"},
    {0x201C, R"(\textquotedblleft@)"}, {0x201D, R"(\textquotedblright@)"},
    {0x201E, R"(\quotedblbase@)"},     {0x2020, R"(\textdagger@)"},
    {0x2021, R"(\textdaggerdbl@)"},    {0x2022, R"(\textbullet@)"},
    {0x2026, R"(\textellipsis@)"},     {0x2030, R"(\textperthousand@)"},
    {0x2039, R"(\guilsinglleft@)"},    {0x203A, R"(\guilsinglright@)"},
    {0x20AC, R"(\texteuro@)"},         {0x2122, R"(\texttrademark@)"},
};

Text windows_text(unsigned char byte) {
    const char32_t code = windows_1252[byte - 0x80];
    if (code == 0) return text_of(byte);  // a C1 control character
    if (code < 0x180) return text_of(code);
    for (const Symbol& s : windows_symbols)
        if (s.code == code) return {s.text, LetterKind::delimiter};
    return text_of(byte);
}

// The info file being written, with the command names its expansions use.
struct Writer {
    std::string out;
    std::set<std::string> delimiters;
    std::set<std::string> capitals;
};

void note(Writer& w, const Text& t) {
    if (t.kind == LetterKind::delimiter) {
        w.delimiters.insert(t.text.substr(0, t.text.size() - 1));  // the command, without "@"
    }
    // A capital letter of the form escape, accent, letter, "@" or of a special letter's
    // command: the capital check knows it only through a capital entry. A form with the
    // letter behind its command (\v@C) needs none: the check reads the letter itself.
    if (t.kind == LetterKind::letter && t.text.size() > 1 && t.text[0] == '\\' &&
        t.text.back() == '@') {
        std::string small = t.text;
        spelvane::letters_lowercase(small);
        if (small != t.text) w.capitals.insert(t.text);
    }
}

void definition_line(Writer& w, unsigned char parameter, const Text& t) {
    note(w, t);
    w.out.push_back(static_cast<char>(parameter));
    w.out += '\t';
    w.out += t.text;
    w.out += '\n';
}

void letter_expansion(Writer& w, unsigned char byte, const Text& t) {
    note(w, t);
    w.out += "letter_expansion\t";
    w.out.push_back(static_cast<char>(byte));
    w.out += t.text;
    w.out += '\n';
}

// A UTF-8 lead byte: its continuation bytes are the characters from `first` on; a letter
// after it means that the text is ISO-8859-1 there, and the lead byte is a letter of its own.
void lead_byte(Writer& w, unsigned char lead, char32_t first, bool symbols) {
    std::vector<std::pair<unsigned char, Text>> lines;
    for (unsigned char c = 0x80; c <= 0xBF; ++c) {
        const Text t =
            symbols ? Text{symbol_text, LetterKind::delimiter} : text_of(first + (c - 0x80u));
        lines.push_back({c, t});
    }
    const Text own = text_of(lead);
    for (unsigned char c = 'A'; c <= 'z'; ++c) {
        if (c > 'Z' && c < 'a') continue;
        lines.push_back({c, {own.text + static_cast<char>(c), LetterKind::letter}});
    }
    note(w, own);
    w.out += "active\t";
    w.out.push_back(static_cast<char>(lead));
    w.out += std::to_string(lines.size());
    w.out += '\n';
    for (const auto& [parameter, t] : lines) definition_line(w, parameter, t);
}

void utf8_entries(Writer& w) {
    lead_byte(w, 0xC2, 0x80, false);
    lead_byte(w, 0xC3, 0xC0, false);
    lead_byte(w, 0xC4, 0x100, false);
    lead_byte(w, 0xC5, 0x140, false);
    lead_byte(w, 0xE2, 0x2000, true);
    // The other bytes from 0xC0 on begin no character that an English or German text uses:
    // where they stand, the text is ISO-8859-1.
    for (unsigned c = 0xC0; c <= 0xFF; ++c) {
        if ((c >= 0xC2 && c <= 0xC5) || c == 0xE2) continue;
        letter_expansion(w, static_cast<unsigned char>(c), text_of(c));
    }
}

void latin1_entries(Writer& w) {
    for (unsigned c = 0x80; c <= 0x9F; ++c)
        letter_expansion(w, static_cast<unsigned char>(c),
                         windows_text(static_cast<unsigned char>(c)));
    for (unsigned c = 0xA0; c <= 0xFF; ++c)
        letter_expansion(w, static_cast<unsigned char>(c), text_of(c));
}

bool read_file(const char* name, std::string& text) {
    std::FILE* f = std::fopen(name, "rb");
    if (f == nullptr) {
        std::printf("could not open %s\n", name);
        return false;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) std::printf("could not read %s\n", name);
    return !failed;
}

// The base info file up to the line of its end_of_file entry.
std::string without_end(const std::string& base) {
    std::size_t at = 0;
    while (at < base.size()) {
        std::size_t end = base.find('\n', at);
        if (end == std::string::npos) end = base.size();
        const std::string_view line(base.data() + at, end - at);
        const std::size_t word = line.find_first_not_of(" \t\r");
        if (word != std::string_view::npos && line.substr(word).starts_with("end_of_file"))
            return base.substr(0, at);
        at = end + 1;
    }
    std::string all = base;
    if (!all.empty() && all.back() != '\n') all += '\n';
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 ||
        (std::string_view(argv[1]) != "utf8" && std::string_view(argv[1]) != "latin1")) {
        std::printf("usage: make_info_file utf8|latin1 BASE PART|- OUT\n");
        return 2;
    }
    const bool utf8 = std::string_view(argv[1]) == "utf8";
    std::string base;
    std::string part;
    const bool no_part = std::string_view(argv[3]) == "-";
    if (!read_file(argv[2], base) || (!no_part && !read_file(argv[3], part))) return 1;

    Writer chars;
    if (utf8) {
        utf8_entries(chars);
    } else {
        latin1_entries(chars);
    }
    std::string out = without_end(base);
    out += part;
    if (!out.empty() && out.back() != '\n') out += '\n';
    out +=
        "% ------------------------------------------------------------------ 8-bit characters\n";
    out +=
        utf8 ? "% Written by make_info_file: UTF-8, with ISO-8859-1 where the bytes are no UTF-8.\n"
               "% A lead byte is active, its continuation byte the parameter; a letter after\n"
               "% it means ISO-8859-1. Other bytes from 0xC0 on are ISO-8859-1 letters.\n"
             : "% Written by make_info_file: ISO-8859-1, 0x80 to 0x9F as Windows-1252 has\n"
               "% them. Every byte stands for the command form of its letter or symbol.\n";
    for (const std::string& d : chars.delimiters) out += "delimiter_command\t" + d + "\n";
    for (const std::string& c : chars.capitals) out += "capital\t" + c + "\n";
    out += chars.out;
    out += "end_of_file\n";

    std::FILE* f = std::fopen(argv[4], "wb");
    if (f == nullptr) {
        std::printf("could not open %s\n", argv[4]);
        return 1;
    }
    std::fwrite(out.data(), 1, out.size(), f);
    if (std::fclose(f) != 0) {
        std::printf("could not write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
