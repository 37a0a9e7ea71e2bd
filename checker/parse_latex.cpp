// The LaTeX layer: its keywords of the info file and their tables, and at work the arguments
// of commands and environments, passed over or checked as text; math passed over; accents,
// letters of their own, short verbatim; the punctuation of abbreviations, closing characters
// and French marks; and the report lines of an argument or math that a paragraph leaves open.
#include <algorithm>
#include <bit>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

#include "messages.h"
#include "parse_internal.h"
#include "report.h"

namespace spelvane {

namespace {

constexpr std::int32_t table_block = 500;

struct KeywordName {
    std::string_view name;
    LatexKeyword keyword;
};

constexpr KeywordName keywords[] = {
    {"accent", LatexKeyword::accent},
    {"letter_expansion", LatexKeyword::letter_expansion},
    {"command_arguments", LatexKeyword::command_arguments},
    {"environment_arguments", LatexKeyword::environment_arguments},
    {"unclosed_environments", LatexKeyword::unclosed_environments},
    {"skipped_math", LatexKeyword::skipped_math},
    {"closing", LatexKeyword::closing},
    {"abbreviation", LatexKeyword::abbreviation},
    {"inner_letter", LatexKeyword::inner_letter},
    {"inner_command", LatexKeyword::inner_command},
    {"unknown_commands", LatexKeyword::unknown_commands},
    {"spaced", LatexKeyword::spaced},
    {"leading_marks", LatexKeyword::leading_marks},
    {"short_verb", LatexKeyword::short_verb},
    {"no_capital_after", LatexKeyword::no_capital_after},
    {"unknown_arguments", LatexKeyword::unknown_arguments},
    {"single_letter_words", LatexKeyword::single_letter_words},
    {"skipped_between", LatexKeyword::skipped_between},
    {"spaced_marks", LatexKeyword::spaced_marks},
    {"skip_links", LatexKeyword::skip_links},
    {"off_on_comments", LatexKeyword::off_on_comments},
    {"capital_after_command", LatexKeyword::capital_after_command},
    {"word_column", LatexKeyword::word_column},
    {"final_word", LatexKeyword::final_word},
    {"uppercase_words", LatexKeyword::uppercase_words},
    {"identifier_words", LatexKeyword::identifier_words},
    {"follow_inputs", LatexKeyword::follow_inputs},
    {"document_words", LatexKeyword::document_words},
    {"bibliography_words", LatexKeyword::bibliography_words},
    {"word_list", LatexKeyword::word_list},
    {"dictionary", LatexKeyword::dictionary},
    {"project_file", LatexKeyword::project_file},
    {"find_root", LatexKeyword::find_root},
};

// The text copied into active_heap with a NUL behind it; null when memory ran out.
char* copy_to_heap(Scanner& s, std::string_view text) {
    if (text.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return nullptr;
    auto* copy = static_cast<char*>(
        heap_allocate(s.active_heap, static_cast<std::int32_t>(text.size() + 1)));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

// An expansion of its own for a character, its text copied into active_heap.
Expansion* make_expansion(Scanner& s, unsigned char character, std::string_view text) {
    auto* expansion = static_cast<Expansion*>(
        heap_allocate(s.active_heap, static_cast<std::int32_t>(sizeof(Expansion))));
    if (expansion == nullptr) return nullptr;
    char* const copy = copy_to_heap(s, text);
    if (copy == nullptr) return nullptr;
    expansion->parameter = character;
    expansion->text = copy;
    return expansion;
}

// Room for one more pointer in a list carved from active_heap, which grows by doubling.
template <typename T>
bool grow(Scanner& s, T**& list, std::int32_t count) {
    if (count < 16 ? count != 0 : (count & (count - 1)) != 0) return true;
    const std::int32_t room = count == 0 ? 16 : count * 2;
    if (room > std::numeric_limits<std::int32_t>::max() / static_cast<std::int32_t>(sizeof(T*)))
        return false;
    auto* bigger = static_cast<T**>(
        heap_allocate(s.active_heap, room * static_cast<std::int32_t>(sizeof(T*))));
    if (bigger == nullptr) return false;
    if (count > 0) std::memcpy(bigger, list, static_cast<std::size_t>(count) * sizeof(T*));
    list = bigger;
    return true;
}

LatexEntry enter_record(Scanner& s, Library* list, const std::string& name,
                        std::string_view letters, std::string_view written);

// "name:LETTERS": the name of a command (with its escape character, dropped here) or of an
// environment, and one letter for each of its arguments.
LatexEntry enter_arguments(Scanner& s, Library* list, bool command, const std::string& keyword,
                           const std::string& argument) {
    const std::size_t colon = argument.find(':');
    if (colon == std::string::npos) return latex_bad_entry(keyword, argument);
    const std::string_view written = std::string_view(argument).substr(0, colon);
    const std::string_view letters = std::string_view(argument).substr(colon + 1);
    const std::string name(command ? written.substr(written.empty() ? 0 : 1) : written);
    if (name.empty() || letters.find_first_not_of(latex_argument_letters) != std::string_view::npos)
        return latex_bad_entry(keyword, argument);
    return enter_record(s, list, name, letters, written);
}

// "\first:\second": the passage from the control word \first to \second is passed over.
LatexEntry enter_between(Scanner& s, const std::string& keyword, const std::string& argument) {
    const std::size_t colon = argument.find(':');
    if (colon == std::string::npos || colon < 2 || argument.size() < colon + 3)
        return latex_bad_entry(keyword, argument);
    const std::string_view written = std::string_view(argument).substr(0, colon);
    const std::string_view closer = std::string_view(argument).substr(colon + 2);
    return enter_record(s, s.latex.between_com, std::string(written.substr(1)), closer, written);
}

// A record of a name with arguments (or with the end of its passage) in the list.
LatexEntry enter_record(Scanner& s, Library* list, const std::string& name,
                        std::string_view letters, std::string_view written) {
    auto* record = static_cast<ArgumentCommand*>(
        heap_allocate(s.active_heap, static_cast<std::int32_t>(sizeof(ArgumentCommand))));
    if (record == nullptr) return LatexEntry::no_memory;
    record->letters = copy_to_heap(s, letters);
    record->name = copy_to_heap(s, written);
    record->reported = true;
    if (record->letters == nullptr || record->name == nullptr) return LatexEntry::no_memory;
    // A later entry for the same name replaces the earlier one.
    if (const std::int32_t id = library_count_of(list, name.c_str()); id > 0) {
        s.latex.argument_commands[id - 1] = record;
        return LatexEntry::done;
    }
    if (!grow(s, s.latex.argument_commands, s.latex.argument_command_count))
        return LatexEntry::no_memory;
    s.latex.argument_commands[s.latex.argument_command_count++] = record;
    return library_enter_entry(list, name.c_str(), s.latex.argument_command_count) != 0
               ? LatexEntry::done
               : LatexEntry::no_memory;
}

// A keyword that switches something on takes one of two words.
LatexEntry set_switch(bool& setting, std::string_view on, std::string_view off,
                      const std::string& keyword, const std::string& argument) {
    if (argument == on) {
        setting = true;
    } else if (argument == off) {
        setting = false;
    } else {
        return latex_bad_entry(keyword, argument);
    }
    return LatexEntry::done;
}

void set_members(CharacterSet& members, std::string_view argument) {
    members.fill(false);
    for (const char ch : argument) members[static_cast<unsigned char>(ch)] = true;
}

// An abbreviation is looked for around its marks; it is never longer than the reader keeps
// of the text before the current character.
constexpr std::size_t longest_abbreviation = 32;

LatexEntry enter_abbreviation(Scanner& s, const std::string& keyword, const std::string& argument) {
    if (argument.size() > longest_abbreviation) return latex_bad_entry(keyword, argument);
    char* copy = copy_to_heap(s, argument);
    if (copy == nullptr || !grow(s, s.latex.abbreviations, s.latex.abbreviation_count))
        return LatexEntry::no_memory;
    s.latex.abbreviations[s.latex.abbreviation_count++] = copy;
    return LatexEntry::done;
}

LatexEntry entered(int result) { return result != 0 ? LatexEntry::done : LatexEntry::no_memory; }

}  // namespace

// Blanks and at most one line end before a mandatory argument; false when an empty line or
// the end of the text comes first.
bool latex_skip_to_argument(Scanner& s) {
    bool line_end = false;
    for (;;) {
        if (current_is(s, Catcode::space)) {
            consume(s);
        } else if (current_is(s, Catcode::endofline)) {
            if (line_end) return false;
            line_end = true;
            consume(s);
        } else {
            return !current_is(s, Catcode::end_of_file);
        }
    }
}

bool latex_keyword_of(std::string_view word, LatexKeyword* keyword) {
    for (const KeywordName& k : keywords) {
        if (k.name == word) {
            *keyword = k.keyword;
            return true;
        }
    }
    return false;
}

LatexEntry latex_bad_entry(const std::string& keyword, const std::string& argument) {
    say(Message::invalid_entry, keyword.c_str(), argument.c_str());
    return LatexEntry::invalid;
}

bool latex_create(Scanner& s) {
    LatexState& l = s.latex;
    l.on = true;
    l.argument_com = library_create(table_block);
    l.argument_env = library_create(table_block);
    l.inner_com = library_create(table_block);
    l.no_capital_com = library_create(table_block);
    l.between_com = library_create(table_block);
    l.short_verb = {.letters = "v", .name = l.short_verb_name.data(), .reported = false};
    forget_abbreviation_answer(s);
    return l.argument_com != nullptr && l.argument_env != nullptr && l.inner_com != nullptr &&
           l.no_capital_com != nullptr && l.between_com != nullptr;
}

void latex_release(Scanner& s) {
    library_delete(s.latex.argument_com);
    library_delete(s.latex.argument_env);
    library_delete(s.latex.inner_com);
    library_delete(s.latex.no_capital_com);
    library_delete(s.latex.between_com);
    s.latex.argument_com = s.latex.argument_env = s.latex.inner_com = nullptr;
    s.latex.no_capital_com = s.latex.between_com = nullptr;
}

void latex_forget_letter_expansion(Scanner& s, unsigned char character) {
    s.latex.letter_expansions[character] = nullptr;
}

LatexEntry latex_apply_entry(Scanner& s, LatexKeyword k, const std::string& keyword,
                             const std::string& argument) {
    const std::string_view arg = argument;
    LatexState& l = s.latex;
    switch (k) {
        case LatexKeyword::accent:
            for (const char ch : arg) l.accent_members[static_cast<unsigned char>(ch)] = true;
            return LatexEntry::done;
        case LatexKeyword::command_arguments:
            return enter_arguments(s, l.argument_com, true, keyword, argument);
        case LatexKeyword::environment_arguments:
            return enter_arguments(s, l.argument_env, false, keyword, argument);
        case LatexKeyword::unclosed_environments:
            return set_switch(l.report_unclosed_environments, "report", "silent", keyword,
                              argument);
        case LatexKeyword::skipped_math:
            return set_switch(l.skipped_math, "yes", "no", keyword, argument);
        case LatexKeyword::unknown_commands:
            return set_switch(l.delimit_unknown_commands, "delimit", "keep", keyword, argument);
        case LatexKeyword::closing: set_members(l.closing_members, arg); return LatexEntry::done;
        case LatexKeyword::inner_letter:
            set_members(l.inner_letter_members, arg);
            return LatexEntry::done;
        case LatexKeyword::abbreviation: return enter_abbreviation(s, keyword, argument);
        case LatexKeyword::inner_command:
            return entered(library_enter_entry(l.inner_com, argument.c_str() + 1, 1));
        case LatexKeyword::no_capital_after:
            // A command with its escape character, or a single character such as "&".
            if (argument.size() == 1) {
                l.no_capital_characters[static_cast<unsigned char>(argument[0])] = true;
                return LatexEntry::done;
            }
            return entered(library_enter_entry(l.no_capital_com, argument.c_str() + 1, 1));
        case LatexKeyword::spaced: set_members(l.spaced_members, arg); return LatexEntry::done;
        case LatexKeyword::leading_marks:
            set_members(l.leading_members, arg);
            return LatexEntry::done;
        case LatexKeyword::short_verb:
            set_members(l.short_verb_members, arg);
            return LatexEntry::done;
        case LatexKeyword::unknown_arguments:
            return set_switch(l.skip_key_arguments, "keys", "text", keyword, argument);
        case LatexKeyword::skipped_between: return enter_between(s, keyword, argument);
        case LatexKeyword::spaced_marks: set_members(l.spaced_marks, arg); return LatexEntry::done;
        case LatexKeyword::single_letter_words:
            return set_switch(l.single_letter_capitals, "capital", "skipped", keyword, argument);
        case LatexKeyword::skip_links:
            latex_link_followers(s);
            return set_switch(l.skip_links, "yes", "no", keyword, argument);
        case LatexKeyword::off_on_comments:
            return set_switch(l.off_on_comments, "yes", "no", keyword, argument);
        case LatexKeyword::capital_after_command:
            return set_switch(l.lenient_command_start, "no", "yes", keyword, argument);
        case LatexKeyword::word_column:
            return set_switch(l.first_column, "first", "last", keyword, argument);
        case LatexKeyword::final_word:
            return set_switch(l.final_word_checked, "checked", "dropped", keyword, argument);
        case LatexKeyword::uppercase_words:
            return set_switch(l.skip_uppercase, "skip", "check", keyword, argument);
        case LatexKeyword::identifier_words:
            return set_switch(l.skip_identifiers, "skip", "checked", keyword, argument);
        case LatexKeyword::follow_inputs:
            return set_switch(l.follow_inputs, "yes", "no", keyword, argument);
        case LatexKeyword::document_words:
            return set_switch(l.document_words, "yes", "no", keyword, argument);
        case LatexKeyword::bibliography_words:
            return set_switch(l.bibliography_words, "yes", "no", keyword, argument);
        case LatexKeyword::project_file:
            return set_switch(l.project_file, "yes", "no", keyword, argument);
        case LatexKeyword::find_root:
            return set_switch(l.find_root, "yes", "no", keyword, argument);
        case LatexKeyword::word_list: {
            if (l.word_list_count == static_cast<std::int32_t>(info_word_lists))
                return latex_bad_entry(keyword, argument);
            const char* name = copy_to_heap(s, arg);
            if (name == nullptr) return LatexEntry::no_memory;
            l.word_lists[static_cast<std::size_t>(l.word_list_count++)] = name;
            return LatexEntry::done;
        }
        case LatexKeyword::dictionary:
            l.dictionary = copy_to_heap(s, arg);
            return l.dictionary != nullptr ? LatexEntry::done : LatexEntry::no_memory;
        case LatexKeyword::letter_expansion: {
            const auto character = static_cast<unsigned char>(arg[0]);
            Expansion* expansion = make_expansion(s, character, arg.substr(1));
            if (expansion == nullptr) return LatexEntry::no_memory;
            s.catcodes[character].catcode = Catcode::active;
            l.letter_expansions[character] = expansion;
            return LatexEntry::done;
        }
    }
    return LatexEntry::done;
}

LatexEntry latex_enter_command(Scanner& s, std::string_view name, std::string_view letters) {
    if (name.empty()) return LatexEntry::done;
    const std::string written = "\\" + std::string(name);
    return enter_record(s, s.latex.argument_com, std::string(name), letters, written);
}

LatexEntry latex_enter_skipped_environment(Scanner& s, std::string_view name) {
    if (name.empty()) return LatexEntry::done;
    return entered(library_enter_entry(s.skipped_env, std::string(name).c_str(), 1));
}

LatexEntry latex_prepare(Scanner& s) {
    if (latex_make_mark_table(s) != LatexEntry::done) return LatexEntry::no_memory;
    if (s.latex.follow_inputs && latex_enter_inclusions(s) != LatexEntry::done)
        return LatexEntry::no_memory;
    for (Expansion* own : s.latex.letter_expansions)
        if (own != nullptr) set_roles(s, own, 1);
    for (std::size_t c = 0; c < 256; ++c) {
        const char symbol[2] = {static_cast<char>(c), '\0'};
        s.latex.symbol_no_capital[c] = library_find_entry(s.latex.no_capital_com, symbol) != 0;
        s.latex.symbol_arguments[c] = arguments_of(s, s.latex.argument_com, symbol);
    }
    return LatexEntry::done;
}

namespace {

enum class Skip { closed, paragraph_end, end_of_text };

// The reader's position, column, line ends and current token in locals, for the loops that
// pass over an argument token by token: `next` reads the next token as consume does, with the
// same columns and line ends, straight from the buffer; at its end and at a Ctrl-Z the reader
// itself reads on. `leave` hands the position back to the reader.
struct Passing {
    std::size_t pos;
    std::size_t end;
    std::int64_t column;
    std::int64_t lines;
    Token token;
};

[[gnu::always_inline]] inline Passing passing_from(const Scanner& s) {
    return {.pos = s.text_pos,
            .end = s.text_end,
            .column = s.actkolnummer,
            .lines = s.zeilenoffset,
            .token = s.actualtoken};
}

[[gnu::always_inline]] inline void leave(Scanner& s, const Passing& p) {
    s.text_pos = p.pos;
    s.actkolnummer = p.column;
    s.zeilenoffset = p.lines;
    s.actualtoken = p.token;
}

[[gnu::noinline]] void next_by_reader(Scanner& s, Passing& p) {
    leave(s, p);
    consume(s);
    p = passing_from(s);
}

[[gnu::always_inline]] inline void next(Scanner& s, Passing& p) {
    for (;;) {
        if (p.pos == p.end) break;
        const unsigned char c = s.text_buffer[p.pos];
        if (c == ctrl_z) break;
        ++p.pos;
        ++p.column;
        if (c == newline) {
            p.column = 0;
            ++p.lines;
        }
        const CatcodeEntry& entry = s.catcodes[c];
        if (entry.catcode != Catcode::ignored) {
            p.token = entry;
            return;
        }
    }
    next_by_reader(s, p);
}

[[gnu::always_inline]] inline bool passing_is(const Passing& p, Catcode c) {
    return p.token.catcode == c;
}

// A verbatim run up to its delimiter `stop` (from 32 on), where no byte from 32 on ends a line
// or the text: eight bytes at a time up to the first that is the delimiter or a byte below
// 32, which is read as the next token; the rest, as sweep does it.
[[gnu::always_inline]] inline void sweep_verbatim(const Scanner& s, Passing& p,
                                                  unsigned char stop) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    const unsigned char* const text = s.text_buffer.data();
    const std::uint64_t delimiters = ones * stop;
    std::size_t q = p.pos;
    // The words in memory order of a little-endian processor: a borrow runs towards later bytes.
    while (std::endian::native == std::endian::little && q + 8 <= p.end) {
        std::uint64_t x = 0;
        std::memcpy(&x, text + q, 8);
        const std::uint64_t y = x ^ delimiters;
        // The top bit of each byte that is the delimiter or below 32; the lowest one set is
        // the first such byte (the bits above it may be set by a borrow).
        const std::uint64_t found = (((y - ones) & ~y) | ((x - ones * 32) & ~x)) & highs;
        if (found != 0) {
            q += static_cast<std::size_t>(__builtin_ctzll(found)) / 8;
            p.column += static_cast<std::int64_t>(q - p.pos);
            p.pos = q;
            return;
        }
        q += 8;
    }
    for (; q < p.end && text[q] >= 32 && text[q] != stop; ++q) {
    }
    p.column += static_cast<std::int64_t>(q - p.pos);
    p.pos = q;
}

// The top bit of each byte of the word that is `byte`; on a little-endian processor the lowest
// one set is the first such byte (a borrow may set bits above it).
constexpr std::uint64_t bytes_equal(std::uint64_t x, unsigned char byte) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    const std::uint64_t y = x ^ (ones * byte);
    return (y - ones) & ~y & 0x8080808080808080u;
}

// The bytes of a passed-over group from p.pos on that count for nothing, where the bytes from
// 32 on that count for something are \ { } and % alone: eight bytes at a time up to the first
// of them, a byte below 32, or with `closer` a "]"; false when it reached the last bytes of the
// buffer, which are left to the sweep byte by byte.
template <bool closer>
[[gnu::always_inline]] inline bool sweep_plain_group(const Scanner& s, Passing& p) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    const unsigned char* const text = s.text_buffer.data();
    std::size_t q = p.pos;
    while (q + 8 <= p.end) {
        std::uint64_t x = 0;
        std::memcpy(&x, text + q, 8);
        std::uint64_t found = ((x - ones * 32) & ~x & 0x8080808080808080u) | bytes_equal(x, '\\') |
                              bytes_equal(x, '{') | bytes_equal(x, '}') | bytes_equal(x, '%');
        if constexpr (closer) found |= bytes_equal(x, ']');
        if (found != 0) {
            q += static_cast<std::size_t>(__builtin_ctzll(found)) / 8;
            p.column += static_cast<std::int64_t>(q - p.pos);
            p.pos = q;
            return true;
        }
        q += 8;
    }
    p.column += static_cast<std::int64_t>(q - p.pos);
    p.pos = q;
    return false;
}

// The categories as bits, for the sweeps below.
constexpr std::uint32_t category_bits(std::initializer_list<Catcode> categories) {
    std::uint32_t bits = 0;
    for (const Catcode c : categories) bits |= std::uint32_t{1} << static_cast<std::int32_t>(c);
    return bits;
}
inline bool has_category(std::uint32_t bits, Catcode c) {
    return ((bits >> static_cast<std::int32_t>(c)) & 1) != 0;
}

// Passes the bytes from p.pos on while each is a byte from 32 on whose category is one of
// `passed` (and, with `stop` from 32 on, is no `stop`): each such byte is one column and one
// token that the loop that sweeps would take along without a change. The byte it stops at is
// read as the next token. A byte below 32 (a newline, a Ctrl-Z, a control character with the
// character 0) always stops the sweep; from 32 on a byte's token carries the byte itself.
[[gnu::always_inline]] inline void sweep(const Scanner& s, Passing& p, std::uint32_t passed,
                                         int stop) {
    const unsigned char* const text = s.text_buffer.data();
    std::size_t q = p.pos;
    while (q < p.end) {
        const unsigned char c = text[q];
        if (c < 32 || c == stop || !has_category(passed, s.catcodes[c].catcode)) break;
        ++q;
    }
    p.column += static_cast<std::int64_t>(q - p.pos);
    p.pos = q;
}

// Inside a passage passed over: an escape takes the character after it along (so that an
// escaped brace or math shift counts for nothing), and a comment runs to its end of line.
void pass_escaped(Scanner& s) {
    consume(s);
    if (!current_is(s, Catcode::end_of_file) && !current_is(s, Catcode::endofline)) consume(s);
}

void pass_comment(Scanner& s) { consume_to(s, Catcode::endofline, MarkSet::comment_end); }

// At an end of line inside a passed-over argument or math: 1 when an empty line follows,
// which ends the paragraph; its end of line then stays current.
bool paragraph_ends(Scanner& s) {
    consume(s);
    while (current_is(s, Catcode::space)) consume(s);
    return current_is(s, Catcode::endofline);
}

// 1 when an optional argument follows: a "[" after blanks and at most one line end. Only
// looks; nothing is consumed.
bool optional_ahead(Scanner& s) {
    bool line_end = false;
    for (std::ptrdiff_t at = 0;; ++at) {
        CatcodeEntry entry = s.actualtoken;
        if (at > 0) {
            const int c = byte_at(s, at);
            if (c < 0) return false;
            entry = s.catcodes[static_cast<std::size_t>(c)];
        }
        if (entry.catcode == Catcode::space || entry.catcode == Catcode::ignored) continue;
        if (entry.catcode != Catcode::endofline) return entry.character == '[';
        if (line_end) return false;
        line_end = true;
    }
}

// Passes over a brace group (the current token is its opening brace) or an optional
// argument (the current token is its "["), up to the brace that closes the group or the "]"
// outside braces. Escaped characters and comments count for nothing. Read by the reader,
// runs through the marks: what skip_balanced does when the bytes are read one by one.
Skip skip_balanced_read(Scanner& s, bool bracket) {
    std::int32_t depth = bracket ? 0 : 1;
    consume(s);
    for (;;) {
        switch (s.actualtoken.catcode) {
            case Catcode::begingroup:
                ++depth;
                consume(s);
                break;
            case Catcode::endgroup:
                consume(s);
                if (depth > 0 && --depth == 0 && !bracket) return Skip::closed;
                break;
            case Catcode::escape: pass_escaped(s); break;
            case Catcode::comment: pass_comment(s); break;
            case Catcode::endofline:
                if (paragraph_ends(s)) return Skip::paragraph_end;
                break;
            case Catcode::end_of_file: return Skip::end_of_text;
            case Catcode::letter:
            case Catcode::mathshift:
            case Catcode::alignmenttab:
            case Catcode::space:
            case Catcode::other:
            case Catcode::active:
            case Catcode::ignored: {
                if (bracket && depth == 0 && s.actualtoken.character == ']') {
                    consume(s);
                    return Skip::closed;
                }
                // The run of characters that count for nothing here.
                const bool closer_counts = bracket && depth == 0;
                consume(s);
                consume_through(
                    s,
                    [closer_counts](const Token& t) {
                        return counts_for_nothing(t.catcode) &&
                               !(closer_counts && t.character == ']');
                    },
                    closer_counts ? MarkSet::bracket : MarkSet::group);
                break;
            }
        }
    }
}

// The same as skip_balanced_read, token after token in locals: most passed-over arguments
// (a label, a reference, an option list) are shorter than the marks' window that the first
// look at them would make.
[[gnu::always_inline]] inline Skip skip_balanced(Scanner& s, bool bracket) {
    if (s.marks.bytewise) return skip_balanced_read(s, bracket);
    constexpr std::uint32_t nothing =
        category_bits({Catcode::letter, Catcode::mathshift, Catcode::alignmenttab, Catcode::space,
                       Catcode::other, Catcode::active, Catcode::ignored});
    Passing p = passing_from(s);
    std::int32_t depth = bracket ? 0 : 1;
    Skip skip = Skip::closed;
    next(s, p);
    for (bool going = true; going;) {
        switch (p.token.catcode) {
            case Catcode::begingroup:
                ++depth;
                next(s, p);
                break;
            case Catcode::endgroup:
                next(s, p);
                if (depth > 0 && --depth == 0 && !bracket) going = false;
                break;
            case Catcode::escape:
                next(s, p);
                if (!passing_is(p, Catcode::end_of_file) && !passing_is(p, Catcode::endofline))
                    next(s, p);
                break;
            case Catcode::comment:
                while (!passing_is(p, Catcode::endofline) && !passing_is(p, Catcode::end_of_file))
                    next(s, p);
                break;
            case Catcode::endofline:
                next(s, p);
                while (passing_is(p, Catcode::space)) next(s, p);
                if (passing_is(p, Catcode::endofline)) {
                    skip = Skip::paragraph_end;
                    going = false;
                }
                break;
            case Catcode::end_of_file:
                skip = Skip::end_of_text;
                going = false;
                break;
            case Catcode::letter:
            case Catcode::mathshift:
            case Catcode::alignmenttab:
            case Catcode::space:
            case Catcode::other:
            case Catcode::active:
            case Catcode::ignored: {
                const bool closer = bracket && depth == 0;
                if (closer && p.token.character == ']') going = false;
                if (going) {
                    const bool swept =
                        std::endian::native == std::endian::little && s.plain_group_stops &&
                        (closer ? sweep_plain_group<true>(s, p) : sweep_plain_group<false>(s, p));
                    if (!swept) sweep(s, p, nothing, closer ? ']' : -1);
                }
                next(s, p);
                break;
            }
        }
    }
    leave(s, p);
    return skip;
}

// A verbatim argument: a brace group in which only braces count, or everything up to the
// next occurrence of the character that begins it, on the same line. Read by the reader: what
// skip_verbatim does when the bytes are read one by one.
Skip skip_verbatim_read(Scanner& s) {
    if (current_is(s, Catcode::begingroup)) {
        std::int32_t depth = 1;
        consume(s);
        for (;;) {
            if (current_is(s, Catcode::end_of_file)) return Skip::end_of_text;
            if (current_is(s, Catcode::endofline)) {
                if (paragraph_ends(s)) return Skip::paragraph_end;
                continue;
            }
            if (current_is(s, Catcode::begingroup)) ++depth;
            if (current_is(s, Catcode::endgroup) && --depth == 0) {
                consume(s);
                return Skip::closed;
            }
            consume(s);
        }
    }
    const Token delimiter = s.actualtoken;
    consume(s);
    while (s.actualtoken.character != delimiter.character ||
           s.actualtoken.catcode != delimiter.catcode) {
        if (current_is(s, Catcode::end_of_file)) return Skip::end_of_text;
        if (current_is(s, Catcode::endofline)) return Skip::paragraph_end;  // the line ends it
        consume(s);
    }
    consume(s);
    return Skip::closed;
}

// The same as skip_verbatim_read, token after token in locals.
Skip skip_verbatim(Scanner& s) {
    if (s.marks.bytewise) return skip_verbatim_read(s);
    // What passes inside: all but the braces, the end of a line and of the text.
    constexpr std::uint32_t inside = category_bits(
        {Catcode::escape, Catcode::mathshift, Catcode::alignmenttab, Catcode::space,
         Catcode::letter, Catcode::other, Catcode::active, Catcode::comment, Catcode::ignored});
    Passing p = passing_from(s);
    Skip skip = Skip::closed;
    if (passing_is(p, Catcode::begingroup)) {
        std::int32_t depth = 1;
        next(s, p);
        for (;;) {
            const Catcode c = p.token.catcode;
            if (c == Catcode::end_of_file) {
                skip = Skip::end_of_text;
                break;
            }
            if (c == Catcode::endofline) {
                next(s, p);
                while (passing_is(p, Catcode::space)) next(s, p);
                if (passing_is(p, Catcode::endofline)) {
                    skip = Skip::paragraph_end;
                    break;
                }
                continue;
            }
            if (c == Catcode::begingroup) ++depth;
            if (c == Catcode::endgroup && --depth == 0) {
                next(s, p);
                break;
            }
            sweep(s, p, inside, -1);
            next(s, p);
        }
        leave(s, p);
        return skip;
    }
    const Token delimiter = p.token;
    next(s, p);
    while (p.token.character != delimiter.character || p.token.catcode != delimiter.catcode) {
        if (passing_is(p, Catcode::end_of_file)) {
            leave(s, p);
            return Skip::end_of_text;
        }
        if (passing_is(p, Catcode::endofline)) {  // the line ends it
            leave(s, p);
            return Skip::paragraph_end;
        }
        // A delimiter below 32 is left to the reader: several bytes carry its character.
        if (delimiter.character >= 32 && !s.high_byte_ends_line) {
            sweep_verbatim(s, p, delimiter.character);
        } else if (delimiter.character >= 32) {
            sweep(s, p, inside | category_bits({Catcode::begingroup, Catcode::endgroup}),
                  delimiter.character);
        }
        next(s, p);
    }
    next(s, p);
    leave(s, p);
    return Skip::closed;
}

// One token, or a control sequence with its name, as an argument without braces.
void skip_token(Scanner& s) {
    if (current_is(s, Catcode::escape)) {
        consume(s);
        if (current_is(s, Catcode::letter)) {
            while (current_is(s, Catcode::letter)) consume(s);
            return;
        }
        if (current_is(s, Catcode::end_of_file) || current_is(s, Catcode::endofline)) return;
    }
    consume(s);
}

// The argument of \MakeShortVerb{\|} (letter s) or \DeleteShortVerb{\|} (letter S): the
// character after the escape opens verbatim runs from here on, or no longer does.
void declare_short_verb(Scanner& s, bool declared) {
    const bool braced = current_is(s, Catcode::begingroup);
    if (braced) consume(s);
    if (!current_is(s, Catcode::escape)) return;
    consume(s);
    if (current_is(s, Catcode::end_of_file) || current_is(s, Catcode::endofline)) return;
    s.latex.short_verb_members[s.actualtoken.character] = declared;
    consume(s);
    if (braced && current_is(s, Catcode::endgroup)) consume(s);
}

void report_unclosed_argument(Scanner& s, const ArgumentState& state) {
    if (!state.command->reported) return;
    report_line(*s.report, s.outputfile, state.line, state.column,
                message_text(Message::unclosed_argument), state.command->name);
}

Step after_skip(Scanner& s, Skip skip) {
    switch (skip) {
        case Skip::closed: return Step::again;
        case Skip::paragraph_end:
            report_unclosed_argument(s, s.latex.argument_state[static_cast<std::size_t>(s.mode)]);
            pop(s);  // the check goes on after the empty line, the other arguments forgotten
            return Step::again;
        case Skip::end_of_text:
            report_unclosed_argument(s, s.latex.argument_state[static_cast<std::size_t>(s.mode)]);
            return Step::end_of_text;
    }
    return Step::again;
}

// A checked argument is text inside a group of its own; a sentence that ends in it, as a
// footnote's does, ends none of the text around it.
void check_as_text(Scanner& s, ArgumentState& state) { state.saved_sentence = *s.sentence_flag; }

// The arguments of an unknown command: the letter k, not one of the info file's, takes a
// group that looks like keys and stays for the next one.
const ArgumentCommand key_arguments{.letters = "k", .name = "", .reported = false};

bool is_blank_entry(const CatcodeEntry& entry) {
    return entry.catcode == Catcode::space || entry.catcode == Catcode::endofline ||
           entry.catcode == Catcode::ignored;
}

// What follows a command (after blanks on the same line): no group, a group of text, or a
// brace group or an optional argument that holds a "=", or no blank and a mark with no blank
// after it: a key, a label, an option list.
enum class Group { none, text, keys };

// One item of a key=value list, read while the group is looked at: a key is one or two words
// (width, col sep) at the top of the group, outside nested groups and brackets, with no
// command in it, and a "=" of category other right after it (not the parameter of an active
// character, as babel's "= is). What follows the "=" is its value, up to the next comma.
struct KeyItem {
    std::int32_t words;
    std::int32_t brackets;  // "[" opened at the top of the group and not closed
    bool in_word;
    bool spoilt;  // the item can no longer be a key
};

void key_item_word(KeyItem& item) {
    if (item.in_word) return;
    item.in_word = true;
    if (++item.words > 2) item.spoilt = true;
}

// A character of the group that is no blank, brace, escape or comment; true for the "=" of a
// key.
bool key_item_step(KeyItem& item, const CatcodeEntry& e, const CatcodeEntry& before, bool top) {
    if (e.catcode == Catcode::other && e.character == '[') {
        if (top) item.spoilt = true;
        ++item.brackets;
        return false;
    }
    if (e.catcode == Catcode::other && e.character == ']' && item.brackets > 0) {
        --item.brackets;
        return false;
    }
    if (!top) return false;
    if (e.catcode == Catcode::other && e.character == ',') {
        item = KeyItem{};
        return false;
    }
    if (e.catcode == Catcode::other && e.character == '=') {
        const bool key = !item.spoilt && item.words > 0 && before.catcode != Catcode::active;
        item.spoilt = true;  // the value
        return key;
    }
    key_item_word(item);
    return false;
}

Group group_ahead(Scanner& s) {
    constexpr std::ptrdiff_t reach = 1024;
    std::ptrdiff_t at = 0;
    const auto entry_at = [&s](std::ptrdiff_t offset) __attribute__((always_inline))->CatcodeEntry {
        if (offset == 0) return s.actualtoken;
        // Mostly the byte is in the buffer already: taken there, as byte_at would give it.
        if (const std::size_t i = s.text_pos - 1 + static_cast<std::size_t>(offset); i < s.text_end)
            return s.catcodes[s.text_buffer[i]];
        const int c = byte_at(s, offset);
        return s.catcodes[static_cast<std::size_t>(c < 0 ? 0 : c)];
    };
    while (entry_at(at).catcode == Catcode::space) ++at;
    const CatcodeEntry open = entry_at(at);
    const bool bracket = open.character == '[' && open.catcode == Catcode::other;
    if (!bracket && open.catcode != Catcode::begingroup) return Group::none;
    // A group that ends farther than the look reaches, or after an empty line, is text; such
    // an optional argument is no argument at all.
    const auto decide = [&](bool keys) { return keys ? Group::keys : Group::text; };
    const Group unended = bracket ? Group::none : Group::text;
    bool equals = false;
    bool blank = false;
    bool joined_mark = false;
    std::int32_t depth = bracket ? 0 : 1;
    KeyItem item{};
    const auto top = [&] { return depth == (bracket ? 0 : 1) && item.brackets == 0; };
    for (++at; at < reach; ++at) {
        // A run of letters, mostly, changes nothing: passed in one sweep of the buffer.
        const std::size_t origin = s.text_pos - 1;
        std::size_t i = origin + static_cast<std::size_t>(at);
        const std::size_t last = std::min(s.text_end, origin + static_cast<std::size_t>(reach));
        for (;;) {
            const std::size_t swept = i;
            if (i < last) i = std::min(last, next_marked(s, MarkSet::group_look, i));
            if (i != swept && top()) key_item_word(item);
            // A blank between the words changes no more than this: passed in the sweep too.
            if (i == last || s.catcodes[s.text_buffer[i]].catcode != Catcode::space) break;
            blank = true;
            item.in_word = false;
            ++i;
        }
        at = static_cast<std::ptrdiff_t>(i - origin);
        if (at >= reach) break;
        const CatcodeEntry e = entry_at(at);
        switch (e.catcode) {
            case Catcode::end_of_file: return unended;
            case Catcode::begingroup:
                if (top()) item.spoilt = true;  // no key holds a group
                ++depth;
                continue;
            case Catcode::endgroup:
                if (depth > 0 && --depth == 0 && !bracket) return decide(equals || (joined_mark && !blank));
                continue;
            case Catcode::escape:
                if (top()) item.spoilt = true;  // nor a command
                ++at;
                continue;
            case Catcode::endofline: {
                std::ptrdiff_t next = at + 1;
                while (entry_at(next).catcode == Catcode::space) ++next;
                if (entry_at(next).catcode == Catcode::endofline) return unended;
                blank = true;
                item.in_word = false;
                continue;
            }
            case Catcode::space:
                blank = true;
                item.in_word = false;
                continue;
            case Catcode::comment:
                while (entry_at(at + 1).catcode != Catcode::endofline &&
                       entry_at(at + 1).catcode != Catcode::end_of_file && at < reach)
                    ++at;
                continue;
            case Catcode::mathshift:
            case Catcode::alignmenttab:
            case Catcode::letter:
            case Catcode::other:
            case Catcode::active:
            case Catcode::ignored: break;
        }
        if (bracket && depth == 0 && item.brackets == 0 && e.character == ']')
            return decide(equals || (joined_mark && !blank));
        if (key_item_step(item, e, entry_at(at - 1), top())) equals = true;
        if (is_one_of(s.punctuation_members, e.character)) {
            const CatcodeEntry next = entry_at(at + 1);
            if (!is_blank_entry(next) && next.catcode != Catcode::endgroup &&
                !(bracket && next.character == ']'))
                joined_mark = true;
        }
    }
    return unended;
}

// After argument_mode is pushed and the word before it ended: its first step at once when it
// is the step that next_word would take next, with every bound of the word and the stack kept.
Step first_argument_step(Scanner& s, Step ended) {
    if (ended != Step::again) return ended;
    const bool word_in =
        static_cast<std::uint32_t>(s.write_pos - word_start) < static_cast<std::uint32_t>(max_word);
    const bool stack_in = static_cast<std::uint32_t>(s.mode - stack_bottom) <
                          static_cast<std::uint32_t>(stack_overflow_at - stack_bottom);
    if (!word_in || !stack_in) return ended;
    return run_argument_mode(s);
}

}  // namespace

