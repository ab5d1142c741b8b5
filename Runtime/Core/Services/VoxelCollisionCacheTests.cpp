/*
 * Tests the key calculation on its own first, then the cache through Store and Lookup. CellKey
 * rebuilds the expected key from plain cell coordinates, so the tests can name the cell a position
 * should fall into. Most of them travel along +x, whose direction code 0 leaves that key
 * unchanged.
 */
#include "Runtime/Core/Services/VoxelCollisionCache.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Hashing/HashFunctions.h"

namespace
{
const float kPlusX[3] = {1, 0, 0};
const float kResult[4] = {1, 2, 3, 4};

// The hash before any direction code is mixed in, which equals the full key for code 0.
uint64_t CellKey(int32_t x, int32_t y, int32_t z)
{
    const int32_t cell[3] = {x, y, z};
    return MurmurHash64A(cell, 12, kVoxelCacheSeed);
}

TEST(VoxelCollisionCache, EmptyKeyIsTheKeyOfTheLastCellWithDirectionZero)
{
    // The constant is written out in the header, so this fails if the seed, the hash or the cell
    // layout changes without it.
    EXPECT_EQ(VoxelCacheKeys::kEmptyKey, CellKey(INT32_MAX, INT32_MAX, INT32_MAX));
}

TEST(VoxelCollisionCache, VoxelsAreFourTimesTallerThanWideAndFloorDownward)
{
    // At voxel size 1 a cell spans 4 units in y: 0.5 and 3.9 share cell 0, while 4.0 opens cell 1.
    const float a[3] = {0.1f, 0.5f, 0.1f};
    const float b[3] = {0.9f, 3.9f, 0.9f};
    const float c[3] = {0.9f, 4.0f, 0.9f};
    // Rounding toward zero would put -0.1 into cell 0; rounding down gives -1.
    const float negative[3] = {-0.1f, 0.0f, 0.0f};
    EXPECT_EQ(VoxelCollisionCache::ComputeKey(a, kPlusX, 1), VoxelCollisionCache::ComputeKey(b, kPlusX, 1));
    EXPECT_NE(VoxelCollisionCache::ComputeKey(a, kPlusX, 1), VoxelCollisionCache::ComputeKey(c, kPlusX, 1));
    EXPECT_EQ(VoxelCollisionCache::ComputeKey(c, kPlusX, 1), CellKey(0, 1, 0));
    EXPECT_EQ(VoxelCollisionCache::ComputeKey(negative, kPlusX, 1), CellKey(-1, 0, 0));
    const float scaled[3] = {5.0f, 19.0f, -0.5f};
    EXPECT_EQ(VoxelCollisionCache::ComputeKey(scaled, kPlusX, 2), CellKey(2, 2, -1));
}

TEST(VoxelCollisionCache, DirectionCodeIsTheDominantAxisAndItsSign)
{
    struct Case
    {
        float direction[3];
        uint32_t code;
    };
    const float nan = std::nanf("");
    // The first and third cases are ties, going to x and then to y. With NaN in x both tests
    // against x fail and y wins its tie with z, giving 3; with NaN in y the comparison with z
    // fails as well, leaving z and 5.
    const Case cases[] = {
        {{1, 1, 0}, 0},   {{-2, 1, 1}, 1}, {{0, 1, 1}, 2},   {{0, -3, 1}, 3}, {{0.5f, 0, 2}, 4},
        {{0, 0.5f, -2}, 5}, {{0, 0, 0}, 1}, {{nan, 0, 0}, 3}, {{0, nan, 0}, 5},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(VoxelCollisionCache::DirectionCode(c.direction), c.code)
            << c.direction[0] << ", " << c.direction[1] << ", " << c.direction[2];
        const float origin[3] = {0, 0, 0};
        // The code must enter the key by exclusive or, with the cell part unaffected by the
        // direction.
        EXPECT_EQ(VoxelCollisionCache::ComputeKey(origin, c.direction, 1), CellKey(0, 0, 0) ^ c.code);
    }
}

TEST(VoxelCollisionCache, LookupFindsWhatWasStoredForThatVoxelAndDirectionOnly)
{
    VoxelCollisionCache cache;
    // At voxel size 0.5 this is cell (7, 3, -5).
    const float position[3] = {3.5f, 7.0f, -2.25f};
    ASSERT_TRUE(cache.Store(position, kPlusX, kResult, 11, 22, 0.5f));

    float collision[4] = {};
    int32_t a = 0, b = 0;
    ASSERT_TRUE(cache.Lookup(position, kPlusX, collision, a, b, 0.5f));
    EXPECT_EQ(std::memcmp(collision, kResult, sizeof(kResult)), 0);
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 22);

