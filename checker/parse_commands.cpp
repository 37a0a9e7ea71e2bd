// What follows an escape character (control symbols, command names, the arguments of "begin"
// and "end", skipped environments) and the expansions of active characters and of the
// escape character.
#include <cstring>

#include "parse_internal.h"
#include "report.h"

namespace spelvane {

namespace {

// Read after "begin" and kept until the end of a skipped environment is found.
std::array<char, name_size> environment_name{};
std::array<char, name_size> end_name{};
bool environment_starred = false;

// 1 when the list holds the inner name of the expansion text: the text without its first and
// last characters, empty for a text shorter than three.
int holds_inner_name(const Library* list, char* text) {
    const std::size_t length = std::strlen(text);
    if (length < 3) return library_find_entry(list, "");
    // Looked up in place, so that a name of any length needs no buffer.
    const char last = text[length - 1];
    text[length - 1] = '\0';
    const int found = library_find_entry(list, text + 1);
    text[length - 1] = last;
    return found;
}

ExpansionRole role_of(char* text) {
    if (holds_inner_name(delimiter_com, text) != 0) return ExpansionRole::delimiter;
    if (holds_inner_name(skipped_com, text) != 0) return ExpansionRole::skipped;
    return ExpansionRole::text;
}

void set_roles(Expansion* expansions, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) expansions[i].role = role_of(expansions[i].text);
}

// Whether an escape character before the pair is the last character of the word.
enum class Escape { absent, before };

// One expansion step, for an active character and for the escape character: the pair ends
// the word, vanishes, or is replaced by its expansion text, as the command lists say.
Step expand(const Expansion& expansion, Escape escape) {
    if (expansion.role == ExpansionRole::delimiter) {
        if (escape == Escape::before) drop_escape();
        return end_word();
    }
    if (expansion.role == ExpansionRole::skipped) {
        if (escape == Escape::before) drop_escape();
        return Step::again;
    }
    // The expansion takes the escape character's place; after an escape at the end of a line
    // that character went out with the word before, and the expansion begins the word.
    if (escape == Escape::before && write_pos > word_start) --write_pos;
    append_text(expansion.text);
    ++letter_count;
    return Step::again;
}

// The escape character after a "begin" or "end" stays in the word.
void enter_argument_mode(Mode m) {
    replace(m);
    if (current_is(Catcode::comment)) push(Mode::comment_mode);
}

// What the command lists make of a control word, in the order in which they are asked.
enum class CommandKind : unsigned char {
    begin,      // "begin" and "end" read the name of an environment
    end,
    between,    // begins a passage passed over; `command` names its end
    arguments,  // has the arguments of `command`
    delimiter,
    skipped,
    unknown,    // ends the word: unknown commands delimit, and it is no inner command
    inner       // stays in the word in its command form
};

struct CommandClass {
    const ArgumentCommand* command;
    CommandKind kind;
    bool no_capital;  // the next word need not begin with a capital
};

CommandClass classify(const char* name, const LibraryKey& key) {
    CommandClass c{.command = nullptr,
                   .kind = CommandKind::inner,
                   .no_capital = library_find_key(no_capital_com, key) != 0};
    if (std::strcmp(name, "begin") == 0) {
        c.kind = CommandKind::begin;
    } else if (std::strcmp(name, "end") == 0) {
        c.kind = CommandKind::end;
    } else if ((c.command = arguments_of(between_com, key)) != nullptr) {
        c.kind = CommandKind::between;
    } else if ((c.command = arguments_of(argument_com, key)) != nullptr) {
        c.kind = CommandKind::arguments;
    } else if (library_find_key(delimiter_com, key) != 0) {
        c.kind = CommandKind::delimiter;
    } else if (library_find_key(skipped_com, key) != 0) {
        c.kind = CommandKind::skipped;
    } else if (delimit_unknown_commands && library_find_key(inner_com, key) == 0) {
        c.kind = CommandKind::unknown;
    }
    return c;
}

// The control words met in the text with what the lists make of them: a text uses a few
// hundred names over and over, and each would be looked up in six lists every time. A slot
// holds a name of up to short_name bytes; a longer one is looked up each time.
class KnownCommands {
public:
    void clear() { slots_.fill(Slot{}); }
    CommandClass of(const char* name, std::size_t length) {
        const LibraryKey key = library_key(name, length);
        if (length > short_name) return classify(name, key);
        Slot& s = slots_[key.hash & mask];
        if (s.filled && s.hash == key.hash && s.length == length &&
            std::memcmp(s.name, name, length) == 0) {
            return s.answer;
        }
        s = {.hash = key.hash,
             .length = static_cast<unsigned char>(length),
             .filled = true,
             .name = {},
             .answer = classify(name, key)};
        std::memcpy(s.name, name, length);
        return s.answer;
    }

private:
    static constexpr std::size_t short_name = 22;
    static constexpr std::uint32_t mask = 1023;
    struct Slot {
        std::uint32_t hash;
        unsigned char length;
        bool filled;
        char name[short_name];
        CommandClass answer;
    };
    std::array<Slot, mask + 1> slots_{};
};
KnownCommands known_commands;

// The control symbols: whether the next word may begin small after one, and its arguments.
std::array<bool, 256> symbol_no_capital{};
std::array<const ArgumentCommand*, 256> symbol_arguments{};

Step read_command() {
    std::array<char, name_size> command_name;
    const std::size_t length = read_name(command_name);
    const char* name = command_name.data();
    const CommandClass command = known_commands.of(name, length);
    if (command.no_capital) *sentence_flag = 0;
    switch (command.kind) {
        case CommandKind::begin:
            environment_line = escape_line;
            environment_column = escape_column;
            enter_argument_mode(Mode::begin_mode);
            return Step::again;
        case CommandKind::end: enter_argument_mode(Mode::end_mode); return Step::again;
        case CommandKind::between:
            pop();
            drop_escape();
            return begin_between(*command.command);
        case CommandKind::arguments:
            pop();
            drop_escape();
            if (actualtoken.character == '*') consume();  // a starred form takes the same arguments
            return begin_arguments(*command.command, escape_line, escape_column);
        case CommandKind::delimiter:
            pop();
            drop_escape();
            return end_word();
        case CommandKind::skipped:
            replace(Mode::space_mode);
            drop_escape();
            return Step::again;
        case CommandKind::unknown:
            pop();
            drop_escape();
            // TeX passes over the blanks after a control word: a mark after them has none before.
            while (current_is(Catcode::space)) consume();
            return skip_key_arguments ? begin_key_arguments() : end_word();
        case CommandKind::inner: break;
    }
    for (const char* p = name; *p != '\0'; ++p) append(static_cast<unsigned char>(*p));
    append('@');
    pop();
    while (current_is(Catcode::space)) consume();
    return Step::again;
}

Step literal_pair() {
    append(actualtoken.character);
    consume();
    pop();
    return Step::again;
}

Step escape_definition_step() {
    const Expansion* expansion = (*escape_expansions)[actualtoken.character];
    if (expansion == nullptr) return literal_pair();
    pop();
    consume();
    return expand(*expansion, Escape::before);
}

// A control symbol that opens math or has arguments; Step::again with escape_mode still on
// top when it is neither.
Step control_symbol_step() {
    const unsigned char c = actualtoken.character;
    if (skipped_math && current_is(Catcode::other) && (c == '(' || c == '[')) {
        return begin_math(c == '(' ? MathOpener::parenthesis : MathOpener::bracket, escape_line,
                          escape_column);
    }
    if (current_is(Catcode::end_of_file)) return Step::again;
    if (symbol_no_capital[c]) *sentence_flag = 0;
    const ArgumentCommand* command = symbol_arguments[c];
    if (command == nullptr) return Step::again;
    pop();
    drop_escape();
    consume();
    if (actualtoken.character == '*') consume();
    return begin_arguments(*command, escape_line, escape_column);
}

enum class Accent { taken, not_here };

// The letter that an accent stands on: a letter right after it, or one in braces; a dotless
// \i or \j counts as its letter. Returns how many bytes after the accent the pattern takes,
// 0 when there is none, and the letter.
std::size_t accented_letter(unsigned char& letter) {
    std::size_t at = 0;
    const bool braced = peek_entry(at).catcode == Catcode::begingroup;
    if (braced) ++at;
    std::size_t length = 1;
    const CatcodeEntry& first = peek_entry(at);
    if (first.catcode == Catcode::letter) {
        letter = first.character;
    } else if (first.catcode == Catcode::escape && (peek_byte(at + 1) == 'i' || peek_byte(at + 1) == 'j') &&
               peek_entry(at + 2).catcode != Catcode::letter) {
        letter = static_cast<unsigned char>(peek_byte(at + 1));
        length = 2;
    } else {
        return 0;
    }
    at += length;
    if (braced) {
        if (peek_entry(at).catcode != Catcode::endgroup) return 0;
        ++at;
    }
    return at;
}

// An escape, an accent and its letter give the expansion escape, accent, letter, "@".
Accent accent_step() {
    unsigned char letter = 0;
    const std::size_t length = accented_letter(letter);
    if (length == 0) return Accent::not_here;
    append(actualtoken.character);
    append(letter);
    append('@');
    ++letter_count;
    pop();
    for (std::size_t i = 0; i <= length; ++i) consume();
    return Accent::taken;
}

}  // namespace

