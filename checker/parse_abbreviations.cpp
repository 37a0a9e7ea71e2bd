// The abbreviations of the LaTeX layer, in one place: the index of their marks, made when the
// info file has been read, and the search of the text around a mark for one of them.
#include <algorithm>
#include <cstring>
#include <vector>

#include "parse_internal.h"

namespace spelvane {
namespace {

int ascii_upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

bool is_letter_byte(const Scanner& s, int c) {
    return c >= 0 && s.catcodes[static_cast<std::size_t>(c)].catcode == Catcode::letter;
}

// 1 when the abbreviation, its character `at` being the current token, is in the text: in
// its letter case or with a capital first letter, and, unless it is made of marks only, as a
// whole word.
bool spelled_here(Scanner& s, const char* abbreviation, std::size_t length, std::size_t at,
                  bool has_letters) {
    // Mostly the abbreviation and a byte on either side lie in the reader's buffer: compared
    // there in place. The current token's own byte is the one before text_pos.
    const std::size_t current = s.text_pos - 1;
    if (s.text_pos > at + 1 && current - at + length < s.text_end) {
        const unsigned char* p = s.text_buffer.data() + (current - at);
        const int first = static_cast<unsigned char>(abbreviation[0]);
        if (p[0] != first && p[0] != ascii_upper(first)) return false;
        if (std::memcmp(p + 1, abbreviation + 1, length - 1) != 0) return false;
        return !has_letters || (!is_letter_byte(s, p[-1]) && !is_letter_byte(s, p[length]));
    }
    const auto start = -static_cast<std::ptrdiff_t>(at);
    for (std::size_t k = 0; k < length; ++k) {
        const int c = byte_at(s, start + static_cast<std::ptrdiff_t>(k));
        const int want = static_cast<unsigned char>(abbreviation[k]);
        if (c != want && (k > 0 || c != ascii_upper(want))) return false;
    }
    if (!has_letters) return true;
    return !is_letter_byte(s, byte_at(s, start - 1)) &&
           !is_letter_byte(s, byte_at(s, start + static_cast<std::ptrdiff_t>(length)));
}

[[gnu::noinline]] Abbreviation find_abbreviation(Scanner& s, const MarkIndex* index) {
    const int before = byte_at(s, -1);
    const int two_before = byte_at(s, -2);
    // The byte after the mark when the reader's buffer holds it, else -1: it is not read ahead
    // for this.
    const int after = s.text_pos < s.text_end ? s.text_buffer[s.text_pos] : -1;
    if (before >= 0 && two_before >= 0 && after >= 0 && !has_bit(index->pair[before], two_before) &&
        !has_bit(index->after_begin, after)) {
        return Abbreviation::none;
    }
    // Those that begin with the mark, then those with the character before it in front of it.
    for (const std::size_t key : {no_character_before, static_cast<std::size_t>(before)}) {
        if (key > no_character_before) continue;  // the start of the text
        for (std::int32_t i = index->first[key]; i < index->first[key + 1]; ++i) {
            const AbbreviationMark& m = s.latex.mark_table[i];
            // Most are told apart by the character two before the mark, as spelled_here would
            // find it (the first one of an abbreviation may be a capital), or by the one after
            // it, which must be the abbreviation's own.
            if (m.at >= 2) {
                const int want = static_cast<unsigned char>(m.text[m.at - 2]);
                if (two_before != want && (m.at > 2 || two_before != ascii_upper(want))) continue;
            }
            if (after >= 0 && m.at + 1 < m.length &&
                after != static_cast<unsigned char>(m.text[m.at + 1])) {
                continue;
            }
            if (spelled_here(s, m.text, static_cast<std::size_t>(m.length),
                             static_cast<std::size_t>(m.at), m.letters))
                return m.letters ? Abbreviation::word : Abbreviation::marks;
        }
        if (before < 0) break;
    }
    return Abbreviation::none;
}

}  // namespace

void forget_abbreviation_answer(Scanner& s) {
    s.latex.last_answer = {.line = -1, .column = -1, .answer = Abbreviation::none};
}

// The marks of the abbreviations: their characters other than letters by the categories the
// whole info file gives, grouped by character and by the character before them. A mark that
// stands second counts under the capital of the first letter too, which the text may have.
LatexEntry latex_make_mark_table(Scanner& s) {
    struct Place {
        const char* text;
        std::int32_t length;
        std::int32_t at;
        bool letters;
        unsigned char mark;
        std::size_t before;
    };
    std::vector<Place> places;
    for (std::int32_t i = 0; i < s.latex.abbreviation_count; ++i) {
        const char* text = s.latex.abbreviations[i];
        const auto length = static_cast<std::int32_t>(std::strlen(text));
        const auto is_letter = [&s](char ch) {
            return s.catcodes[static_cast<unsigned char>(ch)].catcode == Catcode::letter;
        };
        bool letters = false;
        for (std::int32_t k = 0; k < length; ++k) letters = letters || is_letter(text[k]);
        for (std::int32_t k = 0; k < length; ++k) {
            if (is_letter(text[k])) continue;
            const auto mark = static_cast<unsigned char>(text[k]);
            s.latex.abbreviation_marks[mark] = true;
            const Place place{text, length, k, letters, mark, no_character_before};
            if (k == 0) {
                places.push_back(place);
                continue;
            }
            const auto before = static_cast<unsigned char>(text[k - 1]);
            places.push_back({text, length, k, letters, mark, before});
            const auto capital = static_cast<unsigned char>(
                before >= 'a' && before <= 'z' ? before - 'a' + 'A' : before);
            if (k == 1 && capital != before)
                places.push_back({text, length, k, letters, mark, capital});
        }
    }
    std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        return a.mark != b.mark ? a.mark < b.mark : a.before < b.before;
    });
    s.latex.mark_index.fill(nullptr);
    if (places.empty()) return LatexEntry::done;
    s.latex.mark_table = static_cast<AbbreviationMark*>(heap_allocate(
        s.active_heap, static_cast<std::int32_t>(places.size() * sizeof(AbbreviationMark))));
    if (s.latex.mark_table == nullptr) return LatexEntry::no_memory;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Place& p = places[i];
        s.latex.mark_table[i] = {
            .text = p.text, .length = p.length, .at = p.at, .letters = p.letters};
    }
    for (std::size_t i = 0; i < places.size();) {
        const unsigned char mark = places[i].mark;
        auto* index = static_cast<MarkIndex*>(
            heap_allocate(s.active_heap, static_cast<std::int32_t>(sizeof(MarkIndex))));
        if (index == nullptr) return LatexEntry::no_memory;
        // first[b] is the first place of the mark whose character before is b or later.
        std::size_t at = i;
        for (std::size_t b = 0; b <= no_character_before + 1; ++b) {
            while (at < places.size() && places[at].mark == mark && places[at].before < b) ++at;
            index->first[b] = static_cast<std::int32_t>(at);
        }
        // The characters around the mark that the search tells them apart by.
        std::memset(index->pair, 0, sizeof index->pair);
        std::memset(index->after_begin, 0, sizeof index->after_begin);
        for (std::size_t k = i; k < at; ++k) {
            const Place& p = places[k];
            if (p.before == no_character_before) {
                if (p.at + 1 < p.length) {
                    set_bit(index->after_begin, static_cast<unsigned char>(p.text[p.at + 1]));
                } else {
                    std::memset(index->after_begin, 0xff, sizeof index->after_begin);
                }
                continue;
            }
            auto& row = index->pair[p.before];
            if (p.at < 2) {
                std::memset(row, 0xff, sizeof row);
                continue;
            }
            const auto two_before = static_cast<unsigned char>(p.text[p.at - 2]);
            set_bit(row, two_before);
            if (p.at == 2 && two_before >= 'a' && two_before <= 'z') {
                set_bit(row, two_before - 'a' + 'A');
            }
        }
        s.latex.mark_index[mark] = index;
        while (i < places.size() && places[i].mark == mark) ++i;
    }
    return LatexEntry::done;
}

