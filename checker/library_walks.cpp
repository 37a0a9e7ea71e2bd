// The walks over a whole tree, which they build first when it is not built yet: the
// pre-order list of its nodes, the reorganisation by rotations between nodes of equal count,
// and the depth histogram. Each keeps a stack of its own, so that a chain of a million words
// is walked like any tree.
#include <algorithm>

#include "heap.h"
#include "library_internal.h"

namespace spelvane {

namespace {

// A stack of tree nodes for the walks, with room for the deepest possible path.
struct Frame {
    LibraryNode* node;
    std::int32_t reach_left;
    std::int32_t stage;
};

Frame* walk_stack(const Library* lib) {
    return static_cast<Frame*>(
        heap_obtain(static_cast<std::size_t>(lib->node_count) * sizeof(Frame)));
}

// The node that takes the subtree's place; the frame index is the depth of its node.
LibraryNode* reorder(LibraryNode* root, Frame* stack) {
    std::int32_t top = 0;
    stack[0] = {root, 0, 0};
    LibraryNode* returned = nullptr;
    std::int32_t returned_reach = 0;
    while (top >= 0) {
        Frame& f = stack[top];
        LibraryNode* const n = f.node;
        if (f.stage == 0) {
            f.stage = 1;
            if (n->left != nullptr) {
                stack[++top] = {n->left, 0, 0};
                continue;
            }
            returned = nullptr;
            returned_reach = top + 1;
        }
        if (f.stage == 1) {
            n->left = returned;
            f.reach_left = returned_reach;
            f.stage = 2;
            if (n->right != nullptr) {
                stack[++top] = {n->right, 0, 0};
                continue;
            }
            returned = nullptr;
            returned_reach = top + 1;
        }
        n->right = returned;
        const std::int32_t reach_left = f.reach_left;
        const std::int32_t reach_right = returned_reach;
        LibraryNode* result = n;
        // The reaches are those from before the pass; the child is tested as it is now.
        if (reach_left < reach_right) {
            LibraryNode* const r = n->right;
            if (r != nullptr && r->count == n->count) {
                n->right = r->left;
                r->left = n;
                result = r;
            }
        } else if (reach_right < reach_left) {
            LibraryNode* const l = n->left;
            if (l != nullptr && l->count == n->count) {
                n->left = l->right;
                l->right = n;
                result = l;
            }
        }
        returned = result;
        returned_reach = std::max(reach_left, reach_right);
        --top;
    }
    return returned;
}

void fill_tree_hist(LibraryNode* root, Frame* stack, std::int32_t* nodes, std::int32_t* sums,
                    std::int32_t limit, std::int32_t* deepest) {
    std::int32_t top = 0;
    stack[0] = {root, 0, 0};
    while (top >= 0) {
        Frame& f = stack[top];
        if (f.stage == 0) {
            f.stage = 1;
            if (f.node->left != nullptr) {
                stack[++top] = {f.node->left, 0, 0};
                continue;
            }
        }
        if (f.stage == 1) {
            const std::int32_t depth = top;
            if (depth < limit) {
                ++nodes[depth];
                sums[depth] = add_counts(sums[depth], f.node->count);
            } else {
                ++nodes[limit];
            }
            if (*deepest < depth) *deepest = depth;
            f.stage = 2;
            if (f.node->right != nullptr) {
                stack[++top] = {f.node->right, 0, 0};
                continue;
            }
        }
        --top;
    }
}

}  // namespace

void fill_nodelist(LibraryNode* root, LibraryNode** list, std::int32_t n) {
    // Pre-order, with the unused tail of the list as the stack of subtrees still to come:
    // the nodes written and the subtrees pending are never more than the nodes in all.
    std::int32_t written = 0;
    std::int32_t top = n;
    if (root != nullptr) list[--top] = root;
    while (top < n) {
        LibraryNode* const node = list[top++];
        list[written++] = node;
        if (node->right != nullptr) list[--top] = node->right;
        if (node->left != nullptr) list[--top] = node->left;
    }
}

LibraryNode* library_reorganize(Library* lib) {
    if (library_build_tree(lib) == 0 || lib->root == nullptr) return lib->root;
    Frame* stack = walk_stack(lib);
    if (stack == nullptr) return lib->root;  // no room to walk: the tree keeps its shape
    lib->root = reorder(lib->root, stack);
    heap_release(stack);
    return lib->root;
}

void library_fill_hist(Library* lib, std::int32_t* nodes, std::int32_t* sums,
                       std::int32_t limit, std::int32_t* deepest) {
    if (library_build_tree(lib) == 0 || lib->root == nullptr) return;
    Frame* stack = walk_stack(lib);
    if (stack == nullptr) return;
    fill_tree_hist(lib->root, stack, nodes, sums, limit, deepest);
    heap_release(stack);
}

}  // namespace spelvane
