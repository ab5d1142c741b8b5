/*
 * Pins down the hash set's lazy behaviour: appends stay raw until a search, hash or diff sorts
 * them and drops duplicates. The diff tests cover empty, equal and mixed sets, and the last test
 * covers the vector that sorts at each insert.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GI/Realtime/Hash128Set.h"

namespace
{
// The second half defaults to zero, so tests that don't care about it can name a key by one
// number.
Hash128 Key(uint64_t first, uint64_t second = 0)
{
    Hash128 key;
    key.u64[0] = first;
    key.u64[1] = second;
    return key;
}

using LightSet = Hash128Set<int32_t>;
using KeySet = Hash128Set<>;

TEST(Hash128Set, KeyOrderComparesTheFirstHalfThenTheSecond)
{
    EXPECT_TRUE(Hash128Less(Key(1, 9), Key(2, 0)));
    EXPECT_FALSE(Hash128Less(Key(2, 0), Key(1, 9)));
    EXPECT_TRUE(Hash128Less(Key(3, 1), Key(3, 2)));
    EXPECT_FALSE(Hash128Less(Key(3, 2), Key(3, 2)));
    // Halves are unsigned: the top bit set is the larger.
    EXPECT_TRUE(Hash128Less(Key(1), Key(0x8000000000000000ull)));
}

TEST(Hash128Set, AKeyAppendedTwiceIsOneEntryAfterTheNextSearch)
{
    KeySet set;
    set.Append({Key(5)});
    set.Append({Key(5)});
    // Append doesn't look for duplicates, so the count is 2 until Find sorts the set and brings it
    // to 1.
    EXPECT_EQ(set.GetCount(), 2u);
    EXPECT_NE(set.Find(Key(5)), nullptr);
    EXPECT_EQ(set.GetCount(), 1u);
}

TEST(Hash128Set, TwoLightEntriesOfOneHashLeaveOne)
{
    LightSet lights;
    lights.Append({Key(7), 100});
    lights.Append({Key(7), 200});
    const LightSet::Entry* found = lights.Find(Key(7));
    ASSERT_NE(found, nullptr);
    // std::sort promises no order among equal keys, so either payload may survive.
    EXPECT_TRUE(found->payload == 100 || found->payload == 200);
    EXPECT_EQ(lights.GetCount(), 1u);
}

TEST(Hash128Set, AMiddleRemovalLeavesTheRestFindable)
{
    LightSet lights;
    for (int i = 0; i < 9; ++i)
        lights.Append({Key(uint64_t(i) * 3 + 1), i});
    ASSERT_NE(lights.Find(Key(1)), nullptr);
    // Keys run 1, 4, 7 up to 25, and 13 belongs to i = 4. Removal moves the last entry, 25, into
    // the gap, which breaks the order; the next search has to sort again before its binary search
    // can work.
    EXPECT_TRUE(lights.Remove(Key(13)));
    EXPECT_FALSE(lights.Remove(Key(13)));
    EXPECT_EQ(lights.Find(Key(13)), nullptr);
    for (int i = 0; i < 9; ++i)
    {
        if (i == 4)
            continue;
        const LightSet::Entry* found = lights.Find(Key(uint64_t(i) * 3 + 1));
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(found->payload, i);
    }
    EXPECT_EQ(lights.GetCount(), 8u);
}

TEST(Hash128Set, ContentHashOfTheEmptySetIsZero)
{
    KeySet empty;
    EXPECT_EQ(empty.GetContentHash(), Hash128{});
}

TEST(Hash128Set, ContentHashFeedsSortedKeysWithRunningSeeds)
{
    KeySet set;
    set.Append({Key(9, 1)});
    set.Append({Key(2, 8)});
    // The seeds start at zero and each call updates them in place, so the second key's hash
    // depends on the first. The keys were appended in the opposite order, which shows that the set
    // sorts before hashing.
    uint64_t s1 = 0, s2 = 0;
    Hash128 first = Key(2, 8), second = Key(9, 1);
    ComputeHash128(&first, 16, s1, s2);
    ComputeHash128(&second, 16, s1, s2);
    EXPECT_EQ(set.GetContentHash(), Key(s1, s2));
    // A change is seen by the next content hash.
    EXPECT_TRUE(set.Remove(Key(2, 8)));
    KeySet rest;
    rest.Append({Key(9, 1)});
    // The removal dropped the cached hash; a stale one would still cover both keys and differ from
    // the fresh set's.
    EXPECT_TRUE(KeySet::ContentEquals(set, rest));
}

TEST(Hash128Set, DiffOfTwoEmptySetsIsNothing)
{
    KeySet current, target;
    std::vector<KeySet::Entry> added, removed;
    EXPECT_EQ(KeySet::Diff(current, target, added, removed), 0);
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(removed.empty());
}

TEST(Hash128Set, DiffOfEmptyAgainstKeysAddsThemAll)
{
    KeySet current, target;
    // Appended from 10 down to 1, yet the additions below come out as 1 to 10, since the diff
    // walks sorted entries.
    for (uint64_t i = 10; i > 0; --i)
        target.Append({Key(i)});
    std::vector<KeySet::Entry> added, removed;
    EXPECT_EQ(KeySet::Diff(current, target, added, removed), 10);
    ASSERT_EQ(added.size(), 10u);
    for (uint64_t i = 0; i < 10; ++i)
        EXPECT_EQ(added[i].key, Key(i + 1));
    EXPECT_TRUE(removed.empty());
}

TEST(Hash128Set, DiffIgnoresOrderAndPayloads)
{
    LightSet current, target;
    for (int i = 0; i < 5; ++i)
    {
        current.Append({Key(uint64_t(i)), i});
        // Key 4 carries payload 100 here and 4 in current; the content hash reads keys only, so
        // the sets count as equal.
        target.Append({Key(uint64_t(4 - i)), 100 + i});
    }
    std::vector<LightSet::Entry> added, removed;
    EXPECT_EQ(LightSet::Diff(current, target, added, removed), 0);
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(removed.empty());
}

TEST(Hash128Set, DiffSplitsChangesIntoAddedTargetsAndRemovedCurrentEntries)
{
    // current {1, 3, 5, 9} against target {2, 3, 4, 5, 10}, with keys on both halves.
    LightSet current;
    KeySet target;
    // Shifting makes some first halves equal: 2 and 3 become (1, 2) and (1, 3), so the second half
    // has to decide.
    for (uint64_t k : {9, 1, 5, 3})
        current.Append({Key(k >> 1, k), int32_t(k * 10)});
    for (uint64_t k : {4, 10, 2, 5, 3})
        target.Append({Key(k >> 1, k)});
    std::vector<KeySet::Entry> added;
    std::vector<LightSet::Entry> removed;
    // The merge walk removes 1, adds 2, matches 3, adds 4, matches 5, removes 9 and adds 10: three
    // added and two removed make 5. Removed entries come from current and keep their payloads.
    EXPECT_EQ(LightSet::Diff(current, target, added, removed), 5);
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(added[0].key, Key(1, 2));
    EXPECT_EQ(added[1].key, Key(2, 4));
    EXPECT_EQ(added[2].key, Key(5, 10));
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0].key, Key(0, 1));
    EXPECT_EQ(removed[0].payload, 10);
    EXPECT_EQ(removed[1].key, Key(4, 9));
    EXPECT_EQ(removed[1].payload, 90);
}

TEST(SortedHash128Vector, InsertKeepsKeyOrderAndNoDuplicates)
{
    SortedHash128Vector keys;
    EXPECT_EQ(keys.Insert(Key(5, 0)), std::make_pair(size_t(0), true));
    EXPECT_EQ(keys.Insert(Key(1, 7)), std::make_pair(size_t(0), true));
    EXPECT_EQ(keys.Insert(Key(1, 3)), std::make_pair(size_t(0), true));
    // Both keys with first half 1 were inserted in front of (5, 0), pushing it from position 0 to
    // 2; the repeat reports that place and inserts nothing.
    EXPECT_EQ(keys.Insert(Key(5, 0)), std::make_pair(size_t(2), false));
    ASSERT_EQ(keys.GetCount(), 3u);
    std::vector<Hash128> inOrder(keys.begin(), keys.end());
    EXPECT_EQ(inOrder, (std::vector<Hash128>{Key(1, 3), Key(1, 7), Key(5, 0)}));
}
} // namespace
