#include "Runtime/Core/Objects/InstanceIDMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
Object* FakeObject(int32_t instanceID)
{
    return reinterpret_cast<Object*>(uintptr_t(uint32_t(instanceID)) * 16 + 16);
}

// Every key of the expected contents is found with its object, and the map lists exactly them.
void ExpectHolds(const InstanceIDMap& map, const std::map<int32_t, Object*>& expected)
{
    for (const auto& [key, object] : expected)
        EXPECT_EQ(map.Find(key), object) << "identifier " << key;
    std::map<int32_t, Object*> listed;
    for (const InstanceIDMap::Bucket& bucket : map)
        EXPECT_TRUE(listed.emplace(bucket.key, bucket.value).second) << "identifier " << bucket.key << " listed twice";
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(map.Size(), uint32_t(expected.size()));
}

// In 32 buckets an identifier's home is half of it, modulo 32: 2, 66 and 130 share home 1, 62,
// 126 and 190 share home 31 (the last bucket, so their run wraps to the first).
struct ErasedFromAChain
{
    std::string name;
    std::vector<int32_t> inserted;
    int32_t erased;
};

class InstanceIDMapErase : public testing::TestWithParam<ErasedFromAChain>
{
};

TEST_P(InstanceIDMapErase, EveryLaterKeyOfTheBrokenChainIsStillFound)
{
    const ErasedFromAChain& chain = GetParam();
    InstanceIDMap map(32);
    std::map<int32_t, Object*> expected;
    for (int32_t key : chain.inserted)
    {
        ASSERT_TRUE(map.Insert(key, FakeObject(key)));
        expected[key] = FakeObject(key);
    }
    ASSERT_TRUE(map.Erase(chain.erased));
    expected.erase(chain.erased);
    EXPECT_EQ(map.Find(chain.erased), nullptr);
    EXPECT_FALSE(map.Erase(chain.erased)) << "erased once only";
    ExpectHolds(map, expected);
    // The freed place is usable again and the others are untouched.
    ASSERT_TRUE(map.Insert(chain.erased, FakeObject(chain.erased)));
    expected[chain.erased] = FakeObject(chain.erased);
    ExpectHolds(map, expected);
    EXPECT_EQ(map.BucketCount(), 32u);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, InstanceIDMapErase,
    testing::Values(ErasedFromAChain{"FirstOfThreeSharingAHome", {2, 66, 130}, 2},
                    ErasedFromAChain{"MiddleOfThreeSharingAHome", {2, 66, 130}, 66},
                    ErasedFromAChain{"LastOfThreeSharingAHome", {2, 66, 130}, 130},
                    // 4's home (2) is taken by 66, so 4 sits one further; erasing 2 moves both back.
                    ErasedFromAChain{"AChainRunningOverTheNextHome", {2, 66, 4}, 2},
                    // 6 is at its home (3) behind the displaced 66: the shift stops before it.
                    ErasedFromAChain{"AKeyAtItsHomeEndsTheShift", {2, 66, 6, 8}, 2},
                    ErasedFromAChain{"AChainWrappingPastTheLastBucket", {62, 126, 190, 2}, 62},
                    ErasedFromAChain{"TheWrappedEndOfAChain", {62, 126, 190, 2}, 126},
                    // Odd identifiers share their even neighbour's home.
                    ErasedFromAChain{"OddAndEvenSharingAHome", {2, 3, 66, 67, 4}, 3},
                    ErasedFromAChain{"ALoneKey", {-12}, -12},
                    ErasedFromAChain{"RunTimeAndPersistentIdentifiers", {-12, -14, 2, 4, -76, 62}, -14}),
    [](const testing::TestParamInfo<ErasedFromAChain>& info) { return info.param.name; });

