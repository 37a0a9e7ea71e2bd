// The merge run: the first word list joins the lists read during the scan of the command
// line, the tree is reorganised, and the result is written over the output word list.
#include <cstdio>

#include "driver.h"
#include "readable.h"

namespace spelvane {
namespace {

// A list of the scan that is also the result was read before the lock was taken: if it has
// changed since, another run wrote it meanwhile, and merging would lose that run's words.
bool changed_since_read(const Run& run, const Replacement& out) {
    if (!out.has_locked) return false;
    for (const FileIdentity& read : run.inputs) {
        if (files_identical(read, out.locked) == 1 &&
            (read.size != out.locked.size || read.modified != out.locked.modified ||
             read.changed != out.locked.changed)) {
            return true;
        }
    }
    return false;
}

// Whether writing the result replaces the file read as the first list (also through a link
// or the derived name).
bool replaces(const Replacement& out, const char* result, const FileIdentity& first) {
    if (out.has_locked && files_identical(out.locked, first) == 1) return true;
    FileIdentity now;
    return files_identity(result, &now) == 1 && files_identical(now, first) == 1;
}

int refuse(Run& run, Replacement* out, Message message, const char* name, int status) {
    files_abandon_replace(out);
    return driver_fail(run, message, name, status);
}

}  // namespace

int merge_run(const Options& options, Run& run) {
    const char* first = run.text_name;
    const char* result = run.list_name.c_str();
    say(Message::merging, first, result);
    // The result is locked before the first list (usually the result itself) is read, so that
    // a second merge into it waits and then merges into this one's result.
    Replacement out;
    const ReplaceStart start = files_begin_replace(&out, result);
    std::FILE* f = driver_open_list(first, first);
    if (f == nullptr)
        return refuse(run, &out, Message::merge_first_missing, first, Status::file_error);
    say(Message::opened, first);
    // The result usually replaces this very list: if it cannot be read whole, write nothing.
    std::int64_t stop_line = 0;
    const int read = library_read_noting_stop(run.main_list, f, &stop_line);
    FileIdentity first_id;
    const bool known = files_identity_of(f, &first_id) == 1;
    std::fclose(f);
    if (read == 0)
        return refuse(run, &out, Message::word_list_unreadable, first, Status::list_error);
    // A list that stopped early loses its rest only when the result replaces it; a result
    // elsewhere gets what was read, as every list that ends early is read.
    if (stop_line != 0 && (!known || replaces(out, result, first_id))) {
        files_abandon_replace(&out);
        say(Message::merge_list_stops_early, first, stop_line);
        library_delete(run.main_list);
        run.main_list = nullptr;
        return Status::list_error;
    }
    say(Message::closed);
    // The message text stays byte for byte as it is ("otput").
    if (start != ReplaceStart::ready) {
        return refuse(run, &out, driver_refusal(start, Message::merge_result_missing), result,
                      Status::file_error);
    }
    if (changed_since_read(run, out)) {
        return refuse(run, &out, Message::merge_list_changed, result, Status::list_error);
    }
    say(Message::opened, result);
    // A word in UTF-8 letters and its command form, one from an older list and one written
    // with readable_words, become one word.
    // When memory runs out for it, the lists are merged as they are.
    (void)readable_unify(&run.main_list);
    say(Message::reorganizing);
    library_reorganize(run.main_list);
    say(Message::writing);
    if (driver_write_word_list(run.main_list, &out) != 1) {
        return driver_fail(run, Message::word_list_unwritable, result, Status::file_error);
    }
    say(Message::closed_line);
    if (options.library_statistics) write_statistics(run.main_list);
    library_delete(run.main_list);
    run.main_list = nullptr;
    return Status::success;
}

}  // namespace spelvane
