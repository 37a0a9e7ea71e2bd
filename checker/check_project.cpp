// The pre-pass over a document before its check: a light reader of TeX text of its own (not the
// scanner, which it must not disturb) follows the inclusions, the local packages and the .bib
// files, reads the definitions and declarations, and finds the acronyms that the prose
// introduces, also after their first use. Every file is read once; the list of files to read
// is a queue, nothing recursive.
#include "check_project.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_set>
#include <vector>

#include "document_root.h"
#include "driver.h"
#include "heap.h"
#include "masks.h"
#include "parse_latex.h"
#include "project.h"
#include "scanner.h"

namespace spelvane {

namespace {

// A file of the project is read up to this many bytes; a longer one is read that far.
constexpr std::size_t file_limit = std::size_t{32} << 20;
// At most this many files are read for one document.
constexpr std::size_t most_files = 512;
// The words before a "(ACRONYM)" that may give its letters.
constexpr std::size_t acronym_window = 12;
// The ring of the stretches of prose around that window: a power of two.
constexpr std::size_t recent_ring = 16;
static_assert(recent_ring >= acronym_window && (recent_ring & (recent_ring - 1)) == 0);

enum class FileRole { text, package };

struct PendingFile {
    std::string path;
    std::string folder;  // where its inclusions are found
    FileRole role;
};

// Whether the reader is in the preamble of the first file: a file has one only when it holds
// "\begin{document}" somewhere, which is looked for when an inclusion asks.
enum class Preamble : std::int32_t { no, yes, unknown };

struct Gathering {
    const Scanner* scanner;
    const DocumentSettings* settings;
    DocumentVocabulary* out;
    std::vector<PendingFile> queue;
    std::size_t next;
    std::vector<FileIdentity> seen;
    std::vector<std::string> bib_names;  // as found, to be read at the end
    std::string main_folder;             // the first document's folder: its packages
    std::string root_folder;             // the root's folder, where .bib files are looked for too
    Preamble in_preamble;                // in the first file, before its \begin{document}
    std::string_view first_text;         // the first file's bytes, while it is read
    // Files are read up to this many bytes, at most `budget` of them; in a search for the root
    // only regular ones, until the file `wanted` is queued.
    std::size_t byte_limit;
    std::size_t budget;
    const FileIdentity* wanted;
    bool reached;
    // The last stretches of prose before the current place that hold a letter, in the file's
    // own bytes: a ring of which the newest of the `recent_count` stretches noted in the file
    // stands at (recent_count - 1) % recent_ring, the window's oldest acronym_window - 1 places
    // before it. Each holds a word at least, so the words before a "(" lie in them; they are
    // split into words only there.
    std::array<std::string_view, recent_ring> recent;
    std::size_t recent_count;
    // The document's aliases of commands that pass their arguments over, the latest last; an
    // alias defined again as anything else is taken off.
    std::vector<DocumentCommand> aliases;
    bool failed;
    // The packages and the inputs (as joined to their folders) looked for and found missing:
    // a document names the same ones many times, and each is looked for once.
    std::unordered_set<std::string> missing_packages;
    std::unordered_set<std::string> missing_inputs;
};

// 1 when the package file is there (its identity in *id), 0 when it is not, also when it was
// found missing before.
int package_identity(Gathering& g, const std::string& path, FileIdentity* id) {
    if (g.missing_packages.contains(path)) return 0;
    if (files_identity(path.c_str(), id) == 1) return 1;
    g.missing_packages.insert(path);
    return 0;
}

// Memory of heap_obtain, given back when its owner goes.
struct Obtained {
    void operator()(void* memory) const { heap_release(memory); }
};
template <typename T>
using ObtainedArray = std::unique_ptr<T[], Obtained>;

// The bytes of one file: a regular file read in one piece of the size it has, into memory that
// is not cleared first (a long text would else be written twice, and every page of it touched
// once more); a file that grew meanwhile, or one of another kind, in a growing string.
struct WholeFile {
    ObtainedArray<char> read;
    std::string grown;
    std::string_view text;
};

// False when the file cannot be opened, or (with `failed` set) when memory ran out.
bool read_whole(const std::string& path, WholeFile& out, std::size_t limit, bool regular,
                bool& failed) {
    std::FILE* f = regular ? files_open_regular(path.c_str()) : files_open_readable(path.c_str());
    if (f == nullptr) return false;
    struct stat st;
    if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const std::size_t size = std::min(static_cast<std::size_t>(st.st_size), limit);
        out.read.reset(static_cast<char*>(heap_obtain(size)));
        if (out.read == nullptr) {
            std::fclose(f);
            failed = true;
            return false;
        }
        out.text = {out.read.get(), std::fread(out.read.get(), 1, size, f)};
    }
    // What the file has grown by since is read on as from any other file.
    std::array<char, 65536> buffer;
    std::size_t got = 0;
    while (out.text.size() < limit && (got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) {
        if (out.read != nullptr) {
            out.grown.assign(out.text);
            out.read.reset();
        }
        out.grown.append(buffer.data(), got);
        out.text = out.grown;
    }
    std::fclose(f);
    return true;
}

void enter_word(Gathering& g, std::string_view word) {
    if (word.size() < 2 || word.size() >= sizeof(Scanner::wortbuffer)) return;
    if (g.out->words == nullptr) {
        g.out->words = library_create(list_block_size);
        if (g.out->words == nullptr) {
            g.failed = true;
            return;
        }
    }
    std::string w(word);
    if (!g.settings->case_sensitive) {
        for (char& c : w) c = static_cast<char>(tolower(*g.scanner, static_cast<unsigned char>(c)));
    }
    if (library_enter_entry(g.out->words, w.c_str(), 1) == 0) g.failed = true;
}

void enter_form(void* context, std::string_view word) {
    enter_word(*static_cast<Gathering*>(context), word);
}

// The words of TeX text in the scanner's form.
void enter_tex_words(Gathering& g, std::string_view text) {
    struct Forms {
        Gathering* g;
    } forms{&g};
    const TexWordSink sink = [](void* context, std::string_view word) {
        std::string form;
        Forms& f = *static_cast<Forms*>(context);
        if (project_word_form(word, form) == 1) enter_word(*f.g, form);
    };
    if (project_tex_words(text, sink, &forms) == 0) g.failed = true;
}

void add_file(Gathering& g, const std::string& path, const std::string& folder, FileRole role) {
    if (g.queue.size() >= most_files) return;
    FileIdentity id;
    if (files_identity(path.c_str(), &id) == 0) return;
    for (const FileIdentity& s : g.seen)
        if (files_identical(s, id) == 1) return;
    g.seen.push_back(id);
    g.queue.push_back({path, folder, role});
    if (g.wanted != nullptr && files_identical(*g.wanted, id) == 1) g.reached = true;
}

// ------------------------------------------------------------------ the reader of TeX text

// The bytes at which the reader stops: what begins a comment, a command, math or (where the
// prose is read for acronyms) an acronym in brackets. Everything between is prose, which
// matters only for its words.
bool stop_byte(unsigned char c, bool prose) {
    return c == '%' || c == '\\' || c == '$' || (prose && c == '(');
}

struct Reader {
    std::string_view text;
    std::size_t at;
    // The stop bytes of the text marked, one bit a byte (null when there was no memory for
    // the marks: then they are looked for byte by byte), and whether '(' is one.
    const std::uint64_t* stops;
    bool prose;
};

// The first stop byte from `from` (below the text's size) on, or the text's size.
std::size_t next_stop(const Reader& r, std::size_t from) {
    if (r.stops != nullptr) return masks_next(r.stops, from, r.text.size());
    while (from < r.text.size() && !stop_byte(static_cast<unsigned char>(r.text[from]), r.prose))
        ++from;
    return from;
}

// The first backslash from `from` on, or the text's size: a backslash is a stop byte.
std::size_t next_backslash(const Reader& r, std::size_t from) {
    for (;; ++from) {
        from = next_stop(r, from);
        if (from >= r.text.size() || r.text[from] == '\\') return from;
    }
}

// The first place from r.at on where the bytes `what` (which begin with a backslash) stand, as
// r.text.find(what, r.at) finds it, or the text's size.
std::size_t find_escaped(const Reader& r, std::string_view what) {
    for (std::size_t at = r.at;; ++at) {
        at = next_backslash(r, at);
        if (at >= r.text.size()) return r.text.size();
        if (r.text.size() - at >= what.size() && r.text[at + 1] == what[1] &&
            r.text.substr(at, what.size()) == what)
            return at;
    }
}

// A letter of A to Z, a to z, or a byte of 0x80 and more (of a UTF-8 letter): a table, as the
// stretches of prose are looked at for one byte by byte.
constexpr std::array<bool, 256> letter_bytes = [] {
    std::array<bool, 256> t{};
    for (std::size_t c = 0; c < t.size(); ++c)
        t[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
    return t;
}();
bool letter_byte(unsigned char c) { return letter_bytes[c]; }
// A letter of A to Z or a to z: with bit 5 set, a byte is one of a to z only for those.
bool name_byte(unsigned char c) { return static_cast<unsigned char>((c | 0x20) - 'a') < 26; }

// The number of name bytes (name_byte) that the text holds from `at` on. Eight bytes are looked
// at in one step where the machine keeps the first byte of a word lowest: with bit 5 set, a byte
// of 0x00 to 0x7F is a letter when it lies from 'a' to 'z', which two additions tell in the
// eighth bit of each byte without a carry into the next; a byte of 0x80 or more is none.
std::size_t name_length(std::string_view text, std::size_t at) {
    std::size_t end = at;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101;
        constexpr std::uint64_t high = ones * 0x80;
        while (text.size() - end >= 8) {
            std::uint64_t bytes;
            std::memcpy(&bytes, text.data() + end, sizeof bytes);
            const std::uint64_t folded = bytes | ones * 0x20;
            const std::uint64_t low = folded & ~high;
            const std::uint64_t from_a = low + ones * (0x80 - 'a');
            const std::uint64_t past_z = low + ones * (0x80 - 'z' - 1);
            const std::uint64_t others = ~(from_a & ~past_z & ~folded) & high;
            if (others != 0)
                return end - at + static_cast<std::size_t>(std::countr_zero(others)) / 8;
            end += 8;
        }
    }
    while (end < text.size() && name_byte(static_cast<unsigned char>(text[end]))) ++end;
    return end - at;
}

void skip_blanks(Reader& r) {
    bool line_end = false;
    while (r.at < r.text.size()) {
        const char c = r.text[r.at];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++r.at;
        } else if (c == '\n' && !line_end) {
            line_end = true;
            ++r.at;
        } else if (c == '%') {
            while (r.at < r.text.size() && r.text[r.at] != '\n') ++r.at;
        } else {
            return;
        }
    }
}

// The first byte from `at` on that a group reads (a backslash, a brace and for one in brackets
// ']'), or the text's size. Eight bytes a step as in name_length: a byte equal to c is zero
// after an exclusive or with c, which a subtraction tells in its eighth bit; a borrow flags at
// most bytes above a zero one, so the lowest byte flagged is one of them.
std::size_t next_group_byte(std::string_view text, std::size_t at, bool bracket) {
    const auto reads = [bracket](char c) {
        return c == '\\' || c == '{' || c == '}' || (bracket && c == ']');
    };
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101;
        constexpr std::uint64_t high = ones * 0x80;
        const auto equal = [](std::uint64_t bytes, char c) {
            const std::uint64_t t = bytes ^ (ones * static_cast<unsigned char>(c));
            return (t - ones) & ~t & high;
        };
        while (at < text.size() && text.size() - at >= 8) {
            std::uint64_t bytes;
            std::memcpy(&bytes, text.data() + at, sizeof bytes);
            const std::uint64_t found = equal(bytes, '\\') | equal(bytes, '{') | equal(bytes, '}') |
                                        (bracket ? equal(bytes, ']') : 0);
            if (found != 0) return at + static_cast<std::size_t>(std::countr_zero(found)) / 8;
            at += 8;
        }
    }
    while (at < text.size() && !reads(text[at])) ++at;
    return at;
}

