// What the check run and the merge run share: finding a file through SPELL and the installed
// share directory, ending a run on a failure, writing a word list over a file, and the
// libhist report.
#include "driver.h"

#include <cstdio>
#include <memory>
#include <new>

namespace spelvane {

std::FILE* driver_open_through_spell(const Run& run, const char* name, Opening opening,
                                     std::string* found) {
    const auto open = [opening, name, found](const std::string& n) {
        std::FILE* f = opening == Opening::readable ? files_open_readable(n.c_str())
                                                    : driver_open_list(n.c_str(), name);
        if (f != nullptr && found != nullptr) *found = n;
        return f;
    };
    std::FILE* f = open(name);
    if (f == nullptr && run.spell != nullptr) f = open(files_join(run.spell, name));
    if (f == nullptr && !run.share.empty()) f = open(files_join(run.share, name));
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

int driver_enter_kept(ImageOwner& kept, Library* list) {
    if (!kept) return 1;
    const int entered = library_image_enter(kept.get(), list);
    kept.reset();
    return entered;
}

int driver_join_image(ImageOwner& kept, ListImage* opened, Library* list, bool keep) {
    ImageOwner image(opened);
    if (keep && !kept && list->node_count == 0) {
        kept = std::move(image);
        return 1;
    }
    if (driver_enter_kept(kept, list) == 0) return 0;
    return library_image_enter(image.get(), list);
}

int driver_enter_image(Run& run) { return driver_enter_kept(run.image, run.main_list); }

std::string driver_image_beside(const std::string& list) {
    const std::size_t base = list.find_last_of('/') + 1;  // 0 without a directory
    const std::size_t dot = list.rfind('.');
    std::string image = list.substr(0, dot != std::string::npos && dot >= base ? dot : list.size());
    image += ".svi";
    return image == list ? std::string() : image;
}

namespace {

// A list image named where a word list may be, or standing in for one: the run's only list so
// far stays where it lies; any other joins the main word list. 0, or the exit status of a
// failure.
int take_image(Run& run, ListImage* opened, const char* name, bool keep) {
    if (driver_join_image(run.image, opened, run.main_list, keep) == 0)
        return driver_fail(run, Message::word_list_unreadable, name, Status::list_error);
    return Status::success;
}

}  // namespace

ListImage* driver_image_made_from(const std::string& found, std::FILE* list) {
    const std::string name = driver_image_beside(found);
    if (name.empty()) return nullptr;
    // Only a regular file: the image beside a list is looked for on every run, and nothing
    // there may make the run wait (a FIFO) or fail (a directory).
    std::FILE* f = files_open_regular(name.c_str());
    if (f == nullptr) return nullptr;
    ListImage* image = nullptr;
    const ImageOpening opening = library_image_open(f, &image);
    std::fclose(f);
    if (opening != ImageOpening::image) return nullptr;
    if (library_image_made_from(image, list) == 1) return image;
    library_image_release(image);
    return nullptr;
}

int driver_read_word_list(Run& run, const char* name, ListReading reading) {
    std::string found;
    std::FILE* f = driver_open_through_spell(run, name, Opening::plain, &found);
    if (f == nullptr) {
        return driver_fail(run, Message::word_list_missing, name, Status::file_error);
    }
    say(Message::opened, name);
    if (driver_note_input(run, f) == 0) {
        std::fclose(f);
        return driver_fail(run, Message::word_list_unreadable, name, Status::list_error);
    }
    const bool first = run.lists_read++ == 0;
    if (reading.images) {
        ListImage* image = nullptr;
        const ImageOpening opening = library_image_open(f, &image);
        if (opening != ImageOpening::not_image) {
            const bool read = opening == ImageOpening::image ||
                              (opening == ImageOpening::no_words && std::ferror(f) == 0);
            if (first && read && opening == ImageOpening::no_words && reading.sources) {
                run.has_source = library_list_source(f, &run.source) == 1;
            }
            std::fclose(f);
            if (!read)
                return driver_fail(run, Message::word_list_unreadable, name, Status::list_error);
            if (opening == ImageOpening::image) {
                if (const int status = take_image(run, image, name, reading.keep_image);
                    status != Status::success)
                    return status;
            }
            say(Message::closed);
            return Status::success;
        }
    }
    if (reading.beside) {
        if (ListImage* image = driver_image_made_from(found, f); image != nullptr) {
            std::fclose(f);
            if (const int status = take_image(run, image, name, reading.keep_image);
                status != Status::success)
                return status;
            say(Message::closed);
            return Status::success;
        }
    }
    // The words of an image named before go in first: the order of entry is kept.
    if (driver_enter_image(run) == 0) {
        std::fclose(f);
        return driver_fail(run, Message::word_list_unreadable, name, Status::list_error);
    }
    if (first && reading.sources) run.has_source = library_list_source(f, &run.source) == 1;
    if (library_read(run.main_list, f) == 0) {
        return driver_fail(run, Message::word_list_unreadable, name, Status::list_error);
    }
    std::fclose(f);
    say(Message::closed);
    return Status::success;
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