Step begin_arguments(Scanner& s, const ArgumentCommand& command, std::int64_t line,
                     std::int64_t column) {
    push(s, Mode::argument_mode);
    s.latex.argument_state[static_cast<std::size_t>(s.mode)] = {
        .command = &command, .next = 0, .line = line, .column = column, .saved_sentence = -1};
    return first_argument_step(s, end_word(s));
}

Step run_argument_mode(Scanner& s) {
    ArgumentState& state = s.latex.argument_state[static_cast<std::size_t>(s.mode)];
    if (state.saved_sentence >= 0) {
        // A sentence end inside the argument is none of the text around it.
        if (state.saved_sentence == 0) *s.sentence_flag = 0;
        state.saved_sentence = -1;
    }
    // An argument passed over leaves the stack and the word as they are: the next letter is
    // taken in the same step.
    for (;;) {
        const char letter = state.command->letters[state.next];
        if (letter == '\0') {
            pop(s);
            return Step::again;
        }
        ++state.next;
        if (letter == 'd' || letter == 'f') return read_inclusion_argument(s, state, letter);
        if (letter == 'k') {
            // Every group right after the command: keys are passed over, anything else is text.
            const Group group = group_ahead(s);
            if (group == Group::none) {
                pop(s);
                return Step::again;
            }
            --state.next;
            while (!current_is(s, Catcode::begingroup) && s.actualtoken.character != '[')
                consume(s);
            if (group == Group::keys) {
                const Skip skip = skip_balanced(s, !current_is(s, Catcode::begingroup));
                if (skip != Skip::closed) return after_skip(s, skip);
                continue;
            }
            check_as_text(s, state);
            if (current_is(s, Catcode::begingroup)) {
                push(s, Mode::text_mode);
            } else {
                push(s, Mode::bracket_mode);
                push(s, Mode::text_mode);
            }
            consume(s);
            return Step::again;
        }
        if (letter == 'o' || letter == 'O') {
            if (!optional_ahead(s)) continue;
            while (s.actualtoken.character != '[') consume(s);
            if (letter == 'o') {
                const Skip skip = skip_balanced(s, true);
                if (skip != Skip::closed) return after_skip(s, skip);
                continue;
            }
            consume(s);
            check_as_text(s, state);
            push(s, Mode::bracket_mode);
            push(s, Mode::text_mode);
            return Step::again;
        }
        if (letter == '=') {  // TeX's optional equals sign, as in \let\a=\b: passed over when there
            while (current_is(s, Catcode::space)) consume(s);
            if (current_is(s, Catcode::other) && s.actualtoken.character == '=') consume(s);
            continue;
        }
        if (!latex_skip_to_argument(s)) {  // an empty line or the end: no more arguments
            pop(s);
            return Step::again;
        }
        if (letter == 'v') {
            const Skip skip = skip_verbatim(s);
            if (skip != Skip::closed) return after_skip(s, skip);
            continue;
        }
        if (letter == 's' || letter == 'S') {
            declare_short_verb(s, letter == 's');
            continue;
        }
        if (!current_is(s, Catcode::begingroup)) {
            if (letter == 'P') {  // the one token is text, like any other
                pop(s);
                return Step::again;
            }
            skip_token(s);
            continue;
        }
        if (letter == 'p') {
            const Skip skip = skip_balanced(s, false);
            if (skip != Skip::closed) return after_skip(s, skip);
            continue;
        }
        check_as_text(s, state);
        push(s, Mode::text_mode);
        consume(s);
        return Step::again;
    }
}

