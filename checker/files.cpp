// Files on this platform: the separator of joined names, the program's own directory, reading
// probes, file identity, and the replacement of a file: the advisory lock, the temporary file
// of the new content (unnamed until it is complete), and putting it in place by a rename or by
// a copy into the old file.
#include "files.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace spelvane {
namespace {

#ifdef _WIN32
constexpr char separator = '\\';
#else
constexpr char separator = '/';
#endif

std::int64_t nanoseconds(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

FileIdentity identity_of(const struct stat& st) {
    return FileIdentity{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim),
                        nanoseconds(st.st_ctim)};
}

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Follows a chain of links that ends nowhere to the name at its end, the file to create.
// False when the chain is too long or ends in something other than a missing name.
bool follow_dangling(std::string& path) {
    constexpr int most_links = 40;  // the system's own limit for a chain of links
    for (int hop = 0; hop <= most_links; ++hop) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
        if (!S_ISLNK(st.st_mode)) return false;
        char to[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), to, sizeof to);
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof to) return false;
        const std::string link(to, static_cast<std::size_t>(n));
        path = link[0] == '/' ? link : directory_of(path) + "/" + link;
    }
    return false;
}

// Where and how the name is written; false for what is never written (a directory, a block
// device, a socket, a name that cannot be looked up).
bool find(const char* name, Replacement* r) {
    r->target = name;
    r->writing = Writing::replace;
    r->existed = false;
    struct stat st;
    if (::lstat(name, &st) != 0) return errno == ENOENT;
    if (S_ISLNK(st.st_mode)) {
        if (::stat(name, &st) != 0) return errno == ENOENT && follow_dangling(r->target);
        if (S_ISREG(st.st_mode)) {
            // A link that the system resolves but whose path does not lead back to the same
            // file (a deleted file, /proc/self/fd/N) cannot get a file renamed over it.
            char* real = ::realpath(name, nullptr);
            struct stat rs;
            if (real != nullptr && ::stat(real, &rs) == 0 && rs.st_dev == st.st_dev &&
                rs.st_ino == st.st_ino) {
                r->target = real;
            } else {
                r->writing = Writing::direct;
            }
            std::free(real);  // realpath's own allocation
        }
    }
    if (S_ISDIR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode)) return false;
    r->existed = true;
    r->owner = st.st_uid;
    r->group = st.st_gid;
    r->bits = st.st_mode & 07777;
    if (!S_ISREG(st.st_mode)) {
        r->writing = Writing::direct;
    } else if (r->writing == Writing::replace && st.st_nlink > 1) {
        r->writing = Writing::in_place;
    }
    return true;
}

// The last part of the path.
std::string base_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether the file is one that the replacement must never write.
bool forbidden(const Replacement& r, const struct stat& st) {
    if (r.forbidden == nullptr) return false;
    for (const FileIdentity& f : *r.forbidden)
        if (f.device == st.st_dev && f.inode == st.st_ino) return true;
    return false;
}

// Whether the name in the target's directory leads (links followed) to a forbidden file.
bool leads_to_forbidden(const Replacement& r) {
    struct stat st;
    return r.directory >= 0 && ::fstatat(r.directory, r.base.c_str(), &st, 0) == 0 &&
           forbidden(r, st);
}

bool writable(const Replacement& r) {
    if (r.existed && ::access(r.target.c_str(), W_OK) != 0) return false;
    return r.writing != Writing::replace ||
           ::access(directory_of(r.target).c_str(), W_OK | X_OK) == 0;
}

enum class Locking { held, stale, failed };

