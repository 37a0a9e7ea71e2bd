// The orthographic checks: a punctuation mark without a blank after it, a blank before a
// mark, the sentence end that asks the driver to test the next word, and that test.
#include <algorithm>
#include <cstring>

#include "parse_internal.h"
#include "report.h"

namespace spelvane {

std::array<char, 256> punctuation_chars{};
std::array<char, 256> sentenceend_chars{};
int punctuation_check = 1;
CharacterSet punctuation_members{};
CharacterSet sentenceend_members{};

void make_members(CharacterSet& members, const std::array<char, 256>& set) {
    members.fill(false);
    for (const char* p = set.data(); *p != '\0'; ++p) members[static_cast<unsigned char>(*p)] = true;
    members[0] = false;  // the set's terminator is no member
}

namespace {

bool is_spacing(const CatcodeEntry& entry) {
    return entry.catcode == Catcode::space || entry.catcode == Catcode::endofline ||
           (entry.character >= '0' && entry.character <= '9') ||
           entry.catcode == Catcode::alignmenttab || entry.catcode == Catcode::endgroup ||
           is_one_of(spaced_members, entry.character);
}

bool is_letter_or_digit(int c) {
    return c >= 0 && (catcodes[static_cast<std::size_t>(c)].catcode == Catcode::letter ||
                      (c >= '0' && c <= '9'));
}

// A mark of leading_marks with a blank or the start of the text before it and a letter or a
// digit right after it begins a number or a name (.5, .aux): it is no punctuation.
bool leads_a_word(std::ptrdiff_t before) {
    if (!is_one_of(leading_members, actualtoken.character) || !is_letter_or_digit(byte_at(1)))
        return false;
    const int c = byte_at(before);
    return c < 0 || catcodes[static_cast<std::size_t>(c)].catcode == Catcode::space ||
           catcodes[static_cast<std::size_t>(c)].catcode == Catcode::endofline;
}

// A mark of spaced_marks with a blank after it as well, as French typography sets them.
bool spaced_on_both_sides() {
    if (!is_one_of(spaced_marks, actualtoken.character)) return false;
    const int c = byte_at(1);
    return c < 0 || is_spacing(catcodes[static_cast<std::size_t>(c)]);
}

}  // namespace

Step punctuation_step() {
    const unsigned char mark = actualtoken.character;
    if (leads_a_word(-1)) {
        consume();
        pop();
        return Step::again;
    }
    const bool abbreviated = in_abbreviation();
    consume();
    if (current_is(Catcode::end_of_file)) return Step::end_of_text;
    if (!abbreviated && is_one_of(sentenceend_members, mark) && !current_is_digit()) *sentence_flag = 1;
    bool spaced = is_spacing(actualtoken);
    std::int64_t column = actkolnummer;
    if (!spaced && is_one_of(closing_members, actualtoken.character)) {
        // What follows the closing characters decides, as after the mark itself.
        std::ptrdiff_t at = 1;
        int c = byte_at(at);
        while (c >= 0 && (is_one_of(closing_members, static_cast<unsigned char>(c)) ||
                          catcodes[static_cast<std::size_t>(c)].catcode == Catcode::ignored)) {
            c = byte_at(++at);
        }
        spaced = c < 0 || is_spacing(catcodes[static_cast<std::size_t>(c)]);
        column += at;
    }
    // The message text stays byte for byte as it is: editors and scripts match it.
    if (!spaced && !abbreviated) report_line(outputfile, zeilennummer, column, "missing space after %c", mark);
    pop();
    return Step::again;
}

void check_extra_space() {
    if (punctuation_check != 0 && is_one_of(punctuation_members, actualtoken.character) &&
        !in_abbreviation() && !leads_a_word(-1) && !spaced_on_both_sides()) {
        // The message text stays byte for byte as it is.
        report_line(outputfile, zeilennummer, actkolnummer, "extra space before %c",
                    actualtoken.character);
    }
}

int check_first_char(const char* word) {
    if (word == nullptr) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(word);
    for (;;) {
        while (*p != 0 && is_a_letter(*p) == 0 && *p != '\\') ++p;
        if (*p == 0) return 0;
        if (islower(*p) != 0) return 0;
        if (isupper(*p) != 0) return 1;
        // A backslash or a letter of neither case: the piece up to its "@" may be a capital.
        const unsigned char* end = p;
        while (*end != 0 && *end != '@') ++end;
        if (*end == '@') ++end;
        // An accent's expansion is a capital when its letter is one.
        if (end - p == 4 && p[0] == '\\' && is_one_of(accent_members, p[1]) && p[3] == '@' &&
            isupper(p[2]) != 0)
            return 1;
        std::array<char, name_size> piece;
        const auto length = std::min(static_cast<std::size_t>(end - p), name_size - 1);
        std::memcpy(piece.data(), p, length);
        piece[length] = '\0';
        if (library_find_entry(weird_capital, piece.data()) != 0) return 1;
        p = end;
    }
}

}  // namespace spelvane