Step begin_key_arguments(Scanner& s) {
    push(s, Mode::argument_mode);
    s.latex.argument_state[static_cast<std::size_t>(s.mode)] = {
        .command = &key_arguments, .next = 0, .line = 0, .column = 0, .saved_sentence = -1};
    return first_argument_step(s, end_word(s));
}

Step latex_begin_short_verb(Scanner& s, std::int64_t line, std::int64_t column) {
    s.latex.short_verb_name[0] = static_cast<char>(s.actualtoken.character);
    return begin_arguments(s, s.latex.short_verb, line, column);
}

namespace {

// TeX's conditionals, which nest inside a conditional passed over; \if@... of \newif counts,
// as its name is "if" (the at sign is no letter of a name in the text).
bool is_conditional(const char* name) {
    static constexpr const char* conditionals[] = {
        "if",        "ifcat",     "ifnum",    "ifdim",   "ifodd",    "ifvmode",  "ifhmode",
        "ifmmode",   "ifinner",   "ifvoid",   "ifhbox",  "ifvbox",   "ifx",      "ifeof",
        "iftrue",    "iffalse",   "ifcase",   "ifdefined", "ifcsname", "iffontchar",
        "ifincsname", "ifpdfprimitive", "ifabsnum", "ifabsdim"};
    for (const char* c : conditionals)
        if (std::strcmp(name, c) == 0) return true;
    return false;
}

}  // namespace

