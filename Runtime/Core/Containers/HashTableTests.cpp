#include "Runtime/Core/Containers/HashTable.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <vector>

using IntTable = HashTable<int32_t, int32_t>;

namespace
{
// Keys 0 .. count - 1, each mapped to itself.
void InsertKeys(IntTable& table, int32_t count)
{
    for (int32_t key = 0; key < count; ++key)
        table.Insert(key, key);
}

void EraseKeys(IntTable& table, int32_t count)
{
    for (int32_t key = 0; key < count; ++key)
        table.Erase(key);
}

uint32_t HomeIn32Buckets(int32_t key)
{
    return JenkinsHash32(uint32_t(key)) & 31;
}

// Keys from `first` up whose home buckets in a 32-bucket table differ from each other and from
// those already taken (which they join), so inserting them probes past no bucket.
std::vector<int32_t> KeysWithOwnHomes(size_t count, std::set<uint32_t>& takenHomes, int32_t first = 0)
{
    std::vector<int32_t> keys;
    for (int32_t key = first; keys.size() < count; ++key)
        if (takenHomes.insert(HomeIn32Buckets(key)).second)
            keys.push_back(key);
    return keys;
}
} // namespace

TEST(HashTable, BucketCountIsAPowerOfTwoOfAtLeast32)
{
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 32}, {10, 32}, {32, 32}, {33, 64}, {100, 128}, {131072, 131072}};
    for (auto [requested, expected] : cases)
        EXPECT_EQ(IntTable(kMemBaseObject, requested).BucketCount(), expected) << requested;
}

TEST(HashTable, GrowsWhenAnInsertWouldFillMoreThanHalf)
{
    IntTable table(kMemBaseObject);
    for (int32_t key = 0; key < 16; ++key)
        ASSERT_TRUE(table.Insert(key, key).second);
    EXPECT_EQ(table.BucketCount(), 32u);
    ASSERT_TRUE(table.Insert(16, 16).second);
    EXPECT_EQ(table.BucketCount(), 64u);
    for (int32_t key = 17; key < 1000; ++key)
        table.Insert(key, key);
    EXPECT_EQ(table.BucketCount(), 2048u);
    for (int32_t key = 0; key < 1000; ++key)
        ASSERT_NE(table.Find(key), nullptr) << key;
}

TEST(HashTable, DeletedBucketsCountTowardsGrowthAndAreDroppedByTheRehash)
{
    IntTable table(kMemBaseObject);
    InsertKeys(table, 16);
    EraseKeys(table, 10);
    // 6 live + 10 deleted + 1 exceeds 16: rehashed into the smallest table for 7 live entries.
    table.Insert(100, 100);
    EXPECT_EQ(table.BucketCount(), 32u);
    EXPECT_EQ(table.Size(), 7u);
    for (int32_t key = 10; key < 16; ++key)
        EXPECT_EQ(*table.Find(key), key);
}

TEST(HashTable, AnErasedBucketNoProbeWentPastIsEmptyAgainAndDoesNotCountTowardsGrowth)
{
    IntTable table(kMemBaseObject);
    std::set<uint32_t> homes;
    const std::vector<int32_t> keys = KeysWithOwnHomes(17, homes);
    table.Insert(keys[0], 0);
    table.Erase(keys[0]);
    for (size_t i = 1; i < keys.size(); ++i)
        ASSERT_TRUE(table.Insert(keys[i], int32_t(i)).second);
    // 15 live + 1 would not exceed half of 32; a deleted entry left by the erase would have.
    EXPECT_EQ(table.BucketCount(), 32u);
    EXPECT_EQ(table.Size(), 16u);
    EXPECT_EQ(table.Find(keys[0]), nullptr);
    for (size_t i = 1; i < keys.size(); ++i)
        EXPECT_EQ(*table.Find(keys[i]), int32_t(i));
}

