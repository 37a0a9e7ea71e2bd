// Makes the plain word list from which the build writes a shipped word list: reads word lists of
// one UTF-8 word a line (Debian's /usr/share/dict files), writes every letter beyond ASCII in
// the checker's command form, lower-cases as the checker does, drops duplicates and writes the
// words in byte order, each with the count 1.
//
//   make_word_list -o OUT [-l|-s|-x|-n|-d PACKAGE FILE]...
//
// -l reads a list; -s reads a supplement, of which the words that only write ß as ss are left
// out (the Swiss spellings of German words). The other lists give words that are left out of
// the result: -x its words; -n its words and every word one edit away from one of them (a
// letter deleted, inserted or replaced, or two neighbours swapped; a command form is one
// letter; a final s added or dropped does not count, and a word with an apostrophe has no
// neighbours), so that a typo of a word of that list is never a word of the result; -d every
// word of four letters or more that is one of its words with a letter deleted (the typo that
// makes an English word of a German one: Seite, Site).
// PACKAGE names the Debian package that installs FILE, for the message when FILE is missing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "letters.h"

namespace {

enum class InputKind {
    list,              // -l
    supplement,        // -s
    left_out,          // -x
    left_out_nearby,   // -n: its words and their one-edit neighbours
    left_out_deleted,  // -d: its words with one letter deleted
};

struct Input {
    InputKind kind;
    const char* package;
    const char* path;
};

struct Counts {
    std::size_t skipped = 0;     // lines that could not be converted
    std::size_t swiss = 0;       // supplement words that only write ß as ss
    std::size_t left_out = 0;    // words of the result's lists that a -x or -n list holds
    std::size_t neighbours = 0;  // words one edit away from a word of a -n list
    std::size_t deleted = 0;     // words that a word of a -d list gives with a letter deleted
};

// The next line without its line end (and a carriage return before it); false at the end.
bool read_line(std::FILE* f, std::string& line) {
    line.clear();
    int c = std::getc(f);
    if (c == EOF) return false;
    while (c != EOF && c != '\n') {
        line.push_back(static_cast<char>(c));
        c = std::getc(f);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

std::string with_ss(std::string_view word) {
    std::string out;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word.substr(i, 2) == "\xc3\x9f") {
            out += "ss";
            ++i;
        } else {
            out.push_back(word[i]);
        }
    }
    return out;
}

// The letters of a word in command form: a command form (escape to "@") is one letter.
std::vector<std::string_view> letters_of(std::string_view word) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < word.size()) {
        std::size_t end = i + 1;
        if (word[i] == '\\') {
            const std::size_t at = word.find('@', i + 1);
            end = at == std::string_view::npos ? word.size() : at + 1;
        }
        out.push_back(word.substr(i, end - i));
        i = end;
    }
    return out;
}

// 64-bit FNV-1a of the letters but the one at `skip` (none when it is out of range), followed
// by `mark`: the key of a word with one letter deleted.
std::uint64_t key_without(const std::vector<std::string_view>& letters, std::size_t skip,
                          std::uint64_t mark) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (i == skip) continue;
        for (const char c : letters[i]) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
        h ^= 0xff;  // the end of a letter, so that letters never run into each other
        h *= 1099511628211ull;
    }
    h ^= mark;
    h *= 1099511628211ull;
    return h;
}

constexpr std::uint64_t whole_word = 0;
constexpr std::uint64_t one_deleted = 1;  // a deletion anywhere
// a deletion at place i is marked 2 + i: two words with the same key differ in that place
constexpr std::uint64_t deleted_at = 2;

// A final s added or dropped is no edit: a plural and its singular are both words
// (feedback, feedbacks).
bool is_final_s(const std::vector<std::string_view>& letters, std::size_t i) {
    return i + 1 == letters.size() && letters[i] == "s";
}

