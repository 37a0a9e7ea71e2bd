// The TeX scanner: the category table and the character classes, the info file reader, the
// character reader with its line and column counters, and next_word with its modes and its
// punctuation and capital-letter checks. Owns the scanner's tables from init to exit.
#include "parse.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace spelvane {

std::FILE* source = nullptr;
std::FILE* outputfile = nullptr;
std::array<CatcodeEntry, 256> catcodes{};
Token actualtoken{};
std::array<Mode, 100> mode_stack{};
std::int32_t mode = 1;
std::array<char, 1024> wortbuffer{};
std::int32_t zeilennummer = 1;
std::int32_t kolonnennummer = 0;
std::int32_t actkolnummer = 0;
std::int32_t zeilenoffset = 0;
Library* skipped_com = nullptr;
Library* delimiter_com = nullptr;
Library* skipped_env = nullptr;
Library* weird_capital = nullptr;
Dictionary* capsmall_dic = nullptr;
Heap* active_heap = nullptr;
ActiveDef* active_defs = nullptr;
ActiveDef* escape_def = nullptr;
std::array<char, 256> punctuation_chars{};
std::array<char, 256> sentenceend_chars{};
int punctuation_check = 1;

namespace {

static_assert(std::is_trivially_copyable_v<ActiveDef>);
static_assert(std::is_trivially_copyable_v<Expansion>);
static_assert(sizeof(ActiveDef) % alignof(Expansion) == 0);

constexpr std::int32_t word_start = 2;  // two bytes of guard room for drop_escape
constexpr std::int32_t max_word = 1021;
constexpr std::int32_t word_end = word_start + max_word;  // the terminator's place when full
constexpr std::size_t name_size = 256;
constexpr std::int32_t table_block = 500;
constexpr int ctrl_z = 26;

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

// The word being built in this call of next_word.
std::int32_t write_pos = word_start;
std::int32_t letter_count = 0;
int* sentence_flag = nullptr;

// What capsmall_dic gives for each code, 0 for no entry, and what tolower gives for each code.
// The map changes only while the info file is read, and the character classes run for every
// byte of every word.
std::array<unsigned char, 256> small_letter{};

constexpr std::array<unsigned char, 256> ascii_lower() {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<std::size_t>(c)] =
            static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c ^ 0x20 : c);
    return t;
}
std::array<unsigned char, 256> lower_table = ascii_lower();

void make_lower_table() {
    lower_table = ascii_lower();
    for (int c = 0; c < 256; ++c) {
        const auto i = static_cast<std::size_t>(c);
        if ((c < 'A' || c > 'Z') && small_letter[i] != 0) lower_table[i] = small_letter[i];
    }
}

// Read after "begin" and kept until the end of a skipped environment is found.
std::array<char, name_size> environment_name{};
std::array<char, name_size> end_name{};

// The character reader's own buffer over the text stream.
std::array<unsigned char, 65536> text_buffer;
std::size_t text_pos = 0;
std::size_t text_end = 0;
bool text_ended = false;
int text_read_error = 0;

enum class Step { again, word, end_of_text };

bool refill() {
    if (text_ended) return false;
    const std::size_t n = std::fread(text_buffer.data(), 1, text_buffer.size(), source);
    if (n == 0) {
        if (std::ferror(source) != 0) text_read_error = 1;
        text_ended = true;
        return false;
    }
    text_pos = 0;
    text_end = n;
    return true;
}

inline void read_token(Token& token) {
    for (;;) {
        if (text_pos == text_end && !refill()) {
            ++actkolnummer;
            token = catcodes[0];
            return;
        }
        const unsigned char c = text_buffer[text_pos++];
        ++actkolnummer;
        if (c == '\n') {
            actkolnummer = 0;
            ++zeilenoffset;
        }
        const CatcodeEntry& entry = catcodes[c];
        if (entry.catcode != Catcode::ignored) {
            token = entry;
            return;
        }
        // Ctrl-Z is always ignored: the info file ends at it, so no entry can name it.
        if (c == ctrl_z) {
            text_ended = true;
            text_pos = text_end = 0;
            token = catcodes[0];
            return;
        }
    }
}