TEST(HashTable, AnErasedBucketAProbeWentPastStaysDeletedSoTheKeyBeyondIsStillFound)
{
    int32_t first = 0;
    int32_t second = 1;
    while (HomeIn32Buckets(second) != HomeIn32Buckets(first))
        ++second;
    IntTable table(kMemBaseObject);
    table.Insert(first, 1);
    table.Insert(second, 2); // probes past the first key's bucket
    ASSERT_TRUE(table.Erase(first));
    ASSERT_NE(table.Find(second), nullptr);
    EXPECT_EQ(*table.Find(second), 2);

    std::set<uint32_t> homes{HomeIn32Buckets(first), (HomeIn32Buckets(first) + 1) & 31};
    const std::vector<int32_t> others = KeysWithOwnHomes(15, homes, second + 1);
    for (size_t i = 0; i + 1 < others.size(); ++i)
        table.Insert(others[i], 0);
    EXPECT_EQ(table.BucketCount(), 32u);
    // 15 live + 1 deleted + 1 exceeds half of 32.
    table.Insert(others.back(), 0);
    EXPECT_EQ(table.BucketCount(), 64u);
    EXPECT_EQ(*table.Find(second), 2);
}

TEST(HashTable, ShrinksOnTheInsertAfterErasesButNeverBelow32Buckets)
{
    IntTable table(kMemBaseObject, 131072);
    for (int32_t key = 0; key < 1000; ++key)
        table.Insert(-12 - 2 * key, key);
    for (int32_t key = 0; key < 1000; ++key)
        ASSERT_TRUE(table.Erase(-12 - 2 * key));
    EXPECT_EQ(table.BucketCount(), 131072u); // erasing alone never rehashes
    table.Insert(5, 5);
    EXPECT_EQ(table.BucketCount(), 32u);
    table.Erase(5);
    table.Insert(6, 6);
    EXPECT_EQ(table.BucketCount(), 32u);
}

TEST(HashTable, ShrinkStopsAtTheFirstSizeWithAFifthLive)
{
    IntTable table(kMemBaseObject, 1024);
    InsertKeys(table, 100);
    EraseKeys(table, 50);
    table.Insert(1000, 1000);
    // 50 live: below a fifth of 1024, 512 and 256, not of 128.
    EXPECT_EQ(table.BucketCount(), 128u);
    EXPECT_EQ(table.Size(), 51u);
}

TEST(HashTable, ReservedKeysAreNeverStored)
{
    IntTable table(kMemBaseObject);
    EXPECT_EQ(table.Insert(-1, 1).first, nullptr);
    EXPECT_EQ(table.Insert(-2, 1).first, nullptr);
    EXPECT_EQ(table.Find(-1), nullptr);
    EXPECT_EQ(table.Find(-2), nullptr);
    EXPECT_FALSE(table.Erase(-1));
    EXPECT_EQ(table.Size(), 0u);
}

TEST(HashTable, InsertKeepsAnExistingEntry)
{
    IntTable table(kMemBaseObject);
    table.Insert(7, 1);
    auto [value, added] = table.Insert(7, 2);
    EXPECT_FALSE(added);
    EXPECT_EQ(*value, 1);
    EXPECT_EQ(table.Size(), 1u);
}

TEST(HashTable, ChurnAgreesWithAnOrderedMap)
{
    IntTable table(kMemBaseObject);
    std::map<int32_t, int32_t> reference;
    uint32_t state = 12345;
    for (int i = 0; i < 20000; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const int32_t key = int32_t(state >> 20) * 2; // keys collide often
        if (state & 0x100)
        {
            const bool added = table.Insert(key, i).second;
            EXPECT_EQ(added, reference.emplace(key, i).second);
        }
        else
        {
            EXPECT_EQ(table.Erase(key), reference.erase(key) == 1);
        }
    }
    ASSERT_EQ(table.Size(), reference.size());
    std::map<int32_t, int32_t> visited;
    for (const auto& bucket : table)
        EXPECT_TRUE(visited.emplace(bucket.key, bucket.value).second);
    EXPECT_EQ(visited, reference);
}

namespace
{
std::vector<int32_t> ListedKeys(const IntTable& table)
{
    std::vector<int32_t> keys;
    for (const auto& bucket : table)
        keys.push_back(bucket.key);
    return keys;
}
} // namespace

