// The words of a project's .bib files: the reader of entries, @string, @comment and
// @preamble that hands out the texts of the fields whose words count, and the words of a TeX
// text with their form as the scanner hands them out with the shipped info files.
#include <algorithm>
#include <cstring>
#include <map>
#include <new>

#include "letters.h"
#include "project.h"

namespace spelvane {

namespace {

// A field text, a @string value included, holds at most this many bytes; the rest is cut.
constexpr std::size_t text_limit = 65536;

// The fields whose words count, in lower case.
constexpr std::string_view counted_fields[] = {
    "author",       "editor",       "title",           "subtitle",    "booktitle",
    "journal",      "journaltitle", "publisher",       "institution", "school",
    "organization", "address",      "location",        "series",      "maintitle",
    "booksubtitle", "eventtitle",   "journalsubtitle", "translator",
};
// Of them, the lists of names joined by "and".
constexpr std::string_view name_fields[] = {"author", "editor", "translator"};

bool space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool ascii_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
unsigned char lower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

template <std::size_t n>
bool one_of(std::string_view word, const std::string_view (&table)[n]) {
    for (const std::string_view entry : table)
        if (letters_same_folded(word, entry)) return true;
    return false;
}

// A character that may stand in a BibTeX name: an entry type, a field or a @string name.
bool name_character(unsigned char c) {
    return !space(c) && std::strchr("\"#%'(),={}@", c) == nullptr && c != 0;
}

struct Bib {
    std::string_view bytes;
    std::size_t at;
    std::int64_t line;                           // the line of `counted`
    std::size_t counted;                         // the bytes before it are counted into `line`
    std::string file;                            // the file's name, for the messages
    std::map<std::string, std::string> strings;  // @string names in lower case
    BibFieldSink sink;
    void* context;
    BibResult* result;
};

// The line ends are counted in one sweep over the bytes not counted yet.
std::int64_t line_at(Bib& b, std::size_t at) {
    const std::size_t to = std::min(at, b.bytes.size());
    if (b.counted < to) {
        b.line += std::count(b.bytes.data() + b.counted, b.bytes.data() + to, '\n');
        b.counted = to;
    }
    return b.line;
}

bool ended(const Bib& b) { return b.at >= b.bytes.size(); }
unsigned char current(const Bib& b) { return static_cast<unsigned char>(b.bytes[b.at]); }

// Blanks, line ends and "%" comment lines between the parts of an entry.
void skip_space(Bib& b) {
    while (!ended(b)) {
        if (space(current(b))) {
            ++b.at;
        } else if (current(b) == '%') {
            while (!ended(b) && current(b) != '\n') ++b.at;
        } else {
            break;
        }
    }
}

std::string_view read_name(Bib& b) {
    const std::size_t start = b.at;
    while (!ended(b) && name_character(current(b))) ++b.at;
    return b.bytes.substr(start, b.at - start);
}

// What stands at a place, for a message: up to 20 bytes of its line, control characters shown
// as "?".
std::string excerpt(const Bib& b, std::size_t at) {
    std::string out;
    for (std::size_t i = at; i < b.bytes.size() && out.size() < 20 && b.bytes[i] != '\n'; ++i) {
        const auto c = static_cast<unsigned char>(b.bytes[i]);
        out.push_back(c < ' ' || c == 0x7F ? '?' : static_cast<char>(c));
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (out.empty()) out = "at the end of the file";
    return out;
}

void bad_entry(Bib& b, std::size_t at) {
    b.result->errors.push_back(project_format(ProjectMessage::bib_bad_entry, b.file.c_str(),
                                              static_cast<long long>(line_at(b, at)),
                                              excerpt(b, at).c_str()));
}

std::string lowered(std::string_view name) {
    std::string key;
    for (const char c : name)
        key.push_back(static_cast<char>(lower(static_cast<unsigned char>(c))));
    return key;
}

// Appends up to the limit; false when the text was cut.
bool append_bounded(std::string& text, std::string_view piece) {
    if (text.size() + piece.size() <= text_limit) {
        text.append(piece);
        return true;
    }
    text.append(piece.substr(0, text_limit - text.size()));
    return false;
}

enum class Value { read, bad, unclosed };

// The end of the brace group that opens at `at`: the index of its closing brace, or npos.
// BibTeX counts every brace, a backslash before it too.
// Between two closing braces the depth only grows, so it can come back to nothing only at a
// closing brace: the opening ones before each are counted in one sweep.
std::size_t group_end(std::string_view bytes, std::size_t at) {
    std::int64_t depth = 0;
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* from = begin + std::min(at, bytes.size());
    while (from < end) {
        const auto* close =
            static_cast<const char*>(std::memchr(from, '}', static_cast<std::size_t>(end - from)));
        if (close == nullptr) return std::string_view::npos;
        depth += std::count(from, close, '{') - 1;
        if (depth == 0) return static_cast<std::size_t>(close - begin);
        from = close + 1;
    }
    return std::string_view::npos;
}

// A field's value: pieces in braces or quotes, numbers and @string names, joined by "#".
// `single` is set when the value is one piece of the file itself, so that its text can be
// handed out as a view into the bytes.
Value read_value(Bib& b, std::string& text, std::string_view& single, bool& cut) {
    text.clear();
    single = std::string_view();
    std::int32_t pieces = 0;
    std::string_view first;
    for (;;) {
        skip_space(b);
        if (ended(b)) return Value::bad;
        const std::size_t start = b.at;
        std::string_view piece;
        std::string_view from_file;
        if (current(b) == '{') {
            const std::size_t end = group_end(b.bytes, b.at);
            if (end == std::string_view::npos) return Value::unclosed;
            piece = from_file = b.bytes.substr(start + 1, end - start - 1);
            b.at = end + 1;
        } else if (current(b) == '"') {
            std::int64_t depth = 0;
            std::size_t i = start + 1;
            for (; i < b.bytes.size(); ++i) {
                if (b.bytes[i] == '{') ++depth;
                if (b.bytes[i] == '}') --depth;
                if (b.bytes[i] == '"' && depth <= 0) break;
            }
            if (i >= b.bytes.size()) return Value::unclosed;
            piece = from_file = b.bytes.substr(start + 1, i - start - 1);
            b.at = i + 1;
        } else if (current(b) >= '0' && current(b) <= '9') {
            while (!ended(b) && current(b) >= '0' && current(b) <= '9') ++b.at;
            piece = from_file = b.bytes.substr(start, b.at - start);
        } else {
            const std::string_view name = read_name(b);
            if (name.empty()) return Value::bad;
            const auto found = b.strings.find(lowered(name));
            if (found != b.strings.end()) piece = found->second;
        }
        if (pieces++ == 0) first = from_file;
        if (!append_bounded(text, piece)) cut = true;
        skip_space(b);
        if (ended(b) || current(b) != '#') {
            if (pieces == 1 && !cut) single = first;
            return Value::read;
        }
        ++b.at;
    }
}

// Hands out a name list one name at a time: the names are separated by "and" between blanks
// outside braces; "others" is no name.
void hand_out_names(Bib& b, BibField& field, std::string_view text) {
    std::int64_t depth = 0;
    std::size_t start = 0;
    const auto name = [&](std::size_t end) {
        std::string_view one = text.substr(start, end - start);
        while (!one.empty() && space(static_cast<unsigned char>(one.front()))) one.remove_prefix(1);
        while (!one.empty() && space(static_cast<unsigned char>(one.back()))) one.remove_suffix(1);
        if (!one.empty() && !letters_same_folded(one, "others")) {
            field.text = one;
            b.sink(b.context, field);
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') ++depth;
        if (text[i] == '}') --depth;
        if (depth == 0 && i > 0 && space(static_cast<unsigned char>(text[i - 1])) &&
            i + 3 <= text.size() && letters_same_folded(text.substr(i, 3), "and") &&
            (i + 3 == text.size() || space(static_cast<unsigned char>(text[i + 3])))) {
            name(i);
            start = i + 3;
            i += 2;
        }
    }
    name(text.size());
}

// Skips the rest of a comment or preamble: the group that the opening character began.
bool skip_body(Bib& b, char open) {
    if (open == '{') {
        const std::size_t end = group_end(b.bytes, b.at - 1);
        if (end == std::string_view::npos) return false;
        b.at = end + 1;
        return true;
    }
    std::int64_t depth = 0;
    for (; !ended(b); ++b.at) {
        if (current(b) == '{') ++depth;
        if (current(b) == '}') --depth;
        if (current(b) == ')' && depth <= 0) {
            ++b.at;
            return true;
        }
    }
    return false;
}

// Reads one entry after its "@"; false when it is bad (reading goes on at the next "@").
bool read_entry(Bib& b, std::size_t at_sign) {
    const std::int64_t line = line_at(b, at_sign);
    skip_space(b);
    const std::string_view type = read_name(b);
    skip_space(b);
    // "@comment" is a comment by itself; a group right after it is its text.
    if (letters_same_folded(type, "comment") &&
        (ended(b) || (current(b) != '{' && current(b) != '('))) {
        ++b.result->entries;
        return true;
    }
    if (type.empty() || ended(b) || (current(b) != '{' && current(b) != '(')) {
        bad_entry(b, at_sign);
        return false;
    }
    const char open = static_cast<char>(current(b));
    const char close = open == '{' ? '}' : ')';
    ++b.at;
    ++b.result->entries;
    const auto unclosed = [&] {
        b.result->errors.push_back(project_format(ProjectMessage::bib_unclosed, b.file.c_str(),
                                                  static_cast<long long>(line),
                                                  std::string(type).c_str()));
        b.at = b.bytes.size();
        return false;
    };
    if (letters_same_folded(type, "comment") || letters_same_folded(type, "preamble"))
        return skip_body(b, open) || unclosed();
    std::string text;
    std::string_view single;
    bool cut = false;
    if (letters_same_folded(type, "string")) {
        skip_space(b);
        const std::string_view name = read_name(b);
        skip_space(b);
        if (name.empty() || ended(b) || current(b) != '=') {
            bad_entry(b, b.at);
            return false;
        }
        ++b.at;
        const Value value = read_value(b, text, single, cut);
        if (value == Value::unclosed) return unclosed();
        skip_space(b);
        if (value == Value::bad || ended(b) || current(b) != close) {
            bad_entry(b, b.at);
            return false;
        }
        ++b.at;
        b.strings[lowered(name)] = text;
        if (cut)
            b.result->errors.push_back(project_format(ProjectMessage::bib_text_cut, b.file.c_str(),
                                                      static_cast<long long>(line)));
        return true;
    }
    skip_space(b);
    const std::size_t key_start = b.at;
    while (!ended(b) && !space(current(b)) && current(b) != ',' && current(b) != close &&
           current(b) != '}')
        ++b.at;
    const std::string_view key = b.bytes.substr(key_start, b.at - key_start);
    for (;;) {
        skip_space(b);
        if (ended(b)) return unclosed();
        if (current(b) == close) {
            ++b.at;
            return true;
        }
        if (current(b) != ',') {
            bad_entry(b, b.at);
            return false;
        }
        ++b.at;
        skip_space(b);
        if (ended(b)) return unclosed();
        if (current(b) == close || current(b) == ',') continue;
        const std::size_t field_start = b.at;
        const std::string_view field_name = read_name(b);
        skip_space(b);
        if (field_name.empty() || ended(b) || current(b) != '=') {
            bad_entry(b, ended(b) ? field_start : b.at);
            return false;
        }
        ++b.at;
        cut = false;
        const Value value = read_value(b, text, single, cut);
        if (value == Value::unclosed) return unclosed();
        if (value == Value::bad) {
            bad_entry(b, b.at);
            return false;
        }
        const std::int64_t field_line = line_at(b, field_start);
        if (cut)
            b.result->errors.push_back(project_format(ProjectMessage::bib_text_cut, b.file.c_str(),
                                                      static_cast<long long>(field_line)));
        if (!one_of(field_name, counted_fields)) continue;
        const std::string_view value_text = single.empty() ? std::string_view(text) : single;
        BibField field{type, key, field_name, value_text, field_line};
        if (one_of(field_name, name_fields)) {
            hand_out_names(b, field, value_text);
        } else if (!value_text.empty()) {
            b.sink(b.context, field);
        }
    }
}

// ------------------------------------------------------------------ words of TeX text

// Special letters that stay in the word in their command form, and the accents written as
// control words, whose letter follows: as the shipped info files list them.
constexpr std::string_view inner_commands[] = {
    "ss", "SS", "ae", "AE", "oe", "OE", "o",  "O", "aa", "AA", "l", "L", "i", "j", "dh",
    "DH", "th", "TH", "dj", "DJ", "ng", "NG", "c", "v",  "H",  "k", "r", "u", "d",
};
// Commands whose argument is no text: a link, a citation, a label.
constexpr std::string_view passed_commands[] = {
    "url",       "nolinkurl", "href",     "cite",     "citep", "citet", "citeauthor", "citeyear",
    "parencite", "textcite",  "autocite", "footcite", "ref",   "eqref", "pageref",    "autoref",
    "cref",      "Cref",      "label",    "doi",      "path",  "begin", "end",        "ensuremath",
};
constexpr std::string_view accents = "\"'`^~=.";
constexpr std::string_view vanishing = "-/@*";             // \- \/ \@ \* leave nothing
constexpr std::string_view ending = ",;:!><|)]\\ \t\n\r";  // \, \; ... end the word

template <std::size_t n>
bool listed(std::string_view word, const std::string_view (&table)[n]) {
    for (const std::string_view entry : table)
        if (word == entry) return true;
    return false;
}

std::size_t control_word_end(std::string_view text, std::size_t at) {
    while (at < text.size() && ascii_letter(static_cast<unsigned char>(text[at]))) ++at;
    return at;
}

std::size_t skip_blanks(std::string_view text, std::size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    return at;
}

// The letter of an accent at `at` (after the accent character): "o", "{o}", "\i", "{\i}".
// Its end, or npos when no letter follows; the letter goes to `letter`.
std::size_t accent_letter(std::string_view text, std::size_t at, char& letter) {
    const bool braced = at < text.size() && text[at] == '{';
    std::size_t i = braced ? at + 1 : at;
    if (i < text.size() && ascii_letter(static_cast<unsigned char>(text[i]))) {
        letter = text[i];
        ++i;
    } else if (i + 1 < text.size() && text[i] == '\\' &&
               (text[i + 1] == 'i' || text[i + 1] == 'j') &&
               (i + 2 >= text.size() || !ascii_letter(static_cast<unsigned char>(text[i + 2])))) {
        letter = text[i + 1];
        i += 2;  // the blanks after \i end the word here, as in the scanner
    } else {
        return std::string_view::npos;
    }
    if (braced) {
        if (i >= text.size() || text[i] != '}') return std::string_view::npos;
        ++i;
    }
    return i;
}

// A character beyond ASCII: its form and length; Latin-1 where the bytes are no UTF-8.
const LetterForm* wide_letter(std::string_view text, std::size_t at, std::size_t& length) {
    char32_t code = 0;
    length = letters_decode_utf8(text.substr(at), code);
    if (length == 0) {
        length = 1;
        code = static_cast<unsigned char>(text[at]);
    }
    return letters_form(code);
}

// The end of the math that begins at `at` ("$", "$$", "\(", "\["), the text's end if open.
std::size_t math_end(std::string_view text, std::size_t at) {
    std::string_view close;
    std::size_t i = at;
    if (text[at] == '$') {
        close = at + 1 < text.size() && text[at + 1] == '$' ? "$$" : "$";
        i = at + close.size();
    } else {
        close = text[at + 1] == '(' ? "\\)" : "\\]";
        i = at + 2;
    }
    while (i < text.size()) {
        if (text.substr(i).starts_with(close)) return i + close.size();
        i += text[i] == '\\' ? 2 : 1;
    }
    return text.size();
}

// Passes an optional argument and one brace group or token after a command.
std::size_t skip_argument(std::string_view text, std::size_t at) {
    at = skip_blanks(text, at);
    while (at < text.size() && text[at] == '[') {
        const std::size_t end = text.find(']', at);
        at = end == std::string_view::npos ? text.size() : skip_blanks(text, end + 1);
    }
    if (at < text.size() && text[at] == '{') {
        const std::size_t end = group_end(text, at);
        return end == std::string_view::npos ? text.size() : end + 1;
    }
    return at;
}

// The words of the text, as project_tex_words hands them out.
void scan_words(std::string_view text, TexWordSink sink, void* context) {
    std::size_t start = std::string_view::npos;  // where the current word begins
    std::size_t end = 0;                         // after its last part
    std::int32_t letters = 0;
    const auto end_word = [&] {
        if (start != std::string_view::npos && letters >= 2)
            sink(context, text.substr(start, end - start));
        start = std::string_view::npos;
        letters = 0;
    };
    const auto part = [&](std::size_t from, std::size_t to, std::int32_t count) {
        if (start == std::string_view::npos) start = from;
        end = to;
        letters += count;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (ascii_letter(c)) {
            part(i, i + 1, 1);
            ++i;
        } else if (c == '\'') {
            // An apostrophe between two letters belongs to the word.
            if (start != std::string_view::npos && end == i && i > 0 &&
                ascii_letter(static_cast<unsigned char>(text[i - 1])) && i + 1 < text.size() &&
                ascii_letter(static_cast<unsigned char>(text[i + 1])))
                part(i, i + 1, 0);
            else
                end_word();
            ++i;
        } else if (c == '{' || c == '}') {
            ++i;
        } else if (c == '%') {
            const std::size_t line_end = text.find('\n', i);
            i = line_end == std::string_view::npos ? text.size() : line_end + 1;
        } else if (c == '$') {
            end_word();
            i = math_end(text, i);
        } else if (c == '\\') {
            if (i + 1 >= text.size()) {
                end_word();
                ++i;
                continue;
            }
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (ascii_letter(next)) {
                const std::size_t name_end = control_word_end(text, i + 1);
                const std::string_view name = text.substr(i + 1, name_end - i - 1);
                if (listed(name, inner_commands)) {
                    part(i, name_end, 0);
                    i = skip_blanks(text, name_end);
                } else if (listed(name, passed_commands)) {
                    end_word();
                    i = skip_argument(text, name_end);
                } else {
                    end_word();
                    i = skip_blanks(text, name_end);
                }
            } else if (accents.find(static_cast<char>(next)) != std::string_view::npos) {
                char letter = 0;
                const std::size_t letter_end = accent_letter(text, i + 2, letter);
                if (letter_end == std::string_view::npos) {
                    part(i, i + 2, 0);
                    i += 2;
                } else {
                    part(i, letter_end, 1);
                    i = letter_end;
                }
            } else if (next == '(' || next == '[') {
                end_word();
                i = math_end(text, i);
            } else if (vanishing.find(static_cast<char>(next)) != std::string_view::npos) {
                i += 2;
            } else if (ending.find(static_cast<char>(next)) != std::string_view::npos ||
                       next >= 0x80) {
                end_word();
                i += 2;
            } else {
                part(i, i + 2, 0);  // a literal pair such as \&
                i += 2;
            }
        } else if (c >= 0x80) {
            std::size_t length = 0;
            const LetterForm* form = wide_letter(text, i, length);
            if (form != nullptr && form->kind == LetterKind::letter && form->text != nullptr) {
                part(i, i + length, 1);
            } else if (form == nullptr || form->kind != LetterKind::hyphen) {
                end_word();
            }
            i += length;
        } else {
            end_word();
            ++i;
        }
    }
    end_word();
}

}  // namespace

int bib_read(std::string_view bytes, std::string_view name, BibFieldSink sink, void* context,
             BibResult& result) {
    try {
        Bib b{bytes, 0, 1, 0, std::string(name), {}, sink, context, &result};
        // Whether a "%" stands on the line before `looked`, which only moves on.
        std::size_t looked = 0;
        bool percent = false;
        while (!ended(b)) {
            const std::size_t at_sign = b.bytes.find('@', b.at);
            if (at_sign == std::string_view::npos) break;
            b.at = at_sign + 1;
            // An "@" inside a word (an e-mail address in the text between entries) is no entry.
            if (at_sign > 0 && (ascii_letter(static_cast<unsigned char>(bytes[at_sign - 1])) ||
                                (bytes[at_sign - 1] >= '0' && bytes[at_sign - 1] <= '9')))
                continue;
            // An "@" after a "%" on its line is commented out, as biber reads it.
            for (; looked < at_sign; ++looked) {
                if (bytes[looked] == '\n') percent = false;
                if (bytes[looked] == '%') percent = true;
            }
            if (percent) continue;
            read_entry(b, at_sign);
            // A "%" inside the entry comments nothing out after it.
            looked = b.at;
            percent = false;
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int project_tex_words(std::string_view text, TexWordSink sink, void* context) {
    try {
        scan_words(text, sink, context);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

namespace {

struct Forms {
    TexWordSink sink;
    void* context;
    std::string form;
    bool failed;
};

void hand_out_form(void* context, std::string_view word) {
    auto* forms = static_cast<Forms*>(context);
    if (project_word_form(word, forms->form) == 1) forms->sink(forms->context, forms->form);
}

void hand_out_words(void* context, const BibField& field) {
    auto* forms = static_cast<Forms*>(context);
    if (project_tex_words(field.text, hand_out_form, forms) == 0) forms->failed = true;
}

}  // namespace

int bib_words(std::string_view bytes, std::string_view name, TexWordSink sink, void* context,
              BibResult& result) {
    Forms forms{sink, context, std::string(), false};
    return bib_read(bytes, name, hand_out_words, &forms, result) == 1 && !forms.failed ? 1 : 0;
}

int project_word_form(std::string_view tex_word, std::string& out) {
    try {
        out.clear();
        std::size_t i = 0;
        while (i < tex_word.size()) {
            const auto c = static_cast<unsigned char>(tex_word[i]);
            if (ascii_letter(c) || c == '\'') {
                out.push_back(static_cast<char>(c));
                ++i;
            } else if (c == '{' || c == '}') {
                ++i;
            } else if (c == '%') {
                const std::size_t line_end = tex_word.find('\n', i);
                i = line_end == std::string_view::npos ? tex_word.size() : line_end + 1;
            } else if (c == '\\' && i + 1 < tex_word.size()) {
                const auto next = static_cast<unsigned char>(tex_word[i + 1]);
                if (ascii_letter(next)) {
                    const std::size_t name_end = control_word_end(tex_word, i + 1);
                    if (!listed(tex_word.substr(i + 1, name_end - i - 1), inner_commands)) break;
                    out.append(tex_word.substr(i, name_end - i));
                    out.push_back('@');
                    i = skip_blanks(tex_word, name_end);
                } else if (accents.find(static_cast<char>(next)) != std::string_view::npos) {
                    char letter = 0;
                    const std::size_t letter_end = accent_letter(tex_word, i + 2, letter);
                    out.push_back('\\');
                    out.push_back(static_cast<char>(next));
                    if (letter_end == std::string_view::npos) {
                        i += 2;
                    } else {
                        out.push_back(letter);
                        out.push_back('@');
                        i = letter_end;
                    }
                } else if (vanishing.find(static_cast<char>(next)) != std::string_view::npos) {
                    i += 2;
                } else if (ending.find(static_cast<char>(next)) != std::string_view::npos ||
                           next >= 0x80 || next == '(' || next == '[') {
                    break;
                } else {
                    out.append(tex_word.substr(i, 2));
                    i += 2;
                }
            } else if (c >= 0x80) {
                std::size_t length = 0;
                const LetterForm* form = wide_letter(tex_word, i, length);
                if (form == nullptr || form->text == nullptr || form->kind == LetterKind::delimiter)
                    break;
                if (form->kind == LetterKind::letter) out.append(form->text);
                i += length;
            } else {
                break;
            }
        }
        if (i < tex_word.size()) {
            out.clear();
            return 0;
        }
    } catch (const std::bad_alloc&) {
        out.clear();
        return 0;
    }
    return 1;
}

}  // namespace spelvane
