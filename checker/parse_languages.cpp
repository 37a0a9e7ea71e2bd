// The languages layer at work: its keywords of the info file, the language switches of babel
// and polyglossia (the main language, \selectlanguage, \foreignlanguage, otherlanguage, the
// environments and \text commands named after a language, \foreignquote), the report line of a
// language without word lists, babel's quote shorthand, and letters as editors write them:
// a combining accent after its letter, the typographic apostrophe inside a word.
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "letters.h"
#include "parse_internal.h"
#include "report.h"

namespace spelvane {

namespace {

struct KeywordName {
    std::string_view name;
    LanguageKeyword keyword;
};

constexpr KeywordName keywords[] = {
    {"default_language", LanguageKeyword::default_language},
    {"language", LanguageKeyword::language},
    {"language_list", LanguageKeyword::language_list},
    {"language_dictionary", LanguageKeyword::language_dictionary},
    {"compounds", LanguageKeyword::compounds},
    {"derivation_prefix", LanguageKeyword::derivation_prefix},
    {"derivation_suffix", LanguageKeyword::derivation_suffix},
    {"derivation_letters", LanguageKeyword::derivation_letters},
    {"readable_words", LanguageKeyword::readable_words},
    {"combining_accents", LanguageKeyword::combining_accents},
    {"typographic_apostrophe", LanguageKeyword::typographic_apostrophe},
    {"babel_shorthand", LanguageKeyword::babel_shorthand},
    {"unlisted_scripts", LanguageKeyword::unlisted_scripts},
    {"guess_language", LanguageKeyword::guess_language},
};

// The names of babel's and polyglossia's languages, with the set each belongs to: the names of
// one set share its word lists.
struct LanguageName {
    std::string_view name;
    std::string_view group;
};

constexpr LanguageName language_names[] = {
    {"english", "english"},
    {"american", "english"},
    {"british", "english"},
    {"UKenglish", "english"},
    {"USenglish", "english"},
    {"canadian", "english"},
    {"australian", "english"},
    {"newzealand", "english"},
    {"german", "german"},
    {"ngerman", "german"},
    {"austrian", "german"},
    {"naustrian", "german"},
    {"swissgerman", "german"},
    {"nswissgerman", "german"},
    {"french", "french"},
    {"francais", "french"},
    {"acadian", "french"},
    {"canadien", "french"},
    {"spanish", "spanish"},
    {"italian", "italian"},
    {"portuguese", "portuguese"},
    {"portuges", "portuguese"},
    {"brazil", "portuguese"},
    {"brazilian", "portuguese"},
    {"dutch", "dutch"},
    {"danish", "danish"},
    {"swedish", "swedish"},
    {"norsk", "norwegian"},
    {"nynorsk", "norwegian"},
    {"norwegian", "norwegian"},
    {"finnish", "finnish"},
    {"polish", "polish"},
    {"czech", "czech"},
    {"slovak", "slovak"},
    {"slovene", "slovenian"},
    {"slovenian", "slovenian"},
    {"croatian", "croatian"},
    {"serbian", "serbian"},
    {"russian", "russian"},
    {"ukrainian", "ukrainian"},
    {"bulgarian", "bulgarian"},
    {"greek", "greek"},
    {"latin", "latin"},
    {"hungarian", "hungarian"},
    {"magyar", "hungarian"},
    {"romanian", "romanian"},
    {"turkish", "turkish"},
    {"catalan", "catalan"},
    {"basque", "basque"},
    {"galician", "galician"},
    {"estonian", "estonian"},
    {"latvian", "latvian"},
    {"lithuanian", "lithuanian"},
    {"icelandic", "icelandic"},
    {"irish", "irish"},
    {"welsh", "welsh"},
    {"scottish", "scottish"},
    {"esperanto", "esperanto"},
    {"interlingua", "interlingua"},
    {"afrikaans", "afrikaans"},
    {"albanian", "albanian"},
    {"hebrew", "hebrew"},
    {"arabic", "arabic"},
    {"hindi", "hindi"},
    {"chinese", "chinese"},
    {"japanese", "japanese"},
    {"korean", "korean"},
    {"vietnamese", "vietnamese"},
    {"thai", "thai"},
    {"indonesian", "indonesian"},
    {"malay", "malay"},
};

// A name's length, first and last byte in one number: every environment of the text is
// asked about, and most names are told apart by it without a comparison of their bytes.
constexpr std::uint32_t fingerprint(std::string_view name) {
    if (name.empty()) return 0;
    return static_cast<std::uint32_t>(std::min<std::size_t>(name.size(), 0xffff)) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name.front())) << 8 |
           static_cast<unsigned char>(name.back());
}

