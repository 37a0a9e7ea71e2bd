#include "files.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "test_util.h"

using namespace spelvane;
namespace fs = std::filesystem;

namespace {

using test_util::Folder;
using test_util::read_file;
using test_util::write_file;

int entries_in(const fs::path& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

int open_descriptors() { return entries_in("/proc/self/fd"); }

// While set, no stream can be had for a file descriptor.
bool fail_fdopen = false;

// Replaces the target with the text through the whole sequence; the result of the commit, or
// -1 when the replacement could not begin or open.
// The target replaced by the text, through a named temporary file when `named` is 1.
int replace_with(const std::string& target, const char* text, int named = 0) {
    Replacement r;
    if (files_begin_replace(&r, target.c_str()) != ReplaceStart::ready) return -1;
    r.named_temporary = named != 0;
    if (files_open_replace(&r) != 1) {
        files_abandon_replace(&r);
        return -1;
    }
    std::fputs(text, r.stream);
    return files_commit_replace(&r);
}

ino_t inode_of(const std::string& name) {
    struct stat st;
    return ::stat(name.c_str(), &st) == 0 ? st.st_ino : 0;
}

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
    Folder dir;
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
    Folder dir;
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
    for (const int named : {0, 1}) {
        SCOPED_TRACE(named);
        Folder dir;
        const std::string target = dir / "words.twl";
        write_file(target, "old\t1\n");
        ::chmod(target.c_str(), 0640);
        fs::create_symlink(target, dir / "link.twl");
        EXPECT_EQ(replace_with(dir / "link.twl", "new\t2\n", named), 1);
        EXPECT_EQ(read_file(target), "new\t2\n");
        EXPECT_TRUE(fs::is_symlink(dir / "link.twl"));
        struct stat st;
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(entries_in(dir.path), 2);  // no temporary file left behind
    }
}

TEST(Files, ReplaceKeepsOwnerAndGroupWherePermitted) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
    Folder dir;
    const std::string target = dir / "words.twl";
    write_file(target, "old\t1\n");
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    ::chmod(target.c_str(), 04751);  // a change of owner would clear the set-user-ID bit
    EXPECT_EQ(replace_with(target, "new\t2\n"), 1);
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 04751u);
}

TEST(Files, EveryNameOfAHardLinkedListShowsTheNewContent) {
    Folder dir;
    const std::string target = dir / "words.twl";
    write_file(target, "a much longer old content\t1\n");
    fs::create_hard_link(target, dir / "other.twl");
    const ino_t inode = inode_of(target);
    EXPECT_EQ(replace_with(target, "new\t2\n"), 1);
    EXPECT_EQ(read_file(target), "new\t2\n");
    EXPECT_EQ(read_file(dir / "other.twl"), "new\t2\n");
    EXPECT_EQ(inode_of(target), inode);
    EXPECT_EQ(entries_in(dir.path), 2);
}

TEST(Files, ALinkThatPointsNowhereGetsItsTargetCreated) {
    Folder dir;
    fs::create_directory(dir / "lists");
    fs::create_symlink("lists/words.twl", dir / "link.twl");   // relative, dangling
    fs::create_symlink(dir / "link.twl", dir / "chain.twl");    // a chain of two links
    EXPECT_EQ(replace_with(dir / "chain.twl", "new\t2\n"), 1);
    EXPECT_EQ(read_file(dir / "lists/words.twl"), "new\t2\n");
    EXPECT_TRUE(fs::is_symlink(dir / "link.twl"));
    EXPECT_TRUE(fs::is_symlink(dir / "chain.twl"));
    EXPECT_EQ(entries_in(dir / "lists"), 1);
}