// A balanced group from the current "{" or "[" up to its closer, with both; escaped characters
// count for nothing.
std::string_view balanced(Reader& r) {
    const std::size_t from = r.at;
    const char open = r.text[r.at];
    std::int32_t depth = 0;
    std::int32_t braces = 0;
    while (r.at < r.text.size()) {
        r.at = next_group_byte(r.text, r.at, open == '[');
        if (r.at >= r.text.size()) break;
        const char c = r.text[r.at++];
        if (c == '\\') {
            if (r.at < r.text.size()) ++r.at;
            continue;
        }
        if (open == '[') {
            if (c == '{') ++braces;
            if (c == '}' && braces > 0) --braces;
            if (c == ']' && braces == 0) break;
            continue;
        }
        if (c == '{') ++depth;
        if (c == '}' && --depth == 0) break;
    }
    return r.text.substr(from, r.at - from);
}

// The next argument of the pattern letter: "o" an optional [...] (empty when none), "m" a brace
// group or one token.
std::string_view argument(Reader& r, char letter) {
    const std::size_t before = r.at;
    skip_blanks(r);
    if (r.at >= r.text.size()) return {};
    const char c = r.text[r.at];
    if (letter == 'o') {
        if (c == '[') return balanced(r);
        r.at = before;
        return {};
    }
    if (c == '{') return balanced(r);
    const std::size_t from = r.at++;
    if (c == '\\' && r.at < r.text.size()) {
        if (const std::size_t n = name_length(r.text, r.at); n > 0) {
            r.at += n;
        } else {
            ++r.at;
        }
    }
    return r.text.substr(from, r.at - from);
}