inline void consume() { read_token(actualtoken); }

inline void fold() {
    zeilennummer += zeilenoffset;
    zeilenoffset = 0;
}

inline bool current_is(Catcode c) { return actualtoken.catcode == c; }

inline bool current_is_digit() {
    return actualtoken.character >= '0' && actualtoken.character <= '9';
}

inline void push(Mode m) {
    assert(mode < 99);
    ++mode;
    mode_stack[static_cast<std::size_t>(mode)] = m;
}

inline void pop() {
    assert(mode > 0);
    --mode;
}

inline void replace(Mode m) { mode_stack[static_cast<std::size_t>(mode)] = m; }

inline bool word_is_full() { return write_pos - word_start >= max_word; }

// Never writes past the last byte: what does not fit is cut, and the next iteration reports it.
inline void append(unsigned char c) {
    if (write_pos < word_end)
        wortbuffer[static_cast<std::size_t>(write_pos++)] = static_cast<char>(c);
}

void append_text(const char* text) {
    for (; *text != '\0' && write_pos < word_end; ++text)
        wortbuffer[static_cast<std::size_t>(write_pos++)] = *text;
}

inline void terminate_word() { wortbuffer[static_cast<std::size_t>(write_pos)] = '\0'; }

Step end_word() {
    terminate_word();
    if (letter_count > 1) return Step::word;
    write_pos = word_start;
    letter_count = 0;
    return Step::again;
}

void drop_escape() {
    --write_pos;
    terminate_word();
}

// Membership of the two character sets, made whenever a set is set: the checks run after
// every word.
using CharacterSet = std::array<bool, 256>;
CharacterSet punctuation_members{};
CharacterSet sentenceend_members{};

void make_members(CharacterSet& members, const std::array<char, 256>& set) {
    members.fill(false);
    for (const char* p = set.data(); *p != '\0'; ++p) members[static_cast<unsigned char>(*p)] = true;
    members[0] = false;  // the set's terminator is no member
}

inline bool is_one_of(const CharacterSet& members, unsigned char c) { return members[c]; }

const Expansion* expansion_for(const ActiveDef* def, unsigned char parameter) {
    for (std::int32_t i = 0; i < def->count; ++i)
        if (def->expansions[i].parameter == parameter) return &def->expansions[i];
    return nullptr;
}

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

// Reads a run of letters into the name; a name keeps its first 255 characters, the rest of
// the run is read and dropped.
void read_name(std::array<char, name_size>& name) {
    std::size_t n = 0;
    while (current_is(Catcode::letter)) {
        if (n < name_size - 1) name[n++] = static_cast<char>(actualtoken.character);
        consume();
    }
    name[n] = '\0';
}

Step punctuation_step() {
    const unsigned char mark = actualtoken.character;
    consume();
    if (current_is(Catcode::end_of_file)) return Step::end_of_text;
    if (is_one_of(sentenceend_members, mark) && !current_is_digit()) *sentence_flag = 1;
    const bool spaced = current_is(Catcode::space) || current_is(Catcode::endofline) ||
                        current_is_digit() || current_is(Catcode::alignmenttab) ||
                        current_is(Catcode::endgroup);
    if (!spaced)
        std::fprintf(outputfile, "%d:%d:missing space after %c\n", zeilennummer, actkolnummer,
                     mark);
    pop();
    return Step::again;
}

void check_extra_space() {
    if (punctuation_check != 0 && is_one_of(punctuation_members, actualtoken.character))
        std::fprintf(outputfile, "%d:%d:extra space before %c\n", zeilennummer, actkolnummer,
                     actualtoken.character);
}