Step begin_between(Scanner& s, const ArgumentCommand& command) {
    s.latex.between = {.command = &command,
                       .depth = 1,
                       .conditional = is_conditional(command.name + 1),
                       .line = s.escape_line,
                       .column = s.escape_column};
    push(s, Mode::between_mode);
    return end_word(s);
}

Step run_between_mode(Scanner& s) {
    std::array<char, name_size> name;
    for (;;) {
        consume_to(s, Catcode::escape, MarkSet::escape);
        if (current_is(s, Catcode::end_of_file)) {
            // Never closed: like a skipped environment, the author must learn of it.
            if (s.latex.report_unclosed_environments) {
                report_line(*s.report, s.outputfile, s.latex.between.line, s.latex.between.column,
                            message_text(Message::unclosed_environment),
                            s.latex.between.command->name, "");
            }
            return Step::end_of_text;
        }
        consume(s);
        if (!current_is(s, Catcode::letter)) {
            if (!current_is(s, Catcode::end_of_file)) consume(s);
            continue;
        }
        read_name(s, name);
        if (std::strcmp(name.data(), s.latex.between.command->letters) == 0) {
            if (--s.latex.between.depth == 0) break;
        } else if (s.latex.between.conditional
                       ? is_conditional(name.data())
                       : std::strcmp(name.data(), s.latex.between.command->name + 1) == 0) {
            ++s.latex.between.depth;
        }
    }
    while (current_is(s, Catcode::space)) consume(s);
    pop(s);
    return Step::again;
}

