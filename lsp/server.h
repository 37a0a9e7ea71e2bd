// The language server: the state of one session with an editor (the agreed position encoding,
// the loaded lists, the open documents and their findings), the dispatch of each message to
// its method, and the loop that reads messages and writes the answers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "check_adapter.h"
#include "document.h"
#include "findings.h"
#include "suggestions.h"

namespace spelvane {

// The command of the code action "add to the personal list": its arguments are the word in
// the checker's form and the document's URI.
inline constexpr const char* lsp_add_word_command = "spelvane.addToPersonalList";

struct OpenDocument {
    Document document;
    std::vector<Finding> findings;  // of the last check
};

enum class ServerState : std::int32_t { starting, running, shut_down, exited };

struct Server {
    ServerState state;
    bool shutdown_received;  // the exit that follows ends the process with 0
    PositionEncoding encoding;
    CheckSettings settings;  // the command line's; initializationOptions change them
    CheckLists lists;
    bool lists_loaded;
    Suggester* suggester;  // the candidate index, or null
    bool suggester_made;   // suggester is made (null then: memory ran out)
    std::vector<OpenDocument> documents;
    std::vector<std::string> outgoing;  // messages to write, in order
    std::string last_failure;           // the last check failure shown, shown once
};

// A server before its initialize, with the settings of the command line.
Server server_create(const CheckSettings& settings);
void server_release(Server& s);

// Handles one message body; the answers and notifications go to `outgoing`. Never throws.
void server_handle(Server& s, std::string_view body);

// Reads messages from `in` and writes what they give to `out` until the exit notification or
// the end of the input; the process's exit status: 0 after a shutdown request, else 1.
int server_run(Server& s, std::FILE* in, std::FILE* out);

}  // namespace spelvane
