/*
 * Checks a counted word list through two text forms: the file it writes and the shape of its
 * search tree. Words go in one by one through library_enter_entry or from a temporary stream
 * through library_read, and the outcome is compared with literal text or with Ref, a plain binary
 * search tree fed the same words in the same order. The list's tree is built on demand, so tests
 * that look at lib->root first take a step that builds it. Some tests arm a countdown that makes
 * one later heap allocation fail, and they disarm it before checking what the list still holds.
 */
#include "library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "list_util.h"
#include "test_util.h"

using namespace spelvane;
using namespace std::string_literals;
using test_util::contents_of;
using test_util::file_with;

namespace {

// The tree as text: word(left,right), with empty subtrees left out as "".
std::string shape(const LibraryNode* n) {
    // An empty subtree adds nothing but its comma stays, so a lone child still shows its side: c
    // with only a left child a prints as "c(a,)", with only a right child d as "c(,d)". The
    // recursion goes as deep as the tree, which suits small lists but not the chain of a million
    // words further down.
    if (n == nullptr) return "";
    if (n->left == nullptr && n->right == nullptr) return n->word;
    return std::string(n->word) + "(" + shape(n->left) + "," + shape(n->right) + ")";
}

// The shape of the list's tree, built on demand.
std::string tree_of(Library* lib) {
    // A failed build is only recorded here; the shape of whatever root there is still gets
    // returned, so the caller's comparison shows the difference as well.
    EXPECT_EQ(library_build_tree(lib), 1);
    return shape(lib->root);
}

// Enters the pairs in the order given, which decides the shape of the tree, and adds up the counts
// of repeated words. The caller owns the list and must hand it to library_delete.
Library* library_of(const std::vector<std::pair<std::string, int>>& entries) {
    Library* lib = library_create(500);
    for (const auto& [word, count] : entries) library_enter_entry(lib, word.c_str(), count);
    return lib;
}

using list_util::written;

// The lines of a written list, in any order.
std::multiset<std::string> lines_of(const std::string& text) {
    // A multiset, not a set, so that a line written twice by mistake would not pass for one.
    std::multiset<std::string> lines;
    std::size_t start = 0;
    // Only text closed by a newline counts as a line; anything behind the last newline is dropped.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.insert(text.substr(start, end - start));
    return lines;
}

// A plain search tree, as a reference for the shape the library must give.
struct Ref {
    std::string word;
    int count = 0;
    // Each node owns its children, so the whole reference tree goes away with its root pointer.
    std::unique_ptr<Ref> left, right;
};

// Must render exactly like the LibraryNode version above, since the tests compare the two strings
// directly.
std::string shape(const Ref* n) {
    if (n == nullptr) return "";
    if (!n->left && !n->right) return n->word;
    return n->word + "(" + shape(n->left.get()) + "," + shape(n->right.get()) + ")";
}

// Walks down with a pointer to the owning link rather than to the node. When the walk ends on an
// empty link, that link is where the new node belongs, and an empty tree needs no special case
// because the root is a link too.
void insert(std::unique_ptr<Ref>& root, const std::string& word, int count = 1) {
    std::unique_ptr<Ref>* link = &root;
    while (*link) {
        if (word == (*link)->word) {
            (*link)->count += count;
            return;
        }
        // std::string compares its bytes as unsigned, so "\xe4" sorts after "z". The reference
        // relies on this to agree with the word order expected of the list.
        link = word < (*link)->word ? &(*link)->left : &(*link)->right;
    }
    *link = std::make_unique<Ref>();
    (*link)->word = word;
    (*link)->count = count;
}

// Collects borrowed pointers: they stay valid only while the tree they came from lives and keeps
// its nodes.
void preorder(const Ref* n, std::vector<const Ref*>& out) {
    if (n == nullptr) return;
    out.push_back(n);
    preorder(n->left.get(), out);
    preorder(n->right.get(), out);
}

// The word list file of the plain search tree: most frequent first, equal counts in pre-order,
// the empty word left out.
std::string written(const Ref* root) {
    std::vector<const Ref*> nodes;
    preorder(root, nodes);
    // The sort must be stable: it compares counts alone, and the pre-order among equal counts
    // survives only because equal elements keep their places.
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const Ref* a, const Ref* b) { return a->count > b->count; });
    std::string out;
    for (const Ref* n : nodes) {
        // The empty word is skipped here and not in insert, because it still takes a node in the
        // tree and so affects the shape and the order of the others.
        if (!n->word.empty()) out += n->word + "\t" + std::to_string(n->count) + "\n";
    }
    return out + "end-of-file\t-1\n";
}

}  // namespace

TEST(Library, EmptyListFindsNothingAndWritesTheTerminator) {
    Library* lib = library_create(30000);
    EXPECT_EQ(library_find_entry(lib, "word"), 0);
    EXPECT_EQ(library_find_entry(lib, ""), 0);
    EXPECT_EQ(written(lib), "end-of-file\t-1\n");
    library_delete(lib);
}

TEST(Library, EnteringAWordTwiceAddsItsCounts) {
    Library* lib = library_of({{"word", 1}, {"word", 1}});
    // The second entry must find the first node and add to it, giving one node with count 2.
    EXPECT_EQ(lib->node_count, 1);
    EXPECT_EQ(written(lib), "word\t2\nend-of-file\t-1\n");
    EXPECT_EQ(library_find_entry(lib, "word"), 1);
    // A mere beginning of an entered word is not a match.
    EXPECT_EQ(library_find_entry(lib, "wor"), 0);
    library_delete(lib);
}

TEST(Library, CountsSaturateInsteadOfOverflowing) {
    // 2147483000 + 2000 is 2147485000, above the largest 32-bit value 2147483647, so the sum stays
    // there; the negative pair stops at -2147483648 in the same way.
    Library* lib = library_of({{"w", 2147483000}, {"w", 2000}, {"v", -2147483000}, {"v", -2000}});
    EXPECT_EQ(written(lib), "w\t2147483647\nv\t-2147483648\nend-of-file\t-1\n");
    library_delete(lib);
}

