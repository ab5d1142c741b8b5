/*
 * Exercises colliders from three sides: where their fixtures go and with what geometry, when they
 * are rebuilt, and how stored data loads. Scene tests make game objects, change transforms or
 * fields, and read the shapes back from Box2D in the body's space. Loading tests write ShapeFields
 * through StoredShape2D and read them into a collider that has no game object. BuildMarker tells a
 * rebuild from fixtures left alone, which the geometry by itself could not show.
 */
#include "Runtime/Physics2D/Collider2D.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "Runtime/Physics2D/Box2D/Box2DBody.h"
#include "Runtime/Physics2D/Box2D/Box2DFixtures.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Physics2DTestSupport.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/PolygonShapeValidity.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"

namespace
{
using Collider2DTest = Physics2DTest;

// The fields of a stored box or circle; version 1 keeps the offset as
// "m_Center".
struct ShapeFields : StoredBehaviourPart
{
    int32_t version = 2;
    float density = 1.0f;
    PPtr<PhysicsMaterial2D> material;
    bool isTrigger = false;
    bool usedByEffector = false;
    Vector2f offset;
    Vector2f size{1.0f, 1.0f};
    float radius = 0.5f;
    // Independent of the version, so a test can store a centre in data whose version should ignore
    // it.
    bool hasCenter = false;
    Vector2f center;
};

template <class Shape>
struct StoredShape2D : ShapeFields
{
    // The stored side takes the name of the real class, so the data stands for that class.
    static constexpr const char* kClassName = Shape::kClassName;
    static constexpr bool kIsBox = std::is_same_v<Shape, BoxCollider2D>;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // From here the order follows Collider2D::Transfer and then the shape's own fields. A
        // plain read has no type tree to match names, so a changed order would put values in the
        // wrong fields.
        transfer.SetVersion(version);
        TransferBehaviourPart(transfer);
        transfer.Transfer(density, "m_Density");
        transfer.Transfer(material, "m_Material");
        transfer.Transfer(isTrigger, "m_IsTrigger");
        transfer.Transfer(usedByEffector, "m_UsedByEffector");
        transfer.Align();
        transfer.Transfer(offset, "m_Offset");
        if constexpr (kIsBox)
            transfer.Transfer(size, "m_Size");
        else
            transfer.Transfer(radius, "m_Radius");
        if (hasCenter)
            transfer.Transfer(center, "m_Center");
    }
};

// A new collider of the class read from the fields, checked against their type tree or plainly.
template <class Shape>
Shape& ReadShape(const ShapeFields& fields, bool checked)
{
    Shape* shape = CreateObject<Shape>(kMemBaseObject);
    // Gives the new object its defaults first, so a field that the stored layout lacks has a known
    // value.
    shape->Reset();
    StoredShape2D<Shape> stored;
    // Copies just the shared base part; the class name and the choice between size and radius come
    // from the template argument.
    static_cast<ShapeFields&>(stored) = fields;
    if (checked)
        ReadCheckedFromStoredLayout(*shape, stored);
    else
        ReadFromStoredLayout(*shape, stored);
    // Called here explicitly so that tests see repaired values. The object is not attached to a
    // game object, and the caller must destroy it.
    shape->CheckConsistency();
    return *shape;
}

// The extents of a fixture's points in its body's space.
struct Extents
{
    // The limits start inverted, so the first point replaces both. Without points the size is
    // negative, which no expected size matches.
    Vector2f min{1e9f, 1e9f};
    Vector2f max{-1e9f, -1e9f};
    Vector2f Size() const { return max - min; }
};

Extents ExtentsOf(const b2Fixture& fixture)
{
    Vector2f points[8];
    // Capping the count keeps the loop inside the eight-element buffer.
    const int32_t count = std::min(Box2DLayer::GetShapePoints(fixture, points, 8), 8);
    Extents extents;
    for (int32_t i = 0; i < count; ++i)
    {
        extents.min = Vector2f(std::min(extents.min.x, points[i].x), std::min(extents.min.y, points[i].y));
        extents.max = Vector2f(std::max(extents.max.x, points[i].x), std::max(extents.max.y, points[i].y));
    }
    return extents;
}