bool latex_closes_bracket(const Scanner& s) {
    return s.mode >= stack_bottom + 2 &&
           s.mode_stack[static_cast<std::size_t>(s.mode - 1)] == Mode::text_mode &&
           s.mode_stack[static_cast<std::size_t>(s.mode - 2)] == Mode::bracket_mode;
}

Step latex_close_bracket(Scanner& s) {
    pop(s);  // other_mode
    pop(s);  // the text of the argument
    if (s.languages.depth > s.mode) language_restore(s);  // a language of the argument ends
    return Step::again;
}

// The "]" that ends the checked optional argument is current; a stray brace may have ended
// its text before it.
Step run_bracket_mode(Scanner& s) {
    if (s.actualtoken.character == ']') consume(s);
    pop(s);
    return Step::again;
}

Step latex_begin_math(Scanner& s, MathOpener opener, std::int64_t line, std::int64_t column) {
    latex_math_starts(s);
    s.latex.math = {.opener = opener, .display = false, .line = line, .column = column};
    if (opener == MathOpener::dollar) {
        push(s, Mode::math_mode);
    } else {
        drop_escape(s);
        replace(s, Mode::math_mode);
    }
    return end_word(s);
}

// Nothing between the math shifts is checked; escaped characters and comments cannot end it.
Step run_math_mode(Scanner& s) {
    consume(s);
    if (s.latex.math.opener == MathOpener::dollar && current_is(s, Catcode::mathshift)) {
        s.latex.math.display = true;
        consume(s);
    }
    for (;;) {
        switch (s.actualtoken.catcode) {
            case Catcode::mathshift:
                consume(s);
                if (s.latex.math.opener != MathOpener::dollar) break;
                if (s.latex.math.display) {
                    if (!current_is(s, Catcode::mathshift)) break;
                    consume(s);
                }
                pop(s);
                return Step::again;
            case Catcode::escape: {
                const unsigned char closer =
                    s.latex.math.opener == MathOpener::parenthesis ? ')' : ']';
                const int next = byte_at(s, 1);
                if (s.latex.math.opener != MathOpener::dollar && next == closer &&
                    s.catcodes[closer].catcode == Catcode::other) {
                    consume(s);
                    consume(s);
                    pop(s);
                    return Step::again;
                }
                pass_escaped(s);
                break;
            }
            case Catcode::comment: pass_comment(s); break;
            case Catcode::endofline:
                if (paragraph_ends(s)) {
                    report_message(*s.report, s.outputfile, s.latex.math.line,
                                   s.latex.math.column, Message::unclosed_math);
                    pop(s);
                    return Step::again;
                }
                break;
            case Catcode::end_of_file:
                report_message(*s.report, s.outputfile, s.latex.math.line, s.latex.math.column,
                               Message::unclosed_math);
                return Step::end_of_text;
            case Catcode::begingroup:
            case Catcode::endgroup:
            case Catcode::alignmenttab:
            case Catcode::space:
            case Catcode::letter:
            case Catcode::other:
            case Catcode::active:
            case Catcode::ignored:
                consume_through(
                    s, [](const Token& t) { return passes_in_math(t.catcode); }, MarkSet::math);
                break;
        }
    }
}