// Ordinary text: letters build the word; the first non-letter decides what follows.
Step run_text_mode() {
    if (current_is(Catcode::letter)) kolonnennummer = actkolnummer;
    while (current_is(Catcode::letter)) {
        if (word_is_full()) {  // this letter begins the next word
            terminate_word();
            return Step::word;
        }
        // The run is taken straight from the reader's buffer, in locals that the stores into
        // the word cannot alias. A letter is never a newline or a Ctrl-Z, so each byte of the
        // run is one column and one copy of its table entry, as the reader would make it.
        char* const word = wortbuffer.data();
        std::int32_t pos = write_pos;
        std::int32_t count = letter_count;
        std::int32_t column = actkolnummer;
        std::size_t next = text_pos;
        const std::size_t end = text_end;
        unsigned char character = actualtoken.character;
        for (;;) {
            word[pos++] = static_cast<char>(character);
            ++count;
            if (pos >= word_end || next == end) break;
            const CatcodeEntry entry = catcodes[text_buffer[next]];
            if (entry.catcode != Catcode::letter) break;
            ++next;
            ++column;
            character = entry.character;
        }
        write_pos = pos;
        letter_count = count;
        actkolnummer = column;
        text_pos = next;
        consume();
    }
    switch (actualtoken.catcode) {
        case Catcode::escape:
            push(Mode::escape_mode);
            append(actualtoken.character);
            consume();
            return Step::again;
        case Catcode::begingroup:
            push(Mode::text_mode);
            consume();
            return Step::again;
        case Catcode::endgroup:
            pop();
            consume();
            return Step::again;
        case Catcode::mathshift: consume(); return Step::again;
        case Catcode::other:
        case Catcode::alignmenttab: push(Mode::other_mode); return end_word();
        case Catcode::endofline:
        case Catcode::space: push(Mode::space_mode); return end_word();
        case Catcode::active: push(Mode::active_mode); return Step::again;
        case Catcode::comment: push(Mode::comment_mode); return Step::again;
        case Catcode::end_of_file: return Step::end_of_text;
        case Catcode::letter:
        case Catcode::ignored: return Step::again;  // handled above; never read
    }
    return Step::again;
}

Step run_space_mode() {
    while (current_is(Catcode::space) || current_is(Catcode::endofline)) consume();
    if (current_is(Catcode::end_of_file)) return Step::end_of_text;
    fold();
    check_extra_space();
    pop();
    return Step::again;
}

Step run_other_mode() {
    if (punctuation_check == 0 || !is_one_of(punctuation_members, actualtoken.character)) {
        consume();
        pop();
        return Step::again;
    }
    return punctuation_step();
}

Step run_comment_mode() {
    while (!current_is(Catcode::endofline)) {
        if (current_is(Catcode::end_of_file)) return Step::end_of_text;
        consume();
    }
    // Another character made endofline ends the comment but is no line of the text.
    if (actualtoken.character == '\n') fold();
    pop();
    consume();
    return Step::again;
}

// The escape character after a "begin" or "end" stays in the word.
void enter_argument_mode(Mode m) {
    replace(m);
    if (current_is(Catcode::comment)) push(Mode::comment_mode);
}

Step read_command() {
    std::array<char, name_size> command_name;
    read_name(command_name);
    const char* name = command_name.data();
    if (std::strcmp(name, "begin") == 0) {
        enter_argument_mode(Mode::begin_mode);
        return Step::again;
    }
    if (std::strcmp(name, "end") == 0) {
        enter_argument_mode(Mode::end_mode);
        return Step::again;
    }
    if (library_find_entry(delimiter_com, name) != 0) {
        pop();
        drop_escape();
        return end_word();
    }
    if (library_find_entry(skipped_com, name) != 0) {
        replace(Mode::space_mode);
        drop_escape();
        return Step::again;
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
    const Expansion* expansion = expansion_for(escape_def, actualtoken.character);
    if (expansion == nullptr) return literal_pair();
    pop();
    consume();
    if (holds_inner_name(delimiter_com, expansion->text) != 0) {
        drop_escape();
        return end_word();
    }
    if (holds_inner_name(skipped_com, expansion->text) != 0) {
        drop_escape();
        return Step::again;
    }
    // The expansion takes the escape character's place; after an escape at the end of a line
    // that character went out with the word before, and the expansion begins the word.
    if (write_pos > word_start) --write_pos;
    append_text(expansion->text);
    ++letter_count;
    return Step::again;
}

// The escape character is the last character of the word; the token after it is current.
Step run_escape_mode() {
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
        replace(Mode::skipped_env_mode);
        return Step::again;
    }
    if (actualtoken.character == '*') consume();
    while (current_is(Catcode::endgroup)) consume();
    pop();
    return Step::again;
}