// The text inside the braces or brackets of an argument.
std::string_view inside(std::string_view argument) {
    if (argument.size() >= 2 && (argument.front() == '{' || argument.front() == '['))
        return argument.substr(1, argument.size() - 2);
    return argument;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Each name of a comma-separated list.
template <typename Each>
void each_name(std::string_view list, Each each) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view name = trimmed(list.substr(0, comma));
        if (!name.empty()) each(name);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
}

bool ends_with(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

bool word_byte(unsigned char c) { return letter_byte(c) || c == '-' || c == '\''; }

// A stretch of prose: one without a letter holds no word and is passed over.
void note_prose(Gathering& g, std::string_view stretch) {
    // Most stretches begin with their letter, or right after a brace or a blank.
    std::size_t i = 0;
    while (i < stretch.size() && !letter_byte(static_cast<unsigned char>(stretch[i]))) ++i;
    if (i == stretch.size()) return;
    g.recent[g.recent_count++ & (recent_ring - 1)] = stretch;
}

// The last words of the stretches of prose (at most acronym_window), in the order of the text;
// their number. A word begins with a letter and runs on over letters, '-' and '\''.
std::size_t recent_words(const Gathering& g, std::array<std::string_view, acronym_window>& words) {
    std::size_t n = 0;  // words[acronym_window - n] is the first found so far
    const std::size_t window = std::min(g.recent_count, acronym_window);
    for (std::size_t k = 1; k <= window && n < acronym_window; ++k) {
        const std::string_view stretch = g.recent[(g.recent_count - k) & (recent_ring - 1)];
        std::size_t end = stretch.size();
        while (end > 0 && n < acronym_window) {
            while (end > 0 && !word_byte(static_cast<unsigned char>(stretch[end - 1]))) --end;
            std::size_t from = end;
            while (from > 0 && word_byte(static_cast<unsigned char>(stretch[from - 1]))) --from;
            std::size_t first = from;
            while (first < end && !letter_byte(static_cast<unsigned char>(stretch[first]))) ++first;
            if (first < end) words[acronym_window - ++n] = stretch.substr(first, end - first);
            end = from;
        }
    }
    std::copy(words.end() - static_cast<std::ptrdiff_t>(n), words.end(), words.begin());
    return n;
}

// "(ACRONYM)" at the current "(": the acronym is known when the words before give its letters.
void acronym_here(Gathering& g, const Reader& r) {
    std::size_t end = r.at + 1;
    while (end < r.text.size() && end - r.at <= 16 &&
           (name_byte(static_cast<unsigned char>(r.text[end])) ||
            (r.text[end] >= '0' && r.text[end] <= '9')))
        ++end;
    if (end >= r.text.size() || r.text[end] != ')') return;
    const std::string_view acronym = r.text.substr(r.at + 1, end - r.at - 1);
    if (g.recent_count == 0) return;
    // One written with small letters among its capitals (pRF, hMT) is matched in capitals.
    std::string matched(acronym);
    std::size_t capitals = 0;
    for (std::size_t i = 0; i < matched.size(); ++i) {
        char& ch = matched[i];
        if (ch >= 'A' && ch <= 'Z') ++capitals;
        const bool plural = i + 1 == matched.size() && ch == 's';
        if (ch >= 'a' && ch <= 'z' && !plural) ch = static_cast<char>(ch - 'a' + 'A');
    }
    if (capitals < 2 || project_is_acronym(matched) == 0) return;
    std::array<std::string_view, acronym_window> words;
    const std::size_t count = recent_words(g, words);
    if (project_acronym_words(words.data(), count, matched) == 0) return;
    enter_word(g, acronym);
    // Its plural (or, for one written with its "s", its singular) is known as well.
    if (acronym.back() == 's') {
        enter_word(g, acronym.substr(0, acronym.size() - 1));
    } else {
        enter_word(g, std::string(acronym) + "s");
    }
}

// The arguments of a definition command are no prose: a command that the info file gives no
// arguments is entered with its pattern, its mandatory arguments passed over.
// The long form of an acronym (its last argument, when that holds no keys) is prose, checked.
void pass_over_arguments(Gathering& g, std::string_view name, const char* pattern,
                         bool long_form_last) {
    if (library_find_entry(g.scanner->latex.argument_com, std::string(name).c_str()) != 0) return;
    for (const DocumentCommand& c : g.out->commands)
        if (c.name == name) return;
    std::string letters(pattern);
    for (char& l : letters)
        if (l == 'm') l = 'p';
    if (long_form_last && letters.back() == 'p') letters.back() = 'P';
    g.out->commands.push_back({std::string(name), letters});
}

void apply_definitions(Gathering& g, std::string_view command, const Definitions& d) {
    DocumentVocabulary& out = *g.out;
    if (!g.settings->document_words) return;
    for (std::int32_t i = 0; i < d.count; ++i) {
        const Definition& def = d.items[static_cast<std::size_t>(i)];
        switch (def.kind) {
            case DefinitionKind::skipped_environment:
                out.skipped_environments.push_back(def.name);
                break;
            case DefinitionKind::verbatim_command: out.commands.push_back({def.name, "v"}); break;
            case DefinitionKind::passed_over_command:
                out.commands.push_back({def.name, "p"});
                break;
            case DefinitionKind::verbatim_character:
                if (!def.name.empty())
                    out.verbatim_characters.push_back(static_cast<unsigned char>(def.name[0]));
                break;
            case DefinitionKind::known_words: enter_tex_words(g, def.name); break;
            case DefinitionKind::key_arguments:
                if (library_find_entry(g.scanner->latex.argument_com,
                                       std::string(command).c_str()) == 0)
                    out.commands.push_back({std::string(command), def.name});
                break;
            case DefinitionKind::plain_character: break;
        }
    }
}

// A command with a pattern of the definition table.
void definition_command(Gathering& g, Reader& r, std::string_view name, const char* pattern) {
    std::array<std::string_view, 8> args;
    std::size_t n = 0;
    for (const char* p = pattern; *p != '\0' && n < args.size(); ++p) {
        const std::string_view a = argument(r, *p);
        if (*p == 'o' && a.empty()) continue;
        args[n++] = a;
    }
    Definitions d{};
    if (project_definition(name, args.data(), n, d) == 0) {
        g.failed = true;
        return;
    }
    apply_definitions(g, name, d);
    bool defines = false;
    bool words = false;
    for (std::int32_t i = 0; i < d.count; ++i) {
        const DefinitionKind kind = d.items[static_cast<std::size_t>(i)].kind;
        defines = defines || kind != DefinitionKind::key_arguments;
        words = words || kind == DefinitionKind::known_words;
    }
    const bool long_form_last = words && n > 1 && args[n - 1].find('=') == std::string_view::npos;
    if (defines && g.settings->document_words)
        pass_over_arguments(g, name, pattern, long_form_last);
}

// The letters of a command as the check will have them: the document's aliases, its other
// commands, the info file's; null when it has none.
const char* letters_of(const Gathering& g, std::string_view name) {
    for (auto a = g.aliases.rbegin(); a != g.aliases.rend(); ++a)
        if (a->name == name) return a->letters.c_str();
    for (auto c = g.out->commands.rbegin(); c != g.out->commands.rend(); ++c)
        if (c->name == name) return c->letters.c_str();
    const ArgumentCommand* command =
        latex_arguments_of(*g.scanner, library_key(name.data(), name.size()));
    return command == nullptr ? nullptr : command->letters;
}

// A definition that may make an alias (\newcommand{\java}{\verb}); the reader stays where it is,
// so that the body is read on as before. A command whose letters read a file (those of the
// inclusions) keeps them.
void alias_definition(Gathering& g, const Reader& r, std::string_view definer) {
    constexpr std::size_t alias_window = 4096;
    CommandAlias alias;
    const int made = project_alias(definer, r.text.substr(r.at, alias_window), alias);
    if (alias.name.empty()) return;
    std::erase_if(g.aliases, [&](const DocumentCommand& c) { return c.name == alias.name; });
    if (made == 0) return;
    const char* own = letters_of(g, alias.name);
    if (own != nullptr &&
        std::string_view(own).find_first_not_of(latex_argument_letters) != std::string_view::npos)
        return;
    const char* target = letters_of(g, alias.target);
    std::string letters;
    if (target != nullptr && project_alias_letters(alias, target, letters) == 1)
        g.aliases.push_back({std::string(alias.name), letters});
}

void inclusion_command(Gathering& g, Reader& r, std::string_view name, const PendingFile& file) {
    std::string folder = file.folder;
    if (name == "import" || name == "subimport") {
        const std::string_view dir = trimmed(inside(argument(r, 'm')));
        folder = document_join(name == "import" ? g.main_folder : file.folder, dir);
    }
    const std::string_view target = trimmed(inside(argument(r, 'm')));
    if (target.empty()) return;
    // One gathering looks the same way every time (a search for the root: regular files only).
    const std::string looked_for = document_join(folder, target);
    if (g.missing_inputs.contains(looked_for)) return;
    const std::string found = document_find_input(folder, target);
    if (found.empty()) {
        g.missing_inputs.insert(looked_for);
        return;
    }
    // An imported file finds its own inclusions in its folder; the others keep the folder of
    // the file that reads them, as the check does.
    const bool imported = name == "import" || name == "subimport";
    const std::string base = imported ? folder : file.folder;
    if (g.in_preamble == Preamble::unknown) {
        g.in_preamble = g.first_text.find("\\begin{document}") != std::string_view::npos
                            ? Preamble::yes
                            : Preamble::no;
    }
    if (g.in_preamble == Preamble::yes) {
        if (FileIdentity id; files_identity(found.c_str(), &id) == 1)
            g.out->preamble_files.push_back(id);
    }
    add_file(g, found, base, FileRole::text);
}

void package_command(Gathering& g, Reader& r, std::string_view name) {
    argument(r, 'o');
    const std::string_view list = inside(argument(r, 'm'));
    const std::string_view extension = name == "documentclass" ? ".cls" : ".sty";
    each_name(list, [&](std::string_view package) {
        const std::string path =
            document_join(g.main_folder, std::string(package) + std::string(extension));
        if (FileIdentity id; package_identity(g, path, &id) == 1)
            add_file(g, path, g.main_folder, FileRole::package);
    });
}

void bibliography_command(Gathering& g, Reader& r, std::string_view name) {
    if (name == "addbibresource") argument(r, 'o');
    const std::string_view list = inside(argument(r, 'm'));
    each_name(list, [&](std::string_view bib) {
        std::string file(bib);
        if (name == "bibliography" && !ends_with(file, ".bib")) file += ".bib";
        g.bib_names.push_back(file);
    });
}

// Passes over an environment's body up to its \end{name}.
void skip_environment(Reader& r, std::string_view name) {
    const std::string end = "\\end{" + std::string(name) + "}";
    const std::size_t found = find_escaped(r, end);
    r.at = found >= r.text.size() ? r.text.size() : found + end.size();
}

bool skipped_environment(const Gathering& g, std::string_view name) {
    if (library_find_entry(g.scanner->skipped_env, std::string(name).c_str()) != 0) return true;
    for (const std::string& e : g.out->skipped_environments)
        if (e == name) return true;
    return false;
}

void comment_line(Gathering& g, std::string_view line) {
    if (!g.settings->document_words || !project_may_declare(line)) return;
    Declaration d{};
    if (project_declaration(line, d) == 0) {
        g.failed = true;
        return;
    }
    if (d.kind == DeclarationKind::words)
        for (const std::string_view w : d.words) enter_word(g, w);
}

// The pre-pass's own commands. Most control words of a text are none of them (nor of the
// definition table), and are told so by their first byte and length before any compare.
struct OwnCommand {
    std::string_view name;
    PrepassCommand kind;
};

constexpr OwnCommand own_commands[] = {
    {"begin", PrepassCommand::begin},
    {"verb", PrepassCommand::verb},
    {"newcommand", PrepassCommand::definer},
    {"renewcommand", PrepassCommand::definer},
    {"providecommand", PrepassCommand::definer},
    {"DeclareRobustCommand", PrepassCommand::definer},
    {"NewDocumentCommand", PrepassCommand::definer},
    {"RenewDocumentCommand", PrepassCommand::definer},
    {"ProvideDocumentCommand", PrepassCommand::definer},
    {"DeclareDocumentCommand", PrepassCommand::definer},
    {"def", PrepassCommand::definer},
    {"gdef", PrepassCommand::definer},
    {"let", PrepassCommand::definer},
    {"input", PrepassCommand::inclusion},
    {"include", PrepassCommand::inclusion},
    {"subfile", PrepassCommand::inclusion},
    {"import", PrepassCommand::inclusion},
    {"subimport", PrepassCommand::inclusion},
    {"InputIfFileExists", PrepassCommand::inclusion},
    {"usepackage", PrepassCommand::package},
    {"RequirePackage", PrepassCommand::package},
    {"documentclass", PrepassCommand::package},
    {"bibliography", PrepassCommand::bibliography},
    {"addbibresource", PrepassCommand::bibliography},
    {"url", PrepassCommand::passed_over},
    {"href", PrepassCommand::passed_over},
    {"cite", PrepassCommand::passed_over},
    {"ref", PrepassCommand::passed_over},
    {"label", PrepassCommand::passed_over},
    {"includegraphics", PrepassCommand::passed_over},
};

// By first byte, bit n: one of the commands has n bytes (n < 64). The slots hold a command's
// index plus one (0: empty) by the key of its name; the multiplier puts no two in one slot.
constexpr std::uint64_t own_multiplier = 0xF657E28DD7A0EC31;
constexpr int own_slot_bits = 6;
struct OwnTable {
    std::array<std::uint64_t, 256> lengths;
    std::array<std::uint8_t, std::size_t{1} << own_slot_bits> slots;
    bool apart;  // every name fits the lengths, and no two share a slot
};

constexpr std::size_t own_slot(std::string_view name) {
    return static_cast<std::size_t>((project_name_key(name) * own_multiplier) >>
                                    (64 - own_slot_bits));
}

constexpr OwnTable own_table() {
    OwnTable t{};
    t.apart = std::size(own_commands) < 255;
    for (std::size_t i = 0; i < std::size(own_commands); ++i) {
        const std::string_view name = own_commands[i].name;
        if (name.empty() || name.size() >= 64) t.apart = false;
        if (!t.apart) break;
        t.lengths[static_cast<unsigned char>(name.front())] |= std::uint64_t{1} << name.size();
        std::uint8_t& slot = t.slots[own_slot(name)];
        if (slot != 0) t.apart = false;
        slot = static_cast<std::uint8_t>(i + 1);
    }
    return t;
}

constexpr OwnTable own = own_table();
static_assert(own.apart, "two commands share a slot: choose another own_multiplier");

PrepassCommand own_kind(std::string_view name) {
    if (name.empty() || name.size() >= 64 ||
        (own.lengths[static_cast<unsigned char>(name.front())] >> name.size() & 1) == 0)
        return PrepassCommand::none;
    const std::uint8_t slot = own.slots[own_slot(name)];
    if (slot == 0 || own_commands[slot - 1].name != name) return PrepassCommand::none;
    return own_commands[slot - 1].kind;
}

void control_word(Gathering& g, Reader& r, std::string_view name, const PendingFile& file) {
    const PrepassCommand kind = own_kind(name);
    if (kind == PrepassCommand::none) {
        if (const char* pattern = project_definition_pattern(name); pattern != nullptr)
            definition_command(g, r, name, pattern);
        return;
    }
    switch (kind) {
        case PrepassCommand::none:
        case PrepassCommand::definition: return;  // not the pre-pass's own: looked up above
        case PrepassCommand::begin: {
            const std::size_t before = r.at;
            const std::string_view env = trimmed(inside(argument(r, 'm')));
            if (env == "document") g.in_preamble = Preamble::no;
            if (skipped_environment(g, env)) {
                skip_environment(r, env);
            } else if (env.empty()) {
                r.at = before;
            }
            return;
        }
        case PrepassCommand::verb: {
            if (r.at < r.text.size() && r.text[r.at] == '*') ++r.at;
            // At a line end \verb is no verbatim run: the target of \let\code\verb.
            if (r.at >= r.text.size() || r.text[r.at] == '\n' || r.text[r.at] == '\r') return;
            const char delimiter = r.text[r.at++];
            while (r.at < r.text.size() && r.text[r.at] != delimiter && r.text[r.at] != '\n')
                ++r.at;
            if (r.at < r.text.size()) ++r.at;
            return;
        }
        case PrepassCommand::definer:
            if (g.settings->document_words) alias_definition(g, r, name);
            return;
        case PrepassCommand::inclusion:
            if (g.settings->follow_inputs) inclusion_command(g, r, name, file);
            return;
        case PrepassCommand::package: package_command(g, r, name); return;
        case PrepassCommand::bibliography: bibliography_command(g, r, name); return;
        case PrepassCommand::passed_over:
            argument(r, 'o');
            argument(r, 'm');
            return;
    }
}

// The first '$' from `at` on that no backslash escapes, or a place at or past the end (a
// backslash at the end steps over it), as a walk byte by byte finds it; only the stop bytes
// are looked at, as '$' and the backslash are among them.
std::size_t math_end(const Reader& r, std::size_t at) {
    while (at < r.text.size()) {
        at = next_stop(r, at);
        if (at >= r.text.size()) return r.text.size();
        if (r.text[at] == '$') return at;
        at += r.text[at] == '\\' ? 2 : 1;
    }
    return at;
}

MaskTables stop_tables(bool prose) {
    ByteSet set{};
    for (int c = 0; c < 256; ++c)
        if (stop_byte(static_cast<unsigned char>(c), prose))
            byteset_add(&set, static_cast<unsigned char>(c));
    MaskTables t;
    masks_prepare(&t, &set, 1);
    return t;
}

const MaskTables& stops(bool prose) {
    static const MaskTables with_prose = stop_tables(true);
    static const MaskTables without = stop_tables(false);
    return prose ? with_prose : without;
}

// One file of the document: its definitions, inclusions, packages, bibliography, declarations
// and (for a text) the acronyms of its prose.
void gather_file(Gathering& g, const PendingFile& file, std::string_view text) {
    g.recent_count = 0;
    // Only a text's prose holds acronyms, and only the document's words want them.
    const bool prose = file.role == FileRole::text && g.settings->document_words;
    // The stops marked first, so that the prose between is passed in one step; without memory
    // for the marks, byte by byte. masks_mark writes every word of the marks.
    const std::size_t blocks = (text.size() + mask_block - 1) / mask_block;
    const ObtainedArray<std::uint64_t> marks(
        static_cast<std::uint64_t*>(heap_obtain(blocks * sizeof(std::uint64_t))));
    if (marks != nullptr)
        masks_mark(stops(prose), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                   marks.get(), blocks);
    Reader r{text, 0, marks.get(), prose};
    while (r.at < text.size()) {
        const std::size_t stop = next_stop(r, r.at);
        if (prose && stop > r.at) note_prose(g, std::string_view(text.data() + r.at, stop - r.at));
        r.at = stop;
        if (r.at >= text.size()) break;
        switch (text[r.at]) {
            case '%': {
                const std::size_t from = r.at;
                const std::size_t end = text.find('\n', r.at);
                r.at = end == std::string_view::npos ? text.size() : end;
                comment_line(g, text.substr(from, r.at - from));
                break;
            }
            case '\\': {
                ++r.at;
                if (const std::size_t n = name_length(text, r.at); n > 0) {
                    const std::string_view name(text.data() + r.at, n);
                    r.at += n;
                    if (r.at < text.size() && text[r.at] == '*') ++r.at;
                    control_word(g, r, name, file);
                } else if (r.at < text.size()) {
                    const char symbol = text[r.at++];
                    // \( and \[ open math, passed over up to their closer.
                    if (symbol == '(' || symbol == '[') {
                        const std::size_t found = find_escaped(r, symbol == '(' ? "\\)" : "\\]");
                        r.at = found >= text.size() ? text.size() : found + 2;
                    }
                }
                break;
            }
            case '$': {
                const bool display = r.at + 1 < text.size() && text[r.at + 1] == '$';
                r.at += display ? 2 : 1;
                r.at = math_end(r, r.at);
                r.at += display ? 2 : 1;
                break;
            }
            default:  // '(', a stop only in prose
                acronym_here(g, r);
                ++r.at;
                break;
        }
    }
}

void read_bibliographies(Gathering& g) {
    std::vector<FileIdentity> read;
    for (const std::string& name : g.bib_names) {
        std::string path = document_join(g.main_folder, name);
        FileIdentity id;
        if (files_identity(path.c_str(), &id) == 0) {
            path = document_join(g.root_folder, name);
            if (files_identity(path.c_str(), &id) == 0) continue;
        }
        bool again = false;
        for (const FileIdentity& r : read) again = again || files_identical(r, id) == 1;
        if (again) continue;
        read.push_back(id);
        WholeFile file;
        if (!read_whole(path, file, file_limit, false, g.failed)) {
            if (g.failed) return;
            continue;
        }
        BibResult result{};
        if (bib_words(file.text, path, enter_form, &g, result) == 0) g.failed = true;
        for (std::string& e : result.errors) g.out->messages.push_back(std::move(e));
    }
}

// Reads the queued files in their order, each once, as far as the budget goes; a search for the
// root stops once its file is queued.
void read_queue(Gathering& g) {
    while (g.next < g.queue.size() && g.budget > 0 && !g.reached) {
        const PendingFile file = g.queue[g.next++];
        --g.budget;
        WholeFile whole;
        if (!read_whole(file.path, whole, g.byte_limit, g.wanted != nullptr, g.failed)) {
            if (g.failed) return;
            continue;
        }
        // Only a document that begins has a preamble.
        g.in_preamble = g.next == 1 ? Preamble::unknown : Preamble::no;
        g.first_text = whole.text;
        gather_file(g, file, whole.text);
        g.in_preamble = Preamble::no;
        g.first_text = {};
    }
}

}  // namespace

