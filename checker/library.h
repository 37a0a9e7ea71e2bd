// Word lists in memory: a search tree of words with counts, carved from the list's own block
// heap, with a look-up index beside it; the word list file; the reorganisation of the tree
// and its depth histogram.
#pragma once

#include <cstdint>
#include <cstdio>

#include "heap.h"

namespace spelvane {

struct LibraryNode {
    LibraryNode* left;   // words that compare smaller
    LibraryNode* right;  // words that compare greater
    std::int32_t count;
    char* word;          // NUL-terminated, lies right behind the node
};

struct LibraryIndex;

struct Library {
    Heap* heap;          // holds this record (its first piece) and every node
    LibraryNode* root;   // null while the tree is empty
    std::int32_t node_count;
    // The look-up index beside the tree, private to the word list module; it never changes
    // the shape of the tree.
    LibraryIndex* index;
};

// A new, empty list whose heap has the given block size, or null when memory runs out.
Library* library_create(std::int32_t block_size);
// Releases the list with every node and word; null is ignored.
void library_delete(Library* lib);
// 1 when the word was entered or its count raised (saturating at 2147483647); 0 when memory
// ran out, and then the list is unchanged.
int library_enter_entry(Library* lib, const char* word, std::int32_t count);
// 1 when the word is in the list, else 0.
int library_find_entry(const Library* lib, const char* word);
// The count of the word, or 0 when it is not in the list.
std::int32_t library_count_of(const Library* lib, const char* word);
// Reads a word list file into the list, adding counts of words already present. 1 when
// reading stopped at the end of the list, 0 when a word could not be entered or the stream
// could not be read.
int library_read(Library* lib, std::FILE* stream);
// Like library_read; also sets *stop_line to the line of what ended the reading (a count of 0
// or less, or a Ctrl-Z) when entries follow that were not read, else to 0.
int library_read_noting_stop(Library* lib, std::FILE* stream, std::int64_t* stop_line);
// Writes the list as a word list file, most frequent words first. 1 when written, 0 when
// memory for the sort ran out; then nothing is written.
int library_write(const Library* lib, std::FILE* stream);

// One pass of rotations between nodes of equal count; returns the new root.
LibraryNode* library_reorganize(Library* lib);
// Adds the nodes at each depth below `limit` to nodes[depth] and their counts to sums[depth];
// nodes at depth `limit` or deeper to nodes[limit]; raises *deepest to the greatest depth.
void library_fill_hist(const Library* lib, std::int32_t* nodes, std::int32_t* sums,
                       std::int32_t limit, std::int32_t* deepest);

}  // namespace spelvane