namespace {

// The first look of find_abbreviation, where the reader's buffer holds the two bytes before the
// mark and the one after it, as byte_at reads them: most marks (a comma, a full stop after a
// word) are told from every abbreviation by them.
bool none_by_neighbours(const Scanner& s, const MarkIndex& index) {
    if (s.text_pos < 3 || s.text_pos >= s.text_end) return false;
    const unsigned char* const p = s.text_buffer.data() + s.text_pos;
    return !has_bit(index.pair[p[-2]], p[-3]) && !has_bit(index.after_begin, p[0]);
}

// The search in full, its answer kept for the mark's place.
[[gnu::noinline]] Abbreviation find_and_keep(Scanner& s, const MarkIndex* index) {
    const Abbreviation answer = find_abbreviation(s, index);
    s.latex.last_answer = {
        .line = s.zeilennummer + s.zeilenoffset, .column = s.actkolnummer, .answer = answer};
    return answer;
}

}  // namespace

Abbreviation abbreviation_here(Scanner& s) {
    const MarkIndex* index = s.latex.mark_index[s.actualtoken.character];
    if (index == nullptr) return Abbreviation::none;
    const std::int64_t line = s.zeilennummer + s.zeilenoffset;
    if (line == s.latex.last_answer.line && s.actkolnummer == s.latex.last_answer.column)
        return s.latex.last_answer.answer;
    if (!none_by_neighbours(s, *index)) return find_and_keep(s, index);
    s.latex.last_answer = {.line = line, .column = s.actkolnummer, .answer = Abbreviation::none};
    return Abbreviation::none;
}

bool latex_in_abbreviation(Scanner& s) {
    return is_one_of(s.latex.abbreviation_marks, s.actualtoken.character) &&
           abbreviation_here(s) != Abbreviation::none;
}

}  // namespace spelvane
