// WoundTriangle strips: single triangles, shared edges, joined disconnected strips, non-manifold
// refusal, random grid meshes turned back into the same triangles, and the radix sorter's ranks.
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

std::vector<uint32_t> RanksOf(RadixSorter& sorter, size_t count)
{
    return std::vector<uint32_t>(sorter.GetRanks(), sorter.GetRanks() + count);
}
} // namespace

TEST(Striper, SmallListsGiveTheirStrips)
{
    struct Case
    {
        std::vector<uint32_t> list;
        std::vector<uint32_t> strip;
    };
    const Case cases[] = {
        {{10, 11, 12}, {12, 10, 11}},
        // The second strip starts on an even position: its first vertex is repeated.
        {{0, 1, 2, 3, 4, 5}, {2, 0, 1, 1, 5, 5, 5, 3, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinedStrip(c.list), c.strip);
    const std::vector<uint32_t> quad{0, 1, 2, 2, 1, 3};
    const std::vector<uint32_t> strip = JoinedStrip(quad);
    EXPECT_EQ(strip.size(), 4u);
    EXPECT_EQ(WoundTrianglesOfStrip(strip), WoundTrianglesOfList(quad));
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