// Nothing is checked and nothing folded up to the matching end command.
Step run_skipped_env_mode() {
    while (!current_is(Catcode::escape)) {
        if (current_is(Catcode::end_of_file)) return Step::end_of_text;
        consume();
    }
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
    const ActiveDef* def = active_defs;
    while (def != nullptr && def->character != actualtoken.character) def = def->next;
    if (def == nullptr) {  // a control character made active: its token carries no character
        consume();
        return Step::again;
    }
    const unsigned char active = actualtoken.character;
    consume();
    const Expansion* expansion = expansion_for(def, actualtoken.character);
    const unsigned char parameter = actualtoken.character;
    consume();
    if (expansion == nullptr) {
        std::fprintf(outputfile, "%d:%d:active  %c with unknown parameter %c\n", zeilennummer,
                     actkolnummer, active, parameter);
        return Step::again;
    }
    if (holds_inner_name(delimiter_com, expansion->text) != 0) return end_word();
    if (holds_inner_name(skipped_com, expansion->text) != 0) return Step::again;
    append_text(expansion->text);
    ++letter_count;
    return Step::again;
}

Step dispatch() {
    switch (mode_stack[static_cast<std::size_t>(mode)]) {
        case Mode::text_mode: return run_text_mode();
        case Mode::escape_mode: return run_escape_mode();
        case Mode::begin_mode: return run_begin_mode();
        case Mode::space_mode: return run_space_mode();
        case Mode::other_mode: return run_other_mode();
        case Mode::skipped_env_mode: return run_skipped_env_mode();
        case Mode::comment_mode: return run_comment_mode();
        case Mode::active_mode: return run_active_mode();
        case Mode::end_mode: return run_end_mode();
    }
    return Step::again;
}

void reset_stack(const char* message) {
    fold();
    std::fprintf(outputfile, "%d:%d:%s\n", zeilennummer, kolonnennummer, message);
    mode = 1;
    mode_stack[1] = Mode::text_mode;
}

enum class InfoResult { done, invalid, no_memory };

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
        word.push_back(static_cast<char>(c));
        c = info_get(r);
    }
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
        if (keyword == "end_of_file") {
            read_word(r, argument);
            return InfoResult::done;
        }
        const Keyword* k = keyword_of(keyword);
        if (k == nullptr) {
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
    InfoReader r{info, false};
    try {
        return read_entries(r);
    } catch (const std::bad_alloc&) {
        return InfoResult::no_memory;
    }
}

void set_default_catcodes() {
    for (int c = 255; c >= 32; --c)
        catcodes[static_cast<std::size_t>(c)] = {Catcode::other, static_cast<unsigned char>(c)};
    for (std::size_t c = 1; c <= 31; ++c) catcodes[c] = {Catcode::ignored, 0};
    catcodes['\\'].catcode = Catcode::escape;
    catcodes['{'].catcode = Catcode::begingroup;
    catcodes['}'].catcode = Catcode::endgroup;
    catcodes['$'].catcode = Catcode::mathshift;
    catcodes['&'].catcode = Catcode::alignmenttab;
    catcodes['\n'] = {Catcode::endofline, '\n'};
    catcodes[' '].catcode = Catcode::space;
    catcodes['\t'].catcode = Catcode::space;
    catcodes['%'].catcode = Catcode::comment;
    for (std::size_t c = 'A'; c <= 'Z'; ++c) catcodes[c].catcode = Catcode::letter;
    for (std::size_t c = 'a'; c <= 'z'; ++c) catcodes[c].catcode = Catcode::letter;
    catcodes[0] = {Catcode::end_of_file, 0};
}

}  // namespace

int is_a_letter(int c) {
    return catcodes[static_cast<unsigned char>(c)].catcode == Catcode::letter ? 1 : 0;
}