TEST(Library, TreeShapeFollowsTheOrderOfEntry) {
    struct Case { std::vector<std::pair<std::string, int>> entries; std::string shape; };
    // In the last case "A" (65) goes left of "a" (97), and "a\x80" goes right. "a~" then lands
    // left of "a\x80", because 0x7e is below 0x80 when bytes count as unsigned; with signed bytes
    // it would hang on the right.
    const Case cases[] = {
        {{{"c", 1}, {"a", 1}, {"b", 1}}, "c(a(,b),)"},
        {{{"b", 1}, {"a", 1}, {"c", 1}}, "b(a,c)"},
        {{{"a", 1}, {"b", 1}, {"c", 1}}, "a(,b(,c))"},
        {{{"m", 1}, {"", 1}, {"z", 1}}, "m(,z)"},  // the empty word, rendered as ""
        {{{"a", 1}, {"A", 1}, {"a\x80", 1}, {"a~", 1}}, "a(A,a\x80(a~,))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        Library* lib = library_of(c.entries);
        EXPECT_EQ(lib->root, nullptr);  // built only when asked for
        EXPECT_EQ(tree_of(lib), c.shape);
        for (const auto& e : c.entries) EXPECT_EQ(library_find_entry(lib, e.first.c_str()), 1);
        library_delete(lib);
    }
}

TEST(Library, ShapeAndFileAreThoseOfAPlainSearchTreeForAnyOrder) {
    // Random words from a few bytes, some sharing a long beginning (the sort compares eight
    // bytes at a time, up to a depth), with random counts. The file is written once from the
    // order of entry alone and once from the built tree; words entered after the tree is
    // built walk down it.
    std::mt19937 random(7);
    // With zero to four random bytes added, the beginnings of 7, 8 and 10 bytes give words that
    // end shortly before, at and behind an eight-byte step. The empty beginning stands twice, so
    // about a third of the words are short.
    const std::string beginnings[] = {"",         "",           "abzabzab", "abzabzabz\xe4",
                                      "\xe4\xe4\xe4\xe4\xe4\xe4\xe4", std::string(300, 'q')};
    // Takes the generator's raw output modulo a small number, with a fixed seed, so every run sees
    // the same words. The index into the four letters is 0 to 3 and never reaches the literal's
    // closing NUL.
    const auto random_word = [&] {
        std::string w = beginnings[random() % 6];
        const int len = static_cast<int>(random() % 5);
        for (int k = 0; k < len; ++k) w += "abz\xe4"[random() % 4];
        return w;
    };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Rounds alternate between a small and a large block size, so the result must not depend
        // on how the nodes are spread over blocks.
        Library* lib = library_create(round % 2 == 0 ? 500 : 30000);
        std::unique_ptr<Ref> ref;
        std::set<std::string> words;
        // One beginning allows 1 + 4 + 16 + 64 + 256 = 341 words, and there are five different
        // ones, so 3000 entries hold at most 1705 distinct words and must repeat many of them.
        const int n = round < 20 ? 300 : 3000;
        for (int i = 0; i < n; ++i) {
            const std::string w = random_word();
            // Counts of only 1 to 3 leave many words with equal totals, so the pre-order rule is
            // put to work throughout.
            const int count = 1 + static_cast<int>(random() % 3);
            insert(ref, w, count);
            words.insert(w);
            ASSERT_EQ(library_enter_entry(lib, w.c_str(), count), 1);
        }
        // This comparison must come before tree_of, which builds the tree; the same comparison two
        // lines down then covers the built tree.
        EXPECT_EQ(written(lib), written(ref.get()));
        EXPECT_EQ(tree_of(lib), shape(ref.get()));
        EXPECT_EQ(written(lib), written(ref.get()));
        for (int i = 0; i < 50; ++i) {
            // No word of the first batch contains a plus sign, so these words are new to the tree,
            // though they may repeat among themselves.
            const std::string w = random_word() + "+";
            insert(ref, w);
            words.insert(w);
            ASSERT_EQ(library_enter_entry(lib, w.c_str(), 1), 1);
        }
        // Reads lib->root directly instead of calling tree_of: entering the words must itself have
        // kept the built tree up to date, without another build.
        EXPECT_EQ(shape(lib->root), shape(ref.get()));
        EXPECT_EQ(written(lib), written(ref.get()));
        // The set holds the empty word too if it came up, and node_count must include it even
        // though it is never written.
        EXPECT_EQ(lib->node_count, static_cast<std::int32_t>(words.size()));
        for (const std::string& w : words) EXPECT_EQ(library_find_entry(lib, w.c_str()), 1);
        // Five z cannot have been entered: a word without a beginning has at most four random
        // bytes, and the other beginnings start with a different letter.
        EXPECT_EQ(library_find_entry(lib, "zzzzz"), 0);
        library_delete(lib);
    }
}

