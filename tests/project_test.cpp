// The project file, the root document, the declarations, links, acronyms and definitions.
#include <gtest/gtest.h>

#include "project.h"

namespace {

TEST(Project, Placeholder) { SUCCEED(); }

}  // namespace