void prepare_commands() {
    for (const ActiveDef* def = active_defs; def != nullptr; def = def->next)
        set_roles(def->expansions, def->count);
    set_roles(escape_def->expansions, escape_def->count);
    for (Expansion* own : letter_expansions)
        if (own != nullptr) set_roles(own, 1);
    for (std::size_t c = 0; c < 256; ++c) {
        const char symbol[2] = {static_cast<char>(c), '\0'};
        symbol_no_capital[c] = library_find_entry(no_capital_com, symbol) != 0;
        symbol_arguments[c] = arguments_of(argument_com, symbol);
    }
    known_commands.clear();
}

std::size_t read_name(std::array<char, name_size>& name) {
    std::size_t n = 0;
    while (current_is(Catcode::letter)) {
        // As in text mode, the run is taken straight from the reader's buffer: a letter is
        // never a newline or a Ctrl-Z, so each byte is one column and its table entry.
        std::size_t next = text_pos;
        const std::size_t end = text_end;
        std::int64_t column = actkolnummer;
        if (n < name_size - 1) name[n++] = static_cast<char>(actualtoken.character);
        for (;;) {
            // Sixteen bytes at a time while they are plain letters and the name has room for
            // them; the byte after them goes the way of every other one.
            if (letter_ranges.count != 0 && next + 16 <= end && n + 16 <= name_size - 1) {
                const std::size_t run = plain_letters_in_16(text_buffer.data() + next);
                std::memcpy(name.data() + n, text_buffer.data() + next, 16);
                n += run;
                next += run;
                column += static_cast<std::int64_t>(run);
                if (run == 16) continue;
            }
            if (next == end) break;
            const CatcodeEntry entry = catcodes[text_buffer[next]];
            if (entry.catcode != Catcode::letter) break;
            ++next;
            ++column;
            if (n < name_size - 1) name[n++] = static_cast<char>(entry.character);
        }
        actkolnummer = column;
        text_pos = next;
        consume();
    }
    name[n] = '\0';
    return n;
}

