// List images: a word list as the checker holds it after reading, written once into a file
// that a later run maps into memory and asks at once, without reading a word. An image holds
// the words in the order they were first entered, each with its count, and the hash that
// finds them; a run that needs more than look-ups (the histogram, another list) enters its
// words into an ordinary list, in that order, which gives exactly the list that reading the
// word list files would have given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "library.h"

namespace spelvane {

// An image's first bytes. It begins with a Ctrl-Z, so a run that reads it as a word list file
// finds no word in it.
inline constexpr char image_magic[16] = "\x1aSpelvane image";
// The size of an image's header; the slots follow it.
inline constexpr std::size_t image_header_size = 80;

// The word list file that an image was made from, as it was then: an image that records one
// stands in for that list (the same name with .svi) while the list is still exactly this.
struct ListSource {
    std::uint64_t size;     // bytes
    std::int64_t modified;  // nanoseconds since the epoch
    std::uint64_t hash;     // of all its bytes, library_source_hash
};

struct ListImage;

// What library_image_open found.
enum class ImageOpening {
    not_image,  // no image: the stream stands where it stood
    no_words,   // no image, but a word list file that begins with a Ctrl-Z, which ends it
    image,      // *image is the image
    damaged,    // an image that is cut short, of another version, or inconsistent
};

// Opens the image that the stream begins with. The image lies in memory of its
// own (mapped where the platform allows), independent of the stream, which can be closed.
ImageOpening library_image_open(std::FILE* stream, ListImage** image);
// Releases the image; null is ignored.
void library_image_release(ListImage* image);

// The number of words in the image.
std::uint64_t library_image_words(const ListImage* image);
// 1 when the word is in the image, else 0.
int library_image_find(const ListImage* image, const LibraryKey& k);
// Asks the processor to fetch where the word's search begins; then, a while later, the record
// of the first word in the search whose hash is the key's. Neither changes anything.
void library_image_prefetch(const ListImage* image, const LibraryKey& k);
void library_image_prefetch_word(const ListImage* image, const LibraryKey& k);
// Enters every word of the image into the list with its count, in the image's order. 1, or 0
// when memory ran out or the image's words are inconsistent; words entered before stay.
int library_image_enter(const ListImage* image, Library* lib);

// Writes the list as an image: its words in their order of first entry. 1 when written, 0 when
// memory ran out, the list's tree is built, or the list is too large for an image; then
// nothing is written. The stream's errors are the caller's to test.
// With a source, the image records the one word list file it was made from.
int library_image_write(const Library* lib, std::FILE* stream, const ListSource* source = nullptr);

// 1 and what the open word list file is now (the stream left where it stood), or 0 when it
// is no regular file or cannot be read whole.
int library_list_source(std::FILE* list, ListSource* source);
// The hash of a word list file's bytes that an image records.
std::uint64_t library_source_hash(const unsigned char* bytes, std::size_t size);
// 1 when the image records the open word list file as it is now: its size, the second of its
// last change and the hash of its bytes; the stream stands where it stood.
int library_image_made_from(const ListImage* image, std::FILE* list);

}  // namespace spelvane
