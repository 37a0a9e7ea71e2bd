// What the definitions of a text make: environments whose body is code, verbatim commands and
// characters, the short forms of acronyms and the names of glossary entries, and the commands
// whose arguments are keys. One table row a command.
#include <array>
#include <cstdint>
#include <iterator>
#include <new>
#include <utility>

#include "project.h"

namespace spelvane {

namespace {

enum class Action : std::int32_t {
    environment,            // the first mandatory argument names a skipped environment
    environment_with_body,  // the same when the second one's argument letters grab the body
    minted_environment,     // [name]{language}: the environment "languagecode"
    minted_command,         // [name]{language}: the verbatim command "language"
    minted_inline,          // [name]{language}: the verbatim command "languageinline"
    minted_file,            // [name]{language}: the command "languagefile" of a file name
    verbatim_character,     // the character of the last mandatory argument
    plain_character,        // the same, no longer verbatim
    second_is_short,        // {key}{SHORT}{long}
    first_is_short,         // {SHORT}[short]{long}
    short_keys,             // {key}{short = SHORT, alt = ALT}
    name_key,               // {key}{name = NAME}
    keys,                   // a command that takes keys: its command_arguments letters
};

struct Row {
    std::string_view command;
    const char* pattern;  // o: an optional [...]; m: a brace group or one token
    Action action;
    const char* letters;  // for keys: the command_arguments letters
};

constexpr Row rows[] = {
    {"lstnewenvironment", "moomm", Action::environment, nullptr},
    {"DefineVerbatimEnvironment", "mmm", Action::environment, nullptr},
    {"RecustomVerbatimEnvironment", "mmm", Action::environment, nullptr},
    {"newtcblisting", "omoom", Action::environment, nullptr},
    {"renewtcblisting", "omoom", Action::environment, nullptr},
    {"DeclareTCBListing", "ommm", Action::environment, nullptr},
    {"NewTCBListing", "ommm", Action::environment, nullptr},
    {"RenewTCBListing", "ommm", Action::environment, nullptr},
    {"ProvideTCBListing", "ommm", Action::environment, nullptr},
    {"NewDocumentEnvironment", "mmmm", Action::environment_with_body, nullptr},
    {"RenewDocumentEnvironment", "mmmm", Action::environment_with_body, nullptr},
    {"ProvideDocumentEnvironment", "mmmm", Action::environment_with_body, nullptr},
    {"DeclareDocumentEnvironment", "mmmm", Action::environment_with_body, nullptr},
    {"newminted", "omm", Action::minted_environment, nullptr},
    {"newmint", "omm", Action::minted_command, nullptr},
    {"newmintinline", "omm", Action::minted_inline, nullptr},
    {"newmintedfile", "omm", Action::minted_file, nullptr},
    {"lstMakeShortInline", "om", Action::verbatim_character, nullptr},
    {"lstDeleteShortInline", "m", Action::plain_character, nullptr},
    {"MakeShortVerb", "m", Action::verbatim_character, nullptr},
    {"DefineShortVerb", "om", Action::verbatim_character, nullptr},
    {"DeleteShortVerb", "m", Action::plain_character, nullptr},
    {"UndefineShortVerb", "m", Action::plain_character, nullptr},
    {"newacronym", "ommm", Action::second_is_short, nullptr},
    {"newabbreviation", "ommm", Action::second_is_short, nullptr},
    {"acro", "mom", Action::first_is_short, nullptr},
    {"newacro", "mom", Action::first_is_short, nullptr},
    {"acrodef", "mom", Action::first_is_short, nullptr},
    {"DeclareAcronym", "mm", Action::short_keys, nullptr},
    {"newglossaryentry", "mm", Action::name_key, nullptr},
    {"longnewglossaryentry", "mmm", Action::name_key, nullptr},
    {"provideglossaryentry", "mm", Action::name_key, nullptr},
    // glossaries: \gls[options]{key}[inserted text]
    {"gls", "omo", Action::keys, "opO"},
    {"Gls", "omo", Action::keys, "opO"},
    {"GLS", "omo", Action::keys, "opO"},
    {"glspl", "omo", Action::keys, "opO"},
    {"Glspl", "omo", Action::keys, "opO"},
    {"GLSpl", "omo", Action::keys, "opO"},
    {"glstext", "omo", Action::keys, "opO"},
    {"glsfirst", "omo", Action::keys, "opO"},
    {"glsplural", "omo", Action::keys, "opO"},
    {"glsname", "omo", Action::keys, "opO"},
    {"glssymbol", "omo", Action::keys, "opO"},
    {"glsdesc", "omo", Action::keys, "opO"},
    {"glsdisp", "omm", Action::keys, "opP"},
    {"glslink", "omm", Action::keys, "opP"},
    {"glsentryname", "m", Action::keys, "p"},
    {"glsentrytext", "m", Action::keys, "p"},
    {"glsentryshort", "m", Action::keys, "p"},
    {"glsentrylong", "m", Action::keys, "p"},
    {"acrshort", "omo", Action::keys, "opO"},
    {"acrlong", "omo", Action::keys, "opO"},
    {"acrfull", "omo", Action::keys, "opO"},
    {"Acrshort", "omo", Action::keys, "opO"},
    {"Acrlong", "omo", Action::keys, "opO"},
    {"Acrfull", "omo", Action::keys, "opO"},
    // acronym and acro: \ac[options]{key}
    {"ac", "om", Action::keys, "op"},
    {"Ac", "om", Action::keys, "op"},
    {"acs", "om", Action::keys, "op"},
    {"acl", "om", Action::keys, "op"},
    {"Acl", "om", Action::keys, "op"},
    {"acf", "om", Action::keys, "op"},
    {"Acf", "om", Action::keys, "op"},
    {"acp", "om", Action::keys, "op"},
    {"Acp", "om", Action::keys, "op"},
    {"acsp", "om", Action::keys, "op"},
    {"aclp", "om", Action::keys, "op"},
    {"Aclp", "om", Action::keys, "op"},
    {"acfp", "om", Action::keys, "op"},
    {"Acfp", "om", Action::keys, "op"},
    {"acfi", "om", Action::keys, "op"},
    {"acsu", "om", Action::keys, "op"},
    {"aclu", "om", Action::keys, "op"},
    {"iac", "om", Action::keys, "op"},
    {"Iac", "om", Action::keys, "op"},
    {"acused", "m", Action::keys, "p"},
};

// The lengths of the commands of the rows, by their first letter: most control words of a
// text are none of them, and are told so without a look at the rows.
struct RowFilter {
    std::array<std::uint64_t, 256> lengths;  // bit n: a command of n letters (n < 64)
};

constexpr RowFilter row_filter() {
    RowFilter f{};
    for (const Row& row : rows)
        f.lengths[static_cast<unsigned char>(row.command.front())] |= std::uint64_t{1}
                                                                      << row.command.size();
    return f;
}

constexpr bool rows_fit_the_filter() {
    for (const Row& row : rows)
        if (row.command.empty() || row.command.size() >= 64) return false;
    return true;
}
static_assert(rows_fit_the_filter());

constexpr RowFilter filter = row_filter();

// The rows by the key of their command: a slot holds a row's index plus one, 0 when empty.
// The multiplier spreads the rows' keys over the slots without two in one.
constexpr std::uint64_t row_multiplier = 0xC8821BD40C8CEB93;
constexpr int row_slot_bits = 8;
struct RowSlots {
    std::array<std::uint8_t, std::size_t{1} << row_slot_bits> row;
    bool apart;  // no two rows in one slot
};

constexpr std::size_t row_slot(std::string_view command) {
    return static_cast<std::size_t>((project_name_key(command) * row_multiplier) >>
                                    (64 - row_slot_bits));
}

constexpr RowSlots row_slots() {
    RowSlots s{};
    s.apart = std::size(rows) < 255;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        std::uint8_t& slot = s.row[row_slot(rows[i].command)];
        if (slot != 0) s.apart = false;
        slot = static_cast<std::uint8_t>(i + 1);
    }
    return s;
}

constexpr RowSlots row_table = row_slots();
static_assert(row_table.apart, "two rows share a slot: choose another row_multiplier");

const Row* row_of(std::string_view command) {
    if (command.empty() || command.size() >= 64 ||
        (filter.lengths[static_cast<unsigned char>(command.front())] >> command.size() & 1) == 0)
        return nullptr;
    const std::uint8_t slot = row_table.row[row_slot(command)];
    if (slot == 0) return nullptr;
    const Row& row = rows[slot - 1];
    return row.command == command ? &row : nullptr;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// An argument without its brackets or braces, trimmed.
std::string_view inner(std::string_view argument) {
    argument = trim(argument);
    if (argument.size() >= 2 && ((argument.front() == '{' && argument.back() == '}') ||
                                 (argument.front() == '[' && argument.back() == ']'))) {
        argument.remove_prefix(1);
        argument.remove_suffix(1);
    }
    return trim(argument);
}

// The arguments that fill the pattern: optional ones where a "[" stands, mandatory ones in
// order. False when a mandatory argument is missing.
bool fill(const char* pattern, const std::string_view* arguments, std::size_t count,
          std::array<std::string_view, 8>& slots, std::array<bool, 8>& present) {
    std::size_t next = 0;
    std::size_t slot = 0;
    for (const char* p = pattern; *p != '\0' && slot < slots.size(); ++p, ++slot) {
        present[slot] = false;
        const bool optional_here = next < count && trim(arguments[next]).starts_with('[');
        if (*p == 'o') {
            if (optional_here) {
                slots[slot] = inner(arguments[next++]);
                present[slot] = true;
            }
        } else {
            while (next < count && trim(arguments[next]).starts_with('[')) ++next;
            if (next >= count) return false;
            slots[slot] = inner(arguments[next++]);
            present[slot] = true;
        }
    }
    return true;
}

// Whether the argument letters of an xparse environment grab its body: a "b" (or "+b", "!b")
// outside the braces of the defaults and processors.
bool grabs_body(std::string_view letters) {
    std::int64_t depth = 0;
    for (const char c : letters) {
        if (c == '{') ++depth;
        if (c == '}') --depth;
        if (depth == 0 && c == 'b') return true;
    }
    return false;
}

// The one character of a short verbatim declaration: "|", "{|}", "\|", "{\|}".
bool one_character(std::string_view argument, std::string& out) {
    if (argument.size() == 2 && argument[0] == '\\') argument.remove_prefix(1);
    if (argument.size() != 1) return false;
    out.assign(argument);
    return true;
}

// The values of the keys in a key=value list: "short = NASA, long = {...}".
void key_values(std::string_view list, std::string_view key_a, std::string_view key_b,
                Definitions& out) {
    std::int64_t depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= list.size(); ++i) {
        if (i < list.size()) {
            if (list[i] == '{') ++depth;
            if (list[i] == '}') --depth;
            if (list[i] != ',' || depth != 0) continue;
        }
        const std::string_view item = list.substr(start, i - start);
        start = i + 1;
        const std::size_t equals = item.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = trim(item.substr(0, equals));
        if (key != key_a && key != key_b) continue;
        const std::string_view value = inner(item.substr(equals + 1));
        if (value.empty() || out.count >= static_cast<std::int32_t>(out.items.size())) continue;
        out.items[static_cast<std::size_t>(out.count++)] = {DefinitionKind::known_words,
                                                            std::string(value)};
    }
}

void add(Definitions& out, DefinitionKind kind, std::string_view name, std::string_view suffix) {
    if (name.empty() || out.count >= static_cast<std::int32_t>(out.items.size())) return;
    std::string text(name);
    text.append(suffix);
    out.items[static_cast<std::size_t>(out.count++)] = {kind, std::move(text)};
}

// ------------------------------------------------------------------ aliases

enum class Definer : std::int32_t { none, latex, xparse, def, let };

Definer definer_of(std::string_view name) {
    if (!project_may_define_alias(name)) return Definer::none;
    if (name == "newcommand" || name == "renewcommand" || name == "providecommand" ||
        name == "DeclareRobustCommand")
        return Definer::latex;
    if (name == "NewDocumentCommand" || name == "RenewDocumentCommand" ||
        name == "ProvideDocumentCommand" || name == "DeclareDocumentCommand")
        return Definer::xparse;
    if (name == "def" || name == "gdef") return Definer::def;
    if (name == "let") return Definer::let;
    return Definer::none;
}

// A place in the text of a definition.
struct Cursor {
    std::string_view text;
    std::size_t at;
};

bool at_end(const Cursor& c) { return c.at >= c.text.size(); }
char here(const Cursor& c) { return at_end(c) ? '\0' : c.text[c.at]; }

// Blanks, line ends and comments, as TeX passes them over between the parts of a definition.
void skip_space(Cursor& c) {
    while (!at_end(c)) {
        if (blank(here(c))) {
            ++c.at;
        } else if (here(c) == '%') {
            while (!at_end(c) && here(c) != '\n') ++c.at;
        } else {
            return;
        }
    }
}

bool name_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A control word of letters at the cursor: its name without the backslash.
bool control_word(Cursor& c, std::string_view& name) {
    if (here(c) != '\\') return false;
    const std::size_t from = c.at + 1;
    std::size_t end = from;
    while (end < c.text.size() && name_letter(c.text[end])) ++end;
    if (end == from) return false;
    name = c.text.substr(from, end - from);
    c.at = end;
    return true;
}

// A group from the opener at the cursor to its closer, its inside without them; an escaped
// character counts for nothing. False when the text ends before the closer.
bool group(Cursor& c, char open, char close, std::string_view& inside) {
    if (here(c) != open) return false;
    const std::size_t from = c.at + 1;
    std::int64_t depth = 0;
    for (std::size_t i = c.at; i < c.text.size(); ++i) {
        const char ch = c.text[i];
        if (ch == '\\') {
            ++i;
        } else if (ch == open) {
            ++depth;
        } else if (ch == close && --depth == 0) {
            inside = c.text.substr(from, i - from);
            c.at = i + 1;
            return true;
        }
    }
    return false;
}

// The command defined: "\name" or "{\name}".
bool defined_name(Cursor& c, std::string_view& name) {
    skip_space(c);
    if (here(c) != '{') return control_word(c, name);
    std::string_view inside;
    if (!group(c, '{', '}', inside)) return false;
    Cursor in{inside, 0};
    skip_space(in);
    std::string_view written;
    if (!control_word(in, written)) return false;
    skip_space(in);
    if (!at_end(in)) return false;
    name = written;
    return true;
}

// The body: the target, then bracket groups without a parameter and the parameters #1 to
// #count in braces, each once and in order, and nothing else.
bool alias_body(std::string_view body, std::int32_t count, CommandAlias& out) {
    Cursor c{body, 0};
    skip_space(c);
    if (!control_word(c, out.target)) return false;
    std::int32_t next = 1;
    for (;;) {
        skip_space(c);
        if (at_end(c)) break;
        if (out.items.size() >= 16) return false;
        std::string_view inside;
        if (here(c) == '[') {
            if (!group(c, '[', ']', inside) || inside.find('#') != std::string_view::npos)
                return false;
            out.items.push_back('o');
        } else if (here(c) == '{') {
            if (!group(c, '{', '}', inside)) return false;
            inside = trim(inside);
            if (inside.size() != 2 || inside[0] != '#' || inside[1] != '0' + next) return false;
            ++next;
            out.items.push_back('m');
        } else {
            return false;
        }
    }
    return next == count + 1;
}

// \newcommand and kin: the name, [count] and no [default], the body.
bool latex_alias(Cursor& c, CommandAlias& out) {
    if (!defined_name(c, out.name)) return false;
    skip_space(c);
    std::int32_t count = 0;
    std::string_view inside;
    if (here(c) == '[') {
        if (!group(c, '[', ']', inside)) return false;
        inside = trim(inside);
        if (inside.size() != 1 || inside[0] < '0' || inside[0] > '9') return false;
        count = inside[0] - '0';
        skip_space(c);
        if (here(c) == '[') return false;  // an optional first argument
    }
    std::string_view body;
    return group(c, '{', '}', body) && alias_body(body, count, out);
}

// \NewDocumentCommand and kin: the name, argument letters "m" only, the body.
bool xparse_alias(Cursor& c, CommandAlias& out) {
    if (!defined_name(c, out.name)) return false;
    skip_space(c);
    std::string_view letters;
    if (!group(c, '{', '}', letters)) return false;
    std::int32_t count = 0;
    for (const char l : letters) {
        if (l == 'm') {
            ++count;
        } else if (!blank(l)) {
            return false;
        }
    }
    skip_space(c);
    std::string_view body;
    return count <= 9 && group(c, '{', '}', body) && alias_body(body, count, out);
}

// \def\name#1#2{body}: parameters without delimiters.
bool def_alias(Cursor& c, CommandAlias& out) {
    skip_space(c);
    if (!control_word(c, out.name)) return false;
    while (here(c) == ' ') ++c.at;
    std::int32_t count = 0;
    while (here(c) == '#' && c.at + 1 < c.text.size() && c.text[c.at + 1] == '1' + count) {
        ++count;
        c.at += 2;
    }
    std::string_view body;
    return group(c, '{', '}', body) && alias_body(body, count, out);
}

// \let\name\target, \let\name=\target: TeX allows blanks before the "=" and one after it.
bool let_alias(Cursor& c, CommandAlias& out) {
    skip_space(c);
    if (!control_word(c, out.name)) return false;
    while (here(c) == ' ') ++c.at;
    if (here(c) == '=') {
        ++c.at;
        if (here(c) == ' ') ++c.at;
    }
    return control_word(c, out.target);
}

}  // namespace