// The escape character is the last character of the word; the token after it is current.
Step run_escape_mode() {
    if (is_one_of(accent_members, actualtoken.character) && accent_step() == Accent::taken) {
        return Step::again;
    }
    if (!current_is(Catcode::letter)) {
        if (const Step step = control_symbol_step(); step != Step::again) return step;
        if (mode_stack[static_cast<std::size_t>(mode)] != Mode::escape_mode) return Step::again;
    }
    switch (actualtoken.catcode) {
        case Catcode::escape:
            drop_escape();
            consume();
            pop();
            return end_word();
        case Catcode::begingroup:
        case Catcode::endgroup:
        case Catcode::mathshift:
        case Catcode::alignmenttab:
        case Catcode::active:
        case Catcode::comment: return literal_pair();
        case Catcode::endofline:
            // Read as TeX reads it, an escape at the end of a line is a control space.
            if (delimit_unknown_commands) {
                drop_escape();
                replace(Mode::space_mode);
                return end_word();
            }
            terminate_word();
            if (letter_count > 1) return Step::word;  // ends with its escape character
            consume();
            return Step::again;
        case Catcode::space:
            drop_escape();
            replace(Mode::space_mode);
            return end_word();
        case Catcode::letter: return read_command();
        case Catcode::other: return escape_definition_step();
        case Catcode::end_of_file: return Step::end_of_text;
        case Catcode::ignored: return Step::again;  // never read
    }
    return Step::again;
}

