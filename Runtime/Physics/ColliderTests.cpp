/*
 * Drives box, sphere and capsule colliders through their public calls and then reads back the kit
 * shape each one owns: filter words, flags, geometry, material, actor and pose. The fixture
 * supplies the physics manager and the helpers that make a collider on its own game object; the
 * test without a manager builds a bare environment instead. Several tests walk a table of cases
 * and destroy the game object at the end of each pass, so no case sees the shape of the one
 * before. The kit scene and its allocator are shared by the whole process of a test, so actor
 * counts are compared with a count taken earlier in the same test.
 */
#include <cmath>
#include <limits>

#include "Host/PhysicsKit/Material.h"
#include "Host/PhysicsKit/RigidActor.h"
#include "Host/PhysicsKit/Shape.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/KitAllocator.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Testing/LogCapture.h"

namespace
{
// The gap between 1 and the next float, 2^-23. The box cases expect it as the least half extent,
// while the sphere and capsule cases expect 1e-5.
constexpr float kFloatEpsilon = 1.1920929e-7f;

using ColliderTest = PhysicsComponentTest;

// The stored layout of a box collider of either version.
struct StoredBox
{
    static constexpr const char* kClassName = "BoxCollider";
    // Picks both the version number that is written and the name of the size field, so a test
    // changes the layout by setting this one value.
    int32_t version = 2;
    PPtr<Kolvi::GameObject> gameObject;
    PPtr<PhysicMaterial> material;
    bool isTrigger = false;
    bool enabled = true;
    Vector3f size{1, 1, 1};
    Vector3f center;

    // The order is the stored order: the two references, the two flags side by side, the alignment
    // after them, then the vectors. Moving a field or the alignment shifts everything stored
    // behind it.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(material, "m_Material");
        transfer.Transfer(isTrigger, "m_IsTrigger");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        // The same member serves both versions: under version 2 it holds full edge lengths, under
        // version 1 half of them. With 0.5 stored as an extent, the collider ends up with a size
        // of 1.
        transfer.Transfer(size, version == 2 ? "m_Size" : "m_Extents");
        transfer.Transfer(center, "m_Center");
    }
};
} // namespace

// Stay reports take precedence: 0x21C00 is 0x21400 plus bit 0x800, so a mask with both handlers
// gives the same bits as stay alone. With layer 5 in the low byte, word 0 reads 0x21C05.
TEST_F(ColliderTest, AStaticShapeCarriesLayerReportBitsAddressAndStaticBodyBits)
{
    struct Case
    {
        uint32_t mask;
        uint32_t reportBits;
    };
    for (const Case& c : {Case{0, 0}, Case{kMaskHandlesCollisionEnterExit, 0x21400},
                          Case{kMaskHandlesCollisionStay, 0x21C00},
                          Case{kMaskHandlesCollisionStay | kMaskHandlesCollisionEnterExit, 0x21C00}})
    {
        BoxCollider& box = Make<BoxCollider>("Crate");
        box.GetGameObject().SetLayer(5);
        // The rebuild brings layer 5 into both filters, and the mask is applied to the new shape
        // after it. In this order the query word stays a bare 5; when a layer message follows the
        // mask, as in the next test, the query word carries the report bits too.
        box.RecreateShape();
        box.SupportedMessagesDidChange(c.mask);
        const physicskit::Shape& shape = ShapeOf(box);
        // Widened to 64 bits first, so the shift by 32 below is defined even where pointers have
        // 32 bits. An address of 0x7F1234567890 splits into 0x34567890 for word 1 and 0x7F12 for
        // word 3.
        const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(&box));
        const physicskit::FilterData simulation = shape.getSimulationFilterData();
        const physicskit::FilterData query = shape.getQueryFilterData();
        EXPECT_EQ(simulation.word0, c.reportBits | 5u) << c.mask;
        EXPECT_EQ(query.word0, 5u);
        EXPECT_EQ(simulation.word1, uint32_t(address));
        EXPECT_EQ(simulation.word3, uint32_t(address >> 32));
        EXPECT_EQ(query.word1, uint32_t(address));
        EXPECT_EQ(query.word3, uint32_t(address >> 32));
        EXPECT_EQ(simulation.word2, uint32_t(kShapeOnStaticActor));
        EXPECT_EQ(query.word2, 0u);
        EXPECT_EQ(shape.getActor().getType(), physicskit::kActorTypeRigidStatic);
        EXPECT_EQ(shape.getActor().getScene(), GetKitScene());
        // The way back from a kit shape to its collider, apart from the address halves in the
        // filter words.
        EXPECT_EQ(shape.userData, &box);
        EXPECT_FLOAT_EQ(shape.getContactOffset(), m_Manager->GetDefaultContactOffset());
        DestroyGameObjectHierarchy(box.GetGameObject());
    }
}