TEST(Library, ReadingAWordListFile) {
    struct Case { const char* name; std::string text; int result; std::string written; };
    // A word takes the next token as its count only if that token is a whole number; otherwise it
    // counts 1 and the token is the next word. In "ab\0cd\t2\n\0\t2\n" ab is followed by cd and
    // gets 1, cd gets 2, and the final 2 stands where a word is due, so it becomes the word "2".
    // The s suffix keeps the NUL bytes in the string, and "\x1a" "b 2" is split because a hex
    // escape would otherwise swallow the b.
    const Case cases[] = {
        {"written order", "a\t3\nb\t5\nend-of-file\t-1\n", 1, "b\t5\na\t3\nend-of-file\t-1\n"},
        {"stops at count 0", "a\t2\nb\t0\nc\t4\n", 1, "a\t2\nend-of-file\t-1\n"},
        {"stops at a negative count", "a 2 b -7 c 4", 1, "a\t2\nend-of-file\t-1\n"},
        {"empty file", "", 1, "end-of-file\t-1\n"},
        {"only white space", " \n\r\n\t \v\f", 1, "end-of-file\t-1\n"},
        {"no terminator, no last newline", "x\t4\ny\t2", 1, "x\t4\ny\t2\nend-of-file\t-1\n"},
        {"blanks for tabs, one line", "p 1 q 2  r\t3", 1, "r\t3\nq\t2\np\t1\nend-of-file\t-1\n"},
        {"carriage returns", "d\t2\r\ne\t1\r\nend-of-file\t-1\r\n", 1,
         "d\t2\ne\t1\nend-of-file\t-1\n"},
        {"a word without a count counts 1", "alone\nnext\t5\nlast", 1,
         "next\t5\nalone\t1\nlast\t1\nend-of-file\t-1\n"},
        {"a lone sign begins the next word", "w + 3", 1, "+\t3\nw\t1\nend-of-file\t-1\n"},
        {"counts beyond 32 bits are clamped", "big 99999999999999999999", 1,
         "big\t2147483647\nend-of-file\t-1\n"},
        {"Ctrl-Z ends the file", "a 1\n\x1a" "b 2\n", 1, "a\t1\nend-of-file\t-1\n"},
        {"digits that run into letters are a word", "apple\nbanana\n0th\ncherry\n", 1,
         "apple\t1\n0th\t1\nbanana\t1\ncherry\t1\nend-of-file\t-1\n"},
        {"a word after a word of digits gets its count", "a 12b 3 c", 1,
         "12b\t3\na\t1\nc\t1\nend-of-file\t-1\n"},
        {"a sign that is not a number's is a word", "w -x 2 +y", 1,
         "-x\t2\nw\t1\n+y\t1\nend-of-file\t-1\n"},
        {"a NUL byte is white space", "ab\0cd\t2\n\0\t2\n\0\0"s, 1,
         "cd\t2\nab\t1\n2\t1\nend-of-file\t-1\n"},
        {"bytes above 127 belong to the word", "\xe4rger 2", 1, "\xe4rger\t2\nend-of-file\t-1\n"},
        {"the same word twice", "w 2\nw 3", 1, "w\t5\nend-of-file\t-1\n"},
    };
    // Each case starts from a fresh list, so counts cannot carry over from one text to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Library* lib = library_create(30000);
        std::FILE* f = file_with(c.text);
        EXPECT_EQ(library_read(lib, f), c.result);
        std::fclose(f);
        EXPECT_EQ(written(lib), c.written);
        library_delete(lib);
    }
}

TEST(Library, PlainLinesAndOddLinesReadAsWithBlanksForTabs) {
    // A line "word<TAB>count<LF>" is taken straight from the reader's buffer; anything else
    // goes the general way, which reads a blank like a tab. Every case reads the same in both
    // forms: at the start of the file, and behind plain lines that put each of its bytes in
    // turn at the end of the reader's buffer of 65536 bytes.
    const std::string cases[] = {
        "a\t1\nb\t22\n",
        "a\t1\r\nb\t2\r\n",
        "a\t1\rb\t2\n",
        "a\t\nb\t2\n",
        "a\t+3\nb\t007\n",
        "a\t123456789\nb\t1234567890\nc\t4294967297\nd\t99999999999\n",
        "a\t3x\nb\t1\n",
        "a\t2\nb\t0\nc\t1\n",
        "a\t2\nb\t-1\nc\t1\n",
        "a\x01" "b\t2\nc\x1f\t3\n",
        "a\t1\x1a" "b\t2\n",
        "a\x1a\t1\n",
        "a\t1 b\t2\t\n\n\tc\t3\n",
        "a\t4\0b\t5\n"s,
        "abcdefghijklmnopqrstuvwxyz0123456789\t5\nabcdefghijklmno\t6\nabcdefghijklmnop\t7\n",
        "a\t2\na\t3",
    };
    constexpr std::size_t buffer_end = 65536;
    // Packs the result and the written list into one string, so a single comparison covers both;
    // the line where reading stopped comes back through the pointer.
    const auto read = [](const std::string& text, std::int64_t* stop_line) {
        Library* lib = library_create(30000);
        std::FILE* f = file_with(text);
        const int result = library_read_noting_stop(lib, f, stop_line);
        std::fclose(f);
        std::string out = std::to_string(result) + "\n" + written(lib);
        library_delete(lib);
        return out;
    };
    for (const std::string& c : cases) {
        std::string blanks = c;
        std::replace(blanks.begin(), blanks.end(), '\t', ' ');
        // Here before is the number of the case's bytes that still fit in the first bufferful. It
        // runs up to and including c.size(), where the case ends exactly at the buffer's end; 0
        // stands for a case at the start of the file with nothing in front.
        for (std::size_t before = 0; before <= c.size(); ++before) {
            SCOPED_TRACE(testing::Message() << c << " with " << before << " bytes in the buffer");
            std::string filler;
            if (before != 0) {
                // Nine-byte lines behind one of four to twelve bytes end where the case begins.
                const std::size_t lines = (buffer_end - before - 4) / 9;
                // The first line takes up what the nine-byte lines leave over. With before = 1
                // there are 65535 bytes to fill: (65535 - 4) / 9 gives 7281 lines of 65529 bytes,
                // and the remaining 6 bytes become "vvv\t1\n". Subtracting 4 before dividing keeps
                // at least one v, so the first line always has a word.
                filler = std::string(buffer_end - before - 9 * lines - 3, 'v') + "\t1\n";
                for (std::size_t i = 0; i < lines; ++i) {
                    char line[32];  // room for any number, though i stays below 10 000
                    // One letter, five digits, a tab, the count and a newline make nine bytes, the
                    // length the division above relies on.
                    std::snprintf(line, sizeof line, "w%05zu\t1\n", i);
                    filler += line;
                }
                // If the filler were off by a single byte, the case would miss the buffer's edge
                // and the test would still pass without testing it.
                ASSERT_EQ(filler.size(), buffer_end - before);
            }
            // Swapping tabs for blanks keeps every length, so both forms meet the buffer's end at
            // the same byte.
            std::string blank_filler = filler;
            std::replace(blank_filler.begin(), blank_filler.end(), '\t', ' ');
            std::int64_t stop_plain = -1;
            std::int64_t stop_blanks = -1;
            // The two calls may run in either order, as each has its own list, stream and stop
            // variable.
            EXPECT_EQ(read(filler + c, &stop_plain), read(blank_filler + blanks, &stop_blanks));
            EXPECT_EQ(stop_plain, stop_blanks);
        }
    }
}

