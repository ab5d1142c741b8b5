/*
 * Checks the detail-mesh part of carving on small meshes whose answers can be worked out by hand:
 * tree queries, ground heights, footprints, cut detail meshes and outline simplification. The
 * tree, height and clipping tests fill the DetailMesh arrays directly, while the footprint test
 * writes a tile blob, reads a view of it and builds the mesh from that view. Tree queries are
 * compared with a plain scan over the triangles, the other results with literal values. Setup must
 * keep the ranges consistent: a polygon's bases start where the data of earlier polygons ends, and
 * a tree is built only once its triangles exist.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "Content/NavMeshTileWriter.h"
#include "Runtime/Navigation/Carving/CarveTestSupport.h"
#include "Runtime/Navigation/Carving/DetailMesh.h"

// Named apart: the module builds its tests as one translation unit.
namespace detail_mesh_tests
{

namespace
{
// A polygon of the detail mesh whose triangles form a strip along x: triangle t has corners
// (t/2, h, ...) so every triangle's box differs; the polygon's own corners are the strip's ends.
void AddStripPolygon(DetailMesh& mesh, int triangles, float height)
{
    // Zeroed, so bvCount stays 0 and the polygon counts as having no tree until BuildDetailBVTree
    // runs on it. Both bases are read before anything is appended; taken later they would point
    // past the polygon's own data.
    DetailMesh::PolyDetail poly {};
    poly.vertBase = mesh.vertices.size();
    poly.triBase = mesh.tris.size() / 4;
    poly.triCount = triangles;
    // Neighbouring triangles share two vertices, so n triangles need n + 2: seven take nine. Even
    // vertices lie on z = 0 and odd ones on z = 1, which gives every triangle the full z range
    // 0..1.
    for (int i = 0; i < triangles + 2; ++i)
        mesh.vertices.push_back(Vector3f(0.5f * float(i), height, (i % 2) ? 1.0f : 0.0f));
    poly.vertCount = triangles + 2;
    for (int t = 0; t < triangles; ++t)
    {
        // Odd triangles swap their last two corners so that all wind the same way: 0, 1, 2, then
        // 1, 3, 2. The indices count from the polygon's vertBase, not from the start of the vertex
        // array.
        const bool even = t % 2 == 0;
        mesh.tris.push_back(uint16_t(t));
        mesh.tris.push_back(uint16_t(even ? t + 1 : t + 2));
        mesh.tris.push_back(uint16_t(even ? t + 2 : t + 1));
        mesh.tris.push_back(0);
    }
    mesh.polys.push_back(poly);
}

// Gathers a query's results over all its batches. The set drops order and repeats, so comparisons
// ask only which triangles arrived. Use a fresh one per query, since nothing resets it.
class Collect final : public QueryDetailBVTreeCallback
{
public:
    void process(const DetailMesh&, const DetailMesh::PolyDetail&, const int32_t* tris, int count) override
    {
        ++calls;
        largestBatch = std::max(largestBatch, count);
        for (int i = 0; i < count; ++i)
            found.insert(tris[i]);
    }
    std::set<int32_t> found;
    int calls = 0;
    int largestBatch = 0;
};

// The reference answer for a tree query. It compares with <= and >= so that touching counts,
// leaves out y, and returns mesh-wide triangle numbers, the same numbering the callback receives.
std::set<int32_t> BruteForce(const DetailMesh& mesh, const DetailMesh::PolyDetail& poly, const Vector3f& lo, const Vector3f& hi)
{
    std::set<int32_t> found;
    for (int t = poly.triBase; t < poly.triBase + poly.triCount; ++t)
    {
        MinMaxAABB box;
        for (int k = 0; k < 3; ++k)
            box.Encapsulate(mesh.vertices[poly.vertBase + mesh.tris[4 * t + k]]);
        if (lo.x <= box.m_Max.x && hi.x >= box.m_Min.x && lo.z <= box.m_Max.z && hi.z >= box.m_Min.z)
            found.insert(t);
    }
    return found;
}

// Eight vertical planes of the box [x0, x1] x [z0, z1] between the heights (a carve hull's form).
std::vector<Plane> BoxPlanes(float x0, float z0, float x1, float z1, float y0, float y1)
{
    // Normals face outwards, so a point is inside when no plane gives a positive distance. With x0
    // = 0.5 the first plane gives 0 at x = 0.5, -0.5 at x = 1 and 0.5 at x = 0.
    return {{Vector3f(-1, 0, 0), x0}, {Vector3f(1, 0, 0), -x1}, {Vector3f(0, 0, -1), z0}, {Vector3f(0, 0, 1), -z1}, {Vector3f(0, -1, 0), y0},
        {Vector3f(0, 1, 0), -y1}};
}
} // namespace

class DetailMeshTest : public CarvingTest
{
};

TEST_F(DetailMeshTest, SixTrianglesAreScannedWholeSevenGetATreeThatAnswersLikeAScan)
{
    DetailMesh mesh;
    AddStripPolygon(mesh, 6, 0.0f);
    AddStripPolygon(mesh, 7, 0.0f);
    AddStripPolygon(mesh, 40, 0.0f);
    // Trees are appended in polygon order, which fixes the bases checked below. A binary tree with
    // a leaf per triangle has 2n - 1 nodes: 13 for seven triangles, 79 for forty, the second
    // starting at node 13.
    for (int p = 0; p < mesh.polys.size(); ++p)
        if (mesh.polys[p].triCount >= kDetailTreeMinTriangles)
            BuildDetailBVTree(mesh, p);
    EXPECT_EQ(mesh.polys[0].bvCount, 0);
    EXPECT_EQ(mesh.polys[1].bvCount, 13) << "a leaf per triangle and an inner node per split";
    EXPECT_EQ(mesh.polys[2].bvCount, 79);
    EXPECT_EQ(mesh.polys[2].bvBase, 13);

    struct Box
    {
        Vector3f lo, hi;
    };
    // Triangle 2 of a strip spans x 1..2; a box ending at x = 1 touches it (and triangles 0, 1)
    // only at an edge; a box far above the ground still meets in x and z.
    const Box boxes[] = {{Vector3f(-1, 0, 0), Vector3f(1, 0, 1)}, {Vector3f(2, 0, 0.2f), Vector3f(2, 0, 0.3f)},
        {Vector3f(5, 100, 0), Vector3f(7.5f, 200, 1)}, {Vector3f(0, -50, 1), Vector3f(30, -40, 2)}, {Vector3f(30, 0, 0), Vector3f(40, 0, 1)},
        {Vector3f(3.1f, 0, 1.5f), Vector3f(3.2f, 0, 2)}};
    // The fourth box touches the strips only along z = 1, where every triangle has a corner. The
    // last two miss them all: the longest strip ends at x = 20.5, and none goes beyond z = 1.
    for (int p = 0; p < mesh.polys.size(); ++p)
        for (const Box& box : boxes)
        {
            Collect collect;
            QueryDetailBVTree(mesh, mesh.polys[p], box.lo, box.hi, collect);
            std::set<int32_t> expected = BruteForce(mesh, mesh.polys[p], box.lo, box.hi);
            // Without a tree there are no boxes to test, so the callback gets the whole polygon,
            // even for a query box that lies elsewhere. Callers must therefore cope with triangles
            // outside their box.
            if (mesh.polys[p].bvCount == 0)
                for (int t = 0; t < mesh.polys[p].triCount; ++t)
                    expected.insert(mesh.polys[p].triBase + t); // scanned whole
            EXPECT_EQ(collect.found, expected) << "polygon " << p << " box at x " << box.lo.x;
            EXPECT_LE(collect.largestBatch, 32);
        }
    Collect touching;
    QueryDetailBVTree(mesh, mesh.polys[1], boxes[0].lo, boxes[0].hi, touching);
    EXPECT_EQ(touching.found.count(mesh.polys[1].triBase + 2), 1u) << "triangle 2 starts at x 1: touching counts";
    EXPECT_EQ(touching.found.count(mesh.polys[1].triBase + 3), 0u);
    Collect all;
    QueryDetailBVTree(mesh, mesh.polys[2], Vector3f(-1, 0, -1), Vector3f(100, 0, 2), all);
    EXPECT_EQ(all.found.size(), 40u);
    EXPECT_EQ(all.calls, 2) << "32, then the rest";
}

TEST_F(DetailMeshTest, HeightsComeFromTheTriangleUnderThePointElseTheNearestEdge)
{
    // One triangle rising along x: y = x.
    DetailMesh mesh;
    // Three vertices and one triangle, both from index 0, with no tree.
    DetailMesh::PolyDetail poly {0, 3, 0, 1, 0, 0};
    mesh.vertices.push_back(Vector3f(0, 0, 0));
    mesh.vertices.push_back(Vector3f(0, 0, 2));
    mesh.vertices.push_back(Vector3f(2, 2, 0));
    for (uint16_t v : {0, 1, 2, 0})
        mesh.tris.push_back(v);
    mesh.polys.push_back(poly);
    struct Case
    {
        Vector3f at;
        float height;
    };
    // The slanted edge is x + z = 2, so (1.5, 1.5) and (5, 5) both project to (1, 1), where the
    // height is 1. The query height of 9 matches no point of the surface, so a fallback to the
    // point's own y would show.
    for (const Case& c : {Case {Vector3f(0.5f, 9, 0.5f), 0.5f}, Case {Vector3f(1.5f, 9, 1.5f), 1.0f} /* beyond the slanted edge: its midpoint */,
             Case {Vector3f(-0.05f, 9, 1.0f), 0.0f} /* west of the x = 0 edge */, Case {Vector3f(1.0f, 9, -0.05f), 1.0f} /* south of the bottom edge */,
             Case {Vector3f(5.0f, 9, 5.0f), 1.0f} /* far off: a polygon without a tree hands every triangle */})
        EXPECT_FLOAT_EQ(PickDetailPolyHeight(mesh, 0, c.at), c.height) << c.at.x << ", " << c.at.z;
    mesh.polys.push_back({3, 0, 1, 0, 0, 0});
    EXPECT_FLOAT_EQ(PickDetailPolyHeight(mesh, 1, Vector3f(0.5f, 9, 0.5f)), 9.0f) << "no triangle: the point's own height";
}