// Only the low byte of word 0 belongs to the layer, so the rewrite must keep the bits above it:
// 0x21C00 with layer 9 becomes 0x21C09.
TEST_F(ColliderTest, ALayerChangeRewritesTheLayerAndKeepsTheReportBits)
{
    SphereCollider& sphere = Make<SphereCollider>("Ball");
    sphere.SupportedMessagesDidChange(kMaskHandlesCollisionStay);
    sphere.GetGameObject().SetLayer(9);
    MessageData none;
    // Sent by hand, since the collider rewrites its filter words in the handler of this message.
    // It needs no data, hence the empty one.
    sphere.GetGameObject().SendMessageAny(kOnLayersChanged, none);
    EXPECT_EQ(ShapeOf(sphere).getSimulationFilterData().word0, 0x21C00u | 9u);
    EXPECT_EQ(ShapeOf(sphere).getQueryFilterData().word0, 0x21C00u | 9u);
    EXPECT_EQ(ShapeOf(sphere).getSimulationFilterData().word2, uint32_t(kShapeOnStaticActor));
}

// The bit is added to the body bits and taken away again without touching them: word 2 goes from 1
// to 0x11 and back to 1.
TEST_F(ColliderTest, DisabledCollisionsSetTheirBitInSimulationWordTwoOnly)
{
    BoxCollider& box = Make<BoxCollider>("Crate");
    box.SetCollisionsDisabled(true);
    EXPECT_EQ(ShapeOf(box).getSimulationFilterData().word2, uint32_t(kShapeOnStaticActor | kShapeCollisionsDisabled));
    box.SetCollisionsDisabled(false);
    EXPECT_EQ(ShapeOf(box).getSimulationFilterData().word2, uint32_t(kShapeOnStaticActor));
}

// Simulation and trigger flags swap places while the scene query flag stays in both states. The
// mask of 7 keeps the comparison to the low three flag bits, so other flags on the shape do not
// matter.
TEST_F(ColliderTest, ATriggerQueriesAndTriggersButNeverSimulates)
{
    CapsuleCollider& capsule = Make<CapsuleCollider>("Zone");
    EXPECT_EQ(ShapeOf(capsule).getFlags() & 7u, uint32_t(physicskit::kSimulationShape | physicskit::kSceneQueryShape));
    capsule.SetIsTrigger(true);
    EXPECT_EQ(ShapeOf(capsule).getFlags() & 7u, uint32_t(physicskit::kSceneQueryShape | physicskit::kTriggerShape));
    // A shape made as a trigger is one from the start.
    capsule.RecreateShape();
    EXPECT_EQ(ShapeOf(capsule).getFlags() & 7u, uint32_t(physicskit::kSceneQueryShape | physicskit::kTriggerShape));
    capsule.SetIsTrigger(false);
    EXPECT_EQ(ShapeOf(capsule).getFlags() & 7u, uint32_t(physicskit::kSimulationShape | physicskit::kSceneQueryShape));
}

// A shape on a static actor has that actor to itself, so the count of static actors in the scene
// falls by one with the shape and returns with it.
TEST_F(ColliderTest, EnablingRebuildsTheShapeAndTheSameValueDoesNothing)
{
    BoxCollider& box = Make<BoxCollider>("Crate");
    physicskit::Shape* first = box.GetShape();
    ASSERT_NE(first, nullptr);
    const uint32_t actors = GetKitScene()->getNbActors(physicskit::kActorTypeRigidStatic);
    box.SetEnabled(true);
    // The same pointer means the shape was left alone, as it has been alive since it was read.
    EXPECT_EQ(box.GetShape(), first);
    box.SetEnabled(false);
    EXPECT_EQ(box.GetShape(), nullptr);
    EXPECT_EQ(GetKitScene()->getNbActors(physicskit::kActorTypeRigidStatic), actors - 1);
    box.SetEnabled(true);
    // Checked against null and not against the first pointer: the old shape's memory may be handed
    // out again, so an equal address would say nothing.
    EXPECT_NE(box.GetShape(), nullptr);
    EXPECT_EQ(GetKitScene()->getNbActors(physicskit::kActorTypeRigidStatic), actors);
}

