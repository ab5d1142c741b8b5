#include "Runtime/Core/Services/TriangleStrips.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

namespace
{
struct StripCase
{
    std::vector<uint16_t> strip;
    std::vector<uint32_t> triangles;
};

class StripConversionTest : public testing::TestWithParam<StripCase>
{
};

TEST_P(StripConversionTest, BothWidthsAppendTheTrianglesBehindExistingContents)
{
    const StripCase& c = GetParam();
    EXPECT_EQ(CountTrianglesInStrip(c.strip.data(), c.strip.size()), c.triangles.size() / 3);

    dynamic_array<uint16_t> narrow{7, 8};
    ASSERT_TRUE(StripToTriangles16(c.strip.data(), c.strip.size(), narrow));
    dynamic_array<uint32_t> wide{9};
    ASSERT_TRUE(StripToTriangles32(c.strip.data(), c.strip.size(), wide));

    std::vector<uint32_t> expectedNarrow{7, 8}, expectedWide{9};
    expectedNarrow.insert(expectedNarrow.end(), c.triangles.begin(), c.triangles.end());
    expectedWide.insert(expectedWide.end(), c.triangles.begin(), c.triangles.end());
    EXPECT_EQ(std::vector<uint32_t>(narrow.begin(), narrow.end()), expectedNarrow);
    EXPECT_EQ(std::vector<uint32_t>(wide.begin(), wide.end()), expectedWide);
}

INSTANTIATE_TEST_SUITE_P(
    Strips, StripConversionTest,
    testing::Values(StripCase{{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
                    // Positions 1 and 2 are degenerate; position 3 is odd and flips to (3, 2, 4).
                    StripCase{{0, 1, 2, 2, 3, 4}, {0, 1, 2, 3, 2, 4}},
                    StripCase{{5, 6, 7, 8, 9}, {5, 6, 7, 7, 6, 8, 7, 8, 9}}, StripCase{{4, 4, 4, 4}, {}},
                    StripCase{{0, 1}, {}}, StripCase{{}, {}}));
} // namespace

namespace
{
using Triangle = std::array<uint32_t, 3>;

// A triangle rotated so that its smallest index comes first; the rotation keeps its winding.
Triangle Canonical(uint32_t a, uint32_t b, uint32_t c)
{
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

std::multiset<Triangle> TrianglesOfList(const std::vector<int32_t>& list)
{
    std::multiset<Triangle> triangles;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        triangles.insert(Canonical(uint32_t(list[i]), uint32_t(list[i + 1]), uint32_t(list[i + 2])));
    return triangles;
}

std::multiset<Triangle> TrianglesOfStrip(const dynamic_array<uint32_t>& strip)
{
    std::vector<uint16_t> narrow(strip.begin(), strip.end());
    dynamic_array<uint32_t> list;
    EXPECT_TRUE(StripToTriangles32(narrow.data(), narrow.size(), list));
    std::multiset<Triangle> triangles;
    for (size_t i = 0; i < list.size(); i += 3)
        triangles.insert(Canonical(list[i], list[i + 1], list[i + 2]));
    return triangles;
}

class SingleStripTest : public testing::TestWithParam<std::vector<int32_t>>
{
};

TEST_P(SingleStripTest, OneStripHoldsEveryTriangleWithItsWinding)
{
    const std::vector<int32_t>& list = GetParam();
    dynamic_array<uint32_t> strip;
    ASSERT_TRUE(TrianglesToSingleStrip(list.data(), list.size(), strip));
    EXPECT_EQ(strip.capacity(), strip.size());
    EXPECT_EQ(TrianglesOfStrip(strip), TrianglesOfList(list));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, SingleStripTest,
    testing::Values(std::vector<int32_t>{0, 1, 2}, std::vector<int32_t>{0, 1, 2, 2, 1, 3},
                    // A fan of three around vertex 0.
                    std::vector<int32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4},
                    // A row of four quads, listed out of strip order.
                    std::vector<int32_t>{4, 5, 6, 0, 1, 2, 6, 7, 8, 2, 1, 3, 6, 5, 7, 2, 3, 4, 3, 5, 4, 8, 7, 9},
                    // A trailing index that makes no whole triangle is ignored.
                    std::vector<int32_t>{0, 1, 2, 2, 1, 3, 7}));

TEST(TrianglesToSingleStripTest, RefusalsLeaveTheStripEmpty)
{
    const std::vector<std::vector<int32_t>> refused = {
        {},
        {0, 1},
        // Two triangles that share no edge cannot be one strip.
        {0, 1, 2, 3, 4, 5},
        // Two triangles of opposite winding across their shared edge.
        {0, 1, 2, 1, 2, 3},
        {0, -1, 2},
    };
    for (const std::vector<int32_t>& list : refused)
    {
        dynamic_array<uint32_t> strip{1, 2, 3, 4};
        EXPECT_FALSE(TrianglesToSingleStrip(list.data(), list.size(), strip)) << list.size();
        EXPECT_TRUE(strip.empty());
        EXPECT_EQ(strip.capacity(), 4u);
    }
}

TEST(TrianglesToSingleStripTest, StorageOfTheExactLengthIsKeptAndOtherStorageReplaced)
{
    const int32_t quad[] = {0, 1, 2, 2, 1, 3};
    dynamic_array<uint32_t> strip;
    strip.reserve(64);
    ASSERT_TRUE(TrianglesToSingleStrip(quad, 6, strip));
    EXPECT_EQ(strip.capacity(), 4u);

    const uint32_t* storage = strip.data();
    ASSERT_TRUE(TrianglesToSingleStrip(quad, 6, strip));
    EXPECT_EQ(strip.data(), storage);
    EXPECT_EQ(std::vector<uint32_t>(strip.begin(), strip.end()), (std::vector<uint32_t>{0, 1, 2, 3}));
}
} // namespace
