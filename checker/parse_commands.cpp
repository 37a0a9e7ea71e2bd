// What follows an escape character (control symbols, command names, the arguments of "begin"
// and "end", skipped environments) and the expansions of active characters and of the
// escape character.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "messages.h"
#include "parse_internal.h"
#include "report.h"

namespace spelvane {

namespace {

// The escape character after a "begin" or "end" stays in the word.
void enter_argument_mode(Scanner& s, Mode m) {
    replace(s, m);
    if (current_is(s, Catcode::comment)) push(s, Mode::comment_mode);
}

CommandClass classify(const Scanner& s, const char* name, const LibraryKey& key) {
    CommandClass c{
        .command = nullptr,
        .kind = CommandKind::inner,
        .no_capital = s.latex.on && latex_no_capital_after(s, key),
        .language = s.languages.on ? language_command_of(s, name) : LanguageCommand::none};
    if (c.language != LanguageCommand::none && c.language != LanguageCommand::uses_package &&
        c.language != LanguageCommand::document_class) {
        c.kind = CommandKind::language;
    } else if (std::strcmp(name, "begin") == 0) {
        c.kind = CommandKind::begin;
    } else if (std::strcmp(name, "end") == 0) {
        c.kind = CommandKind::end;
    } else if (s.latex.on && (c.command = latex_passage_of(s, key)) != nullptr) {
        c.kind = CommandKind::between;
    } else if (s.latex.on && (c.command = latex_arguments_of(s, key)) != nullptr) {
        c.kind = CommandKind::arguments;
    } else if (library_find_key(s.delimiter_com, key) != 0) {
        c.kind = CommandKind::delimiter;
    } else if (library_find_key(s.skipped_com, key) != 0) {
        c.kind = CommandKind::skipped;
    } else if (s.latex.on && latex_delimits_unknown(s, key)) {
        c.kind = CommandKind::unknown;
    }
    return c;
}

// A name of up to known_name bytes as three words, its bytes in memory order and zeros behind
// them, and the slot of the table of control words met that it goes to.
struct ShortName {
    std::array<std::uint64_t, known_name / 8> words;
    std::uint32_t hash;
};
static_assert(known_name == 24);
static_assert(sizeof(KnownCommand::name) == sizeof(ShortName::words));

// The bits of a name's bytes in each of its three words, for each length up to known_name.
using NameMasks = std::array<std::array<std::uint64_t, known_name / 8>, known_name + 1>;
constexpr NameMasks make_name_masks() {
    NameMasks masks{};
    for (std::size_t length = 0; length <= known_name; ++length) {
        for (std::size_t i = 0; i < known_name / 8; ++i) {
            const std::size_t at = i * 8;
            const std::size_t kept = length > at ? std::min<std::size_t>(length - at, 8) : 0;
            std::uint64_t mask = ~std::uint64_t{0};
            if (kept < 8) {
                mask = std::endian::native == std::endian::little
                           ? (std::uint64_t{1} << (8 * kept)) - 1
                           : ~(~std::uint64_t{0} >> (8 * kept));
            }
            masks[length][i] = mask;
        }
    }
    return masks;
}
constexpr NameMasks name_masks = make_name_masks();

// From `bytes`, which has room for known_name bytes whatever lies behind the name.
ShortName short_name(const unsigned char* bytes, std::size_t length) {
    ShortName n{};
    std::memcpy(n.words.data(), bytes, known_name);
    for (std::size_t i = 0; i < n.words.size(); ++i) n.words[i] &= name_masks[length][i];
    const std::uint64_t h = (n.words[0] ^ (n.words[1] * 0x9e3779b97f4a7c15u) ^
                             (n.words[2] * 0xc2b2ae3d27d4eb4fu) ^ length) *
                            0xbf58476d1ce4e5b9u;
    n.hash = static_cast<std::uint32_t>(h >> 32);
    return n;
}

// The slot of the table for the name, filled with what the lists make of it when it holds
// another name. `name` is the name NUL-terminated.
const CommandClass& known_short(Scanner& s, const ShortName& n, const char* name,
                                std::size_t length) {
    KnownCommand& k = s.known_commands[n.hash & known_mask];
    std::array<std::uint64_t, known_name / 8> held;
    std::memcpy(held.data(), k.name, known_name);
    // A slot never filled holds the length 0, which no name has.
    const std::uint64_t differ = (held[0] ^ n.words[0]) | (held[1] ^ n.words[1]) |
                                 (held[2] ^ n.words[2]) | (k.length ^ length);
    if (differ == 0) return k.answer;
    k = {.hash = n.hash,
         .length = static_cast<unsigned char>(length),
         .filled = true,
         .name = {},
         .answer = classify(s, name, library_key(name, length))};
    std::memcpy(k.name, n.words.data(), known_name);
    return k.answer;
}

// What the lists make of a control word, from the table of the words met when it is there.
CommandClass known_command(Scanner& s, const std::array<char, name_size>& name,
                           std::size_t length) {
    if (length > known_name) return classify(s, name.data(), library_key(name.data(), length));
    static_assert(name_size >= known_name);
    return known_short(s, short_name(reinterpret_cast<const unsigned char*>(name.data()), length),
                       name.data(), length);
}

// The control word whose first letter is the current token, read in one step where the
// reader's buffer holds it whole: a run of plain letters of up to known_name bytes that ends
// at a byte that is neither a letter nor ignored. Its name goes into `name` and its class into
// `command`, and the byte after it is current, as read_name and known_command leave them;
// false when nothing has been read, and read_name reads the name.
bool read_known_command(Scanner& s, std::array<char, name_size>& name, std::size_t& length,
                        CommandClass& command) {
    if (s.text_pos == 0 || s.marks.bytewise) return false;
    const std::size_t first = s.text_pos - 1;
    const unsigned char* const text = s.text_buffer.data();
    // The current token holds the byte before text_pos, unless the text has ended.
    const CatcodeEntry& own = s.catcodes[text[first]];
    if (own.catcode != Catcode::letter || own.character != text[first] ||
        s.actualtoken.character != text[first] || s.actualtoken.catcode != Catcode::letter)
        return false;
    const std::size_t stop = next_marked(s, MarkSet::letter_end, s.text_pos);
    if (stop >= s.text_end || stop - first > known_name ||
        first + known_name > s.text_buffer.size())
        return false;
    const Catcode after = s.catcodes[text[stop]].catcode;
    if (after == Catcode::letter || after == Catcode::ignored) return false;
    length = stop - first;
    const ShortName n = short_name(text + first, length);
    std::memcpy(name.data(), n.words.data(), known_name);
    name[known_name] = '\0';
    command = known_short(s, n, name.data(), length);
    s.actkolnummer += static_cast<std::int64_t>(stop - s.text_pos);
    s.text_pos = stop;
    consume(s);
    return true;
}

Step read_command(Scanner& s) {
    std::array<char, name_size> command_name;
    std::size_t length = 0;
    CommandClass command;
    if (!read_known_command(s, command_name, length, command)) {
        length = read_name(s, command_name);
        command = known_command(s, command_name, length);
    }
    const char* name = command_name.data();
    if (command.no_capital) *s.sentence_flag = 0;
    // All it does is clear the sentence flag, and only these kinds can: it is not asked when
    // the flag is clear already, nor for the other kinds.
    if (*s.sentence_flag != 0 && s.latex.on && s.latex.lenient_command_start &&
        s.letter_count == 0 &&
        (command.kind == CommandKind::between || command.kind == CommandKind::unknown ||
         command.kind == CommandKind::arguments))
        latex_command_starts(s, command);
    // \usepackage and \documentclass are only looked at: their arguments are read as before.
    if (command.language != LanguageCommand::none && command.kind != CommandKind::language)
        language_look_at_options(s, command.language);
    switch (command.kind) {
        case CommandKind::begin:
            s.environment_line = s.escape_line;
            s.environment_column = s.escape_column;
            enter_argument_mode(s, Mode::begin_mode);
            return Step::again;
        case CommandKind::end: enter_argument_mode(s, Mode::end_mode); return Step::again;
        case CommandKind::between:
            pop(s);
            drop_escape(s);
            return begin_between(s, *command.command);
        case CommandKind::arguments:
            pop(s);
            drop_escape(s);
            if (s.actualtoken.character == '*')
                consume(s);  // a starred form takes the same arguments
            return begin_arguments(s, *command.command, s.escape_line, s.escape_column);
        case CommandKind::delimiter:
            pop(s);
            drop_escape(s);
            return end_word(s);
        case CommandKind::skipped:
            replace(s, Mode::space_mode);
            drop_escape(s);
            return Step::again;
        case CommandKind::unknown:
            pop(s);
            drop_escape(s);
            // TeX passes over the blanks after a control word: a mark after them has none before.
            while (current_is(s, Catcode::space)) consume(s);
            if (!s.latex.skip_key_arguments) return end_word(s);
            // With no group or optional argument next, the arguments' first look finds none
            // and pops them at once: the push is left out where it could not reach a bound.
            if (!current_is(s, Catcode::begingroup) &&
                !(current_is(s, Catcode::other) && s.actualtoken.character == '[') &&
                s.mode >= stack_bottom && s.mode + 1 < stack_overflow_at)
                return end_word(s);
            return begin_key_arguments(s);
        case CommandKind::language: return language_begin_command(s, command.language, name);
        case CommandKind::inner: break;
    }
    for (const char* p = name; *p != '\0'; ++p) append(s, static_cast<unsigned char>(*p));
    append(s, '@');
    pop(s);
    while (current_is(s, Catcode::space)) consume(s);
    return Step::again;
}

Step literal_pair(Scanner& s) {
    append(s, s.actualtoken.character);
    consume(s);
    pop(s);
    return Step::again;
}

Step escape_definition_step(Scanner& s) {
    const Expansion* expansion = (*s.escape_expansions)[s.actualtoken.character];
    if (expansion == nullptr) return literal_pair(s);
    pop(s);
    consume(s);
    return expand(s, *expansion, Escape::before);
}

}  // namespace

void prepare_commands(Scanner& s) {
    for (const ActiveDef* def = s.active_defs; def != nullptr; def = def->next)
        set_roles(s, def->expansions, def->count);
    set_roles(s, s.escape_def->expansions, s.escape_def->count);
    s.known_commands.fill(KnownCommand{});
}

// The escape character is the last character of the word; the token after it is current.
Step run_escape_mode(Scanner& s) {
    if (s.latex.on) {
        if (latex_accent(s)) return Step::again;
        if (!current_is(s, Catcode::letter)) {
            if (const Step step = latex_control_symbol(s); step != Step::again) return step;
            if (s.mode_stack[static_cast<std::size_t>(s.mode)] != Mode::escape_mode) {
                return Step::again;
            }
        }
    }
    switch (s.actualtoken.catcode) {
        case Catcode::escape:
            drop_escape(s);
            consume(s);
            pop(s);
            return end_word(s);
        case Catcode::begingroup:
        case Catcode::endgroup:
        case Catcode::mathshift:
        case Catcode::alignmenttab:
        case Catcode::active:
        case Catcode::comment: return literal_pair(s);
        case Catcode::endofline:
            // Read as TeX reads it, an escape at the end of a line is a control space.
            if (s.latex.on && s.latex.delimit_unknown_commands) {
                drop_escape(s);
                replace(s, Mode::space_mode);
                return end_word(s);
            }
            terminate_word(s);
            if (s.letter_count > 1) return Step::word;  // ends with its escape character
            consume(s);
            return Step::again;
        case Catcode::space:
            if (s.latex.on) latex_control_space(s);
            drop_escape(s);
            replace(s, Mode::space_mode);
            return end_word(s);
        case Catcode::letter: return read_command(s);
        case Catcode::other: return escape_definition_step(s);
        case Catcode::end_of_file: return Step::end_of_text;
        case Catcode::ignored: return Step::again;  // never read
    }
    return Step::again;
}

Step run_begin_mode(Scanner& s) {
    while (s.actualtoken.character == '[') {
        while (s.actualtoken.character != ']') {
            if (current_is(s, Catcode::end_of_file)) return Step::end_of_text;
            consume(s);
        }
        consume(s);
    }
    while (current_is(s, Catcode::begingroup)) consume(s);
    read_name(s, s.environment_name);
    if (library_find_entry(s.skipped_env, s.environment_name.data()) != 0) {
        s.environment_starred = s.actualtoken.character == '*';
        replace(s, Mode::skipped_env_mode);
        if (s.latex.on && latex_delimits_environments(s)) return latex_end_word_at_environment(s);
        return Step::again;
    }
    const bool starred = s.actualtoken.character == '*';
    if (starred) consume(s);
    while (current_is(s, Catcode::endgroup)) consume(s);
    pop(s);
    if (s.languages.on) {
        if (Step step{}; language_begin_environment(s, starred, &step)) return step;
    }
    if (s.latex.on) {
        if (Step step{}; latex_environment_arguments(s, starred, &step)) return step;
        if (latex_delimits_environments(s)) return latex_end_word_at_environment(s);
    }
    return Step::again;
}

// The end of the text inside a skipped environment.
Step unclosed_environment_at_end(Scanner& s) {
    if (s.latex.on && s.latex.report_unclosed_environments) {
        report_line(*s.report, s.outputfile, s.environment_line, s.environment_column,
                    message_text(Message::unclosed_environment), s.environment_name.data(),
                    s.environment_starred ? "*" : "");
    }
    return Step::end_of_text;
}

// Nothing is checked and nothing folded up to the matching end command.
Step run_skipped_env_mode(Scanner& s) {
    consume_to(s, Catcode::escape, MarkSet::escape);
    if (current_is(s, Catcode::end_of_file)) return unclosed_environment_at_end(s);
    // A character that breaks the match is looked at again: an escape starts the next attempt.
    for (const char letter : {'e', 'n', 'd'}) {
        consume(s);
        if (s.actualtoken.character != static_cast<unsigned char>(letter)) return Step::again;
    }
    consume(s);
    if (!current_is(s, Catcode::begingroup)) return Step::again;
    consume(s);
    read_name(s, s.end_name);
    if (std::strcmp(s.end_name.data(), s.environment_name.data()) != 0) return Step::again;
    if (s.actualtoken.character == '*') consume(s);
    consume(s);
    if (current_is(s, Catcode::end_of_file)) return Step::end_of_text;
    pop(s);
    return Step::again;
}

Step run_end_mode(Scanner& s) {
    if (s.languages.on) {
        if (Step step{}; language_end_environment(s, &step)) return step;
    }
    pop(s);
    if (current_is(s, Catcode::begingroup)) {
        while (!current_is(s, Catcode::endgroup)) {
            if (current_is(s, Catcode::end_of_file)) return Step::end_of_text;
            consume(s);
        }
    }
    consume(s);
    if (s.latex.on && latex_delimits_environments(s)) return latex_end_word_at_environment(s);
    return Step::again;
}

Step run_active_mode(Scanner& s) {
    pop(s);
    const unsigned char active = s.actualtoken.character;
    if (s.languages.on) {
        if (Step step{}; language_active(s, active, &step)) return step;
    }
    if (s.latex.on) {
        if (Step step{}; latex_letter_expansion(s, active, &step)) return step;
    }
    const ExpansionTable* table = s.active_expansions[active];
    if (table == nullptr) {  // a control character made active: its token carries no character
        consume(s);
        return Step::again;
    }
    consume(s);
    const unsigned char parameter = s.actualtoken.character;
    const Expansion* expansion = (*table)[parameter];
    consume(s);
    if (expansion == nullptr) {
        if (s.latex.on && s.latex.switched_off) return Step::again;
        if (s.languages.on && !language_reports_parameter(s, active)) return Step::again;
        report_line(*s.report, s.outputfile, s.zeilennummer, s.actkolnummer,
                    message_text(Message::unknown_parameter), active, parameter);
        return Step::again;
    }
    return expand(s, *expansion, Escape::absent);
}

}  // namespace spelvane