// Locks the target, or its directory while it does not exist. The lock is stale when the name
// no longer leads to what was locked (another run renamed its result over it meanwhile).
Locking lock(const char* name, Replacement* r) {
    const std::string what = r->existed ? r->target : directory_of(r->target);
    const int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (r->existed ? 0 : O_DIRECTORY);
    int fd = ::open(what.c_str(), O_RDONLY | flags);
    if (fd < 0 && r->existed) fd = ::open(what.c_str(), O_WRONLY | flags);
    if (fd < 0) return errno == ENOENT ? Locking::stale : Locking::failed;
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    struct stat held;
    if (locked != 0 || ::fstat(fd, &held) != 0) {
        ::close(fd);
        return Locking::failed;
    }
    Replacement now = *r;
    struct stat st;
    bool same = find(name, &now) && now.target == r->target && now.existed == r->existed;
    if (same && r->existed) {
        same = ::stat(r->target.c_str(), &st) == 0 && st.st_dev == held.st_dev &&
               st.st_ino == held.st_ino;
    }
    if (!same) {
        ::close(fd);
        return Locking::stale;
    }
    r->lock = fd;
    if (r->existed) {
        r->locked = identity_of(held);
        r->has_locked = true;
    }
    return Locking::held;
}

// The temporary name beside the target: ".XXXXXX" appended, or in place of the last seven
// characters of a name of 14 or more, so that it is never longer than a long target name.
std::string temporary_name(const std::string& target) {
    constexpr std::size_t suffix = 7;
    const std::size_t slash = target.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    std::string name = target;
    if (target.size() - base >= 2 * suffix) name.resize(target.size() - suffix);
    return name + ".XXXXXX";
}

void fill_random(Replacement* r) {
    std::uint64_t& state = r->random_state;
    if (state == 0) {
        struct timespec t;
        ::clock_gettime(CLOCK_REALTIME, &t);
        // The record's address too: two replacements begun in the same nanosecond differ.
        state = static_cast<std::uint64_t>(nanoseconds(t)) ^
                (static_cast<std::uint64_t>(::getpid()) << 32) ^
                static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(r)) ^
                0x9e3779b97f4a7c15u;
    }
    std::string& name = r->temporary;
    constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (std::size_t i = name.size() - 6; i < name.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        name[i] = letters[state % (sizeof letters - 1)];
    }
}

// A named temporary file must not outlive a TERM, INT or HUP: the handler removes it and
// ends the process by the signal. The three below are globals on purpose: a signal handler
// reaches nothing else, and reads only the volatile name.
constexpr int cleanup_signals[] = {SIGTERM, SIGINT, SIGHUP};
const char* volatile pending_name = nullptr;
struct sigaction saved_actions[3];
bool guarding = false;

