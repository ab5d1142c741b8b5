/*
 * Checks the polygon collider by what it builds: fixture counts, corners and areas read back from
 * Box2D, and point queries through the physics manager. Tests that look at fixtures edit the paths
 * and then call Recreate, or send the update message, which rebuilds by itself. Areas and sample
 * points are compared rather than exact pieces, since how an outline is cut is up to the
 * tessellator. The last test loads a stored layout and looks at the paths alone.
 */
#include "Runtime/Physics2D/PolygonCollider2D.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Physics2D/Box2D/Box2DFixtures.h"
#include "Runtime/Physics2D/Physics2DTestSupport.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"

namespace
{
using PolygonCollider2DTest = Physics2DTest;

dynamic_array<Vector2f> Path(std::initializer_list<Vector2f> points)
{
    dynamic_array<Vector2f> path(kMemTempAlloc);
    for (const Vector2f& point : points)
        path.push_back(point);
    return path;
}

// Side 2 and area 4, listed clockwise; the expected areas below count on it.
const dynamic_array<Vector2f> kSquare = Path({{-1, -1}, {-1, 1}, {1, 1}, {1, -1}});

// A polygon collider on the ground with the given paths, built.
PolygonCollider2D& Polygon(std::initializer_list<dynamic_array<Vector2f>> paths)
{
    Kolvi::GameObject& object = Physics2DTest::Make("Polygon", {"Transform", "PolygonCollider2D"});
    PolygonCollider2D& polygon = *object.QueryComponent<PolygonCollider2D>();
    polygon.GetPaths().assign(paths.begin(), paths.end());
    polygon.Recreate(true, nullptr);
    return polygon;
}

// Shoelace formula: the cross products of neighbouring corners add up to twice the signed area,
// and fabs makes the winding irrelevant. For the square of side 2 each of the four edges adds 2,
// so 8 is halved to 4.
float AreaOf(const b2Fixture& fixture)
{
    // Eight entries are enough, because the collider cuts pieces of at most eight corners.
    Vector2f points[8];
    const int32_t count = Box2DLayer::GetShapePoints(fixture, points, 8);
    float twice = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector2f& a = points[i];
        // The modulo closes the outline from the last corner back to the first.
        const Vector2f& b = points[(i + 1) % count];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) * 0.5f;
}

// The pieces do not overlap, so their sum is the filled area however the outline was cut.
float TotalArea(const Collider2D& collider)
{
    float area = 0.0f;
    for (const b2Fixture* fixture : collider.GetFixtures())
        area += AreaOf(*fixture);
    return area;
}

// Asks the whole world on all layers and at any depth, so a collider left over from earlier would
// count as well.
bool Holds(const Vector2f& point)
{
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    return GetPhysics2DManager()->OverlapPoint(point, ~0u, found, -INFINITY, INFINITY) > 0;
}

// A stored polygon collider whose paths sit under the given field name.
struct StoredPolygonCollider : StoredBehaviourPart
{
    static constexpr const char* kClassName = "PolygonCollider2D";
    struct Paths
    {
        SpriteOutlinePaths paths;
        static const char* GetTypeString() { return "Polygon2D"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(paths, "m_Paths");
        }
    };
    float density = 1.0f;
    PPtr<PhysicsMaterial2D> material;
    bool isTrigger = false;
    bool usedByEffector = false;
    Vector2f offset;
    Paths points;
    // Variable so that the same layout can be written under the old field name.
    const char* pointsName = "m_Points";

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBehaviourPart(transfer);
        transfer.Transfer(density, "m_Density");
        transfer.Transfer(material, "m_Material");
        transfer.Transfer(isTrigger, "m_IsTrigger");
        transfer.Transfer(usedByEffector, "m_UsedByEffector");
        // The padding after the two bools is part of the layout that the collider reads.
        transfer.Align();
        transfer.Transfer(offset, "m_Offset");
        transfer.Transfer(points, pointsName);
    }
};
} // namespace

