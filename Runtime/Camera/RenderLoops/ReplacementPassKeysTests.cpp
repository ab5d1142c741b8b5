// The replacement and depth passes' draw order keys.
#include "Runtime/Camera/RenderLoops/ReplacementPassKeys.h"

#include <gtest/gtest.h>

#include <bit>

namespace
{
TEST(ReplacementPassKeys, AKeyUnpacksToItsFields)
{
    struct Case
    {
        int32_t subShader;
        uint32_t batch;
        float distance;
        int32_t material;
    };
    // The values reach past their fields: batch 0x1234 keeps 0x34, -4.0 sets the sign bit and
    // gives 770, and material -2 is shifted as unsigned to 0x7FFFFFFF, whose low five bits are 31.
    const Case cases[] = {{0, 0, 0.0f, 0}, {31, 0xFF, 1.0f, 62}, {5, 0x1234, 100.0f, 7}, {2, 3, -4.0f, -2}};
    for (const Case& c : cases)
    {
        const uint32_t key = MakeReplacementSortKey(c.subShader, c.batch, c.distance, c.material);
        const ReplacementSortFields fields = UnpackReplacementSortKey(key);
        EXPECT_EQ(fields.subShader, uint32_t(c.subShader) & 0x1F);
        EXPECT_EQ(fields.staticBatch, c.batch & 0xFF);
        EXPECT_EQ(fields.distanceBits, std::bit_cast<uint32_t>(c.distance) >> 22);
        EXPECT_EQ(fields.material, (uint32_t(c.material) >> 1) & 0x1F);
        EXPECT_EQ(key & 0xF, 0u);
    }
    // Farther entries of one sub-shader and batch sort later.
    EXPECT_LT(MakeReplacementSortKey(1, 2, 2.0f, 4), MakeReplacementSortKey(1, 2, 9.0f, 4));
    // The sub-shader outranks the fields below it: even the largest batch and material values of
    // sub-shader 0 stay under 1 << 27.
    EXPECT_LT(MakeReplacementSortKey(0, 255, 900.0f, 62), MakeReplacementSortKey(1, 0, 0.5f, 0));
}

TEST(ReplacementPassKeys, ReplacementEntriesOrderBySortingKeyThenKeyThenExtraOrderDescending)
{
    // The first pair shows the sorting key deciding although 900 exceeds 5.
    EXPECT_TRUE(ReplacementDrawsBefore({1, 900, 0}, {2, 5, 0}));
    EXPECT_TRUE(ReplacementDrawsBefore({1, 5, 0}, {1, 6, 9}));
    EXPECT_TRUE(ReplacementDrawsBefore({1, 5, 9}, {1, 5, 3}));
    // An entry does not precede its equal, which a sort's comparison has to guarantee.
    EXPECT_FALSE(ReplacementDrawsBefore({1, 5, 3}, {1, 5, 3}));
}
} // namespace
