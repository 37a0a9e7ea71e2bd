// Word lists in memory: a search tree of words with counts, carved from the list's own block
// heap and built when something needs its shape, with a look-up index beside it; the word
// list file; the reorganisation of the tree and its depth histogram.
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
    Heap* heap;          // holds this record (its first piece), every word and every node
    LibraryNode* root;   // null while the tree is empty or not built (library_build_tree)
    std::int32_t node_count;
    // The look-up index, private to the word list module: it finds every word by hash and
    // keeps the order of entry, from which the tree is built with exactly the shape that
    // entering the words one by one gives.
    LibraryIndex* index;
};

// A new, empty list whose heap has the given block size, or null when memory runs out.
Library* library_create(std::int32_t block_size);
// Releases the list with every node and word; null is ignored.
void library_delete(Library* lib);
// 1 when the word was entered or its count raised (saturating at 2147483647); 0 when memory
// ran out, and then the list is unchanged. Once the tree is built, a new word walks down it
// to its place.
int library_enter_entry(Library* lib, const char* word, std::int32_t count);
// 1 when the word is in the list, else 0.
int library_find_entry(const Library* lib, const char* word);
// The count of the word, or 0 when it is not in the list.
std::int32_t library_count_of(const Library* lib, const char* word);

// A word as the look-up sees it: the word (its first `length` bytes; it need not end there),
// its length and its hash; made once, it serves look-ups in several lists.
struct LibraryKey {
    const char* word;
    std::size_t length;
    std::uint32_t hash;
};

LibraryKey library_key(const char* word, std::size_t length);
// library_find_entry and library_count_of for a word whose key is made.
int library_find_key(const Library* lib, const LibraryKey& k);
std::int32_t library_count_key(const Library* lib, const LibraryKey& k);
// library_enter_entry for a word whose key is made.
int library_enter_key(Library* lib, const LibraryKey& k, std::int32_t count);
// Asks the processor to fetch where the word's search begins, so that several words can wait
// for memory at once; changes nothing.
void library_prefetch(const Library* lib, const LibraryKey& k);
// The same for the record of the first word in the search whose hash is the key's: called a
// while after library_prefetch, when the slots have come.
void library_prefetch_word(const Library* lib, const LibraryKey& k);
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

// Builds the tree, if it is not built yet, in the shape that entering the words one by one
// in their order of first entry gives; then `root` is valid. 1 when the tree exists, 0 when
// memory ran out (the list is unchanged and still works; the tree is not built).
int library_build_tree(Library* lib);

// One pass of rotations between nodes of equal count (building the tree first); returns the
// new root. When memory for the tree or the walk runs out, the tree keeps its shape.
LibraryNode* library_reorganize(Library* lib);
// Adds the nodes at each depth below `limit` to nodes[depth] and their counts to sums[depth];
// nodes at depth `limit` or deeper to nodes[limit]; raises *deepest to the greatest depth.
// Builds the tree first; when memory runs out, nothing is added.
void library_fill_hist(Library* lib, std::int32_t* nodes, std::int32_t* sums,
                       std::int32_t limit, std::int32_t* deepest);

}  // namespace spelvane
