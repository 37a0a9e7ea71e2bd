// The project file ".spelvane", the root document named by "% !TEX root", the "% spelvane:"
// declarations of the text, and the one table of the project module's message texts.
#include "project.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>

#include "letters.h"

namespace spelvane {

namespace {

// Indexed by the numeric value of ProjectMessage, so the order here must follow the enumerators.
// The conversions fix what a caller passes to project_format: a long long for %lld, a C string for
// %s. The byte limits are spelled out in the texts, so they have to be kept in step with the
// constants by hand.
constexpr const char* messages[] = {
    "%s:%lld: unknown keyword %s; the keywords are info, word_list, dictionary and root",
    "%s:%lld: %s needs a value",
    "%s:%lld: %s was given on line %lld already; this one is ignored",
    "%s:%lld: a control character in the line; the line is ignored",
    "could not read project file %s",
    "project file %s is larger than 1048576 bytes; it is ignored",
    "unknown declaration %s; the declarations are words, off and on",
    "spelvane: words needs at least one word",
    "spelvane: %s takes nothing after it",
    "spelvane: needs words, off or on",
    "%s:%lld: bad entry %s; passed over up to the next @",
    "%s:%lld: the entry @%s is never closed",
    "%s:%lld: a text of more than 65536 bytes is cut there",
};
// Holds the table to the length of the enumeration, with bib_text_cut as its last value. It counts
// only: two texts that changed places would still compile.
static_assert(sizeof messages / sizeof messages[0] ==
              static_cast<std::size_t>(ProjectMessage::bib_text_cut) + 1);

bool blank(unsigned char c) { return c == ' ' || c == '\t'; }

// Takes blanks off both ends and, at the back only, carriage returns too, so "  a b \r" gives "a
// b". The result is a view into the same bytes and lives no longer than they do.
std::string_view trim(std::string_view s) {
    while (!s.empty() && blank(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && (blank(static_cast<unsigned char>(s.back())) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The next line of the bytes, without its line end; the bytes move past it.
std::string_view next_line(std::string_view& bytes) {
    // Without a newline, end is npos: substr then takes all that is left and the bytes become
    // empty, which ends the callers' loops. A newline at the very end opens no further line: "a\n"
    // gives "a" and then nothing.
    const std::size_t end = bytes.find('\n');
    const std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    return line;
}

// The UTF-8 byte order mark would otherwise stick to the first keyword, or hide the '%' that
// project_root_comment looks for at the start of a line.
std::string_view without_bom(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return bytes;
}

// A name from the project file is taken relative to that file's folder. "/a" and "b.txt" give
// "/a/b.txt", and "/" and "b.txt" give "/b.txt" without a doubled slash; an absolute name, or any
// name when the folder is ".", stays as written.
std::string joined(std::string_view folder, std::string_view name) {
    if (folder.empty() || folder == "." || name.starts_with('/')) return std::string(name);
    std::string out(folder);
    if (!out.ends_with('/')) out.push_back('/');
    out.append(name);
    return out;
}

}  // namespace

const char* project_message(ProjectMessage message) {
    return messages[static_cast<std::size_t>(message)];
}

// The one writer of the module's message lines: the text of the table, formatted.
std::string project_format(ProjectMessage message, ...) {
    std::va_list args;
    va_start(args, message);
    // The text is formatted twice, first to measure and then to write. The first pass uses up
    // args, so the second needs a copy taken before it.
    std::va_list again;
    va_copy(again, args);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The length leaves out the terminating NUL, hence size() + 1 below: the NUL lands on the
    // string's own terminator. A formatting error gives a negative length and so an empty string.
    const int length = std::vsnprintf(nullptr, 0, project_message(message), args);
    std::string out(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(out.data(), out.size() + 1, project_message(message), again);
#pragma GCC diagnostic pop
    va_end(again);
    va_end(args);
    return out;
}

// Climbs from the text's folder twice: once to find where the search must stop, once to look for
// the project file. An empty result means that none was found, that the path could not be made
// absolute, or that memory ran out.
std::string project_find(std::string_view text_path) {
    namespace fs = std::filesystem;
    try {
        std::error_code error;
        fs::path folder = fs::absolute(fs::path(text_path), error).lexically_normal().parent_path();
        if (error || folder.empty()) return std::string();
        // The folder that holds ".git", the last one to look in; none: the text's own folder.
        fs::path top = folder;
        for (fs::path at = folder;; at = at.parent_path()) {
            if (fs::exists(at / ".git", error)) {
                top = at;
                break;
            }
            // The root folder is its own parent, which ends the climb.
            if (at == at.parent_path()) break;
        }
        // The nearest project file wins, and top itself is still looked at before the loop stops.
        // For /r/a/t.tex with /r/.git, the folders asked are /r/a and then /r.
        for (fs::path at = folder;; at = at.parent_path()) {
            const fs::path candidate = at / project_file_name;
            if (fs::exists(candidate, error) && !fs::is_directory(candidate, error))
                return candidate.string();
            if (at == top || at == at.parent_path()) break;
        }
    } catch (const std::bad_alloc&) {
    }
    return std::string();
}

// A faulty line adds a message to out.errors and is passed over, so the status is ok even then.
// The caller sets out.folder first, as relative names are joined to it here. When memory runs out,
// out keeps what was read up to that point.
ProjectStatus project_parse(std::string_view bytes, std::string_view name, ProjectFile& out) {
    try {
        const std::string file(name);
        bytes = without_bom(bytes);
        for (std::int64_t number = 1; !bytes.empty(); ++number) {
            std::string_view line = next_line(bytes);
            // Taken off before the control character test, which would otherwise reject each line
            // that ends in CR LF. A carriage return inside the line still counts as a control
            // character.
            if (line.ends_with('\r')) line.remove_suffix(1);
            bool control = false;
            for (const char ch : line) {
                // Compared as unsigned, so that the bytes of UTF-8 names, from 0x80 up, are not
                // negative and thus below the blank.
                const auto c = static_cast<unsigned char>(ch);
                if ((c < ' ' && c != '\t') || c == 0x7F) control = true;
            }
            if (control) {
                out.errors.push_back(project_format(ProjectMessage::control_character, file.c_str(),
                                                    static_cast<long long>(number)));
                continue;
            }
            for (std::size_t i = 0; i < line.size(); ++i) {
                // A '#' opens a comment only at the start of the line or after a blank: "root
                // a#b.tex" keeps its whole value, while "root a.tex # main" is cut to "root a.tex
                // ".
                if (line[i] == '#' && (i == 0 || blank(static_cast<unsigned char>(line[i - 1])))) {
                    line = line.substr(0, i);
                    break;
                }
            }
            line = trim(line);
            if (line.empty()) continue;
            std::size_t end = 0;
            while (end < line.size() && !blank(static_cast<unsigned char>(line[end]))) ++end;
            const std::string keyword(line.substr(0, end));
            const std::string_view value = trim(line.substr(end));
            // Stays null for word_list alone, the one keyword that may be repeated; the others
            // point at the single value they fill.
            ProjectValue* single = nullptr;
            if (keyword == "info") {
                single = &out.info;
            } else if (keyword == "dictionary") {
                single = &out.dictionary;
            } else if (keyword == "root") {
                single = &out.root;
            } else if (keyword != "word_list") {
                out.errors.push_back(project_format(ProjectMessage::unknown_keyword, file.c_str(),
                                                    static_cast<long long>(number),
                                                    keyword.c_str()));
                continue;
            }
            if (value.empty()) {
                out.errors.push_back(project_format(ProjectMessage::missing_value, file.c_str(),
                                                    static_cast<long long>(number),
                                                    keyword.c_str()));
                continue;
            }
            if (single == nullptr) {
                out.word_lists.push_back({joined(out.folder, value), number});
            } else if (single->line != 0) {
                // Lines are numbered from 1, so a line other than 0 marks a value already given.
                // The first one stays, and its line goes into the message.
                out.errors.push_back(project_format(ProjectMessage::given_twice, file.c_str(),
                                                    static_cast<long long>(number), keyword.c_str(),
                                                    static_cast<long long>(single->line)));
            } else {
                // Only root is joined to the folder here; info and dictionary are stored as
                // written.
                single->text = single == &out.root ? joined(out.folder, value) : std::string(value);
                single->line = number;
            }
        }
    } catch (const std::bad_alloc&) {
        return ProjectStatus::out_of_memory;
    }
    return ProjectStatus::ok;
}

ProjectStatus project_read(const std::string& path, ProjectFile& out) {
    // project_find returns an empty path when it finds no file, which is no error.
    if (path.empty()) return ProjectStatus::none;
    try {
        out.path = path;
        const std::size_t slash = path.rfind('/');
        // "x" gives ".", "/x" gives "/", and "/a/x" gives "/a".
        out.folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (f == nullptr) {
            out.errors.push_back(project_format(ProjectMessage::file_unreadable, path.c_str()));
            return ProjectStatus::file_error;
        }
        std::string bytes;
        char buffer[65536];
        std::size_t n = 0;
        // Stops once the limit is passed, so a huge file is never read whole. A file of exactly
        // the limit is still accepted.
        while (bytes.size() <= project_file_limit &&
               (n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, n);
        // Asked before fclose, after which the stream may no longer be used.
        const bool failed = std::ferror(f) != 0;
        std::fclose(f);
        if (failed) {
            out.errors.push_back(project_format(ProjectMessage::file_unreadable, path.c_str()));
            return ProjectStatus::file_error;
        }
        if (bytes.size() > project_file_limit) {
            out.errors.push_back(project_format(ProjectMessage::file_too_large, path.c_str()));
            return ProjectStatus::file_error;
        }
        return project_parse(bytes, path, out);
    } catch (const std::bad_alloc&) {
        return ProjectStatus::out_of_memory;
    }
}

// Returns 1 and sets root when one of the first lines names a root document, as in "% !TEX root =
// main.tex". Otherwise it returns 0 and leaves root alone.
int project_root_comment(std::string_view first_bytes, std::string& root) {
    std::string_view bytes = without_bom(first_bytes);
    // Empty lines count towards the limit as well.
    for (std::int32_t number = 0; number < root_comment_lines && !bytes.empty(); ++number) {
        std::string_view line = trim(next_line(bytes));
        if (line.empty()) continue;
        // The first line that is neither empty nor a comment ends the search; a comment that
        // doesn't fit is merely passed over.
        if (line[0] != '%') return 0;
        while (!line.empty() && line[0] == '%') line.remove_prefix(1);
        line = trim(line);
        if (line.size() < 4 || !letters_same_folded(line.substr(0, 4), "!TEX")) continue;
        line = trim(line.substr(4));
        if (line.size() < 4 || !letters_same_folded(line.substr(0, 4), "root")) continue;
        line = trim(line.substr(4));
        if (line.empty() || line[0] != '=') continue;
        line = trim(line.substr(1));
        if (line.empty()) continue;
        try {
            root.assign(line);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        return 1;
    }
    return 0;
}

// Returns 0 only when memory runs out. An ordinary comment gives 1 with kind none, and a faulty
// declaration gives 1 with kind bad and a message.
int project_declaration(std::string_view comment, Declaration& out) {
    out.kind = DeclarationKind::none;
    out.words.clear();
    out.message.clear();
    comment = comment.substr(0, comment.find('\n'));
    while (!comment.empty() && (blank(static_cast<unsigned char>(comment[0])) || comment[0] == '%'))
        comment.remove_prefix(1);
    constexpr std::string_view mark = "spelvane:";
    if (!comment.starts_with(mark)) return 1;
    comment.remove_prefix(mark.size());
    // The items of the line, separated by blanks; a carriage return ends the line.
    std::string_view items[2];
    std::size_t found = 0;
    std::string_view rest = comment.substr(0, comment.find('\r'));
    try {
        while (!rest.empty()) {
            while (!rest.empty() && blank(static_cast<unsigned char>(rest[0])))
                rest.remove_prefix(1);
            std::size_t end = 0;
            while (end < rest.size() && !blank(static_cast<unsigned char>(rest[end]))) ++end;
            // Only blanks were left at the end of the line.
            if (end == 0) break;
            if (found < 2) items[found] = rest.substr(0, end);
            // The first item is the keyword itself, so collecting starts at the second: "words foo
            // bar" gives foo and bar.
            if (found >= 1 && items[0] == "words") out.words.push_back(rest.substr(0, end));
            ++found;
            rest.remove_prefix(end);
        }
        // Bad until one of the branches below finds the declaration complete.
        out.kind = DeclarationKind::bad;
        if (found == 0) {
            out.message = project_format(ProjectMessage::declaration_missing);
        } else if (items[0] == "words") {
            if (out.words.empty())
                out.message = project_format(ProjectMessage::declaration_no_words);
            else
                out.kind = DeclarationKind::words;
        } else if (items[0] == "off" || items[0] == "on") {
            if (found > 1)
                out.message = project_format(ProjectMessage::declaration_extra,
                                             std::string(items[0]).c_str());
            else
                out.kind = items[0] == "off" ? DeclarationKind::off : DeclarationKind::on;
        } else {
            out.message =
                project_format(ProjectMessage::unknown_declaration, std::string(items[0]).c_str());
        }
    } catch (const std::bad_alloc&) {
        // Part of the words may have been collected already; the caller is not to see them as a
        // declaration.
        out.kind = DeclarationKind::none;
        out.words.clear();
        return 0;
    }
    return 1;
}

}  // namespace spelvane
