// The one writer of report lines.
#include "report.h"

#include <cinttypes>
#include <cstdarg>

namespace spelvane {

void report_line(std::FILE* stream, std::int64_t line, std::int64_t column, const char* format,
                 ...) {
    std::fprintf(stream, "%" PRId64 ":%" PRId64 ":", line, column);
    va_list args;
    va_start(args, format);
    std::vfprintf(stream, format, args);
    va_end(args);
    std::fputc('\n', stream);
}

}  // namespace spelvane