// A material whose friction marks the fixtures of each build: a rebuild takes the new value.
class BuildMarker
{
public:
    explicit BuildMarker(Collider2D& collider) : m_Collider(collider)
    {
        m_Material = CreateObject<PhysicsMaterial2D>(kMemBaseObject);
        m_Material->Reset();
        collider.SetMaterial(m_Material);
        // The material is only read during a build, so this rebuild is what puts its friction into
        // the fixtures.
        collider.Recreate(true, nullptr);
    }
    ~BuildMarker() { Object::DestroySingle(m_Material); }
    // True when the collider's fixtures were built since the last call.
    bool Rebuilt()
    {
        // Needs at least one fixture. On the first call the fixture holds 0.4 and equals m_Next,
        // giving true; the material then goes to 1.4. Without a build the fixture still holds 0.4,
        // so the next call gives false and moves the material to 2.4. A build after that copies
        // 2.4, and the call after it gives true. The value is copied, not computed, so exact
        // comparison works.
        const float built = Box2DLayer::GetFriction(*m_Collider.GetFixtures()[0]);
        const bool rebuilt = built == m_Next;
        m_Next += 1.0f;
        m_Material->SetFriction(m_Next);
        return rebuilt;
    }

private:
    Collider2D& m_Collider;
    PhysicsMaterial2D* m_Material = nullptr;
    // Must equal the friction a material has after Reset, or the first call would miss the build
    // made in the constructor.
    float m_Next = 0.4f;
};
} // namespace

TEST_F(Collider2DTest, WithoutARigidbodyTheFixtureIsOnTheGroundInWorldCoordinates)
{
    Kolvi::GameObject& object = Make("Floor", {"Transform", "BoxCollider2D"}, Vector3f(3.0f, 4.0f, 2.0f));
    const BoxCollider2D& box = Get<BoxCollider2D>(object);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_EQ(box.GetAttachedBody(), GetGroundBody2D());
    const Extents extents = ExtentsOf(*box.GetFixtures()[0]);
    // A unit box centred on (3, 4) begins at x = 3 - 0.5 and ends at y = 4 + 0.5; the z position
    // of 2 has no part in it.
    EXPECT_NEAR(extents.min.x, 2.5f, 1e-5f);
    EXPECT_NEAR(extents.max.y, 4.5f, 1e-5f);
    EXPECT_TRUE(box.OverlapPoint(Vector2f(3.2f, 4.1f)));
    EXPECT_FALSE(box.OverlapPoint(Vector2f(0.0f, 0.0f)));
}

TEST_F(Collider2DTest, AChildColliderRebuildsOnlyWhenItMovesRelativeToItsBody)
{
    Kolvi::GameObject& parent = Make("Body", {"Transform", "Rigidbody2D"});
    Kolvi::GameObject& child = Make("Part", {"Transform", "BoxCollider2D"});
    TransformOf(child).SetParent(&TransformOf(parent), 0);
    BoxCollider2D& box = Get<BoxCollider2D>(child);
    BuildMarker marker(box);
    // Uses up the build made by the marker's constructor, so later calls report just what the
    // transform changes caused.
    ASSERT_TRUE(marker.Rebuilt());
    EXPECT_EQ(box.GetAttachedBody(), Get<Rigidbody2D>(parent).GetBody());

    // Body and child move together, so the matrix between them stays the same and the fixtures
    // must be left alone. The same holds for the turn below, where the half angle of 0.3 means 0.6
    // radians about z.
    TransformOf(parent).SetPosition(Vector3f(5.0f, 1.0f, 0.0f));
    EXPECT_FALSE(marker.Rebuilt());
    TransformOf(parent).SetLocalRotation(Quaternionf(0.0f, 0.0f, std::sin(0.3f), std::cos(0.3f)));
    EXPECT_FALSE(marker.Rebuilt());

    TransformOf(child).SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(marker.Rebuilt());
    // In body space the child's centre is at x = 1 and its half width is 0.5, so the left side is
    // at 0.5 wherever the body stands.
    EXPECT_NEAR(ExtentsOf(*box.GetFixtures()[0]).min.x, 0.5f, 1e-4f);

    // Scale is not part of the body's frame, so doubling the parent has to go into the shape: a
    // width of 1 becomes 2.
    TransformOf(parent).SetLocalScale(Vector3f(2.0f, 2.0f, 1.0f));
    EXPECT_TRUE(marker.Rebuilt());
    EXPECT_NEAR(ExtentsOf(*box.GetFixtures()[0]).Size().x, 2.0f, 1e-4f);
}