TEST(Library, AListReadIntoOneLargeBlockIsTheSameList) {
    // A file that needs many blocks of the heap is read into one large block, in which each
    // reference reaches only so far: the words, counts and tree are those of small blocks.
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        text += "wort" + std::string(static_cast<std::size_t>(i % 37), 'x') + std::to_string(i) +
                "\t" + std::to_string(1 + i % 5) + "\n";
    }
    // The loop already gave "wort0" the count 1 (i = 0), so this line must merge into it and not
    // add a node: the number at the end of each word keeps all 3000 apart.
    text += "wort0\t4\nend-of-file\t-1\n";
    std::string lists[2];
    std::string trees[2];
    const std::int32_t block_sizes[2] = {32, 1 << 20};
    for (int k = 0; k < 2; ++k) {
        Library* lib = library_create(block_sizes[k]);
        std::FILE* f = file_with(text);
        EXPECT_EQ(library_read(lib, f), 1);
        std::fclose(f);
        EXPECT_EQ(lib->node_count, 3000);
        if (k == 0) {
            // A block of the requested 32 bytes could never have more than 32 free, so a larger
            // remainder shows that reading chose a bigger block on its own.
            EXPECT_GT(lib->heap->current_block->bytes_free, 32);  // one large block
        }
        lists[k] = written(lib);
        trees[k] = tree_of(lib);
        EXPECT_EQ(library_count_of(lib, "wort0"), 1 + 4);
        library_delete(lib);
    }
    EXPECT_EQ(lists[0], lists[1]);
    EXPECT_EQ(trees[0], trees[1]);
}