namespace {

// A control symbol that opens math or has arguments; Step::again with escape_mode still on
// top when it is neither.
Step control_symbol_step(Scanner& s) {
    const unsigned char c = s.actualtoken.character;
    if (s.latex.skipped_math && current_is(s, Catcode::other) && (c == '(' || c == '[')) {
        return latex_begin_math(s, c == '(' ? MathOpener::parenthesis : MathOpener::bracket,
                                s.escape_line, s.escape_column);
    }
    if (current_is(s, Catcode::end_of_file)) return Step::again;
    if (s.latex.symbol_no_capital[c]) *s.sentence_flag = 0;
    const ArgumentCommand* command = s.latex.symbol_arguments[c];
    if (command == nullptr) return Step::again;
    pop(s);
    drop_escape(s);
    consume(s);
    if (s.actualtoken.character == '*') consume(s);
    return begin_arguments(s, *command, s.escape_line, s.escape_column);
}

enum class Accent { taken, not_here };

// The letter that an accent stands on: a letter right after it, or one in braces; a dotless
// \i or \j counts as its letter. Returns how many bytes after the accent the pattern takes,
// 0 when there is none, and the letter.
std::size_t accented_letter(Scanner& s, unsigned char& letter) {
    std::size_t at = 0;
    const bool braced = peek_entry(s, at).catcode == Catcode::begingroup;
    if (braced) ++at;
    std::size_t length = 1;
    const CatcodeEntry& first = peek_entry(s, at);
    if (first.catcode == Catcode::letter) {
        letter = first.character;
    } else if (first.catcode == Catcode::escape &&
               (peek_byte(s, at + 1) == 'i' || peek_byte(s, at + 1) == 'j') &&
               peek_entry(s, at + 2).catcode != Catcode::letter) {
        letter = static_cast<unsigned char>(peek_byte(s, at + 1));
        length = 2;
    } else {
        return 0;
    }
    at += length;
    if (braced) {
        if (peek_entry(s, at).catcode != Catcode::endgroup) return 0;
        ++at;
    }
    return at;
}

// An escape, an accent and its letter give the expansion escape, accent, letter, "@".
Accent accent_step(Scanner& s) {
    unsigned char letter = 0;
    const std::size_t length = accented_letter(s, letter);
    if (length == 0) return Accent::not_here;
    append(s, s.actualtoken.character);
    append(s, letter);
    append(s, '@');
    ++s.letter_count;
    pop(s);
    for (std::size_t i = 0; i <= length; ++i) consume(s);
    return Accent::taken;
}

}  // namespace

