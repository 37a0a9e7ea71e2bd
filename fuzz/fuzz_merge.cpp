// Fuzz target: the merge run over two word lists, as main calls it. The input is the first
// list, a line "%%SECOND%%" and the second. A merge that succeeds writes the sums of both
// lists' counts over the first list, a word in UTF-8 letters joined to its command form when
// both are there; one that refuses the first list (read only in part)
// leaves it byte for byte; no other file appears.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "driver.h"
#include "fuzz_util.h"
#include "letters.h"
#include "messages.h"
#include "status.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::console();  // progress lines go to the scratch folder from now on
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto [first, second] = fuzz::split(input, "\n%%SECOND%%\n");
    const std::string a = fuzz::path("a.twl");
    const std::string b = fuzz::path("b.twl");
    fuzz::write_file(a, first);
    fuzz::write_file(b, second);

    spelvane::Run run{spelvane::library_create(spelvane::list_block_size), "Spelvane.inf",
                      a.c_str(), nullptr, a, nullptr, {}};
    // The second list is read as the scan of the command line reads it.
    std::FILE* f = std::fopen(b.c_str(), "r");
    FUZZ_ASSERT(spelvane::driver_note_input(run, f) == 1, "noted");
    FUZZ_ASSERT(spelvane::library_read(run.main_list, f) == 1, "the second list is read");
    std::fclose(f);
    spelvane::Options options = spelvane::default_options;
    options.merging = true;
    const int status = spelvane::merge_run(options, run);
    const std::string console = fuzz::console();

    const fuzz::ModelList one = fuzz::model_read(first);
    const fuzz::ModelList two = fuzz::model_read(second);
    if (one.stop_line != 0) {
        FUZZ_ASSERT(status == spelvane::Status::list_error,
                    "a list that stops early is refused, status %d", status);
        FUZZ_ASSERT(fuzz::read_file(a) == first, "the refused list is untouched");
        char refusal[512];
        std::snprintf(refusal, sizeof refusal,
                      spelvane::message_text(spelvane::Message::merge_list_stops_early), a.c_str(),
                      one.stop_line);
        FUZZ_ASSERT(console.find(refusal) != std::string::npos,
                    "the refusal names the line: %s", console.c_str());
    } else {
        FUZZ_ASSERT(status == spelvane::Status::success, "the merge succeeds, status %d: %s", status, console.c_str());
        fuzz::Counts sum = one.counts;
        for (const auto& [word, count] : two.counts)
            sum[word] = fuzz::saturated(std::int64_t{sum[word]} + count);
        // A word in UTF-8 letters whose command form the lists hold too is that word.
        fuzz::Counts joined;
        for (const auto& [word, count] : sum) {
            std::string form;
            const bool utf8 = std::any_of(word.begin(), word.end(), [](char c) {
                return static_cast<unsigned char>(c) >= 0x80;
            });
            const std::string& key = utf8 && spelvane::letters_from_utf8(word, form) &&
                                             form != word && sum.count(form) != 0
                                         ? form
                                         : word;
            joined[key] = fuzz::saturated(std::int64_t{joined[key]} + count);
        }
        sum = joined;
        FUZZ_ASSERT(fuzz::parse_written(fuzz::read_file(a)) == sum, "the result holds the sums");
    }
    FUZZ_ASSERT(fuzz::entries_in(fuzz::scratch()) == 3, "only the lists and the console remain");
    return 0;
}
