// Jobforge's one entry, a library so that the program, the tests and the fuzz target run the
// same loop: copies a template into a DOS batch file with its $ sequences replaced.
#pragma once

namespace jobforge {

// The whole run of the program on its command line (the program name first); prints its
// messages on standard output and returns the exit status.
int jobforge_run(int argc, char* argv[]);

}  // namespace jobforge
