// Placeholder until the scanner lands.
#include "parse.h"
namespace spelvane {
int punctuation_check = 1;
}
