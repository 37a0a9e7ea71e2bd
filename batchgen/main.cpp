// Jobforge, the program: its whole run is jobforge_run.
#include "jobforge.h"

int main(int argc, char* argv[]) { return jobforge::jobforge_run(argc, argv); }