TEST_F(DetailMeshTest, FootprintsFollowTheGroundAndSplitOverUnlinkedPolygons)
{
    // Three cells in a row, the middle one removed: polygons 0 and 1 are not linked.
    NavTileGridDescription grid;
    grid.cellsX = 3;
    grid.cellsZ = 1;
    grid.removedCells = {1};
    const std::vector<uint8_t> blob = WriteNavMeshTile(grid); // the vector's storage is word-aligned
    // The view points into the blob, which must stay alive and unmoved through the last
    // BuildDetailHulls call, as that takes the view as well as the mesh.
    CarveTileView tile {};
    ASSERT_TRUE(ReadCarveTileView(blob.data(), blob.size(), &tile));
    DetailMesh mesh;
    BuildDetailMesh(mesh, tile, Vector3f::zero);
    ASSERT_EQ(mesh.polys.size(), 2);

    struct Case
    {
        float y0, y1;
        int hullsWithPolygons;
    };
    // Standing on the ground across both cells; hanging above it.
    for (const Case& c : {Case {-2.0f, 1.0f, 2}, Case {0.5f, 1.0f, 0}})
    {
        // The planes do the cutting, while the wider box only picks the candidate polygons. That
        // is why the hanging obstacle still yields two hulls, both without polygons.
        const std::vector<Plane> planes = BoxPlanes(0.5f, 0.25f, 2.5f, 0.75f, c.y0, c.y1);
        const MinMaxAABB box {Vector3f(0, -3, 0), Vector3f(3, 1, 1)};
        DetailHullList list;
        BuildDetailHulls(list, planes.data(), int(planes.size()), box, mesh, tile);
        ASSERT_EQ(list.hulls.size(), 2) << "one footprint per connected set";
        int withPolygons = 0;
        for (const DetailHull& hull : list.hulls)
            if (hull.polyCount > 0)
            {
                ++withPolygons;
                ASSERT_EQ(hull.polyCount, 1);
                ASSERT_EQ(hull.planeCount, 4) << "the part of one cell's ground inside the box, seen from above";
                const int32_t p = list.polys[hull.firstPoly];
                // The obstacle spans x 0.5..2.5. Polygon 0 ends at x = 1 and polygon 1 starts at x
                // = 2, leaving 0.5..1 and 2..2.5.
                const float x0 = p == 0 ? 0.5f : 2.0f, x1 = p == 0 ? 1.0f : 2.5f;
                for (const Vector3f inside : {Vector3f(x0 + 0.01f, 0, 0.26f), Vector3f(x1 - 0.01f, 0, 0.74f)})
                    for (int k = 0; k < hull.planeCount; ++k)
                        EXPECT_LE(list.planes[hull.firstPlane + k].GetDistanceToPoint(inside), 0.0f);
                // A point is outside as soon as one plane gives a positive distance, whereas the
                // inside points above must pass all of them.
                const Vector3f outside(x1 + 0.05f, 0, 0.5f);
                bool out = false;
                for (int k = 0; k < hull.planeCount; ++k)
                    out = out || list.planes[hull.firstPlane + k].GetDistanceToPoint(outside) > 0.0f;
                EXPECT_TRUE(out);
            }
        EXPECT_EQ(withPolygons, c.hullsWithPolygons) << "box from y " << c.y0;
    }
}

