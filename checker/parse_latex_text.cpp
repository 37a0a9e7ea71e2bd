// The LaTeX layer's shapes of text and switches: URLs and e-mail addresses passed over, the
// "% spelvane: off" and "on" comments, a sentence begun by a command or math, the escape of
// "begin" and "end", the word at the end of the text, all-capitals words and names of code, the
// word's column.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "parse_internal.h"
#include "project.h"

namespace spelvane {

namespace {

// A link is looked for in this many bytes from its first one; a longer one is passed over for
// that many, and the rest is read as text.
constexpr std::size_t link_reach = 4096;
// Only the first bytes of a comment line are read for a declaration.
constexpr std::size_t declaration_reach = 256;
// A name before "@" or ":" is looked at for this many bytes.
constexpr std::size_t name_reach = 72;

constexpr bool ascii_alnum(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A view of the reader's buffer from the byte before the one `back` bytes before the current
// token's (when it is kept) over `reach` bytes on, as far as the text goes; `at` is the place
// of that first byte in it, or false when the reader no longer keeps it.
bool text_from(Scanner& s, std::size_t back, std::size_t reach, std::string_view& text,
               std::size_t& at) {
    peek_byte(s, reach);  // reads on as far as the reach; the buffer may move
    if (s.text_pos < back + 1) return false;
    const std::size_t first = s.text_pos - 1 - back;
    const std::size_t start = first > 0 ? first - 1 : first;
    at = first - start;
    const std::size_t end = std::min(s.text_end, first + reach);
    text = {reinterpret_cast<const char*>(s.text_buffer.data()) + start, end - start};
    return true;
}

// The bytes of a name before the ":" of a scheme or the "@" of an address.
constexpr std::array<bool, 256> name_bytes = [] {
    std::array<bool, 256> b{};
    for (int c = 0; c < 256; ++c)
        b[static_cast<std::size_t>(c)] =
            ascii_alnum(c) || c == '.' || c == '_' || c == '-' || c == '+';
    return b;
}();

// What the first look finds of a link that begins at the word before the current token.
enum class LinkStart {
    none,
    possible,
    // None, but the reader reads on as though one were looked for, so that its buffer moves
    // at the same places as it did before this look was made.
    none_read_on
};

// Whether "www." begins the text `back` bytes before the current token.
bool begins_with_www(Scanner& s, std::size_t back) {
    const auto from = -static_cast<std::ptrdiff_t>(back);
    for (std::ptrdiff_t k = 0; k < 4; ++k)
        if ((byte_at(s, from + k) | 0x20) != "www."[k]) return false;
    return true;
}

// Whether a link may begin `back` bytes before the current token, the letters before it
// being name bytes: the run of name bytes goes on from the current token to a ":" or "@", or
// it begins with "www.". The bytes are read straight from the reader's buffer while it holds
// them.
LinkStart may_be_link(Scanner& s, std::size_t back) {
    std::size_t n = back;
    std::ptrdiff_t ahead = 0;
    int c = 0;
    for (;; ++n, ++ahead) {
        const std::size_t pos = s.text_pos - 1 + static_cast<std::size_t>(ahead);
        c = pos < s.text_end ? s.text_buffer[pos] : byte_at(s, ahead);
        if (n >= name_reach || c < 0 || !name_bytes[static_cast<unsigned char>(c)]) break;
    }
    if (c == '@') return LinkStart::possible;
    if (c == ':') {
        // After a word of letters ("Note:") a link needs the "//" of a scheme after the colon,
        // or "mailto" before it, or "www." at its start. The word's bytes hold no ":" or "@"
        // while both are other characters, so the colon ends the run of a scheme's name and
        // no address ends at an "@" within the word.
        const std::size_t after = s.text_pos + static_cast<std::size_t>(ahead);
        const auto other = [&s](unsigned char mark) {
            return s.catcodes[mark].catcode == Catcode::other;
        };
        if (n == 6 || after >= s.text_end || s.text_buffer[after] == '/' || !other(':') ||
            !other('@'))
            return LinkStart::possible;
        return n >= 5 && begins_with_www(s, back) ? LinkStart::possible : LinkStart::none_read_on;
    }
    if (n < 5) return LinkStart::none;
    return begins_with_www(s, back) ? LinkStart::possible : LinkStart::none;
}

}  // namespace

void latex_link_followers(Scanner& s) {
    for (std::size_t c = 0; c < 256; ++c)
        s.latex.link_followers[c] = name_bytes[c] || c == ':' || c == '@';
}

namespace {

// The rest of latex_passes_link, for a word of `letters` letters that may begin a link.
[[gnu::noinline]] bool passes_link_after(Scanner& s, std::size_t letters) {
    const LinkStart start = may_be_link(s, letters);
    if (start != LinkStart::possible) {
        if (start == LinkStart::none_read_on) peek_byte(s, link_reach);  // as text_from reads
        return false;
    }
    std::string_view text;
    std::size_t at = 0;
    if (!text_from(s, letters, link_reach, text, at)) return false;
    std::size_t length = project_link_length(text, at);
    // A link ends at a blank, so it holds no line end; cut at one all the same, as the columns
    // are counted on one line.
    if (const std::size_t line_end = text.substr(at, length).find('\n');
        line_end != std::string_view::npos)
        length = line_end;
    if (length <= letters) return false;
    // A sentence that begins with a link asks no capital of the word after it.
    if (s.latex.lenient_command_start) *s.sentence_flag = 0;
    s.write_pos = word_start;
    s.letter_count = 0;
    const std::int64_t behind = s.word_column + static_cast<std::int64_t>(length);
    while (s.actkolnummer < behind && !current_is(s, Catcode::end_of_file)) consume(s);
    return true;
}

// The same where the byte after the mark is not in the reader's buffer yet.
[[gnu::noinline]] bool passes_link_beyond_buffer(Scanner& s, std::size_t letters) {
    if (!name_bytes[static_cast<unsigned char>(std::max(0, byte_at(s, 1)))]) return false;
    return passes_link_after(s, letters);
}

}  // namespace

// The hooks that the core modes call stay out of line: inlined into next_word by the link-time
// optimisation, they pushed text mode out of the check run's loop (8 % more instructions on a
// text without LaTeX keywords).
[[gnu::noinline]] bool latex_passes_link(Scanner& s) {
    // Only a word of letters alone, all on this line, may begin a link here.
    const std::int64_t back = s.actkolnummer - s.word_column;
    if (back <= 0 || back != s.write_pos - word_start || s.letter_count != back) return false;
    // After a mark other than ":" and "@" (end. or well-known) a link goes on with a name byte,
    // mostly read straight from the reader's buffer, as byte_at(s, 1) would read it.
    const unsigned char mark = s.actualtoken.character;
    const auto letters = static_cast<std::size_t>(back);
    if (mark != ':' && mark != '@') {
        if (s.text_pos >= s.text_end) return passes_link_beyond_buffer(s, letters);
        if (!name_bytes[s.text_buffer[s.text_pos]]) return false;
    }
    return passes_link_after(s, letters);
}

[[gnu::noinline]] void latex_comment_switch(Scanner& s) {
    // Mostly the reader's buffer holds the comment's first bytes, and the first after the
    // comment characters and blanks is no "s": read there in place, as byte_at reads them.
    if (s.text_pos >= 1 && s.text_pos <= s.text_end) {
        const unsigned char* const p = s.text_buffer.data() + s.text_pos - 1;
        const std::size_t held = s.text_end - (s.text_pos - 1);
        std::size_t i = 0;
        while (i < held && i < declaration_reach && (p[i] == '%' || p[i] == ' ' || p[i] == '\t'))
            ++i;
        if (i < held && p[i] != 's') return;
    }
    // A cheap look first: the comment characters and blanks, then "spelvane:".
    std::size_t i = 0;
    int c = byte_at(s, 0);
    while (i < declaration_reach && (c == '%' || c == ' ' || c == '\t'))
        c = byte_at(s, static_cast<std::ptrdiff_t>(++i));
    constexpr std::string_view mark = "spelvane:";
    for (const char m : mark) {
        if (c != static_cast<unsigned char>(m)) return;
        c = byte_at(s, static_cast<std::ptrdiff_t>(++i));
    }
    std::string_view text;
    std::size_t at = 0;
    if (!text_from(s, 0, declaration_reach, text, at)) return;
    const std::string_view line = text.substr(at);
    Declaration declaration{};
    try {
        if (project_declaration(line, declaration) == 0) return;
    } catch (const std::bad_alloc&) {
        return;  // no memory for the declaration's words: the line is a comment like any other
    }
    LatexState& l = s.latex;
    if (declaration.kind == DeclarationKind::off && !l.switched_off) {
        l.switched_off = true;
        l.punctuation_before_off = s.punctuation_check;
        s.punctuation_check = 0;
    } else if (declaration.kind == DeclarationKind::on && l.switched_off) {
        l.switched_off = false;
        s.punctuation_check = l.punctuation_before_off;
    }
}

bool latex_switched_off(const Scanner& s) { return s.latex.on && s.latex.switched_off; }

namespace {

// strchr for the few letters of a command's arguments, without the call.
bool has_letter(const char* letters, char letter) {
    for (; *letters != '\0'; ++letters)
        if (*letters == letter) return true;
    return false;
}

}  // namespace

[[gnu::noinline]] void latex_command_starts(Scanner& s, const CommandClass& command) {
    if (!s.latex.lenient_command_start || s.letter_count != 0) return;
    switch (command.kind) {
        case CommandKind::between:
        case CommandKind::unknown: *s.sentence_flag = 0; return;
        case CommandKind::arguments:
            // A command whose text is an argument (\emph{Word}) begins its sentence with it.
            if (!has_letter(command.command->letters, 'P')) *s.sentence_flag = 0;
            return;
        case CommandKind::begin:
        case CommandKind::end:
        case CommandKind::delimiter:
        case CommandKind::skipped:
        case CommandKind::language:  // the text in its language begins the sentence
        case CommandKind::inner: return;
    }
}

void latex_math_starts(Scanner& s) {
    if (s.latex.lenient_command_start && s.letter_count == 0) *s.sentence_flag = 0;
}

[[gnu::noinline]] void latex_control_space(Scanner& s) {
    if (!s.latex.lenient_command_start || s.letter_count != 0) return;
    // The current token is the blank after the escape; before the escape, closing characters
    // may stand between the mark and it.
    std::ptrdiff_t at = -2;
    int c = byte_at(s, at);
    while (c >= 0 && at > -10 && is_one_of(s.latex.closing_members, static_cast<unsigned char>(c)))
        c = byte_at(s, --at);
    if (c >= 0 && is_one_of(s.sentenceend_members, static_cast<unsigned char>(c)))
        *s.sentence_flag = 0;
}

bool latex_delimits_environments(const Scanner& s) { return s.latex.delimit_unknown_commands; }

[[gnu::noinline]] Step latex_end_word_at_environment(Scanner& s) {
    if (s.write_pos > word_start) drop_escape(s);
    return end_word(s);
}

[[gnu::noinline]] bool latex_final_word(Scanner& s) {
    if (!s.latex.final_word_checked || s.letter_count <= 1) return false;
    terminate_word(s);
    return true;
}

namespace {

// Two to six capitals A to Z and nothing else.
bool is_uppercase_word(const char* word, std::size_t length) {
    if (length < 2 || length > 6) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (word[i] < 'A' || word[i] > 'Z') return false;
    return true;
}

constexpr bool is_ascii_capital(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_ascii_small(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_capital_or_digit(char c) {
    return static_cast<unsigned char>(c - 'A') < 26 || static_cast<unsigned char>(c - '0') < 10;
}

// Whether a byte after the word's first is a capital A to Z or a digit, asked of every word
// that the quick look (latex_plain_word) does not pass. Eight bytes are looked at in one 64-bit
// word: a byte b of 7 bits is at least lo when b + (128 - lo) has its high bit, above hi when b +
// (127 - hi) has it, and no sum carries into the next byte; a byte with its own high bit set is
// neither.
std::uint64_t capitals_or_digits(const char* at) {
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = ones * 0x80;
    std::uint64_t x = 0;
    std::memcpy(&x, at, sizeof x);
    const std::uint64_t low = x & ~highs;
    const auto at_least = [low](std::uint64_t lo) { return low + ones * (128 - lo); };
    const auto above = [low](std::uint64_t hi) { return low + ones * (127 - hi); };
    return ((at_least('A') & ~above('Z')) | (at_least('0') & ~above('9'))) & ~x & highs;
}

// The eight bytes after the first lie within the word buffer (the word begins at its
// word_start), so a word of up to nine bytes is looked at in them, the bytes behind it cut
// off; a longer one in steps of eight, the last eight overlapping.
static_assert(word_start + 1 + 8 <= std::tuple_size_v<decltype(Scanner::wortbuffer)>);
bool capital_or_digit_after_first(const char* word, std::size_t length) {
    if (length < 2) return false;
    if constexpr (std::endian::native == std::endian::little) {
        if (length <= 9) {
            const std::size_t looked = length - 1;
            const std::uint64_t own =
                looked == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * looked)) - 1;
            return (capitals_or_digits(word + 1) & own) != 0;
        }
        for (std::size_t i = 1; i + 8 < length; i += 8)
            if (capitals_or_digits(word + i) != 0) return true;
        return capitals_or_digits(word + length - 8) != 0;
    }
    for (std::size_t i = 1; i < length; ++i)
        if (is_capital_or_digit(word[i])) return true;
    return false;
}

// A small letter, a capital and small letters only: the shape that a swap of the first two
// letters gives a capitalized word (hTese from These), so it stays a word (iPhone with it).
bool is_swapped_capital(const char* word, std::size_t length) {
    if (length < 2 || !is_ascii_small(word[0]) || !is_ascii_capital(word[1])) return false;
    for (std::size_t i = 2; i < length; ++i)
        if (!is_ascii_small(word[i])) return false;
    return true;
}

// A name of code or data by its letter case, as written: a capital right after a small letter
// (toString, DrJava, hMT), or two capitals and a small letter after them (TDist, JUnit) unless
// that letter is the final "s" of a plural (GPUs, PDFs). Only the letters A to Z count; any
// other byte (an expansion's "\"a@", an 8-bit letter) is neither, so it joins nothing. A digit
// in the word, where an info file makes digits letters, makes it one too.
bool is_identifier_word(const char* word, std::size_t length) {
    if (length > 0 && is_digit(word[0])) return true;
    if (!capital_or_digit_after_first(word, length)) return false;
    if (is_swapped_capital(word, length)) return false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = word[i];
        if (is_digit(c)) return true;
        if (i == 0) continue;
        if (is_ascii_capital(c) && is_ascii_small(word[i - 1])) return true;
        if (i >= 2 && is_ascii_small(c) && is_ascii_capital(word[i - 1]) &&
            is_ascii_capital(word[i - 2]) && !(c == 's' && i + 1 == length))
            return true;
    }
    return false;
}

// The quick look of latex_plain_word reads eight bytes from the word's first, which lie within
// the word buffer as the word begins at its word_start.
static_assert(word_start + 8 <= std::tuple_size_v<decltype(Scanner::wortbuffer)>);
bool is_plain_word(const char* word, std::size_t length) { return latex_plain_word(word, length); }

bool is_plain_digit(const Scanner& s, int c) {
    return c >= '0' && c <= '9' &&
           s.catcodes[static_cast<std::size_t>(c)].catcode != Catcode::letter;
}

}  // namespace

// A single digit between two letters (wor4d, Word2Vec) joins neither: it may be a typo for a
// letter. Digits that stand on their own or in a run of two or more do (UArt1, 3D, XM3600).
[[gnu::noinline]] void latex_word_begins(Scanner& s) {
    // Only a letter of the text has a byte before it in the text; a word begun by an escape or
    // an active character (\"Uber, an 8-bit letter) is asked nothing at its start.
    s.latex.digit_after = false;
    s.latex.digit_before = false;
    if (!current_is(s, Catcode::letter)) return;
    // The byte before the letter, as byte_at(s, -1) reads it; mostly a blank, which is no digit.
    const int before = s.text_pos >= 2 ? s.text_buffer[s.text_pos - 2] : -1;
    if (static_cast<unsigned>(before - '0') >= 10) return;
    s.latex.digit_before = is_plain_digit(s, before) && !is_letter_at(s, -2);
}

namespace {

// The shape tests in full.
[[gnu::noinline]] bool drops_word_in_full(Scanner& s) {
    const LatexState& l = s.latex;
    const char* const word = s.wortbuffer.data() + word_start;
    const std::size_t length = word_length(s);
    const bool uppercase = l.skip_uppercase && is_uppercase_word(word, length);
    const bool identifier =
        l.skip_identifiers && (l.digit_before || l.digit_after || is_identifier_word(word, length));
    if (!l.switched_off && !uppercase && !identifier) return false;
    // An all-capitals word begins with a capital: it would pass the test of a sentence start.
    // A name of code may begin a sentence in its own letter case (toString, hMT).
    if (uppercase || identifier) *s.sentence_flag = 0;
    s.letter_count = 0;
    s.write_pos = word_start;
    fold(s);
    return true;
}

// A word that the quick look did not pass, or one while switched off: one with no digit in
// or beside it and no capital after its first byte (an expansion, an inner letter) is kept at
// once, as the full tests would keep it.
[[gnu::noinline]] bool drops_word_by_shape(Scanner& s) {
    const LatexState& l = s.latex;
    if (s.words_may_hold_nul || l.switched_off || l.digit_before || l.digit_after)
        return drops_word_in_full(s);
    // Otherwise the word ends at the write position (see word_length).
    const char* const word = s.wortbuffer.data() + word_start;
    const auto length = static_cast<std::size_t>(s.write_pos - word_start);
    if (!(length > 0 && is_digit(word[0])) && !capital_or_digit_after_first(word, length))
        return false;
    return drops_word_in_full(s);
}

}  // namespace

bool latex_uppercase_word(const char* word, std::size_t length) {
    return is_uppercase_word(word, length);
}
bool latex_identifier_word(const char* word, std::size_t length) {
    return is_identifier_word(word, length);
}

[[gnu::noinline]] bool latex_drops_word(Scanner& s) {
    const LatexState& l = s.latex;
    // Most words are small letters, or a capital and small letters, with no digit beside them.
    // Unless a word may hold a NUL (see word_length), it ends at the write position.
    if (!s.words_may_hold_nul && !l.switched_off && !l.digit_before && !l.digit_after &&
        is_plain_word(s.wortbuffer.data() + word_start,
                      static_cast<std::size_t>(s.write_pos - word_start)))
        return false;
    return drops_word_by_shape(s);
}

}  // namespace spelvane
