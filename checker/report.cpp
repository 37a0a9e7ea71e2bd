// The one writer of report lines, with the file name in front (-f) and the count of lines
// written (-e).
#include "report.h"

#include <cinttypes>
#include <cstdarg>

namespace spelvane {
namespace {

const char* file_name = nullptr;
std::int64_t lines_written = 0;

}  // namespace

void report_line(std::FILE* stream, std::int64_t line, std::int64_t column, const char* format,
                 ...) {
    if (file_name != nullptr) {
        std::fputs(file_name, stream);
        std::fputc(':', stream);
    }
    std::fprintf(stream, "%" PRId64 ":%" PRId64 ":", line, column);
    va_list args;
    va_start(args, format);
    std::vfprintf(stream, format, args);
    va_end(args);
    std::fputc('\n', stream);
    ++lines_written;
}

void report_begin(const char* name) {
    file_name = name;
    lines_written = 0;
}

std::int64_t report_count() { return lines_written; }

}  // namespace spelvane
