// The exit statuses of the checker and of Jobforge, by name. The system sees their low 8 bits:
// -1, -2 and -3 end the process with 255, 254 and 253.
#pragma once

namespace spelvane {

// Named constants of type int, the type that main and the runs return.
struct Status {
    static constexpr int success = 0;
    // An invalid info file entry; its message is already out.
    static constexpr int info_file_error = 1;
    // -e: a check run that wrote a report line and failed in nothing else.
    static constexpr int reported = 2;
    // A mistake on the command line; also an output that would be written over an input.
    static constexpr int command_line_error = -1;
    // A file that does not open, cannot be read or written, or memory that runs out for a
    // word list.
    static constexpr int file_error = -2;
    // A word list whose entries cannot be stored, or that cannot be merged whole.
    static constexpr int list_error = -3;
};

}  // namespace spelvane
