// Files as the checker needs them on this platform: joining a directory with a file name,
// the program's own directory, opening for reading, telling whether two names are one file,
// and replacing a file so that a failed or interrupted write never destroys the old one and
// two runs never write over each other's result.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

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

// Opens the name for reading only when it is a regular file (links followed); null for
// anything else, a FIFO among them, which it never waits on.
std::FILE* files_open_regular(const char* name);

// 1 when both names exist and name the same file (also through a link), else 0.
int files_same(const char* a, const char* b);

// What tells one file from another, and one state of a file from a later one.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    off_t size;
    std::int64_t modified;  // nanoseconds
    std::int64_t changed;   // nanoseconds
};

// 1 and the identity of the open stream's file, or 0.
int files_identity_of(std::FILE* stream, FileIdentity* id);
// 1 and the identity of the named file (links followed), or 0 when it does not exist.
int files_identity(const char* name, FileIdentity* id);
// 1 when both are one file, whatever its state.
int files_identical(const FileIdentity& a, const FileIdentity& b);

// How a replaced file is written. A regular file gets a new file renamed over it; one with
// several names (hard links) is overwritten in place once the new content is complete, so
// that every name shows it; anything else (a device, a FIFO) is written into directly.
enum class Writing { replace, in_place, direct };

struct Replacement {
    std::FILE* stream;      // the new content, open for writing after files_open_replace
    std::string target;     // the file that is written, links followed
    std::string temporary;  // the temporary file's name while it has one, else empty
    Writing writing;
    bool existed;  // the target existed: its owner and permission bits are kept
    uid_t owner;
    gid_t group;
    mode_t bits;
    int lock;             // holds the advisory lock on the target, or -1
    FileIdentity locked;  // the target as it was when the lock was taken
    bool has_locked;      // `locked` holds the identity of an existing target
    // The target's directory, open from the start, and the target's name in it: the new
    // content is put in place relative to it, so that a link switched meanwhile on the way to
    // it redirects nothing. -1 while not open.
    int directory;
    std::string base;
    // The files that must never be written (the inputs of the run), or null.
    const std::vector<FileIdentity>* forbidden;
    // Tests only: true makes the replacement use a named temporary file, as on platforms
    // without unnamed ones; files_begin_replace sets it false.
    bool named_temporary;
    // The generator of the random letters of a temporary name; 0 until it is first used.
    std::uint64_t random_state;
};

// `is_input`: the name leads to one of the forbidden files.
enum class ReplaceStart { ready, cannot_write, cannot_lock, is_input };

// Finds the file behind the name (a link that points nowhere yet names the file to create),
// takes an advisory lock on it (on its directory while it does not exist) that is held until
// the commit or the abandon, so that a second run waits, and checks that it can be written.
// Creates nothing. A name that leads to a file of `forbidden` (links followed) is refused, and
// the file really written is checked against them once more as the new content is put in
// place. After any result, files_abandon_replace may be called.
ReplaceStart files_begin_replace(Replacement* r, const char* target,
                                 const std::vector<FileIdentity>* forbidden = nullptr);
// Makes a replacement that would overwrite a file of several names in place replace this name
// by a new file instead, so that the other names keep the old content: for a file that other
// runs may have mapped into memory, which must never change under them.
void files_replace_by_rename(Replacement* r);
// Creates the temporary file of the new content (unnamed where the platform allows; a
// named one is removed on TERM, INT and HUP), or opens the target for direct writing.
// 1, or 0 when it cannot be had.
int files_open_replace(Replacement* r);
// Completes the new content and puts it in place, with the old file's owner, group and
// permission bits. 1 on success; 0 on failure, and then the target is as it was (a direct
// target keeps what was written; a target that has become a forbidden file is left alone).
// Releases the lock.
int files_commit_replace(Replacement* r);
// Drops the new content and releases the lock; the target is untouched.
void files_abandon_replace(Replacement* r);

// The bytes of a file in memory, read only: a regular file is mapped, anything else (a FIFO, a
// device) is read into memory of its own.
struct FileBytes {
    const unsigned char* data;  // `size` bytes
    std::size_t size;
    void* mapping;         // the mapped file, or null
    unsigned char* owned;  // the bytes read, or null
};

// The first `size` bytes of the stream's file, of which `head` bytes have been read from the
// stream already (a regular file is mapped from its start and must be exactly `size` bytes
// long; the rest is read from the stream otherwise). 1, or 0 when the file is shorter, a
// regular file has another size, or memory ran out.
int files_bytes(std::FILE* stream, const unsigned char* head, std::size_t head_size,
                std::size_t size, FileBytes* bytes);
// Releases what files_bytes took.
void files_release_bytes(FileBytes* bytes);

// A list with several names is written in place after its new content has been written beside
// it as a finished copy. For a list just opened (the stream, under its name): when a run was
// killed while it copied that copy over the list, completes the copy, waiting for the lock of
// a run that still writes. 1 when it completed one, 0 when there was none, -1 when there was
// one that could not be completed (the list may then be cut).
int files_complete_copy(std::FILE* stream, const char* name);

// Copies every byte of the regular file `from`, from its start, to where `to` stands; 1 on
// success, 0 on a read or write error.
int files_copy(int from, int to);

}  // namespace spelvane