TEST_F(Collider2DTest, ReparentingUnderAnotherRigidbodyMovesTheFixtures)
{
    Kolvi::GameObject& first = Make("First", {"Transform", "Rigidbody2D"});
    Kolvi::GameObject& second = Make("Second", {"Transform", "Rigidbody2D"}, Vector3f(4.0f, 0.0f, 0.0f));
    Kolvi::GameObject& part = Make("Part", {"Transform", "CircleCollider2D"});
    TransformOf(part).SetParent(&TransformOf(first));
    const CircleCollider2D& circle = Get<CircleCollider2D>(part);
    EXPECT_EQ(circle.GetAttachedRigidbody(false), &Get<Rigidbody2D>(first));
    TransformOf(part).SetParent(&TransformOf(second));
    EXPECT_EQ(circle.GetAttachedRigidbody(false), &Get<Rigidbody2D>(second));
    // A count of one shows that the fixture on the first body was dropped and not kept beside the
    // new one.
    EXPECT_EQ(circle.GetFixtures().size(), 1u);
}

TEST_F(Collider2DTest, ADisabledColliderHasNoFixturesAndEnablingBuildsThem)
{
    BoxCollider2D& box = Get<BoxCollider2D>(Make("Box", {"Transform", "BoxCollider2D"}));
    // No Recreate is called here: the change of the enabled state must itself remove the fixtures
    // and bring them back.
    box.SetEnabled(false);
    EXPECT_TRUE(box.GetFixtures().empty());
    box.SetEnabled(true);
    EXPECT_EQ(box.GetFixtures().size(), 1u);
}

TEST_F(Collider2DTest, TriggerFixturesAreSensors)
{
    BoxCollider2D& box = Get<BoxCollider2D>(Make("Zone", {"Transform", "BoxCollider2D"}));
    box.SetIsTrigger(true);
    // The setter stores the flag alone; the fixture takes it when it is built.
    box.Recreate(true, nullptr);
    EXPECT_TRUE(Box2DLayer::IsSensor(*box.GetFixtures()[0]));
}

TEST_F(Collider2DTest, BoxGeometryFollowsScaleAndRotationRelativeToTheBody)
{
    struct Case
    {
        Vector2f size;
        Vector3f scale;
        float turn;
        bool built;
        Vector2f expectedSize;
    };
    const float quarter = 0.5f * 3.14159265f;
    // The scale acts along the box's own axes before the turn, so a 2 by 1 box turned by a quarter
    // measures 1 by 2 in the body's space. In the third case the sides shrink to 0.0001 * 0.01 =
    // 0.000001, and in the fourth the width is zero; neither leaves a box that can be built.
    const Case cases[] = {
        {{1.0f, 1.0f}, {2.0f, 1.0f, 1.0f}, quarter, true, {1.0f, 2.0f}},
        {{1.0f, 1.0f}, {2.0f, 1.0f, 1.0f}, 0.0f, true, {2.0f, 1.0f}},
        {{0.0001f, 0.0001f}, {0.01f, 0.01f, 1.0f}, 0.0f, false, {}},
        {{1.0f, 1.0f}, {0.0f, 1.0f, 1.0f}, 0.0f, false, {}},
    };
    for (const Case& c : cases)
    {
        Kolvi::GameObject& body = Make("Body", {"Transform", "Rigidbody2D"});
        Kolvi::GameObject& part = Make("Part", {"Transform", "BoxCollider2D"});
        TransformOf(part).SetParent(&TransformOf(body), 0);
        // A quaternion about z holds the sine and cosine of half the angle, hence the factor 0.5.
        TransformOf(part).SetLocalRotation(Quaternionf(0.0f, 0.0f, std::sin(c.turn * 0.5f), std::cos(c.turn * 0.5f)));
        TransformOf(part).SetLocalScale(c.scale);
        BoxCollider2D& box = Get<BoxCollider2D>(part);
        box.SetSize(c.size);
        box.Recreate(true, nullptr);
        ASSERT_EQ(!box.GetFixtures().empty(), c.built) << c.scale.x;
        if (c.built)
        {
            const Vector2f size = ExtentsOf(*box.GetFixtures()[0]).Size();
            EXPECT_NEAR(size.x, c.expectedSize.x, 1e-4f);
            EXPECT_NEAR(size.y, c.expectedSize.y, 1e-4f);
        }
        // Removes the body with its part, so the next case starts without leftovers.
        DestroyGameObjectHierarchy(body);
    }
}