// Of the three pairs A-B, A-C and B-C, the two with A must go and B-C must survive. The lists hold
// plain pointers, so an entry for A left in B or C would dangle once A is destroyed.
TEST_F(ColliderTest, DeactivationEmptiesBothSidesOfAnIgnorePair)
{
    BoxCollider& a = Make<BoxCollider>("A");
    SphereCollider& b = Make<SphereCollider>("B");
    CapsuleCollider& c = Make<CapsuleCollider>("C");
    a.IgnoreCollisionWith(b, true);
    a.IgnoreCollisionWith(c, true);
    b.IgnoreCollisionWith(c, true);
    ASSERT_TRUE(b.IgnoresCollisionWith(a));
    ASSERT_TRUE(c.IgnoresCollisionWith(a));
    a.GetGameObject().SetActive(false);
    EXPECT_EQ(a.GetShape(), nullptr);
    EXPECT_TRUE(a.GetIgnoredColliders().empty());
    EXPECT_FALSE(b.IgnoresCollisionWith(a));
    EXPECT_FALSE(c.IgnoresCollisionWith(a));
    EXPECT_TRUE(b.IgnoresCollisionWith(c));
    EXPECT_TRUE(c.IgnoresCollisionWith(b));
    a.GetGameObject().SetActive(true);
    EXPECT_NE(a.GetShape(), nullptr);
}

// The turn is a quarter circle about y. On a static actor the collider's centre goes into the
// actor's own pose, so a local centre of (1, 0, 0) turns into (0, 0, -1) and the actor moves from
// (1, 2, 3) to about (1, 2, 2).
TEST_F(ColliderTest, TheStaticActorFollowsTheTransformAndTheCentre)
{
    BoxCollider& box = Make<BoxCollider>("Crate");
    Transform& transform = TransformOf(box);
    const Quaternionf turn = AxisAngleToQuaternion(Vector3f::yAxis, 1.5707964f);
    transform.SetPositionAndRotation(Vector3f(1, 2, 3), turn);
    physicskit::Transform pose = ShapeOf(box).getActor().getGlobalPose();
    EXPECT_NEAR(pose.p.x, 1.0f, 1e-6f);
    EXPECT_NEAR(pose.p.z, 3.0f, 1e-6f);
    EXPECT_NEAR(pose.q.y, turn.y, 1e-6f);
    box.SetCenter(Vector3f(1, 0, 0));
    // Read again because the local variable holds a copy from before the centre changed.
    pose = ShapeOf(box).getActor().getGlobalPose();
    const Vector3f expected = transform.TransformPoint(Vector3f(1, 0, 0));
    EXPECT_NEAR(pose.p.x, expected.x, 1e-5f);
    EXPECT_NEAR(pose.p.z, expected.z, 1e-5f);
}

// Size (2, 4, 6) means half extents (1, 2, 3); the quarter turn about y swaps x and z, so the
// world box has extents (3, 2, 1).
TEST_F(ColliderTest, WorldBoundsFollowTheRotatedShapeOrTheTransformWithoutOne)
{
    BoxCollider& box = Make<BoxCollider>("Crate");
    box.SetSize(Vector3f(2, 4, 6));
    TransformOf(box).SetPositionAndRotation(Vector3f(1, 0, 0), AxisAngleToQuaternion(Vector3f::yAxis, 1.5707964f));
    const AABB bounds = box.GetWorldBounds();
    EXPECT_NEAR(bounds.m_Center.x, 1.0f, 1e-5f);
    EXPECT_NEAR(bounds.m_Extent.x, 3.0f, 1e-5f);
    EXPECT_NEAR(bounds.m_Extent.y, 2.0f, 1e-5f);
    EXPECT_NEAR(bounds.m_Extent.z, 1.0f, 1e-5f);
    box.SetEnabled(false);
    // With the shape gone there is no geometry to measure, and the result shrinks to a point at
    // the transform's position.
    EXPECT_EQ(box.GetWorldBounds(), (AABB{Vector3f(1, 0, 0), Vector3f::zero}));
}

