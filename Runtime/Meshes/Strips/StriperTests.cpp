// Triangle strips: each list's triangles come back from its one strip with their winding (single
// triangles, shared edges, joined disconnected strips, random grid meshes), non-manifold
// refusal, the single-strip user's refusals and storage, and the radix sorter's ranks.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>
#include <vector>

#include "Runtime/Core/Services/TriangleStrips.h"
#include "Runtime/Meshes/Strips/Striper.h"

namespace
{
using WoundTriangle = std::array<uint32_t, 3>;

// Rotated so the smallest index comes first; the rotation keeps the winding.
WoundTriangle RotatedToSmallest(uint32_t a, uint32_t b, uint32_t c)
{
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

std::vector<uint32_t> JoinedStrip(const std::vector<uint32_t>& list)
{
    Striper striper;
    EXPECT_TRUE(striper.Init(uint32_t(list.size() / 3), list.data()));
    StripResult result;
    EXPECT_TRUE(striper.Compute(result));
    EXPECT_EQ(result.stripCount, 1u);
    return std::vector<uint32_t>(result.runs, result.runs + result.lengths[0]);
}

std::multiset<WoundTriangle> WoundTrianglesOfList(const std::vector<uint32_t>& list)
{
    std::multiset<WoundTriangle> triangles;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        triangles.insert(RotatedToSmallest(list[i], list[i + 1], list[i + 2]));
    return triangles;
}

std::multiset<WoundTriangle> WoundTrianglesOfStrip(const std::vector<uint32_t>& strip)
{
    const std::vector<uint16_t> narrow(strip.begin(), strip.end());
    dynamic_array<uint32_t> list;
    EXPECT_TRUE(StripToTriangles32(narrow.data(), narrow.size(), list));
    return WoundTrianglesOfList(std::vector<uint32_t>(list.begin(), list.end()));
}

// The single strip of an int32 list, as 32-bit indices; empty when refused.
std::vector<uint32_t> SingleStrip(const std::vector<int32_t>& list)
{
    dynamic_array<uint32_t> strip;
    if (!TrianglesToSingleStrip(list.data(), list.size(), strip))
        return {};
    EXPECT_EQ(strip.capacity(), strip.size());
    return std::vector<uint32_t>(strip.begin(), strip.end());
}

std::vector<uint32_t> RanksOf(RadixSorter& sorter, size_t count)
{
    return std::vector<uint32_t>(sorter.GetRanks(), sorter.GetRanks() + count);
}
} // namespace

TEST(Striper, SmallListsGiveOneStripOfTheirTriangles)
{
    const std::vector<std::vector<uint32_t>> lists = {
        {10, 11, 12},
        // Two triangles that share no edge: two strips joined by repeated vertices.
        {0, 1, 2, 3, 4, 5},
        {0, 1, 2, 2, 1, 3},
        // Opposite windings across the shared edge: no strip runs across it.
        {0, 1, 2, 1, 2, 3},
        // A fan of three around vertex 0.
        {0, 1, 2, 0, 2, 3, 0, 3, 4},
    };
    for (const std::vector<uint32_t>& list : lists)
        EXPECT_EQ(WoundTrianglesOfStrip(JoinedStrip(list)), WoundTrianglesOfList(list)) << list.size();
    // A quad's two triangles across their shared edge take no repeated vertex.
    EXPECT_EQ(JoinedStrip({0, 1, 2, 2, 1, 3}).size(), 4u);
}

TEST(Striper, AnEdgeOfThreeFacesIsRefused)
{
    const std::vector<uint32_t> list{0, 1, 2, 1, 0, 3, 0, 1, 4};
    Striper striper;
    EXPECT_FALSE(striper.Init(3, list.data()));
    StripResult result;
    EXPECT_FALSE(striper.Compute(result));
    const std::vector<uint16_t> narrow{0, 1, 2, 2, 1, 3};
    EXPECT_TRUE(striper.Init(2, nullptr, narrow.data()));
    EXPECT_TRUE(striper.Compute(result));
}

// Random subsets of a grid's triangles, each quad split along a random diagonal: the joined strip
// turned back gives exactly the list's triangles with their winding.
TEST(Striper, RandomGridMeshesComeBackAsTheSameTriangles)
{
    std::mt19937 random(77);
    for (int mesh = 0; mesh < 50; ++mesh)
    {
        const uint32_t columns = 2 + random() % 8, rows = 2 + random() % 8;
        std::vector<uint32_t> list;
        for (uint32_t y = 0; y < rows; ++y)
            for (uint32_t x = 0; x < columns; ++x)
            {
                const uint32_t a = y * (columns + 1) + x, b = a + 1, c = a + columns + 1, d = c + 1;
                const bool diagonal = random() & 1;
                const std::array<WoundTriangle, 2> halves =
                    diagonal ? std::array<WoundTriangle, 2>{WoundTriangle{a, b, d}, WoundTriangle{a, d, c}}
                             : std::array<WoundTriangle, 2>{WoundTriangle{a, b, c}, WoundTriangle{c, b, d}};
                for (const WoundTriangle& t : halves)
                    if (random() % 8 != 0)
                        list.insert(list.end(), t.begin(), t.end());
            }
        if (list.empty())
            continue;
        EXPECT_EQ(WoundTrianglesOfStrip(JoinedStrip(list)), WoundTrianglesOfList(list)) << mesh;
    }
}

TEST(TrianglesToSingleStrip, OneStripHoldsEveryDrawnTriangleWithItsWinding)
{
    struct Case
    {
        std::vector<int32_t> list;
        // The triangles the strip must hold: the list's, less those with a repeated corner.
        std::vector<uint32_t> drawn;
    };
    const Case cases[] = {
        {{0, 1, 2}, {0, 1, 2}},
        // A row of four quads, listed out of strip order.
        {{4, 5, 6, 0, 1, 2, 6, 7, 8, 2, 1, 3, 6, 5, 7, 2, 3, 4, 3, 5, 4, 8, 7, 9},
         {4, 5, 6, 0, 1, 2, 6, 7, 8, 2, 1, 3, 6, 5, 7, 2, 3, 4, 3, 5, 4, 8, 7, 9}},
        // Apart and of opposite windings: joined all the same.
        {{0, 1, 2, 3, 4, 5, 3, 5, 6, 5, 4, 6}, {0, 1, 2, 3, 4, 5, 3, 5, 6, 5, 4, 6}},
        {{0, 1, 2, 3, 3, 4, 2, 1, 5}, {0, 1, 2, 2, 1, 5}},
        // A trailing index that makes no whole triangle is ignored.
        {{0, 1, 2, 2, 1, 3, 7}, {0, 1, 2, 2, 1, 3}},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint32_t> strip = SingleStrip(c.list);
        ASSERT_FALSE(strip.empty()) << c.list.size();
        EXPECT_EQ(WoundTrianglesOfStrip(strip), WoundTrianglesOfList(c.drawn)) << c.list.size();
    }
}

TEST(TrianglesToSingleStrip, RefusalsLeaveTheStripEmptyWithItsCapacity)
{
    const std::vector<std::vector<int32_t>> refused = {
        {},
        {0, 1},
        {0, -1, 2},
        // Only triangles that draw nothing.
        {0, 0, 1, 2, 3, 3},
        // An edge of three triangles.
        {0, 1, 2, 1, 0, 3, 0, 1, 4},
    };
    for (const std::vector<int32_t>& list : refused)
    {
        dynamic_array<uint32_t> strip{1, 2, 3, 4};
        EXPECT_FALSE(TrianglesToSingleStrip(list.data(), list.size(), strip)) << list.size();
        EXPECT_TRUE(strip.empty());
        EXPECT_EQ(strip.capacity(), 4u);
    }
    dynamic_array<uint32_t> strip;
    EXPECT_FALSE(TrianglesToSingleStrip(nullptr, 3, strip));
}

TEST(TrianglesToSingleStrip, StorageOfTheExactLengthIsKeptAndOtherStorageReplaced)
{
    const int32_t quad[] = {0, 1, 2, 2, 1, 3};
    dynamic_array<uint32_t> strip;
    strip.reserve(64);
    ASSERT_TRUE(TrianglesToSingleStrip(quad, 6, strip));
    EXPECT_EQ(strip.capacity(), 4u);

    const uint32_t* storage = strip.data();
    ASSERT_TRUE(TrianglesToSingleStrip(quad, 6, strip));
    EXPECT_EQ(strip.data(), storage);
    EXPECT_EQ(WoundTrianglesOfStrip(std::vector<uint32_t>(strip.begin(), strip.end())),
              WoundTrianglesOfList({0, 1, 2, 2, 1, 3}));
}

TEST(RadixSorter, RanksListValuesInAscendingOrder)
{
    struct Case
    {
        std::vector<uint32_t> values;
        bool isSigned;
        std::vector<uint32_t> ranks;
    };
    const Case cases[] = {
        {{3, uint32_t(-1), 2}, true, {1, 2, 0}},
        {{3, uint32_t(-1), 2}, false, {2, 0, 1}},
        {{0x100, 0x1, 0x100, 0x0}, false, {3, 1, 0, 2}},
        {{uint32_t(-5), uint32_t(-7), 4, 0}, true, {1, 0, 3, 2}},
    };
    for (const Case& c : cases)
    {
        RadixSorter sorter;
        EXPECT_EQ(RanksOf(sorter.Sort(c.values.data(), uint32_t(c.values.size()), c.isSigned), c.values.size()),
                  c.ranks);
    }
}

TEST(RadixSorter, SortsContinueFromThePreviousOrderOfTheSameCount)
{
    RadixSorter sorter;
    // Sorted input keeps the identity.
    const std::vector<uint32_t> sorted{1, 2, 2, 9};
    EXPECT_EQ(RanksOf(sorter.Sort(sorted.data(), 4, false), 4), (std::vector<uint32_t>{0, 1, 2, 3}));
    // By the second key, ties kept in the first key's order.
    const std::vector<uint32_t> first{4, 3, 2, 1}, second{1, 0, 1, 0};
    sorter.Sort(first.data(), 4, false);
    EXPECT_EQ(RanksOf(sorter.Sort(second.data(), 4, false), 4), (std::vector<uint32_t>{3, 1, 2, 0}));
    // Sorted in the kept order: the ranks stay.
    const std::vector<uint32_t> same{5, 0, 5, 0};
    EXPECT_EQ(RanksOf(sorter.Sort(same.data(), 4, false), 4), (std::vector<uint32_t>{3, 1, 2, 0}));
    // A shorter array starts again from the identity.
    const std::vector<uint32_t> shorter{2, 1};
    EXPECT_EQ(RanksOf(sorter.Sort(shorter.data(), 2, false), 2), (std::vector<uint32_t>{1, 0}));
}