bool latex_accent(Scanner& s) {
    return is_one_of(s.latex.accent_members, s.actualtoken.character) &&
           accent_step(s) == Accent::taken;
}

Step latex_control_symbol(Scanner& s) { return control_symbol_step(s); }

bool latex_environment_arguments(Scanner& s, bool starred, Step* step) {
    // A starred environment may take other arguments than its plain form (tabular*).
    const ArgumentCommand* command = nullptr;
    if (starred && s.latex.argument_env->node_count > 0) {
        std::array<char, name_size + 1> starred_name;
        const std::size_t length = std::strlen(s.environment_name.data());
        std::memcpy(starred_name.data(), s.environment_name.data(), length);
        starred_name[length] = '*';
        starred_name[length + 1] = '\0';
        command = arguments_of(s, s.latex.argument_env, starred_name.data());
    }
    if (command == nullptr)
        command = arguments_of(s, s.latex.argument_env, s.environment_name.data());
    if (command != nullptr) {
        drop_escape(s);  // the escape of "begin" ends no word of its own here
        *step = begin_arguments(s, *command, s.environment_line, s.environment_column);
        return true;
    }
    if (s.latex.skip_key_arguments) {
        drop_escape(s);
        *step = begin_key_arguments(s);
        return true;
    }
    return false;
}

