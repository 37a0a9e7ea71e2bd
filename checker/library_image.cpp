// List images. The file is a header, the hash's slots and the records:
//
//   header   80 bytes: image_magic, the version (u32), the record unit (u32, 8), the number
//            of words (u64), of slots (u64, a power of two, more than the words) and of
//            record bytes (u64); then the word list file it was made from: 1 when it records
//            one, else 0 (u32), 4 zero bytes, the list's size (u64), its time of last change
//            in nanoseconds (i64) and the hash of its bytes (u64), all zero without a list
//   slots    8 bytes each: the word's hash (u32) and its record's reference (u32), which is
//            1 + the record's offset / 8, or 0 for an empty slot
//   records  in the order the words were first entered: the count (i32), the word, a NUL,
//            zeros up to a multiple of 8
//
// Every number is little-endian. The version names the layout and the hash function, and the
// byte order of the machine that made the image, as the hash reads a word's bytes as numbers
// of that order: an image made by a checker with another hash or layout (version 1 had no
// list), or on a machine of the other byte order, is refused, never asked wrongly.
#include "library_image.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "files.h"
#include "library_internal.h"

namespace spelvane {

namespace {

constexpr std::uint32_t image_version =
    2 | (std::endian::native == std::endian::little ? 0 : 0x10000);
constexpr std::uint32_t record_unit = 8;
constexpr std::size_t header_size = image_header_size;
constexpr std::size_t slot_size = 8;
// No image is larger: its references must fit 32 bits, and a damaged header must not make a
// run ask for more memory than that.
constexpr std::uint64_t largest_slots = std::uint64_t{1} << 31;
constexpr std::uint64_t largest_records = (std::uint64_t{1} << 32) * record_unit - record_unit;

// Little-endian numbers on any machine; on a little-endian one each is a plain load or store.
std::uint32_t load32(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

std::uint64_t load64(const unsigned char* p) {
    return std::uint64_t{load32(p)} | std::uint64_t{load32(p + 4)} << 32;
}

void store32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void store64(unsigned char* p, std::uint64_t v) {
    store32(p, static_cast<std::uint32_t>(v));
    store32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

// The number of slots that the list module's own hash would have for the words: at least 16,
// at most 70 percent full.
std::uint64_t slots_for(std::uint64_t words) {
    std::uint64_t slots = 16;
    while (words * 10 > slots * 7) slots *= 2;
    return slots;
}

std::uint64_t rounded(std::uint64_t n) { return (n + record_unit - 1) / record_unit * record_unit; }

constexpr std::uint64_t prime1 = 0x9e3779b185ebca87u;
constexpr std::uint64_t prime2 = 0xc2b2ae3d27d4eb4fu;
constexpr std::uint64_t prime3 = 0x165667b19e3779f9u;

std::uint64_t round64(std::uint64_t lane, std::uint64_t v) {
    return std::rotl(lane + v * prime2, 31) * prime1;
}

std::uint64_t modified_of(const struct stat& st) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                                      st.st_mtim.tv_nsec);
}

}  // namespace

struct ListImage {
    FileBytes bytes;
    bool has_source;
    ListSource source;
    std::uint64_t words;
    std::uint32_t slot_mask;
    const unsigned char* slots;
    const unsigned char* records;
    std::uint64_t record_bytes;
};

namespace {

// Whether the slots and the records can be asked without a look outside them: every
// reference names the start of a record's count, there are exactly `words` of them (so at
// least one slot is empty and every search ends), and the records end in a NUL (so every
// word does).
bool consistent(const ListImage& image) {
    if (image.record_bytes != 0 && image.records[image.record_bytes - 1] != 0) return false;
    // One pass without a branch on the slots' contents, which the compiler can vectorise: the
    // greatest reference and the number of filled slots.
    std::uint32_t largest = 0;
    std::uint64_t filled = 0;
    for (std::uint64_t i = 0; i <= image.slot_mask; ++i) {
        const std::uint32_t ref = load32(image.slots + i * slot_size + 4);
        largest = std::max(largest, ref);
        filled += ref != 0 ? 1 : 0;
    }
    return largest <= image.record_bytes / record_unit && filled == image.words;
}

}  // namespace

ImageOpening library_image_open(std::FILE* stream, ListImage** image) {
    *image = nullptr;
    unsigned char header[header_size];
    const int first = std::getc(stream);
    if (first != static_cast<unsigned char>(image_magic[0])) {
        if (first != EOF) std::ungetc(first, stream);
        return ImageOpening::not_image;
    }
    header[0] = static_cast<unsigned char>(first);
    const std::size_t magic_rest = sizeof image_magic - 1;
    if (std::fread(header + 1, 1, magic_rest, stream) != magic_rest ||
        std::memcmp(header, image_magic, sizeof image_magic) != 0) {
        return ImageOpening::no_words;
    }
    const std::size_t rest = header_size - sizeof image_magic;
    if (std::fread(header + sizeof image_magic, 1, rest, stream) != rest) {
        return ImageOpening::damaged;
    }
    const std::uint64_t words = load64(header + 24);
    const std::uint64_t slots = load64(header + 32);
    const std::uint64_t record_bytes = load64(header + 40);
    const std::uint32_t has_source = load32(header + 48);
    const ListSource source{load64(header + 56), static_cast<std::int64_t>(load64(header + 64)),
                            load64(header + 72)};
    // Without a list its fields are zero, as written.
    const bool source_sane =
        load32(header + 52) == 0 && (has_source == 1 || (has_source == 0 && source.size == 0 &&
                                                         source.modified == 0 && source.hash == 0));
    const bool sane = source_sane && load32(header + 16) == image_version &&
                      load32(header + 20) == record_unit && slots >= 16 && slots <= largest_slots &&
                      std::has_single_bit(slots) && words < slots &&
                      record_bytes <= largest_records && record_bytes % record_unit == 0 &&
                      (record_bytes == 0) == (words == 0);
    if (!sane) return ImageOpening::damaged;
    const std::uint64_t size = header_size + slots * slot_size + record_bytes;
    if (size > SIZE_MAX) return ImageOpening::damaged;
    auto* const opened = new (std::nothrow) ListImage{};
    if (opened == nullptr) return ImageOpening::damaged;
    if (files_bytes(stream, header, header_size, static_cast<std::size_t>(size), &opened->bytes) ==
        0) {
        delete opened;
        return ImageOpening::damaged;
    }
    opened->has_source = has_source == 1;
    opened->source = source;
    opened->words = words;
    opened->slot_mask = static_cast<std::uint32_t>(slots - 1);
    opened->slots = opened->bytes.data + header_size;
    opened->records = opened->slots + slots * slot_size;
    opened->record_bytes = record_bytes;
    if (std::memcmp(opened->bytes.data, header, header_size) != 0 || !consistent(*opened)) {
        library_image_release(opened);
        return ImageOpening::damaged;
    }
    *image = opened;
    return ImageOpening::image;
}

void library_image_release(ListImage* image) {
    if (image == nullptr) return;
    files_release_bytes(&image->bytes);
    delete image;
}

std::uint64_t library_image_words(const ListImage* image) { return image->words; }

int library_image_find(const ListImage* image, const LibraryKey& k) {
    std::uint32_t i = k.hash & image->slot_mask;
    for (;;) {
        const unsigned char* const slot = image->slots + std::size_t{i} * slot_size;
        const std::uint32_t ref = load32(slot + 4);
        if (ref == 0) return 0;
        if (load32(slot) == k.hash) {
            // The records end in a NUL: the comparison stops there at the latest.
            const auto* stored = reinterpret_cast<const char*>(
                image->records + std::size_t{ref - 1} * record_unit + 4);
            if (std::strncmp(stored, k.word, k.length) == 0 && stored[k.length] == '\0') {
                return 1;
            }
        }
        i = (i + 1) & image->slot_mask;
    }
}

void library_image_prefetch(const ListImage* image, const LibraryKey& k) {
    __builtin_prefetch(image->slots + std::size_t{k.hash & image->slot_mask} * slot_size);
}

void library_image_prefetch_word(const ListImage* image, const LibraryKey& k) {
    for (std::uint32_t i = k.hash & image->slot_mask;; i = (i + 1) & image->slot_mask) {
        const unsigned char* const slot = image->slots + std::size_t{i} * slot_size;
        const std::uint32_t ref = load32(slot + 4);
        if (ref == 0) return;
        if (load32(slot) == k.hash) {
            __builtin_prefetch(image->records + std::size_t{ref - 1} * record_unit);
            return;
        }
    }
}

int library_image_enter(const ListImage* image, Library* lib) {
    const unsigned char* const records = image->records;
    const std::uint64_t end = image->record_bytes;
    if (library_expect(lib, static_cast<std::size_t>(image->words),
                       static_cast<std::size_t>(end)) == 0) {
        return 0;
    }
    std::uint64_t at = 0;
    for (std::uint64_t n = 0; n < image->words; ++n) {
        if (end - at < 5) return 0;
        const auto count = static_cast<std::int32_t>(load32(records + at));
        const auto* word = reinterpret_cast<const char*>(records + at + 4);
        // The last record ends in a NUL, so every word does.
        const std::size_t length = std::strlen(word);
        if (library_enter_key(lib, library_key(word, length), count) == 0) return 0;
        at = rounded(at + 4 + length + 1);
        if (at > end) return 0;
    }
    return at == end ? 1 : 0;
}

int library_image_write(const Library* lib, std::FILE* stream, const ListSource* source) {
    const LibraryIndex* const index = lib->index;
    if (index->tree_built != 0) return 0;
    const auto words = static_cast<std::uint64_t>(lib->node_count);
    const std::uint64_t slots = slots_for(words);
    if (slots > largest_slots) return 0;
    try {
        // The records lie in the list's heap in the order of first entry, so their references
        // sort in that order.
        std::vector<LibrarySlot> entered;
        entered.reserve(static_cast<std::size_t>(words));
        if (index->slots != nullptr) {
            for (std::uint64_t i = 0; i <= index->slot_mask; ++i) {
                if (index->slots[i].ref != 0) entered.push_back(index->slots[i]);
            }
        }
        std::sort(entered.begin(), entered.end(),
                  [](const LibrarySlot& a, const LibrarySlot& b) { return a.ref < b.ref; });
        // The slots first, with every record's place; then the records, one by one.
        std::vector<unsigned char> table(static_cast<std::size_t>(slots * slot_size), 0);
        const auto mask = static_cast<std::uint32_t>(slots - 1);
        const auto text_of = [index](const LibrarySlot& e) {
            return record_text(static_cast<LibraryRecord*>(library_piece(index, e.ref)));
        };
        std::uint64_t record_bytes = 0;
        for (const LibrarySlot& e : entered) {
            const std::uint64_t at = record_bytes;
            record_bytes = rounded(at + 4 + std::strlen(text_of(e)) + 1);
            if (record_bytes > largest_records) return 0;
            std::uint32_t i = e.hash & mask;
            while (load32(table.data() + std::size_t{i} * slot_size + 4) != 0) i = (i + 1) & mask;
            store32(table.data() + std::size_t{i} * slot_size, e.hash);
            store32(table.data() + std::size_t{i} * slot_size + 4,
                    static_cast<std::uint32_t>(at / record_unit + 1));
        }
        unsigned char header[header_size] = {};
        std::memcpy(header, image_magic, sizeof image_magic);
        store32(header + 16, image_version);
        store32(header + 20, record_unit);
        store64(header + 24, words);
        store64(header + 32, slots);
        store64(header + 40, record_bytes);
        if (source != nullptr) {
            store32(header + 48, 1);
            store64(header + 56, source->size);
            store64(header + 64, static_cast<std::uint64_t>(source->modified));
            store64(header + 72, source->hash);
        }
        std::fwrite(header, 1, header_size, stream);
        std::fwrite(table.data(), 1, table.size(), stream);
        constexpr unsigned char zeros[record_unit] = {};
        for (const LibrarySlot& e : entered) {
            const char* const word = text_of(e);
            const std::size_t length = std::strlen(word);
            unsigned char count[4];
            store32(count,
                    static_cast<std::uint32_t>(
                        static_cast<const LibraryRecord*>(library_piece(index, e.ref))->count));
            std::fwrite(count, 1, 4, stream);
            std::fwrite(word, 1, length, stream);
            const std::uint64_t used = 4 + length;
            std::fwrite(zeros, 1, static_cast<std::size_t>(rounded(used + 1) - used), stream);
        }
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

std::uint64_t library_source_hash(const unsigned char* bytes, std::size_t size) {
    // Four lanes, so that the multiplications of one block of 32 bytes overlap; the numbers
    // in the machine's own order, which the version tells apart.
    std::uint64_t a = prime1 + prime2, b = prime2, c = 0, d = 0 - prime1;
    std::size_t at = 0;
    for (; size - at >= 32; at += 32) {
        std::uint64_t v[4];
        std::memcpy(v, bytes + at, sizeof v);
        a = round64(a, v[0]);
        b = round64(b, v[1]);
        c = round64(c, v[2]);
        d = round64(d, v[3]);
    }
    std::uint64_t h =
        std::rotl(a, 1) + std::rotl(b, 7) + std::rotl(c, 12) + std::rotl(d, 18) + size;
    for (; at < size; ++at) h = std::rotl(h ^ (bytes[at] * prime3), 11) * prime1;
    h ^= h >> 33;
    h *= prime2;
    h ^= h >> 29;
    h *= prime3;
    return h ^ (h >> 32);
}

int library_list_source(std::FILE* list, ListSource* source) {
    struct stat st;
    if (::fstat(::fileno(list), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    FileBytes bytes;
    if (files_bytes(list, nullptr, 0, static_cast<std::size_t>(st.st_size), &bytes) == 0) return 0;
    *source = ListSource{static_cast<std::uint64_t>(st.st_size), 0, 0};
    source->modified = static_cast<std::int64_t>(modified_of(st));
    source->hash = library_source_hash(bytes.data, bytes.size);
    files_release_bytes(&bytes);
    return 1;
}

int library_image_made_from(const ListImage* image, std::FILE* list) {
    if (!image->has_source) return 0;
    // The time to the second: an install, a package or an archive keeps no more of it. The
    // hash of the bytes decides between two lists of one size and one second.
    const auto second = [](std::int64_t ns) {
        return ns >= 0 ? ns / 1000000000 : -((-ns + 999999999) / 1000000000);
    };
    struct stat st;
    if (::fstat(::fileno(list), &st) != 0 ||
        static_cast<std::uint64_t>(st.st_size) != image->source.size ||
        second(static_cast<std::int64_t>(modified_of(st))) != second(image->source.modified)) {
        return 0;
    }
    ListSource now;
    return library_list_source(list, &now) == 1 && now.size == image->source.size &&
                   second(now.modified) == second(image->source.modified) &&
                   now.hash == image->source.hash
               ? 1
               : 0;
}

}  // namespace spelvane