// The keys of the words of the -n lists, sorted: each word whole, with one letter deleted
// anywhere, and with one letter deleted at a named place.
std::vector<std::uint64_t> nearby_keys(const std::set<std::string>& words) {
    std::vector<std::uint64_t> keys;
    for (const std::string& w : words) {
        const std::vector<std::string_view> letters = letters_of(w);
        // A possessive has no neighbours: feedbacks is no typo of feedback's.
        if (std::find(letters.begin(), letters.end(), "'") != letters.end()) continue;
        keys.push_back(key_without(letters, letters.size(), whole_word));
        for (std::size_t i = 0; i < letters.size(); ++i) {
            if (!is_final_s(letters, i)) keys.push_back(key_without(letters, i, one_deleted));
            keys.push_back(key_without(letters, i, deleted_at + i));
        }
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool holds(const std::vector<std::uint64_t>& keys, std::uint64_t key) {
    return std::binary_search(keys.begin(), keys.end(), key);
}

// Whether the word is one edit away from a word whose keys these are: a letter deleted from
// it (the word is one of theirs with a letter inserted), a letter inserted (one of theirs with
// one deleted), replaced (both without the same place agree) or two neighbours swapped.
bool one_edit_from(const std::vector<std::uint64_t>& keys, std::string_view word) {
    std::vector<std::string_view> letters = letters_of(word);
    const std::size_t n = letters.size();
    if (holds(keys, key_without(letters, n, one_deleted))) return true;
    for (std::size_t i = 0; i < n; ++i) {
        if (!is_final_s(letters, i) && holds(keys, key_without(letters, i, whole_word)))
            return true;
        if (holds(keys, key_without(letters, i, deleted_at + i))) return true;
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (letters[i] == letters[i + 1]) continue;
        std::swap(letters[i], letters[i + 1]);
        const bool near = holds(keys, key_without(letters, n, whole_word));
        std::swap(letters[i], letters[i + 1]);
        if (near) return true;
    }
    return false;
}

// The keys of the words of the -d lists with one letter deleted, sorted.
std::vector<std::uint64_t> keys_with_one_deleted(const std::set<std::string>& words) {
    std::vector<std::uint64_t> keys;
    for (const std::string& w : words) {
        const std::vector<std::string_view> letters = letters_of(w);
        for (std::size_t i = 0; i < letters.size(); ++i)
            keys.push_back(key_without(letters, i, one_deleted));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Whether a word of four letters or more is one of theirs with a letter deleted.
bool one_deleted_from(const std::vector<std::uint64_t>& keys, std::string_view word) {
    const std::vector<std::string_view> letters = letters_of(word);
    return letters.size() >= 4 && holds(keys, key_without(letters, letters.size(), one_deleted));
}

// Reads one input into the words; false when it does not open or cannot be read.
bool read_input(const Input& in, std::set<std::string>& words, std::set<std::string>& lists,
                std::set<std::string>& ss_forms, Counts& counts) {
    std::FILE* f = std::fopen(in.path, "r");
    if (f == nullptr) {
        std::printf("could not open %s: install the Debian package %s\n", in.path, in.package);
        return false;
    }
    std::string line;
    std::string form;
    std::vector<std::string> read;
    const bool supplement = in.kind == InputKind::supplement;
    while (read_line(f, line)) {
        if (line.empty()) continue;
        if (supplement && ss_forms.count(line) != 0) {
            if (lists.count(line) == 0) ++counts.swiss;
            continue;
        }
        if (!spelvane::letters_from_utf8(line, form)) {
            ++counts.skipped;
            continue;
        }
        spelvane::letters_lowercase(form);
        words.insert(form);
        if (!supplement) read.push_back(line);
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        std::printf("could not read %s\n", in.path);
        return false;
    }
    for (const std::string& w : read) {
        ss_forms.insert(with_ss(w));
        lists.insert(w);
    }
    return true;
}

int usage() {
    std::printf("usage: make_word_list -o OUT [-l|-s|-x|-n|-d PACKAGE FILE]...\n");
    return 2;
}

bool kind_of(std::string_view option, InputKind& kind) {
    struct Option {
        std::string_view name;
        InputKind kind;
    };
    constexpr Option options[] = {
        {"-l", InputKind::list},
        {"-s", InputKind::supplement},
        {"-x", InputKind::left_out},
        {"-n", InputKind::left_out_nearby},
        {"-d", InputKind::left_out_deleted},
    };
    for (const Option& o : options) {
        if (o.name == option) {
            kind = o.kind;
            return true;
        }
    }
    return false;
}

bool is_left_out(InputKind kind) {
    return kind == InputKind::left_out || kind == InputKind::left_out_nearby ||
           kind == InputKind::left_out_deleted;
}

}  // namespace

int main(int argc, char** argv) {
    const char* out_name = nullptr;
    std::vector<Input> inputs;
    bool any_list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        InputKind kind = InputKind::list;
        if (arg == "-o" && i + 1 < argc) {
            out_name = argv[++i];
        } else if (kind_of(arg, kind) && i + 2 < argc) {
            inputs.push_back({kind, argv[i + 1], argv[i + 2]});
            if (!is_left_out(kind)) any_list = true;
            i += 2;
        } else {
            return usage();
        }
    }
    if (out_name == nullptr || !any_list) return usage();

    std::set<std::string> words;
    std::set<std::string> lists;     // the words of the lists (not the supplements) as read
    std::set<std::string> ss_forms;  // the same, with ß as ss
    std::set<std::string> left_out;  // the words of the -x and -n lists
    std::set<std::string> nearby;    // the words of the -n lists
    std::set<std::string> deleted;   // the words of the -d lists
    Counts counts;
    for (const Input& in : inputs) {
        if (is_left_out(in.kind)) {
            std::set<std::string>& into = in.kind == InputKind::left_out          ? left_out
                                          : in.kind == InputKind::left_out_nearby ? nearby
                                                                                  : deleted;
            std::set<std::string> unused_lists;
            std::set<std::string> unused_ss_forms;
            if (!read_input(in, into, unused_lists, unused_ss_forms, counts)) return 1;
        } else if (!read_input(in, words, lists, ss_forms, counts)) {
            return 1;
        }
    }
    left_out.insert(nearby.begin(), nearby.end());
    const std::vector<std::uint64_t> near_keys = nearby_keys(nearby);
    const std::vector<std::uint64_t> deleted_keys = keys_with_one_deleted(deleted);
    for (auto it = words.begin(); it != words.end();) {
        if (left_out.count(*it) != 0) {
            ++counts.left_out;
            it = words.erase(it);
        } else if (!near_keys.empty() && one_edit_from(near_keys, *it)) {
            ++counts.neighbours;
            it = words.erase(it);
        } else if (!deleted_keys.empty() && one_deleted_from(deleted_keys, *it)) {
            ++counts.deleted;
            it = words.erase(it);
        } else {
            ++it;
        }
    }

    std::FILE* out = std::fopen(out_name, "w");
    if (out == nullptr) {
        std::printf("could not open %s\n", out_name);
        return 1;
    }
    for (const std::string& w : words) std::fprintf(out, "%s\t1\n", w.c_str());
    std::fprintf(out, "end-of-file\t-1\n");
    if (std::fclose(out) != 0) {
        std::printf("could not write %s\n", out_name);
        std::remove(out_name);
        return 1;
    }
    std::printf("%s: %zu words; %zu lines skipped that could not be converted", out_name,
                words.size(), counts.skipped);
    if (counts.swiss != 0) {
        std::printf("; %zu supplement words left out that write ss for \xc3\x9f", counts.swiss);
    }
    if (!left_out.empty()) {
        std::printf("; %zu words left out that a list of left-out words holds", counts.left_out);
    }
    if (!nearby.empty()) {
        std::printf("; %zu words left out one edit away from one of them", counts.neighbours);
    }
    if (!deleted.empty()) {
        std::printf("; %zu words left out that one of them gives with a letter deleted",
                    counts.deleted);
    }
    std::printf("\n");
    return 0;
}
