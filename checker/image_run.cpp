// The image run (-b): the word lists read during the scan of the command line, in their
// order (an image among them entered as it was read), are written as one list image, which
// later check runs with -u ask without reading a word. The image replaces its file only when
// it is written whole; a word list of the run is never written over. An image of one word
// list file records that list, so that a check run may use the image in its place.
#include <cstdio>

#include "driver.h"

namespace spelvane {

int image_run(const Options& /*options*/, Run& run) {
    const char* const name = run.text_name;
    FileIdentity out;
    if (files_identity(name, &out) == 1) {
        for (const FileIdentity& in : run.inputs) {
            if (files_identical(in, out) == 1) {
                return driver_fail(run, Message::image_over_list, name, Status::command_line_error);
            }
        }
    }
    Replacement replacement;
    if (const ReplaceStart start = files_begin_replace(&replacement, name, &run.inputs);
        start != ReplaceStart::ready) {
        files_abandon_replace(&replacement);
        if (start == ReplaceStart::is_input)
            return driver_fail(run, Message::image_over_list, name, Status::command_line_error);
        return driver_fail(run, driver_refusal(start, Message::image_missing), name,
                           Status::file_error);
    }
    // A check run may have the old image mapped: it must never change under it.
    files_replace_by_rename(&replacement);
    say(Message::writing_image, name);
    if (files_open_replace(&replacement) == 0 ||
        library_image_write(run.main_list, replacement.stream,
                            run.lists_read == 1 && run.has_source ? &run.source : nullptr) == 0) {
        files_abandon_replace(&replacement);
        return driver_fail(run, Message::image_unwritable, name, Status::file_error);
    }
    if (files_commit_replace(&replacement) == 0) {
        return driver_fail(run, Message::image_unwritable, name, Status::file_error);
    }
    library_delete(run.main_list);
    run.main_list = nullptr;
    return Status::success;
}

}  // namespace spelvane
