// spelvane-lsp: the language server on standard input and output. The command line names the
// info file, the personal list, the switches and the word lists as the checker's does; the
// editor's initializationOptions may change each of them.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files.h"
#include "server.h"

namespace spelvane {
namespace {

void print_usage() {
    std::fprintf(stderr,
                 "usage: spelvane-lsp [-i infofile] [-l personal.twl] [-p] [-P] [-C] "
                 "[word lists...]\n");
}

// 0, or 2 for a mistake on the command line.
int scan_arguments(int argc, char** argv, CheckSettings& settings) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--stdio") == 0) continue;  // what some clients add
        if (arg[0] != '-') {
            settings.word_lists.emplace_back(arg);
            continue;
        }
        if ((arg[1] == 'i' || arg[1] == 'l') && arg[2] == '\0') {
            if (i + 1 >= argc) return 2;
            (arg[1] == 'i' ? settings.info : settings.personal_list) = argv[++i];
        } else if (std::strcmp(arg, "-p") == 0) {
            settings.punctuation = false;
        } else if (std::strcmp(arg, "-P") == 0) {
            settings.capitals = false;
        } else if (std::strcmp(arg, "-C") == 0) {
            settings.case_sensitive = true;
        } else {
            return 2;
        }
    }
    if (settings.word_lists.empty()) settings.word_lists.emplace_back("english.twl");
    return 0;
}

}  // namespace
}  // namespace spelvane

int main(int argc, char** argv) {
    using namespace spelvane;
    CheckSettings settings{
        .info = "Spelvane.inf",
        .word_lists = {},
        .personal_list = std::string(),
        .spell = std::string(),
        .share = std::string(),
        .punctuation = true,
        .capitals = true,
        .case_sensitive = false,
    };
    if (const char* spell = std::getenv("SPELL"); spell != nullptr) settings.spell = spell;
#ifdef SPELVANE_SHARE_FROM_BIN
    if (const std::string bin = files_program_directory(); !bin.empty()) {
        settings.share = files_join(bin, SPELVANE_SHARE_FROM_BIN);
    }
#endif
    if (scan_arguments(argc, argv, settings) != 0) {
        print_usage();
        return 2;
    }
    // The protocol keeps standard output for itself; anything else printed there would break
    // a message, so the process's standard output becomes its error stream.
    const int protocol_fd = ::dup(STDOUT_FILENO);
    std::FILE* out = protocol_fd >= 0 ? ::fdopen(protocol_fd, "w") : nullptr;
    if (out == nullptr || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::fprintf(stderr, "spelvane-lsp: could not set up standard output\n");
        return 2;
    }
    // An editor that goes away makes a write fail, never the process end unseen.
    ::signal(SIGPIPE, SIG_IGN);
    Server server = server_create(settings);
    const int status = server_run(server, stdin, out);
    server_release(server);
    std::fclose(out);
    return status;
}