TEST(InstanceIDMap, ReservedKeysAreNeverStoredOrFound)
{
    InstanceIDMap map(32);
    for (int32_t key : {0, InstanceIDMap::kEmptyKey, InstanceIDMap::kReservedKey})
    {
        EXPECT_FALSE(map.Insert(key, FakeObject(2))) << key;
        EXPECT_EQ(map.Find(key), nullptr) << key;
        EXPECT_FALSE(map.Erase(key)) << key;
    }
    EXPECT_EQ(map.Size(), 0u);
}

TEST(InstanceIDMap, GrowsWhenAnInsertWouldFillMoreThanHalf)
{
    InstanceIDMap map(32);
    std::map<int32_t, Object*> expected;
    for (int32_t key = 2; key <= 32; key += 2)
    {
        ASSERT_TRUE(map.Insert(key, FakeObject(key)));
        expected[key] = FakeObject(key);
    }
    EXPECT_EQ(map.BucketCount(), 32u) << "sixteen live fill exactly half";
    ASSERT_TRUE(map.Insert(34, FakeObject(34)));
    expected[34] = FakeObject(34);
    EXPECT_EQ(map.BucketCount(), 64u);
    ExpectHolds(map, expected);
}

// Random inserts and erases of identifiers that crowd a few homes (odd ones too), with absent
// lookups, agree with an ordered map at every step, through grows and shrinks.
TEST(InstanceIDMap, ChurnAgreesWithAnOrderedMap)
{
    InstanceIDMap map(32);
    std::map<int32_t, Object*> expected;
    std::mt19937 random(160);
    std::uniform_int_distribution<int32_t> keys(-600, 600);
    for (int step = 0; step < 20000; ++step)
    {
        const int32_t key = keys(random);
        const bool reserved = key == 0 || key == InstanceIDMap::kEmptyKey || key == InstanceIDMap::kReservedKey;
        if (random() % 3 != 0)
        {
            const bool added = !reserved && expected.emplace(key, FakeObject(key + step)).second;
            ASSERT_EQ(map.Insert(key, FakeObject(key + step)), added) << "step " << step << " key " << key;
        }
        else
        {
            ASSERT_EQ(map.Erase(key), expected.erase(key) == 1) << "step " << step << " key " << key;
        }
        const int32_t probe = keys(random);
        const auto found = expected.find(probe);
        ASSERT_EQ(map.Find(probe), found != expected.end() ? found->second : nullptr) << "step " << step;
        if (step % 1000 == 0)
            ExpectHolds(map, expected);
    }
    ExpectHolds(map, expected);
    for (auto it = expected.begin(); it != expected.end(); it = expected.erase(it))
        ASSERT_TRUE(map.Erase(it->first));
    EXPECT_EQ(map.Size(), 0u);
    EXPECT_EQ(map.begin(), map.end());
}

// A run of live run-time identifiers may come to lie over the homes of persistent ones: looking
// those up (absent) or adding them still works, and erasing the run leaves them found.
TEST(InstanceIDMap, IdentifiersWhoseHomesLieUnderAnotherRunAreFoundAndAdded)
{
    InstanceIDMap map(64);
    std::map<int32_t, Object*> expected;
    // Run-time identifiers -2 * (32 + k) have homes 31 - k (modulo 64): buckets 0 to 31.
    for (int32_t k = 0; k < 31; ++k)
    {
        const int32_t key = -2 * (33 + k);
        ASSERT_TRUE(map.Insert(key, FakeObject(key)));
        expected[key] = FakeObject(key);
    }
    for (int32_t key = 2; key < 62; key += 4)
        EXPECT_EQ(map.Find(key), nullptr);
    for (int32_t key = 2; key < 62; key += 8)
    {
        ASSERT_TRUE(map.Insert(key, FakeObject(key)));
        expected[key] = FakeObject(key);
    }
    ExpectHolds(map, expected);
    for (int32_t k = 0; k < 31; k += 2)
    {
        ASSERT_TRUE(map.Erase(-2 * (33 + k)));
        expected.erase(-2 * (33 + k));
    }
    ExpectHolds(map, expected);
}
} // namespace