TEST_F(Collider2DTest, ACircleTakesTheLargerScaleAxisAndNeverVanishes)
{
    struct Case
    {
        Vector3f scale;
        float expected;
    };
    // The default radius of 0.5 times the larger absolute scale, 3, gives 1.5. Under zero scale a
    // circle keeps the minimum radius, where a box with a zero axis has no fixture at all.
    for (const Case& c : {Case{{2.0f, -3.0f, 1.0f}, 1.5f}, Case{{0.0f, 0.0f, 1.0f}, 0.0001f}})
    {
        Kolvi::GameObject& object = Make("Ball", {"Transform", "CircleCollider2D"});
        TransformOf(object).SetLocalScale(c.scale);
        CircleCollider2D& circle = Get<CircleCollider2D>(object);
        circle.Recreate(true, nullptr);
        ASSERT_EQ(circle.GetFixtures().size(), 1u);
        EXPECT_FLOAT_EQ(Box2DLayer::GetShapeRadius(*circle.GetFixtures()[0]), c.expected);
        DestroyGameObjectHierarchy(object);
    }
}

TEST_F(Collider2DTest, AnEdgeDropsPointsTooCloseToTheLastKeptOne)
{
    EdgeCollider2D& edge = Get<EdgeCollider2D>(Make("Edge", {"Transform", "EdgeCollider2D"}));
    // The second point lies 0.001 from the first and is dropped, so the shape runs straight from x
    // = 0 to x = 1.
    const Vector2f points[] = {{0.0f, 0.0f}, {0.001f, 0.0f}, {1.0f, 0.0f}};
    ASSERT_TRUE(edge.SetPoints(points, 3));
    // The two kept points form one segment, and the edge holds two fixtures for it.
    ASSERT_EQ(edge.GetFixtures().size(), 2u);
    Vector2f kept[4];
    ASSERT_EQ(Box2DLayer::GetShapePoints(*edge.GetFixtures()[0], kept, 4), 2);
    EXPECT_EQ(kept[0], Vector2f(0.0f, 0.0f));
    EXPECT_EQ(kept[1], Vector2f(1.0f, 0.0f));
    EXPECT_EQ(edge.GetAttachedBody(), GetGroundBody2D());
}

TEST_F(Collider2DTest, AnEdgeOfOnePointIsRefusedAndAnEmptyUpdateChangesNothing)
{
    Kolvi::GameObject& object = Make("Edge", {"Transform", "EdgeCollider2D"});
    EdgeCollider2D& edge = Get<EdgeCollider2D>(object);
    const Vector2f one[] = {{3.0f, 3.0f}};
    EXPECT_FALSE(edge.SetPoints(one, 1));
    // The refused call leaves the edge's two default points in place.
    EXPECT_EQ(edge.GetPoints().size(), 2u);

    dynamic_array<dynamic_array<Vector2f>> paths(kMemTempAlloc);
    MessageData data;
    data.type = kMessageParameterCollider2DUpdate;
    // The message carries a pointer to the array, not its contents, so the array must outlive the
    // send. The path added further down reaches the second send through this same pointer.
    data.value.pointer = &paths;
    object.SendMessageAny(kOnUpdateCollider2D, data);
    EXPECT_EQ(edge.GetPoints().size(), 2u);

    dynamic_array<Vector2f> path(kMemTempAlloc);
    path.push_back(Vector2f(0.0f, 0.0f));
    path.push_back(Vector2f(0.0f, 2.0f));
    path.push_back(Vector2f(2.0f, 2.0f));
    paths.push_back(path);
    object.SendMessageAny(kOnUpdateCollider2D, data);
    EXPECT_EQ(edge.GetPoints().size(), 3u);
}

