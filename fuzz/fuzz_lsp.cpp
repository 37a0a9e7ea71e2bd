// The language server over any bytes as its input stream (frames, headers, JSON, garbage),
// with the shipped info file and a small word list. Properties: the loop ends with 0 or 1;
// everything it writes is a sequence of frames, each a JSON-RPC object: an answer with an id
// and exactly one of result and error, or a notification with a method; every range it gives
// has lines and characters of 0 or more and does not end before it begins; every open
// document's line offsets are those of its text.
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz_util.h"
#include "protocol.h"
#include "server.h"

namespace {

using json = nlohmann::json;

void check_ranges(const json& j) {
    if (j.is_object()) {
        if (const auto r = j.find("range"); r != j.end() && r->is_object()) {
            const json& a = (*r)["start"];
            const json& b = (*r)["end"];
            const auto line_a = a["line"].get<std::int64_t>();
            const auto line_b = b["line"].get<std::int64_t>();
            const auto char_a = a["character"].get<std::int64_t>();
            const auto char_b = b["character"].get<std::int64_t>();
            FUZZ_ASSERT(line_a >= 0 && char_a >= 0 && line_b >= 0 && char_b >= 0, "%s",
                        r->dump().c_str());
            FUZZ_ASSERT(line_a < line_b || (line_a == line_b && char_a <= char_b), "%s",
                        r->dump().c_str());
        }
        for (const auto& [key, value] : j.items()) check_ranges(value);
    } else if (j.is_array()) {
        for (const json& v : j) check_ranges(v);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string list = [] {
        const std::string name = fuzz::path("lsp-known.twl");
        fuzz::write_file(name, "hello\t1\nworld\t1\nend-of-file\t-1\n");
        return name;
    }();
    const std::string personal = fuzz::path("lsp-personal.twl");
    std::remove(personal.c_str());
    spelvane::Server server = spelvane::server_create(spelvane::CheckSettings{
        .info = SPELVANE_DATA_DIR "/Spelvane.inf",
        .word_lists = {list},
        .personal_list = personal,
        .spell = std::string(),
        .share = std::string(),
        .punctuation = true,
        .capitals = true,
        .case_sensitive = false,
    });
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    if (in == nullptr || out == nullptr) std::abort();
    std::fwrite(data, 1, size, in);
    std::rewind(in);
    const int status = spelvane::server_run(server, in, out);
    FUZZ_ASSERT(status == 0 || status == 1, "status %d", status);
    for (const spelvane::OpenDocument& od : server.documents) {
        spelvane::Document again{};
        spelvane::document_set_text(again, od.document.text);
        FUZZ_ASSERT(again.line_starts == od.document.line_starts, "line offsets of %s",
                    od.document.uri.c_str());
    }
    spelvane::server_release(server);
    std::fclose(in);
    std::rewind(out);
    std::string body;
    spelvane::FrameStatus frame;
    while ((frame = spelvane::protocol_read(out, body)) == spelvane::FrameStatus::message) {
        const json m = json::parse(body, nullptr, false);
        FUZZ_ASSERT(m.is_object() && m.value("jsonrpc", "") == "2.0", "%s", body.c_str());
        if (m.contains("method")) {
            FUZZ_ASSERT(m["method"].is_string() && !m.contains("id"), "%s", body.c_str());
        } else {
            FUZZ_ASSERT(m.contains("id") && (m.contains("result") != m.contains("error")), "%s",
                        body.c_str());
        }
        check_ranges(m);
    }
    FUZZ_ASSERT(frame == spelvane::FrameStatus::end_of_input, "the output ends inside a frame");
    std::fclose(out);
    return 0;
}
