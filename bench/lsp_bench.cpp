// The language server's check after a change: a LaTeX document of 100 KB (the English
// training article over and over) with the shipped info file and english.svi, one character
// changed per iteration through the real dispatch, checked again and its diagnostics made.
#include <benchmark/benchmark.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "server.h"

namespace {

using json = nlohmann::json;

std::string document_of(std::size_t kb) {
    if (kb == 0) return "Tezt.\n";
    std::ifstream in(SPELVANE_SOURCE_DIR "/tools/training/english.tex", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string text;
    while (text.size() < kb * 1024) text += s.str();
    return text;
}

// The document of the given number of KB (0: a single line), changed and checked again.
void recheck_after_a_change(benchmark::State& state, std::size_t kb) {
    spelvane::Server server = spelvane::server_create(spelvane::CheckSettings{
        .info = SPELVANE_SOURCE_DIR "/data/Spelvane.inf",
        .word_lists = {SPELVANE_WORD_LIST_DIR "/english.svi"},
        .personal_list = std::string(),
        .spell = std::string(),
        .share = std::string(),
        .punctuation = true,
        .capitals = true,
        .case_sensitive = false,
    });
    const auto send = [&server](const json& m) {
        spelvane::server_handle(server, m.dump());
        server.outgoing.clear();
    };
    send({{"jsonrpc", "2.0"},
          {"id", 1},
          {"method", "initialize"},
          {"params", {{"capabilities", json::object()}}}});
    send({{"jsonrpc", "2.0"},
          {"method", "textDocument/didOpen"},
          {"params",
           {{"textDocument",
             {{"uri", "file:///bench.tex"},
              {"languageId", "latex"},
              {"version", 1},
              {"text", document_of(kb)}}}}}});
    std::int64_t version = 1;
    for (auto _ : state) {
        ++version;
        const int line = kb == 0 ? 0 : 40;
        const json range = {{"start", {{"line", line}, {"character", 0}}},
                            {"end", {{"line", line}, {"character", 1}}}};
        send(
            {{"jsonrpc", "2.0"},
             {"method", "textDocument/didChange"},
             {"params",
              {{"textDocument", {{"uri", "file:///bench.tex"}, {"version", version}}},
               {"contentChanges", {{{"range", range}, {"text", version % 2 == 0 ? "x" : "T"}}}}}}});
    }
    state.counters["findings"] = static_cast<double>(server.documents[0].findings.size());
    spelvane::server_release(server);
}
void Recheck100KbAfterAChange(benchmark::State& state) { recheck_after_a_change(state, 100); }
// What every check costs whatever its length: the info file read, the run set up.
void RecheckOneLineAfterAChange(benchmark::State& state) { recheck_after_a_change(state, 0); }
BENCHMARK(Recheck100KbAfterAChange)->Unit(benchmark::kMillisecond);
BENCHMARK(RecheckOneLineAfterAChange)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
