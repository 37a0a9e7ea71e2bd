// The info file and the scanner's set-up: the keywords and their entries, the definitions of
// active characters and of the escape character, and the tables that init_parser creates and
// exit_parser releases.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "parse_internal.h"

namespace spelvane {

std::FILE* outputfile = nullptr;
Library* skipped_com = nullptr;
Library* delimiter_com = nullptr;
Library* skipped_env = nullptr;
Library* weird_capital = nullptr;
Dictionary* capsmall_dic = nullptr;
Heap* active_heap = nullptr;
ActiveDef* active_defs = nullptr;
ActiveDef* escape_def = nullptr;
const ExpansionTable* escape_expansions = nullptr;
std::array<const ExpansionTable*, 256> active_expansions{};
std::array<Expansion*, 256> letter_expansions{};
CharacterSet accent_members{};

namespace {

static_assert(std::is_trivially_copyable_v<ActiveDef>);
static_assert(std::is_trivially_copyable_v<Expansion>);
static_assert(sizeof(ActiveDef) % alignof(Expansion) == 0);
static_assert(sizeof(ExpansionTable) % heap_unit == 0);

constexpr std::int32_t table_block = 500;

constexpr char default_punctuation[] = ".,:;!?";
constexpr char default_sentenceend[] = ".!?";

// The built-in escape definition: one expansion, "-" as the discretionary hyphen.
struct BuiltInDefinition {
    ActiveDef def;
    Expansion room[1];
};
char default_text[] = "\\-@";
Expansion default_expansion{};
BuiltInDefinition escape_default{};

enum class InfoResult { done, invalid, no_memory, too_long };

// No keyword, argument or expansion text is longer: an info file without white space (a
// device that never ends) must not be read as one word without end.
constexpr std::size_t longest_word = std::size_t{1} << 20;

enum class Entry {
    category,
    active,
    escape_def,
    skipped_command,
    delimiter_command,
    skipped_environment,
    capital,
    punctuation,
    sentenceend,
    no_effect,
    capsmall,
    accent,
    letter_expansion,
    command_arguments,
    environment_arguments,
    unclosed_environments,
    skipped_math,
    closing,
    abbreviation,
    inner_letter,
    inner_command,
    unknown_commands,
    spaced,
    leading_marks,
    short_verb,
    no_capital_after,
    unknown_arguments,
    single_letter_words,
    skipped_between,
    spaced_marks
};

struct Keyword {
    std::string_view name;
    Entry entry;
    Catcode catcode;  // for the category keywords
};

constexpr Keyword keywords[] = {
    {"escape", Entry::category, Catcode::escape},
    {"begingroup", Entry::category, Catcode::begingroup},
    {"endgroup", Entry::category, Catcode::endgroup},
    {"mathshift", Entry::category, Catcode::mathshift},
    {"alignmenttab", Entry::category, Catcode::alignmenttab},
    {"endofline", Entry::category, Catcode::endofline},
    {"space", Entry::category, Catcode::space},
    {"letter", Entry::category, Catcode::letter},
    {"other", Entry::category, Catcode::other},
    {"ignored", Entry::category, Catcode::ignored},
    {"comment", Entry::category, Catcode::comment},
    {"active", Entry::active, Catcode::active},
    {"escape_def", Entry::escape_def, Catcode::escape},
    {"skipped_command", Entry::skipped_command, Catcode::escape},
    {"delimiter_command", Entry::delimiter_command, Catcode::escape},
    {"skipped_environment", Entry::skipped_environment, Catcode::escape},
    {"capital", Entry::capital, Catcode::escape},
    {"punctuation", Entry::punctuation, Catcode::escape},
    {"sentenceend", Entry::sentenceend, Catcode::escape},
    {"text_begingroup", Entry::no_effect, Catcode::escape},
    {"text_endgroup", Entry::no_effect, Catcode::escape},
    {"capsmall", Entry::capsmall, Catcode::escape},
    {"accent", Entry::accent, Catcode::escape},
    {"letter_expansion", Entry::letter_expansion, Catcode::active},
    {"command_arguments", Entry::command_arguments, Catcode::escape},
    {"environment_arguments", Entry::environment_arguments, Catcode::escape},
    {"unclosed_environments", Entry::unclosed_environments, Catcode::escape},
    {"skipped_math", Entry::skipped_math, Catcode::escape},
    {"closing", Entry::closing, Catcode::escape},
    {"abbreviation", Entry::abbreviation, Catcode::escape},
    {"inner_letter", Entry::inner_letter, Catcode::escape},
    {"inner_command", Entry::inner_command, Catcode::escape},
    {"unknown_commands", Entry::unknown_commands, Catcode::escape},
    {"spaced", Entry::spaced, Catcode::escape},
    {"leading_marks", Entry::leading_marks, Catcode::escape},
    {"short_verb", Entry::short_verb, Catcode::escape},
    {"no_capital_after", Entry::no_capital_after, Catcode::escape},
    {"unknown_arguments", Entry::unknown_arguments, Catcode::escape},
    {"single_letter_words", Entry::single_letter_words, Catcode::escape},
    {"skipped_between", Entry::skipped_between, Catcode::escape},
    {"spaced_marks", Entry::spaced_marks, Catcode::escape},
};

const Keyword* keyword_of(std::string_view word) {
    for (const Keyword& k : keywords)
        if (k.name == word) return &k;
    return nullptr;
}

struct InfoReader {
    std::FILE* stream;
    bool ended;
    int after_word;  // the character that ended the last word
    bool too_long;   // a word beyond longest_word ended the reading
};

// EOF at the end of the info file, at a read error and at a Ctrl-Z byte.
int info_get(InfoReader& r) {
    if (r.ended) return EOF;
    const int c = std::getc(r.stream);
    if (c == EOF || c == ctrl_z) {
        r.ended = true;
        return EOF;
    }
    return c;
}

bool is_white(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

int skip_white(InfoReader& r) {
    int c = info_get(r);
    while (is_white(c)) c = info_get(r);
    return c;
}

// The next word of any length; false at the end of the file. A NUL byte ends the word's text
// (the rest of the word is read and dropped), so no argument ever names code 0.
bool read_word(InfoReader& r, std::string& word) {
    word.clear();
    int c = skip_white(r);
    if (c == EOF) return false;
    while (c != EOF && !is_white(c)) {
        if (word.size() == longest_word) {
            r.too_long = r.ended = true;
            return false;
        }
        word.push_back(static_cast<char>(c));
        c = info_get(r);
    }
    r.after_word = c;
    const std::size_t nul = word.find('\0');
    if (nul != std::string::npos) word.resize(nul);
    return true;
}

struct DefinitionLine {
    unsigned char parameter;
    std::string text;
};

// A definition line: its first character is the parameter, the next word the expansion text.
bool read_definition_line(InfoReader& r, DefinitionLine& line) {
    const int c = skip_white(r);
    if (c == EOF) return false;
    line.parameter = static_cast<unsigned char>(c);
    return read_word(r, line.text);
}

// Leading digits after an optional sign, as the C library reads a decimal number; none give
// 0. A number beyond 32 bits counts as the largest one.
std::int64_t number_of(std::string_view s) {
    constexpr std::int64_t largest = std::numeric_limits<std::int32_t>::max();
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::int64_t n = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        n = n * 10 + (s[i] - '0');
        if (n > largest) n = largest;
    }
    return negative ? -n : n;
}

// An expansion of its own for a character, its text copied into active_heap.
Expansion* make_expansion(unsigned char character, std::string_view text) {
    auto* expansion = static_cast<Expansion*>(
        heap_allocate(active_heap, static_cast<std::int32_t>(sizeof(Expansion))));
    if (expansion == nullptr || text.size() >= std::numeric_limits<std::int32_t>::max()) return nullptr;
    auto* copy =
        static_cast<char*>(heap_allocate(active_heap, static_cast<std::int32_t>(text.size() + 1)));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    expansion->parameter = character;
    expansion->text = copy;
    return expansion;
}

// The definition's lines are gathered first, so that a count larger than the lines that
// follow reserves nothing; the count becomes the number of lines read.
ActiveDef* read_definition(InfoReader& r, std::int64_t count) {
    std::vector<DefinitionLine> lines;
    DefinitionLine line;
    for (std::int64_t i = 0; i < count && read_definition_line(r, line); ++i) lines.push_back(line);
    constexpr std::size_t largest = std::numeric_limits<std::int32_t>::max();
    if (lines.size() > (largest - sizeof(ActiveDef)) / sizeof(Expansion)) return nullptr;
    auto* def = static_cast<ActiveDef*>(heap_allocate(
        active_heap,
        static_cast<std::int32_t>(sizeof(ActiveDef) + lines.size() * sizeof(Expansion))));
    if (def == nullptr) return nullptr;
    def->next = nullptr;
    def->character = 0;
    def->count = static_cast<std::int32_t>(lines.size());
    def->expansions = reinterpret_cast<Expansion*>(def + 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t length = lines[i].text.size() + 1;
        if (length > largest) return nullptr;
        auto* text =
            static_cast<char*>(heap_allocate(active_heap, static_cast<std::int32_t>(length)));
        if (text == nullptr) return nullptr;
        std::memcpy(text, lines[i].text.c_str(), length);
        def->expansions[i].parameter = lines[i].parameter;
        def->expansions[i].text = text;
    }
    return def;
}

// The distinct characters of the argument, in the order of their first occurrence.
void set_characters(std::array<char, 256>& set, std::string_view argument) {
    std::array<bool, 256> seen{};
    std::size_t n = 0;
    for (const char ch : argument) {
        const auto c = static_cast<unsigned char>(ch);
        if (!seen[c]) {
            seen[c] = true;
            set[n++] = ch;
        }
    }
    set[n] = '\0';
}

// An entry whose argument does not have the form its keyword needs.
InfoResult bad_entry(const std::string& keyword, const std::string& argument) {
    std::printf("\nInvalid entry %s %s; check infofile\n", keyword.c_str(), argument.c_str());
    return InfoResult::invalid;
}

char* copy_to_heap(std::string_view text) {
    if (text.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return nullptr;
    auto* copy =
        static_cast<char*>(heap_allocate(active_heap, static_cast<std::int32_t>(text.size() + 1)));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

// Room for one more pointer in a list carved from active_heap, which grows by doubling.
template <typename T>
bool grow(T**& list, std::int32_t count) {
    if (count < 16 ? count != 0 : (count & (count - 1)) != 0) return true;
    const std::int32_t room = count == 0 ? 16 : count * 2;
    if (room > std::numeric_limits<std::int32_t>::max() / static_cast<std::int32_t>(sizeof(T*)))
        return false;
    auto* bigger = static_cast<T**>(heap_allocate(active_heap, room * static_cast<std::int32_t>(sizeof(T*))));
    if (bigger == nullptr) return false;
    if (count > 0) std::memcpy(bigger, list, static_cast<std::size_t>(count) * sizeof(T*));
    list = bigger;
    return true;
}

std::int32_t argument_command_count = 0;

InfoResult enter_record(Library* list, const std::string& name, std::string_view letters,
                        std::string_view written);

// "name:LETTERS": the name of a command (with its escape character, dropped here) or of an
// environment, and one letter for each of its arguments.
InfoResult enter_arguments(Library* list, bool command, const std::string& keyword,
                           const std::string& argument) {
    const std::size_t colon = argument.find(':');
    if (colon == std::string::npos) return bad_entry(keyword, argument);
    const std::string_view written = std::string_view(argument).substr(0, colon);
    const std::string_view letters = std::string_view(argument).substr(colon + 1);
    const std::string name(command ? written.substr(written.empty() ? 0 : 1) : written);
    if (name.empty() || letters.find_first_not_of("pPoOvsS") != std::string_view::npos)
        return bad_entry(keyword, argument);
    return enter_record(list, name, letters, written);
}

// "\first:\second": the passage from the control word \first to \second is passed over.
InfoResult enter_between(const std::string& keyword, const std::string& argument) {
    const std::size_t colon = argument.find(':');
    if (colon == std::string::npos || colon < 2 || argument.size() < colon + 3)
        return bad_entry(keyword, argument);
    const std::string_view written = std::string_view(argument).substr(0, colon);
    const std::string_view closer = std::string_view(argument).substr(colon + 2);
    return enter_record(between_com, std::string(written.substr(1)), closer, written);
}

// A record of a name with arguments (or with the end of its passage) in the list.
InfoResult enter_record(Library* list, const std::string& name, std::string_view letters,
                        std::string_view written) {
    auto* record = static_cast<ArgumentCommand*>(
        heap_allocate(active_heap, static_cast<std::int32_t>(sizeof(ArgumentCommand))));
    if (record == nullptr) return InfoResult::no_memory;
    record->letters = copy_to_heap(letters);
    record->name = copy_to_heap(written);
    record->reported = true;
    if (record->letters == nullptr || record->name == nullptr) return InfoResult::no_memory;
    // A later entry for the same name replaces the earlier one.
    if (const std::int32_t id = library_count_of(list, name.c_str()); id > 0) {
        argument_commands[id - 1] = record;
        return InfoResult::done;
    }
    if (!grow(argument_commands, argument_command_count)) return InfoResult::no_memory;
    argument_commands[argument_command_count++] = record;
    return library_enter_entry(list, name.c_str(), argument_command_count) != 0
               ? InfoResult::done
               : InfoResult::no_memory;
}

// A keyword that switches something on takes one of two words.
InfoResult set_switch(bool& setting, std::string_view on, std::string_view off,
                      const std::string& keyword, const std::string& argument) {
    if (argument == on) {
        setting = true;
    } else if (argument == off) {
        setting = false;
    } else {
        return bad_entry(keyword, argument);
    }
    return InfoResult::done;
}

void set_members(CharacterSet& members, std::string_view argument) {
    members.fill(false);
    for (const char ch : argument) members[static_cast<unsigned char>(ch)] = true;
}

// An abbreviation is looked for around its marks; it is never longer than the reader keeps
// of the text before the current character.
constexpr std::size_t longest_abbreviation = 32;

InfoResult enter_abbreviation(const std::string& keyword, const std::string& argument) {
    if (argument.size() > longest_abbreviation) return bad_entry(keyword, argument);
    char* copy = copy_to_heap(argument);
    if (copy == nullptr || !grow(abbreviations, abbreviation_count)) return InfoResult::no_memory;
    abbreviations[abbreviation_count++] = copy;
    return InfoResult::done;
}

// The message text stays byte for byte as it is.
InfoResult bad_number(const std::string& keyword, const std::string& argument,
                      std::string_view number) {
    std::printf("\nInvalid number %.*s in entry %s %s; check infofile\n",
                static_cast<int>(number.size()), number.data(), keyword.c_str(), argument.c_str());
    return InfoResult::invalid;
}

InfoResult apply_entry(InfoReader& r, const Keyword& k, const std::string& keyword,
                       const std::string& argument) {
    const std::string_view arg = argument;
    switch (k.entry) {
        case Entry::category:
            for (const char ch : arg) catcodes[static_cast<unsigned char>(ch)].catcode = k.catcode;
            return InfoResult::done;
        case Entry::active: {
            const std::string_view number = arg.substr(1);
            const std::int64_t count = number_of(number);
            if (count < 0) return bad_number(keyword, argument, number);
            const auto character = static_cast<unsigned char>(arg[0]);
            catcodes[character].catcode = Catcode::active;
            letter_expansions[character] = nullptr;  // the newer definition wins
            ActiveDef* def = read_definition(r, count);
            if (def == nullptr) return InfoResult::no_memory;
            def->character = character;
            def->next = active_defs;
            active_defs = def;
            return InfoResult::done;
        }
        case Entry::escape_def: {
            const std::int64_t count = number_of(arg);
            if (count < 0) return bad_number(keyword, argument, arg);
            ActiveDef* def = read_definition(r, count);
            if (def == nullptr) return InfoResult::no_memory;
            escape_def = def;
            return InfoResult::done;
        }
        case Entry::skipped_command:
            return library_enter_entry(skipped_com, argument.c_str() + 1, 1) != 0
                       ? InfoResult::done
                       : InfoResult::no_memory;
        case Entry::delimiter_command:
            return library_enter_entry(delimiter_com, argument.c_str() + 1, 1) != 0
                       ? InfoResult::done
                       : InfoResult::no_memory;
        case Entry::skipped_environment:
            return library_enter_entry(skipped_env, argument.c_str(), 1) != 0
                       ? InfoResult::done
                       : InfoResult::no_memory;
        case Entry::capital:
            return library_enter_entry(weird_capital, argument.c_str(), 1) != 0
                       ? InfoResult::done
                       : InfoResult::no_memory;
        case Entry::punctuation:
            set_characters(punctuation_chars, arg);
            make_members(punctuation_members, punctuation_chars);
            return InfoResult::done;
        case Entry::sentenceend:
            set_characters(sentenceend_chars, arg);
            make_members(sentenceend_members, sentenceend_chars);
            return InfoResult::done;
        case Entry::no_effect: return InfoResult::done;
        case Entry::accent:
            for (const char ch : arg) accent_members[static_cast<unsigned char>(ch)] = true;
            return InfoResult::done;
        case Entry::command_arguments: return enter_arguments(argument_com, true, keyword, argument);
        case Entry::environment_arguments:
            return enter_arguments(argument_env, false, keyword, argument);
        case Entry::unclosed_environments:
            return set_switch(report_unclosed_environments, "report", "silent", keyword, argument);
        case Entry::skipped_math: return set_switch(skipped_math, "yes", "no", keyword, argument);
        case Entry::unknown_commands:
            return set_switch(delimit_unknown_commands, "delimit", "keep", keyword, argument);
        case Entry::closing: set_members(closing_members, arg); return InfoResult::done;
        case Entry::inner_letter: set_members(inner_letter_members, arg); return InfoResult::done;
        case Entry::abbreviation: return enter_abbreviation(keyword, argument);
        case Entry::inner_command:
            return library_enter_entry(inner_com, argument.c_str() + 1, 1) != 0
                       ? InfoResult::done
                       : InfoResult::no_memory;
        case Entry::no_capital_after:
            // A command with its escape character, or a single character such as "&".
            if (argument.size() == 1) {
                no_capital_characters[static_cast<unsigned char>(argument[0])] = true;
                return InfoResult::done;
            }
            return library_enter_entry(no_capital_com, argument.c_str() + 1, 1) != 0
                       ? InfoResult::done
                       : InfoResult::no_memory;
        case Entry::spaced: set_members(spaced_members, arg); return InfoResult::done;
        case Entry::leading_marks: set_members(leading_members, arg); return InfoResult::done;
        case Entry::short_verb: set_members(short_verb_members, arg); return InfoResult::done;
        case Entry::unknown_arguments:
            return set_switch(skip_key_arguments, "keys", "text", keyword, argument);
        case Entry::skipped_between: return enter_between(keyword, argument);
        case Entry::spaced_marks: set_members(spaced_marks, arg); return InfoResult::done;
        case Entry::single_letter_words:
            return set_switch(single_letter_capitals, "capital", "skipped", keyword, argument);
        case Entry::letter_expansion: {
            const auto character = static_cast<unsigned char>(arg[0]);
            Expansion* expansion = make_expansion(character, arg.substr(1));
            if (expansion == nullptr) return InfoResult::no_memory;
            catcodes[character].catcode = Catcode::active;
            letter_expansions[character] = expansion;
            return InfoResult::done;
        }
        case Entry::capsmall: {
            const int capital = static_cast<unsigned char>(arg[0]);
            const int small = arg.size() > 1 ? static_cast<unsigned char>(arg[1]) : 0;
            if (dictionary_enter_entry(capsmall_dic, capital, small) == 0)
                return InfoResult::no_memory;
            small_letter[static_cast<std::size_t>(capital)] = static_cast<unsigned char>(small);
            return InfoResult::done;
        }
    }
    return InfoResult::done;
}

InfoResult read_entries(InfoReader& r) {
    std::string keyword;
    std::string argument;
    while (read_word(r, keyword)) {
        // A word beginning with "%" where a keyword stands makes the rest of its line a
        // comment; such a word was never a keyword.
        if (!keyword.empty() && keyword[0] == '%') {
            for (int c = r.after_word; c != '\n' && c != EOF;) c = info_get(r);
            continue;
        }
        if (keyword == "end_of_file") {
            read_word(r, argument);
            return InfoResult::done;
        }
        const Keyword* k = keyword_of(keyword);
        if (k == nullptr) {
            // The message text stays byte for byte as it is, with its trailing backspace.
            std::printf("\nInvalid command %s ignored; check infofile\n\b", keyword.c_str());
            return InfoResult::invalid;
        }
        // A keyword that the end of the file leaves without its argument does nothing.
        if (!read_word(r, argument)) return InfoResult::done;
        if (argument.empty()) continue;  // a word that began with a NUL byte names nothing
        const InfoResult result = apply_entry(r, *k, keyword, argument);
        if (result != InfoResult::done) return result;
    }
    return InfoResult::done;
}

InfoResult read_info(std::FILE* info) {
    InfoReader r{.stream = info, .ended = false, .after_word = EOF, .too_long = false};
    try {
        const InfoResult result = read_entries(r);
        return r.too_long ? InfoResult::too_long : result;
    } catch (const std::bad_alloc&) {
        return InfoResult::no_memory;
    }
}

// A definition's expansions by parameter character, carved from active_heap.
const ExpansionTable* make_table(const ActiveDef* def) {
    auto* table = static_cast<ExpansionTable*>(
        heap_allocate(active_heap, static_cast<std::int32_t>(sizeof(ExpansionTable))));
    if (table == nullptr) return nullptr;
    table->fill(nullptr);
    for (std::int32_t i = 0; i < def->count; ++i) {
        const Expansion*& slot = (*table)[def->expansions[i].parameter];
        if (slot == nullptr) slot = &def->expansions[i];
    }
    return table;
}

// The marks of the abbreviations: their characters other than letters by the categories the
// whole info file gives, grouped by character and by the character before them. A mark that
// stands second counts under the capital of the first letter too, which the text may have.
InfoResult make_mark_table() {
    struct Place {
        const char* text;
        std::int32_t length;
        std::int32_t at;
        bool letters;
        unsigned char mark;
        std::size_t before;
    };
    std::vector<Place> places;
    for (std::int32_t i = 0; i < abbreviation_count; ++i) {
        const char* text = abbreviations[i];
        const auto length = static_cast<std::int32_t>(std::strlen(text));
        const auto is_letter = [](char ch) {
            return catcodes[static_cast<unsigned char>(ch)].catcode == Catcode::letter;
        };
        bool letters = false;
        for (std::int32_t k = 0; k < length; ++k) letters = letters || is_letter(text[k]);
        for (std::int32_t k = 0; k < length; ++k) {
            if (is_letter(text[k])) continue;
            const auto mark = static_cast<unsigned char>(text[k]);
            abbreviation_marks[mark] = true;
            const Place place{text, length, k, letters, mark, no_character_before};
            if (k == 0) {
                places.push_back(place);
                continue;
            }
            const auto before = static_cast<unsigned char>(text[k - 1]);
            places.push_back({text, length, k, letters, mark, before});
            const auto capital = static_cast<unsigned char>(
                before >= 'a' && before <= 'z' ? before - 'a' + 'A' : before);
            if (k == 1 && capital != before) places.push_back({text, length, k, letters, mark, capital});
        }
    }
    std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        return a.mark != b.mark ? a.mark < b.mark : a.before < b.before;
    });
    mark_index.fill(nullptr);
    if (places.empty()) return InfoResult::done;
    mark_table = static_cast<AbbreviationMark*>(heap_allocate(
        active_heap, static_cast<std::int32_t>(places.size() * sizeof(AbbreviationMark))));
    if (mark_table == nullptr) return InfoResult::no_memory;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Place& p = places[i];
        mark_table[i] = {.text = p.text, .length = p.length, .at = p.at, .letters = p.letters};
    }
    for (std::size_t i = 0; i < places.size();) {
        const unsigned char mark = places[i].mark;
        auto* index = static_cast<MarkIndex*>(
            heap_allocate(active_heap, static_cast<std::int32_t>(sizeof(MarkIndex))));
        if (index == nullptr) return InfoResult::no_memory;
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
        mark_index[mark] = index;
        while (i < places.size() && places[i].mark == mark) ++i;
    }
    return InfoResult::done;
}

// Only the newest definition of each active character is ever found, so only those get a
// table.
InfoResult make_tables() {
    if (make_mark_table() != InfoResult::done) return InfoResult::no_memory;
    active_expansions.fill(nullptr);
    for (const ActiveDef* def = active_defs; def != nullptr; def = def->next) {
        const ExpansionTable*& table = active_expansions[def->character];
        if (table != nullptr) continue;
        table = make_table(def);
        if (table == nullptr) return InfoResult::no_memory;
    }
    escape_expansions = make_table(escape_def);
    return escape_expansions == nullptr ? InfoResult::no_memory : InfoResult::done;
}

}  // namespace

