#pragma once
// For the carving tests: the counting hooks around every test (every scratch block given back,
// only the carved blobs a test frees itself handed out), the walk that checks a finished mesh,
// and areas in x-z.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Navigation/Carving/DynamicMesh.h"
#include "Runtime/Navigation/NavMesh/NavMeshTestFixture.h"

class CarvingTest : public ::testing::Test
{
protected:
    void SetUp() override { InstallCountingHooks(); }
    void TearDown() override
    {
        EXPECT_TRUE(CountingHooks::live.empty()) << CountingHooks::live.size() << " blocks left behind";
        SetNavAllocHooks(nullptr);
    }
};

// Twice the signed area in x-z, positive for the tiles' clockwise winding.
inline float WindingAreaXZ(const std::vector<Vector3f>& points)
{
    float sum = 0.0f;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const Vector3f& a = points[i];
        const Vector3f& b = points[(i + 1) % points.size()];
        sum += a.z * b.x - a.x * b.z;
    }
    return sum;
}

inline std::vector<Vector3f> PolygonPoints(const DynamicMesh& mesh, const DynamicMeshPoly& poly)
{
    std::vector<Vector3f> points;
    for (int k = 0; k < poly.vertCount; ++k)
        points.push_back(mesh.vertices[poly.verts[k]]);
    return points;
}

inline float MeshAreaXZ(const DynamicMesh& mesh)
{
    float area = 0.0f;
    for (const DynamicMeshPoly& poly : mesh.polys)
        area += 0.5f * WindingAreaXZ(PolygonPoints(mesh, poly));
    return area;
}

// After Finalize: three to six corners, no two equal in a row, every vertex used, and every edge
// another polygon runs the other way linked from both sides (and no other link).
inline void ExpectSoundMesh(const DynamicMesh& mesh)
{
    std::vector<int> uses(size_t(mesh.vertices.size()), 0);
    for (int p = 0; p < mesh.polys.size(); ++p)
    {
        const DynamicMeshPoly& poly = mesh.polys[p];
        ASSERT_GE(poly.vertCount, 3) << "polygon " << p;
        ASSERT_LE(poly.vertCount, 6) << "polygon " << p;
        for (int e = 0; e < poly.vertCount; ++e)
        {
            const uint16_t a = poly.verts[e], b = poly.verts[(e + 1) % poly.vertCount];
            ASSERT_LT(a, mesh.vertices.size());
            EXPECT_NE(a, b) << "polygon " << p << " repeats a vertex";
            ++uses[a];
            int across = -1;
            for (int q = 0; q < mesh.polys.size() && across < 0; ++q)
                for (int f = 0; q != p && f < mesh.polys[q].vertCount; ++f)
                    if (mesh.polys[q].verts[f] == b && mesh.polys[q].verts[(f + 1) % mesh.polys[q].vertCount] == a)
                        across = q;
            if (across < 0)
            {
                EXPECT_EQ(poly.neis[e], 0) << "polygon " << p << " edge " << e << " links without a neighbour";
                continue;
            }
            EXPECT_EQ(poly.neis[e], across + 1) << "polygon " << p << " edge " << e;
        }
    }
    for (size_t v = 0; v < uses.size(); ++v)
        EXPECT_GT(uses[v], 0) << "vertex " << v << " unused";
}