TEST_F(PolygonCollider2DTest, TheDefaultSquareIsOneFixtureWithItsFourCorners)
{
    Kolvi::GameObject& object = Make("Square", {"Transform", "PolygonCollider2D"});
    PolygonCollider2D& polygon = Get<PolygonCollider2D>(object);
    polygon.GetPaths().assign(1, kSquare);
    polygon.Recreate(true, nullptr);
    ASSERT_EQ(polygon.GetFixtures().size(), 1u);
    Vector2f corners[8];
    // Asserted, not expected, because the search below reads exactly four entries.
    ASSERT_EQ(Box2DLayer::GetShapePoints(*polygon.GetFixtures()[0], corners, 8), 4);
    // Box2D may start the polygon at any corner, so each one is searched for instead of compared
    // by index.
    for (const Vector2f& expected : kSquare)
        EXPECT_TRUE(std::find(std::begin(corners), std::begin(corners) + 4, expected) != std::begin(corners) + 4)
            << expected.x << ", " << expected.y;
    // The skin Box2D puts around polygons, twice its linear slop of 0.005.
    EXPECT_FLOAT_EQ(Box2DLayer::GetShapeRadius(*polygon.GetFixtures()[0]), 0.01f);
}

TEST_F(PolygonCollider2DTest, OutlinesBecomeConvexPiecesCoveringWhatTheOddRuleFills)
{
    struct Case
    {
        const char* name;
        std::vector<dynamic_array<Vector2f>> paths;
        float area;
        std::vector<Vector2f> inside;
        std::vector<Vector2f> outside;
    };
    // The areas follow from the odd rule. The hole case is 16 minus 4. The figure-eight crosses
    // itself at (1, 1) and leaves a left and a right triangle of base 2 and height 1, so 1 + 1. In
    // the last two cases the bad path adds nothing and the remaining square gives the whole area.
    const Case cases[] = {
        {"an L of three unit squares",
         {Path({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}})},
         3.0f,
         {{0.5f, 0.5f}, {1.5f, 0.5f}, {0.5f, 1.5f}},
         {{1.5f, 1.5f}}},
        {"a square with a square hole",
         {Path({{-2, -2}, {-2, 2}, {2, 2}, {2, -2}}), Path({{-1, -1}, {-1, 1}, {1, 1}, {1, -1}})},
         12.0f,
         {{-1.5f, 0.0f}, {0.0f, 1.5f}},
         {{0.0f, 0.0f}, {0.5f, -0.5f}}},
        {"a figure-eight",
         {Path({{0, 0}, {2, 2}, {2, 0}, {0, 2}})},
         2.0f,
         {{0.3f, 1.0f}, {1.7f, 1.0f}},
         {{1.0f, 0.3f}, {1.0f, 1.7f}}},
        {"a far point drops its path, another still builds",
         {Path({{0, 0}, {2000000, 0}, {0, 1}}), Path({{10, 10}, {10, 11}, {11, 11}, {11, 10}})},
         1.0f,
         {{10.5f, 10.5f}},
         {{0.1f, 0.1f}}},
        {"a path that is not finite is dropped",
         {Path({{0, 0}, {NAN, 0}, {0, 1}}), kSquare},
         4.0f,
         {{0.0f, 0.0f}},
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Kolvi::GameObject& object = Make("Outline", {"Transform", "PolygonCollider2D"});
        PolygonCollider2D& polygon = Get<PolygonCollider2D>(object);
        polygon.GetPaths().assign(c.paths.begin(), c.paths.end());
        polygon.Recreate(true, nullptr);
        // A lower bound only, as the number of pieces is the tessellator's choice.
        EXPECT_GE(polygon.GetFixtures().size(), 1u);
        EXPECT_NEAR(TotalArea(polygon), c.area, 1e-4f);
        for (const Vector2f& point : c.inside)
            EXPECT_TRUE(Holds(point)) << point.x << ", " << point.y;
        for (const Vector2f& point : c.outside)
            EXPECT_FALSE(Holds(point)) << point.x << ", " << point.y;
        // Without this the next case's queries would hit the old outline: the L covers (1, 0.3),
        // which the figure-eight expects to be empty.
        DestroyGameObjectHierarchy(object);
    }
}

TEST_F(PolygonCollider2DTest, PointsCloserThanTheWeldingDistanceBecomeOne)
{
    // (1, 1) and (1.001, 1) are 0.001 apart, within the welding distance of 0.0025, so five points
    // become four corners.
    PolygonCollider2D& polygon = Polygon({Path({{-1, -1}, {-1, 1}, {1, 1}, {1.001f, 1}, {1, -1}})});
    ASSERT_EQ(polygon.GetFixtures().size(), 1u);
    Vector2f corners[8];
    EXPECT_EQ(Box2DLayer::GetShapePoints(*polygon.GetFixtures()[0], corners, 8), 4);
}

