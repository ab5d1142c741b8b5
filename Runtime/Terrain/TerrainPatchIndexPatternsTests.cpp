// The stitched index patterns of a terrain patch: their triangle counts, the vertices they use,
// that each covers the patch square once with one winding in the form it is stored, and that
// each is built once.
#include "Runtime/Terrain/TerrainPatchIndexPatterns.h"

#include <gtest/gtest.h>

#include <bitset>
#include <vector>

#include "Runtime/Core/Services/TriangleStrips.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
class TerrainPatchIndexPatternsTest : public ::testing::Test
{
protected:
    // m_Environment is built before this body runs and destroyed after the destructor's, so the
    // terrain module starts and stops within its lifetime.
    TerrainPatchIndexPatternsTest() { InitializeTerrainModule(); }
    ~TerrainPatchIndexPatternsTest() override { CleanupTerrainModule(); }

    ObjectModelEnvironment m_Environment{nullptr};
};

int32_t StitchedSides(int32_t mask)
{
    // Clear bits are the stitched sides: mask 6 has two bits set, which leaves 2 stitched.
    return 4 - int32_t(std::bitset<4>(uint32_t(mask)).count());
}

// The stored pattern as a triangle list.
std::vector<uint16_t> StoredTriangles(const TerrainPatchIndexPattern& pattern)
{
    // Strips are expanded and lists copied, so the tests check both topologies with the same code.
    if (pattern.topology == PatchIndexTopology::kTriangles)
        return std::vector<uint16_t>(pattern.indices, pattern.indices + pattern.indexCount);
    dynamic_array<uint16_t> triangles(kMemTempAlloc);
    StripToTriangles16(pattern.indices, size_t(pattern.indexCount), triangles);
    return std::vector<uint16_t>(triangles.begin(), triangles.end());
}

struct Point
{
    float x, z;
};

Point VertexPoint(uint16_t index)
{
    // Undoes 17 x + z: index 33 gives x = 1, z = 16.
    return {float(index / 17), float(index % 17)};
}

// Twice the signed area of a, b, c, negative for the winding the patterns use: (0, 0), (0, 1), (1,
// 1) gives 0 * 1 - 1 * 1 = -1.
float Cross(const Point& a, const Point& b, const Point& c)
{
    return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
}

TEST_F(TerrainPatchIndexPatternsTest, EveryStitchedSideCostsEightTriangles)
{
    for (int32_t mask = 0; mask < 16; ++mask)
    {
        int32_t list[kPatchIndexListCapacity];
        const int32_t count = BuildPatchIndexList(mask, list);
        // A full patch is 256 cells of two triangles: mask 15 gives 1536 indices, and mask 0, with
        // four stitched sides, 3 * 480 = 1440.
        EXPECT_EQ(count, 3 * (512 - 8 * StitchedSides(mask))) << mask;
    }
}

TEST_F(TerrainPatchIndexPatternsTest, StitchedSidesLeaveOutTheirOddVertices)
{
    // The masks are written as 15 less the stitched sides: 15 & ~2 is 13, and 15 & ~(4 | 8) is 3.
    const struct
    {
        int32_t mask;
        bool lowX, highX, highZ, lowZ;
    } cases[] = {{15, false, false, false, false},
                 {0, true, true, true, true},
                 {15 & ~2, false, true, false, false},
                 {15 & ~(4 | 8), false, false, true, true}};
    for (const auto& c : cases)
    {
        std::vector<bool> used(289, false);
        for (const uint16_t index : StoredTriangles(GetPatchIndexPattern(c.mask)))
            used[index] = true;
        for (int32_t k = 0; k <= 16; ++k)
        {
            // Corners lie at even k, so the two sides that share one expect the same of it.
            const bool odd = k % 2 == 1 && k < 16;
            EXPECT_EQ(used[17 * 0 + k], !(odd && c.lowX)) << c.mask << " x=0 " << k;
            EXPECT_EQ(used[17 * 16 + k], !(odd && c.highX)) << c.mask << " x=16 " << k;
            EXPECT_EQ(used[17 * k + 16], !(odd && c.highZ)) << c.mask << " z=16 " << k;
            EXPECT_EQ(used[17 * k + 0], !(odd && c.lowZ)) << c.mask << " z=0 " << k;
        }
        size_t interiorUsed = 0;
        for (int32_t x = 1; x < 16; ++x)
            for (int32_t z = 1; z < 16; ++z)
                interiorUsed += used[size_t(17 * x + z)] ? 1 : 0;
        // Stitching drops vertices on the border only: the 15 x 15 inner ones stay in use under
        // each mask tested.
        EXPECT_EQ(interiorUsed, 225u) << c.mask;
    }
}

