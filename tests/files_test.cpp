#include "files.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace spelvane;
namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        char name[] = "/tmp/spelvane-files-XXXXXX";
        path = ::mkdtemp(name);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string operator/(const char* name) const { return (path / name).string(); }
};

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}

int entries_in(const fs::path& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

int open_descriptors() { return entries_in("/proc/self/fd"); }

// While set, no stream can be had for a file descriptor.
bool fail_fdopen = false;

}  // namespace

// Takes the place of the C library's fdopen in this test program, so that a test can make it
// fail as it does when memory runs out; otherwise it hands the call on.
extern "C" std::FILE* fdopen(int fd, const char* mode) noexcept {
    if (fail_fdopen) {
        errno = ENOMEM;
        return nullptr;
    }
    using Fdopen = std::FILE* (*)(int, const char*);
    static const auto real = reinterpret_cast<Fdopen>(::dlsym(RTLD_NEXT, "fdopen"));
    return real(fd, mode);
}

TEST(Files, JoinUsesThePlatformSeparator) {
    EXPECT_EQ(files_join("/usr/share/spell", "words.twl"), "/usr/share/spell/words.twl");
    const std::string long_dir(300, 'd');
    EXPECT_EQ(files_join(long_dir, "x").size(), 302u);
}

TEST(Files, ReadableProbeRejectsADirectory) {
    TempDir dir;
    EXPECT_EQ(files_open((dir / "missing").c_str()), nullptr);
    EXPECT_EQ(files_open_readable((dir / "missing").c_str()), nullptr);
    write_file(dir / "empty", "");
    EXPECT_EQ(files_open_readable(dir.path.c_str()), nullptr);
    std::FILE* f = files_open_readable((dir / "empty").c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::getc(f), EOF);
    std::fclose(f);
    write_file(dir / "text", "ab");
    f = files_open_readable((dir / "text").c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::getc(f), 'a');  // the probe gave its byte back
    std::fclose(f);
}

TEST(Files, SameFileThroughAnotherName) {
    TempDir dir;
    write_file(dir / "paper.tex", "x");
    fs::create_symlink(dir / "paper.tex", dir / "link.tex");
    fs::create_hard_link(dir / "paper.tex", dir / "hard.tex");
    write_file(dir / "other.tex", "x");
    EXPECT_EQ(files_same((dir / "paper.tex").c_str(), (dir / "link.tex").c_str()), 1);
    EXPECT_EQ(files_same((dir / "paper.tex").c_str(), (dir / "hard.tex").c_str()), 1);
    EXPECT_EQ(files_same((dir / "paper.tex").c_str(), (dir / "other.tex").c_str()), 0);
    EXPECT_EQ(files_same((dir / "paper.tex").c_str(), (dir / "missing").c_str()), 0);
}

TEST(Files, ReplaceKeepsPermissionBitsAndLinks) {
    TempDir dir;
    const std::string target = dir / "words.twl";
    write_file(target, "old\t1\n");
    ::chmod(target.c_str(), 0640);
    fs::create_symlink(target, dir / "link.twl");
    Replacement r;
    ASSERT_EQ(files_begin_replace(&r, (dir / "link.twl").c_str()), 1);
    std::fputs("new\t2\n", r.stream);
    ASSERT_EQ(files_commit_replace(&r), 1);
    EXPECT_EQ(read_file(target), "new\t2\n");
    EXPECT_TRUE(fs::is_symlink(dir / "link.twl"));
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entries_in(dir.path), 2);  // no temporary file left behind
}

TEST(Files, ReplaceRefusesWhatCouldNotBeOpenedForWriting) {
    TempDir dir;
    Replacement r;
    EXPECT_EQ(files_begin_replace(&r, (dir / "missing/words.twl").c_str()), 0);
    EXPECT_EQ(files_begin_replace(&r, dir.path.c_str()), 0);
    EXPECT_EQ(entries_in(dir.path), 0);
}

TEST(Files, ReplaceFailsCleanlyWhenNoStreamCanBeHad) {
    TempDir dir;
    const std::string target = dir / "words.twl";
    write_file(target, "old\t1\n");
    const int descriptors = open_descriptors();
    Replacement r;
    fail_fdopen = true;
    const int result = files_begin_replace(&r, target.c_str());
    fail_fdopen = false;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(r.stream, nullptr);
    EXPECT_EQ(read_file(target), "old\t1\n");
    EXPECT_EQ(entries_in(dir.path), 1);              // the temporary file is removed
    EXPECT_EQ(open_descriptors(), descriptors);     // and its descriptor closed
}

TEST(Files, AbandonedReplacementLeavesTheTargetUntouched) {
    TempDir dir;
    const std::string target = dir / "words.twl";
    write_file(target, "old\t1\n");
    Replacement r;
    ASSERT_EQ(files_begin_replace(&r, target.c_str()), 1);
    std::fputs("half", r.stream);
    files_abandon_replace(&r);
    EXPECT_EQ(read_file(target), "old\t1\n");
    EXPECT_EQ(entries_in(dir.path), 1);
}

TEST(Files, FailedWritesKeepTheOldFile) {
    // Writes beyond the file size limit fail with EFBIG once SIGXFSZ is ignored.
    TempDir dir;
    const std::string target = dir / "words.twl";
    write_file(target, "old\t1\n");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Replacement r;
        if (files_begin_replace(&r, target.c_str()) != 1) ::_exit(2);
        for (int i = 0; i < 10000; ++i) std::fputs("a line of a long word list\t1\n", r.stream);
        ::_exit(files_commit_replace(&r) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file(target), "old\t1\n");
    EXPECT_EQ(entries_in(dir.path), 1);
}
