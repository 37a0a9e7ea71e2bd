// Jobforge's split of a DOS file name into drive, directory, base name and extension, each cut
// to its capacity. Views into the name, so they live as long as the name does.
#pragma once

#include <cstddef>
#include <string_view>

namespace jobforge {

constexpr std::size_t name_window = 80;  // characters after the leading blanks that count
constexpr std::size_t drive_capacity = 2;
constexpr std::size_t directory_capacity = 65;
constexpr std::size_t base_capacity = 8;
constexpr std::size_t extension_capacity = 4;

struct NameParts {
    std::string_view drive;      // such as C:, or empty
    std::string_view directory;  // such as \TEX\ with its separators, or empty
    std::string_view base;
    std::string_view extension;  // such as .TEX with its dot, or empty
};

// Fills parts from name; 1 when at least one part is not empty, else 0.
inline int name_parts_split(std::string_view name, NameParts& parts) {
    // A name longer than the window is cut there, even in the middle of its extension.
    const std::size_t first = name.find_first_not_of(' ');
    name = first == std::string_view::npos ? std::string_view{} : name.substr(first, name_window);

    const std::size_t drive_length = name.size() >= 2 && name[1] == ':' ? 2 : 0;
    const std::string_view rest = name.substr(drive_length);
    const std::size_t separator = rest.find_last_of("\\/");
    std::size_t directory_length = separator == std::string_view::npos ? 0 : separator + 1;
    std::string_view last = rest.substr(directory_length);
    if (last == "." || last == "..") {  // they name a directory, never a file
        directory_length = rest.size();
        last = {};
    }
    // Searched in the last element only: dots in the directory never start an extension.
    const std::size_t dot = last.rfind('.');

    parts.drive = name.substr(0, drive_length).substr(0, drive_capacity);
    parts.directory = rest.substr(0, directory_length).substr(0, directory_capacity);
    parts.base = last.substr(0, dot).substr(0, base_capacity);
    parts.extension = dot == std::string_view::npos
                          ? std::string_view{}
                          : last.substr(dot).substr(0, extension_capacity);
    if (parts.drive.empty() && parts.directory.empty() && parts.base.empty() &&
        parts.extension.empty()) {
        return 0;
    }
    return 1;
}

}  // namespace jobforge