TEST_F(ColliderTest, TheShapeTakesThePhysicMaterialsKitMaterialOrTheDefault)
{
    // Made directly and not through a game object, so the test itself wakes it here and destroys
    // it at the end.
    PhysicMaterial* material = CreateObject<PhysicMaterial>(kMemBaseObject);
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    SphereCollider& sphere = Make<SphereCollider>("Ball");
    EXPECT_EQ(ShapeOf(sphere).getMaterial(), GetDefaultKitMaterial());
    sphere.SetMaterial(material);
    EXPECT_EQ(ShapeOf(sphere).getMaterial(), material->GetKitMaterial());
    // A null reference leads back to the kit's default material. It also takes the shape off this
    // material before the material is destroyed below.
    sphere.SetMaterial(PPtr<PhysicMaterial>());
    EXPECT_EQ(ShapeOf(sphere).getMaterial(), GetDefaultKitMaterial());
    Object::DestroySingle(material);
}

// Each half extent is |size * scale| / 2, raised to the epsilon when smaller. Size (1, 2, 3) at
// scale (-2, 1, 0.5) gives (1, 1, 0.75); a zero size or scale, a NaN or an infinity counts as 0
// and so gives the epsilon.
TEST_F(ColliderTest, BoxHalfExtentsAreAbsoluteScaledAndAtLeastTheFloatEpsilon)
{
    struct Case
    {
        Vector3f size, scale, half;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case& c : {Case{{2, 0, -4}, {1, 1, 1}, {1, kFloatEpsilon, 2}},
                          Case{{1, 2, 3}, {-2, 1, 0.5f}, {1, 1, 0.75f}},
                          Case{{1, 1, 1}, {0, 1, 1}, {kFloatEpsilon, 0.5f, 0.5f}},
                          Case{{nan, inf, 2}, {1, 1, 1}, {kFloatEpsilon, kFloatEpsilon, 1}}})
    {
        BoxCollider& box = Make<BoxCollider>("Crate");
        TransformOf(box).SetLocalScale(c.scale);
        box.SetSize(c.size);
        // Taking the geometry by type also checks its kind: std::get throws when the shape holds
        // another one.
        const physicskit::Vec3 half = std::get<physicskit::BoxGeometry>(ShapeOf(box).getGeometry()).halfExtents;
        EXPECT_FLOAT_EQ(half.x, c.half.x);
        EXPECT_FLOAT_EQ(half.y, c.half.y);
        EXPECT_FLOAT_EQ(half.z, c.half.z);
        DestroyGameObjectHierarchy(box.GetGameObject());
    }
}

// Unlike SetEnabled, SetSize has no early return for an equal value; the kit shape's write counter
// shows the extra write.
TEST_F(ColliderTest, TheSameSizeAgainStillRewritesTheGeometry)
{
    BoxCollider& box = Make<BoxCollider>("Crate");
    box.SetSize(Vector3f(1, 2, 3));
    const uint32_t before = ShapeOf(box).getGeometryWriteCount();
    box.SetSize(Vector3f(1, 2, 3));
    EXPECT_EQ(ShapeOf(box).getGeometryWriteCount(), before + 1);
}

// The default radius of 0.5 is multiplied by the largest of the three scales: 0.5 * 3 = 1.5.
TEST_F(ColliderTest, AScaleChangeRewritesTheGeometry)
{
    SphereCollider& sphere = Make<SphereCollider>("Ball");
    TransformOf(sphere).SetLocalScale(Vector3f(2, 3, 1));
    EXPECT_FLOAT_EQ(std::get<physicskit::SphereGeometry>(ShapeOf(sphere).getGeometry()).radius, 1.5f);
}

