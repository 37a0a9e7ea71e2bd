// The conversions of readable_words at the boundary: report lines and written word lists in
// UTF-8 letters, and a merge that joins the two forms of one word.
#include "readable.h"

#include <cstring>
#include <new>
#include <vector>

#include "driver.h"
#include "letters.h"

namespace spelvane {

namespace {

bool has_high_byte(std::string_view word) {
    for (const char c : word)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

// Every node of the tree in pre-order (a node, its left, then its right subtree); false when
// memory ran out.
template <class Visit>
bool each_in_preorder(Library* list, Visit visit) {
    if (library_build_tree(list) == 0) return false;
    std::vector<const LibraryNode*> stack;
    if (list->root != nullptr) stack.push_back(list->root);
    while (!stack.empty()) {
        const LibraryNode* node = stack.back();
        stack.pop_back();
        if (!visit(*node)) return false;
        if (node->right != nullptr) stack.push_back(node->right);
        if (node->left != nullptr) stack.push_back(node->left);
    }
    return true;
}

}  // namespace

bool readable_form(std::string_view word, std::string& out) {
    if (word.find('\\') == std::string_view::npos && !has_high_byte(word)) return false;
    try {
        return letters_to_utf8(word, out) && out != word;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

Library* readable_copy(Library* list) {
    Library* copy = library_create(list_block_size);
    if (copy == nullptr) return nullptr;
    try {
        std::string shown;
        const bool whole = each_in_preorder(list, [&](const LibraryNode& node) {
            const char* word = readable_form(node.word, shown) ? shown.c_str() : node.word;
            return library_enter_entry(copy, word, node.count) != 0;
        });
        if (whole) return copy;
    } catch (const std::bad_alloc&) {
    }
    library_delete(copy);
    return nullptr;
}

int readable_unify(Library** list) {
    try {
        std::string form;
        bool pair = false;
        // Only a list that holds both forms of a word is made again.
        if (!each_in_preorder(*list,
                              [&](const LibraryNode& node) {
                                  if (has_high_byte(node.word) &&
                                      letters_from_utf8(node.word, form) && form != node.word &&
                                      library_find_entry(*list, form.c_str()) != 0)
                                      pair = true;
                                  return !pair;
                              }) &&
            !pair)
            return 0;
        if (!pair) return 1;
        Library* joined = library_create(list_block_size);
        if (joined == nullptr) return 0;
        const bool whole = each_in_preorder(*list, [&](const LibraryNode& node) {
            const char* word = node.word;
            if (has_high_byte(node.word) && letters_from_utf8(node.word, form) &&
                form != node.word && library_find_entry(*list, form.c_str()) != 0)
                word = form.c_str();
            return library_enter_entry(joined, word, node.count) != 0;
        });
        if (!whole) {
            library_delete(joined);
            return 0;
        }
        library_delete(*list);
        *list = joined;
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

}  // namespace spelvane
