// Shapes of the prose that are no words to check: links (URLs and e-mail addresses) and the
// acronyms that the text introduces after the words whose initials give them.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "project.h"

namespace spelvane {

namespace {

bool ascii_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool alnum(unsigned char c) { return ascii_letter(c) || digit(c); }
constexpr unsigned char upper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}
unsigned char at_of(std::string_view text, std::size_t i) {
    return static_cast<unsigned char>(text[i]);
}

bool starts_with_letters(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (upper(at_of(text, i)) != upper(at_of(prefix, i))) return false;
    return true;
}

// The schemes whose "//" begins a URL.
constexpr std::string_view schemes[] = {
    "https://", "http://", "ftp://", "ftps://", "sftp://", "file://",
    "git://",   "ssh://",  "svn://", "ws://",   "wss://",
};

// A byte of a URL; the TeX characters that no URL of the prose can hold (% \ { } $) end it.
bool url_byte(unsigned char c) {
    return alnum(c) || c >= 0x80 ||
           (c > ' ' && c < 0x7F && std::strchr("-._~:/?#[]@!&'()*+,;=", c));
}

// The URL that begins at `at` with a prefix of `prefix` bytes: its length with the marks at
// its end that close the sentence taken off, or 0 when nothing is left after the prefix.
std::size_t url_length(std::string_view text, std::size_t at, std::size_t prefix) {
    std::size_t end = at + prefix;
    // Brackets opened less closed, counted once: marks taken off the end change them.
    std::int64_t round = 0;
    std::int64_t square = 0;
    while (end < text.size() && url_byte(at_of(text, end))) {
        round += text[end] == '(' ? 1 : text[end] == ')' ? -1 : 0;
        square += text[end] == '[' ? 1 : text[end] == ']' ? -1 : 0;
        ++end;
    }
    for (;;) {
        if (end <= at + prefix) return 0;
        const unsigned char last = at_of(text, end - 1);
        if (std::strchr(".,;:!?'\"", last) != nullptr) {
            --end;
        } else if (last == ')' && round < 0) {
            ++round;
            --end;
        } else if (last == ']' && square < 0) {
            ++square;
            --end;
        } else {
            return end - at;
        }
    }
}

// The e-mail address that begins at `at`: name, "@", two or more names of a host separated by
// full stops, the last of them letters only; its length or 0.
std::size_t mail_length(std::string_view text, std::size_t at) {
    std::size_t i = at;
    if (i >= text.size() || !alnum(at_of(text, i))) return 0;
    // A name holds at most 64 bytes and a host 255: a long run of letters is looked at once,
    // not again from each of its bytes.
    while (i < text.size() && i - at <= 64 &&
           (alnum(at_of(text, i)) || std::strchr("._+-", at_of(text, i)) != nullptr))
        ++i;
    if (i >= text.size() || i - at > 64 || text[i] != '@' || text[i - 1] == '.') return 0;
    ++i;
    const std::size_t host = i;
    // The ends of the host's names; the address ends after the last one that is letters only.
    std::size_t best = 0;
    std::int32_t names = 0;
    while (i < text.size() && alnum(at_of(text, i))) {
        const std::size_t start = i;
        bool letters = true;
        while (i < text.size() && i - host < 255 && (alnum(at_of(text, i)) || text[i] == '-')) {
            if (!ascii_letter(at_of(text, i))) letters = false;
            ++i;
        }
        if (++names >= 2 && letters && i - start >= 2) best = i;
        if (i + 1 < text.size() && text[i] == '.' && alnum(at_of(text, i + 1)))
            ++i;
        else
            break;
    }
    return best == 0 ? 0 : best - at;
}

// ------------------------------------------------------------------ acronyms

// The words that an acronym may pass over, or take the initial of.
constexpr std::string_view small_words[] = {
    "a",    "an",         "and",     "as",       "at",        "by",        "for", "from",
    "in",   "into",       "of",      "on",       "or",        "the",       "to",  "via",
    "with", "der",        "die",     "das",      "des",       "dem",       "den", "und",
    "von",  "vom",        "zu",      "zum",      "zur",       "im",        "am",  "auf",
    "mit",  "f\xC3\xBCr", "f\\\"ur", "f\\\"u@r", "f\\\"{u}r", "f{\\\"u}r", "de",  "du",
    "la",   "le",         "les",     "et",       "del",       "y",
};

// The small words' first letters in capitals, one bit each (bit c - 'A'), and their greatest
// length: most words are told none of them without a compare.
struct SmallFilter {
    std::uint32_t first_letters;
    std::size_t longest;
};

constexpr SmallFilter small_filter() {
    SmallFilter f{};
    for (const std::string_view entry : small_words) {
        const unsigned char first = upper(static_cast<unsigned char>(entry.front()));
        if (first < 'A' || first > 'Z') return SmallFilter{~std::uint32_t{0}, 255};
        f.first_letters |= std::uint32_t{1} << (first - 'A');
        f.longest = std::max(f.longest, entry.size());
    }
    return f;
}

constexpr SmallFilter small_look = small_filter();

bool small(std::string_view word) {
    if (word.empty() || word.size() > small_look.longest) return false;
    const unsigned char first = upper(at_of(word, 0));
    if (first < 'A' || first > 'Z' || (small_look.first_letters >> (first - 'A') & 1) == 0)
        return false;
    for (const std::string_view entry : small_words)
        if (word.size() == entry.size() && starts_with_letters(word, entry)) return true;
    return false;
}

constexpr std::size_t most_parts = 64;
constexpr std::size_t longest_acronym = 16;

struct Parts {
    std::array<std::string_view, most_parts> text;
    std::array<std::size_t, most_parts> word;  // the index of the word that holds the part
    std::array<bool, most_parts> first;        // the first part of its word
    std::size_t count;
};

// Whether part `p` gives the acronym's letters from j on, up to and with k: its first letter
// is letter j, and the letters j+1 to k stand in it in that order.
// Calls `then(k + 1)` for every k it can give; stops at the first true.
template <typename Then>
bool contributions(std::string_view part, std::string_view acronym, std::size_t j, Then then) {
    if (part.empty() || j >= acronym.size()) return false;
    if (upper(at_of(part, 0)) != at_of(acronym, j)) return false;
    if (then(j + 1)) return true;
    std::size_t p = 1;
    for (std::size_t k = j + 1; k < acronym.size(); ++k) {
        while (p < part.size() && upper(at_of(part, p)) != at_of(acronym, k)) ++p;
        if (p >= part.size()) return false;
        ++p;
        if (then(k + 1)) return true;
    }
    return false;
}

}  // namespace