// Version 1 stores half sizes, which the read doubles: (0.5, 1, 2) becomes (1, 2, 4). Version 2 is
// taken as stored, which the second read into the same box shows.
TEST_F(ColliderTest, AVersionOneBoxReadsItsSizeFromTheExtents)
{
    BoxCollider& box = Make<BoxCollider>("Crate");
    StoredBox stored;
    // The stored layout carries the owner reference as well, so it has to name the box's present
    // game object; left unset, it would be a null reference.
    stored.gameObject = &box.GetGameObject();
    stored.version = 1;
    stored.size = Vector3f(0.5f, 1, 2);
    stored.center = Vector3f(0, 1, 0);
    ReadCheckedFromStoredLayout(box, stored);
    EXPECT_EQ(box.GetSize(), Vector3f(1, 2, 4));
    EXPECT_EQ(box.GetCenter(), Vector3f(0, 1, 0));
    stored.version = 2;
    stored.size = Vector3f(3, 1, 1);
    ReadCheckedFromStoredLayout(box, stored);
    EXPECT_EQ(box.GetSize(), Vector3f(3, 1, 1));
}

// Bad stored data is tolerated in silence: the NaN counts as 0, the half extent becomes the
// epsilon, and waking the collider logs nothing.
TEST_F(ColliderTest, AStoredNaNSizeGivesEpsilonExtentsWithoutAReport)
{
    BoxCollider& box = Make<BoxCollider>("Crate");
    StoredBox stored;
    stored.gameObject = &box.GetGameObject();
    stored.size = Vector3f(std::numeric_limits<float>::quiet_NaN(), 1, 1);
    ReadCheckedFromStoredLayout(box, stored);
    // Started after the read, so the empty log speaks for AwakeFromLoad alone.
    LogCapture capture;
    box.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(capture.GetMessages().empty());
    EXPECT_FLOAT_EQ(std::get<physicskit::BoxGeometry>(ShapeOf(box).getGeometry()).halfExtents.x, kFloatEpsilon);
}

// The radius follows the larger scale across the axis, the height the scale along it, and the
// cylinder is the height less both caps. Direction 0 at scale (2, 3, 1): radius 0.5 * 3 = 1.5,
// height 4 * 2 = 8, cylinder 8 - 3 = 5. Signs of the scale drop out, direction 7 acts like 0, and
// a height shorter than the caps (0.5 against 1) leaves the least cylinder of 1e-5.
TEST_F(ColliderTest, CapsuleDimensionsFollowTheAxisAndTheirLeastSizes)
{
    struct Case
    {
        float radius, height;
        int32_t direction;
        Vector3f scale;
        float scaledRadius, cylinder;
    };
    for (const Case& c : {Case{0.5f, 0.5f, 1, {1, 1, 1}, 0.5f, 1e-5f}, Case{0.5f, 4, 0, {2, 3, 1}, 1.5f, 5},
                          Case{0.5f, 4, 0, {-2, -3, 1}, 1.5f, 5}, Case{0.5f, 4, 7, {2, 3, 1}, 1.5f, 5},
                          Case{0, 0, 2, {1, 1, 1}, 1e-5f, 1e-5f}})
    {
        CapsuleCollider& capsule = Make<CapsuleCollider>("Pill");
        TransformOf(capsule).SetLocalScale(c.scale);
        capsule.SetDirection(c.direction);
        capsule.SetRadius(c.radius);
        capsule.SetHeight(c.height);
        const auto [radius, cylinder] = capsule.GetScaledDimensions();
        EXPECT_FLOAT_EQ(radius, c.scaledRadius) << c.direction;
        EXPECT_FLOAT_EQ(cylinder, c.cylinder) << c.direction;
        const physicskit::CapsuleGeometry kit = std::get<physicskit::CapsuleGeometry>(ShapeOf(capsule).getGeometry());
        EXPECT_FLOAT_EQ(kit.radius, c.scaledRadius);
        // The kit measures from the middle to the start of a cap, so a cylinder of 5 is passed as
        // 2.5.
        EXPECT_FLOAT_EQ(kit.halfHeight, c.cylinder * 0.5f);
        DestroyGameObjectHierarchy(capsule.GetGameObject());
    }
}

