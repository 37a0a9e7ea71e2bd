// Files on this platform: the separator of joined names, the program's own directory, reading
// probes, file identity, and the replacement of a file through a temporary file beside it.
#include "files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace spelvane {
namespace {

#ifdef _WIN32
constexpr char separator = '\\';
#else
constexpr char separator = '/';
#endif

// The file a name finally stands for: links are followed so that the link itself survives.
std::string resolved(const char* name) {
    struct stat st;
    if (::lstat(name, &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = ::realpath(name, nullptr);
        if (real != nullptr) {
            std::string out(real);
            std::free(real);  // realpath's own allocation
            return out;
        }
    }
    return name;
}

}  // namespace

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

int files_same(const char* a, const char* b) {
    struct stat sa;
    struct stat sb;
    if (::stat(a, &sa) != 0 || ::stat(b, &sb) != 0) return 0;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? 1 : 0;
}

int files_begin_replace(Replacement* r, const char* target) {
    r->stream = nullptr;
    r->target = resolved(target);
    struct stat st;
    if (::stat(r->target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode) || ::access(r->target.c_str(), W_OK) != 0) return 0;
    }
    r->temporary = r->target + ".XXXXXX";
    const int fd = ::mkstemp(r->temporary.data());
    if (fd < 0) return 0;
    r->stream = ::fdopen(fd, "w");
    if (r->stream == nullptr) {
        ::close(fd);
        ::unlink(r->temporary.c_str());
        return 0;
    }
    return 1;
}

int files_commit_replace(Replacement* r) {
    // The new file gets the old one's permission bits, or those a new file would get.
    mode_t bits;
    struct stat st;
    if (::stat(r->target.c_str(), &st) == 0) {
        bits = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        bits = 0666 & ~mask;
    }
    bool ok = std::fflush(r->stream) == 0 && std::ferror(r->stream) == 0;
    ok = ::fchmod(::fileno(r->stream), bits) == 0 && ok;
    ok = ::fsync(::fileno(r->stream)) == 0 && ok;
    ok = std::fclose(r->stream) == 0 && ok;
    r->stream = nullptr;
    if (ok && std::rename(r->temporary.c_str(), r->target.c_str()) == 0) return 1;
    ::unlink(r->temporary.c_str());
    return 0;
}

void files_abandon_replace(Replacement* r) {
    if (r->stream != nullptr) std::fclose(r->stream);
    r->stream = nullptr;
    ::unlink(r->temporary.c_str());
}

}  // namespace spelvane