TEST(Files, WhatIsNotARegularFileIsWrittenIntoDirectly) {
    Folder dir;
    fs::create_symlink("/dev/null", dir / "null");
    EXPECT_EQ(replace_with(dir / "null", "new\t2\n"), 1);
    EXPECT_TRUE(fs::is_symlink(dir / "null"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) ::_exit(replace_with(fifo, "through\t1\n") == 1 ? 0 : 1);
    EXPECT_EQ(read_file(fifo), "through\t1\n");
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(entries_in(dir.path), 2);
}

TEST(Files, ReplaceRefusesWhatCannotBeWritten) {
    Folder dir;
    Replacement r;
    EXPECT_EQ(files_begin_replace(&r, (dir / "missing/words.twl").c_str()),
              ReplaceStart::cannot_write);
    EXPECT_EQ(files_begin_replace(&r, dir.path.c_str()), ReplaceStart::cannot_write);
    fs::create_symlink(dir.path, dir / "to-dir");
    EXPECT_EQ(files_begin_replace(&r, (dir / "to-dir").c_str()), ReplaceStart::cannot_write);
    files_abandon_replace(&r);
    EXPECT_EQ(entries_in(dir.path), 1);
}

TEST(Files, TheNewContentHasNoNameUntilItIsComplete) {
    Folder dir;
    const std::string target = dir / "words.twl";
    write_file(target, "old\t1\n");
    Replacement r;
    ASSERT_EQ(files_begin_replace(&r, target.c_str()), ReplaceStart::ready);
    EXPECT_EQ(entries_in(dir.path), 1);  // nothing is created before the content is ready
    ASSERT_EQ(files_open_replace(&r), 1);
    std::fputs("half", r.stream);
    std::fflush(r.stream);
    EXPECT_EQ(entries_in(dir.path), 1);
    files_abandon_replace(&r);
    EXPECT_EQ(read_file(target), "old\t1\n");
    EXPECT_EQ(entries_in(dir.path), 1);
}

TEST(Files, ANamedTemporaryFileIsRemovedOnTermIntAndHup) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        Folder dir;
        const std::string target = dir / "words.twl";
        write_file(target, "old\t1\n");
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Replacement r;
            if (files_begin_replace(&r, target.c_str()) != ReplaceStart::ready) ::_exit(2);
            r.named_temporary = true;
            if (files_open_replace(&r) != 1) ::_exit(3);
            std::fputs("half", r.stream);
            std::fflush(r.stream);
            if (entries_in(dir.path) != 2) ::_exit(4);  // the named file is there
            ::raise(sig);
            ::_exit(5);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(read_file(target), "old\t1\n");
        EXPECT_EQ(entries_in(dir.path), 1);
    }
}

TEST(Files, ALongNameGetsATemporaryNameNoLongerThanItself) {
    for (const std::size_t length : {246u, 250u, 255u}) {
        SCOPED_TRACE(length);
        Folder dir;
        const std::string target = (dir.path / std::string(length, 'w')).string();
        for (const int named : {0, 1}) {
            EXPECT_EQ(replace_with(target, "new\t2\n", named), 1);
            EXPECT_EQ(read_file(target), "new\t2\n");
            EXPECT_EQ(entries_in(dir.path), 1);
        }
    }
}

// Waits until the process is blocked on a flock of the file, as /proc/locks lists it (a line
// with "->"); false when the process ends first, its wait status then in *ended.
bool blocked_on_lock(pid_t pid, const std::string& file, int* ended) {
    struct stat held;
    if (::stat(file.c_str(), &held) != 0) return false;
    const std::string inode = ":" + std::to_string(held.st_ino);
    for (;;) {
        std::ifstream locks("/proc/locks");
        std::string line;
        while (std::getline(locks, line)) {
            std::istringstream fields(line);
            std::string number, arrow, kind, advisory, mode, owner, where;
            fields >> number >> arrow >> kind >> advisory >> mode >> owner >> where;
            if (arrow == "->" && kind == "FLOCK" && owner == std::to_string(pid) &&
                where.size() > inode.size() &&
                where.compare(where.size() - inode.size(), inode.size(), inode) == 0) {
                return true;
            }
        }
        if (::waitpid(pid, ended, WNOHANG) == pid) return false;
        ::usleep(1000);
    }
}

TEST(Files, ASecondReplacementWaitsForTheFirstAndSeesItsResult) {
    if (!std::ifstream("/proc/locks")) GTEST_SKIP() << "no /proc/locks to see the wait in";
    Folder dir;
    const std::string target = dir / "words.twl";
    write_file(target, "old\n");
    Replacement first;
    ASSERT_EQ(files_begin_replace(&first, target.c_str()), ReplaceStart::ready);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Reads what is there once it has the lock, and adds a line to it. The copy of the
        // first one's lock that fork gave this process is not its own.
        ::close(first.lock);
        Replacement second;
        if (files_begin_replace(&second, target.c_str()) != ReplaceStart::ready) ::_exit(2);
        const std::string seen = read_file(target);
        if (files_open_replace(&second) != 1) ::_exit(3);
        std::fputs((seen + "second\n").c_str(), second.stream);
        ::_exit(files_commit_replace(&second) == 1 ? 0 : 4);
    }
    int status = 0;
    // The first one commits only once the second one waits for the lock.
    if (!blocked_on_lock(pid, target, &status)) {
        files_abandon_replace(&first);
        FAIL() << "the second replacement did not wait for the lock; wait status " << status;
    }
    ASSERT_EQ(files_open_replace(&first), 1);
    std::fputs("first\n", first.stream);
    EXPECT_EQ(files_commit_replace(&first), 1);
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(target), "first\nsecond\n");
}