PrepassCommand document_command_kind(std::string_view name) {
    const PrepassCommand kind = own_kind(name);
    if (kind != PrepassCommand::none) return kind;
    return project_definition_pattern(name) != nullptr ? PrepassCommand::definition
                                                       : PrepassCommand::none;
}

PrepassCommand document_command_kind_compared(std::string_view name) {
    if (name == "begin") return PrepassCommand::begin;
    if (name == "verb") return PrepassCommand::verb;
    // A name that project_may_define_alias lets through and that is none of these makes no
    // alias.
    if (project_may_define_alias(name) &&
        (name == "newcommand" || name == "renewcommand" || name == "providecommand" ||
         name == "DeclareRobustCommand" || name == "NewDocumentCommand" ||
         name == "RenewDocumentCommand" || name == "ProvideDocumentCommand" ||
         name == "DeclareDocumentCommand" || name == "def" || name == "gdef" || name == "let"))
        return PrepassCommand::definer;
    if (project_definition_pattern_scanned(name) != nullptr) return PrepassCommand::definition;
    if (name == "input" || name == "include" || name == "subfile" || name == "import" ||
        name == "subimport" || name == "InputIfFileExists")
        return PrepassCommand::inclusion;
    if (name == "usepackage" || name == "RequirePackage" || name == "documentclass")
        return PrepassCommand::package;
    if (name == "bibliography" || name == "addbibresource") return PrepassCommand::bibliography;
    if (name == "url" || name == "href" || name == "cite" || name == "ref" || name == "label" ||
        name == "includegraphics")
        return PrepassCommand::passed_over;
    return PrepassCommand::none;
}

