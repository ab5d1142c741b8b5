/*
 * Checks the identifier map through its public calls: insert and update, erase and reinsert, the
 * refused keys and growth under load, and also the identifier generator. Each map test builds its
 * own map, while the generator's counter is shared by the process.
 */
#include "Runtime/GfxDevice/NativeTextureMap.h"

#include <gtest/gtest.h>

namespace
{
TEST(NativeTextureMapTests, SetInsertsThenUpdatesInPlace)
{
    NativeTextureMap map;
    EXPECT_EQ(map.Find(7), nullptr);
    EXPECT_TRUE(map.Set(7, {11, 0x0DE1}));
    ASSERT_NE(map.Find(7), nullptr);
    EXPECT_EQ(map.Find(7)->name, 11u);
    EXPECT_EQ(map.Find(7)->target, 0x0DE1u);

    EXPECT_TRUE(map.Set(7, {12, 0x0DE1}));
    // A size of one shows that the second Set replaced the record and added no entry.
    EXPECT_EQ(map.Size(), 1u);
    EXPECT_EQ(map.Find(7)->name, 12u);
}

TEST(NativeTextureMapTests, EraseForgetsOnlyThatIdentifier)
{
    NativeTextureMap map;
    map.Set(1, {100, 1});
    map.Set(2, {200, 1});
    EXPECT_TRUE(map.Erase(1));
    // The second erase finds nothing and must say so.
    EXPECT_FALSE(map.Erase(1));
    EXPECT_EQ(map.Find(1), nullptr);
    ASSERT_NE(map.Find(2), nullptr);
    EXPECT_EQ(map.Find(2)->name, 200u);
    // An erased identifier can be stored again.
    EXPECT_TRUE(map.Set(1, {101, 1}));
    EXPECT_EQ(map.Find(1)->name, 101u);
}

TEST(NativeTextureMapTests, TheReservedKeysAreRefusedWithoutHarm)
{
    NativeTextureMap map;
    for (TextureID reserved : {NativeTextureMap::kEmptyKey, NativeTextureMap::kDeletedKey})
    {
        SCOPED_TRACE(reserved);
        EXPECT_FALSE(map.Set(reserved, {1, 1}));
        EXPECT_EQ(map.Find(reserved), nullptr);
        EXPECT_FALSE(map.Erase(reserved));
    }
    EXPECT_EQ(map.Size(), 0u);
}

TEST(NativeTextureMapTests, ManyIdentifiersSurviveGrowthAndErasure)
{
    // Spread-out and negative identifiers too: the hash, not the value, places them.
    constexpr int32_t kCount = 5000;
    // The offset of 3 keeps the negative identifiers clear of the reserved -1 and -2: 0 gives -3
    // and 3 gives -6, while 1 gives 98 and 2 gives 195. No two indices share an identifier.
    const auto idOf = [](int32_t i) { return i % 3 == 0 ? -(i + 3) : i * 97 + 1; };
    NativeTextureMap map;
    for (int32_t i = 0; i < kCount; ++i)
        ASSERT_TRUE(map.Set(idOf(i), {uint32_t(i), 1}));
    EXPECT_EQ(map.Size(), size_t(kCount));
    // Even indices cover both signs, so the erased entries lie among positive and negative
    // identifiers alike.
    for (int32_t i = 0; i < kCount; i += 2)
        ASSERT_TRUE(map.Erase(idOf(i)));
    EXPECT_EQ(map.Size(), size_t(kCount / 2));
    for (int32_t i = 0; i < kCount; ++i)
    {
        const NativeTextureRecord* record = map.Find(idOf(i));
        if (i % 2 == 0)
            ASSERT_EQ(record, nullptr) << i;
        else
        {
            ASSERT_NE(record, nullptr) << i;
            ASSERT_EQ(record->name, uint32_t(i));
        }
    }
}

// Compares the identifiers only with zero and each other, as earlier calls in the process may have
// moved the counter.
TEST(NativeTextureMapTests, CreatedIdentifiersArePositiveAndNeverRepeat)
{
    const TextureID first = CreateTextureID();
    const TextureID second = CreateTextureID();
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
}
} // namespace
