// Files as the checker needs them on this platform: joining a directory with a file name,
// the program's own directory, opening for reading, telling whether two names are one file,
// and replacing a file through a temporary file in its directory so that a failed write never
// destroys the old one.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace spelvane {

// The directory and the name joined with the platform's separator.
std::string files_join(std::string_view directory, std::string_view name);

// The directory that holds the running program's file, links followed; empty when the system
// does not tell.
std::string files_program_directory();

// Opens the name for reading; null when it does not open.
std::FILE* files_open(const char* name);
// Like files_open, but also null for a file that opens and cannot be read, such as a
// directory.
std::FILE* files_open_readable(const char* name);

// 1 when both names exist and name the same file (also through a link), else 0.
int files_same(const char* a, const char* b);

struct Replacement {
    std::FILE* stream;  // the temporary file, open for writing
    std::string target;
    std::string temporary;
};

// Creates a temporary file beside the target. 0 when it cannot be had (the directory does not
// exist or is not writable, the target is a directory or cannot be written).
int files_begin_replace(Replacement* r, const char* target);
// Closes the temporary file and, when every write and the close succeeded, renames it over
// the target with the target's permission bits. 1 on success; 0 on failure, and then the
// temporary file is removed and the target is as it was.
int files_commit_replace(Replacement* r);
// Closes and removes the temporary file; the target is untouched.
void files_abandon_replace(Replacement* r);

}  // namespace spelvane