constexpr auto language_prints = [] {
    std::array<std::uint32_t, std::size(language_names)> prints{};
    for (std::size_t i = 0; i < prints.size(); ++i) prints[i] = fingerprint(language_names[i].name);
    return prints;
}();

// The fingerprints of the names in 4096 bits: most names of the text (environments) are no
// language, and a look at one bit tells.
constexpr std::uint32_t bloom_bit(std::uint32_t print) { return (print * 0x9e3779b1u) >> 20; }
constexpr auto language_bloom = [] {
    std::array<std::uint64_t, 64> bits{};
    for (const std::uint32_t print : language_prints)
        bits[bloom_bit(print) / 64] |= std::uint64_t{1} << (bloom_bit(print) % 64);
    return bits;
}();

const LanguageName* name_entry(std::string_view name) {
    const std::uint32_t print = fingerprint(name);
    if (((language_bloom[bloom_bit(print) / 64] >> (bloom_bit(print) % 64)) & 1) == 0)
        return nullptr;
    for (std::size_t i = 0; i < language_prints.size(); ++i)
        if (language_prints[i] == print && language_names[i].name == name)
            return &language_names[i];
    return nullptr;
}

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

LanguageEntryResult bad_entry(const std::string& keyword, const std::string& argument) {
    say(Message::invalid_entry, keyword.c_str(), argument.c_str());
    return LanguageEntryResult::invalid;
}

// A prefix or a suffix of the section's language, kept in the heap with the others.
LanguageEntryResult add_affix(Scanner& s, std::array<const char*, most_affixes>& affixes,
                              std::int32_t& count, const std::string& keyword,
                              const std::string& argument) {
    if (derivations_valid_affix(argument) == 0 || count == most_affixes)
        return bad_entry(keyword, argument);
    const char* copy = copy_to_heap(s, argument);
    if (copy == nullptr) return LanguageEntryResult::no_memory;
    affixes[static_cast<std::size_t>(count++)] = copy;
    return LanguageEntryResult::done;
}

// A number of 1 to 1000, as compounds and derivation_letters take it; 0 when it is none.
std::int32_t letters_argument(const std::string& argument) {
    std::int32_t n = 0;
    for (const char c : argument) {
        if (c < '0' || c > '9' || n > 1000) return 0;
        n = n * 10 + (c - '0');
    }
    return n <= 1000 ? n : 0;
}

LanguageEntryResult set_switch(bool& setting, std::string_view on, std::string_view off,
                               const std::string& keyword, const std::string& argument) {
    if (argument == on) {
        setting = true;
    } else if (argument == off) {
        setting = false;
    } else {
        return bad_entry(keyword, argument);
    }
    return LanguageEntryResult::done;
}

// The index of the language of the group, or -1 when no entry names it.
std::int32_t declared_index(const LanguageState& l, std::string_view group) {
    for (std::int32_t i = 0; i < l.language_count; ++i) {
        const char* g = l.languages[static_cast<std::size_t>(i)].group;
        if (g != nullptr && group == g) return i;
    }
    return -1;
}