int project_alias(std::string_view definer, std::string_view text, CommandAlias& out) {
    out.name = out.target = std::string_view();
    const Definer kind = definer_of(definer);
    if (kind == Definer::none) return 0;
    out.items.clear();
    Cursor c{text, 0};
    if (here(c) == '*') ++c.at;
    bool alias = false;
    switch (kind) {
        case Definer::none: return 0;
        case Definer::latex: alias = latex_alias(c, out); break;
        case Definer::xparse: alias = xparse_alias(c, out); break;
        case Definer::def: alias = def_alias(c, out); break;
        case Definer::let: alias = let_alias(c, out); break;
    }
    return alias ? 1 : 0;
}

int project_alias_letters(const CommandAlias& alias, std::string_view target_letters,
                          std::string& letters) {
    letters.clear();
    if (target_letters.find_first_not_of("pPoOv") != std::string_view::npos) return 0;
    std::string made;
    std::size_t next = 0;
    const auto optional = [&] {
        return next < target_letters.size() &&
               (target_letters[next] == 'o' || target_letters[next] == 'O');
    };
    for (const char item : alias.items) {
        if (item == 'o') {
            if (!optional()) return 0;
            ++next;
            continue;
        }
        // A brace group where an optional argument may stand: the target takes none.
        while (optional()) ++next;
        if (next >= target_letters.size()) return 0;
        made.push_back(target_letters[next] == 'v' ? 'p' : target_letters[next]);
        ++next;
    }
    made.append(target_letters.substr(next));
    if (made.find_first_of("opv") == std::string::npos) return 0;
    letters = std::move(made);
    return 1;
}