TEST_F(Collider2DTest, AnEdgeIsSolidFromBothSides)
{
    Make("Edge", {"Transform", "EdgeCollider2D"});
    Kolvi::GameObject& above = Make("Above", {"Transform", "Rigidbody2D", "CircleCollider2D"}, Vector3f(0, 1, 0));
    Kolvi::GameObject& below = Make("Below", {"Transform", "Rigidbody2D", "CircleCollider2D"}, Vector3f(0, -1, 0));
    // Reversed gravity drives this circle up against the underside, while the other one falls onto
    // the top.
    Get<Rigidbody2D>(below).SetGravityScale(-1.0f);
    Step(100);
    // A circle of radius 0.5 rests with its centre about 0.5 from the edge. The limit of 0.4
    // allows for slight overlap, yet a circle that had passed through would be far on the other
    // side.
    EXPECT_GT(TransformOf(above).GetPosition().y, 0.4f);
    EXPECT_LT(TransformOf(below).GetPosition().y, -0.4f);
}

TEST_F(Collider2DTest, StoredShapesLoadRepaired)
{
    struct Case
    {
        bool box;
        Vector2f size;
        float radius;
        float density;
        Vector2f offset;
        Vector2f expectedSize;
        float expectedRadius;
        float expectedDensity;
    };
    const float nan = std::nanf("");
    // A NaN in one component resets the whole size to (1, 1), whereas a negative one is raised
    // alone: (-2, 3) becomes (0.0001, 3). Density -1 goes to 0, 5e9 to 1000000 and NaN to 1.
    // Radius -4 goes to 0.0001 and 3e9 to 1000000.
    const Case cases[] = {
        {true, {nan, 3.0f}, 0.5f, -1.0f, {nan, 0.0f}, {1.0f, 1.0f}, 0.5f, 0.0f},
        {true, {-2.0f, 3.0f}, 0.5f, 5e9f, {1.0f, 2.0f}, {0.0001f, 3.0f}, 0.5f, 1000000.0f},
        {false, {1.0f, 1.0f}, -4.0f, nan, {0.0f, INFINITY}, {1.0f, 1.0f}, 0.0001f, 1.0f},
        {false, {1.0f, 1.0f}, 3e9f, 2.0f, {1.0f, 1.0f}, {1.0f, 1.0f}, 1000000.0f, 2.0f},
    };
    for (const Case& c : cases)
    {
        ShapeFields fields;
        fields.size = c.size;
        fields.radius = c.radius;
        fields.density = c.density;
        fields.offset = c.offset;
        Collider2D* collider = nullptr;
        if (c.box)
        {
            BoxCollider2D& box = ReadShape<BoxCollider2D>(fields, false);
            EXPECT_EQ(box.GetSize(), c.expectedSize);
            collider = &box;
        }
        else
        {
            CircleCollider2D& circle = ReadShape<CircleCollider2D>(fields, false);
            EXPECT_FLOAT_EQ(circle.GetRadius(), c.expectedRadius);
            collider = &circle;
        }
        // Repeats the rule for offsets: a single component that is NaN or infinite replaces both
        // with zero.
        const bool finiteOffset = std::isfinite(c.offset.x) && std::isfinite(c.offset.y);
        EXPECT_EQ(collider->GetOffset(), finiteOffset ? c.offset : Vector2f(0.0f, 0.0f)) << c.box;
        EXPECT_FLOAT_EQ(collider->GetDensity(), c.expectedDensity) << c.box;
        Object::DestroySingle(collider);
    }
}

TEST_F(Collider2DTest, VersionOneCentreBecomesTheOffset)
{
    ShapeFields fields;
    fields.version = 1;
    fields.hasCenter = true;
    fields.center = Vector2f(1.0f, 2.0f);
    // The stored offset is left at its default, so an offset of (1, 2) can only have come from the
    // old centre.
    Collider2D* shapes[] = {&ReadShape<BoxCollider2D>(fields, true), &ReadShape<CircleCollider2D>(fields, true)};
    for (Collider2D* shape : shapes)
    {
        EXPECT_EQ(shape->GetOffset(), Vector2f(1.0f, 2.0f)) << shape->GetClassID();
        Object::DestroySingle(shape);
    }
    // The centre is still stored, but at version 2 it must be ignored, so the offset stays (0, 0).
    fields.version = 2;
    Collider2D& current = ReadShape<BoxCollider2D>(fields, true);
    EXPECT_EQ(current.GetOffset(), Vector2f(0.0f, 0.0f));
    Object::DestroySingle(&current);
}

