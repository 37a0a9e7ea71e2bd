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

#include "messages.h"
#include "status.h"
#include "parse_internal.h"

namespace spelvane {
namespace {

static_assert(std::is_trivially_copyable_v<ActiveDef>);
static_assert(std::is_trivially_copyable_v<Expansion>);
static_assert(sizeof(ActiveDef) % alignof(Expansion) == 0);
static_assert(sizeof(ExpansionTable) % heap_unit == 0);

constexpr std::int32_t table_block = 500;

constexpr char default_punctuation[] = ".,:;!?";
constexpr char default_sentenceend[] = ".!?";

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
    capsmall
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

// EOF at the end of the info file, at a read error and at a Ctrl-Z byte. The stream is this
// thread's alone while the info file is read, so it is read without taking its lock per byte.
int info_get(InfoReader& r) {
    if (r.ended) return EOF;
    const int c = getc_unlocked(r.stream);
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

// The definition's lines are gathered first, so that a count larger than the lines that
// follow reserves nothing; the count becomes the number of lines read.
ActiveDef* read_definition(Scanner& s, InfoReader& r, std::int64_t count) {
    std::vector<DefinitionLine> lines;
    DefinitionLine line;
    for (std::int64_t i = 0; i < count && read_definition_line(r, line); ++i) lines.push_back(line);
    constexpr std::size_t largest = std::numeric_limits<std::int32_t>::max();
    if (lines.size() > (largest - sizeof(ActiveDef)) / sizeof(Expansion)) return nullptr;
    auto* def = static_cast<ActiveDef*>(heap_allocate(
        s.active_heap,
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
            static_cast<char*>(heap_allocate(s.active_heap, static_cast<std::int32_t>(length)));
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

InfoResult bad_number(const std::string& keyword, const std::string& argument,
                      std::string_view number) {
    say(Message::invalid_number, number, keyword.c_str(), argument.c_str());
    return InfoResult::invalid;
}

InfoResult apply_entry(Scanner& s, InfoReader& r, const Keyword& k, const std::string& keyword,
                       const std::string& argument) {
    const std::string_view arg = argument;
    switch (k.entry) {
        case Entry::category:
            for (const char ch : arg)
                s.catcodes[static_cast<unsigned char>(ch)].catcode = k.catcode;
            return InfoResult::done;
        case Entry::active: {
            const std::string_view number = arg.substr(1);
            const std::int64_t count = number_of(number);
            if (count < 0) return bad_number(keyword, argument, number);
            const auto character = static_cast<unsigned char>(arg[0]);
            s.catcodes[character].catcode = Catcode::active;
            if (s.latex.on) latex_forget_letter_expansion(s, character);  // the newer one wins
            ActiveDef* def = read_definition(s, r, count);
            if (def == nullptr) return InfoResult::no_memory;
            def->character = character;
            def->next = s.active_defs;
            s.active_defs = def;
            return InfoResult::done;
        }
        case Entry::escape_def: {
            const std::int64_t count = number_of(arg);
            if (count < 0) return bad_number(keyword, argument, arg);
            ActiveDef* def = read_definition(s, r, count);
            if (def == nullptr) return InfoResult::no_memory;
            s.escape_def = def;
            return InfoResult::done;
        }
        case Entry::skipped_command:
            return library_enter_entry(s.skipped_com, argument.c_str() + 1, 1) != 0
                       ? InfoResult::done
                       : InfoResult::no_memory;
        case Entry::delimiter_command:
            return library_enter_entry(s.delimiter_com, argument.c_str() + 1, 1) != 0
                       ? InfoResult::done
                       : InfoResult::no_memory;
        case Entry::skipped_environment:
            return library_enter_entry(s.skipped_env, argument.c_str(), 1) != 0
                       ? InfoResult::done
                       : InfoResult::no_memory;
        case Entry::capital:
            return library_enter_entry(s.weird_capital, argument.c_str(), 1) != 0
                       ? InfoResult::done
                       : InfoResult::no_memory;
        case Entry::punctuation:
            set_characters(s.punctuation_chars, arg);
            make_members(s.punctuation_members, s.punctuation_chars);
            return InfoResult::done;
        case Entry::sentenceend:
            set_characters(s.sentenceend_chars, arg);
            make_members(s.sentenceend_members, s.sentenceend_chars);
            return InfoResult::done;
        case Entry::no_effect: return InfoResult::done;
        case Entry::capsmall: {
            const int capital = static_cast<unsigned char>(arg[0]);
            const int small = arg.size() > 1 ? static_cast<unsigned char>(arg[1]) : 0;
            if (dictionary_enter_entry(s.capsmall_dic, capital, small) == 0)
                return InfoResult::no_memory;
            s.small_letter[static_cast<std::size_t>(capital)] = static_cast<unsigned char>(small);
            return InfoResult::done;
        }
    }
    return InfoResult::done;
}

// The layer's tables are made with its first keyword.
InfoResult apply_latex_entry(Scanner& s, LatexKeyword keyword, const std::string& name,
                             const std::string& argument) {
    if (!s.latex.on && !latex_create(s)) return InfoResult::no_memory;
    switch (latex_apply_entry(s, keyword, name, argument)) {
        case LatexEntry::done: return InfoResult::done;
        case LatexEntry::invalid: return InfoResult::invalid;
        case LatexEntry::no_memory: return InfoResult::no_memory;
    }
    return InfoResult::no_memory;
}

InfoResult apply_language_entry(Scanner& s, LanguageKeyword keyword, const std::string& name,
                                const std::string& argument) {
    switch (language_apply_entry(s, keyword, name, argument)) {
        case LanguageEntryResult::done: return InfoResult::done;
        case LanguageEntryResult::invalid: return InfoResult::invalid;
        case LanguageEntryResult::no_memory: return InfoResult::no_memory;
    }
    return InfoResult::no_memory;
}

InfoResult read_entries(Scanner& s, InfoReader& r) {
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
        LatexKeyword latex_keyword{};
        LanguageKeyword language_keyword{};
        const bool latex = k == nullptr && latex_keyword_of(keyword, &latex_keyword);
        const bool language =
            k == nullptr && !latex && language_keyword_of(keyword, &language_keyword);
        if (k == nullptr && !latex && !language) {
            say(Message::invalid_command, keyword.c_str());
            return InfoResult::invalid;
        }
        // A keyword that the end of the file leaves without its argument does nothing.
        if (!read_word(r, argument)) return InfoResult::done;
        if (argument.empty()) continue;  // a word that began with a NUL byte names nothing
        const InfoResult result =
            k != nullptr ? apply_entry(s, r, *k, keyword, argument)
            : latex      ? apply_latex_entry(s, latex_keyword, keyword, argument)
                         : apply_language_entry(s, language_keyword, keyword, argument);
        if (result != InfoResult::done) return result;
    }
    return InfoResult::done;
}

InfoResult read_info(Scanner& s, std::FILE* info) {
    InfoReader r{.stream = info, .ended = false, .after_word = EOF, .too_long = false};
    try {
        const InfoResult result = read_entries(s, r);
        return r.too_long ? InfoResult::too_long : result;
    } catch (const std::bad_alloc&) {
        return InfoResult::no_memory;
    }
}

// A definition's expansions by parameter character, carved from active_heap.
const ExpansionTable* make_table(Scanner& s, const ActiveDef* def) {
    auto* table = static_cast<ExpansionTable*>(
        heap_allocate(s.active_heap, static_cast<std::int32_t>(sizeof(ExpansionTable))));
    if (table == nullptr) return nullptr;
    table->fill(nullptr);
    for (std::int32_t i = 0; i < def->count; ++i) {
        const Expansion*& slot = (*table)[def->expansions[i].parameter];
        if (slot == nullptr) slot = &def->expansions[i];
    }
    return table;
}

// Only the newest definition of each active character is ever found, so only those get a
// table.
InfoResult make_tables(Scanner& s) {
    if (s.latex.on && latex_prepare(s) != LatexEntry::done) return InfoResult::no_memory;
    s.active_expansions.fill(nullptr);
    for (const ActiveDef* def = s.active_defs; def != nullptr; def = def->next) {
        const ExpansionTable*& table = s.active_expansions[def->character];
        if (table != nullptr) continue;
        table = make_table(s, def);
        if (table == nullptr) return InfoResult::no_memory;
    }
    s.escape_expansions = make_table(s, s.escape_def);
    return s.escape_expansions == nullptr ? InfoResult::no_memory : InfoResult::done;
}

}  // namespace

void init_parser(Scanner& s, std::FILE* info, std::FILE* text, std::FILE* report) {
    if (parser_init(s, info, text, report) == 0) std::exit(Status::info_file_error);
}

Scanner* scanner_create() {
    void* memory = heap_obtain(sizeof(Scanner));
    if (memory == nullptr) return nullptr;
    // Zero everywhere: a scanner not yet set up holds no tables, and exit_parser releases none.
    std::memset(memory, 0, sizeof(Scanner));
    return static_cast<Scanner*>(memory);
}

void scanner_delete(Scanner* s) {
    if (s == nullptr) return;
    exit_parser(*s);
    heap_release(s);
}

// The one place where a scanner's state is made: every field starts afresh, whatever an
// earlier text left in it.
int parser_init(Scanner& s, std::FILE* info, std::FILE* text, std::FILE* report) {
    exit_parser(s);
    std::memset(&s, 0, sizeof s);
    s.outputfile = report;
    s.report = &s.own_report;
    s.source = text;
    s.zeilennummer = 1;
    s.punctuation_check = 1;

    std::memcpy(s.default_text.data(), "\\-@", 4);
    s.default_expansion.parameter = '-';
    s.default_expansion.text = s.default_text.data();
    s.escape_default.def.next = nullptr;
    s.escape_default.def.character = 0;
    s.escape_default.def.count = 1;
    s.escape_default.def.expansions = s.escape_default.room;
    s.escape_default.room[0] = s.default_expansion;

    s.skipped_env = library_create(table_block);
    s.skipped_com = library_create(table_block);
    s.delimiter_com = library_create(table_block);
    s.weird_capital = library_create(table_block);
    s.capsmall_dic = dictionary_create(table_block);
    s.active_heap = heap_create(table_block);

    s.escape_def = &s.escape_default.def;
    s.active_defs = nullptr;
    set_default_catcodes(s);
    std::memcpy(s.punctuation_chars.data(), default_punctuation, sizeof default_punctuation);
    std::memcpy(s.sentenceend_chars.data(), default_sentenceend, sizeof default_sentenceend);
    make_members(s.punctuation_members, s.punctuation_chars);
    make_members(s.sentenceend_members, s.sentenceend_chars);

    const bool tables = s.skipped_env != nullptr && s.skipped_com != nullptr &&
                        s.delimiter_com != nullptr && s.weird_capital != nullptr &&
                        s.capsmall_dic != nullptr && s.active_heap != nullptr;
    InfoResult result = tables ? read_info(s, info) : InfoResult::no_memory;
    if (result == InfoResult::done) result = make_tables(s);
    make_lower_table(s);
    if (result != InfoResult::done) {
        if (result == InfoResult::no_memory) say(Message::info_no_memory);
        if (result == InfoResult::too_long) say(Message::info_word_too_long, longest_word);
        exit_parser(s);
        return 0;
    }

    prepare_commands(s);
    make_mark_sets(s);
    s.words_may_hold_nul = control_characters_reach_words(s);
    consume(s);
    reset_stack(s);
    return 1;
}

void exit_parser(Scanner& s) {
    library_delete(s.skipped_com);
    library_delete(s.skipped_env);
    library_delete(s.delimiter_com);
    library_delete(s.weird_capital);
    dictionary_delete(s.capsmall_dic);
    if (s.latex.on) latex_release(s);
    heap_delete(s.active_heap);
    s.skipped_com = s.skipped_env = s.delimiter_com = s.weird_capital = nullptr;
    s.capsmall_dic = nullptr;
    s.active_heap = nullptr;
    s.latex.on = false;
}

}  // namespace spelvane
