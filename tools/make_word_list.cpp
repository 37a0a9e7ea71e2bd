// Makes the plain word list from which the build writes a shipped word list: reads word lists of
// one UTF-8 word a line (Debian's /usr/share/dict files), writes every letter beyond ASCII in
// the checker's command form, lower-cases as the checker does, drops duplicates and writes the
// words in byte order, each with the count 1.
//
//   make_word_list -o OUT [-l PACKAGE FILE]... [-s PACKAGE FILE]...
//
// -l reads a list; -s reads a supplement, of which the words that only write ß as ss are left
// out (the Swiss spellings of German words). PACKAGE names the Debian package that installs
// FILE, for the message when FILE is missing.
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "letters.h"

namespace {

struct Input {
    bool supplement;
    const char* package;
    const char* path;
};

struct Counts {
    std::size_t skipped = 0;  // lines that could not be converted
    std::size_t swiss = 0;    // supplement words that only write ß as ss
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
    while (read_line(f, line)) {
        if (line.empty()) continue;
        if (in.supplement && ss_forms.count(line) != 0) {
            if (lists.count(line) == 0) ++counts.swiss;
            continue;
        }
        if (!spelvane::letters_from_utf8(line, form)) {
            ++counts.skipped;
            continue;
        }
        spelvane::letters_lowercase(form);
        words.insert(form);
        if (!in.supplement) read.push_back(line);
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
    std::printf("usage: make_word_list -o OUT [-l PACKAGE FILE]... [-s PACKAGE FILE]...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const char* out_name = nullptr;
    std::vector<Input> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-o" && i + 1 < argc) {
            out_name = argv[++i];
        } else if ((arg == "-l" || arg == "-s") && i + 2 < argc) {
            inputs.push_back({arg == "-s", argv[i + 1], argv[i + 2]});
            i += 2;
        } else {
            return usage();
        }
    }
    if (out_name == nullptr || inputs.empty()) return usage();

    std::set<std::string> words;
    std::set<std::string> lists;     // the words of the lists (not the supplements) as read
    std::set<std::string> ss_forms;  // the same, with ß as ss
    Counts counts;
    for (const Input& in : inputs)
        if (!read_input(in, words, lists, ss_forms, counts)) return 1;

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
    std::printf("\n");
    return 0;
}