TEST(Library, WhereReadingStoppedWhileEntriesFollow) {
    struct Case { const char* name; std::string text; std::int64_t stop_line; std::string written; };
    const Case cases[] = {
        {"to the terminator", "a\t2\nend-of-file\t-1\n\n", 0, "a\t2\nend-of-file\t-1\n"},
        {"to the end", "a\t2\nb", 0, "a\t2\nb\t1\nend-of-file\t-1\n"},
        {"count 0 with more", "apple\nbanana\n0\ncherry\n", 3, "apple\t1\nend-of-file\t-1\n"},
        {"terminator with more", "a 1\nend-of-file -1\nb 2\n", 2, "a\t1\nend-of-file\t-1\n"},
        {"Ctrl-Z at the end", "a 1\nend-of-file -1\n\x1a", 0, "a\t1\nend-of-file\t-1\n"},
        {"Ctrl-Z without a terminator", "a 1\n\x1a\x1a\n", 0, "a\t1\nend-of-file\t-1\n"},
        {"Ctrl-Z with more", "a 1\n\nb\x1a c 2", 3, "a\t1\nb\t1\nend-of-file\t-1\n"},
        {"count 0, Ctrl-Z, more", "a 1\nb 0\x1a c 2", 2, "a\t1\nend-of-file\t-1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Library* lib = library_create(30000);
        std::FILE* f = file_with(c.text);
        // No case expects -1, so a call that left the variable untouched would fail, even where 0
        // is expected.
        std::int64_t stop_line = -1;
        EXPECT_EQ(library_read_noting_stop(lib, f, &stop_line), 1);
        std::fclose(f);
        EXPECT_EQ(stop_line, c.stop_line);
        EXPECT_EQ(written(lib), c.written);
        library_delete(lib);
    }
}

TEST(Library, AWordOrWhiteSpaceOfMoreThanOneMebibyteEndsTheReading) {
    // The limit itself, 1048576 bytes, is still accepted; the beyond round adds one byte and must
    // fail.
    const std::string longest(std::size_t{1} << 20, 'q');
    const std::string nuls(std::size_t{1} << 20, '\0');
    for (const bool beyond : {false, true}) {
        SCOPED_TRACE(beyond);
        Library* lib = library_create(30000);
        std::FILE* f = file_with("a 2\n" + longest + (beyond ? "q" : "") + "\t7\n");
        EXPECT_EQ(library_read(lib, f), beyond ? 0 : 1);
        std::fclose(f);
        // What was entered before the overlong word stays in the list, although the read as a
        // whole reports 0.
        EXPECT_EQ(library_find_entry(lib, "a"), 1);
        // The refused word must not turn up cut to the limit either, which is what finding longest
        // in the beyond round would mean.
        EXPECT_EQ(library_find_entry(lib, longest.c_str()), beyond ? 0 : 1);
        // The run of NUL bytes is white space between the count 2 and the word c; the extra
        // newline takes it to 1048577 bytes. The same list is read into again, also after the
        // failed read.
        f = file_with("b 2" + nuls + (beyond ? "\n" : "") + "c 1");
        EXPECT_EQ(library_read(lib, f), beyond ? 0 : 1);
        std::fclose(f);
        EXPECT_EQ(library_find_entry(lib, "c"), beyond ? 0 : 1);
        library_delete(lib);
    }
}

TEST(Library, TheLineEndOfAPlainLineBelongsToTheStretchOfWhiteSpaceAfterIt) {
    for (const bool beyond : {false, true}) {
        SCOPED_TRACE(beyond);
        Library* lib = library_create(30000);
        // The newline after "b\t2" is the first byte of the run. With 1048575 NUL bytes behind it
        // the run is exactly 1048576 long and passes; one more NUL makes it too long.
        const std::string blanks((std::size_t{1} << 20) - (beyond ? 0 : 1), '\0');
        std::FILE* f = file_with("a\t1\nb\t2\n" + blanks + "c\t3\n");
        EXPECT_EQ(library_read(lib, f), beyond ? 0 : 1);
        std::fclose(f);
        EXPECT_EQ(library_find_entry(lib, "b"), 1);
        EXPECT_EQ(library_find_entry(lib, "c"), beyond ? 0 : 1);
        library_delete(lib);
    }
}

TEST(Library, AnEmptyWordIsNeverWritten) {
    // The empty word has the higher count and would come first if it were written at all.
    Library* lib = library_of({{"", 2}, {"a", 1}});
    EXPECT_EQ(written(lib), "a\t1\nend-of-file\t-1\n");
    library_delete(lib);
}

TEST(Library, LongWordsAreReadWhole) {
    const std::string long_word(5000, 'q');
    const std::string w255(255, 'r');
    Library* lib = library_create(30000);
    std::FILE* f = file_with(long_word + "\t7\n" + w255 + "\t3\n");
    EXPECT_EQ(library_read(lib, f), 1);
    std::fclose(f);
    EXPECT_EQ(written(lib), long_word + "\t7\n" + w255 + "\t3\nend-of-file\t-1\n");
    library_delete(lib);
}

TEST(Library, ReadingASecondFileMergesCounts) {
    Library* lib = library_create(30000);
    // The terminator of the first file ends only that read. The second file has none and mixes
    // tabs with blanks, and its und brings 390 + 10 = 400.
    for (const char* text : {"der\t412\nund\t390\nend-of-file\t-1\n", "und\t10\nals 5\n"}) {
        std::FILE* f = file_with(text);
        EXPECT_EQ(library_read(lib, f), 1);
        std::fclose(f);
    }
    EXPECT_EQ(written(lib), "der\t412\nund\t400\nals\t5\nend-of-file\t-1\n");
    library_delete(lib);
}

TEST(Library, ReadErrorIsNotAnEmptyList) {
    std::FILE* dir = std::fopen(".", "r");  // opens, but cannot be read
    ASSERT_NE(dir, nullptr);
    Library* lib = library_create(30000);
    // An empty file gives 1, so the result 0 is what lets a caller tell an unreadable stream from
    // a list without words.
    EXPECT_EQ(library_read(lib, dir), 0);
    std::fclose(dir);
    library_delete(lib);
}

TEST(Library, MemoryRunningOutLeavesTheListIntact) {
    // Fail each system allocation in turn while a word list is read, until the read gets
    // through before the countdown fires. A read that meets a failure stops with 0 and keeps
    // exactly the words before the one that failed; two words are longer than a slot's key.
    const std::vector<std::string> words = {"alpha", "beta", "gamma", "delta",
                                            "epsilon", "zeta", "a-word-longer-than-a-key",
                                            "eta", "theta", "yet-another-rather-long-word"};
    std::string text;
    for (const std::string& w : words) text += w + " 1\n";
    for (int fail_at = 1;; ++fail_at) {
        SCOPED_TRACE(fail_at);
        // Ends the test with a message instead of looping forever if the countdown fired on every
        // round.
        ASSERT_LT(fail_at, 1000) << "the countdown never stops firing";
        Library* lib = library_create(32);  // every node needs a block of its own
        ASSERT_NE(lib, nullptr);
        std::FILE* f = file_with(text);
        // Armed only after the list and the stream exist, so the countdown starts with the read.
        heap_fail_allocation(fail_at);
        const int result = library_read(lib, f);
        // Has to be asked before the countdown is switched off below, since it decides what the
        // rest of the round expects.
        const bool fired = heap_failure_pending() == 0;
        // Switched off before any check, or a countdown still running could hit the entries and
        // the writer used for checking.
        heap_fail_allocation(0);
        std::fclose(f);
        EXPECT_EQ(result, fired ? 0 : 1);
        // Counts the words found without a gap from the start; the loop after it then requires all
        // later ones to be absent, so the list holds exactly the first kept words.
        std::size_t kept = 0;
        while (kept < words.size() && library_find_entry(lib, words[kept].c_str()) == 1) ++kept;
        for (std::size_t i = kept; i < words.size(); ++i)
            EXPECT_EQ(library_find_entry(lib, words[i].c_str()), 0) << words[i];
        EXPECT_EQ(lib->node_count, static_cast<std::int32_t>(kept));
        // A failure at any allocation must cost at least the last word, and without one all ten
        // must be there.
        EXPECT_EQ(kept == words.size(), !fired);
        // What was entered can be written, and entered and looked up again.
        EXPECT_EQ(library_enter_entry(lib, "omega", 1), 1);
        EXPECT_EQ(library_find_entry(lib, "omega"), 1);
        std::multiset<std::string> expected = {"omega\t1", "end-of-file\t-1"};
        for (std::size_t i = 0; i < kept; ++i) expected.insert(words[i] + "\t1");
        // Compared in any order, as only the set of lines matters here and the terminator is
        // treated as one more line.
        EXPECT_EQ(lines_of(written(lib)), expected);
        library_delete(lib);
        if (!fired) break;
    }
}

TEST(Library, WordsLongerThanTheSlotKeyAreFoundAndMerged) {
    // The sort of the words takes eight bytes at a time: lengths around its steps.
    for (const std::size_t length : {std::size_t{7}, std::size_t{8}, std::size_t{9},
                                     std::size_t{16}, std::size_t{17}, std::size_t{64},
                                     std::size_t{300}}) {
        SCOPED_TRACE(length);
        std::string word;
        for (std::size_t i = 0; i < length; ++i) word += static_cast<char>('a' + i % 26);
        // The three words differ only at the end: for length 8 they have 7, 8 and 9 bytes, so they
        // fall on both sides of an eight-byte step.
        const std::string shorter = word.substr(0, length - 1);
        const std::string longer = word + "x";
        Library* lib = library_create(30000);
        std::FILE* f = file_with(word + "\t2\n" + shorter + "\t1\n" + longer + "\t1\n" + word +
                                 "\t3\n");
        EXPECT_EQ(library_read(lib, f), 1);
        std::fclose(f);
        EXPECT_EQ(lib->node_count, 3);
        for (const std::string& w : {word, shorter, longer})
            EXPECT_EQ(library_find_entry(lib, w.c_str()), 1) << w;
        // This agrees with longer in all but its last byte, so a search that compared only the
        // beginning would find it wrongly.
        EXPECT_EQ(library_find_entry(lib, (word + "y").c_str()), 0);
        EXPECT_EQ(library_enter_entry(lib, longer.c_str(), 4), 1);
        // The word has 2 + 3 = 5 and longer has 1 + 4 = 5. The word was entered first and is the
        // root, so it leads in pre-order.
        EXPECT_EQ(written(lib), word + "\t5\n" + longer + "\t5\n" + shorter +
                                    "\t1\nend-of-file\t-1\n");
        library_delete(lib);
    }
}

TEST(Library, MemoryRunningOutInTheTreeAndTheWriterLeavesTheListIntact) {
    // Every system allocation of building the tree, reorganising it, its histogram and the
    // writer fails in turn, until the countdown no longer fires; each run succeeds or gives
    // its failure, and the list stays whole and usable.
    const std::string text = "alpha 5 beta 4 gamma 3 delta 2 epsilon 1 zeta 1 eta 1 theta 1";
    const std::string all =
        "alpha\t5\nbeta\t4\ngamma\t3\ndelta\t2\nepsilon\t1\neta\t1\nzeta\t1\ntheta\t1\n"
        "end-of-file\t-1\n";
    const std::string reorganized =  // eta rises above epsilon, theta above zeta
        "alpha\t5\nbeta\t4\ngamma\t3\ndelta\t2\neta\t1\nepsilon\t1\ntheta\t1\nzeta\t1\n"
        "end-of-file\t-1\n";
    enum class Step { build, reorganize, histogram, write };
    for (const Step step : {Step::build, Step::reorganize, Step::histogram, Step::write}) {
        for (int fail_at = 1;; ++fail_at) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(step) << " " << fail_at);
            Library* lib = library_create(32);
            ASSERT_NE(lib, nullptr);
            std::FILE* f = file_with(text);
            ASSERT_EQ(library_read(lib, f), 1);
            // The limit is 3, so nodes has one extra slot for depth 3 and below. The eight words
            // fill it as 1, 1, 1 and 5.
            std::int32_t nodes[4] = {}, sums[3] = {}, deepest = 0;
            std::FILE* out = std::tmpfile();
            heap_fail_allocation(fail_at);
            // Stays 1 for the two steps whose outcome is not stored, so the list is checked as
            // whole after them even when an allocation failed.
            int result = 1;
            switch (step) {
                case Step::build: result = library_build_tree(lib); break;
                case Step::reorganize: library_reorganize(lib); break;
                case Step::histogram: library_fill_hist(lib, nodes, sums, 3, &deepest); break;
                case Step::write: result = library_write(lib, out); break;
            }
            const bool fired = heap_failure_pending() == 0;
            heap_fail_allocation(0);
            std::fclose(f);
            if (step == Step::write) {
                // The writer gives either the complete file or nothing; a partly written file
                // would fail here.
                EXPECT_EQ(contents_of(out), result == 1 ? all : "");
            }
            std::fclose(out);
            // A histogram that could not be made leaves the zeros in place; one that was made must
            // account for all eight words.
            if (step == Step::histogram && nodes[0] != 0) {
                EXPECT_EQ(nodes[0] + nodes[1] + nodes[2] + nodes[3], 8);
            }
            const std::string now = written(lib);
            if (result == 1) {
                // A pass that ran out of memory may leave the old order, but nothing between the
                // old and the new one is accepted.
                EXPECT_TRUE(now == all || (step == Step::reorganize && now == reorganized)) << now;
            }
            // Whatever was entered can be looked up and entered again.
            EXPECT_EQ(library_enter_entry(lib, "omega", 1), 1);
            EXPECT_EQ(library_find_entry(lib, "omega"), 1);
            EXPECT_EQ(library_find_entry(lib, "alpha"), 1);
            library_delete(lib);
            if (!fired) {
                EXPECT_GT(fail_at, 1);  // the step allocates at all
                break;
            }
        }
    }
}

