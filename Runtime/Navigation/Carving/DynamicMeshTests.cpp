/*
 * Checks the mesh by building small flat tiles, cutting hulls out of them and measuring what
 * remains. The cutting tests fill a mesh, list the hulls, run ClipPolys and Finalize, then check
 * soundness, total area and single points through Covers. Expected areas are worked out by hand or
 * come from ReferenceClip, a second clipper that shares no clipping code with the mesh. The corner
 * test, the welder and the hull intersection are also called directly, with values close to their
 * limits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Navigation/Carving/CarveTestSupport.h"
#include "Runtime/Navigation/Carving/DynamicMesh.h"
#include "Runtime/Navigation/Carving/VertexWelder.h"

// Named apart: the module builds its tests as one translation unit.
namespace dynamic_mesh_tests
{

namespace
{
constexpr float kTolerance = 0.001f;

// Square footprint planes (vertical, facing out) of [x0, x1] x [z0, z1].
void AddSquareHull(DetailHullList& list, float x0, float z0, float x1, float z1, std::initializer_list<int32_t> polys)
{
    DetailHull hull {};
    // Taken before the pushes, so several hulls can share the list's arrays.
    hull.firstPlane = list.planes.size();
    // Distance is normal times point plus offset: for x0 = -1 this plane gives -1 at x = 0,
    // inside, and 2 at x = -3, outside.
    list.planes.push_back({Vector3f(-1, 0, 0), x0});
    list.planes.push_back({Vector3f(1, 0, 0), -x1});
    list.planes.push_back({Vector3f(0, 0, -1), z0});
    list.planes.push_back({Vector3f(0, 0, 1), -z1});
    hull.planeCount = 4;
    hull.firstPoly = list.polys.size();
    for (int32_t p : polys)
        list.polys.push_back(p);
    hull.polyCount = int32_t(polys.size());
    list.hulls.push_back(hull);
}

NavPoly QuadPoly(uint16_t sw, uint16_t nw, uint16_t ne, uint16_t se)
{
    NavPoly poly {};
    poly.vertCount = 4;
    poly.verts[0] = sw;
    poly.verts[1] = nw;
    poly.verts[2] = ne;
    poly.verts[3] = se;
    return poly;
}

// One quad from (x0, z0) to (x1, z1), clockwise, as polygon sourcePoly.
void AddQuad(DynamicMesh& mesh, float x0, float z0, float x1, float z1, int32_t sourcePoly)
{
    // AddVertex does not search, so the quad gets four new indices in a row even where it shares
    // corners with an earlier quad.
    const auto base = uint16_t(mesh.vertices.size());
    mesh.AddVertex(Vector3f(x0, 0, z0));
    mesh.AddVertex(Vector3f(x0, 0, z1));
    mesh.AddVertex(Vector3f(x1, 0, z1));
    mesh.AddVertex(Vector3f(x1, 0, z0));
    mesh.AddPolygon(QuadPoly(base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 3)), sourcePoly);
}

// A point on a border counts as covered, so probes keep a distance from the hole's edge: 0.9 and
// 1.1 for an edge at 1.
bool Covers(const DynamicMesh& mesh, float x, float z)
{
    for (const DynamicMeshPoly& poly : mesh.polys)
    {
        bool inside = true;
        for (int e = 0; e < poly.vertCount && inside; ++e)
        {
            const Vector3f& a = mesh.vertices[poly.verts[e]];
            const Vector3f& b = mesh.vertices[poly.verts[(e + 1) % poly.vertCount]];
            inside = (a.z - z) * (b.x - x) - (a.x - x) * (b.z - z) >= 0.0f;
        }
        if (inside)
            return true;
    }
    return false;
}

// The mesh code's CrossXZ has internal linkage, so the same formula is written out here.
float CornerCross(const Vector3f& p, const Vector3f& c, const Vector3f& s)
{
    const Vector3f u = c - p, v = s - p;
    return u.z * v.x - u.x * v.z;
}
} // namespace

class DynamicMeshTest : public CarvingTest
{
};

TEST_F(DynamicMeshTest, AHullInsideOnePolygonLeavesConvexPiecesRoundTheHole)
{
    DynamicMesh mesh(kTolerance);
    AddQuad(mesh, -5, -5, 5, 5, 0);
    DetailHullList hulls;
    AddSquareHull(hulls, -1, -1, 1, 1, {0});
    // Four triangles stand on the hole's edges, 4 in area each, and four on the quad's edges, 20
    // each: 16 + 80 = 96, the area checked at the end. Merging only removes edges between them.
    ASSERT_TRUE(mesh.ClipPolys(hulls));
    ASSERT_GT(mesh.polys.size(), 1);
    for (const DynamicMeshPoly& poly : mesh.polys)
    {
        EXPECT_EQ(poly.isNew, 1);
        ASSERT_LE(poly.vertCount, 6);
        if (poly.vertCount == 3)
            continue; // a piece no merge touched
        const std::vector<Vector3f> points = PolygonPoints(mesh, poly);
        for (size_t k = 0; k < points.size(); ++k)
            EXPECT_GT(CornerCross(points[(k + points.size() - 1) % points.size()], points[k], points[(k + 1) % points.size()]), 0.01f);
    }
    mesh.Finalize();
    ExpectSoundMesh(mesh);
    EXPECT_NEAR(MeshAreaXZ(mesh), 100.0f - 4.0f, 1e-3f);
    EXPECT_FALSE(Covers(mesh, 0.0f, 0.0f));
    EXPECT_FALSE(Covers(mesh, 0.9f, -0.9f));
    EXPECT_TRUE(Covers(mesh, 1.1f, 0.0f));
    EXPECT_TRUE(Covers(mesh, -4.9f, 4.9f));
}

TEST_F(DynamicMeshTest, AHullCoveringAPolygonRemovesIt)
{
    DynamicMesh mesh(kTolerance);
    AddQuad(mesh, 0, 0, 1, 1, 0);
    AddQuad(mesh, 1, 0, 2, 1, 1);
    DetailHullList hulls;
    // Quad 0 lies wholly inside, so its intersection has no plane label, no triangle is made and
    // it vanishes. Quad 1 shrinks to the points (1, 0) and (1, 1); the plane x = 1 gets a triangle
    // to corner (2, 1) and the fan adds one to (2, 0), 0.5 + 0.5 = 1.
    AddSquareHull(hulls, -0.5f, -0.5f, 1.0f, 1.5f, {0, 1});
    ASSERT_TRUE(mesh.ClipPolys(hulls));
    mesh.Finalize();
    ExpectSoundMesh(mesh);
    // The second quad only touches the hull along its edge: its pieces cover it whole.
    ASSERT_GE(mesh.polys.size(), 1);
    for (int p = 0; p < mesh.polys.size(); ++p)
        EXPECT_EQ(mesh.sourcePolys[p], 1);
    EXPECT_NEAR(MeshAreaXZ(mesh), 1.0f, 1e-5f);
}

TEST_F(DynamicMeshTest, APolygonTheHullDoesNotListIsNeverTouched)
{
    DynamicMesh mesh(kTolerance);
    AddQuad(mesh, 0, 0, 4, 4, 0);
    AddQuad(mesh, 4, 0, 8, 4, 1);
    DetailHullList hulls;
    // The square reaches over both quads but lists only the right one, where it covers 1 x 2 = 2.
    AddSquareHull(hulls, 3, 1, 5, 3, {1});
    ASSERT_TRUE(mesh.ClipPolys(hulls));
    mesh.Finalize();
    ExpectSoundMesh(mesh);
    int untouched = 0;
    for (int p = 0; p < mesh.polys.size(); ++p)
        if (mesh.sourcePolys[p] == 0)
        {
            ++untouched;
            EXPECT_EQ(mesh.polys[p].isNew, 0);
            EXPECT_EQ(mesh.polys[p].vertCount, 4);
        }
    EXPECT_EQ(untouched, 1);
    EXPECT_TRUE(Covers(mesh, 3.5f, 2.0f)) << "the unlisted polygon keeps the part the hull's planes cross";
    EXPECT_FALSE(Covers(mesh, 4.5f, 2.0f));
    EXPECT_NEAR(MeshAreaXZ(mesh), 32.0f - 2.0f, 1e-4f);

    // Source 1 is above the highest source in this mesh, so ClipPolys skips the entry.
    DynamicMesh alone(kTolerance);
    AddQuad(alone, 0, 0, 4, 4, 0);
    EXPECT_FALSE(alone.ClipPolys(hulls)) << "nothing listed, nothing cut";
}

TEST_F(DynamicMeshTest, TwoHullsListingOnePolygonCutItTwice)
{
    DynamicMesh mesh(kTolerance);
    AddQuad(mesh, -5, -5, 5, 5, 0);
    DetailHullList hulls;
    AddSquareHull(hulls, -3, -1, -1, 1, {0});
    // By now the first hull has replaced the quad by pieces; they carry source 0, so this one
    // still finds them.
    AddSquareHull(hulls, 1, -1, 3, 1, {0});
    ASSERT_TRUE(mesh.ClipPolys(hulls));
    mesh.Finalize();
    ExpectSoundMesh(mesh);
    EXPECT_NEAR(MeshAreaXZ(mesh), 100.0f - 8.0f, 1e-3f);
    EXPECT_FALSE(Covers(mesh, -2, 0));
    EXPECT_FALSE(Covers(mesh, 2, 0));
    EXPECT_TRUE(Covers(mesh, 0, 0));
}

TEST_F(DynamicMeshTest, PiecesMergeOnlyWhenEveryCornerTurnsByMoreThanTheLimit)
{
    // Two triangles on the edge (0,0)-(1,0); the merged quad's corner at (0.5, z) has
    // cross(c - p, s - p) = z exactly.
    struct Case
    {
        float z;
        bool merges;
    };
    // The limit itself must fail, as the test is strictly greater. The other corners are far above
    // it, about 0.5 at both ends of the shared edge and 1 at the bottom, so z alone decides.
    for (const Case& c : {Case {0.01f, false}, Case {0.02f, true}, Case {0.0f, false}})
    {
        DynamicMeshPiece a {{Vector3f(0, 0, 0), Vector3f(0.5f, 0, c.z), Vector3f(1, 0, 0)}, 3};
        const DynamicMeshPiece b {{Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0.5f, 0, -1)}, 3};
        DynamicMeshPiece merged {};
        EXPECT_EQ(MergeConvexPolygons(a, b, &merged), c.merges) << "z " << c.z;
        if (c.merges)
        {
            // The shared edge is a's last and b's first, so the result starts with a[0] and goes
            // on with b[1] and b[2].
            ASSERT_EQ(merged.count, 4);
            EXPECT_EQ(merged.points[0], Vector3f(0, 0, 0));
            EXPECT_EQ(merged.points[1], Vector3f(0.5f, 0, c.z));
            EXPECT_EQ(merged.points[2], Vector3f(1, 0, 0));
            EXPECT_EQ(merged.points[3], Vector3f(0.5f, 0, -1));
        }
    }
    // Seven points would be too many; a triangle and a hexagon sharing an edge.
    DynamicMeshPiece hexagon {{Vector3f(0, 0, 0), Vector3f(-1, 0, 1), Vector3f(0, 0, 2), Vector3f(1, 0, 2), Vector3f(2, 0, 1), Vector3f(1, 0, 0)}, 6};
    const DynamicMeshPiece below {{Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0.5f, 0, -1)}, 3};
    DynamicMeshPiece merged {};
    // 6 + 3 - 2 = 7 points, so the count refuses this before any edge is compared.
    EXPECT_FALSE(MergeConvexPolygons(hexagon, below, &merged));
}

TEST_F(DynamicMeshTest, PointsWithinTheToleranceShareOneVertex)
{
    CarveScratchArray<Vector3f> vertices;
    VertexWelder welder(vertices, 0.01f, 2048);
    const int first = welder.FindOrAdd(Vector3f(0.0999f, 0, 0));
    struct Case
    {
        Vector3f point;
        bool same;
    };
    // Offsets from the first point are 0.0002 and 0.0099, below the tolerance of 0.01, then 0.0101
    // twice, just above it.
    for (const Case& c : {Case {Vector3f(0.1001f, 0, 0), true}, Case {Vector3f(0.0999f, 0.0099f, 0), true},
             Case {Vector3f(0.0999f, 0, 0.0101f), false}, Case {Vector3f(0.11f, 0, 0), false}})
    {
        const int index = welder.FindOrAdd(c.point);
        EXPECT_EQ(index == first, c.same) << c.point.x << " " << c.point.y << " " << c.point.z;
    }
    // Across zero, where truncation puts both sides in cell 0 and its neighbours.
    const int below = welder.FindOrAdd(Vector3f(-0.0001f, -0.0001f, -0.0001f));
    EXPECT_EQ(welder.FindOrAdd(Vector3f(0.0001f, 0.0001f, 0.0001f)), below);

    // Cut pieces of two neighbouring polygons meet on welded points: the mesh links them.
    DynamicMesh mesh(kTolerance);
    // The quads have separate vertices along x = 2; cutting both sends all piece corners through
    // FindOrAdd, which gives the seam one set of indices.
    AddQuad(mesh, 0, 0, 2, 2, 0);
    AddQuad(mesh, 2, 0, 4, 2, 1);
    DetailHullList hulls;
    AddSquareHull(hulls, 1.5f, 0.5f, 2.5f, 1.5f, {0, 1});
    ASSERT_TRUE(mesh.ClipPolys(hulls));
    mesh.Finalize();
    ExpectSoundMesh(mesh);
    // Counts each shared edge from both sides: z 0 to 0.5 and 1.5 to 2 make two edges, hence 4.
    int acrossTheSeam = 0;
    for (int p = 0; p < mesh.polys.size(); ++p)
        for (int e = 0; e < mesh.polys[p].vertCount; ++e)
            if (mesh.polys[p].neis[e] != 0 && mesh.sourcePolys[mesh.polys[p].neis[e] - 1] != mesh.sourcePolys[p])
                ++acrossTheSeam;
    EXPECT_EQ(acrossTheSeam, 4) << "the seam's two parts above and below the hole link both ways";
}

TEST_F(DynamicMeshTest, ASliverBetweenTwoNeighboursCollapsesIntoOneSharedVertex)
{
    constexpr float kSliver = 0.00005f; // far below 0.01 x tolerance
    DynamicMesh mesh(0.01f);
    const int a0 = mesh.AddVertex(Vector3f(0, 0, 0));
    const int a1 = mesh.AddVertex(Vector3f(0, 0, 1));
    const int corner = mesh.AddVertex(Vector3f(1, 0, 1));
    const int bottom = mesh.AddVertex(Vector3f(1, 0, 0));
    // Only 0.00005 from corner, yet a vertex of its own, because AddVertex does not search.
    const int shifted = mesh.AddVertex(Vector3f(1 + kSliver, 0, 1));
    const int b2 = mesh.AddVertex(Vector3f(2, 0, 1));
    const int b3 = mesh.AddVertex(Vector3f(2, 0, 0));
    mesh.AddPolygon(QuadPoly(uint16_t(a0), uint16_t(a1), uint16_t(corner), uint16_t(bottom)), 0);
    // Twice its area is 0.00005 and its length about 1, while KeepsArea asks for more than 0.01 x
    // 0.01 = 0.0001, so Finalize collapses it.
    NavPoly sliver {};
    sliver.vertCount = 3;
    sliver.verts[0] = uint16_t(bottom);
    sliver.verts[1] = uint16_t(corner);
    sliver.verts[2] = uint16_t(shifted);
    mesh.AddPolygon(sliver, 1);
    mesh.AddPolygon(QuadPoly(uint16_t(bottom), uint16_t(shifted), uint16_t(b2), uint16_t(b3)), 2);
    // The short edge runs from corner to shifted, so the left quad gets shifted's index in place
    // of corner's, and seven vertices become six.
    mesh.Finalize();
    ExpectSoundMesh(mesh);
    ASSERT_EQ(mesh.polys.size(), 2);
    EXPECT_EQ(mesh.vertices.size(), 6) << "the sliver's short edge became one vertex";
    // The two quads now share the edge from the bottom vertex to the collapsed one.
    const DynamicMeshPoly& left = mesh.polys[0];
    // RemovePolygon moved the last polygon into the sliver's slot 1.
    const DynamicMeshPoly& right = mesh.polys[1];
    EXPECT_EQ(left.verts[2], right.verts[1]);
    EXPECT_EQ(left.verts[3], right.verts[0]);
    // Codes are 1 + the polygon: edge 2 of the left quad leads to polygon 1, edge 0 of the right
    // one to polygon 0.
    EXPECT_EQ(left.neis[2], 2);
    EXPECT_EQ(right.neis[0], 1);
    EXPECT_EQ(mesh.vertices[left.verts[2]], Vector3f(1 + kSliver, 0, 1));
}

// Sutherland-Hodgman of the polygon by every plane, kept apart from the mesh's own clipping.
std::vector<Vector3f> ReferenceClip(std::vector<Vector3f> polygon, const std::vector<Plane>& planes)
{
    // There is no tolerance here and points on a plane count as outside, so the number of points
    // may differ from the mesh's; only areas are compared. An empty polygon stays empty.
    for (const Plane& plane : planes)
    {
        std::vector<Vector3f> kept;
        for (size_t i = 0; i < polygon.size(); ++i)
        {
            const Vector3f& a = polygon[(i + polygon.size() - 1) % polygon.size()];
            const Vector3f& b = polygon[i];
            const float da = plane.GetDistanceToPoint(a), db = plane.GetDistanceToPoint(b);
            if ((da < 0) != (db < 0))
                kept.push_back(a + (b - a) * (da / (da - db)));
            if (db < 0)
                kept.push_back(b);
        }
        polygon = kept;
    }
    return polygon;
}

TEST_F(DynamicMeshTest, AHullOfFortyPlanesRunsPastTheFixedScratchIntoTheHeap)
{
    // A hexagon of circumradius 10 (edges facing 0, 60, ... degrees) and a 40-gon of radius 8.69
    // round the same centre: each hexagon edge cuts off one 40-gon corner and adds two, 46 points.
    std::vector<Vector3f> hexagon;
    for (int i = 0; i < 6; ++i)
    {
        const float angle = (30.0f - 60.0f * float(i)) * 3.14159265f / 180.0f; // clockwise
        hexagon.push_back(Vector3f(10.0f * std::cos(angle), 0, 10.0f * std::sin(angle)));
    }
    ASSERT_GT(WindingAreaXZ(hexagon), 0.0f);
    std::vector<Plane> planes;
    for (int j = 0; j < 40; ++j)
    {
        // Corners lie at multiples of 9 degrees. A hexagon edge is 10 cos 30 = 8.660 from the
        // centre; a corner 0 or 3 degrees off its direction reaches 8.69 or 8.678 and is cut,
        // while one 6 degrees off reaches 8.642 and stays. So 40 - 6 + 12 = 46.
        const float angle = (9.0f * float(j) + 4.5f) * 3.14159265f / 180.0f;
        planes.push_back({Vector3f(std::cos(angle), 0, std::sin(angle)), -8.69f * std::cos(4.5f * 3.14159265f / 180.0f)});
    }
    DynamicMesh mesh(kTolerance);
    DynamicMesh::PointList points;
    DynamicMesh::LabelList labels;
    // Called directly, since ClipPolys does not hand out points and labels; 46 exceeds both fixed
    // parts, 32 and 40.
    mesh.IntersectPolygonHull(hexagon.data(), 6, planes.data(), 40, points, labels);
    ASSERT_EQ(points.size(), 46);
    ASSERT_EQ(labels.size(), 46);
    EXPECT_TRUE(points.spilled());
    EXPECT_TRUE(labels.spilled());
    std::vector<Vector3f> got(points.data(), points.data() + points.size());
    const std::vector<Vector3f> expected = ReferenceClip(hexagon, planes);
    EXPECT_NEAR(WindingAreaXZ(got), WindingAreaXZ(expected), 1e-2f);
    int edgeLabels = 0;
    for (int i = 0; i < labels.size(); ++i)
    {
        if ((labels[i] & DynamicMesh::kPlaneLabel) == 0)
        {
            ++edgeLabels;
            EXPECT_LT(labels[i], 6);
        }
        else
            EXPECT_LT(labels[i] & ~DynamicMesh::kPlaneLabel, 40);
    }
    // The other 40 points each end an edge along a plane. At each hexagon edge the first point is
    // one of these and the second carries the edge's label.
    EXPECT_EQ(edgeLabels, 6) << "one point per hexagon edge, where the 40-gon leaves it";

    // The whole cut of that hexagon: pieces round the 46-point hole.
    DynamicMesh cut(kTolerance);
    for (const Vector3f& v : hexagon)
        cut.AddVertex(v);
    NavPoly poly {};
    poly.vertCount = 6;
    for (int i = 0; i < 6; ++i)
        poly.verts[i] = uint16_t(i);
    cut.AddPolygon(poly, 0);
    DetailHullList list;
    for (const Plane& plane : planes)
        list.planes.push_back(plane);
    list.polys.push_back(0);
    list.hulls.push_back({0, 40, 0, 1});
    ASSERT_TRUE(cut.ClipPolys(list));
    cut.Finalize();
    ExpectSoundMesh(cut);
    // WindingAreaXZ gives twice the area, hence the half. The hole crosses all six edges, so six
    // separate corner areas remain.
    EXPECT_NEAR(MeshAreaXZ(cut), 0.5f * (WindingAreaXZ(hexagon) - WindingAreaXZ(expected)), 1e-2f);
    EXPECT_FALSE(Covers(cut, 0, 0));
}
} // namespace dynamic_mesh_tests
