#include "library_image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "list_util.h"
#include "test_util.h"

using namespace spelvane;
using test_util::contents_of;
using test_util::file_with;

namespace {

Library* read_list(const std::string& text) {
    Library* lib = library_create(500);
    std::FILE* f = file_with(text);
    EXPECT_EQ(library_read(lib, f), 1);
    std::fclose(f);
    return lib;
}

std::string image_of(const Library* lib) {
    return list_util::written_with([lib](std::FILE* f) { return library_image_write(lib, f); });
}

using list_util::written;

// The image that the bytes make, opened from a file; null with what the opening said.
ListImage* open_bytes(const std::string& bytes, ImageOpening* said) {
    std::FILE* f = file_with(bytes);
    ListImage* image = nullptr;
    *said = library_image_open(f, &image);
    std::fclose(f);
    return image;
}

int find(const ListImage* image, const std::string& word) {
    return library_image_find(image, library_key(word.data(), word.size()));
}

std::string shape(const LibraryNode* n) {
    if (n == nullptr) return "";
    return std::string(n->word) + "(" + shape(n->left) + "," + shape(n->right) + ")";
}

}  // namespace

// The image answers every look-up as the list it was made from, and entering it gives that
// list back: the same words, counts and order of entry (so the same tree and the same file).
TEST(ListImage, AnswersAndEntersAsTheListItWasMadeFrom) {
    std::string many;
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i) {
        std::string word;
        const int length = 1 + static_cast<int>(random() % 40);
        for (int j = 0; j < length; ++j) word += static_cast<char>('a' + random() % 26);
        many += word + "\t" + std::to_string(1 + random() % 50) + "\n";
    }
    const std::vector<std::string> lists = {
        "",
        "the\t9\n",
        "the\t9\nfox\t3\ndog\t3\nthe\t2\nend-of-file\t-1\n",
        "a\nbb\nccc\ndddd\neeeee\nffffffff\nggggggggg\n" + std::string(300, 'x') + "\t4\n",
        "\xc3\xa4rger\t2\nstra\xc3\x9f"
        "e\t1\n",
        many,
    };
    for (const std::string& text : lists) {
        SCOPED_TRACE(text.substr(0, 60));
        Library* lib = read_list(text);
        const std::string bytes = image_of(lib);
        ImageOpening said{};
        ListImage* image = open_bytes(bytes, &said);
        ASSERT_EQ(said, ImageOpening::image);
        EXPECT_EQ(library_image_words(image), static_cast<std::uint64_t>(lib->node_count));
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos;
             start = end + 1) {
            const std::string line = text.substr(start, end - start);
            const std::string word = line.substr(0, line.find('\t'));
            if (word == "end-of-file") continue;
            EXPECT_EQ(find(image, word), 1) << word;
            EXPECT_EQ(find(image, word + "s"), library_find_entry(lib, (word + "s").c_str()));
            EXPECT_EQ(find(image, word.substr(1)), library_find_entry(lib, word.substr(1).c_str()));
        }
        EXPECT_EQ(find(image, "end-of-file"), 0);
        EXPECT_EQ(find(image, "The"), 0);

        Library* again = library_create(500);
        ASSERT_EQ(library_image_enter(image, again), 1);
        EXPECT_EQ(written(again), written(lib));
        ASSERT_EQ(library_build_tree(lib), 1);
        ASSERT_EQ(library_build_tree(again), 1);
        EXPECT_EQ(shape(again->root), shape(lib->root));
        library_image_release(image);
        library_delete(again);
        library_delete(lib);
    }
}

// Streams that are no image are left as they were, or, when they begin with the Ctrl-Z that
// ends a word list file, are told to hold no word.
TEST(ListImage, StreamsThatAreNoImage) {
    struct Case {
        std::string bytes;
        ImageOpening said;
    };
    const Case cases[] = {
        {"", ImageOpening::not_image},
        {"word\t3\nend-of-file\t-1\n", ImageOpening::not_image},
        {"\x1a", ImageOpening::no_words},
        {"\x1aSpelvane imag", ImageOpening::no_words},
        {"\x1aSpelvane imagE" + std::string(100, '\0'), ImageOpening::no_words},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 16));
        std::FILE* f = file_with(c.bytes);
        ListImage* image = nullptr;
        EXPECT_EQ(library_image_open(f, &image), c.said);
        EXPECT_EQ(image, nullptr);
        if (c.said == ImageOpening::not_image) {
            Library* lib = library_create(500);
            EXPECT_EQ(library_read(lib, f), 1);
            EXPECT_EQ(lib->node_count, c.bytes.empty() ? 0 : 1);
            library_delete(lib);
        }
        std::fclose(f);
    }
}