void init_parser(std::FILE* info, std::FILE* text, std::FILE* report) {
    if (parser_init(info, text, report) == 0) std::exit(1);
}

int parser_init(std::FILE* info, std::FILE* text, std::FILE* report) {
    outputfile = report;
    source = text;
    reset_reader();

    default_expansion.parameter = '-';
    default_expansion.text = default_text;
    escape_default.def.next = nullptr;
    escape_default.def.character = 0;
    escape_default.def.count = 1;
    escape_default.def.expansions = escape_default.room;
    escape_default.room[0] = default_expansion;

    skipped_env = skipped_com = delimiter_com = weird_capital = nullptr;
    capsmall_dic = nullptr;
    active_heap = nullptr;
    argument_com = argument_env = inner_com = no_capital_com = between_com = nullptr;
    spaced_members.fill(false);
    spaced_marks.fill(false);
    no_capital_characters.fill(false);
    leading_members.fill(false);
    short_verb_members.fill(false);
    skip_key_arguments = false;
    single_letter_capitals = false;
    argument_commands = nullptr;
    argument_command_count = 0;
    abbreviations = nullptr;
    abbreviation_count = 0;
    abbreviation_marks.fill(false);
    mark_index.fill(nullptr);
    closing_members.fill(false);
    inner_letter_members.fill(false);
    delimit_unknown_commands = false;
    skipped_math = false;
    report_unclosed_environments = false;
    skipped_env = library_create(table_block);
    skipped_com = library_create(table_block);
    delimiter_com = library_create(table_block);
    weird_capital = library_create(table_block);
    capsmall_dic = dictionary_create(table_block);
    active_heap = heap_create(table_block);
    argument_com = library_create(table_block);
    argument_env = library_create(table_block);
    inner_com = library_create(table_block);
    no_capital_com = library_create(table_block);
    between_com = library_create(table_block);

    escape_def = &escape_default.def;
    active_defs = nullptr;
    letter_expansions.fill(nullptr);
    accent_members.fill(false);
    small_letter.fill(0);
    set_default_catcodes();
    std::memcpy(punctuation_chars.data(), default_punctuation, sizeof default_punctuation);
    std::memcpy(sentenceend_chars.data(), default_sentenceend, sizeof default_sentenceend);
    make_members(punctuation_members, punctuation_chars);
    make_members(sentenceend_members, sentenceend_chars);

    const bool tables = skipped_env != nullptr && skipped_com != nullptr &&
                        delimiter_com != nullptr && weird_capital != nullptr &&
                        capsmall_dic != nullptr && active_heap != nullptr &&
                        argument_com != nullptr && argument_env != nullptr && inner_com != nullptr &&
                        no_capital_com != nullptr && between_com != nullptr;
    InfoResult result = tables ? read_info(info) : InfoResult::no_memory;
    if (result == InfoResult::done) result = make_tables();
    make_lower_table();
    if (result != InfoResult::done) {
        // The message text stays byte for byte as it is.
        if (result == InfoResult::no_memory)
            std::printf("\nOut of memory while reading the infofile\n");
        if (result == InfoResult::too_long)
            std::printf("\nWord of more than %zu characters; check infofile\n", longest_word);
        exit_parser();
        return 0;
    }

    prepare_commands();
    make_letter_ranges();
    make_stop_bytes();
    words_may_hold_nul = control_characters_reach_words();
    forget_abbreviation_answer();
    consume();
    reset_stack();
    return 1;
}

void exit_parser() {
    library_delete(skipped_com);
    library_delete(skipped_env);
    library_delete(delimiter_com);
    library_delete(weird_capital);
    dictionary_delete(capsmall_dic);
    heap_delete(active_heap);
    library_delete(argument_com);
    library_delete(argument_env);
    library_delete(inner_com);
    library_delete(no_capital_com);
    library_delete(between_com);
}

}  // namespace spelvane