int islower(int c) {
    c &= 0xff;
    return c >= 'a' && c <= 'z' && small_letter[static_cast<std::size_t>(c)] == 0 ? 1 : 0;
}

int isupper(int c) {
    c &= 0xff;
    return (c >= 'A' && c <= 'Z') || small_letter[static_cast<std::size_t>(c)] != 0 ? 1 : 0;
}

int tolower(int c) { return lower_table[static_cast<std::size_t>(c & 0xff)]; }

void init_parser(std::FILE* info, std::FILE* text, std::FILE* report) {
    outputfile = report;
    source = text;
    zeilennummer = 1;
    actkolnummer = 0;
    zeilenoffset = 0;
    kolonnennummer = 0;
    text_pos = text_end = 0;
    text_ended = false;
    text_read_error = 0;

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
    skipped_env = library_create(table_block);
    skipped_com = library_create(table_block);
    delimiter_com = library_create(table_block);
    weird_capital = library_create(table_block);
    capsmall_dic = dictionary_create(table_block);
    active_heap = heap_create(table_block);

    escape_def = &escape_default.def;
    active_defs = nullptr;
    small_letter.fill(0);
    set_default_catcodes();
    std::memcpy(punctuation_chars.data(), default_punctuation, sizeof default_punctuation);
    std::memcpy(sentenceend_chars.data(), default_sentenceend, sizeof default_sentenceend);
    make_members(punctuation_members, punctuation_chars);
    make_members(sentenceend_members, sentenceend_chars);

    const bool tables = skipped_env != nullptr && skipped_com != nullptr &&
                        delimiter_com != nullptr && weird_capital != nullptr &&
                        capsmall_dic != nullptr && active_heap != nullptr;
    const InfoResult result = tables ? read_info(info) : InfoResult::no_memory;
    make_lower_table();
    if (result != InfoResult::done) {
        if (result == InfoResult::no_memory)
            std::printf("\nOut of memory while reading the infofile\n");
        exit_parser();
        std::exit(1);
    }

    consume();
    mode = 1;
    mode_stack[1] = Mode::text_mode;
}

void exit_parser() {
    library_delete(skipped_com);
    library_delete(skipped_env);
    library_delete(delimiter_com);
    library_delete(weird_capital);
    dictionary_delete(capsmall_dic);
    heap_delete(active_heap);
}

int parser_read_error() { return text_read_error; }

Token* next_token(Token* token) {
    read_token(*token);
    return token;
}

char* next_word(int* new_sentence) {
    sentence_flag = new_sentence;
    letter_count = 0;
    write_pos = word_start;
    fold();
    for (;;) {
        if (write_pos < word_start) {
            write_pos = word_start;
            std::printf("%d:%d:wortunderflow\n", zeilennummer, kolonnennummer);
        }
        if (word_is_full()) {
            std::printf("%d:%d:wortoverflow\n", zeilennummer, kolonnennummer);
            wortbuffer[word_end] = '\0';
            return wortbuffer.data() + word_start;
        }
        if (mode == 0) reset_stack("stack underflow");
        if (mode == 99) reset_stack("stack overflow");
        switch (dispatch()) {
            case Step::again: break;
            case Step::word: return wortbuffer.data() + word_start;
            case Step::end_of_text: return nullptr;
        }
    }
}

int check_first_char(const char* word) {
    if (word == nullptr) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(word);
    for (;;) {
        while (*p != 0 && is_a_letter(*p) == 0 && *p != '\\') ++p;
        if (*p == 0) return 0;
        if (islower(*p) != 0) return 0;
        if (isupper(*p) != 0) return 1;
        const unsigned char* end = p;
        while (*end != 0 && *end != '@') ++end;
        if (*end == '@') ++end;
        std::array<char, name_size> piece;
        const auto length = std::min(static_cast<std::size_t>(end - p), name_size - 1);
        std::memcpy(piece.data(), p, length);
        piece[length] = '\0';
        if (library_find_entry(weird_capital, piece.data()) != 0) return 1;
        p = end;
    }
}

}  // namespace spelvane
