// The LaTeX keywords of the info file at work: the arguments of commands and environments,
// passed over or checked as text; math passed over; abbreviations; and the report lines of
// an argument or math that a paragraph leaves open.
#include <cstring>

#include "parse_internal.h"
#include "report.h"

namespace spelvane {

Library* argument_com = nullptr;
Library* argument_env = nullptr;
ArgumentCommand** argument_commands = nullptr;
Library* inner_com = nullptr;
bool delimit_unknown_commands = false;
bool skipped_math = false;
bool report_unclosed_environments = false;
CharacterSet closing_members{};
CharacterSet inner_letter_members{};
const char** abbreviations = nullptr;
std::int32_t abbreviation_count = 0;
CharacterSet abbreviation_marks{};
AbbreviationMark* mark_table = nullptr;
std::array<const MarkIndex*, 256> mark_index{};
CharacterSet spaced_members{};
CharacterSet spaced_marks{};
CharacterSet leading_members{};
CharacterSet short_verb_members{};
Library* no_capital_com = nullptr;
Library* between_com = nullptr;
CharacterSet no_capital_characters{};
bool skip_key_arguments = false;
bool single_letter_capitals = false;
std::int64_t escape_line = 0;
std::int64_t escape_column = 0;
std::int64_t environment_line = 0;
std::int64_t environment_column = 0;

namespace {

// The arguments still to read of one command, kept beside its entry of the mode stack, so
// that a checked argument may hold further commands with arguments.
struct ArgumentState {
    const ArgumentCommand* command;
    std::int32_t next;          // the letter to read next
    std::int64_t line;          // of the command's escape character
    std::int64_t column;
    int saved_sentence;         // the sentence flag when a checked argument began, or -1
};
std::array<ArgumentState, std::tuple_size_v<decltype(mode_stack)>> argument_state{};

struct MathState {
    MathOpener opener;
    bool display;  // $$ ... $$
    std::int64_t line;
    std::int64_t column;
};
MathState math{};

enum class Skip { closed, paragraph_end, end_of_text };

// Inside a passage passed over: an escape takes the character after it along (so that an
// escaped brace or math shift counts for nothing), and a comment runs to its end of line.
void pass_escaped() {
    consume();
    if (!current_is(Catcode::end_of_file) && !current_is(Catcode::endofline)) consume();
}

void pass_comment() { consume_to(Catcode::endofline, comment_stops); }

// At an end of line inside a passed-over argument or math: 1 when an empty line follows,
// which ends the paragraph; its end of line then stays current.
bool paragraph_ends() {
    consume();
    while (current_is(Catcode::space)) consume();
    return current_is(Catcode::endofline);
}

// Blanks and at most one line end before a mandatory argument; false when an empty line or
// the end of the text comes first.
bool skip_to_argument() {
    bool line_end = false;
    for (;;) {
        if (current_is(Catcode::space)) {
            consume();
        } else if (current_is(Catcode::endofline)) {
            if (line_end) return false;
            line_end = true;
            consume();
        } else {
            return !current_is(Catcode::end_of_file);
        }
    }
}

// 1 when an optional argument follows: a "[" after blanks and at most one line end. Only
// looks; nothing is consumed.
bool optional_ahead() {
    bool line_end = false;
    for (std::ptrdiff_t at = 0;; ++at) {
        CatcodeEntry entry = actualtoken;
        if (at > 0) {
            const int c = byte_at(at);
            if (c < 0) return false;
            entry = catcodes[static_cast<std::size_t>(c)];
        }
        if (entry.catcode == Catcode::space || entry.catcode == Catcode::ignored) continue;
        if (entry.catcode != Catcode::endofline) return entry.character == '[';
        if (line_end) return false;
        line_end = true;
    }
}

// Passes over a brace group (the current token is its opening brace) or an optional
// argument (the current token is its "["), up to the brace that closes the group or the "]"
// outside braces. Escaped characters and comments count for nothing.
Skip skip_balanced(bool bracket) {
    std::int32_t depth = bracket ? 0 : 1;
    consume();
    for (;;) {
        switch (actualtoken.catcode) {
            case Catcode::begingroup:
                ++depth;
                consume();
                break;
            case Catcode::endgroup:
                consume();
                if (depth > 0 && --depth == 0 && !bracket) return Skip::closed;
                break;
            case Catcode::escape: pass_escaped(); break;
            case Catcode::comment: pass_comment(); break;
            case Catcode::endofline:
                if (paragraph_ends()) return Skip::paragraph_end;
                break;
            case Catcode::end_of_file: return Skip::end_of_text;
            case Catcode::letter:
            case Catcode::mathshift:
            case Catcode::alignmenttab:
            case Catcode::space:
            case Catcode::other:
            case Catcode::active:
            case Catcode::ignored: {
                if (bracket && depth == 0 && actualtoken.character == ']') {
                    consume();
                    return Skip::closed;
                }
                // The run of characters that count for nothing here.
                const bool closer_counts = bracket && depth == 0;
                consume();
                consume_through(
                    [closer_counts](const Token& t) {
                        return counts_for_nothing(t.catcode) &&
                               !(closer_counts && t.character == ']');
                    },
                    closer_counts ? bracket_stops : group_stops);
                break;
            }
        }
    }
}

// A verbatim argument: a brace group in which only braces count, or everything up to the
// next occurrence of the character that begins it, on the same line.
Skip skip_verbatim() {
    if (current_is(Catcode::begingroup)) {
        std::int32_t depth = 1;
        consume();
        for (;;) {
            if (current_is(Catcode::end_of_file)) return Skip::end_of_text;
            if (current_is(Catcode::endofline)) {
                if (paragraph_ends()) return Skip::paragraph_end;
                continue;
            }
            if (current_is(Catcode::begingroup)) ++depth;
            if (current_is(Catcode::endgroup) && --depth == 0) {
                consume();
                return Skip::closed;
            }
            consume();
        }
    }
    const Token delimiter = actualtoken;
    consume();
    while (actualtoken.character != delimiter.character ||
           actualtoken.catcode != delimiter.catcode) {
        if (current_is(Catcode::end_of_file)) return Skip::end_of_text;
        if (current_is(Catcode::endofline)) return Skip::paragraph_end;  // the line ends it
        consume();
    }
    consume();
    return Skip::closed;
}

// One token, or a control sequence with its name, as an argument without braces.
void skip_token() {
    if (current_is(Catcode::escape)) {
        consume();
        if (current_is(Catcode::letter)) {
            while (current_is(Catcode::letter)) consume();
            return;
        }
        if (current_is(Catcode::end_of_file) || current_is(Catcode::endofline)) return;
    }
    consume();
}

// The argument of \MakeShortVerb{\|} (letter s) or \DeleteShortVerb{\|} (letter S): the
// character after the escape opens verbatim runs from here on, or no longer does.
void declare_short_verb(bool declared) {
    const bool braced = current_is(Catcode::begingroup);
    if (braced) consume();
    if (!current_is(Catcode::escape)) return;
    consume();
    if (current_is(Catcode::end_of_file) || current_is(Catcode::endofline)) return;
    short_verb_members[actualtoken.character] = declared;
    consume();
    if (braced && current_is(Catcode::endgroup)) consume();
}

void report_unclosed_argument(const ArgumentState& state) {
    if (!state.command->reported) return;
    report_line(outputfile, state.line, state.column, "unclosed argument of %s",
                state.command->name);
}

Step after_skip(Skip skip) {
    switch (skip) {
        case Skip::closed: return Step::again;
        case Skip::paragraph_end:
            report_unclosed_argument(argument_state[static_cast<std::size_t>(mode)]);
            pop();  // the check goes on after the empty line, the other arguments forgotten
            return Step::again;
        case Skip::end_of_text:
            report_unclosed_argument(argument_state[static_cast<std::size_t>(mode)]);
            return Step::end_of_text;
    }
    return Step::again;
}

// A checked argument is text inside a group of its own; a sentence that ends in it, as a
// footnote's does, ends none of the text around it.
void check_as_text(ArgumentState& state) {
    state.saved_sentence = *sentence_flag;
}

// The arguments of an unknown command: the letter k, not one of the info file's, takes a
// group that looks like keys and stays for the next one.
const ArgumentCommand key_arguments{.letters = "k", .name = "", .reported = false};

// A verbatim run between two of its own characters; its name is the character.
std::array<char, 2> short_verb_name{};
// A short verbatim run left open ends with its line, without a report: the text declared the
// character itself, and a stray one is common.
const ArgumentCommand short_verb{
    .letters = "v", .name = short_verb_name.data(), .reported = false};

bool is_blank_entry(const CatcodeEntry& entry) {
    return entry.catcode == Catcode::space || entry.catcode == Catcode::endofline ||
           entry.catcode == Catcode::ignored;
}

// What follows a command (after blanks on the same line): no group, a group of text, or a
// brace group or an optional argument that holds a "=", or no blank and a mark with no blank
// after it: a key, a label, an option list.
enum class Group { none, text, keys };

Group group_ahead() {
    constexpr std::ptrdiff_t reach = 1024;
    std::ptrdiff_t at = 0;
    const auto entry_at = [](std::ptrdiff_t offset) -> CatcodeEntry {
        if (offset == 0) return actualtoken;
        // Mostly the byte is in the buffer already: taken there, as byte_at would give it.
        if (const std::size_t i = text_pos - 1 + static_cast<std::size_t>(offset); i < text_end)
            return catcodes[text_buffer[i]];
        const int c = byte_at(offset);
        return catcodes[static_cast<std::size_t>(c < 0 ? 0 : c)];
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
    for (++at; at < reach; ++at) {
        // A run of letters, mostly, changes nothing: passed in one sweep of the buffer.
        const std::size_t origin = text_pos - 1;
        std::size_t i = origin + static_cast<std::size_t>(at);
        const std::size_t last = std::min(text_end, origin + static_cast<std::size_t>(reach));
        while (i < last && group_look_passes[text_buffer[i]]) ++i;
        at = static_cast<std::ptrdiff_t>(i - origin);
        if (at >= reach) break;
        const CatcodeEntry e = entry_at(at);
        switch (e.catcode) {
            case Catcode::end_of_file: return unended;
            case Catcode::begingroup: ++depth; continue;
            case Catcode::endgroup:
                if (depth > 0 && --depth == 0 && !bracket) return decide(equals || (joined_mark && !blank));
                continue;
            case Catcode::escape: ++at; continue;
            case Catcode::endofline: {
                std::ptrdiff_t next = at + 1;
                while (entry_at(next).catcode == Catcode::space) ++next;
                if (entry_at(next).catcode == Catcode::endofline) return unended;
                blank = true;
                continue;
            }
            case Catcode::space: blank = true; continue;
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
        if (bracket && depth == 0 && e.character == ']') return decide(equals || (joined_mark && !blank));
        if (e.character == '=') equals = true;
        if (is_one_of(punctuation_members, e.character)) {
            const CatcodeEntry next = entry_at(at + 1);
            if (!is_blank_entry(next) && next.catcode != Catcode::endgroup &&
                !(bracket && next.character == ']'))
                joined_mark = true;
        }
    }
    return unended;
}

int ascii_upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

bool is_letter_byte(int c) {
    return c >= 0 && catcodes[static_cast<std::size_t>(c)].catcode == Catcode::letter;
}

// 1 when the abbreviation, its character `at` being the current token, is in the text: in
// its letter case or with a capital first letter, and, unless it is made of marks only, as a
// whole word.
bool spelled_here(const char* abbreviation, std::size_t length, std::size_t at, bool has_letters) {
    // Mostly the abbreviation and a byte on either side lie in the reader's buffer: compared
    // there in place. The current token's own byte is the one before text_pos.
    const std::size_t current = text_pos - 1;
    if (text_pos > at + 1 && current - at + length < text_end) {
        const unsigned char* p = text_buffer.data() + (current - at);
        const int first = static_cast<unsigned char>(abbreviation[0]);
        if (p[0] != first && p[0] != ascii_upper(first)) return false;
        if (std::memcmp(p + 1, abbreviation + 1, length - 1) != 0) return false;
        return !has_letters || (!is_letter_byte(p[-1]) && !is_letter_byte(p[length]));
    }
    const auto start = -static_cast<std::ptrdiff_t>(at);
    for (std::size_t k = 0; k < length; ++k) {
        const int c = byte_at(start + static_cast<std::ptrdiff_t>(k));
        const int want = static_cast<unsigned char>(abbreviation[k]);
        if (c != want && (k > 0 || c != ascii_upper(want))) return false;
    }
    if (!has_letters) return true;
    return !is_letter_byte(byte_at(start - 1)) &&
           !is_letter_byte(byte_at(start + static_cast<std::ptrdiff_t>(length)));
}

}  // namespace

const ArgumentCommand* arguments_of(const Library* list, const char* name) {
    const std::int32_t id = library_count_of(list, name);
    return id > 0 ? argument_commands[id - 1] : nullptr;
}

const ArgumentCommand* arguments_of(const Library* list, const LibraryKey& name) {
    const std::int32_t id = library_count_key(list, name);
    return id > 0 ? argument_commands[id - 1] : nullptr;
}

Step begin_arguments(const ArgumentCommand& command, std::int64_t line, std::int64_t column) {
    push(Mode::argument_mode);
    argument_state[static_cast<std::size_t>(mode)] = {
        .command = &command, .next = 0, .line = line, .column = column, .saved_sentence = -1};
    return end_word();
}

Step run_argument_mode() {
    ArgumentState& state = argument_state[static_cast<std::size_t>(mode)];
    if (state.saved_sentence >= 0) {
        // A sentence end inside the argument is none of the text around it.
        if (state.saved_sentence == 0) *sentence_flag = 0;
        state.saved_sentence = -1;
    }
    const char letter = state.command->letters[state.next];
    if (letter == '\0') {
        pop();
        return Step::again;
    }
    ++state.next;
    if (letter == 'k') {
        // Every group right after the command: keys are passed over, anything else is text.
        const Group group = group_ahead();
        if (group == Group::none) {
            pop();
            return Step::again;
        }
        --state.next;
        while (!current_is(Catcode::begingroup) && actualtoken.character != '[') consume();
        if (group == Group::keys) return after_skip(skip_balanced(!current_is(Catcode::begingroup)));
        check_as_text(state);
        if (current_is(Catcode::begingroup)) {
            push(Mode::text_mode);
        } else {
            push(Mode::bracket_mode);
            push(Mode::text_mode);
        }
        consume();
        return Step::again;
    }
    if (letter == 'o' || letter == 'O') {
        if (!optional_ahead()) return Step::again;
        while (actualtoken.character != '[') consume();
        if (letter == 'o') return after_skip(skip_balanced(true));
        consume();
        check_as_text(state);
        push(Mode::bracket_mode);
        push(Mode::text_mode);
        return Step::again;
    }
    if (!skip_to_argument()) {  // an empty line or the end: no more arguments
        pop();
        return Step::again;
    }
    if (letter == 'v') return after_skip(skip_verbatim());
    if (letter == 's' || letter == 'S') {
        declare_short_verb(letter == 's');
        return Step::again;
    }
    if (!current_is(Catcode::begingroup)) {
        if (letter == 'P') {  // the one token is text, like any other
            pop();
            return Step::again;
        }
        skip_token();
        return Step::again;
    }
    if (letter == 'p') return after_skip(skip_balanced(false));
    check_as_text(state);
    push(Mode::text_mode);
    consume();
    return Step::again;
}

Step begin_key_arguments() {
    push(Mode::argument_mode);
    argument_state[static_cast<std::size_t>(mode)] = {
        .command = &key_arguments, .next = 0, .line = 0, .column = 0, .saved_sentence = -1};
    return end_word();
}

Step begin_short_verb(std::int64_t line, std::int64_t column) {
    short_verb_name[0] = static_cast<char>(actualtoken.character);
    return begin_arguments(short_verb, line, column);
}

void single_letter_begins_sentence() {
    if (*sentence_flag == 1 && check_first_char(wortbuffer.data() + word_start) == 1) {
        *sentence_flag = 0;
    }
}

namespace {

// The passage being passed over: the command that ends it, and how many of the commands
// that begin it are open. A conditional (\iffalse) nests with every control word whose name
// begins with "if", as TeX's conditionals do.
struct BetweenState {
    const ArgumentCommand* command;
    std::int32_t depth;
    bool conditional;
    std::int64_t line;  // of the escape character of the command that began the passage
    std::int64_t column;
};
BetweenState between{};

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

Step begin_between(const ArgumentCommand& command) {
    between = {.command = &command,
               .depth = 1,
               .conditional = is_conditional(command.name + 1),
               .line = escape_line,
               .column = escape_column};
    push(Mode::between_mode);
    return end_word();
}

Step run_between_mode() {
    std::array<char, name_size> name;
    for (;;) {
        while (!current_is(Catcode::escape)) {
            if (current_is(Catcode::end_of_file)) {
                // Never closed: like a skipped environment, the author must learn of it.
                if (report_unclosed_environments) {
                    report_line(outputfile, between.line, between.column,
                                "unclosed environment %s", between.command->name);
                }
                return Step::end_of_text;
            }
            consume();
        }
        consume();
        if (!current_is(Catcode::letter)) {
            if (!current_is(Catcode::end_of_file)) consume();
            continue;
        }
        read_name(name);
        if (std::strcmp(name.data(), between.command->letters) == 0) {
            if (--between.depth == 0) break;
        } else if (between.conditional ? is_conditional(name.data())
                                       : std::strcmp(name.data(), between.command->name + 1) == 0) {
            ++between.depth;
        }
    }
    while (current_is(Catcode::space)) consume();
    pop();
    return Step::again;
}

bool closes_bracket() {
    return mode >= stack_bottom + 2 &&
           mode_stack[static_cast<std::size_t>(mode - 1)] == Mode::text_mode &&
           mode_stack[static_cast<std::size_t>(mode - 2)] == Mode::bracket_mode;
}

Step close_bracket() {
    pop();  // other_mode
    pop();  // the text of the argument
    return Step::again;
}

// The "]" that ends the checked optional argument is current; a stray brace may have ended
// its text before it.
Step run_bracket_mode() {
    if (actualtoken.character == ']') consume();
    pop();
    return Step::again;
}

Step begin_math(MathOpener opener, std::int64_t line, std::int64_t column) {
    math = {.opener = opener, .display = false, .line = line, .column = column};
    if (opener == MathOpener::dollar) {
        push(Mode::math_mode);
    } else {
        drop_escape();
        replace(Mode::math_mode);
    }
    return end_word();
}

// Nothing between the math shifts is checked; escaped characters and comments cannot end it.
Step run_math_mode() {
    consume();
    if (math.opener == MathOpener::dollar && current_is(Catcode::mathshift)) {
        math.display = true;
        consume();
    }
    for (;;) {
        switch (actualtoken.catcode) {
            case Catcode::mathshift:
                consume();
                if (math.opener != MathOpener::dollar) break;
                if (math.display) {
                    if (!current_is(Catcode::mathshift)) break;
                    consume();
                }
                pop();
                return Step::again;
            case Catcode::escape: {
                const unsigned char closer = math.opener == MathOpener::parenthesis ? ')' : ']';
                const int next = byte_at(1);
                if (math.opener != MathOpener::dollar && next == closer &&
                    catcodes[closer].catcode == Catcode::other) {
                    consume();
                    consume();
                    pop();
                    return Step::again;
                }
                pass_escaped();
                break;
            }
            case Catcode::comment: pass_comment(); break;
            case Catcode::endofline:
                if (paragraph_ends()) {
                    report_line(outputfile, math.line, math.column, "unclosed math");
                    pop();
                    return Step::again;
                }
                break;
            case Catcode::end_of_file:
                report_line(outputfile, math.line, math.column, "unclosed math");
                return Step::end_of_text;
            case Catcode::begingroup:
            case Catcode::endgroup:
            case Catcode::alignmenttab:
            case Catcode::space:
            case Catcode::letter:
            case Catcode::other:
            case Catcode::active:
            case Catcode::ignored: consume(); break;
        }
    }
}

namespace {

// The answer for the mark asked last, by its place in the text: a mark is asked for each of
// the checks around it, and its answer depends only on the bytes around it.
struct AbbreviationAnswer {
    std::int64_t line;
    std::int64_t column;
    Abbreviation answer;
};
AbbreviationAnswer last_answer{.line = -1, .column = -1, .answer = Abbreviation::none};

Abbreviation find_abbreviation(const MarkIndex* index);

}  // namespace

void forget_abbreviation_answer() { last_answer = {.line = -1, .column = -1, .answer = Abbreviation::none}; }

Abbreviation abbreviation_here() {
    const MarkIndex* index = mark_index[actualtoken.character];
    if (index == nullptr) return Abbreviation::none;
    const std::int64_t line = zeilennummer + zeilenoffset;
    if (line != last_answer.line || actkolnummer != last_answer.column) {
        last_answer = {.line = line, .column = actkolnummer, .answer = find_abbreviation(index)};
    }
    return last_answer.answer;
}

namespace {

Abbreviation find_abbreviation(const MarkIndex* index) {
    const int before = byte_at(-1);
    const int two_before = byte_at(-2);
    // The byte after the mark when the reader's buffer holds it, else -1: it is not read ahead
    // for this.
    const int after = text_pos < text_end ? text_buffer[text_pos] : -1;
    if (before >= 0 && two_before >= 0 && after >= 0 && !has_bit(index->pair[before], two_before) &&
        !has_bit(index->after_begin, after)) {
        return Abbreviation::none;
    }
    // Those that begin with the mark, then those with the character before it in front of it.
    for (const std::size_t key : {no_character_before, static_cast<std::size_t>(before)}) {
        if (key > no_character_before) continue;  // the start of the text
        for (std::int32_t i = index->first[key]; i < index->first[key + 1]; ++i) {
            const AbbreviationMark& m = mark_table[i];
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
            if (spelled_here(m.text, static_cast<std::size_t>(m.length),
                             static_cast<std::size_t>(m.at), m.letters))
                return m.letters ? Abbreviation::word : Abbreviation::marks;
        }
        if (before < 0) break;
    }
    return Abbreviation::none;
}

}  // namespace

}  // namespace spelvane
