// The merge run: the first word list joins the lists read during the scan of the command
// line, the tree is reorganised, and the result is written over the output word list.
#include <cstdio>

#include "driver.h"

namespace spelvane {

int merge_run(const Options& options, Run& run) {
    const char* first = run.text_name;
    const char* result = run.list_name.c_str();
    std::printf("merging %s to %s ...\n", first, result);
    std::FILE* f = files_open(first);
    if (f == nullptr) return driver_fail(run, "could not open word list file %s \n", first, -2);
    std::printf("(%s", first);
    // The result usually replaces this very list: if it cannot be read whole, write nothing.
    if (library_read(run.main_list, f) == 0) {
        return driver_fail(run, "could not read word list %s \n", first, -3);
    }
    std::fclose(f);
    std::printf(")");
    Replacement out;
    // The message text stays byte for byte as it is ("otput").
    if (files_begin_replace(&out, result) == 0) {
        return driver_fail(run, "could not open otput library %s \n", result, -2);
    }
    std::printf("(%s", result);
    std::printf(" reorganizing...\n");
    library_reorganize(run.main_list);
    std::printf(" writing...\n");
    if (driver_write_word_list(run.main_list, &out) != 1) {
        return driver_fail(run, "could not write word list %s \n", result, -2);
    }
    std::printf(")\n");
    if (options.library_statistics) write_statistics(run.main_list);
    library_delete(run.main_list);
    run.main_list = nullptr;
    return 0;
}

}  // namespace spelvane