TEST_F(Collider2DTest, ThePolygonCheckRefusesWhatTheLibraryCannotBuild)
{
    struct Case
    {
        std::vector<Vector2f> points;
        bool valid;
    };
    // One point more than the eight vertices Box2D allows by default; the points are distinct, so
    // the count is what rules them out.
    std::vector<Vector2f> nine;
    for (int i = 0; i < 9; ++i)
        nine.push_back(Vector2f(std::cos(float(i)), std::sin(float(i))));
    // The first two rows are a plain square and a triangle. Three points on a line enclose no
    // area, the square with sides of 0.001 falls within the distance at which Box2D merges
    // vertices, and two points make no polygon.
    const Case cases[] = {
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {{{0, 0}, {1, 0}, {0, 1}}, true},
        {nine, false},
        {{{0, 0}, {1, 0}, {2, 0}}, false},
        {{{0, 0}, {0.001f, 0}, {0.001f, 0.001f}, {0, 0.001f}}, false},
        {{{0, 0}, {1, 0}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidPolygonShape(c.points.data(), int32_t(c.points.size())), c.valid) << c.points.size();
}

TEST_F(Collider2DTest, AShapeAddedBesideARendererTakesItsSizeFromTheRenderersBounds)
{
    Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
    // The corners span x from 1 to 3 and y from 2 to 3, so the bounds have centre (2, 2.5) and
    // half extents (1, 0.5). The expected values below follow: a 2 by 1 box, a circle of radius 1,
    // and an edge across the middle from (1, 2.5) to (3, 2.5).
    const Vector3f corners[] = {{1.0f, 2.0f, 0.0f}, {3.0f, 2.0f, 0.0f}, {3.0f, 3.0f, 0.0f}};
    mesh->SetVertices(corners, 3);
    mesh->RecalculateBounds();
    const auto withRenderer = [&](const char* collider) -> Kolvi::GameObject& {
        Kolvi::GameObject& object = Make("Sprite", {"Transform", "MeshRenderer"});
        // The mesh must be in place before the collider is added, since the collider takes its
        // size from the bounds at that moment.
        static_cast<MeshRenderer*>(object.QueryComponentExact(MeshRenderer::kClassID))->SetSharedMesh(mesh->GetInstanceID());
        std::string error;
        // The lambda returns a value, and a fatal GoogleTest assertion works only in functions
        // returning void, so this check is a non-fatal one.
        EXPECT_NE(AddComponentByName(object, collider, error), nullptr) << error;
        return object;
    };
    const BoxCollider2D& box = Get<BoxCollider2D>(withRenderer("BoxCollider2D"));
    EXPECT_EQ(box.GetSize(), Vector2f(2.0f, 1.0f));
    EXPECT_EQ(box.GetOffset(), Vector2f(2.0f, 2.5f));
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    // The fixture already has the new size and offset without a call to Recreate: its left side is
    // at 2 - 1 = 1.
    EXPECT_NEAR(ExtentsOf(*box.GetFixtures()[0]).min.x, 1.0f, 1e-4f);

    const CircleCollider2D& circle = Get<CircleCollider2D>(withRenderer("CircleCollider2D"));
    EXPECT_FLOAT_EQ(circle.GetRadius(), 1.0f);
    EXPECT_EQ(circle.GetOffset(), Vector2f(2.0f, 2.5f));

    const EdgeCollider2D& edge = Get<EdgeCollider2D>(withRenderer("EdgeCollider2D"));
    ASSERT_EQ(edge.GetPoints().size(), 2u);
    EXPECT_EQ(edge.GetPoints()[0], Vector2f(1.0f, 2.5f));
    EXPECT_EQ(edge.GetPoints()[1], Vector2f(3.0f, 2.5f));

    // Without a renderer the defaults stay.
    EXPECT_EQ(Get<BoxCollider2D>(Make("Plain", {"Transform", "BoxCollider2D"})).GetSize(), Vector2f(1.0f, 1.0f));
    // The renderers refer to the mesh, so their game objects go before it is destroyed.
    DestroyRootHierarchies();
    Object::DestroySingle(mesh);
}