std::string document_folder(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string document_join(std::string_view folder, std::string_view name) {
    if (!name.empty() && name.front() == '/') return std::string(name);
    if (folder.empty() || folder == ".") return std::string(name);
    while (name.size() > 2 && name.substr(0, 2) == "./") name.remove_prefix(2);
    std::string out(folder);
    if (out.back() != '/') out += '/';
    out += name;
    return out;
}

// Only a regular file is followed: an input that is a FIFO would make the check wait for a
// writer, or take bytes that the writer meant for TeX.
std::string document_find_input(std::string_view folder, std::string_view name) {
    const std::string plain = document_join(folder, name);
    std::string candidates[2] = {plain + ".tex", plain};
    for (std::size_t i = ends_with(name, ".tex") ? 1 : 0; i < 2; ++i) {
        if (std::FILE* f = files_open_regular(candidates[i].c_str()); f != nullptr) {
            std::fclose(f);
            return candidates[i];
        }
    }
    return std::string();
}

std::string document_root_of(const char* text_name, const std::string& project_root,
                             const Scanner* search) {
    std::string head;
    if (std::FILE* f = files_open_readable(text_name)) {
        std::array<char, 4096> buffer;
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
        std::fclose(f);
        head.assign(buffer.data(), got);
    }
    std::string root;
    std::string path;
    if (project_root_comment(head, root) == 1) {
        path = document_join(document_folder(text_name), root);
        if (std::string found = document_find_input(".", path); !found.empty())
            path = std::move(found);
    } else if (!project_root.empty() || search == nullptr) {
        path = project_root;
    } else {
        path = document_find_root(*search, text_name);
    }
    if (path.empty() || files_same(path.c_str(), text_name) == 1) return std::string();
    FileIdentity id;
    return files_identity(path.c_str(), &id) == 1 ? path : std::string();
}

int document_gather(const Scanner& s, const char* text_name, const DocumentSettings& settings,
                    DocumentVocabulary& out) {
    try {
        Gathering g{};
        g.scanner = &s;
        g.settings = &settings;
        g.out = &out;
        const std::string first = settings.root.empty() ? std::string(text_name) : settings.root;
        g.main_folder = document_folder(first);
        g.root_folder = settings.root.empty() ? document_folder(text_name) : g.main_folder;
        add_file(g, first, g.main_folder, FileRole::text);
        if (!settings.root.empty()) {
            // The text itself, also when its root does not reach it.
            add_file(g, text_name, document_folder(text_name), FileRole::text);
        }
        g.byte_limit = file_limit;
        g.budget = most_files;
        read_queue(g);
        if (settings.bibliography_words) read_bibliographies(g);
        for (DocumentCommand& a : g.aliases) out.commands.push_back(std::move(a));
        return g.failed ? 0 : 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int document_reaches(const Scanner& s, const char* root, const FileIdentity& text,
                     RootSearchBudget& budget) {
    DocumentVocabulary out{};
    const DocumentSettings settings{.follow_inputs = true,
                                    .document_words = false,
                                    .bibliography_words = false,
                                    .case_sensitive = false,
                                    .root = {}};
    bool reached = false;
    try {
        Gathering g{};
        g.scanner = &s;
        g.settings = &settings;
        g.out = &out;
        g.main_folder = g.root_folder = document_folder(root);
        g.byte_limit = budget.bytes;
        g.budget = budget.files;
        g.wanted = &text;
        add_file(g, root, g.main_folder, FileRole::text);
        read_queue(g);
        budget.files = g.budget;
        reached = g.reached;
    } catch (const std::bad_alloc&) {
    }
    document_release(out);
    return reached ? 1 : 0;
}

int document_apply(Scanner& s, const DocumentVocabulary& v) {
    if (!s.latex.on) return 1;
    try {
        for (const std::string& e : v.skipped_environments)
            if (latex_enter_skipped_environment(s, e) != LatexEntry::done) return 0;
        for (const DocumentCommand& c : v.commands)
            if (latex_enter_command(s, c.name, c.letters) != LatexEntry::done) return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (const unsigned char c : v.verbatim_characters) s.latex.short_verb_members[c] = true;
    // The commands met so far were classified without these.
    s.known_commands.fill(KnownCommand{});
    return 1;
}

void document_release(DocumentVocabulary& v) {
    library_delete(v.words);
    v.words = nullptr;
}

}  // namespace spelvane