TEST_F(PolygonCollider2DTest, AFirstPathOfFewerThanThreePointsLeavesTheColliderWithoutFixtures)
{
    // The square in second place would build alone, but path 0 has two points and stops the whole
    // build.
    EXPECT_TRUE(Polygon({Path({{0, 0}, {1, 0}}), kSquare}).GetFixtures().empty());
    EXPECT_TRUE(Polygon({}).GetFixtures().empty());
}

TEST_F(PolygonCollider2DTest, AnUpdateReplacesOnlyTheFirstPathAndRebuilds)
{
    const dynamic_array<Vector2f> far = Path({{10, 10}, {10, 11}, {11, 11}, {11, 10}});
    PolygonCollider2D& polygon = Polygon({kSquare, far});
    // The square of side 2 gives 4 and the distant unit square 1.
    EXPECT_NEAR(TotalArea(polygon), 5.0f, 1e-4f);

    dynamic_array<dynamic_array<Vector2f>> paths(kMemTempAlloc);
    MessageData data;
    data.type = kMessageParameterCollider2DUpdate;
    // The message carries the list's address, so the push below changes what the second send
    // delivers.
    data.value.pointer = &paths;
    polygon.GetGameObject().SendMessageAny(kOnUpdateCollider2D, data);
    // The list is still empty here, and path 0 keeps its four points.
    EXPECT_EQ(polygon.GetPaths()[0].size(), 4u);

    paths.push_back(Path({{0, 0}, {3, 0}, {3, 3}}));
    polygon.GetGameObject().SendMessageAny(kOnUpdateCollider2D, data);
    ASSERT_EQ(polygon.GetPaths().size(), 2u);
    EXPECT_EQ(polygon.GetPaths()[0].size(), 3u);
    EXPECT_EQ(polygon.GetPaths()[1].size(), 4u);
    // The triangle with legs of 3 has area 4.5, and the untouched second path adds 1.
    EXPECT_NEAR(TotalArea(polygon), 4.5f + 1.0f, 1e-4f);
    // This point lies in the new triangle but outside the old square, so it shows that the
    // fixtures were rebuilt.
    EXPECT_TRUE(Holds(Vector2f(2.5f, 0.5f)));
}

TEST_F(PolygonCollider2DTest, WithoutARendererTheResetHookMakesAPentagonOfRadiusOneFromTheTop)
{
    Kolvi::GameObject& object = Make("Pentagon", {"Transform", "PolygonCollider2D"});
    PolygonCollider2D& polygon = Get<PolygonCollider2D>(object);
    // Empties the paths set by the constructor, so what is checked below comes from the hook.
    polygon.Reset();
    EXPECT_TRUE(polygon.GetPaths().empty());
    polygon.ResetHook();
    ASSERT_EQ(polygon.GetPaths().size(), 1u);
    const dynamic_array<Vector2f>& path = polygon.GetPaths()[0];
    ASSERT_EQ(path.size(), 5u);
    EXPECT_NEAR(path[0].x, 0.0f, 1e-6f);
    EXPECT_NEAR(path[0].y, 1.0f, 1e-6f);
    // The second corner sits 72 degrees from the top towards positive x: sin 72 is about 0.951.
    EXPECT_NEAR(path[1].x, std::sin(6.2831855f / 5.0f), 1e-5f);
}

TEST_F(PolygonCollider2DTest, StoredPathsLoadUnderTheirNewAndTheirOldName)
{
    for (const char* name : {"m_Points", "m_Poly"})
    {
        SCOPED_TRACE(name);
        StoredPolygonCollider stored;
        stored.pointsName = name;
        stored.points.paths = {kSquare, Path({{5, 5}, {6, 5}, {6, 6}})};
        PolygonCollider2D* polygon = CreateObject<PolygonCollider2D>(kMemBaseObject);
        // Without the reset the constructor's own path could pass for loaded data.
        polygon->Reset();
        ReadCheckedFromStoredLayout(*polygon, stored);
        ASSERT_EQ(polygon->GetPaths().size(), 2u);
        // The last point of the last path is right only if the nested arrays before it were read
        // in full.
        EXPECT_EQ(polygon->GetPaths()[1][2], Vector2f(6.0f, 6.0f));
        Object::DestroySingle(polygon);
    }
}
