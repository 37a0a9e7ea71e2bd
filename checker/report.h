// Report lines: every message about the text is one line "line:column:message", the shape
// an editor jumps to. This module alone writes that shape.
#pragma once

#include <cstdint>
#include <cstdio>

namespace spelvane {

// Writes the line and column, a colon after each, the message formatted like printf, and a
// line end.
void report_line(std::FILE* stream, std::int64_t line, std::int64_t column, const char* format,
                 ...) __attribute__((format(printf, 4, 5)));

}  // namespace spelvane