TEST(Library, WriteFailsWithoutWritingWhenTheSortArrayCannotBeHad) {
    Library* lib = library_of({{"a", 1}});
    std::FILE* f = std::tmpfile();
    // Makes the very next allocation fail, which must be noticed before a single byte reaches the
    // stream.
    heap_fail_allocation(1);
    EXPECT_EQ(library_write(lib, f), 0);
    heap_fail_allocation(0);
    EXPECT_EQ(contents_of(f), "");
    std::fclose(f);
    library_delete(lib);
}

TEST(Library, EqualCountsAreWrittenInPreOrder) {
    // The tree is m(c(a,),x(p,)), in pre-order m, c, a, x, p. Taking count 2 first gives c, p, and
    // then m, a, x.
    Library* lib = library_of({{"m", 1}, {"c", 2}, {"x", 1}, {"a", 1}, {"p", 2}});
    EXPECT_EQ(written(lib), "c\t2\np\t2\nm\t1\na\t1\nx\t1\nend-of-file\t-1\n");
    library_delete(lib);
}

TEST(Reorganize, OnePassOfRotationsBetweenEqualCounts) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> entries;
        int passes;
        std::string shape;
    };
    // The shapes follow from rotating upwards from the bottom. In the chain a, b, c, d, the word d
    // rises past c, then b, then a, which gives "d(a(,b(,c)),)"; the second pass lifts c past b, a
    // and d. A child with a smaller count stays below, as does one whose sibling subtree is
    // equally high.
    const Case cases[] = {
        {"chain of equal counts, one pass", {{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}}, 1,
         "d(a(,b(,c)),)"},
        {"chain of equal counts, two passes", {{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}}, 2,
         "c(a(,b),d)"},
        {"equal pair above a smaller count", {{"b", 2}, {"c", 2}, {"d", 1}}, 1, "c(b,d)"},
        {"falling counts stay", {{"a", 3}, {"b", 2}, {"c", 1}}, 1, "a(,b(,c))"},
        {"equal heights are never rotated", {{"b", 1}, {"a", 1}, {"c", 1}}, 1, "b(a,c)"},
        {"chain going left", {{"d", 1}, {"c", 1}, {"b", 1}, {"a", 1}}, 1, "a(,d(c(b,),))"},
        {"single word", {{"w", 4}}, 1, "w"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Library* lib = library_of(c.entries);
        for (int i = 0; i < c.passes; ++i) {
            // Works on a list whose tree has not been built yet, and the returned root must be the
            // one stored in the list, since a rotation at the top replaces it.
            LibraryNode* root = library_reorganize(lib);
            EXPECT_EQ(root, lib->root);
        }
        EXPECT_EQ(shape(lib->root), c.shape);
        EXPECT_EQ(lib->node_count, static_cast<std::int32_t>(c.entries.size()));
        for (const auto& e : c.entries) EXPECT_EQ(library_find_entry(lib, e.first.c_str()), 1);
        library_delete(lib);
    }
}

