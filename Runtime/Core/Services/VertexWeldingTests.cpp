/*
 * Checks welding with a table of small cases, then with a large grid and with one vertex too many.
 * The table cases compare all three arrays after the call, so a case without merges also proves
 * that positions and indices were left alone.
 */
#include "Runtime/Core/Services/VertexWelding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Bit patterns, so NaN positions compare as the same stored value.
std::vector<uint32_t> Bits(const Vector3f* begin, const Vector3f* end)
{
    // Three 32-bit words per position, which relies on Vector3f being three packed floats.
    std::vector<uint32_t> bits(size_t(end - begin) * 3);
    // An empty range may come with null pointers, which memcpy must not be given even for zero
    // bytes.
    if (!bits.empty())
        std::memcpy(bits.data(), begin, bits.size() * sizeof(uint32_t));
    return bits;
}

// One input mesh with the expected return value and the expected state of each array.
struct WeldCase
{
    // Becomes the suffix of the test's name, so it must be unique and hold only characters that
    // are valid there.
    const char* name;
    std::vector<Vector3f> positions;
    std::vector<uint16_t> indices;
    bool merged;
    std::vector<Vector3f> weldedPositions;
    std::vector<uint16_t> remap;
    std::vector<uint16_t> weldedIndices;
};

class WeldVerticesTest : public testing::TestWithParam<WeldCase>
{
};

TEST_P(WeldVerticesTest, MergesEqualPositionsAndRewritesIndices)
{
    const WeldCase& c = GetParam();
    dynamic_array<Vector3f> positions(kMemGeometry);
    positions.assign(c.positions.begin(), c.positions.end());
    dynamic_array<uint16_t> indices(kMemGeometry);
    indices.assign(c.indices.begin(), c.indices.end());
    dynamic_array<uint16_t> remap(kMemGeometry);
    // A stale entry that must vanish: remap has to be resized to the vertex count, even for the
    // empty mesh.
    remap.push_back(99);

    EXPECT_EQ(WeldVertices(positions, indices, remap), c.merged);
    // Comparing bits also tells -0 from +0, so the signed-zero case can prove which of the two was
    // kept.
    EXPECT_EQ(Bits(positions.begin(), positions.end()),
              Bits(c.weldedPositions.data(), c.weldedPositions.data() + c.weldedPositions.size()));
    EXPECT_EQ(std::vector<uint16_t>(remap.begin(), remap.end()), c.remap);
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.end()), c.weldedIndices);
}

const Vector3f kOrigin(0, 0, 0);
const Vector3f kX(1, 0, 0);
const Vector3f kTwos(2, 2, 2);
// NaN in one component is enough to make the whole position unequal to itself.
const Vector3f kNaN(std::nanf(""), 0, 0);

// In the first case vertex 2 repeats vertex 0, so remap is 0, 1, 0 and the third index becomes 0.
// The NaN case mixes both outcomes: vertex 2 is kept as a new vertex while vertex 3 merges into
// vertex 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, WeldVerticesTest,
    testing::Values(WeldCase{"Corner", {kOrigin, kX, kOrigin}, {0, 1, 2}, true, {kOrigin, kX}, {0, 1, 0}, {0, 1, 0}},
                    WeldCase{"AllDistinct", {kOrigin, kX, kTwos}, {2, 1, 0}, false, {kOrigin, kX, kTwos}, {0, 1, 2},
                             {2, 1, 0}},
                    WeldCase{"Empty", {}, {}, false, {}, {}, {}},
                    WeldCase{"AllEqual", {kTwos, kTwos, kTwos, kTwos}, {0, 1, 2, 3, 2, 1}, true, {kTwos},
                             {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
                    // NaN never compares equal, so both NaN vertices stay.
                    WeldCase{"NaNIsKept", {kNaN, kX, kNaN, kX}, {0, 1, 2, 3}, true, {kNaN, kX, kNaN}, {0, 1, 2, 1},
                             {0, 1, 2, 1}},
                    // -0 and +0 compare equal although their bits differ: the first one stays.
                    WeldCase{"SignedZeros", {Vector3f(-0.0f, 0, 0), kOrigin}, {1, 0}, true, {Vector3f(-0.0f, 0, 0)},
                             {0, 0}, {0, 0}},
                    // An index naming no vertex is left alone instead of reading past the remap.
                    WeldCase{"IndexOutOfRange", {kX, kX}, {0, 1, 7}, true, {kX}, {0, 0}, {0, 0, 7}}),
    [](const testing::TestParamInfo<WeldCase>& info) { return info.param.name; });

TEST(WeldVertices, ManyVerticesSharingBucketsStillWeldExactly)
{
    // A grid where every position appears twice, far more vertices than one bucket's chain.
    dynamic_array<Vector3f> positions(kMemGeometry);
    // The three decimal digits of i become the coordinates, so 123 gives (3, 2, 1) and no position
    // repeats within a copy. The second copy then repeats the first in the same order.
    for (int copy = 0; copy < 2; ++copy)
        for (int i = 0; i < 1000; ++i)
            positions.push_back(Vector3f(float(i % 10), float(i / 10 % 10), float(i / 100)));
    dynamic_array<uint16_t> indices(kMemGeometry);
    for (uint16_t i = 0; i < 2000; ++i)
        indices.push_back(i);
    dynamic_array<uint16_t> remap(kMemGeometry);

    ASSERT_TRUE(WeldVertices(positions, indices, remap));
    ASSERT_EQ(positions.size(), 1000u);
    // Vertex i + 1000 equals vertex i, and the first copy keeps its numbering because kept
    // vertices stay in first-seen order.
    for (uint16_t i = 0; i < 1000; ++i)
    {
        EXPECT_EQ(remap[i], i);
        EXPECT_EQ(remap[i + 1000], i);
        EXPECT_EQ(indices[i + 1000], i);
    }
}

TEST(WeldVertices, MoreVerticesThanSixteenBitIndicesNameAreRefused)
{
    // One more than the limit of 65,536. All positions are equal, so a false result can only come
    // from the refusal and not from a lack of duplicates.
    dynamic_array<Vector3f> positions(65537, kOrigin, kMemGeometry);
    dynamic_array<uint16_t> indices{0, 1, 2};
    dynamic_array<uint16_t> remap;
    EXPECT_FALSE(WeldVertices(positions, indices, remap));
    EXPECT_EQ(positions.size(), 65537u);
    EXPECT_EQ(indices[2], 2);
    EXPECT_TRUE(remap.empty());
}
} // namespace
