// Words in UTF-8 letters at the boundary of the checker (readable_words utf-8): the form in
// which report lines and written word lists show a word, the word list of a check run in that
// form, and the merge of lists that hold one word in both forms.
#pragma once

#include <string>
#include <string_view>

#include "library.h"

namespace spelvane {

// The word in UTF-8 letters (m\"a@rchen is märchen) into `out`; false when the word has
// nothing to convert or holds a command form that is no letter, and then it is shown as it is.
bool readable_form(std::string_view word, std::string& out);

// A new list of the words of `list` in UTF-8 letters with their counts (two words that become
// one add their counts), entered in the pre-order of its tree; null when memory ran out.
Library* readable_copy(Library* list);

// For a merge: when a word of the list is written in UTF-8 letters and its command form is in
// the list too, the list is made again with that word joined to its command form, its count
// added; a list without such a pair stays as it is. 0 when memory ran out (the list is then
// unchanged).
int readable_unify(Library** list);

}  // namespace spelvane
