// The suggestions of a code action for an unknown word, from the checker's suggestion module:
// its candidate index made from the server's lists, and each suggestion in the text's notation.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "check_adapter.h"

namespace spelvane {

// The checker's candidate index (its suggestion module's record).
struct Suggester;

// The candidates of the loaded lists; null when memory ran out (then there are none).
Suggester* suggestions_create(const CheckLists& lists);
void suggestions_destroy(Suggester* s);
// Up to five replacements for the word (in the checker's form), spelled in the letter case of
// the word as written and in the notation of the text. May throw std::bad_alloc.
void suggestions_for(Suggester* s, const std::string& word, std::string_view written,
                     std::string_view text, std::vector<std::string>& out);

}  // namespace spelvane