Step run_begin_mode() {
    while (actualtoken.character == '[') {
        while (actualtoken.character != ']') {
            if (current_is(Catcode::end_of_file)) return Step::end_of_text;
            consume();
        }
        consume();
    }
    while (current_is(Catcode::begingroup)) consume();
    read_name(environment_name);
    if (library_find_entry(skipped_env, environment_name.data()) != 0) {
        environment_starred = actualtoken.character == '*';
        replace(Mode::skipped_env_mode);
        return Step::again;
    }
    const bool starred = actualtoken.character == '*';
    if (starred) consume();
    while (current_is(Catcode::endgroup)) consume();
    pop();
    // A starred environment may take other arguments than its plain form (tabular*).
    const ArgumentCommand* command = nullptr;
    if (starred && argument_env->node_count > 0) {
        std::array<char, name_size + 1> starred_name;
        const std::size_t length = std::strlen(environment_name.data());
        std::memcpy(starred_name.data(), environment_name.data(), length);
        starred_name[length] = '*';
        starred_name[length + 1] = '\0';
        command = arguments_of(argument_env, starred_name.data());
    }
    if (command == nullptr) command = arguments_of(argument_env, environment_name.data());
    if (command != nullptr) {
        drop_escape();  // the escape of "begin" ends no word of its own here
        return begin_arguments(*command, environment_line, environment_column);
    }
    if (skip_key_arguments) {
        drop_escape();
        return begin_key_arguments();
    }
    return Step::again;
}

// The end of the text inside a skipped environment.
Step unclosed_environment_at_end() {
    if (report_unclosed_environments) {
        report_line(outputfile, environment_line, environment_column, "unclosed environment %s%s",
                    environment_name.data(), environment_starred ? "*" : "");
    }
    return Step::end_of_text;
}

// Nothing is checked and nothing folded up to the matching end command.
Step run_skipped_env_mode() {
    consume_to(Catcode::escape, escape_stops);
    if (current_is(Catcode::end_of_file)) return unclosed_environment_at_end();
    // A character that breaks the match is looked at again: an escape starts the next attempt.
    for (const char letter : {'e', 'n', 'd'}) {
        consume();
        if (actualtoken.character != static_cast<unsigned char>(letter)) return Step::again;
    }
    consume();
    if (!current_is(Catcode::begingroup)) return Step::again;
    consume();
    read_name(end_name);
    if (std::strcmp(end_name.data(), environment_name.data()) != 0) return Step::again;
    if (actualtoken.character == '*') consume();
    consume();
    if (current_is(Catcode::end_of_file)) return Step::end_of_text;
    pop();
    return Step::again;
}

Step run_end_mode() {
    pop();
    if (current_is(Catcode::begingroup)) {
        while (!current_is(Catcode::endgroup)) {
            if (current_is(Catcode::end_of_file)) return Step::end_of_text;
            consume();
        }
    }
    consume();
    return Step::again;
}

Step run_active_mode() {
    pop();
    const unsigned char active = actualtoken.character;
    if (const Expansion* own = letter_expansions[active]; own != nullptr) {
        consume();
        return expand(*own, Escape::absent);
    }
    const ExpansionTable* table = active_expansions[active];
    if (table == nullptr) {  // a control character made active: its token carries no character
        consume();
        return Step::again;
    }
    consume();
    const unsigned char parameter = actualtoken.character;
    const Expansion* expansion = (*table)[parameter];
    consume();
    if (expansion == nullptr) {
        // The message text stays byte for byte as it is, with its two blanks.
        report_line(outputfile, zeilennummer, actkolnummer, "active  %c with unknown parameter %c",
                    active, parameter);
        return Step::again;
    }
    return expand(*expansion, Escape::absent);
}

}  // namespace spelvane
