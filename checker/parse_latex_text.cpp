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

// Whether a link may begin `back` bytes before the current token, the letters before it
// being name bytes: the run of name bytes goes on from the current token to a ":" or "@", or
// it begins with "www.". The bytes are read straight from the reader's buffer while it holds
// them.
bool may_be_link(Scanner& s, std::size_t back) {
    std::size_t n = back;
    std::ptrdiff_t ahead = 0;
    int c = 0;
    for (;; ++n, ++ahead) {
        const std::size_t pos = s.text_pos - 1 + static_cast<std::size_t>(ahead);
        c = pos < s.text_end ? s.text_buffer[pos] : byte_at(s, ahead);
        if (n >= name_reach || c < 0 || !name_bytes[static_cast<unsigned char>(c)]) break;
    }
    if (c == ':' || c == '@') return true;
    if (n < 5) return false;
    const auto from = -static_cast<std::ptrdiff_t>(back);
    for (std::ptrdiff_t k = 0; k < 4; ++k)
        if ((byte_at(s, from + k) | 0x20) != "www."[k]) return false;
    return true;
}

}  // namespace

void latex_link_followers(Scanner& s) {
    for (std::size_t c = 0; c < 256; ++c)
        s.latex.link_followers[c] = name_bytes[c] || c == ':' || c == '@';
}

// The hooks that the core modes call stay out of line: inlined into next_word by the link-time
// optimisation, they pushed text mode out of the check run's loop (8 % more instructions on a
// text without LaTeX keywords).
[[gnu::noinline]] bool latex_passes_link(Scanner& s) {
    // Only a word of letters alone, all on this line, may begin a link here.
    const std::int64_t back = s.actkolnummer - s.word_column;
    if (back <= 0 || back != s.write_pos - word_start || s.letter_count != back) return false;
    // After a mark other than ":" and "@" (end. or well-known) a link goes on with a name byte.
    const unsigned char mark = s.actualtoken.character;
    if (mark != ':' && mark != '@' &&
        !name_bytes[static_cast<unsigned char>(std::max(0, byte_at(s, 1)))])
        return false;
    const auto letters = static_cast<std::size_t>(back);
    if (!may_be_link(s, letters)) return false;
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

[[gnu::noinline]] void latex_comment_switch(Scanner& s) {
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

[[gnu::noinline]] void latex_command_starts(Scanner& s, const CommandClass& command) {
    if (!s.latex.lenient_command_start || s.letter_count != 0) return;
    switch (command.kind) {
        case CommandKind::between:
        case CommandKind::unknown: *s.sentence_flag = 0; return;
        case CommandKind::arguments:
            // A command whose text is an argument (\emph{Word}) begins its sentence with it.
            if (std::strchr(command.command->letters, 'P') == nullptr) *s.sentence_flag = 0;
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
// that goes out. The first eight are looked at in one 64-bit word (most words end within them):
// a byte b of 7 bits is at least lo when b + (128 - lo) has its high bit, above hi when
// b + (127 - hi) has it, and no sum carries into the next byte; a byte with its own high bit
// set is neither.
static_assert(word_start + 1 + 8 <= std::tuple_size_v<decltype(Scanner::wortbuffer)>);
bool capital_or_digit_after_first(const char* word, std::size_t length) {
    if (length < 2) return false;
    std::size_t i = 1;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101;
        constexpr std::uint64_t highs = ones * 0x80;
        std::uint64_t x = 0;
        // The word begins at word_start of wortbuffer, so these eight bytes lie within it.
        std::memcpy(&x, word + 1, sizeof x);
        const std::uint64_t low = x & ~highs;
        const auto at_least = [low](std::uint64_t lo) { return low + ones * (128 - lo); };
        const auto above = [low](std::uint64_t hi) { return low + ones * (127 - hi); };
        const std::uint64_t found =
            ((at_least('A') & ~above('Z')) | (at_least('0') & ~above('9'))) & ~x & highs;
        const std::size_t looked = std::min<std::size_t>(length - 1, 8);
        const std::uint64_t own =
            looked == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * looked)) - 1;
        if ((found & own) != 0) return true;
        i += looked;
    }
    for (; i < length; ++i)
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
    const int before = current_is(s, Catcode::letter) ? byte_at(s, -1) : -1;
    s.latex.digit_before = is_plain_digit(s, before) && !is_letter_at(s, -2);
    s.latex.digit_after = false;
}

[[gnu::noinline]] bool latex_drops_word(Scanner& s) {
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

}  // namespace spelvane