TEST(Reorganize, NewWordsStillFindTheirPlaceAfterwards) {
    Library* lib = library_of({{"b", 1}, {"d", 1}, {"f", 1}, {"h", 1}});
    EXPECT_EQ(shape(library_reorganize(lib)), "h(b(,d(,f)),)");
    std::unique_ptr<Ref> ref;
    // Inserting in the pre-order of the rotated tree makes a plain search tree grow the same
    // shape, so from here on both can take the same new words and be compared.
    insert(ref, "h"), insert(ref, "b"), insert(ref, "d"), insert(ref, "f");
    for (const char* w : {"a", "c", "e", "g", "i"}) {
        library_enter_entry(lib, w, 1);
        insert(ref, w);
    }
    EXPECT_EQ(shape(lib->root), shape(ref.get()));
    library_delete(lib);
}

TEST(Reorganize, EmptyListStaysEmpty) {
    Library* lib = library_create(500);
    EXPECT_EQ(library_reorganize(lib), nullptr);
    // All zero beforehand, so the check below shows that an empty list adds nothing.
    std::int32_t nodes[3] = {}, sums[3] = {}, deepest = 0;
    library_fill_hist(lib, nodes, sums, 2, &deepest);
    EXPECT_EQ(nodes[0] + nodes[1] + nodes[2] + sums[0] + deepest, 0);
    library_delete(lib);
}

TEST(Histogram, NodesAndCountsByDepthWithALimit) {
    Library* lib = library_of({{"a", 4}, {"b", 3}, {"c", 2}, {"d", 1}});
    // With a limit of 2, nodes needs three slots and sums two. The chain has a, b, c, d at depths
    // 0 to 3: c and d share nodes[2], their counts go into no sum, and deepest still reports the
    // true depth 3.
    std::int32_t nodes[3] = {}, sums[2] = {}, deepest = 0;
    library_fill_hist(lib, nodes, sums, 2, &deepest);
    EXPECT_EQ((std::vector<std::int32_t>{nodes[0], nodes[1], nodes[2]}),
              (std::vector<std::int32_t>{1, 1, 2}));
    EXPECT_EQ((std::vector<std::int32_t>{sums[0], sums[1]}), (std::vector<std::int32_t>{4, 3}));
    EXPECT_EQ(deepest, 3);
    library_delete(lib);
}

TEST(Histogram, BushyTree) {
    Library* lib = library_of({{"m", 5}, {"f", 2}, {"t", 3}, {"a", 1}, {"z", 7}});
    std::int32_t nodes[11] = {}, sums[10] = {}, deepest = 0;
    library_fill_hist(lib, nodes, sums, 10, &deepest);
    EXPECT_EQ(deepest, 2);
    // By depth the tree holds m, then f and t, then a and z, so the sums are 5, 2 + 3 = 5 and 1 +
    // 7 = 8.
    EXPECT_EQ((std::vector<std::int32_t>(nodes, nodes + 4)), (std::vector<std::int32_t>{1, 2, 2, 0}));
    EXPECT_EQ((std::vector<std::int32_t>(sums, sums + 3)), (std::vector<std::int32_t>{5, 5, 8}));
    library_delete(lib);
}