bool latex_letter_expansion(Scanner& s, unsigned char active, Step* step) {
    const Expansion* own = s.latex.letter_expansions[active];
    if (own == nullptr) return false;
    consume(s);
    *step = expand(s, *own, Escape::absent);
    return true;
}

bool latex_no_capital_after(const Scanner& s, const LibraryKey& key) {
    return library_find_key(s.latex.no_capital_com, key) != 0;
}

const ArgumentCommand* latex_passage_of(const Scanner& s, const LibraryKey& key) {
    return arguments_of(s, s.latex.between_com, key);
}

const ArgumentCommand* latex_arguments_of(const Scanner& s, const LibraryKey& key) {
    return arguments_of(s, s.latex.argument_com, key);
}

bool latex_delimits_unknown(const Scanner& s, const LibraryKey& key) {
    return s.latex.delimit_unknown_commands && library_find_key(s.latex.inner_com, key) == 0;
}

void latex_after_letters(Scanner& s) {
    // A single digit between two letters joins neither (see latex_word_begins).
    if (s.latex.skip_identifiers) s.latex.digit_after = current_is_digit(s) && !is_letter_at(s, 1);
    // A character between two letters that belongs to the word, as the apostrophe of
    // "doesn't": the run goes on through it.
    if (is_one_of(s.latex.inner_letter_members, s.actualtoken.character) &&
        !current_is(s, Catcode::letter) && is_letter_at(s, 1)) {
        append(s, s.actualtoken.character);
        consume(s);
    }
}

// A short verbatim character opens its run whatever its category.
bool latex_opens_verbatim(const Scanner& s) {
    return is_one_of(s.latex.short_verb_members, s.actualtoken.character) &&
           !current_is(s, Catcode::letter);
}

bool latex_other_in_text(Scanner& s) {
    if (is_one_of(s.latex.no_capital_characters, s.actualtoken.character)) *s.sentence_flag = 0;
    return is_one_of(s.latex.abbreviation_marks, s.actualtoken.character) &&
           abbreviation_here(s) == Abbreviation::word;
}

namespace {

// A blank after a mark, or a character of spaced that counts as one.
bool is_latex_spacing(const Scanner& s, const CatcodeEntry& entry) {
    return is_spacing(entry) || is_one_of(s.latex.spaced_members, entry.character);
}

bool is_letter_or_digit(const Scanner& s, int c) {
    return c >= 0 && (s.catcodes[static_cast<std::size_t>(c)].catcode == Catcode::letter ||
                      (c >= '0' && c <= '9'));
}

// A mark of leading_marks with a blank or the start of the text before it and a letter or a
// digit right after it begins a number or a name (.5, .aux): it is no punctuation.
bool leads_a_word(Scanner& s, std::ptrdiff_t before) {
    if (!is_one_of(s.latex.leading_members, s.actualtoken.character) ||
        !is_letter_or_digit(s, byte_at(s, 1)))
        return false;
    const int c = byte_at(s, before);
    return c < 0 || s.catcodes[static_cast<std::size_t>(c)].catcode == Catcode::space ||
           s.catcodes[static_cast<std::size_t>(c)].catcode == Catcode::endofline;
}

// A mark of spaced_marks with a blank after it as well, as French typography sets them.
bool spaced_on_both_sides(Scanner& s) {
    if (!is_one_of(s.latex.spaced_marks, s.actualtoken.character)) return false;
    const int c = byte_at(s, 1);
    return c < 0 || is_latex_spacing(s, s.catcodes[static_cast<std::size_t>(c)]);
}

}  // namespace

bool latex_leads_a_word(Scanner& s) { return leads_a_word(s, -1); }

bool latex_spaced_after_mark(Scanner& s, std::int64_t* column) {
    if (is_latex_spacing(s, s.actualtoken)) return true;
    if (!is_one_of(s.latex.closing_members, s.actualtoken.character)) return false;
    // What follows the closing characters decides, as after the mark itself.
    std::ptrdiff_t at = 1;
    int c = byte_at(s, at);
    while (c >= 0 && (is_one_of(s.latex.closing_members, static_cast<unsigned char>(c)) ||
                      s.catcodes[static_cast<std::size_t>(c)].catcode == Catcode::ignored)) {
        c = byte_at(s, ++at);
    }
    *column += at;
    return c < 0 || is_latex_spacing(s, s.catcodes[static_cast<std::size_t>(c)]);
}

bool latex_pardons_extra_space(Scanner& s) {
    return latex_in_abbreviation(s) || leads_a_word(s, -1) || spaced_on_both_sides(s);
}

}  // namespace spelvane
