// The category table and the program's own character classes: is_a_letter follows the
// table, islower, isupper and tolower follow the capital-to-small map of the info file.
#include <cstddef>

#include "parse_internal.h"

namespace spelvane {

std::array<CatcodeEntry, 256> catcodes{};
std::array<unsigned char, 256> small_letter{};

namespace {

constexpr std::array<unsigned char, 256> ascii_lower() {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<std::size_t>(c)] =
            static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c ^ 0x20 : c);
    return t;
}

// What tolower gives for each code.
std::array<unsigned char, 256> lower_table = ascii_lower();

}  // namespace

LetterRanges letter_ranges{};

void make_letter_ranges() {
    const auto plain = [](std::size_t c) {
        // A newline and a Ctrl-Z are read for what they do, whatever their category.
        return c != 0 && c != newline && c != ctrl_z && catcodes[c].catcode == Catcode::letter &&
               catcodes[c].character == c;
    };
    letter_ranges = LetterRanges{};
    for (std::size_t c = 0; c < 256 && letter_ranges.count < LetterRanges::most;) {
        if (!plain(c)) {
            ++c;
            continue;
        }
        std::size_t last = c;
        while (last + 1 < 256 && plain(last + 1)) ++last;
        letter_ranges.low[letter_ranges.count] = static_cast<unsigned char>(c);
        letter_ranges.span[letter_ranges.count] = static_cast<unsigned char>(last - c);
        letter_ranges.low16[letter_ranges.count].byte.fill(static_cast<unsigned char>(c));
        letter_ranges.span16[letter_ranges.count].byte.fill(static_cast<unsigned char>(last - c));
        ++letter_ranges.count;
        c = last + 1;
    }
}

StopBytes comment_stops{};
StopBytes escape_stops{};
StopBytes group_stops{};
StopBytes bracket_stops{};
std::array<bool, 256> group_look_passes{};

void make_stop_bytes() {
    for (std::size_t c = 0; c < 256; ++c) {
        const CatcodeEntry& entry = catcodes[c];
        const bool read_for_itself =
            c == newline || c == ctrl_z || entry.catcode == Catcode::end_of_file;
        comment_stops.member[c] = read_for_itself || entry.catcode == Catcode::endofline;
        escape_stops.member[c] = read_for_itself || entry.catcode == Catcode::escape;
        group_stops.member[c] = read_for_itself || !counts_for_nothing(entry.catcode);
        bracket_stops.member[c] = group_stops.member[c] || entry.character == ']';
        group_look_passes[c] = entry.catcode != Catcode::space &&
                               counts_for_nothing(entry.catcode) && entry.character != ']' &&
                               entry.character != '=' && !punctuation_members[entry.character];
    }
    for (StopBytes* stops : {&comment_stops, &escape_stops, &group_stops, &bracket_stops}) {
        stops->make_each();
    }
}

void StopBytes::make_each() {
    count = 0;
    for (std::size_t c = 0; c < 256; ++c) {
        if (!member[c]) continue;
        if (count == most) {
            count = 0;
            return;
        }
        each[count++].byte.fill(static_cast<unsigned char>(c));
    }
}

bool control_characters_reach_words() {
    for (std::size_t c = 1; c < 32; ++c) {
        const Catcode category = catcodes[c].catcode;
        if (c != newline && category != Catcode::ignored && category != Catcode::space &&
            category != Catcode::endofline)
            return true;
    }
    return false;
}

void make_lower_table() {
    lower_table = ascii_lower();
    for (int c = 0; c < 256; ++c) {
        const auto i = static_cast<std::size_t>(c);
        if ((c < 'A' || c > 'Z') && small_letter[i] != 0) lower_table[i] = small_letter[i];
    }
}

// The defaults, in the order that decides the character fields: codes 1 to 31 keep the
// character 0, whatever category the info file gives them later.
void set_default_catcodes() {
    for (int c = 255; c >= 32; --c)
        catcodes[static_cast<std::size_t>(c)] = {Catcode::other, static_cast<unsigned char>(c)};
    for (std::size_t c = 1; c <= 31; ++c) catcodes[c] = {Catcode::ignored, 0};
    catcodes['\\'].catcode = Catcode::escape;
    catcodes['{'].catcode = Catcode::begingroup;
    catcodes['}'].catcode = Catcode::endgroup;
    catcodes['$'].catcode = Catcode::mathshift;
    catcodes['&'].catcode = Catcode::alignmenttab;
    catcodes[newline] = {Catcode::endofline, newline};
    catcodes[' '].catcode = Catcode::space;
    catcodes['\t'].catcode = Catcode::space;
    catcodes['%'].catcode = Catcode::comment;
    for (std::size_t c = 'A'; c <= 'Z'; ++c) catcodes[c].catcode = Catcode::letter;
    for (std::size_t c = 'a'; c <= 'z'; ++c) catcodes[c].catcode = Catcode::letter;
    catcodes[0] = {Catcode::end_of_file, 0};
}

int is_a_letter(int c) {
    return catcodes[static_cast<unsigned char>(c)].catcode == Catcode::letter ? 1 : 0;
}

int islower(int c) {
    c &= 0xff;
    return c >= 'a' && c <= 'z' && small_letter[static_cast<std::size_t>(c)] == 0 ? 1 : 0;
}

int isupper(int c) {
    c &= 0xff;
    return (c >= 'A' && c <= 'Z') || small_letter[static_cast<std::size_t>(c)] != 0 ? 1 : 0;
}

int tolower(int c) { return lower_table[static_cast<std::size_t>(c & 0xff)]; }

}  // namespace spelvane