// The order in which the map lists its entries depends on where a rehash puts each key: the
// first empty bucket of its path, the keys taken in the old bucket order, before the insert that
// ran it places its own key. So after each grow and shrink, a fresh table of the new size given
// the same keys in that order must list them identically.
TEST(HashTable, ARehashPlacesTheKeysAsInsertsInTheOldBucketOrderWould)
{
    IntTable table(kMemBaseObject);
    std::deque<int32_t> live;
    int32_t next = -12;
    int rehashes = 0;
    // Run-time identifiers in steps of -2: the oldest retired, while the live count first grows
    // (two inserts a step) and then falls (three erases a step), so erased buckets are present.
    for (int step = 0; step < 3000; ++step)
    {
        const bool growing = step < 1500;
        for (int erase = 0; erase < (growing ? 1 : 3) && !live.empty(); ++erase)
        {
            table.Erase(live.front());
            live.pop_front();
        }
        for (int insert = 0; insert < (growing ? 2 : 1); ++insert, next -= 2)
        {
            const std::vector<int32_t> before = ListedKeys(table);
            const uint32_t bucketCount = table.BucketCount();
            ASSERT_TRUE(table.Insert(next, next).second);
            live.push_back(next);
            if (table.BucketCount() == bucketCount)
                continue;
            ++rehashes;
            IntTable expected(kMemBaseObject, table.BucketCount());
            for (int32_t key : before)
                expected.Insert(key, key);
            expected.Insert(next, next);
            ASSERT_EQ(ListedKeys(table), ListedKeys(expected)) << "step " << step << ", " << table.BucketCount() << " buckets";
        }
    }
    EXPECT_GE(rehashes, 10) << "grows and shrinks both ran";
}

// An insert takes the first deleted or empty bucket of its path, and the buckets it passed keep
// a key beyond them findable after they are erased. Homes at the start, in the middle, at the
// last home whose first four buckets are compared at once and past it, where the path wraps.
TEST(HashTable, AnInsertTakesTheFirstFreeBucketOfItsPathWhereverItsHomeIs)
{
    // The smallest table, which no erase shrinks.
    constexpr uint32_t kBuckets = IntTable::kMinimumBucketCount;
    for (const uint32_t home : {0u, 11u, kBuckets - 8, kBuckets - 7, kBuckets - 1})
    {
        std::vector<int32_t> keys;
        for (int32_t key = 0; keys.size() < 4; ++key)
            if ((JenkinsHash32(uint32_t(key)) & (kBuckets - 1)) == home)
                keys.push_back(key);
        IntTable table(kMemBaseObject, kBuckets);
        for (int32_t key : keys)
            ASSERT_TRUE(table.Insert(key, key).second) << home;
        // The first two erased: each was passed by a later insert, so the third and fourth are
        // still found beyond them.
        ASSERT_TRUE(table.Erase(keys[0]));
        ASSERT_TRUE(table.Erase(keys[1]));
        EXPECT_EQ(*table.Find(keys[2]), keys[2]) << home;
        EXPECT_EQ(*table.Find(keys[3]), keys[3]) << home;
        // The next key of that home goes to the first of the two freed buckets, its home; the
        // others stay third and fourth on the path (offsets 3 and 6), and iteration lists
        // buckets in order.
        int32_t next = keys.back() + 1;
        while ((JenkinsHash32(uint32_t(next)) & (kBuckets - 1)) != home)
            ++next;
        ASSERT_TRUE(table.Insert(next, next).second);
        std::map<uint32_t, int32_t> byBucket{
            {home, next}, {(home + 3) & (kBuckets - 1), keys[2]}, {(home + 6) & (kBuckets - 1), keys[3]}};
        std::vector<int32_t> expected;
        for (const auto& [bucket, key] : byBucket)
            expected.push_back(key);
        EXPECT_EQ(ListedKeys(table), expected) << home;
        EXPECT_EQ(table.Size(), 3u);
    }
}