// A damaged image is refused as a whole, never asked: cut anywhere, lengthened, another
// version, a header that does not add up, a reference outside the records, a record that
// does not end, a slot more or less than the words.
TEST(ListImage, DamagedImagesAreRefused) {
    Library* lib = read_list("the\t9\nfox\t3\ndog\t3\n");
    const std::string good = image_of(lib);
    library_delete(lib);
    constexpr std::size_t head = image_header_size;
    ASSERT_EQ(good.size(), head + 16 * 8 + 3 * 8);
    const auto set32 = [&good](std::size_t at, std::uint32_t v) {
        std::string b = good;
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    // The slots that are filled, and one that is empty.
    std::vector<std::size_t> filled;
    std::size_t empty = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        std::uint32_t ref = 0;
        std::memcpy(&ref, good.data() + head + i * 8 + 4, 4);
        if (ref != 0)
            filled.push_back(head + i * 8 + 4);
        else
            empty = head + i * 8 + 4;
    }
    ASSERT_EQ(filled.size(), 3u);
    std::vector<std::string> damaged;
    for (const std::size_t cut : {std::size_t{16}, std::size_t{40}, std::size_t{64}, head,
                                  std::size_t{100}, good.size() - 1}) {
        damaged.push_back(good.substr(0, cut));
    }
    damaged.push_back(good + '\0');
    damaged.push_back(set32(16, 1));         // the version before, without a list
    damaged.push_back(set32(16, 3));         // a later version
    damaged.push_back(set32(20, 4));         // record unit
    damaged.push_back(set32(24, 16));        // as many words as slots
    damaged.push_back(set32(24, 4));         // more words than filled slots
    damaged.push_back(set32(32, 24));        // slots not a power of two
    damaged.push_back(set32(40, 44));        // records not whole units
    damaged.push_back(set32(48, 2));         // neither a list nor none
    damaged.push_back(set32(52, 1));         // the zeros after it
    damaged.push_back(set32(60, 1));         // a list's size where no list is recorded
    damaged.push_back(set32(filled[0], 7));  // a reference beyond the records
    damaged.push_back(set32(filled[0], 0));  // a word's slot emptied
    damaged.push_back(set32(empty, 1));      // a slot more
    std::string unended = good;
    unended.back() = 'x';  // the last record does not end
    damaged.push_back(unended);
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        ImageOpening said{};
        ListImage* image = open_bytes(bytes, &said);
        EXPECT_EQ(said, ImageOpening::damaged);
        EXPECT_EQ(image, nullptr);
    }
}

// Records that are in place but do not follow one another as written cannot be entered; what
// can be asked still answers.
TEST(ListImage, RecordsOutOfStepAreNotEntered) {
    Library* lib = read_list("the\t9\nfox\t3\n");
    std::string bytes = image_of(lib);
    library_delete(lib);
    // "the" has a record of 8 bytes; a longer word in its place overruns the next record.
    const std::size_t records = image_header_size + 16 * 8;
    ASSERT_EQ(bytes.substr(records + 4, 4), std::string("the\0", 4));
    bytes.replace(records + 4, 4, "thex");
    ImageOpening said{};
    ListImage* image = open_bytes(bytes, &said);
    ASSERT_EQ(said, ImageOpening::image);
    EXPECT_EQ(find(image, "fox"), 1);
    Library* again = library_create(500);
    EXPECT_EQ(library_image_enter(image, again), 0);
    library_delete(again);
    library_image_release(image);
}