TEST(Files, ReplaceFailsCleanlyWhenNoStreamCanBeHad) {
    Folder dir;
    const std::string target = dir / "words.twl";
    write_file(target, "old\t1\n");
    for (const int named : {0, 1}) {
        SCOPED_TRACE(named);
        const int descriptors = open_descriptors();
        Replacement r;
        ASSERT_EQ(files_begin_replace(&r, target.c_str()), ReplaceStart::ready);
        r.named_temporary = named != 0;
        fail_fdopen = true;
        const int result = files_open_replace(&r);
        fail_fdopen = false;
        files_abandon_replace(&r);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(r.stream, nullptr);
        EXPECT_EQ(read_file(target), "old\t1\n");
        EXPECT_EQ(entries_in(dir.path), 1);           // the temporary file is removed
        EXPECT_EQ(open_descriptors(), descriptors);  // its descriptor and the lock's closed
    }
}

TEST(Files, AbandonedReplacementLeavesTheTargetUntouched) {
    Folder dir;
    const std::string target = dir / "words.twl";
    write_file(target, "old\t1\n");
    Replacement r;
    ASSERT_EQ(files_begin_replace(&r, target.c_str()), ReplaceStart::ready);
    ASSERT_EQ(files_open_replace(&r), 1);
    std::fputs("half", r.stream);
    files_abandon_replace(&r);
    EXPECT_EQ(read_file(target), "old\t1\n");
    EXPECT_EQ(entries_in(dir.path), 1);
    // The lock is gone with it.
    const int fd = ::open(target.c_str(), O_RDONLY);
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
}

TEST(Files, FailedWritesKeepTheOldFile) {
    // Writes beyond the file size limit fail with EFBIG once SIGXFSZ is ignored; a list with
    // two names fails before its old content is touched.
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked);
        Folder dir;
        const std::string target = dir / "words.twl";
        write_file(target, "old\t1\n");
        if (linked) fs::create_hard_link(target, dir / "other.twl");
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = {4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            Replacement r;
            if (files_begin_replace(&r, target.c_str()) != ReplaceStart::ready) ::_exit(2);
            if (files_open_replace(&r) != 1) ::_exit(3);
            for (int i = 0; i < 10000; ++i) std::fputs("a line of a long word list\t1\n", r.stream);
            ::_exit(files_commit_replace(&r) == 0 ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(read_file(target), "old\t1\n");
        EXPECT_EQ(entries_in(dir.path), linked ? 2 : 1);
    }
}

TEST(Files, AWriteErrorInTheCopyIntoAListWithTwoNamesEndsTheCommit) {
    // The new content is complete before the size limit comes down; the copy over the old
    // content then fails part of the way. A copy that tried again without end is ended by the
    // alarm.
    Folder dir;
    const std::string target = dir / "words.twl";
    write_file(target, "old\t1\n");
    fs::create_hard_link(target, dir / "other.twl");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::alarm(20);
        ::signal(SIGXFSZ, SIG_IGN);
        Replacement r;
        if (files_begin_replace(&r, target.c_str()) != ReplaceStart::ready) ::_exit(2);
        if (files_open_replace(&r) != 1) ::_exit(3);
        for (int i = 0; i < 10000; ++i) std::fputs("a line of a long word list\t1\n", r.stream);
        if (std::fflush(r.stream) != 0) ::_exit(4);
        struct rlimit limit = {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(files_commit_replace(&r) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(entries_in(dir.path), 2);
    EXPECT_EQ(read_file(target), read_file(dir / "other.twl"));  // still one file
}

namespace {

// While not 0, the next rename raises this signal instead, just before the new content would
// take the old one's name.
int signal_at_rename = 0;

}  // namespace

// Take the place of the C library's rename and renameat in this test program, as fdopen's
// above: a list is put in place by either, relative to its folder or by name.
extern "C" int rename(const char* from, const char* to) noexcept {
    if (signal_at_rename != 0) ::raise(signal_at_rename);
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    return real(from, to);
}

extern "C" int renameat(int from_dir, const char* from, int to_dir, const char* to) noexcept {
    if (signal_at_rename != 0) ::raise(signal_at_rename);
    using Renameat = int (*)(int, const char*, int, const char*);
    static const auto real = reinterpret_cast<Renameat>(::dlsym(RTLD_NEXT, "renameat"));
    return real(from_dir, from, to_dir, to);
}

TEST(Files, ASignalJustBeforeTheRenameLeavesTheOldListAndNoTemporaryFile) {
    for (const int named : {0, 1}) {
        for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::to_string(named) + " " + std::to_string(sig));
            Folder dir;
            const std::string target = dir / "words.twl";
            write_file(target, "old\t1\n");
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                signal_at_rename = sig;
                ::_exit(replace_with(target, "new\t2\n", named) + 10);
            }
            int status = 0;
            ::waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
            EXPECT_EQ(read_file(target), "old\t1\n");
            EXPECT_EQ(entries_in(dir.path), 1);
        }
    }
}
