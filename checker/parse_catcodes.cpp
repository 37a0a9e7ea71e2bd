// The category table and the program's own character classes: is_a_letter follows the
// table, islower, isupper and tolower follow the capital-to-small map of the info file; and
// the test whether a word begins like a capitalised one, which is made of them.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "parse_internal.h"

namespace spelvane {
namespace {

constexpr std::array<unsigned char, 256> ascii_lower() {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<std::size_t>(c)] =
            static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c ^ 0x20 : c);
    return t;
}

}  // namespace

void make_mark_sets(Scanner& s) {
    std::array<ByteSet, mark_sets> sets{};
    const auto add = [&sets](MarkSet set, std::size_t c) {
        byteset_add(&sets[static_cast<std::size_t>(set)], static_cast<unsigned char>(c));
    };
    for (std::size_t c = 0; c < 256; ++c) {
        const CatcodeEntry& entry = s.catcodes[c];
        const bool read_for_itself =
            c == newline || c == ctrl_z || entry.catcode == Catcode::end_of_file;
        const bool plain_letter = c != 0 && c != newline && c != ctrl_z &&
                                  entry.catcode == Catcode::letter && entry.character == c;
        const bool group_counts = read_for_itself || !counts_for_nothing(entry.catcode);
        if (!plain_letter) add(MarkSet::letter_end, c);
        if (read_for_itself || entry.catcode == Catcode::endofline) add(MarkSet::comment_end, c);
        if (read_for_itself || entry.catcode == Catcode::escape) add(MarkSet::escape, c);
        if (group_counts) add(MarkSet::group, c);
        if (group_counts || entry.character == ']') add(MarkSet::bracket, c);
        // Of a category that counts for nothing there, and no "]", "=" or punctuation mark.
        if (!(entry.catcode != Catcode::space && counts_for_nothing(entry.catcode) &&
              entry.character != ']' && entry.character != '=' &&
              !s.punctuation_members[entry.character]))
            add(MarkSet::group_look, c);
        if (read_for_itself || !passes_in_math(entry.catcode)) add(MarkSet::math, c);
    }
    for (std::size_t k = 0; k < mark_sets; ++k) masks_prepare(&s.marks.tables[k], &sets[k], 1);
    s.high_byte_ends_line = false;
    s.plain_group_stops = true;
    for (std::size_t c = 32; c < 256; ++c) {
        const Catcode category = s.catcodes[c].catcode;
        if (category == Catcode::endofline || category == Catcode::end_of_file)
            s.high_byte_ends_line = true;
        const bool plain_stop = c == '\\' || c == '{' || c == '}' || c == '%';
        if (!counts_for_nothing(category) != plain_stop) s.plain_group_stops = false;
    }
    forget_marks(s);
}

bool control_characters_reach_words(const Scanner& s) {
    for (std::size_t c = 1; c < 32; ++c) {
        const Catcode category = s.catcodes[c].catcode;
        if (c != newline && category != Catcode::ignored && category != Catcode::space &&
            category != Catcode::endofline)
            return true;
    }
    return false;
}

void make_lower_table(Scanner& s) {
    s.lower_table = ascii_lower();
    for (int c = 0; c < 256; ++c) {
        const auto i = static_cast<std::size_t>(c);
        if ((c < 'A' || c > 'Z') && s.small_letter[i] != 0) s.lower_table[i] = s.small_letter[i];
    }
}

// The defaults, in the order that decides the character fields: codes 1 to 31 keep the
// character 0, whatever category the info file gives them later.
void set_default_catcodes(Scanner& s) {
    for (int c = 255; c >= 32; --c)
        s.catcodes[static_cast<std::size_t>(c)] = {Catcode::other, static_cast<unsigned char>(c)};
    for (std::size_t c = 1; c <= 31; ++c) s.catcodes[c] = {Catcode::ignored, 0};
    s.catcodes['\\'].catcode = Catcode::escape;
    s.catcodes['{'].catcode = Catcode::begingroup;
    s.catcodes['}'].catcode = Catcode::endgroup;
    s.catcodes['$'].catcode = Catcode::mathshift;
    s.catcodes['&'].catcode = Catcode::alignmenttab;
    s.catcodes[newline] = {Catcode::endofline, newline};
    s.catcodes[' '].catcode = Catcode::space;
    s.catcodes['\t'].catcode = Catcode::space;
    s.catcodes['%'].catcode = Catcode::comment;
    for (std::size_t c = 'A'; c <= 'Z'; ++c) s.catcodes[c].catcode = Catcode::letter;
    for (std::size_t c = 'a'; c <= 'z'; ++c) s.catcodes[c].catcode = Catcode::letter;
    s.catcodes[0] = {Catcode::end_of_file, 0};
}

int is_a_letter(const Scanner& s, int c) {
    return s.catcodes[static_cast<unsigned char>(c)].catcode == Catcode::letter ? 1 : 0;
}

int islower(const Scanner& s, int c) {
    c &= 0xff;
    return c >= 'a' && c <= 'z' && s.small_letter[static_cast<std::size_t>(c)] == 0 ? 1 : 0;
}

int isupper(const Scanner& s, int c) {
    c &= 0xff;
    return (c >= 'A' && c <= 'Z') || s.small_letter[static_cast<std::size_t>(c)] != 0 ? 1 : 0;
}

int tolower(const Scanner& s, int c) { return s.lower_table[static_cast<std::size_t>(c & 0xff)]; }

// A word of one letter is no word to look up; with single_letter_words capital it still begins
// its sentence.
void single_letter_begins_sentence(Scanner& s) {
    if (*s.sentence_flag == 1 && check_first_char(s, s.wortbuffer.data() + word_start) == 1) {
        *s.sentence_flag = 0;
    }
}

int check_first_char(const Scanner& s, const char* word) {
    if (word == nullptr) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(word);
    for (;;) {
        while (*p != 0 && is_a_letter(s, *p) == 0 && *p != '\\') ++p;
        if (*p == 0) return 0;
        if (islower(s, *p) != 0) return 0;
        if (isupper(s, *p) != 0) return 1;
        // A backslash or a letter of neither case: the piece up to its "@" may be a capital.
        const unsigned char* end = p;
        while (*end != 0 && *end != '@') ++end;
        if (*end == '@') ++end;
        // With the LaTeX layer's accents, an accent's expansion is a capital when its letter
        // is one.
        if (s.latex.on && end - p == 4 && p[0] == '\\' && is_one_of(s.latex.accent_members, p[1]) &&
            p[3] == '@' && isupper(s, p[2]) != 0)
            return 1;
        std::array<char, name_size> piece;
        const auto length = std::min(static_cast<std::size_t>(end - p), name_size - 1);
        std::memcpy(piece.data(), p, length);
        piece[length] = '\0';
        if (library_find_entry(s.weird_capital, piece.data()) != 0) return 1;
        p = end;
    }
}

}  // namespace spelvane
