/*
 * Runs each strip through the counting function and both conversions, comparing the results with
 * one hand-written triangle list.
 */
#include "Runtime/Core/Services/TriangleStrips.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct StripCase
{
    std::vector<uint16_t> strip;
    // Flat list, three indices per triangle, so its size divided by three is also the expected
    // count.
    std::vector<uint32_t> triangles;
};

class StripConversionTest : public testing::TestWithParam<StripCase>
{
};

TEST_P(StripConversionTest, BothWidthsAppendTheTrianglesBehindExistingContents)
{
    const StripCase& c = GetParam();
    EXPECT_EQ(CountTrianglesInStrip(c.strip.data(), c.strip.size()), c.triangles.size() / 3);

    // The arrays start with different contents, so a conversion that overwrites or clears them
    // would fail the comparison.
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

// The five-index strip checks that parity flips back at position 2. The last three cases yield
// nothing: every position degenerate, too short for a triangle, and empty.
INSTANTIATE_TEST_SUITE_P(
    Strips, StripConversionTest,
    testing::Values(StripCase{{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
                    // Positions 1 and 2 are degenerate; position 3 is odd and flips to (3, 2, 4).
                    StripCase{{0, 1, 2, 2, 3, 4}, {0, 1, 2, 3, 2, 4}},
                    StripCase{{5, 6, 7, 8, 9}, {5, 6, 7, 7, 6, 8, 7, 8, 9}}, StripCase{{4, 4, 4, 4}, {}},
                    StripCase{{0, 1}, {}}, StripCase{{}, {}}));
} // namespace