// An image read through a pipe, which cannot be mapped, is the same image.
TEST(ListImage, ImageThroughAPipe) {
    Library* lib = read_list("the\t9\nfox\t3\ndog\t3\n");
    const std::string bytes = image_of(lib);
    library_delete(lib);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(ends[1]);
    std::FILE* f = ::fdopen(ends[0], "rb");
    ListImage* image = nullptr;
    ASSERT_EQ(library_image_open(f, &image), ImageOpening::image);
    std::fclose(f);
    EXPECT_EQ(find(image, "dog"), 1);
    EXPECT_EQ(find(image, "cat"), 0);
    library_image_release(image);
}

// The image keeps the order of entry, which the tree no longer shows: a list whose tree is
// built gives no image.
TEST(ListImage, NoImageOfAListWhoseTreeIsBuilt) {
    Library* lib = read_list("the\t9\nfox\t3\n");
    ASSERT_EQ(library_build_tree(lib), 1);
    std::FILE* f = std::tmpfile();
    EXPECT_EQ(library_image_write(lib, f), 0);
    EXPECT_EQ(contents_of(f), "");
    std::fclose(f);
    library_delete(lib);
}

// An image as full as its header allows, 15 words in 16 slots, laid out here as the writer
// would: every word is found, and the search for any other ends at the one empty slot. Filled
// to the last slot, with a header that says so, it is refused: no search there would end. The
// writer leaves room in the slots of a small list of any size.
TEST(ListImage, ADenseImageAnswersAndAFullOneIsRefused) {
    const auto image_with = [](const std::vector<std::string>& words, std::uint64_t count) {
        std::string slots(16 * 8, '\0');
        std::string records;
        for (const std::string& w : words) {
            const std::uint32_t hash = library_key(w.data(), w.size()).hash;
            const auto ref = static_cast<std::uint32_t>(records.size() / 8 + 1);
            std::uint32_t i = hash & 15;
            for (std::uint32_t taken = 1; taken != 0; i = (i + 1) & 15)
                std::memcpy(&taken, slots.data() + i * 8 + 4, 4);
            i = (i + 15) & 15;
            std::memcpy(slots.data() + i * 8, &hash, 4);
            std::memcpy(slots.data() + i * 8 + 4, &ref, 4);
            const std::int32_t one = 1;
            records.append(reinterpret_cast<const char*>(&one), 4);
            records += w;
            records.append(8 - (4 + w.size()) % 8, '\0');
        }
        std::string header(image_header_size, '\0');
        std::memcpy(header.data(), image_magic, sizeof image_magic);
        const std::uint32_t version = 2;
        const std::uint32_t unit = 8;
        const std::uint64_t numbers[] = {count, 16, records.size()};
        std::memcpy(header.data() + 16, &version, 4);
        std::memcpy(header.data() + 20, &unit, 4);
        std::memcpy(header.data() + 24, numbers, sizeof numbers);
        return header + slots + records;
    };
    std::vector<std::string> words;
    for (int i = 0; i < 16; ++i) words.push_back("word" + std::to_string(i));
    const std::vector<std::string> dense(words.begin(), words.end() - 1);
    ImageOpening said{};
    ListImage* image = open_bytes(image_with(dense, 15), &said);
    ASSERT_EQ(said, ImageOpening::image);
    for (const std::string& w : dense) EXPECT_EQ(find(image, w), 1) << w;
    for (int i = 15; i < 200; ++i) EXPECT_EQ(find(image, "word" + std::to_string(i)), 0) << i;
    library_image_release(image);

    image = open_bytes(image_with(words, 16), &said);
    EXPECT_EQ(said, ImageOpening::damaged);
    EXPECT_EQ(image, nullptr);
    library_image_release(image);

    for (std::size_t n = 1; n <= 40; ++n) {
        SCOPED_TRACE(n);
        Library* lib = library_create(500);
        for (std::size_t i = 0; i < n; ++i) {
            library_enter_entry(lib, ("word" + std::to_string(i)).c_str(), 1);
        }
        image = open_bytes(image_of(lib), &said);
        library_delete(lib);
        ASSERT_EQ(said, ImageOpening::image);
        EXPECT_EQ(library_image_words(image), n);
        EXPECT_EQ(find(image, "word" + std::to_string(n - 1)), 1);
        EXPECT_EQ(find(image, "word" + std::to_string(n)), 0);
        library_image_release(image);
    }
}