// The kit's capsule lies along x, so direction 0 needs no rotation, and -1 is treated the same
// way. The quarter turns for 1 and 2 take x to -y and -z; a capsule is the same at both ends, so
// the sign makes no difference.
TEST_F(ColliderTest, CapsuleAxisRotationsTurnTheKitsXOntoTheDirection)
{
    CapsuleCollider& capsule = Make<CapsuleCollider>("Pill");
    struct Case
    {
        int32_t direction;
        Quaternionf rotation;
    };
    for (const Case& c : {Case{2, {0, 0.70710677f, 0, 0.70710677f}}, Case{1, {0, 0, -0.70710677f, 0.70710677f}},
                          Case{0, Quaternionf::identity}, Case{-1, Quaternionf::identity}})
    {
        capsule.SetDirection(c.direction);
        EXPECT_EQ(capsule.GetAxisRotation(), c.rotation) << c.direction;
    }
    // Direction 1 stands the kit's capsule up: its world box is tall.
    capsule.SetDirection(1);
    capsule.SetRadius(0.5f);
    capsule.SetHeight(3);
    // Built anew so that the box below comes from a shape created with direction 1. The height of
    // 3 includes the caps, giving a y extent of 1.5, and the radius gives 0.5 across.
    capsule.RecreateShape();
    const AABB bounds = capsule.GetWorldBounds();
    EXPECT_NEAR(bounds.m_Extent.y, 1.5f, 1e-5f);
    EXPECT_NEAR(bounds.m_Extent.x, 0.5f, 1e-5f);
}

// The radius is |radius| times the largest scale, at least 1e-5: 0.5 at scale (2, 3, 1) gives 1.5,
// and -2 gives 2. A zero radius, a zero scale and a NaN all end at the least size.
TEST_F(ColliderTest, SphereRadiusIsAbsoluteTimesTheLargestScaleAndAtLeastItsLeast)
{
    struct Case
    {
        float radius;
        Vector3f scale;
        float kitRadius;
    };
    for (const Case& c : {Case{0, {1, 1, 1}, 1e-5f}, Case{1, {0, 0, 0}, 1e-5f}, Case{0.5f, {2, 3, 1}, 1.5f},
                          Case{-2, {1, 1, 1}, 2}, Case{std::numeric_limits<float>::quiet_NaN(), {1, 1, 1}, 1e-5f}})
    {
        SphereCollider& sphere = Make<SphereCollider>("Ball");
        TransformOf(sphere).SetLocalScale(c.scale);
        sphere.SetRadius(c.radius);
        EXPECT_FLOAT_EQ(sphere.GetScaledRadius(), c.kitRadius) << c.radius;
        EXPECT_FLOAT_EQ(std::get<physicskit::SphereGeometry>(ShapeOf(sphere).getGeometry()).radius, c.kitRadius);
        DestroyGameObjectHierarchy(sphere.GetGameObject());
    }
}

// A plain TEST, as the fixture would bring a physics manager with it. Creating a shape has to cope
// with a null manager: no default offset is available, so the kit's own positive value stays and
// nothing is logged.
TEST(ColliderWithoutManager, AShapeMadeWithoutThePhysicsManagerKeepsTheKitsContactOffsetQuietly)
{
    ObjectModelEnvironment environment{&RegisterPhysicsTestClasses};
    ASSERT_EQ(GetPhysicsManager(), nullptr);
    LogCapture capture;
    Kolvi::GameObject& gameObject = CreateGameObject("Crate", {"Transform", "BoxCollider"});
    const physicskit::Shape* shape = gameObject.QueryComponent<BoxCollider>()->GetShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_GT(shape->getContactOffset(), 0.0f);
    EXPECT_TRUE(capture.GetMessages().empty());
    DestroyGameObjectHierarchy(gameObject);
}

// Runs once for a static actor and once for a body. The game object is made before memory is
// refused, so the failures fall on the components added after it.
TEST_F(ColliderTest, AnActorTheKitRefusesIsReportedAndTheColliderStaysWithoutAShape)
{
    for (bool onABody : {false, true})
    {
        SCOPED_TRACE(onABody);
        Kolvi::GameObject& object = CreateGameObject("Crate", {"Transform"});
        LogCapture capture;
        // No ASSERT may stand between this and the matching reset: a failed one returns at once
        // and would leave the kit allocator refusing memory in whatever runs next.
        GetKitAllocator().SetOutOfMemory(true);
        if (onABody)
            AddComponentsByName(object, {"Rigidbody"});
        AddComponentsByName(object, {"BoxCollider"});
        GetKitAllocator().SetOutOfMemory(false);
        // Each attempt to make the shape's actor reports it.
        EXPECT_GE(capture.CountMessage("Could not create actor. Maybe you are using too many colliders or rigidbodies "
                                       "in your scene?"),
                  1u);
        BoxCollider& box = *object.QueryComponent<BoxCollider>();
        EXPECT_EQ(box.GetShape(), nullptr);
        // With memory again, the next attempt makes it.
        box.SetEnabled(false);
        // The collider still counts as enabled after the failure, so this call would do nothing
        // without the one that switches it off first.
        box.SetEnabled(true);
        ASSERT_NE(box.GetShape(), nullptr);
        // For the body case the dynamic type shows that the body's actor, refused earlier, has
        // been made by now as well.
        EXPECT_EQ(box.GetShape()->getActor().getType(),
                  onABody ? physicskit::kActorTypeRigidDynamic : physicskit::kActorTypeRigidStatic);
        DestroyGameObjectHierarchy(object);
    }
}