TEST_F(DetailMeshTest, ANewPolygonGetsACutDetailMeshOnlyWhenItsSourceNeedsOne)
{
    // The source: a triangle (0,0) (0,4) (4,0) in x-z, its own single detail triangle, or a
    // square with one detail vertex.
    DetailMesh mesh;
    // Ranges are set before their data is appended: this polygon owns vertices 0..2 and triangle
    // 0, the next one vertices 3..7 and triangles 1..4. The second is a fan around its local
    // vertex 4, the raised centre.
    mesh.polys.push_back({0, 3, 0, 1, 0, 0});
    for (const Vector3f& v : {Vector3f(0, 0, 0), Vector3f(0, 0, 4), Vector3f(4, 0, 0)})
        mesh.vertices.push_back(v);
    for (uint16_t v : {0, 1, 2, 0})
        mesh.tris.push_back(v);
    mesh.polys.push_back({3, 5, 1, 4, 0, 0});
    for (const Vector3f& v : {Vector3f(10, 0, 0), Vector3f(10, 0, 4), Vector3f(14, 0, 4), Vector3f(14, 0, 0), Vector3f(12, 1, 2)})
        mesh.vertices.push_back(v);
    for (uint16_t k = 0; k < 4; ++k)
        for (uint16_t v : {uint16_t(4), k, uint16_t((k + 1) % 4), uint16_t(0)})
            mesh.tris.push_back(v);

    DynamicMesh dynamic(0.001f);
    // A square over the triangle: the triangle cut by it is the pentagon (0,0) (0,3) (1,3) (3,1) (3,0).
    for (const Vector3f& v : {Vector3f(0, 0, 0), Vector3f(0, 0, 3), Vector3f(3, 0, 3), Vector3f(3, 0, 0)})
        dynamic.AddVertex(v);
    // A triangle with the source's own corner count, and a square over the bumped square's west half.
    for (const Vector3f& v : {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0)})
        dynamic.AddVertex(v);
    for (const Vector3f& v : {Vector3f(10, 0, 0), Vector3f(10, 0, 4), Vector3f(12, 0, 4), Vector3f(12, 0, 0)})
        dynamic.AddVertex(v);
    // The index lists count one vertex per AddVertex call, so the repeated (0, 0, 0) is both 0 and
    // 4. The source number picks the polygon of mesh whose triangles are cut, and isNew marks the
    // polygon as made by clipping.
    const auto add = [&](std::initializer_list<uint16_t> verts, int32_t source) {
        NavPoly poly {};
        for (uint16_t v : verts)
            poly.verts[poly.vertCount++] = v;
        dynamic.AddPolygon(poly, source);
        dynamic.polys.back().isNew = 1;
    };
    add({0, 1, 2, 3}, 0);
    add({4, 5, 6}, 0);
    add({7, 8, 9, 10}, 1);
    ClippedDetailMeshes clipped;
    ClipDetailMeshes(clipped, dynamic, mesh, Vector3f(100, 0, 100), 0.001f);
    ASSERT_EQ(clipped.perPoly.size(), 3);
    EXPECT_FALSE(clipped.perPoly[1].present) << "same corner count and no detail vertices: a plain fan later";

    ASSERT_TRUE(clipped.perPoly[0].present);
    const ClippedDetailMeshes::Entry& pentagon = clipped.perPoly[0];
    EXPECT_EQ(pentagon.vertexCount, 5);
    ASSERT_EQ(pentagon.indexCount, 9) << "a pentagon becomes three triangles";
    // The source triangle has area 8. The square leaves out two corner pieces of 0.5 each, beyond
    // z = 3 and beyond x = 3, so 7 remains.
    float area = 0.0f;
    for (int t = 0; t < 3; ++t)
    {
        std::vector<Vector3f> corners;
        for (int k = 0; k < 3; ++k)
            corners.push_back(clipped.vertices[pentagon.firstVertex + clipped.indices[pentagon.firstIndex + 3 * t + k]]);
        area += 0.5f * WindingAreaXZ(corners);
    }
    EXPECT_NEAR(area, 7.0f, 1e-5f) << "exactly the part of the triangle under the square";
    for (int v = 0; v < pentagon.vertexCount; ++v)
        EXPECT_GE(clipped.vertices[pentagon.firstVertex + v].x, 100.0f) << "tile coordinates";

    ASSERT_TRUE(clipped.perPoly[2].present);
    const ClippedDetailMeshes::Entry& half = clipped.perPoly[2];
    // The raised vertex (12, 1, 2) lies exactly on the east edge of the new polygon, so clipping
    // must keep points on the boundary. Adding the centre (100, 0, 100) gives the expected
    // position.
    bool keepsTheBump = false;
    for (int v = 0; v < half.vertexCount; ++v)
        keepsTheBump = keepsTheBump || clipped.vertices[half.firstVertex + v] == Vector3f(112, 1, 102);
    EXPECT_TRUE(keepsTheBump);
}

TEST_F(DetailMeshTest, SimplifyingDropsPointsNearTheLineOfTheirNeighbours)
{
    CarveScratchArray<FootprintPoint> hull;
    for (const FootprintPoint p : {FootprintPoint {0, 0}, FootprintPoint {0, 1}, FootprintPoint {0.005f, 2}, FootprintPoint {0, 3},
             FootprintPoint {3, 3}, FootprintPoint {3, 0}})
        hull.push_back(p);
    // (0, 1) and (0.005, 2) lie within 0.01 of the line x = 0 and go, leaving the four corners.
    // (0, 3) then moves up to index 1.
    SimplifyHull(hull, 0.01f);
    ASSERT_EQ(hull.size(), 4);
    EXPECT_EQ(hull[1].z, 3.0f);
    CarveScratchArray<FootprintPoint> line;
    for (const FootprintPoint p : {FootprintPoint {0, 0}, FootprintPoint {1, 0}, FootprintPoint {2, 0}})
        line.push_back(p);
    SimplifyHull(line, 0.01f);
    EXPECT_EQ(line.size(), 2) << "stops at two points";
}
} // namespace detail_mesh_tests