// A name as the document gives it: letters only; anything else (a command) names no language.
bool is_language_name(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

// A language the text may name in a command or an environment of its own (\textenglish).
bool names_a_language(const LanguageState& l, std::string_view name) {
    return name_entry(name) != nullptr || declared_index(l, name) >= 0;
}

// The language of a name of the text: its entry, the default language (also for any name when
// the info file names no default language), or none.
std::uint8_t language_index(const LanguageState& l, std::string_view name) {
    const std::int32_t i = declared_index(l, language_group_of(name));
    if (i >= 0) return static_cast<std::uint8_t>(i);
    return l.default_named ? unlisted_language : 0;
}

bool is_german(const LanguageState& l, std::uint8_t language) {
    if (language == unlisted_language) return false;
    if (language == 0 && !l.default_named) return true;
    const char* group = l.languages[language].group;
    return group != nullptr && std::strcmp(group, "german") == 0;
}

// The language now in force: the top entry's, or the main language.
void settle(Scanner& s) {
    LanguageState& l = s.languages;
    if (l.count > 0) {
        const LanguageEntry& top = l.stack[static_cast<std::size_t>(l.count - 1)];
        l.current = top.language;
        l.depth = top.depth;
    } else {
        l.current = l.main;
        l.depth = 0;
    }
    // A word not begun yet takes the new language.
    if (s.write_pos == word_start) l.word = l.current;
}

// The first region of a language without lists gives one report line for each name.
void report_unlisted(Scanner& s, std::string_view name, std::int64_t line, std::int64_t column) {
    LanguageState& l = s.languages;
    for (std::int32_t i = 0; i < l.reported_count; ++i)
        if (name == l.reported[static_cast<std::size_t>(i)].data()) return;
    // Beyond the table's names no more lines: a text that names ever new languages would
    // otherwise get a line for every region.
    if (l.reported_count == static_cast<std::int32_t>(l.reported.size())) return;
    auto& slot = l.reported[static_cast<std::size_t>(l.reported_count++)];
    const std::size_t n = std::min(name.size(), slot.size() - 1);
    std::memcpy(slot.data(), name.data(), n);
    slot[n] = '\0';
    const std::string shown(name);
    report_line(*s.report, s.outputfile, line, column, message_text(Message::no_word_lists),
                shown.c_str());
}

// A language switched on until its group (at `depth`) closes, or until its \end.
void switch_to(Scanner& s, std::string_view name, bool environment, std::int32_t depth) {
    LanguageState& l = s.languages;
    const std::uint8_t language = is_language_name(name) ? language_index(l, name) : l.current;
    LanguageEntry* top = l.count > 0 ? &l.stack[static_cast<std::size_t>(l.count - 1)] : nullptr;
    if (!environment && top != nullptr && !top->environment && top->depth == depth) {
        top->language = language;  // \selectlanguage again in the same group
    } else if (l.count < static_cast<std::int32_t>(l.stack.size())) {
        l.stack[static_cast<std::size_t>(l.count++)] = {
            .language = language, .environment = environment, .depth = depth};
    } else if (environment) {
        ++l.lost_environments;  // its \end ends nothing
    }
    settle(s);
    if (language == unlisted_language) report_unlisted(s, name, l.line, l.column);
}

void set_main(Scanner& s, std::string_view name) {
    LanguageState& l = s.languages;
    if (!is_language_name(name)) return;
    l.main = language_index(l, name);
    settle(s);
    if (l.main == unlisted_language) report_unlisted(s, name, l.line, l.column);
}

// Blanks and at most one line end before an argument.
void skip_blanks(Scanner& s) {
    bool line_end = false;
    for (;;) {
        if (current_is(s, Catcode::space)) {
            consume(s);
        } else if (current_is(s, Catcode::endofline) && !line_end) {
            line_end = true;
            consume(s);
        } else {
            return;
        }
    }
}

// Optional arguments "[...]" are passed over, up to the end of their line.
void skip_optionals(Scanner& s) {
    for (;;) {
        skip_blanks(s);
        if (s.actualtoken.character != '[' || !current_is(s, Catcode::other)) return;
        while (s.actualtoken.character != ']' || !current_is(s, Catcode::other)) {
            if (current_is(s, Catcode::end_of_file) || current_is(s, Catcode::endofline)) return;
            consume(s);
        }
        consume(s);
    }
}

// A brace group read as a name: its characters up to the closing brace on its line, the first
// language_name_size - 1 of them kept. False when no group follows.
bool read_group_name(Scanner& s, std::array<char, language_name_size>& name, bool* whole) {
    name[0] = '\0';
    *whole = true;
    skip_blanks(s);
    if (!current_is(s, Catcode::begingroup)) return false;
    consume(s);
    std::size_t n = 0;
    while (!current_is(s, Catcode::endgroup)) {
        if (current_is(s, Catcode::end_of_file) || current_is(s, Catcode::endofline)) {
            *whole = false;
            break;
        }
        if (n + 1 < name.size()) {
            name[n++] = static_cast<char>(s.actualtoken.character);
        } else {
            *whole = false;
        }
        consume(s);
    }
    name[n] = '\0';
    if (current_is(s, Catcode::endgroup)) consume(s);
    return true;
}

// The text argument of a command in its language: a group of its own, which ends the language.
void text_in(Scanner& s, std::string_view name) {
    skip_blanks(s);
    if (!current_is(s, Catcode::begingroup)) return;
    push(s, Mode::text_mode);
    consume(s);
    switch_to(s, name, false, s.mode);
}

// The bytes from the current token on, as far as `bytes` holds them, for a look that
// consumes nothing.
std::size_t look_ahead(Scanner& s, std::array<char, 512>& bytes) {
    if (current_is(s, Catcode::end_of_file)) return 0;
    bytes[0] = static_cast<char>(s.actualtoken.character);
    // The reader reads on as far as the look reaches (or the text goes); the bytes are then
    // taken from its buffer at once.
    peek_byte(s, bytes.size() - 2);
    const std::size_t n = std::min(bytes.size() - 1, s.text_end - s.text_pos);
    std::memcpy(bytes.data() + 1, s.text_buffer.data() + s.text_pos, n);
    return n + 1;
}

// "[options]{names}" at the start of the text, blanks before each; the parts without brackets.
void options_and_names(std::string_view text, std::string_view* options, std::string_view* names) {
    *options = {};
    *names = {};
    std::size_t i = text.find_first_not_of(" \t\n");
    if (i == std::string_view::npos) return;
    if (text[i] == '[') {
        const std::size_t close = text.find(']', i);
        if (close == std::string_view::npos) return;
        *options = text.substr(i + 1, close - i - 1);
        i = text.find_first_not_of(" \t\n", close + 1);
        if (i == std::string_view::npos) return;
    }
    if (text[i] != '{') return;
    const std::size_t close = text.find('}', i);
    if (close != std::string_view::npos) *names = text.substr(i + 1, close - i - 1);
}

std::string_view trimmed(std::string_view part) {
    const std::size_t first = part.find_first_not_of(" \t\n%");
    if (first == std::string_view::npos) return {};
    const std::size_t last = part.find_last_not_of(" \t\n");
    return part.substr(first, last - first + 1);
}

// Calls `each` with every comma-separated part, blanks taken off.
template <class Each>
void for_each_part(std::string_view list, Each each) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        each(trimmed(list.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
}

// babel's main language: a main= option, else the last language among the options of the
// class and of the package.
void take_babel_options(Scanner& s, std::string_view options) {
    LanguageState& l = s.languages;
    std::string last(l.class_language.data());
    std::string main_option;
    bool german = false;
    const auto look = [&](std::string_view part) {
        if (part.substr(0, 5) == "main=") {
            main_option = std::string(trimmed(part.substr(5)));
            part = main_option;
        } else if (!names_a_language(l, part)) {
            return;
        } else {
            last = std::string(part);
        }
        if (language_group_of(part) == "german") german = true;
    };
    if (l.class_german) german = true;
    for_each_part(options, look);
    l.babel_german = german;
    const std::string& chosen = main_option.empty() ? last : main_option;
    if (!chosen.empty()) set_main(s, chosen);
}

// The combining marks U+0300 to U+0328 that put an accent of the checker's forms on a letter:
// the character of the accent in its command form.
char accent_of_mark(char32_t mark) {
    switch (mark) {
        case 0x300: return '`';
        case 0x301: return '\'';
        case 0x302: return '^';
        case 0x303: return '~';
        case 0x304: return '=';
        case 0x306: return 'u';
        case 0x307: return '.';
        case 0x308: return '"';
        case 0x30A: return 'r';
        case 0x30B: return 'H';
        case 0x30C: return 'v';
        case 0x327: return 'c';
        case 0x328: return 'k';
        default: return '\0';
    }
}

// The command form of the letter with the accent, or null: \"u@ for u and a diaeresis, \c@c
// for c and a cedilla, \AA@ for A and a ring.
const char* composed(char letter, char32_t mark) {
    const char accent = accent_of_mark(mark);
    if (accent == '\0') return nullptr;
    for (char32_t code = 0xC0; code < 0x180; ++code) {
        const LetterForm* form = letters_form(code);
        if (form == nullptr || form->kind != LetterKind::letter || form->text == nullptr) continue;
        const std::string_view t = form->text;
        if (t.size() != 4 || t[0] != '\\') continue;
        if (t[3] == '@' && t[1] == accent && t[2] == letter) return form->text;
        if (t[2] == '@' && t[1] == accent && t[3] == letter) return form->text;
        if (accent == 'r' && t[3] == '@' && t[1] == letter && t[2] == letter &&
            (letter == 'A' || letter == 'a'))
            return form->text;
    }
    return nullptr;
}

bool is_ascii_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The letters after a letter of the layer's own are taken here, so that text mode does not
// begin the word's column again at them: the word keeps the column of its first letter.
void take_rest_of_letters(Scanner& s) {
    while (current_is(s, Catcode::letter)) {
        append(s, s.actualtoken.character);
        ++s.letter_count;
        consume(s);
        if (s.latex.on) latex_after_letters(s);
    }
}

// A combining mark after a letter of the word takes the letter's place with the accented one;
// a mark that puts no accent of the forms on it is dropped.
bool combine(Scanner& s, unsigned char lead, Step* step) {
    const int second = peek_byte(s, 0);
    if (second < 0x80 || second > 0xBF) return false;
    const char32_t mark = static_cast<char32_t>((lead & 0x1F) << 6 | (second & 0x3F));
    if (mark < 0x300 || mark > 0x36F) return false;
    const char* form = nullptr;
    if (s.write_pos > word_start) {
        const char letter = s.wortbuffer[static_cast<std::size_t>(s.write_pos - 1)];
        // A letter of a command form (\v@c) takes no further accent.
        const bool in_form = s.write_pos - 1 > word_start &&
                             (s.wortbuffer[static_cast<std::size_t>(s.write_pos - 2)] == '@' ||
                              s.wortbuffer[static_cast<std::size_t>(s.write_pos - 2)] == '\\');
        if (is_ascii_letter(static_cast<unsigned char>(letter)) && !in_form)
            form = composed(letter, mark);
    }
    consume(s);
    consume(s);
    if (form != nullptr) {
        --s.write_pos;
        append_text(s, form);
    }
    take_rest_of_letters(s);
    *step = Step::again;
    return true;
}

// The typographic apostrophe U+2019 between two letters, where ' is an inner letter: the
// word goes on with '.
bool apostrophe(Scanner& s, Step* step) {
    if (!s.latex.on || !s.latex.inner_letter_members['\''] || s.write_pos <= word_start)
        return false;
    if (peek_byte(s, 0) != 0x80 || peek_byte(s, 1) != 0x99) return false;
    const auto before =
        static_cast<unsigned char>(s.wortbuffer[static_cast<std::size_t>(s.write_pos - 1)]);
    if (!is_ascii_letter(before) && before != '@') return false;
    const int after = peek_byte(s, 2);
    // A letter, or the first byte of a UTF-8 letter of Latin-1 or Latin Extended-A.
    if (after < 0 || !(s.catcodes[static_cast<std::size_t>(after)].catcode == Catcode::letter ||
                       (after >= 0xC3 && after <= 0xC5)))
        return false;
    consume(s);
    consume(s);
    consume(s);
    append(s, '\'');
    take_rest_of_letters(s);
    *step = Step::again;
    return true;
}

// A UTF-8 letter from U+0180 on (IPA, Greek, Cyrillic, the scripts of Asia), but for the
// punctuation of U+2000 to U+2FFF: it stays in the word as it is, and the word is not
// checked, as no word list holds its letters. Bytes that are no such sequence are left to the
// info file's definitions (ISO-8859-1 letters).
bool unlisted_script(Scanner& s, unsigned char lead, Step* step) {
    const std::size_t length = lead >= 0xC6 && lead <= 0xDF                   ? 2
                               : lead >= 0xE0 && lead <= 0xEF && lead != 0xE2 ? 3
                                                                              : 0;
    if (length == 0) return false;
    for (std::size_t i = 0; i + 1 < length; ++i) {
        const int c = peek_byte(s, i);
        if (c < 0x80 || c > 0xBF) return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        append(s, s.actualtoken.character);
        consume(s);
    }
    ++s.letter_count;
    s.languages.word = unlisted_language;
    *step = Step::again;
    return true;
}

}  // namespace

std::string_view language_group_of(std::string_view name) {
    const LanguageName* n = name_entry(name);
    return n != nullptr ? n->group : name;
}

bool language_keyword_of(std::string_view word, LanguageKeyword* keyword) {
    for (const KeywordName& k : keywords) {
        if (k.name == word) {
            *keyword = k.keyword;
            return true;
        }
    }
    return false;
}

LanguageEntryResult language_apply_entry(Scanner& s, LanguageKeyword k, const std::string& keyword,
                                         const std::string& argument) {
    LanguageState& l = s.languages;
    if (!l.on) {
        l.on = true;
        l.language_count = 1;
    }
    DeclaredLanguage& section = l.languages[static_cast<std::size_t>(l.section)];
    switch (k) {
        case LanguageKeyword::default_language: {
            if (!is_language_name(argument)) return bad_entry(keyword, argument);
            const char* group = copy_to_heap(s, language_group_of(argument));
            if (group == nullptr) return LanguageEntryResult::no_memory;
            l.languages[0].group = group;
            l.default_named = true;
            l.switching = true;
            l.section = 0;
            return LanguageEntryResult::done;
        }
        case LanguageKeyword::language: {
            if (!is_language_name(argument)) return bad_entry(keyword, argument);
            l.switching = true;
            const std::string_view group = language_group_of(argument);
            if (const std::int32_t i = declared_index(l, group); i >= 0) {
                l.section = i;
                return LanguageEntryResult::done;
            }
            if (l.language_count == most_languages) return bad_entry(keyword, argument);
            const char* copy = copy_to_heap(s, group);
            if (copy == nullptr) return LanguageEntryResult::no_memory;
            l.section = l.language_count++;
            l.languages[static_cast<std::size_t>(l.section)].group = copy;
            return LanguageEntryResult::done;
        }
        case LanguageKeyword::language_list: {
            if (section.list_count == most_language_lists) return bad_entry(keyword, argument);
            const char* copy = copy_to_heap(s, argument);
            if (copy == nullptr) return LanguageEntryResult::no_memory;
            section.lists[static_cast<std::size_t>(section.list_count++)] = copy;
            return LanguageEntryResult::done;
        }
        case LanguageKeyword::language_dictionary:
            section.dictionary = copy_to_heap(s, argument);
            return section.dictionary != nullptr ? LanguageEntryResult::done
                                                 : LanguageEntryResult::no_memory;
        case LanguageKeyword::compounds: {
            std::int32_t n = 0;
            for (const char c : argument) {
                if (c < '0' || c > '9' || n > 1000) return bad_entry(keyword, argument);
                n = n * 10 + (c - '0');
            }
            if (n < 1) return bad_entry(keyword, argument);
            section.compounds = n;
            return LanguageEntryResult::done;
        }
        case LanguageKeyword::derivation_prefix:
            return add_affix(s, section.derivations.prefixes, section.derivations.prefix_count,
                             keyword, argument);
        case LanguageKeyword::derivation_suffix:
            return add_affix(s, section.derivations.suffixes, section.derivations.suffix_count,
                             keyword, argument);
        case LanguageKeyword::derivation_letters: {
            const std::int32_t n = letters_argument(argument);
            if (n < 1) return bad_entry(keyword, argument);
            section.derivations.letters = n;
            return LanguageEntryResult::done;
        }
        case LanguageKeyword::readable_words:
            return set_switch(l.readable, "utf-8", "command", keyword, argument);
        case LanguageKeyword::combining_accents:
            return set_switch(l.combining, "yes", "no", keyword, argument);
        case LanguageKeyword::typographic_apostrophe:
            return set_switch(l.apostrophe, "yes", "no", keyword, argument);
        case LanguageKeyword::unlisted_scripts:
            return set_switch(l.skip_scripts, "skipped", "checked", keyword, argument);
        case LanguageKeyword::guess_language:
            return set_switch(l.guessing, "paragraph", "off", keyword, argument);
        case LanguageKeyword::babel_shorthand:
            for (const char c : argument) l.shorthand_members[static_cast<unsigned char>(c)] = true;
            return LanguageEntryResult::done;
    }
    return LanguageEntryResult::done;
}

LanguageCommand language_command_of(const Scanner& s, const char* name) {
    const LanguageState& l = s.languages;
    if (!l.switching) return LanguageCommand::none;
    const std::string_view n = name;
    if (n == "selectlanguage") return LanguageCommand::select;
    if (n == "foreignlanguage") return LanguageCommand::foreign;
    if (n == "foreignquote" || n == "foreigntextquote" || n == "foreignblockquote")
        return LanguageCommand::quote;
    if (n == "setdefaultlanguage" || n == "setmainlanguage") return LanguageCommand::set_main;
    if (n == "usepackage") return LanguageCommand::uses_package;
    if (n == "documentclass") return LanguageCommand::document_class;
    if (n.size() > 4 && n.substr(0, 4) == "text" && names_a_language(l, n.substr(4)))
        return LanguageCommand::text_named;
    return LanguageCommand::none;
}

Step language_begin_command(Scanner& s, LanguageCommand command, const char* name) {
    LanguageState& l = s.languages;
    pop(s);  // escape_mode
    drop_escape(s);
    l.command = command;
    l.line = s.escape_line;
    l.column = s.escape_column;
    l.name[0] = '\0';
    if (command == LanguageCommand::text_named) {
        const std::string_view n = std::string_view(name).substr(4);
        const std::size_t length = std::min(n.size(), l.name.size() - 1);
        std::memcpy(l.name.data(), n.data(), length);
        l.name[length] = '\0';
    }
    push(s, Mode::language_mode);
    return end_word(s);
}

void language_look_at_options(Scanner& s, LanguageCommand command) {
    std::array<char, 512> bytes;
    const std::size_t n = look_ahead(s, bytes);
    std::string_view options;
    std::string_view names;
    options_and_names({bytes.data(), n}, &options, &names);
    LanguageState& l = s.languages;
    l.line = s.escape_line;
    l.column = s.escape_column;
    if (command == LanguageCommand::document_class) {
        for_each_part(options, [&l](std::string_view part) {
            if (language_group_of(part) == "german") l.class_german = true;
            if (names_a_language(l, part) && part.size() < l.class_language.size()) {
                std::memcpy(l.class_language.data(), part.data(), part.size());
                l.class_language[part.size()] = '\0';
            }
        });
        return;
    }
    bool babel = false;
    for_each_part(names, [&babel](std::string_view part) { babel = babel || part == "babel"; });
    if (babel) take_babel_options(s, options);
}

bool language_begin_environment(Scanner& s, bool starred, Step* step) {
    LanguageState& l = s.languages;
    if (!l.switching) return false;
    const std::string_view name = s.environment_name.data();
    LanguageCommand command = LanguageCommand::none;
    if (name == "otherlanguage") {
        command = LanguageCommand::begin_other;
    } else if (!starred && names_a_language(l, name)) {
        command = LanguageCommand::begin_named;
        const std::size_t length = std::min(name.size(), l.name.size() - 1);
        std::memcpy(l.name.data(), name.data(), length);
        l.name[length] = '\0';
    } else {
        return false;
    }
    drop_escape(s);
    l.command = command;
    l.line = s.environment_line;
    l.column = s.environment_column;
    push(s, Mode::language_mode);
    *step = end_word(s);
    return true;
}

bool language_end_environment(Scanner& s, Step* step) {
    LanguageState& l = s.languages;
    if (!l.switching || !current_is(s, Catcode::begingroup)) return false;
    std::array<char, language_name_size + 1> name{};
    std::size_t n = 0;
    for (;; ++n) {
        const int c = peek_byte(s, n);
        if (c == '}') break;
        if (c < 0 || n + 1 >= name.size()) return false;
        name[n] = static_cast<char>(c);
    }
    const std::string_view environment(name.data(), n);
    if (environment != "otherlanguage" && environment != "otherlanguage*" &&
        !names_a_language(l, environment))
        return false;
    for (std::size_t i = 0; i <= n + 1; ++i) consume(s);  // the braces and the name
    pop(s);                                               // end_mode
    drop_escape(s);
    l.command = LanguageCommand::end_named;
    push(s, Mode::language_mode);
    *step = end_word(s);
    return true;
}

Step run_language_mode(Scanner& s) {
    LanguageState& l = s.languages;
    pop(s);
    std::array<char, language_name_size> name;
    bool whole = true;
    switch (l.command) {
        case LanguageCommand::select:
            skip_optionals(s);
            if (read_group_name(s, name, &whole) && whole) switch_to(s, name.data(), false, s.mode);
            break;
        case LanguageCommand::foreign:
            skip_optionals(s);
            if (read_group_name(s, name, &whole)) text_in(s, whole ? name.data() : "");
            break;
        case LanguageCommand::quote:
            if (read_group_name(s, name, &whole)) {
                skip_optionals(s);
                text_in(s, whole ? name.data() : "");
            }
            break;
        case LanguageCommand::text_named:
            skip_optionals(s);
            text_in(s, l.name.data());
            break;
        case LanguageCommand::set_main:
            skip_optionals(s);
            if (read_group_name(s, name, &whole) && whole) set_main(s, name.data());
            break;
        case LanguageCommand::begin_other:
            if (read_group_name(s, name, &whole))
                switch_to(s, whole ? name.data() : "", true, s.mode);
            break;
        case LanguageCommand::begin_named:
            skip_optionals(s);
            switch_to(s, l.name.data(), true, s.mode);
            break;
        case LanguageCommand::end_named:
            if (l.lost_environments > 0) {
                --l.lost_environments;
            } else {
                // The groups inside the environment end with it.
                while (l.count > 0 && !l.stack[static_cast<std::size_t>(l.count - 1)].environment)
                    --l.count;
                if (l.count > 0) --l.count;
            }
            settle(s);
            break;
        case LanguageCommand::none:
        case LanguageCommand::uses_package:
        case LanguageCommand::document_class: break;
    }
    l.command = LanguageCommand::none;
    return Step::again;
}

void language_restore(Scanner& s) {
    LanguageState& l = s.languages;
    while (l.count > 0 && l.stack[static_cast<std::size_t>(l.count - 1)].depth > s.mode) --l.count;
    settle(s);
}

bool language_active(Scanner& s, unsigned char active, Step* step) {
    const LanguageState& l = s.languages;
    if (l.combining && (active == 0xCC || active == 0xCD)) return combine(s, active, step);
    if (l.apostrophe && active == 0xE2) return apostrophe(s, step);
    if (l.skip_scripts && active >= 0xC6) return unlisted_script(s, active, step);
    return false;
}

void language_note_hyphen(Scanner& s) {
    LanguageState& l = s.languages;
    if (l.word == unlisted_language || l.languages[l.word].derivations.prefix_count == 0) return;
    const int after = peek_byte(s, 0);
    l.before_hyphen =
        after >= 0 && s.catcodes[static_cast<std::size_t>(after)].catcode == Catcode::letter;
}

void language_continue(Scanner& to, const Scanner& from) {
    LanguageState& t = to.languages;
    const LanguageState& f = from.languages;
    if (!t.on || !f.on) return;
    t.main = t.current = t.word = f.current;
    t.babel_german = f.babel_german;
    t.class_german = f.class_german;
    t.reported = f.reported;
    t.reported_count = f.reported_count;
}

bool language_reports_parameter(const Scanner& s, unsigned char active) {
    const LanguageState& l = s.languages;
    if (!l.shorthand_members[active]) return true;
    return l.babel_german && (!l.switching || is_german(l, l.current));
}

}  // namespace spelvane