    // Same cell but direction code 1, so only the direction separates this lookup from the stored
    // entry.
    const float minusX[3] = {-1, 0, 0};
    EXPECT_FALSE(cache.Lookup(position, minusX, collision, a, b, 0.5f));
    // Same direction, but x now falls into cell 61 instead of 7.
    const float elsewhere[3] = {30.5f, 7.0f, -2.25f};
    EXPECT_FALSE(cache.Lookup(elsewhere, kPlusX, collision, a, b, 0.5f));
}

TEST(VoxelCollisionCache, StoringTheSameKeyTwiceKeepsOneEntryWithTheLaterResult)
{
    VoxelCollisionCache cache;
    const float position[3] = {1, 1, 1};
    const float later[4] = {9, 8, 7, 6};
    ASSERT_TRUE(cache.Store(position, kPlusX, kResult, 1, 2, 1));
    ASSERT_TRUE(cache.Store(position, kPlusX, later, 3, 4, 1));
    // The count shows that the second Store replaced the entry instead of adding another under the
    // same key.
    EXPECT_EQ(cache.GetEntryCount(), 1u);

    float collision[4];
    int32_t a, b;
    ASSERT_TRUE(cache.Lookup(position, kPlusX, collision, a, b, 1));
    EXPECT_EQ(collision[0], 9.0f);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
}

// The table may be at most half full, so 32 buckets take 16 entries and the next one doubles them.
TEST(VoxelCollisionCache, SeventeenthKeyGrowsThirtyTwoBucketsToSixtyFour)
{
    VoxelCollisionCache cache;
    EXPECT_EQ(cache.GetBucketCount(), 32u);
    for (int i = 0; i < 16; ++i)
    {
        // With voxel size 1 each whole x is a cell of its own, so every Store adds a new key.
        const float position[3] = {float(i), 0, 0};
        ASSERT_TRUE(cache.Store(position, kPlusX, kResult, i, -i, 1));
    }
    EXPECT_EQ(cache.GetBucketCount(), 32u);
    const float seventeenth[3] = {16, 0, 0};
    ASSERT_TRUE(cache.Store(seventeenth, kPlusX, kResult, 16, -16, 1));
    EXPECT_EQ(cache.GetBucketCount(), 64u);

    // Every entry is looked up again because growing must carry all of them over, along with their
    // values.
    for (int i = 0; i <= 16; ++i)
    {
        const float position[3] = {float(i), 0, 0};
        float collision[4];
        int32_t a, b;
        ASSERT_TRUE(cache.Lookup(position, kPlusX, collision, a, b, 1)) << i;
        EXPECT_EQ(a, i);
        EXPECT_EQ(b, -i);
    }
}

TEST(VoxelCollisionCache, PositionsBeyondTheCellRangeSaturateInsteadOfMisbehaving)
{
    VoxelCollisionCache cache;
    // Large enough that y still exceeds the cell range after the division by four.
    const float huge[3] = {1e30f, 1e30f, 1e30f};
    // That cell with direction +x is the reserved empty key: refused, and the table stays sound.
    EXPECT_EQ(VoxelCollisionCache::ComputeKey(huge, kPlusX, 1), VoxelCacheKeys::kEmptyKey);
    EXPECT_FALSE(cache.Store(huge, kPlusX, kResult, 1, 1, 1));
    // Code 1 moves the same saturated cell off the reserved key, so it can be stored.
    const float minusX[3] = {-1, 0, 0};
    EXPECT_TRUE(cache.Store(huge, minusX, kResult, 1, 1, 1));
    // Covers the remaining conversions at once: NaN becomes 0 and a large negative value becomes
    // INT32_MIN.
    const float nanPosition[3] = {std::nanf(""), -1e30f, 0};
    EXPECT_EQ(VoxelCollisionCache::ComputeKey(nanPosition, kPlusX, 1), CellKey(0, INT32_MIN, 0));
}
} // namespace