void remove_pending(int sig) {
    const char* name = pending_name;
    if (name != nullptr) ::unlink(name);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void guard(const std::string& name) {
    pending_name = name.c_str();
    if (guarding) return;
    guarding = true;
    struct sigaction action = {};
    action.sa_handler = remove_pending;
    sigemptyset(&action.sa_mask);
    for (const int sig : cleanup_signals) sigaddset(&action.sa_mask, sig);
    for (std::size_t i = 0; i < 3; ++i) {
        ::sigaction(cleanup_signals[i], nullptr, &saved_actions[i]);
        if (saved_actions[i].sa_handler == SIG_IGN) continue;  // nohup stays in force
        ::sigaction(cleanup_signals[i], &action, nullptr);
    }
}

void unguard() {
    if (guarding) {
        for (std::size_t i = 0; i < 3; ++i)
            ::sigaction(cleanup_signals[i], &saved_actions[i], nullptr);
        guarding = false;
    }
    pending_name = nullptr;
}

// A named temporary file beside the target, created with the permission bits 0600.
int make_named(Replacement* r) {
    r->temporary = temporary_name(r->target);
    guard(r->temporary);
    const int fd = ::mkstemp(r->temporary.data());
    if (fd < 0) {
        unguard();
        r->temporary.clear();
    }
    return fd;
}

bool write_all(int fd, const void* bytes, std::size_t size) {
    const auto* p = static_cast<const char*>(bytes);
    for (std::size_t done = 0; done < size;) {
        const ssize_t w = ::write(fd, p + done, size - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<std::size_t>(w);
    }
    return true;
}

// Copies the first `size` bytes of `from` (all of them for -1) to where `to` stands.
bool copy(int from, int to, off_t size = -1) {
    char buffer[65536];
    off_t at = 0;
    for (;;) {
        std::size_t want = sizeof buffer;
        if (size >= 0 && static_cast<off_t>(want) > size - at) {
            want = static_cast<std::size_t>(size - at);
        }
        if (want == 0) return true;
        const ssize_t n = ::pread(from, buffer, want, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!write_all(to, buffer, static_cast<std::size_t>(n))) return false;
        at += n;
    }
}

// Owner, group and permission bits of the old file (or those of a new one), then the disk.
bool finish(const Replacement& r, int fd) {
    mode_t bits = r.bits;
    if (r.existed) {
        // Only where the process may: the owner needs privilege, the group membership.
        if (::fchown(fd, r.owner, r.group) != 0)
            (void)::fchown(fd, static_cast<uid_t>(-1), r.group);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        bits = 0666 & ~mask;
    }
    return ::fchmod(fd, bits) == 0 && ::fsync(fd) == 0;
}

// Gives the unnamed file its temporary name; failing that, copies it into a named one.
bool name_unnamed(Replacement* r, int fd) {
    constexpr int attempts = 100;
    r->temporary = temporary_name(r->target);
    guard(r->temporary);
    for (int i = 0; i < attempts; ++i) {
        fill_random(r);
        char proc[64];
        std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
        const std::string base = base_of(r->temporary);
        if (::linkat(AT_FDCWD, proc, r->directory, base.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno == EEXIST) continue;
        if (::linkat(fd, "", r->directory, base.c_str(), AT_EMPTY_PATH) == 0) return true;
        if (errno != EEXIST) break;
    }
    unguard();
    const int named = make_named(r);
    if (named < 0) return false;
    const bool ok = copy(fd, named) && finish(*r, named);
    return ::close(named) == 0 && ok;
}

bool rename_into_place(Replacement* r) {
    const int fd = ::fileno(r->stream);
    if (!finish(*r, fd)) return false;
    if (r->temporary.empty() && !name_unnamed(r, fd)) return false;
    // The last look at what the name leads to: a link put there meanwhile that points at an
    // input would only be replaced itself, but a run that meets one refuses all the same.
    if (leads_to_forbidden(*r)) return false;
    if (::renameat(r->directory, base_of(r->temporary).c_str(), r->directory, r->base.c_str()) !=
        0) {
        return false;
    }
    unguard();
    r->temporary.clear();
    (void)::fsync(r->directory);  // the rename itself reaches the disk
    return true;
}

// A list with several names is written in place in three steps: its complete new content
// goes into a finished copy beside it, a file that gets its name only once it holds the content
// and a trailer naming the list's file, and has reached the disk; then the content is copied
// over the list; then the copy is removed. A run killed during the second step leaves the
// finished copy, which the next run that opens the list copies over it first.
constexpr char copy_magic[16] = "Spelvane copy\n";

struct CopyTrailer {
    char magic[16];
    std::uint64_t device;
    std::uint64_t inode;
    std::uint64_t size;  // of the content, which comes before the trailer
    std::uint64_t zero;
};

// The finished copy's name for the list's file: the list's name (cut where the whole would be
// longer than a name may be), ".copy-" and the file's inode number.
std::string copy_name(const std::string& base, ino_t inode) {
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, ".copy-%llx", static_cast<unsigned long long>(inode));
    constexpr std::size_t longest = 255;
    const std::size_t room = longest - std::strlen(suffix);
    return (base.size() > room ? base.substr(0, room) : base) + suffix;
}

// Writes the finished copy of the content `from` for the list's file `target` under `name`.
bool write_finished_copy(Replacement* r, int from, off_t size, const struct stat& target,
                         const std::string& name) {
    (void)::unlinkat(r->directory, name.c_str(), 0);  // one left by a run before: superseded
    CopyTrailer trailer{};
    std::memcpy(trailer.magic, copy_magic, sizeof copy_magic);
    trailer.device = static_cast<std::uint64_t>(target.st_dev);
    trailer.inode = static_cast<std::uint64_t>(target.st_ino);
    trailer.size = static_cast<std::uint64_t>(size);
    const auto fill = [&](int fd) {
        return copy(from, fd, size) && write_all(fd, &trailer, sizeof trailer) && ::fsync(fd) == 0;
    };
    bool named = false;
#ifdef O_TMPFILE
    const int fd =
        r->named_temporary ? -1 : ::openat(r->directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        char proc[64];
        std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
        named = fill(fd) &&
                (::linkat(AT_FDCWD, proc, r->directory, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
                 ::linkat(fd, "", r->directory, name.c_str(), AT_EMPTY_PATH) == 0);
        ::close(fd);
        if (!named) return false;
    }
#endif
    if (!named) {
        const int tmp = make_named(r);
        if (tmp < 0) return false;
        const bool filled = fill(tmp);
        const bool closed = ::close(tmp) == 0;
        named = filled && closed &&
                ::renameat(r->directory, base_of(r->temporary).c_str(), r->directory,
                           name.c_str()) == 0;
        if (named) {
            unguard();
            r->temporary.clear();
        }
        if (!named) return false;
    }
    return ::fsync(r->directory) == 0;
}

// Every name of the file shows the new content: it is copied over the old one. The room is
// reserved first, so that a full disk leaves the old content whole.
bool copy_in_place(Replacement* r) {
    const int from = ::fileno(r->stream);
    struct stat st;
    if (::fstat(from, &st) != 0) return false;
    // The file written is the one locked, and no input, whatever the names lead to now.
    const int to =
        ::openat(r->directory, r->base.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (to < 0) return false;
    struct stat now;
    if (::fstat(to, &now) != 0 || forbidden(*r, now) || !r->has_locked ||
        now.st_dev != r->locked.device || now.st_ino != r->locked.inode) {
        ::close(to);
        return false;
    }
    const std::string name = copy_name(r->base, now.st_ino);
    if (!write_finished_copy(r, from, st.st_size, now, name)) {
        ::close(to);
        return false;
    }
#ifdef FALLOC_FL_KEEP_SIZE
    if (st.st_size > 0 && ::fallocate(to, FALLOC_FL_KEEP_SIZE, 0, st.st_size) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        ::close(to);
        (void)::unlinkat(r->directory, name.c_str(), 0);
        return false;
    }
#endif
    // TERM, INT and HUP wait until the list is whole again; KILL leaves the finished copy.
    sigset_t held;
    sigset_t before;
    sigemptyset(&held);
    for (const int sig : cleanup_signals) sigaddset(&held, sig);
    ::pthread_sigmask(SIG_BLOCK, &held, &before);
    bool ok = copy(from, to) && ::ftruncate(to, st.st_size) == 0 && ::fsync(to) == 0;
    ok = ::close(to) == 0 && ok;
    // A copy that failed half-way keeps its finished copy, so that the list is made whole by
    // the next run that opens it.
    if (ok) {
        (void)::unlinkat(r->directory, name.c_str(), 0);
        (void)::fsync(r->directory);
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return ok;
}

void release(Replacement* r) {
    if (r->stream != nullptr) std::fclose(r->stream);
    r->stream = nullptr;
    if (!r->temporary.empty()) ::unlink(r->temporary.c_str());
    unguard();
    r->temporary.clear();
    if (r->lock >= 0) ::close(r->lock);
    r->lock = -1;
    if (r->directory >= 0) ::close(r->directory);
    r->directory = -1;
}

}  // namespace

int files_copy(int from, int to) { return copy(from, to) ? 1 : 0; }

std::string files_join(std::string_view directory, std::string_view name) {
    std::string out(directory);
    out += separator;
    out += name;
    return out;
}

std::string files_program_directory() {
    char* real = ::realpath("/proc/self/exe", nullptr);
    if (real == nullptr) return std::string();
    std::string out(real);
    std::free(real);                           // realpath's own allocation
    const std::size_t slash = out.rfind('/');  // realpath's result is absolute: there is one
    out.erase(slash == 0 ? 1 : slash);
    return out;
}

std::FILE* files_open(const char* name) { return std::fopen(name, "r"); }

std::FILE* files_open_readable(const char* name) {
    std::FILE* f = std::fopen(name, "r");
    if (f == nullptr) return nullptr;
    const int c = std::getc(f);
    if (c == EOF && std::ferror(f)) {
        std::fclose(f);
        return nullptr;
    }
    if (c != EOF) std::ungetc(c, f);
    return f;
}

std::FILE* files_open_regular(const char* name) {
    // Without waiting: opening a FIFO for reading would wait for a writer.
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "rb");
    if (f == nullptr) ::close(fd);
    return f;
}

int files_same(const char* a, const char* b) {
    struct stat sa;
    struct stat sb;
    if (::stat(a, &sa) != 0 || ::stat(b, &sb) != 0) return 0;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? 1 : 0;
}

int files_identity_of(std::FILE* stream, FileIdentity* id) {
    struct stat st;
    if (::fstat(::fileno(stream), &st) != 0) return 0;
    *id = identity_of(st);
    return 1;
}

int files_identity(const char* name, FileIdentity* id) {
    struct stat st;
    if (::stat(name, &st) != 0) return 0;
    *id = identity_of(st);
    return 1;
}

int files_identical(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.inode == b.inode ? 1 : 0;
}

namespace {

// Where a begun replacement stands: the target's directory is opened, and a target that is a
// forbidden file is refused.
ReplaceStart settle(Replacement* r, const char* name) {
    struct stat st;
    if ((::stat(name, &st) == 0 && forbidden(*r, st)) ||
        (::stat(r->target.c_str(), &st) == 0 && forbidden(*r, st))) {
        return ReplaceStart::is_input;
    }
    if (r->writing == Writing::direct) return ReplaceStart::ready;
    r->directory = ::open(directory_of(r->target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (r->directory < 0) return ReplaceStart::cannot_write;
    r->base = base_of(r->target);
    return leads_to_forbidden(*r) ? ReplaceStart::is_input : ReplaceStart::ready;
}

}  // namespace

ReplaceStart files_begin_replace(Replacement* r, const char* target,
                                 const std::vector<FileIdentity>* forbidden) {
    *r = Replacement{.stream = nullptr,
                     .target = target,
                     .temporary = std::string(),
                     .writing = Writing::replace,
                     .existed = false,
                     .owner = 0,
                     .group = 0,
                     .bits = 0,
                     .lock = -1,
                     .locked = FileIdentity{},
                     .has_locked = false,
                     .directory = -1,
                     .base = std::string(),
                     .forbidden = forbidden,
                     .named_temporary = false,
                     .random_state = 0};
    // Each stale lock means another run put its result in place meanwhile; the bound only
    // guards against a name that changes without end.
    constexpr int attempts = 1000;
    for (int i = 0; i < attempts; ++i) {
        if (!find(target, r) || !writable(*r)) return ReplaceStart::cannot_write;
        if (r->writing == Writing::direct) return settle(r, target);  // nothing is replaced
        switch (lock(target, r)) {
            case Locking::held: return settle(r, target);
            case Locking::stale: continue;
            case Locking::failed: return ReplaceStart::cannot_lock;
        }
    }
    return ReplaceStart::cannot_lock;
}

void files_replace_by_rename(Replacement* r) {
    if (r->writing == Writing::in_place) r->writing = Writing::replace;
}

int files_open_replace(Replacement* r) {
    if (r->writing == Writing::in_place) {
        r->stream = std::tmpfile();  // only a buffer: it is copied over the target
        return r->stream != nullptr ? 1 : 0;
    }
    int fd = -1;
    if (r->writing == Writing::direct) {
        // Emptied only once it is known to be no input.
        fd = ::open(r->target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        struct stat st;
        if (fd >= 0 && (::fstat(fd, &st) != 0 || forbidden(*r, st) ||
                        (S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0))) {
            ::close(fd);
            fd = -1;
        }
    } else {
#ifdef O_TMPFILE
        if (!r->named_temporary) fd = ::openat(r->directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
        if (fd < 0) fd = make_named(r);
    }
    if (fd < 0) return 0;
    r->stream = ::fdopen(fd, "w");
    if (r->stream == nullptr) {
        ::close(fd);
        release(r);
        return 0;
    }
    return 1;
}

int files_commit_replace(Replacement* r) {
    bool ok = std::fflush(r->stream) == 0 && std::ferror(r->stream) == 0;
    switch (r->writing) {
        case Writing::replace: ok = ok && rename_into_place(r); break;
        case Writing::in_place: ok = ok && copy_in_place(r); break;
        case Writing::direct:
            ok = std::fclose(r->stream) == 0 && ok;
            r->stream = nullptr;
            break;
    }
    release(r);
    return ok ? 1 : 0;
}

void files_abandon_replace(Replacement* r) { release(r); }

int files_bytes(std::FILE* stream, const unsigned char* head, std::size_t head_size,
                std::size_t size, FileBytes* bytes) {
    *bytes = FileBytes{nullptr, 0, nullptr, nullptr};
    if (size < head_size) return 0;
    struct stat st;
    if (::fstat(::fileno(stream), &st) != 0) return 0;
    if (S_ISREG(st.st_mode)) {
        if (static_cast<std::uint64_t>(st.st_size) != size) return 0;
        if (size == 0) return 1;
        void* const mapping =
            ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, ::fileno(stream), 0);
        if (mapping == MAP_FAILED) return 0;
        bytes->mapping = mapping;
        bytes->data = static_cast<const unsigned char*>(mapping);
        bytes->size = size;
        return 1;
    }
    auto* const owned = static_cast<unsigned char*>(std::malloc(size == 0 ? 1 : size));
    if (owned == nullptr) return 0;
    std::memcpy(owned, head, head_size);
    if (std::fread(owned + head_size, 1, size - head_size, stream) != size - head_size) {
        std::free(owned);
        return 0;
    }
    bytes->owned = owned;
    bytes->data = owned;
    bytes->size = size;
    return 1;
}

void files_release_bytes(FileBytes* bytes) {
    if (bytes->mapping != nullptr) ::munmap(bytes->mapping, bytes->size);
    std::free(bytes->owned);
    *bytes = FileBytes{nullptr, 0, nullptr, nullptr};
}

int files_complete_copy(std::FILE* stream, const char* name) {
    struct stat st;
    if (::fstat(::fileno(stream), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink < 2) return 0;
    char* real = ::realpath(name, nullptr);
    if (real == nullptr) return 0;
    const std::string path(real);
    std::free(real);  // realpath's own allocation
    const int dir = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return 0;
    const std::string base = base_of(path);
    const std::string copied = copy_name(base, st.st_ino);
    struct stat cs;
    if (::fstatat(dir, copied.c_str(), &cs, AT_SYMLINK_NOFOLLOW) != 0) {
        ::close(dir);
        return 0;
    }
    // The run that writes the list holds its lock until the copy is done and removed.
    const int fd = ::fileno(stream);
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    int result = 0;
    const int from = ::openat(dir, copied.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    CopyTrailer trailer;
    if (from >= 0 && ::fstat(from, &cs) == 0 && S_ISREG(cs.st_mode) &&
        cs.st_size >= static_cast<off_t>(sizeof trailer) &&
        ::pread(from, &trailer, sizeof trailer, cs.st_size - static_cast<off_t>(sizeof trailer)) ==
            static_cast<ssize_t>(sizeof trailer) &&
        std::memcmp(trailer.magic, copy_magic, sizeof copy_magic) == 0 &&
        trailer.device == static_cast<std::uint64_t>(st.st_dev) &&
        trailer.inode == static_cast<std::uint64_t>(st.st_ino) &&
        trailer.size == static_cast<std::uint64_t>(cs.st_size) - sizeof trailer) {
        result = -1;
        const int to = ::openat(dir, base.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
        struct stat ts;
        if (to >= 0 && ::fstat(to, &ts) == 0 && ts.st_dev == st.st_dev && ts.st_ino == st.st_ino) {
            const auto size = static_cast<off_t>(trailer.size);
            if (copy(from, to, size) && ::ftruncate(to, size) == 0 && ::fsync(to) == 0 &&
                ::close(to) == 0) {
                (void)::unlinkat(dir, copied.c_str(), 0);
                (void)::fsync(dir);
                result = 1;
            }
        } else if (to >= 0) {
            ::close(to);
        }
    }
    if (from >= 0) ::close(from);
    if (locked == 0) ::flock(fd, LOCK_UN);
    ::close(dir);
    return result;
}

}  // namespace spelvane