TEST(Library, ChainOfOneMillionWords) {
    // Ascending words with equal counts make a chain as deep as the list is long; every walk
    // must cope with it.
    constexpr int n = 1000000;
    Library* lib = library_create(30000);
    char word[16];
    for (int i = 0; i < n; ++i) {
        std::snprintf(word, sizeof word, "w%07d", i);
        ASSERT_EQ(library_enter_entry(lib, word, 1), 1);
    }
    EXPECT_EQ(library_find_entry(lib, "w0999999"), 1);
    EXPECT_EQ(library_find_entry(lib, "w1000000"), 0);

    std::vector<std::int32_t> nodes(251), sums(250);
    std::int32_t deepest = 0;
    library_fill_hist(lib, nodes.data(), sums.data(), 250, &deepest);
    EXPECT_EQ(deepest, n - 1);
    // Depths 250 to 999999 all fall into the last slot, which makes 999750 words.
    EXPECT_EQ(nodes[250], n - 250);

    // One pass lifts the last word to the root and leaves the rest a chain below it.
    library_reorganize(lib);
    EXPECT_STREQ(lib->root->word, "w0999999");
    ASSERT_NE(lib->root->left, nullptr);
    EXPECT_STREQ(lib->root->left->word, "w0000000");
    EXPECT_EQ(lib->root->right, nullptr);
    EXPECT_STREQ(lib->root->left->right->word, "w0000001");
    // Cleared so that the next check shows what the second call wrote; the depth is the same as
    // before, because the new root has the other 999999 words in a chain below it.
    deepest = 0;
    std::fill(nodes.begin(), nodes.end(), 0);
    library_fill_hist(lib, nodes.data(), sums.data(), 250, &deepest);
    EXPECT_EQ(deepest, n - 1);

    std::FILE* f = std::tmpfile();
    ASSERT_EQ(library_write(lib, f), 1);
    // A stream that was just written must be repositioned before it can be read. Two lines are
    // enough to show the new root and the word below it.
    std::rewind(f);
    char line[32];
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "w0999999\t1\n");  // pre-order: the root first
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "w0000000\t1\n");
    std::fclose(f);
    library_delete(lib);
}

TEST(Library, WordsThatShareTheirFirstEightBytesAreWrittenInPreOrder) {
    // Equal counts keep the pre-order of the tree that the order of entry grows, also where
    // the words agree in a whole key's worth of bytes or more (the sort goes on behind it).
    struct Case {
        std::vector<std::string> entered;
        std::string file;
    };
    // The first word entered is the root and leads the file. In the third case "abcdefgh" goes
    // left of "abcdefghm", and "abcdefgha" goes right of "abcdefgh", so both come before
    // "abcdefghmm".
    const Case cases[] = {
        {{"abcdefghm", "abcdefghz", "abcdefgha"},
         "abcdefghm\t1\nabcdefgha\t1\nabcdefghz\t1\nend-of-file\t-1\n"},
        {{"abcdefgm", "abcdefgz", "abcdefga"},  // seven bytes alike, the eighth differs
         "abcdefgm\t1\nabcdefga\t1\nabcdefgz\t1\nend-of-file\t-1\n"},
        {{"abcdefghm", "abcdefgh", "abcdefghmm", "abcdefgha"},  // one word ends at the key
         "abcdefghm\t1\nabcdefgh\t1\nabcdefgha\t1\nabcdefghmm\t1\nend-of-file\t-1\n"},
        {{"abcdefghijklmnopm", "abcdefghijklmnopz", "abcdefghijklmnopa"},
         "abcdefghijklmnopm\t1\nabcdefghijklmnopa\t1\nabcdefghijklmnopz\t1\nend-of-file\t-1\n"},
        {{"abcdefghz", "abcdefgi", "abcdefgha"},  // two alike, a greater word entered between
         "abcdefghz\t1\nabcdefgha\t1\nabcdefgi\t1\nend-of-file\t-1\n"},
        {{"abcdefgh\xe4", "abcdefghz", "abcdefghA"},  // bytes compare as unsigned
         "abcdefgh\xe4\t1\nabcdefghz\t1\nabcdefghA\t1\nend-of-file\t-1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered.front());
        std::vector<std::pair<std::string, int>> entries;
        for (const std::string& w : c.entered) entries.emplace_back(w, 1);
        Library* lib = library_of(entries);
        EXPECT_EQ(written(lib), c.file);
        library_delete(lib);
    }
    // Many such words, in an order far from sorted, at every depth around one and two keys.
    for (const std::size_t shared : {7u, 8u, 9u, 15u, 16u, 17u}) {
        SCOPED_TRACE(shared);
        const std::string beginning = std::string(shared, 'q');
        Library* lib = library_create(500);
        std::unique_ptr<Ref> ref;
        // Holds each letter once, so the 26 words differ. Going through a std::string instead of
        // the bare literal leaves out the closing NUL.
        for (const char last : std::string("mdtaqgwbkzxeshnvpcyfjolrui")) {
            // Words ending in a to l get one more byte, so lengths are mixed: with 7 shared bytes
            // some words end at the eighth and others go one beyond.
            const std::string w = beginning + last + (last < 'm' ? "x" : "");
            insert(ref, w);
            ASSERT_EQ(library_enter_entry(lib, w.c_str(), 1), 1);
        }
        EXPECT_EQ(written(lib), written(ref.get()));
        library_delete(lib);
    }
    // Pairs of words that agree in their first eight bytes, the greater one entered first,
    // and between them a word that follows both in word order, of eight bytes of its own.
    Library* lib = library_create(500);
    std::unique_ptr<Ref> ref;
    // For k = 'a' the words are seven p followed by "az", "b" and "aa". The first and last agree
    // in eight bytes, and the second sorts behind both. Stepping by two keeps k + 1 from being the
    // next round's k.
    for (char k = 'a'; k < 'z'; k += 2) {
        const std::string beginning(7, 'p');
        for (const std::string& w :
             {beginning + k + "z", beginning + static_cast<char>(k + 1), beginning + k + "a"}) {
            insert(ref, w);
            ASSERT_EQ(library_enter_entry(lib, w.c_str(), 1), 1);
        }
    }
    EXPECT_EQ(written(lib), written(ref.get()));
    library_delete(lib);
}
