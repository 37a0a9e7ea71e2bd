// The search for the root document of a text that names none: folder by folder upwards, the
// .tex files of each in byte order, each opened only when it is a regular file; a candidate's
// inclusions are followed by the document pre-pass (document_reaches), so that they are found
// as the check finds them. Nothing recursive: the folders are a loop, the inclusions a queue.
#include "document_root.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>
#include <vector>

#include "check_project.h"
#include "files.h"

namespace spelvane {

namespace {

bool same_folder(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The first bytes of a regular file, at most `limit`; false when it is none or does not open.
bool read_head(const std::string& path, std::string& bytes, FileIdentity* id, std::size_t limit) {
    std::FILE* f = files_open_regular(path.c_str());
    if (f == nullptr) return false;
    if (id != nullptr && files_identity_of(f, id) == 0) {
        std::fclose(f);
        return false;
    }
    std::array<char, 65536> buffer;
    std::size_t got = 0;
    bytes.clear();
    while (bytes.size() < limit &&
           (got = std::fread(buffer.data(), 1, std::min(buffer.size(), limit - bytes.size()),
                             f)) > 0)
        bytes.append(buffer.data(), got);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return !failed;
}

// Whether the file is a document, from its first root_search_bytes; -1 when it is no regular
// file or does not open. Most documents say so in their first lines: the first block is
// asked first, and only an answer that the bytes behind it could not change is taken from it.
int head_is_document(const std::string& path, std::string& bytes, FileIdentity* id) {
    constexpr std::size_t first_block = 65536;
    if (!read_head(path, bytes, id, first_block)) return -1;
    if (bytes.size() < first_block || document_is_document_within(bytes, false) == 1)
        return document_is_document(bytes);
    if (!read_head(path, bytes, id, root_search_bytes)) return -1;
    return document_is_document(bytes);
}

// The names ending in ".tex" among the folder's first entries, in byte order.
std::vector<std::string> tex_names(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return names;
    try {
        for (std::size_t i = 0; i < root_search_entries; ++i) {
            const dirent* entry = ::readdir(dir);
            if (entry == nullptr) break;
            const std::string_view name = entry->d_name;
            if (name.size() > 4 && name.ends_with(".tex")) names.emplace_back(name);
        }
    } catch (const std::bad_alloc&) {
        ::closedir(dir);
        throw;
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool holds_marker(const std::string& folder) {
    struct stat st;
    return ::stat(document_join(folder, ".git").c_str(), &st) == 0 ||
           ::stat(document_join(folder, ".spelvane").c_str(), &st) == 0;
}

}  // namespace

int document_is_document(std::string_view bytes) { return document_is_document_within(bytes, true); }

int document_is_document_within(std::string_view bytes, bool whole) {
    // A root whose \documentclass stands in a file it includes still begins the document.
    for (const std::string_view command : {"\\documentclass", "\\begin{document}"}) {
        for (std::size_t at = bytes.find(command); at != std::string_view::npos;
             at = bytes.find(command, at + command.size())) {
            const std::size_t after = at + command.size();
            if (after < bytes.size()) {
                const auto c = static_cast<unsigned char>(bytes[after]);
                if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '@') continue;
            } else if (!whole) {
                continue;  // the byte behind the command is still to come
            }
            const std::size_t line = bytes.rfind('\n', at);
            const std::size_t from = line == std::string_view::npos ? 0 : line + 1;
            if (bytes.substr(from, at - from).find('%') == std::string_view::npos) return 1;
        }
    }
    return 0;
}

std::string document_find_root(const Scanner& s, const char* text_name) {
    try {
        FileIdentity text;
        std::string bytes;
        if (head_is_document(text_name, bytes, &text) != 0) return std::string();
        struct stat home;
        const char* home_name = std::getenv("HOME");
        const bool has_home =
            home_name != nullptr && home_name[0] == '/' && ::stat(home_name, &home) == 0;
        RootSearchBudget budget{root_search_files, root_search_bytes};
        std::string folder = document_folder(text_name);
        for (std::int32_t level = 0; level < root_search_folders; ++level) {
            struct stat here;
            struct stat above;
            const std::string parent = document_join(folder, "..");
            if (::stat(folder.c_str(), &here) != 0 || ::stat(parent.c_str(), &above) != 0) break;
            // The root folder is its own parent.
            if (same_folder(here, above) || (has_home && same_folder(here, home))) break;
            for (const std::string& name : tex_names(folder)) {
                if (budget.files == 0) return std::string();
                --budget.files;
                const std::string path = document_join(folder, name);
                if (head_is_document(path, bytes, nullptr) != 1) continue;
                if (document_reaches(s, path.c_str(), text, budget) == 1) return path;
            }
            if (holds_marker(folder)) break;
            folder = parent;
        }
    } catch (const std::bad_alloc&) {
    }
    return std::string();
}

}  // namespace spelvane