// Each of the two colliders adds one static actor. Destroying the box's game object removes its
// actor alone; the ball's goes with the remaining hierarchies.
TEST_F(ColliderTest, ADestroyedColliderLeavesNoActorBehind)
{
    const uint32_t before = GetKitScene()->getNbActors(physicskit::kActorTypeRigidStatic);
    BoxCollider& box = Make<BoxCollider>("Crate");
    Make<SphereCollider>("Ball");
    EXPECT_EQ(GetKitScene()->getNbActors(physicskit::kActorTypeRigidStatic), before + 2);
    DestroyGameObjectHierarchy(box.GetGameObject());
    EXPECT_EQ(GetKitScene()->getNbActors(physicskit::kActorTypeRigidStatic), before + 1);
    DestroyRootHierarchies();
    EXPECT_EQ(GetKitScene()->getNbActors(physicskit::kActorTypeRigidStatic), before);
}

TEST_F(ColliderTest, ARayMeetsEachShapeKindThroughTheKitButNotFromItsSurfaceOrWithoutAShape)
{
    BoxCollider& box = Make<BoxCollider>("Crate");
    TransformOf(box).SetPosition(Vector3f(0, 0, 5));
    SphereCollider& sphere = Make<SphereCollider>("Ball");
    TransformOf(sphere).SetPosition(Vector3f(10, 0, 5));
    sphere.SetCenter(Vector3f(0, 1, 0));
    CapsuleCollider& capsule = Make<CapsuleCollider>("Pill");
    TransformOf(capsule).SetPosition(Vector3f(20, 0, 5));
    // A body's shape is posed by its actor and its local pose.
    Kolvi::GameObject& cart = CreateGameObject("Cart", {"Transform", "BoxCollider", "Rigidbody"});
    BoxCollider& carried = *cart.QueryComponent<BoxCollider>();
    TransformOf(carried).SetPosition(Vector3f(30, 0, 5));
    carried.SetCenter(Vector3f(0, 0, 1));
    struct Case
    {
        const Collider* collider;
        Vector3f origin;
        float distance;
        Vector3f point;
    };
    // The distances follow from the near surface: centre z 5 less the half size 0.5 gives 4.5. The
    // sphere's ray starts at y 1 to match its raised centre, and the carried box sits one further
    // along z, so 6 - 0.5 = 5.5.
    const Case cases[] = {
        {&box, {0, 0, 0}, 4.5f, {0, 0, 4.5f}},
        {&sphere, {10, 1, 0}, 4.5f, {10, 1, 4.5f}},
        {&capsule, {20, 0, 0}, 4.5f, {20, 0, 4.5f}},
        {&carried, {30, 0, 0}, 5.5f, {30, 0, 5.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.collider->GetGameObject().GetName());
        RayContact contact;
        ASSERT_TRUE(c.collider->Raycast(Ray{c.origin, Vector3f::zAxis}, INFINITY, contact));
        EXPECT_NEAR(contact.distance, c.distance, 1e-5f);
        EXPECT_NEAR(Magnitude(contact.point - c.point), 0.0f, 1e-5f);
        EXPECT_NEAR(Magnitude(contact.normal - Vector3f(0, 0, -1)), 0.0f, 1e-5f);
        // A limit 0.01 short of the surface must miss, which shows that the distance passed in
        // really bounds the ray.
        EXPECT_FALSE(c.collider->Raycast(Ray{c.origin, Vector3f::zAxis}, c.distance - 0.01f, contact));
    }
    RayContact contact;
    // The origin lies on the near face, 5 - 0.5 = 4.5. A meet at distance 0 counts as none,
    // whether the ray points into the box or, as in the next check, away from it.
    EXPECT_FALSE(box.Raycast(Ray{Vector3f(0, 0, 4.5f), Vector3f::zAxis}, INFINITY, contact))
        << "from the surface the kit meets at distance 0";
    EXPECT_FALSE(box.Raycast(Ray{Vector3f(0, 0, 4.5f), -Vector3f::zAxis}, INFINITY, contact));
    box.SetEnabled(false);
    EXPECT_FALSE(box.Raycast(Ray{Vector3f::zero, Vector3f::zAxis}, INFINITY, contact)) << "no shape";
}

// A collider added beside a renderer takes its dimensions from the renderer's box at the moment it
// is attached, so the mesh has to be assigned before the colliders are added.
TEST_F(ColliderTest, AddedBesideARendererEachColliderFitsItsBoxAndWithoutOneTakesItsDefaults)
{
    Mesh* hull = CreateObject<Mesh>(kMemBaseObject);
    const Vector3f positions[] = {{-1, 0, -0.5f}, {1, 4, 0.5f}, {0, 0, 0}};
    // No triangles are needed: the bounds come from the vertices, of which the first two are
    // opposite corners of the box.
    hull->SetVertices(positions, 3);
    hull->RecalculateBounds();
    // Box centre (0, 2, 0), extents (1, 2, 0.5).
    Kolvi::GameObject& shown = CreateGameObject("Shown", {"Transform", "MeshRenderer"});
    static_cast<MeshRenderer*>(shown.QueryComponentExact(MeshRenderer::kClassID))->SetSharedMesh(hull->GetInstanceID());
    Kolvi::GameObject& bare = CreateGameObject("Bare", {"Transform"});
    std::string error;
    for (Kolvi::GameObject* gameObject : {&shown, &bare})
        for (int32_t classID : {BoxCollider::kClassID, CapsuleCollider::kClassID, SphereCollider::kClassID})
            ASSERT_NE(ProduceAndAttachComponent(*gameObject, classID, error), nullptr) << error;

    const BoxCollider& box = *shown.QueryComponent<BoxCollider>();
    EXPECT_EQ(box.GetSize(), Vector3f(2, 4, 1));
    EXPECT_EQ(box.GetCenter(), Vector3f(0, 2, 0));
    // The transform stands at the origin, so the actor's position is the centre itself.
    EXPECT_EQ(ShapeOf(box).getActor().getGlobalPose().p, (physicskit::Vec3{0, 2, 0})) << "the static actor takes the centre";
    const CapsuleCollider& capsule = *shown.QueryComponent<CapsuleCollider>();
    // The capsule stands along y, the longest side: its height is the full 4 and its radius the
    // larger half size across, 1 from x against 0.5 from z.
    EXPECT_EQ(capsule.GetRadius(), 1.0f);
    EXPECT_EQ(capsule.GetHeight(), 4.0f);
    EXPECT_EQ(capsule.GetDirection(), 1);
    EXPECT_EQ(capsule.GetCenter(), Vector3f(0, 2, 0));
    const SphereCollider& sphere = *shown.QueryComponent<SphereCollider>();
    // The largest half extent, 2 from y, and not the distance to a corner, which would be about
    // 2.29; the corners of the box stick out of the sphere.
    EXPECT_EQ(sphere.GetRadius(), 2.0f);
    EXPECT_EQ(sphere.GetCenter(), Vector3f(0, 2, 0));

    // Without a renderer there is nothing to fit, and the colliders keep a unit box, a radius of
    // 0.5, a capsule height of 1 and centres at the origin.
    EXPECT_EQ(bare.QueryComponent<BoxCollider>()->GetSize(), Vector3f::one);
    EXPECT_EQ(bare.QueryComponent<BoxCollider>()->GetCenter(), Vector3f::zero);
    EXPECT_EQ(bare.QueryComponent<CapsuleCollider>()->GetRadius(), 0.5f);
    EXPECT_EQ(bare.QueryComponent<CapsuleCollider>()->GetHeight(), 1.0f);
    EXPECT_EQ(bare.QueryComponent<SphereCollider>()->GetRadius(), 0.5f);
    EXPECT_EQ(bare.QueryComponent<SphereCollider>()->GetCenter(), Vector3f::zero);
    Object::DestroySingle(hull);
}