const char* project_definition_pattern(std::string_view command) {
    const Row* row = row_of(command);
    return row == nullptr ? nullptr : row->pattern;
}

const char* project_definition_pattern_scanned(std::string_view command) {
    for (const Row& row : rows)
        if (row.command == command) return row.pattern;
    return nullptr;
}

int project_definition(std::string_view command, const std::string_view* arguments,
                       std::size_t count, Definitions& out) {
    out.count = 0;
    const Row* row = row_of(command);
    if (row == nullptr) return 1;
    std::array<std::string_view, 8> a{};
    std::array<bool, 8> present{};
    try {
        if (row->action == Action::keys) {
            add(out, DefinitionKind::key_arguments, row->letters, "");
            return 1;
        }
        if (!fill(row->pattern, arguments, count, a, present)) return 1;
        // The first mandatory argument, and the one after it.
        std::size_t m = 0;
        while (row->pattern[m] == 'o') ++m;
        const std::string_view first = a[m];
        const std::string_view second = row->pattern[m + 1] != '\0' ? a[m + 1] : std::string_view();
        const std::string_view named =
            present[0] && row->pattern[0] == 'o' ? a[0] : std::string_view();
        std::string character;
        switch (row->action) {
            case Action::environment:
                add(out, DefinitionKind::skipped_environment, first, "");
                break;
            case Action::environment_with_body:
                if (grabs_body(second)) add(out, DefinitionKind::skipped_environment, first, "");
                break;
            case Action::minted_environment:
                if (!named.empty())
                    add(out, DefinitionKind::skipped_environment, named, "");
                else
                    add(out, DefinitionKind::skipped_environment, first, "code");
                break;
            case Action::minted_command:
                add(out, DefinitionKind::verbatim_command, named.empty() ? first : named, "");
                break;
            case Action::minted_inline:
                if (!named.empty())
                    add(out, DefinitionKind::verbatim_command, named, "");
                else
                    add(out, DefinitionKind::verbatim_command, first, "inline");
                break;
            case Action::minted_file:
                if (!named.empty())
                    add(out, DefinitionKind::passed_over_command, named, "");
                else
                    add(out, DefinitionKind::passed_over_command, first, "file");
                break;
            case Action::verbatim_character:
            case Action::plain_character:
                if (one_character(first, character))
                    add(out,
                        row->action == Action::verbatim_character
                            ? DefinitionKind::verbatim_character
                            : DefinitionKind::plain_character,
                        character, "");
                break;
            case Action::second_is_short: add(out, DefinitionKind::known_words, second, ""); break;
            case Action::first_is_short:
                add(out, DefinitionKind::known_words, first, "");
                if (row->pattern[1] == 'o' && present[1] && a[1] != first)
                    add(out, DefinitionKind::known_words, a[1], "");
                break;
            case Action::short_keys: key_values(second, "short", "alt", out); break;
            case Action::name_key: key_values(second, "name", "name", out); break;
            case Action::keys: break;
        }
    } catch (const std::bad_alloc&) {
        out.count = 0;
        return 0;
    }
    return 1;
}

}  // namespace spelvane