std::size_t project_link_length(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    if (at > 0) {
        const unsigned char before = at_of(text, at - 1);
        if (alnum(before) || before >= 0x80 || std::strchr("._-+@/:", before) != nullptr) return 0;
    }
    const std::string_view rest = text.substr(at);
    for (const std::string_view scheme : schemes)
        if (starts_with_letters(rest, scheme)) return url_length(text, at, scheme.size());
    if (starts_with_letters(rest, "mailto:")) {
        const std::size_t mail = mail_length(text, at + 7);
        return mail == 0 ? 0 : 7 + mail;
    }
    if (starts_with_letters(rest, "www.") && rest.size() > 4 && alnum(at_of(rest, 4)))
        return url_length(text, at, 4);
    return mail_length(text, at);
}

int project_is_acronym(std::string_view word) {
    if (word.size() >= 3 && word.back() == 's') word.remove_suffix(1);
    if (word.empty() || word.size() > longest_acronym || !(word[0] >= 'A' && word[0] <= 'Z'))
        return 0;
    std::int32_t capitals = 0;
    for (const char ch : word) {
        if (ch >= 'A' && ch <= 'Z')
            ++capitals;
        else if (!digit(static_cast<unsigned char>(ch)))
            return 0;
    }
    return capitals >= 2 ? 1 : 0;
}

std::int32_t project_acronym_words(const std::string_view* words, std::size_t count,
                                   std::string_view acronym) {
    if (project_is_acronym(acronym) == 0 || count == 0) return 0;
    if (acronym.size() >= 3 && acronym.back() == 's') acronym.remove_suffix(1);
    const std::size_t n = acronym.size();
    // The parts of the last words, as many as the table holds, in text order.
    Parts parts{};
    std::size_t first_word = count;
    std::size_t total = 0;
    while (first_word > 0) {
        const std::string_view word = words[first_word - 1];
        std::size_t pieces = 1;
        for (const char ch : word) pieces += ch == '-' ? 1 : 0;
        if (total + pieces > most_parts) break;
        total += pieces;
        --first_word;
    }
    for (std::size_t w = first_word; w < count; ++w) {
        std::string_view word = words[w];
        bool first = true;
        for (;;) {
            const std::size_t hyphen = word.find('-');
            parts.text[parts.count] = word.substr(0, hyphen);
            parts.word[parts.count] = w;
            parts.first[parts.count] = first;
            ++parts.count;
            first = false;
            if (hyphen == std::string_view::npos) break;
            word.remove_prefix(hyphen + 1);
        }
    }
    // any[i][j]: parts i on give the acronym's letters j on; named[i][j]: the same with a part
    // that is no small word among those that give a letter.
    bool any[most_parts + 1][longest_acronym + 1] = {};
    bool named[most_parts + 1][longest_acronym + 1] = {};
    const std::size_t parts_count = parts.count;
    for (std::size_t j = n + 1; j-- > 0;) {
        bool rest_digits = true;
        for (std::size_t k = j; k < n; ++k) rest_digits = rest_digits && digit(at_of(acronym, k));
        any[parts_count][j] = rest_digits;
        named[parts_count][j] = false;
    }
    for (std::size_t i = parts_count; i-- > 0;) {
        const std::string_view part = parts.text[i];
        const bool is_small = small(part);
        for (std::size_t j = n + 1; j-- > 0;) {
            bool a = is_small && any[i + 1][j];
            bool b = is_small && named[i + 1][j];
            if (j < n && digit(at_of(acronym, j))) {
                a = a || any[i][j + 1];
                b = b || named[i][j + 1];
            }
            contributions(part, acronym, j, [&](std::size_t next) {
                a = a || any[i + 1][next];
                b = b || (is_small ? named[i + 1][next] : any[i + 1][next]);
                return a && b;
            });
            any[i][j] = a;
            named[i][j] = b;
        }
    }
    for (std::size_t s = parts_count; s-- > 0;) {
        if (!parts.first[s]) continue;
        const bool is_small = small(parts.text[s]);
        const bool found = contributions(parts.text[s], acronym, 0, [&](std::size_t next) {
            return is_small ? named[s + 1][next] : any[s + 1][next];
        });
        if (found) return static_cast<std::int32_t>(count - parts.word[s]);
    }
    return 0;
}

}  // namespace spelvane
