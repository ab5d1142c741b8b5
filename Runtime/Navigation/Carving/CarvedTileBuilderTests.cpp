/*
 * Carves small written tiles and checks the result: the hole's outline and area, the portals, the
 * status codes, byte equality, memory use and a path search. In most tests FlatTile writes a baked
 * blob, Box or UprightCapsule describes an obstacle, and Carve sorts the shapes and calls
 * BuildCarvedTile. ExpectSoundCarvedTile then comes before the helpers that read the carved bytes,
 * since those follow its pointers unchecked. HoleOutline also needs the flat tile's portals on all
 * four sides, so that walls come from the hole alone. Some tests go below the builder, to the hull
 * planes or to DynamicMesh and ClipDetailMeshes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Navigation/Carving/CarveTestSupport.h"
#include "Runtime/Navigation/Carving/CarvedTileBuilder.h"
#include "Runtime/Navigation/Carving/DetailMesh.h"
#include "Runtime/Navigation/NavMesh/NavMeshTestGrids.h"
#include "Runtime/Navigation/NavMesh/dtNavMesh.h"
#include "Runtime/Navigation/NavMesh/dtNavMeshQuery.h"
#include "Runtime/Navigation/Obstacles/ObstacleHulls.h"

// Named apart: the module builds its tests as one translation unit.
namespace carved_tile_tests
{

namespace
{
// Equal to FlatTile's default of 16 cells of size 1, so the tile spans 0..16 and its centre is at
// x = z = 8, where most tests put their obstacle.
constexpr float kTileSize = 16.0f;
constexpr float kHeight = 2.0f;
// Expected outlines are worked out from this: a box of half extent 1 cuts a hole of half width 1 +
// 0.5 = 1.5.
constexpr float kRadius = 0.5f;

// A blob as the mesh reads it: the vector's storage is aligned for its words.
struct Blob
{
    std::vector<uint8_t> bytes;
    // Kept apart from bytes.size() so that a test can hand over a shorter blob while the storage
    // stays whole.
    size_t size = 0;
    uint8_t* data() { return bytes.data(); }
};

Blob TileOf(std::vector<uint8_t> bytes)
{
    Blob blob;
    // Read before the move below, after which the vector's size can no longer be relied on.
    blob.size = bytes.size();
    blob.bytes = std::move(bytes);
    return blob;
}

// One flat tile of cells x cells cells of 1 at the origin, portals on every side.
Blob FlatTile(int cells = 16)
{
    // One tile by one tile gives a single blob, at index 0.
    return TileOf(WriteTiledGrid(1, cells, [](int, int) { return false; })[0]);
}

// An upright box unless axes are passed. The axes should be unit length and perpendicular, as
// extents are measured along them.
CarveShape Box(const Vector3f& center, const Vector3f& extents, const Vector3f& xAxis = Vector3f::xAxis, const Vector3f& yAxis = Vector3f::yAxis,
    const Vector3f& zAxis = Vector3f::zAxis)
{
    CarveShape shape;
    shape.kind = kCarveShapeBox;
    shape.center = center;
    shape.extents = extents;
    shape.xAxis = xAxis;
    shape.yAxis = yAxis;
    shape.zAxis = zAxis;
    // Half the size along the world axes, so the bounds also enclose a turned box. The
    // leaning-post test compares its horizontal planes with these bounds.
    const Vector3f half = BoxWorldExtents(extents, xAxis, yAxis, zAxis);
    shape.bounds = {center - half, center + half};
    return shape;
}

CarveShape UprightCapsule(const Vector3f& center, float radius, float halfHeight)
{
    CarveShape shape;
    shape.kind = kCarveShapeCapsule;
    shape.center = center;
    // A capsule keeps its radius in x and z and its half height in y. The axes stay at the
    // defaults of CarveShape, and the bounds are taken from that yAxis.
    shape.extents = Vector3f(radius, halfHeight, radius);
    const Vector3f half = CapsuleWorldExtents(shape.extents, shape.yAxis);
    shape.bounds = {center - half, center + half};
    return shape;
}

// The carved blob, handed back when it goes.
struct Carved
{
    Carved() = default;
    // A copy would own the same blob, and the second destructor would free it again.
    Carved(const Carved&) = delete;
    ~Carved() { NavFree(data); }
    uint8_t* data = nullptr;
    int32_t size = 0;
    // None of the CarvedTileStatus values, so a status that was not set cannot pass for a result.
    int32_t status = -1;

    // Needs data to be non-null, which ExpectSoundCarvedTile asserts first.
    const NavTileHeader& header() const { return *reinterpret_cast<const NavTileHeader*>(data); }
    CarveTileView view() const
    {
        // Zeroed, so a blob that is refused gives null pointers and a recorded failure. The view
        // points into data and must not outlive this object.
        CarveTileView tile {};
        EXPECT_TRUE(ReadCarveTileView(data, size_t(size), &tile));
        return tile;
    }
};

// The shapes come by value, so sorting leaves the caller's list alone. BuildCarvedTile gets them
// in CompareCarveShapes order, whatever order a test lists them in.
void Carve(Carved& out, Blob& baked, std::vector<CarveShape> shapes)
{
    std::sort(shapes.begin(), shapes.end(), CompareCarveShapes);
    out.status = BuildCarvedTile(&out.data, &out.size, baked.data(), baked.size, int(shapes.size()), shapes.data(), kHeight, kRadius, kTileSize);
}

// Every carved tile: the exact size, sound for the mesh, internal links answered both ways.
void ExpectSoundCarvedTile(const Carved& carved)
{
    // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
    ASSERT_EQ(carved.status, kCarvedTileCarved);
    ASSERT_NE(carved.data, nullptr);
    const NavTileHeader& h = carved.header();
    // The 44 bytes for each polygon are its NavPoly and its NavDetailRange together. The counts
    // are widened first so that the products are formed in 64 bits.
    EXPECT_EQ(int64_t(carved.size), 72 + 12 * int64_t(h.vertCount) + 44 * int64_t(h.polyCount) + 12 * int64_t(h.detailVertCount) + 8 * int64_t(h.detailTriCount));
    EXPECT_EQ(h.boxNodeCount, 0);
    ASSERT_EQ(ValidateNavTileData(carved.data, size_t(carved.size)), NavStatusSucceeded);
    const CarveTileView tile = carved.view();
    for (int p = 0; p < h.polyCount; ++p)
    {
        const NavPoly& poly = tile.polys[p];
        // One flag bit, chosen by the area: area 0 gives 1, area 3 gives 8.
        EXPECT_EQ(poly.flags, 1u << poly.area);
        for (int e = 0; e < poly.vertCount; ++e)
        {
            if (!IsInternalNeighbour(poly.neighbours[e]))
                continue;
            const NavPoly& other = tile.polys[InternalNeighbourIndex(poly.neighbours[e])];
            bool back = false;
            // An internal neighbour code is the polygon index plus one, so polygon 4 is named by
            // 5. Both polygons wind the same way, so they run along the shared edge in opposite
            // directions: the neighbour's edge has to start where this one ends.
            for (int f = 0; f < other.vertCount; ++f)
                back = back || (other.neighbours[f] == p + 1 && other.verts[f] == poly.verts[(e + 1) % poly.vertCount] && other.verts[(f + 1) % other.vertCount] == poly.verts[e]);
            EXPECT_TRUE(back) << "polygon " << p << " edge " << e;
        }
    }
}

struct PointXZ
{
    float x, z;
};

// The corners of edges that are walls: on a tile with portals on every side, the hole's outline.
std::vector<PointXZ> HoleOutline(const Carved& carved)
{
    const CarveTileView tile = carved.view();
    std::vector<PointXZ> points;
    for (int p = 0; p < carved.header().polyCount; ++p)
        for (int e = 0; e < tile.polys[p].vertCount; ++e)
            if (tile.polys[p].neighbours[e] == NavNeighbourWall)
            {
                // Only the start of each wall edge is taken. Round a closed outline each corner
                // starts one wall edge, so no corner is missed. Points where a side of the hole is
                // split between polygons are listed too.
                const float* v = &tile.verts[3 * tile.polys[p].verts[e]];
                points.push_back({v[0], v[2]});
            }
    return points;
}

float WalkableArea(const Carved& carved)
{
    const CarveTileView tile = carved.view();
    float area = 0.0f;
    for (int p = 0; p < carved.header().polyCount; ++p)
    {
        std::vector<Vector3f> corners;
        for (int k = 0; k < tile.polys[p].vertCount; ++k)
        {
            const float* v = &tile.verts[3 * tile.polys[p].verts[k]];
            corners.push_back(Vector3f(v[0], v[1], v[2]));
        }
        // WindingAreaXZ gives twice the area, hence the half.
        area += 0.5f * WindingAreaXZ(corners);
    }
    return area;
}

// Measures x and z separately, so the reach is a small square and not a circle. An empty list
// gives false.
bool HasPointNear(const std::vector<PointXZ>& points, float x, float z, float reach = 2e-3f)
{
    return std::any_of(points.begin(), points.end(), [&](PointXZ p) { return std::fabs(p.x - x) < reach && std::fabs(p.z - z) < reach; });
}

// Gives 0 inside the hull or on it, otherwise the distance to the nearest edge. The hull must wind
// the way ConvexHull2D returns it, as the sign test below takes one side of each edge as the
// inside.
float DistanceToConvex(PointXZ p, const std::vector<FootprintPoint>& hull)
{
    bool inside = true;
    float best = 1e30f;
    for (size_t i = 0; i < hull.size(); ++i)
    {
        const FootprintPoint a = hull[i], b = hull[(i + 1) % hull.size()];
        const FootprintPoint d = b - a, q = FootprintPoint {p.x, p.z} - a;
        inside = inside && Cross2D(d, q) <= 0.0f;
        // The nearest point of the edge, held between its two ends. Two equal neighbours in the
        // hull would divide by zero here, so the corners must be distinct.
        const float t = std::clamp(Dot2D(q, d) / Dot2D(d, d), 0.0f, 1.0f);
        const FootprintPoint off = q - d * t;
        best = std::min(best, std::sqrt(Dot2D(off, off)));
    }
    return inside ? 0.0f : best;
}
} // namespace

class CarvedTileBuilderTest : public CarvingTest
{
};

// The box widens from half extent 1 to 1.5, so the hole is 3 by 3 and takes 9 of the tile's 16 *
// 16 = 256.
TEST_F(CarvedTileBuilderTest, AnUprightBoxCutsASquareHoleWidenedByTheRadiusWithSharpCorners)
{
    Blob baked = FlatTile();
    Carved carved;
    Carve(carved, baked, {Box(Vector3f(8, 0.5f, 8), Vector3f(1, 0.5f, 1))});
    ExpectSoundCarvedTile(carved);
    EXPECT_NEAR(WalkableArea(carved), 256.0f - 9.0f, 1e-3f);
    const std::vector<PointXZ> hole = HoleOutline(carved);
    ASSERT_FALSE(hole.empty());
    // The larger of the two offsets is 1.5 everywhere on the square's border. The ends of a
    // bevelled corner would pass as well, which is why the four sharp corners are looked for
    // separately below.
    for (const PointXZ p : hole)
        EXPECT_NEAR(std::max(std::fabs(p.x - 8), std::fabs(p.z - 8)), 1.5f, 1e-3f) << p.x << ", " << p.z;
    for (const PointXZ corner : {PointXZ {6.5f, 6.5f}, PointXZ {6.5f, 9.5f}, PointXZ {9.5f, 9.5f}, PointXZ {9.5f, 6.5f}})
        EXPECT_TRUE(HasPointNear(hole, corner.x, corner.z)) << corner.x << ", " << corner.z;
    EXPECT_EQ(std::memcmp(&carved.header(), baked.data(), 20), 0) << "magic, version, tile and reserved word kept";
}

TEST_F(CarvedTileBuilderTest, ACornerSharperThanARightAngleIsCutByTwoPoints)
{
    // A thin plate whose outline seen from above is a parallelogram with 50-degree corners.
    const Vector3f xAxis = Normalize(Vector3f(1, 1, 0));
    // Perpendicular to xAxis in space (-1 + 1 = 0), but not from above: there the two run along
    // (1, 0) and (-1, 1.2), 130 degrees apart, which leaves corners of 50 degrees.
    const Vector3f zAxis = Normalize(Vector3f(-1, 1, 1.2f));
    const Vector3f yAxis = Cross(zAxis, xAxis);
    // With no thickness the eight box corners fall in four pairs, so the hull has to cope with
    // duplicates and come out as four points.
    const CarveShape plate = Box(Vector3f(8, 1.5f, 8), Vector3f(2, 0, 2), xAxis, yAxis, zAxis);
    Vector3f corners[kBoxCornerCount];
    BoxCorners(plate.center, plate.extents, xAxis, yAxis, zAxis, corners);
    // The hull's output has one slot more than the input, the same room BuildDetailHulls gives it.
    FootprintPoint flat[kBoxCornerCount], hullPoints[kBoxCornerCount + 1];
    for (int i = 0; i < kBoxCornerCount; ++i)
        flat[i] = {corners[i].x, corners[i].z};
    const std::vector<FootprintPoint> outline(hullPoints, hullPoints + ConvexHull2D(flat, kBoxCornerCount, hullPoints));
    std::vector<FootprintPoint> sharpCorners;
    for (size_t i = 0; i < outline.size(); ++i)
    {
        const FootprintPoint in = outline[i] - outline[(i + outline.size() - 1) % outline.size()];
        const FootprintPoint out = outline[(i + 1) % outline.size()] - outline[i];
        // Negative when the outline turns by more than 90 degrees, so the corner is sharper than a
        // right angle. A 50-degree corner turns by 130.
        if (Dot2D(in, out) < 0.0f)
            sharpCorners.push_back(outline[i]);
    }
    ASSERT_EQ(sharpCorners.size(), 2u);

    Blob baked = FlatTile();
    Carved carved;
    Carve(carved, baked, {plate});
    ExpectSoundCarvedTile(carved);
    const std::vector<PointXZ> hole = HoleOutline(carved);
    ASSERT_FALSE(hole.empty());
    // Every hole vertex keeps the radius from the outline; a single mitre point at a 50-degree
    // corner would stand r / sin(25) = 2.4 r off it, the two cut points stand nearer.
    for (const PointXZ p : hole)
    {
        const float d = DistanceToConvex(p, outline);
        EXPECT_GE(d, kRadius - 2e-3f) << p.x << ", " << p.z;
        // The blunt 130-degree corners keep their single mitre point, at 0.5 / sin(65 degrees) =
        // 0.55, well under this limit of 1.
        EXPECT_LT(d, 2.0f * kRadius) << p.x << ", " << p.z;
    }
    // The hull's widened outline: where consecutive side planes meet. Two corners near each sharp
    // corner of the outline, one near each other.
    CarveScratchArray<Plane> planes;
    ASSERT_TRUE(BuildBoxCarveHull(planes, plate, Vector3f(8, 0, 8), kHeight, kRadius));
    std::vector<FootprintPoint> widened;
    // The side planes come first, and their normals have y exactly 0, so the count ends at the
    // first plane that is not a side. Empty points are added now because the next loop needs the
    // final count to wrap round.
    for (int i = 0; i < planes.size() && planes[i].normal.y == 0.0f; ++i)
        widened.push_back({});
    for (size_t i = 0; i < widened.size(); ++i)
    {
        const Plane& p = planes[int(i)];
        const Plane& q = planes[int((i + 1) % widened.size())];
        // Zero would mean that two neighbouring sides are parallel and have no meeting point.
        const float det = p.normal.x * q.normal.z - p.normal.z * q.normal.x;
        ASSERT_NE(det, 0.0f);
        // Cramer's rule on normal.x * x + normal.z * z = -distance for both planes. The planes are
        // relative to the tile centre, so 8 is added to get back to tile coordinates.
        widened[i] = {8 + (-p.distance * q.normal.z + q.distance * p.normal.z) / det, 8 + (-q.distance * p.normal.x + p.distance * q.normal.x) / det};
    }
    for (const FootprintPoint corner : outline)
    {
        // Exact comparison works because the sharp corners are copies of outline points.
        const bool isSharp = std::find_if(sharpCorners.begin(), sharpCorners.end(), [&](FootprintPoint s) { return s.x == corner.x && s.z == corner.z; }) !=
                             sharpCorners.end();
        int near = 0;
        // The outline's sides are about 2.8 and 3.4 long, so a reach of 1 round one corner does
        // not pick up the points that belong to the next.
        for (const FootprintPoint w : widened)
            near += std::hypot(w.x - corner.x, w.z - corner.z) < 2.0f * kRadius ? 1 : 0;
        EXPECT_EQ(near, isSharp ? 2 : 1) << "at " << corner.x << ", " << corner.z;
    }
}

TEST_F(CarvedTileBuilderTest, AnUprightCapsuleCutsTheOctagonRoundItsRadiusWidened)
{
    Blob baked = FlatTile();
    Carved carved;
    Carve(carved, baked, {UprightCapsule(Vector3f(8, 1, 8), 1.0f, 1.0f)});
    ExpectSoundCarvedTile(carved);
    // An octagon drawn round a circle of radius 1 has its corners at 1 / cos(22.5 degrees) =
    // 1.0824. Moving its sides out by 0.5 moves the corners by 0.5 / cos(22.5 degrees) = 0.5412,
    // to about 1.6236 in all.
    const float cornerRadius = (1.0f * 1.0823922f) + kRadius / std::cos(3.14159265f / 8.0f);
    const std::vector<PointXZ> hole = HoleOutline(carved);
    for (const PointXZ p : hole)
    {
        const float d = std::hypot(p.x - 8, p.z - 8);
        // The middle of each side is nearest to the centre, at 1 + 0.5 = 1.5, and the corners are
        // farthest.
        EXPECT_GE(d, 1.5f - 2e-3f);
        EXPECT_LE(d, cornerRadius + 2e-3f);
    }
    for (int k = 0; k < 8; ++k)
    {
        // The corners stand at multiples of 45 degrees, the first on the x axis.
        const float angle = float(k) * 3.14159265f / 4.0f;
        EXPECT_TRUE(HasPointNear(hole, 8 + cornerRadius * std::cos(angle), 8 + cornerRadius * std::sin(angle))) << "corner " << k;
    }
}

TEST_F(CarvedTileBuilderTest, ShapesThatChangeNothingLeaveTheTileUnchanged)
{
    Blob baked = FlatTile();
    CarveShape unknown = Box(Vector3f(8, 0.5f, 8), Vector3f(1, 0.5f, 1));
    // The same box that cuts a hole in the first test, so the kind alone explains why nothing
    // happens.
    unknown.kind = 7;
    struct Case
    {
        const char* what;
        std::vector<CarveShape> shapes;
    };
    // The hanging box has its underside at 2.5 - 0.49 = 2.01, just above the agent's height of 2.
    // The box beside the tile starts at x = 39, far beyond the border at 16 even when widened.
    const Case cases[] = {
        {"no shape", {}},
        {"hanging more than the agent's height above the ground", {Box(Vector3f(8, 2.5f, 8), Vector3f(1, 0.49f, 1))}},
        {"a kind that is neither box nor capsule", {unknown}},
        {"beside the tile", {Box(Vector3f(40, 0.5f, 8), Vector3f(1, 0.5f, 1))}},
    };
    for (const Case& c : cases)
    {
        Carved carved;
        Carve(carved, baked, c.shapes);
        EXPECT_EQ(carved.status, kCarvedTileUnchanged) << c.what;
        EXPECT_EQ(carved.data, nullptr) << c.what;
        EXPECT_EQ(carved.size, 0) << c.what;
    }
    Carved reaching;
    // The hanging case again with the underside 0.02 lower, so the two together pin the limit from
    // both sides.
    Carve(reaching, baked, {Box(Vector3f(8, 2.5f, 8), Vector3f(1, 0.51f, 1))});
    EXPECT_EQ(reaching.status, kCarvedTileCarved) << "lowest point 1.99 above the ground: within the agent's height";
}

TEST_F(CarvedTileBuilderTest, ABoxLeaningMoreThanTenDegreesAlsoGetsHorizontalPlanes)
{
    // A post leaning about the x axis; its up direction leans about 8.8 degrees at 3 and about
    // 32 at 15.
    const Vector3f tileCenter(8, 0, 8);
    struct Case
    {
        float degrees;
        bool horizontal;
    };
    for (const Case& c : {Case {3.0f, false}, Case {15.0f, true}})
    {
        const float a = c.degrees * 3.14159265f / 180.0f;
        // The y and z axes are turned together about x, which keeps the three perpendicular.
        const CarveShape post = Box(Vector3f(8, 2, 8), Vector3f(0.5f, 2, 0.5f), Vector3f::xAxis, Vector3f(0, std::cos(a), std::sin(a)),
            Vector3f(0, -std::sin(a), std::cos(a)));
        CarveScratchArray<Plane> planes;
        ASSERT_TRUE(BuildBoxCarveHull(planes, post, tileCenter, kHeight, kRadius));
        // Two planes follow the sides in either case. When the post leans enough, the horizontal
        // floor and roof come after those two, so they are the last of all.
        const int sides = planes.size() - (c.horizontal ? 4 : 2);
        ASSERT_GE(sides, 4);
        for (int i = 0; i < sides; ++i)
            EXPECT_EQ(planes[i].normal.y, 0.0f) << "side planes are vertical";
        if (!c.horizontal)
            continue;
        const Plane& floor = planes[sides + 2];
        const Plane& roof = planes[sides + 3];
        EXPECT_EQ(floor.normal, Vector3f(0, -1, 0));
        // The normal points down, so inside means y at or above this distance: the post's lowest
        // point less the agent's height. At 15 degrees the half height is 2 * 0.966 + 0.5 * 0.259
        // = 2.06, so the floor lies at -2.06 and the roof at 4.06. The tile centre has y 0, so no
        // shift is needed.
        EXPECT_FLOAT_EQ(floor.distance, post.bounds.m_Min.y - kHeight);
        EXPECT_EQ(roof.normal, Vector3f(0, 1, 0));
        EXPECT_FLOAT_EQ(roof.distance, -post.bounds.m_Max.y);
    }
}

TEST_F(CarvedTileBuilderTest, BorderEdgesBecomePortalsTowardsTheirSide)
{
    Blob baked = FlatTile();
    // In the middle, and reaching the max-x border (the hole cuts the border polygons).
    for (const CarveShape& shape : {Box(Vector3f(8, 0.5f, 8), Vector3f(1, 0.5f, 1)), Box(Vector3f(15.2f, 0.5f, 3), Vector3f(1, 0.5f, 1))})
    {
        Carved carved;
        Carve(carved, baked, {shape});
        ExpectSoundCarvedTile(carved);
        const CarveTileView tile = carved.view();
        // Indexed by the low three bits of the portal code: 0x8004 counts at 4. Only the even
        // places are used.
        int portals[8] = {};
        for (int p = 0; p < carved.header().polyCount; ++p)
        {
            const NavPoly& poly = tile.polys[p];
            for (int e = 0; e < poly.vertCount; ++e)
            {
                const float* a = &tile.verts[3 * poly.verts[e]];
                const float* b = &tile.verts[3 * poly.verts[(e + 1) % poly.vertCount]];
                const auto on = [&](int axis, float border) { return std::fabs(a[axis] - border) < 0.01f && std::fabs(b[axis] - border) < 0.01f; };
                // Polygons wind one way, so an edge on a given border can run in one direction
                // only: towards lower z at x = 16, towards higher x at z = 16, and the reverse on
                // the opposite borders.
                uint16_t expected = 0;
                if (on(0, 16) && b[2] < a[2])
                    expected = 0x8000;
                else if (on(2, 16) && b[0] > a[0])
                    expected = 0x8002;
                else if (on(0, 0) && b[2] > a[2])
                    expected = 0x8004;
                else if (on(2, 0) && b[0] < a[0])
                    expected = 0x8006;
                if (expected != 0)
                {
                    EXPECT_EQ(poly.neighbours[e], expected) << "polygon " << p << " edge " << e;
                    ++portals[expected & 7];
                }
                else
                    EXPECT_FALSE(IsPortalNeighbour(poly.neighbours[e])) << "polygon " << p << " edge " << e;
            }
        }
        // Even the second hole takes only z 1.5..4.5 of the max-x border, so some of each side
        // must still be a portal.
        for (int side : {0, 2, 4, 6})
            EXPECT_GT(portals[side], 0) << "side " << side;
    }
}

TEST_F(CarvedTileBuilderTest, ObstaclesGiveTheSameTileWhicheverComesFirst)
{
    Blob baked = FlatTile();
    const CarveShape a = Box(Vector3f(7, 0.5f, 8), Vector3f(1, 0.5f, 1));
    // The widened capsule starts near x = 7.2 and the widened box ends at 8.5, so the holes
    // overlap, where the order of cutting could show.
    const CarveShape b = UprightCapsule(Vector3f(8.5f, 1, 8.7f), 0.8f, 1);
    Carved first, second;
    Carve(first, baked, {a, b});
    Carve(second, baked, {b, a});
    ExpectSoundCarvedTile(first);
    ASSERT_EQ(first.size, second.size);
    // Compares the whole blob, so vertex and polygon order must agree too. This also covers the
    // soundness of the second tile.
    EXPECT_EQ(std::memcmp(first.data, second.data, size_t(first.size)), 0);
}

TEST_F(CarvedTileBuilderTest, ABoxOverTheWholeTileLeavesNoData)
{
    Blob baked = FlatTile();
    Carved carved;
    // The box spans -1..17 in x and z, past all four borders even before it is widened.
    Carve(carved, baked, {Box(Vector3f(8, 0.5f, 8), Vector3f(9, 0.5f, 9))});
    EXPECT_EQ(carved.status, kCarvedTileCarved);
    EXPECT_EQ(carved.data, nullptr);
    EXPECT_EQ(carved.size, 0);
}

TEST_F(CarvedTileBuilderTest, DamagedBakedDataFails)
{
    // Lies on the 4-cell tiles used below, at 1..3, so damage that went unnoticed would show up as
    // a carved tile.
    const CarveShape box = Box(Vector3f(2, 0.5f, 2), Vector3f(1, 0.5f, 1));
    struct Case
    {
        const char* what;
        void (*damage)(Blob&);
    };
    const Case cases[] = {
        {"magic", [](Blob& b) { b.bytes[0] ^= 1; }},
        {"version", [](Blob& b) { b.bytes[4] = 15; }},
        {"cut short", [](Blob& b) { b.size -= 4; }},
        {"vertex count above the data", [](Blob& b) { b.bytes[24] += 1; }},
        {"polygon vertex past the vertices", [](Blob& b) {
             const auto& h = *reinterpret_cast<const NavTileHeader*>(b.data());
             auto* poly = reinterpret_cast<NavPoly*>(b.data() + 72 + 12 * size_t(h.vertCount));
             // Valid indices end at vertCount - 1, so this is the first one out of range.
             poly->verts[1] = uint16_t(h.vertCount);
         }},
        {"detail triangle index past its polygon's vertices", [](Blob& b) {
             const auto& h = *reinterpret_cast<const NavTileHeader*>(b.data());
             // The triangles come last, behind the header, the vertices, the polygons with their
             // detail ranges, and the detail vertices.
             auto* tris = reinterpret_cast<NavDetailTriangle*>(b.data() + 72 + 12 * size_t(h.vertCount) + 44 * size_t(h.polyCount) +
                 12 * size_t(h.detailVertCount));
             tris[0].indices[2] = 9;
         }},
        {"neighbour past the polygons", [](Blob& b) {
             const auto& h = *reinterpret_cast<const NavTileHeader*>(b.data());
             // Codes are index plus one, so polyCount still names the last polygon and polyCount +
             // 1 is the first to name none.
             reinterpret_cast<NavPoly*>(b.data() + 72 + 12 * size_t(h.vertCount))->neighbours[0] = uint16_t(h.polyCount + 1);
         }},
    };
    for (const Case& c : cases)
    {
        // A new tile for each case, so that one kind of damage does not carry over to the next.
        Blob baked = FlatTile(4);
        c.damage(baked);
        Carved carved;
        Carve(carved, baked, {box});
        EXPECT_EQ(carved.status, kCarvedTileFailed) << c.what;
        EXPECT_EQ(carved.data, nullptr) << c.what;
    }
    // Sound bytes one byte off a word boundary: the mesh reads blobs in place and would refuse them.
    Blob sound = FlatTile(4);
    // Words give a base aligned to 4, so one byte further on is certain to be misaligned. The two
    // spare words make room for the shift.
    std::vector<uint32_t> shifted(sound.size / 4 + 2);
    auto* misaligned = reinterpret_cast<uint8_t*>(shifted.data()) + 1;
    std::memcpy(misaligned, sound.data(), sound.size);
    uint8_t* data = nullptr;
    int32_t size = 0;
    EXPECT_EQ(BuildCarvedTile(&data, &size, misaligned, sound.size, 1, &box, kHeight, kRadius, kTileSize), kCarvedTileFailed);
    EXPECT_EQ(data, nullptr);
}

TEST_F(CarvedTileBuilderTest, RunningOutOfScratchGivesNoDataAndLeavesNothingBehind)
{
    Blob baked = FlatTile();
    const CarveShape box = Box(Vector3f(8, 0.5f, 8), Vector3f(1, 0.5f, 1));
    for (const int failFrom : {0, 5, 40})
    {
        // Counting starts again each round, so failFrom is measured from this build's first
        // allocation. The later values let some work be done first, so there is scratch to give
        // back.
        CountingHooks::allocations = 0;
        CountingHooks::failFrom = failFrom;
        uint8_t* data = nullptr;
        int32_t size = 0;
        // Running out of memory reports the same as a tile with nothing left: carved, with null
        // data.
        EXPECT_EQ(BuildCarvedTile(&data, &size, baked.data(), baked.size, 1, &box, kHeight, kRadius, kTileSize), kCarvedTileCarved) << failFrom;
        EXPECT_EQ(data, nullptr);
        EXPECT_TRUE(CountingHooks::live.empty()) << failFrom;
    }
    // The hooks are static, so the setting would otherwise carry over into later tests.
    CountingHooks::failFrom = -1;
}

TEST_F(CarvedTileBuilderTest, AnUnchangedPolygonThatLosesACornerGetsADetailMeshOfItsOwn)
{
    // A baked pentagon with a very short east edge C-D, and beside it a new sliver (D, C, X)
    // whose collapse merges D into C: the pentagon becomes a quad while its baked detail
    // triangles still name corner 4.
    DetailMesh detail;
    // Five vertices from 0 and three triangles from 0. The closing zeros mean no box tree, so a
    // query hands over all the triangles.
    detail.polys.push_back({0, 5, 0, 3, 0, 0});
    // D is the next float below 2, about 1.2e-7 away: a different vertex from C, but far nearer
    // than the 0.001 given to the mesh.
    const Vector3f a(0, 0, 0), b(0, 0, 2), c(2, 0, 2), d(2, 0, 2 - 1e-7f), e(2, 0, 0);
    for (const Vector3f& v : {a, b, c, d, e})
        detail.vertices.push_back(v);
    // A fan from corner 0: (0, 1, 2), (0, 2, 3), (0, 3, 4). Each triangle takes four entries in
    // tris, and the last is not a corner.
    for (uint16_t k = 1; k < 4; ++k)
        for (uint16_t v : {uint16_t(0), k, uint16_t(k + 1), uint16_t(0)})
            detail.tris.push_back(v);
    detail.polys.push_back({5, 3, 3, 1, 0, 0});
    for (const Vector3f& v : {d, c, Vector3f(3, 0, 1)})
        detail.vertices.push_back(v);
    for (uint16_t v : {0, 1, 2, 0})
        detail.tris.push_back(v);

    DynamicMesh mesh(0.001f);
    for (const Vector3f& v : {a, b, c, d, e, Vector3f(3, 0, 1)})
        mesh.AddVertex(v);
    NavPoly pentagon {};
    pentagon.vertCount = 5;
    for (uint16_t k = 0; k < 5; ++k)
        pentagon.verts[k] = k;
    mesh.AddPolygon(pentagon, 0);
    NavPoly sliver {};
    sliver.vertCount = 3;
    // Runs from D to C where the pentagon runs from C to D, so the two share that edge.
    sliver.verts[0] = 3;
    sliver.verts[1] = 2;
    sliver.verts[2] = 5;
    mesh.AddPolygon(sliver, 1);
    mesh.polys[1].isNew = 1;
    mesh.Finalize();
    ExpectSoundMesh(mesh);
    // With D merged into C the sliver has two corners left and goes, while the pentagon keeps
    // four.
    ASSERT_EQ(mesh.polys.size(), 1);
    ASSERT_EQ(mesh.polys[0].vertCount, 4);
    EXPECT_EQ(mesh.polys[0].isNew, 1) << "no longer the baked polygon its detail triangles were made for";

    ClippedDetailMeshes clipped;
    // A zero centre leaves the vertices where they are, so the area can be compared directly.
    ClipDetailMeshes(clipped, mesh, detail, Vector3f::zero, mesh.Tolerance());
    ASSERT_TRUE(clipped.perPoly[0].present);
    const ClippedDetailMeshes::Entry& entry = clipped.perPoly[0];
    float area = 0.0f;
    for (int t = 0; t < entry.indexCount / 3; ++t)
    {
        std::vector<Vector3f> corners;
        for (int k = 0; k < 3; ++k)
        {
            const uint16_t index = clipped.indices[entry.firstIndex + 3 * t + k];
            // Indices count from the entry's own first vertex, not from the start of the shared
            // array.
            ASSERT_LT(index, entry.vertexCount);
            corners.push_back(clipped.vertices[entry.firstVertex + index]);
        }
        area += 0.5f * WindingAreaXZ(corners);
    }
    // The quad A, B, C, E measures 2 by 2.
    EXPECT_NEAR(area, 4.0f, 1e-4f) << "its own detail triangles cover the quad";
}

TEST_F(CarvedTileBuilderTest, PathsOverACarvedTileGoRoundTheHoleAndCrossItsBorders)
{
    // Three by three tiles; the middle one gets a wall across most of it: the hole is x 22.5..25.5,
    // z 18.5..29.5.
    std::vector<std::vector<uint8_t>> tiles = WriteTiledGrid(3, 16, [](int, int) { return false; });
    Blob middle = TileOf(tiles[4]);
    Carved carved;
    Carve(carved, middle, {Box(Vector3f(24, 0.5f, 24), Vector3f(1, 0.5f, 5))});
    ExpectSoundCarvedTile(carved);

    dtNavMesh* mesh = createNavMesh();
    ASSERT_EQ(mesh->setup({kTileSize, kHeight, kRadius, 0.4f, 1.0f}), NavStatusSucceeded);
    for (size_t t = 0; t < tiles.size(); ++t)
    {
        if (t == 4)
            continue; // the carved one goes in instead
        // Without NavTileFreeData the bytes still belong to tiles, which is declared before the
        // mesh is created and outlives it.
        EXPECT_EQ(mesh->insertTile(tiles[t].data(), int32_t(tiles[t].size()), 0, 0, nullptr), NavStatusSucceeded) << t;
    }
    ASSERT_EQ(mesh->insertTile(carved.data, carved.size, NavTileFreeData, 0, nullptr), NavStatusSucceeded);
    // Otherwise the destructor of carved would free the blob a second time.
    carved.data = nullptr; // the mesh owns it now
    dtNavMeshQuery* query = createNavMeshQuery(mesh, 4096);
    ASSERT_NE(query, nullptr);
    const dtQueryFilter filter;
    const float from[3] = {2, 0, 24}, to[3] = {46, 0, 24};
    const float reach[3] = {0.1f, 1, 0.1f};
    PolyRef start = 0, end = 0;
    ASSERT_EQ(query->findNearestPoly(from, reach, filter, &start, nullptr), NavStatusSucceeded);
    ASSERT_EQ(query->findNearestPoly(to, reach, filter, &end, nullptr), NavStatusSucceeded);
    // The hole's nearest side is 1.5 away, well beyond the search reach of 0.1.
    const float inHole[3] = {24, 0, 24};
    PolyRef none = 0;
    query->findNearestPoly(inHole, reach, filter, &none, nullptr);
    EXPECT_EQ(none, 0u) << "nothing walkable inside the hole";

    ASSERT_FALSE(NavStatusIsFailure(query->beginPathSearch(start, end, from, to, filter)));
    // A budget meant to finish the search in this one call.
    query->continuePathSearch(1 << 20, nullptr);
    int count = 0;
    ASSERT_EQ(query->endPathSearch(&count), NavStatusSucceeded) << "whole, not partial";
    std::vector<PolyRef> path(512);
    ASSERT_EQ(query->copyPathResult(path.data(), &count, 512), NavStatusSucceeded);
    float points[3 * 64];
    int pointCount = 0;
    ASSERT_EQ(query->buildStraightPath(from, to, path.data(), count, points, nullptr, nullptr, &pointCount, 64), NavStatusSucceeded);
    // Two points would be the direct line along z = 24, which runs through the hole. A way round
    // needs a corner between start and goal.
    ASSERT_GE(pointCount, 3) << "the straight line is blocked";
    EXPECT_EQ(points[3 * (pointCount - 1)], 46.0f);
    // No corner inside the widened outline, no segment through it (checked by sampling).
    const auto inside = [](float x, float z) { return x > 22.5f + 1e-3f && x < 25.5f - 1e-3f && z > 18.5f + 1e-3f && z < 29.5f - 1e-3f; };
    for (int i = 0; i + 1 < pointCount; ++i)
        for (int s = 0; s <= 200; ++s)
        {
            const float t = float(s) / 200.0f;
            const float x = points[3 * i] + (points[3 * i + 3] - points[3 * i]) * t;
            const float z = points[3 * i + 2] + (points[3 * i + 5] - points[3 * i + 2]) * t;
            EXPECT_FALSE(inside(x, z)) << "segment " << i << " at " << x << ", " << z;
        }
    // The query was created on the mesh, so it goes first.
    destroyNavMeshQuery(query);
    destroyNavMesh(mesh);
}
} // namespace carved_tile_tests
