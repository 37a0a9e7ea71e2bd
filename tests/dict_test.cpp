/*
 * Exercises a map from one byte to another that is kept as a binary search tree: a pair is entered
 * by its key, and a lookup gives the value back, or 0 where nothing was entered. The tests read
 * answers through the lookup and, where the shape matters, walk the nodes from the root. Each test
 * creates its own map and deletes it at the end.
 */
#include "dict.h"

#include <gtest/gtest.h>

using namespace spelvane;

TEST(Dictionary, EmptyMapHasNoEntries) {
    Dictionary* dic = dictionary_create(500);
    for (int c = 0; c < 256; ++c) EXPECT_EQ(dictionary_find_entry(dic, c), 0) << c;
    dictionary_delete(dic);
}

TEST(Dictionary, MapsOneWayAndOnlyTheLowEightBitsCount) {
    Dictionary* dic = dictionary_create(500);
    ASSERT_EQ(dictionary_enter_entry(dic, 142, 132), 1);
    // The key is cut to a byte on entry as well as on lookup: 'A' + 256 is 321, whose low eight
    // bits are 65, so 'A' finds it.
    ASSERT_EQ(dictionary_enter_entry(dic, 'A' + 256, 'a'), 1);
    EXPECT_EQ(dictionary_find_entry(dic, 142), 132);
    EXPECT_EQ(dictionary_find_entry(dic, 132), 0);
    EXPECT_EQ(dictionary_find_entry(dic, 142 + 256), 132);
    EXPECT_EQ(dictionary_find_entry(dic, 'A'), 'a');
    dictionary_delete(dic);
}

TEST(Dictionary, SmallerKeysGoLeftAndGreaterRight) {
    Dictionary* dic = dictionary_create(500);
    dictionary_enter_entry(dic, 200, 1);
    dictionary_enter_entry(dic, 65, 2);
    dictionary_enter_entry(dic, 230, 3);
    ASSERT_NE(dic->root, nullptr);
    EXPECT_EQ(dic->root->key, 200);
    ASSERT_NE(dic->root->left, nullptr);
    EXPECT_EQ(dic->root->left->key, 65);
    ASSERT_NE(dic->root->right, nullptr);
    EXPECT_EQ(dic->root->right->key, 230);
    dictionary_delete(dic);
}

TEST(Dictionary, SecondEntryForAKeyReplacesTheValueInPlace) {
    Dictionary* dic = dictionary_create(500);
    dictionary_enter_entry(dic, 200, 1);
    dictionary_enter_entry(dic, 200, 2);
    EXPECT_EQ(dictionary_find_entry(dic, 200), 2);
    EXPECT_EQ(dic->root->left, nullptr);
    EXPECT_EQ(dic->root->right, nullptr);
    dictionary_delete(dic);
}

TEST(Dictionary, ValueZeroLooksLikeNoEntry) {
    Dictionary* dic = dictionary_create(500);
    // The entry reports success, so the return value here is the one sign that tells a stored 0
    // from a refused entry.
    EXPECT_EQ(dictionary_enter_entry(dic, 'x', 0), 1);
    EXPECT_EQ(dictionary_find_entry(dic, 'x'), 0);
    dictionary_delete(dic);
}

TEST(Dictionary, FailedNodeLeavesTheMapAsItWas) {
    Dictionary* dic = dictionary_create(16);  // the record fills the first block
    dictionary_enter_entry(dic, 10, 11);
    // The failure strikes once: key 20 needs a new node and is refused, and the same entry
    // succeeds when it is tried again below.
    heap_fail_allocation(1);
    EXPECT_EQ(dictionary_enter_entry(dic, 20, 21), 0);
    EXPECT_EQ(dictionary_find_entry(dic, 20), 0);
    EXPECT_EQ(dictionary_find_entry(dic, 10), 11);
    EXPECT_EQ(dictionary_enter_entry(dic, 20, 21), 1);
    EXPECT_EQ(dictionary_find_entry(dic, 20), 21);
    dictionary_delete(dic);
}
