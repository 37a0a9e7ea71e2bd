// What the check run and the merge run share: finding a file through SPELL and the installed
// share directory, ending a run on a failure, writing a word list over a file, and the
// libhist report.
#include "driver.h"

#include <cstdio>
#include <new>

namespace spelvane {

std::FILE* driver_open_through_spell(const Run& run, const char* name, Opening opening) {
    const auto open = [opening, name](const char* n) {
        if (opening == Opening::readable) return files_open_readable(n);
        return driver_open_list(n, name);
    };
    std::FILE* f = open(name);
    if (f == nullptr && run.spell != nullptr) f = open(files_join(run.spell, name).c_str());
    if (f == nullptr && !run.share.empty()) f = open(files_join(run.share, name).c_str());
    return f;
}

std::FILE* driver_open_list(const char* name, const char* shown) {
    std::FILE* f = files_open(name);
    if (f == nullptr) return nullptr;
    switch (files_complete_copy(f, name)) {
        case 1: say(Message::list_copy_completed, shown); break;
        case 0: break;
        default: std::fclose(f); return nullptr;
    }
    return f;
}

int driver_fail(Run& run, Message message, const char* name, int status) {
    say(message, name);
    library_delete(run.main_list);
    run.main_list = nullptr;
    return status;
}

int driver_enter_image(Run& run) {
    if (!run.image) return 1;
    const int entered = library_image_enter(run.image.get(), run.main_list);
    run.image.reset();
    return entered;
}

int driver_note_input(Run& run, std::FILE* list) {
    FileIdentity id;
    if (files_identity_of(list, &id) == 0) return 0;
    try {
        run.inputs.push_back(id);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

Message driver_refusal(ReplaceStart start, Message cannot_write) {
    return start == ReplaceStart::cannot_lock ? Message::word_list_locked : cannot_write;
}

int driver_write_word_list(const Library* lib, Replacement* out) {
    // A list that cannot be written whole never replaces the old one.
    if (files_open_replace(out) == 0 || library_write(lib, out->stream) == 0) {
        files_abandon_replace(out);
        return 0;
    }
    return files_commit_replace(out);
}

void write_statistics(Library* lib) {
    std::FILE* f = std::fopen("libhist", "w");
    if (f == nullptr) {
        say(Message::statistics_missing);
        return;
    }
    say(Message::writing_statistics);
    constexpr std::int32_t limit = 249;
    std::int32_t nodes[limit + 1] = {};
    std::int32_t sums[limit + 1] = {};
    std::int32_t deepest = 0;
    library_fill_hist(lib, nodes, sums, limit, &deepest);
    std::fprintf(f, "deepest branch is %d deep!\n", deepest);
    std::int32_t capacity = 0;
    float level = 1.0f;  // single precision on purpose: from depth 128 on it is infinite
    for (std::int32_t i = 0; i <= deepest && i <= limit; ++i) {
        const double share = static_cast<double>(nodes[i]) / static_cast<double>(level);
        // An empty list has no words at depth 0; its mean is shown as 0.
        const double mean =
            nodes[i] == 0 ? 0.0 : static_cast<double>(sums[i]) / static_cast<double>(nodes[i]);
        std::fprintf(f, "%2d %10d %10d %10d %10.6f %10.3f\n", i, nodes[i], sums[i],
                     capacity - nodes[i], share, mean);
        capacity = 2 * nodes[i];
        level *= 2.0f;
    }
    std::fclose(f);
}

}  // namespace spelvane