TEST_F(TerrainPatchIndexPatternsTest, EveryStoredPatternCoversTheSquareOnceWithOneWinding)
{
    for (int32_t mask = 0; mask < 16; ++mask)
    {
        const TerrainPatchIndexPattern pattern = GetPatchIndexPattern(mask);
        ASSERT_GT(pattern.indexCount, 0) << mask;
        const std::vector<uint16_t> triangles = StoredTriangles(pattern);
        // A wrong size ends the test here, since the loop below reads three entries at a time.
        ASSERT_EQ(triangles.size(), size_t(3 * (512 - 8 * StitchedSides(mask)))) << mask;
        std::vector<Point> a, b, c;
        for (size_t t = 0; t < triangles.size(); t += 3)
        {
            a.push_back(VertexPoint(triangles[t]));
            b.push_back(VertexPoint(triangles[t + 1]));
            c.push_back(VertexPoint(triangles[t + 2]));
            // Strictly below zero rejects a triangle without area as well as a reversed one.
            EXPECT_LT(Cross(a.back(), b.back(), c.back()), 0.0f) << mask << " triangle " << t / 3;
        }
        // Two points a cell, off every edge the patterns use (axis-aligned or diagonal).
        int32_t wrong = 0;
        // (0.3, 0.6) and (0.7, 0.2) lie on either side of a cell's diagonal, so both halves of a
        // plain quad are probed.
        for (int32_t x = 0; x < 16; ++x)
            for (int32_t z = 0; z < 16; ++z)
                for (const Point p : {Point{float(x) + 0.3f, float(z) + 0.6f}, Point{float(x) + 0.7f, float(z) + 0.2f}})
                {
                    int32_t covering = 0;
                    for (size_t t = 0; t < a.size(); ++t)
                        if (Cross(a[t], b[t], p) < 0 && Cross(b[t], c[t], p) < 0 && Cross(c[t], a[t], p) < 0)
                            ++covering;
                    // A gap leaves the count at 0 and an overlap takes it to 2 or more; both are
                    // wrong.
                    wrong += covering == 1 ? 0 : 1;
                }
        EXPECT_EQ(wrong, 0) << mask;
    }
}

TEST_F(TerrainPatchIndexPatternsTest, AskingTwiceBuildsOnce)
{
    const TerrainPatchIndexPattern first = GetPatchIndexPattern(6);
    const TerrainPatchIndexPattern second = GetPatchIndexPattern(6);
    EXPECT_EQ(first.indices, second.indices);
    EXPECT_EQ(first.indexCount, second.indexCount);
    EXPECT_EQ(GetPatchIndexPattern(6 + 16).indices, first.indices) << "only the mask's four bits count";
}

TEST_F(TerrainPatchIndexPatternsTest, NoPatternsOutsideTheModulesLifetime)
{
    CleanupTerrainModule();
    EXPECT_EQ(GetPatchIndexPattern(15).indexCount, 0);
    // Started again so that the fixture's destructor has a module to stop; the pattern is then
    // built afresh in the new table.
    InitializeTerrainModule();
    EXPECT_GT(GetPatchIndexPattern(15).indexCount, 0);
}
} // namespace
