// The 3D ray queries over box colliders through their internal calls (the manager's queries of the
// kit scene): a scaled and turned box met
// at the right distance, point and face normal; rays that start inside, stop short, have no
// direction or pass beside; disabled colliders, inactive objects and masked layers left out; the
// nearest of two, all of them, one collider asked alone, and the size set through the twin; the
// sphere's and the rigid body's rows.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Host/PhysicsKit/Joint.h"
#include "Host/PhysicsKit/RigidActor.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Scripting/Bindings/PhysicsBindings.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "ScriptAPI/Collisions.h"
#include "ScriptAPI/InternalCalls.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

namespace Calls = KolviEngine::InternalCalls;
namespace KE = KolviEngine;

// All 32 bits are set, so no layer is left out; a mask that drops one layer clears just its bit.
constexpr int32_t kEveryLayer = -1;

// The fixture runs the queries against a manager of its own. The environment, the assembly manager
// and the pool are members and so are built before the constructor's body, which then adds what
// needs them: bridges, assemblies and last the manager in its slot.
class PhysicsBindingsTest : public ::testing::Test
{
protected:
    PhysicsBindingsTest()
    {
        InstallScriptBridgesForTest();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
        // The scene's queries are the manager's.
        SetManagerAt(kPhysicsManagerSlot, CreateObject<PhysicsManager>(kMemBaseObject));
    }
    ~PhysicsBindingsTest() override
    {
        // The objects go while the bridges are still installed. The slot is then emptied, so that
        // it holds no manager of a finished test when the next one fills it.
        DestroyAllLiveObjects();
        SetManagerAt(kPhysicsManagerSlot, nullptr);
        UninstallScriptBridgesForTest();
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        // The manager's class start-up starts the physics kit.
        RegisterPhysicsManagerClasses(registry);
        // Collider and body classes follow the manager's, whose start-up brings up the kit they
        // are built on.
        RegisterPhysicsClasses(registry);
    }
    // A box of the size at the position, its object scaled and turned about y.
    BoxCollider& NewBox(const Vector3f& position, const Vector3f& size, const Vector3f& scale = Vector3f::one,
                        float turnDegrees = 0)
    {
        // The collider keeps its default centre, so the position is the middle of the box: size 1
        // at z 5 spans z 4.5 to 5.5. Size is in the object's own axes, before scale and turn.
        Kolvi::GameObject& object = CreateGameObject("Crate", {"Transform", "BoxCollider"});
        Transform& transform = *object.QueryComponent<Transform>();
        transform.SetPosition(position);
        transform.SetLocalScale(scale);
        transform.SetLocalEulerAngles(Vector3f(0, turnDegrees, 0));
        BoxCollider& box = *object.QueryComponent<BoxCollider>();
        box.SetSize(size);
        return box;
    }
    // The cast is unchecked, which holds because a collider's script object is a KE::Collider. The
    // tests compare these results by address, so they rely on one collider giving the same twin at
    // each call.
    static KE::Collider* TwinOf(Collider& collider) { return static_cast<KE::Collider*>(ToScriptObject(&collider)); }
    // Sends one ray through the scene query's internal call. That call takes its vectors by
    // address, so the engine vectors are first copied into script ones; without further arguments
    // the ray has no end and meets every layer.
    static bool Cast(const Vector3f& from, const Vector3f& along, KE::RaycastHit& hit, float distance = INFINITY,
                     int32_t layerMask = kEveryLayer)
    {
        KE::Vector3 origin(from.x, from.y, from.z), direction(along.x, along.y, along.z);
        return Calls::Physics_INTERNAL_CALL_Internal_Raycast(&origin, &direction, &hit, distance, layerMask,
                                                             KE::QueryTriggerInteraction::UseGlobal);
    }

    // The members are destroyed in reverse order after the destructor's body: first the pool, with
    // the script objects autoreleased in it, then the assembly manager, and the environment last.
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    BridgeTestAssembly::ScopedAssemblyManager m_AssemblyManager;
    sr::PoolScope m_Pool;
};

TEST_F(PhysicsBindingsTest, ARayMeetsAScaledTurnedBoxAtItsFaceWithTheFacesNormal)
{
    // Size 2 scaled 3 along its x, turned a quarter about y: 6 deep along world z, 2 wide along x.
    Collider& box = NewBox(Vector3f(0, 0, 10), Vector3f(2, 2, 2), Vector3f(3, 1, 1), 90);
    // The expected distance and normal are read only for cases that hit; the misses fill them with
    // zeros.
    struct RayCase
    {
        const char* what;
        Vector3f from, along;
        float distance;
        bool hits;
        float hitDistance;
        Vector3f normal;
    };
    // The turned box spans x -1 to 1, y -1 to 1 and z 7 to 13. So the ray from z 0 travels 7, the
    // one from x -10 travels 9 to x -1, and the one from y 8 travels 7 to y 1. The ray at x 1.5
    // passes outside, and 6.5 ends half a unit before the face. The side ray at z 12 hits only
    // because the scaled length lies along z.
    const RayCase cases[] = {
        {"along +z to the near face", {0, 0, 0}, {0, 0, 1}, INFINITY, true, 7, {0, 0, -1}},
        {"a long direction is made a unit one", {0.5f, 0, 0}, {0, 0, 5}, 100, true, 7, {0, 0, -1}},
        {"from the side to the x face", {-10, 0, 12}, {1, 0, 0}, INFINITY, true, 9, {-1, 0, 0}},
        {"from above to the top", {0, 8, 9}, {0, -1, 0}, INFINITY, true, 7, {0, 1, 0}},
        {"beside the narrow side", {1.5f, 0, 0}, {0, 0, 1}, INFINITY, false, 0, {}},
        {"stopping short", {0, 0, 0}, {0, 0, 1}, 6.5f, false, 0, {}},
        {"starting inside", {0, 0, 10}, {0, 0, 1}, INFINITY, false, 0, {}},
        {"pointing away", {0, 0, 0}, {0, 0, -1}, INFINITY, false, 0, {}},
        {"without direction", {0, 0, 0}, {0, 0, 0}, INFINITY, false, 0, {}},
    };
    for (const RayCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new hit for each case, so nothing found by an earlier ray can be taken for this one's
        // answer.
        KE::RaycastHit hit;
        ASSERT_EQ(Cast(c.from, c.along, hit, c.distance), c.hits);
        if (!c.hits)
        {
            // A miss must leave the hit without a collider, besides returning false.
            EXPECT_EQ(hit.get_collider().Get(), nullptr);
            continue;
        }
        EXPECT_EQ(hit.get_collider().Get(), TwinOf(box));
        EXPECT_NEAR(hit.get_distance(), c.hitDistance, 1e-4f);
        // The division needs a direction with a length; the case without one is a miss and has
        // already left the loop. The point is worked out from the expected distance, so it is
        // checked independently of the distance the call returned.
        const Vector3f unit = c.along / Magnitude(c.along);
        const Vector3f point = c.from + unit * c.hitDistance;
        EXPECT_NEAR(hit.get_point().x, point.x, 1e-4f);
        EXPECT_NEAR(hit.get_point().y, point.y, 1e-4f);
        EXPECT_NEAR(hit.get_point().z, point.z, 1e-4f);
        EXPECT_NEAR(hit.get_normal().x, c.normal.x, 1e-4f);
        EXPECT_NEAR(hit.get_normal().y, c.normal.y, 1e-4f);
        EXPECT_NEAR(hit.get_normal().z, c.normal.z, 1e-4f);
    }
}

TEST_F(PhysicsBindingsTest, OnlyEnabledBoxesOnActiveObjectsInTheMaskAreMetTheNearestFirst)
{
    // With size 1 the faces towards the ray lie at z 4.5 and 19.5, both on its path, so each check
    // below turns on which box is left out.
    BoxCollider& near = NewBox(Vector3f(0, 0, 5), Vector3f(1, 1, 1));
    BoxCollider& far = NewBox(Vector3f(0, 0, 20), Vector3f(1, 1, 1));
    // Only the near box moves to layer 4; the far one keeps its default layer and stays visible
    // when that bit is masked out.
    near.GetGameObject().SetLayer(4);
    KE::RaycastHit hit;
    ASSERT_TRUE(Cast(Vector3f(0, 0, 0), Vector3f(0, 0, 1), hit));
    EXPECT_EQ(hit.get_collider().Get(), TwinOf(near));
    EXPECT_NEAR(hit.get_distance(), 4.5f, 1e-5f);

    // A length of 100 reaches past the far face at 19.5, so both boxes must be in the result.
    const sr::Ref<sr::Array<KE::RaycastHit>> all = KE::Physics::RaycastAll(KE::Ray(KE::Vector3(0, 0, 0), KE::Vector3(0, 0, 1)), 100, kEveryLayer);
    // In the order the scene found them.
    ASSERT_EQ(all->Length(), 2u);
    // The order is not promised, so the test finds out which entry is the near box and expects the
    // far one in the other. Two entries with one of each also shows that no box is reported twice.
    const bool nearFirst = (*all)[0].get_collider().Get() == TwinOf(near);
    EXPECT_EQ((*all)[nearFirst ? 0 : 1].get_collider().Get(), TwinOf(near));
    EXPECT_EQ((*all)[nearFirst ? 1 : 0].get_collider().Get(), TwinOf(far));

    // The complement of bit 4 keeps every other layer, so the ray goes through the near box and
    // ends at the far one.
    ASSERT_TRUE(Cast(Vector3f(0, 0, 0), Vector3f(0, 0, 1), hit, INFINITY, ~(1 << 4)));
    EXPECT_EQ(hit.get_collider().Get(), TwinOf(far)) << "layer 4 is masked out";

    // Switched off through the script side, so the internal call has to reach the engine's
    // collider for the next ray to pass it.
    Calls::Collider_set_enabled(TwinOf(near), false);
    EXPECT_FALSE(Calls::Collider_get_enabled(TwinOf(near)));
    ASSERT_TRUE(Cast(Vector3f(0, 0, 0), Vector3f(0, 0, 1), hit));
    EXPECT_EQ(hit.get_collider().Get(), TwinOf(far)) << "a disabled collider is not met";
    // Enabled again, so that the misses below come from the inactive objects and not from a
    // collider still switched off.
    Calls::Collider_set_enabled(TwinOf(near), true);

    far.GetGameObject().Deactivate(kNormalDeactivate);
    near.GetGameObject().Deactivate(kNormalDeactivate);
    EXPECT_FALSE(Cast(Vector3f(0, 0, 0), Vector3f(0, 0, 1), hit)) << "inactive objects are not met";
    // With nothing met the answer is an array of length 0, not null, so a script can loop over it
    // without a check.
    EXPECT_EQ(KE::Physics::RaycastAll(KE::Ray(KE::Vector3(0, 0, 0), KE::Vector3(0, 0, 1)), 100, kEveryLayer)->Length(), 0u);
}

TEST_F(PhysicsBindingsTest, OneColliderAskedAloneAndTheSizeSetThroughTheTwin)
{
    BoxCollider& box = NewBox(Vector3f(0, 0, 5), Vector3f(1, 1, 1));
    // This box spans z 2.5 to 3.5, in front of the one that is asked. A query of the whole scene
    // would stop at it, at 2.5.
    NewBox(Vector3f(0, 0, 3), Vector3f(1, 1, 1));
    // A negative extent along x and a depth of 2: the box now spans z 4 to 6, which moves the face
    // from 4.5 to 4 and shows that the new size reached the shape and not just the stored value.
    KE::Vector3 size(-4, 2, 2);
    Calls::BoxCollider_INTERNAL_set_size(static_cast<KE::BoxCollider*>(TwinOf(box)), &size);
    EXPECT_EQ(box.GetSize(), Vector3f(-4, 2, 2)) << "stored as given; the box spans its absolute value";
    KE::Ray ray(KE::Vector3(0, 0, 0), KE::Vector3(0, 0, 1));
    KE::RaycastHit hit;
    ASSERT_TRUE(Calls::Collider_INTERNAL_CALL_Internal_Raycast(TwinOf(box), &ray, &hit, 100));
    EXPECT_NEAR(hit.get_distance(), 4.0f, 1e-5f) << "the box in front is not asked";
    EXPECT_EQ(hit.get_collider().Get(), TwinOf(box));
    // The face at 4 lies beyond a length of 3.5. The hit still holds the box from the call before,
    // so the null collider below shows that a miss clears it.
    EXPECT_FALSE(Calls::Collider_INTERNAL_CALL_Internal_Raycast(TwinOf(box), &ray, &hit, 3.5f));
    EXPECT_EQ(hit.get_collider().Get(), nullptr);
}

TEST_F(PhysicsBindingsTest, ASphereAskedAloneAnswersThroughItsKitShape)
{
    Kolvi::GameObject& ball = CreateGameObject("Ball", {"Transform", "SphereCollider"});
    ball.QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 5));
    SphereCollider& sphere = *ball.QueryComponent<SphereCollider>();
    // The direction has length 2 on purpose. The default radius of 0.5 puts the surface at 4.5;
    // measured in lengths of the raw direction the distance would come out as 2.25.
    KE::Ray ray(KE::Vector3(0, 0, 0), KE::Vector3(0, 0, 2));
    KE::RaycastHit hit;
    ASSERT_TRUE(Calls::Collider_INTERNAL_CALL_Internal_Raycast(TwinOf(sphere), &ray, &hit, INFINITY));
    EXPECT_NEAR(hit.get_distance(), 4.5f, 1e-5f) << "the direction is normalised first";
    EXPECT_NEAR(hit.get_normal().z, -1.0f, 1e-5f);
    EXPECT_EQ(hit.get_collider().Get(), TwinOf(sphere));
    // A ray without a direction cannot be made a unit one, so it meets nothing, even with no limit
    // on its length.
    KE::Ray still(KE::Vector3(0, 0, 0), KE::Vector3(0, 0, 0));
    EXPECT_FALSE(Calls::Collider_INTERNAL_CALL_Internal_Raycast(TwinOf(sphere), &still, &hit, INFINITY));
}

} // namespace

// Each value is written through the script side and read back from the engine object as well as
// through the getter, so a setter and getter that agreed only with each other would still fail.
TEST_F(PhysicsBindingsTest, ASpheresRadiusAndCentreRoundTripThroughTheTwin)
{
    Kolvi::GameObject& ball = CreateGameObject("Ball", {"Transform", "SphereCollider"});
    SphereCollider& sphere = *ball.QueryComponent<SphereCollider>();
    auto* twin = static_cast<KE::SphereCollider*>(TwinOf(sphere));
    // A negative radius is kept as given, neither clamped nor made positive.
    Calls::SphereCollider_set_radius(twin, -2.5f);
    EXPECT_EQ(sphere.GetRadius(), -2.5f);
    EXPECT_EQ(Calls::SphereCollider_get_radius(twin), -2.5f);
    // Three different components, so that a swapped or repeated one shows.
    KE::Vector3 center(1, 2, 3);
    Calls::SphereCollider_INTERNAL_set_center(twin, &center);
    EXPECT_EQ(sphere.GetCenter(), Vector3f(1, 2, 3));
    KE::Vector3 read;
    Calls::SphereCollider_INTERNAL_get_center(twin, &read);
    EXPECT_EQ(read.x, 1.0f);
    EXPECT_EQ(read.y, 2.0f);
    EXPECT_EQ(read.z, 3.0f);
}

// Checks each value at the script's getter or the component and also at the kit's joint, because a
// value that stays in the component would not change the simulation.
TEST_F(PhysicsBindingsTest, AJointsAnchorConnectedBodyAndSpringRoundTripThroughTheTwin)
{
    // The body is named before the joint, so it is already on the object when the joint is added.
    Kolvi::GameObject& hung = CreateGameObject("Hung", {"Transform", "BoxCollider", "Rigidbody", "SpringJoint"});
    Kolvi::GameObject& other = CreateGameObject("Other", {"Transform", "BoxCollider", "Rigidbody"});
    other.QueryComponent<Transform>()->SetPosition(Vector3f(3, 0, 0));
    auto& spring = *hung.QueryComponent<Kolvi::SpringJoint>();
    auto* twin = static_cast<KE::SpringJoint*>(ToScriptObject(&spring));
    auto* otherTwin = static_cast<KE::Rigidbody*>(ToScriptObject(other.QueryComponent<Rigidbody>()));
    // A joint starts without a connected body, which scripts see as null and not as an error.
    EXPECT_EQ(Calls::Joint_get_connectedBody(twin), nullptr);
    Calls::Joint_set_connectedBody(twin, otherTwin);
    EXPECT_EQ(Calls::Joint_get_connectedBody(twin), otherTwin);
    // Both entries start as null, so the comparison below can only succeed with what the kit's
    // joint filled in. Entry 1 is the connected side; entry 0 is the joint's own.
    physicskit::RigidActor* actors[2] = {};
    spring.GetKitJoint()->getActors(actors[0], actors[1]);
    EXPECT_EQ(actors[1], other.QueryComponent<Rigidbody>()->GetActor());
    KE::Vector3 anchor(0, 0.5f, 0);
    Calls::Joint_INTERNAL_set_anchor(twin, &anchor);
    EXPECT_EQ(spring.GetAnchor(), Vector3f(0, 0.5f, 0));
    // Pose 0 is the frame on the joint's own body, so the anchor must appear there unchanged, in
    // that body's space.
    EXPECT_EQ(spring.GetKitJoint()->getLocalPose(0).p, (physicskit::Vec3{0, 0.5f, 0}));
    // The own body is refused; null disconnects.
    Calls::Joint_set_connectedBody(twin, static_cast<KE::Rigidbody*>(ToScriptObject(hung.QueryComponent<Rigidbody>())));
    // The refused call leaves the earlier connection as it was instead of clearing it.
    EXPECT_EQ(Calls::Joint_get_connectedBody(twin), otherTwin);
    Calls::Joint_set_connectedBody(twin, nullptr);
    EXPECT_EQ(Calls::Joint_get_connectedBody(twin), nullptr);

    Calls::SpringJoint_set_spring(twin, 40);
    Calls::SpringJoint_set_damper(twin, 2);
    Calls::SpringJoint_set_maxDistance(twin, 1.5f);
    // The downcast is unchecked and rests on a spring joint being a distance joint in the kit. The
    // joint is asked for again here, after all the changes, rather than held from before them.
    auto& kit = *static_cast<physicskit::DistanceJoint*>(spring.GetKitJoint());
    EXPECT_EQ(kit.getStiffness(), 40.0f);
    EXPECT_EQ(kit.getDamping(), 2.0f);
    EXPECT_EQ(kit.getMaxDistance(), 1.5f);
    EXPECT_EQ(spring.GetMaxDistance(), 1.5f);
}

// Covers both directions, engine to script and script to engine, and then what a script meets when
// it still holds the twin of a body that is gone.
TEST_F(PhysicsBindingsTest, TheBodysRowsReachItsActorAndADestroyedBodyRaisesTheNullReference)
{
    Kolvi::GameObject& crate = CreateGameObject("Crate", {"Transform", "BoxCollider", "Rigidbody"});
    Kolvi::GameObject& wall = CreateGameObject("Wall", {"Transform", "BoxCollider"});
    Rigidbody& body = *crate.QueryComponent<Rigidbody>();
    auto* twin = static_cast<KE::Rigidbody*>(ToScriptObject(&body));
    // The collider finds the body on its own object and answers with the body's twin itself,
    // compared by address. The wall has no body, so its collider answers null.
    EXPECT_EQ(Calls::Collider_get_attachedRigidbody(TwinOf(*crate.QueryComponent<BoxCollider>())), twin);
    EXPECT_EQ(Calls::Collider_get_attachedRigidbody(TwinOf(*wall.QueryComponent<BoxCollider>())), nullptr);

    // The position is set on the engine's body and read by the script; the velocity below goes the
    // other way.
    body.SetPosition(Vector3f(1, 2, 3));
    KE::Vector3 position;
    Calls::Rigidbody_INTERNAL_get_position(twin, &position);
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_EQ(position.y, 2.0f);
    EXPECT_EQ(position.z, 3.0f);
    KE::Vector3 velocity(0, 0, 2);
    Calls::Rigidbody_INTERNAL_set_velocity(twin, &velocity);
    EXPECT_EQ(body.GetVelocity(), Vector3f(0, 0, 2));
    Calls::Rigidbody_set_drag(twin, 0.5f);
    EXPECT_FLOAT_EQ(Calls::Rigidbody_get_drag(twin), 0.5f);
    Calls::Rigidbody_set_isKinematic(twin, true);
    EXPECT_TRUE(Calls::Rigidbody_get_isKinematic(twin));

    // The twin is still at hand after its body is destroyed, as a script's reference would be. A
    // call on it has to raise the script exception, not reach the freed body.
    DestroyGameObjectHierarchy(crate);
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::Rigidbody_INTERNAL_set_velocity(twin, &velocity); }),
              "System.NullReferenceException");
}

TEST_F(PhysicsBindingsTest, EachSidesCollisionHoldsTheOtherSideWithOppositeVelocitiesAndNormals)
{
    // Two vectors of three floats and two collider ids: 12 + 12 + 4 + 4 bytes, with no padding
    // between them.
    static_assert(sizeof(KE::ContactPoint) == 32);
    BoxCollider& floor = NewBox(Vector3f(0, -0.5f, 0), Vector3f(10, 1, 10));
    Kolvi::GameObject& ball = CreateGameObject("Ball", {"Transform", "BoxCollider", "Rigidbody"});
    Collider& ballCollider = *ball.QueryComponent<BoxCollider>();
    Rigidbody& ballBody = *ball.QueryComponent<Rigidbody>();
    // Built by hand, so the values are known exactly and no simulation step is needed. The floor
    // has no body, so the second body is not filled in, and the box's side must report a null
    // rigidbody.
    CollisionRecord record;
    record.bodies[0] = &ballBody;
    record.colliders[0] = &ballCollider;
    record.colliders[1] = &floor;
    record.impulse = Vector3f(0, 2, 0);
    record.relativeVelocity = Vector3f(0, -3, 1);
    record.contactCount = 2;
    // The points differ in x, 0 and 1, so a lost or reordered one shows. The normal points up, as
    // side 0 sees it.
    for (uint32_t index = 0; index < record.contactCount; ++index)
        record.contacts[index] = {&ballCollider, &floor, Vector3f(float(index), 0, 0), Vector3f(0, 1, 0)};
    // What one receiver should see: the flip flag that selects it, the other side's collider and
    // body, and itself as the contact's own collider.
    struct Side
    {
        uint8_t flipped;
        Collider* other;
        Rigidbody* otherBody;
        Vector3f relativeVelocity;
        float normalY;
        Collider* self;
    };
    // From the recorded velocity (0, -3, 1), side 0 gets (0, 3, -1) and keeps the normal's y of 1;
    // side 1 gets the velocity as recorded and a normal's y of -1. Each side has exactly one of
    // the two turned round.
    const Side sides[] = {{0, &floor, nullptr, Vector3f(0, 3, -1), 1, &ballCollider},
                          {1, &ballCollider, &ballBody, Vector3f(0, -3, 1), -1, &floor}};
    // Through the module, as script message dispatch asks it; before the script layer installs its
    // converter (and after it removes it) the module has none and answers null.
    CreatePhysicsModule();
    IPhysics& module = *GetIPhysics();
    EXPECT_EQ(module.ConvertCollisionToScript(record), nullptr);
    InstallPhysicsScriptHooks(nullptr);
    for (const Side& side : sides)
    {
        SCOPED_TRACE(int(side.flipped));
        // The same record serves both sides. Only the flag changes, so a conversion that altered
        // the record would spoil the second round.
        record.flipped = side.flipped;
        ScriptingObjectPtr converted = module.ConvertCollisionToScript(record);
        ASSERT_NE(converted, nullptr);
        // The module hands back an opaque script pointer; here it is the address of the Collision
        // itself.
        KE::Collision& collision = *reinterpret_cast<KE::Collision*>(converted);
        EXPECT_EQ(collision.get_collider().Get(), TwinOf(*side.other));
        EXPECT_EQ(collision.get_rigidbody().Get(), side.otherBody ? ToScriptObject(side.otherBody) : nullptr);
        EXPECT_EQ(collision.get_relativeVelocity(), KE::Vector3(side.relativeVelocity.x, side.relativeVelocity.y,
                                                                 side.relativeVelocity.z));
        // The impulse is the one vector that is the same for both sides.
        EXPECT_EQ(collision.get_totalImpulse(), KE::Vector3(0, 2, 0));
        ASSERT_EQ(collision.get_contactPoints()->Length(), 2u);
        for (uint32_t index = 0; index < 2; ++index)
        {
            const KE::ContactPoint& point = (*collision.get_contactPoints())[index];
            EXPECT_EQ(point.get_point(), KE::Vector3(float(index), 0, 0));
            EXPECT_EQ(point.get_normal(), KE::Vector3(0, side.normalY, 0));
            // The two ids change places with the receiver: a contact's own collider is that of the
            // side being told.
            EXPECT_EQ(point.m_ThisColliderInstanceID, side.self->GetInstanceID());
            EXPECT_EQ(point.m_OtherColliderInstanceID, side.other->GetInstanceID());
        }
    }
    // Removed while the module still exists, because the null answer is asked of the module. The
    // reference to it must not be used once it is destroyed below.
    RemovePhysicsScriptHooks(nullptr);
    EXPECT_EQ(module.ConvertCollisionToScript(record), nullptr);
    DestroyPhysicsModule();
}

// Script behaviours that note the collision messages they hear, with what the Collision holds.
namespace CollisionTestScripts {

// The reflected classes name this assembly and the fixture loads it by the same constant, so the
// two cannot drift apart.
constexpr const char* kCollisionTestAssembly = "CollisionTestAssembly.dll";

// A copy of what a script heard, still readable when the Collision is gone. The receiver and the
// other collider are kept as addresses to compare, not to own; the other one stays null if no
// Collision came with the message.
struct HeardCollision
{
    HeardCollision(std::string heardMessage, const sr::Object* heardBy) : message(std::move(heardMessage)), receiver(heardBy) {}
    std::string message;
    const sr::Object* receiver = nullptr;
    const KE::Collider* other = nullptr;
    KE::Vector3 relativeVelocity;
    std::vector<KE::ContactPoint> contacts;
};
// Shared by all the watchers, in the order their messages arrive. The tests take the contents out
// and leave it empty, so the next step's messages stand alone; the fixture clears it before each
// test.
std::vector<HeardCollision> g_Heard;

class CollisionWatcher : public KE::UserBehaviour
{
    KV_CLASS(CollisionWatcher, KE::UserBehaviour)
public:
    void OnCollisionEnter(KE::Collision* collision) { Note("OnCollisionEnter", collision); }
    void OnCollisionStay(KE::Collision* collision) { Note("OnCollisionStay", collision); }
    void OnCollisionExit(KE::Collision* collision) { Note("OnCollisionExit", collision); }

private:
    // Reads the Collision's fields directly and copies the contacts one by one. A missing
    // Collision or contact array is noted as no contacts rather than failing inside the message.
    void Note(const char* message, KE::Collision* collision)
    {
        HeardCollision heard(message, this);
        if (collision)
        {
            heard.other = collision->collider.Get();
            heard.relativeVelocity = collision->relativeVelocity;
            if (collision->contactPoints)
                for (size_t i = 0; i < collision->contactPoints->Length(); ++i)
                    heard.contacts.push_back((*collision->contactPoints)[i]);
        }
        g_Heard.push_back(std::move(heard));
    }
};
// The message methods are listed by name here, since the engine sends its messages by name and
// calls no C++ virtual.
KV_REFLECT(CollisionWatcher, "Tests", "CollisionWatcher", kCollisionTestAssembly)
{
    KV_M(OnCollisionEnter);
    KV_M(OnCollisionStay);
    KV_M(OnCollisionExit);
}

// Hears the enter without taking the Collision.
class EnterWithoutParameter : public KE::UserBehaviour
{
    KV_CLASS(EnterWithoutParameter, KE::UserBehaviour)
public:
    // The brackets in the noted text tell this version apart from the watcher's message of the
    // same name.
    void OnCollisionEnter() { g_Heard.emplace_back("OnCollisionEnter()", this); }
};
KV_REFLECT(EnterWithoutParameter, "Tests", "EnterWithoutParameter", kCollisionTestAssembly)
{
    KV_M(OnCollisionEnter);
}

// Notes each ControllerColliderHit it hears.
struct HeardControllerHit
{
    const KE::CharacterController* controller = nullptr;
    const KE::Collider* collider = nullptr;
    KE::Vector3 point, normal, moveDirection;
    float moveLength = 0;
};
// Filled during a controller's move. The fixture does not clear it, so a test that reads it has to
// empty it first.
std::vector<HeardControllerHit> g_ControllerHits;

class ControllerHitWatcher : public KE::UserBehaviour
{
    KV_CLASS(ControllerHitWatcher, KE::UserBehaviour)
public:
    void OnControllerColliderHit(KE::ControllerColliderHit* hit)
    {
        // A failed assertion returns from this method only: the test is marked as failed, nothing
        // is noted, and the move goes on.
        ASSERT_NE(hit, nullptr);
        g_ControllerHits.push_back({hit->get_controller().Get(), hit->get_collider().Get(), hit->get_point(),
                                    hit->get_normal(), hit->get_moveDirection(), hit->get_moveLength()});
    }
};
KV_REFLECT(ControllerHitWatcher, "Tests", "ControllerHitWatcher", kCollisionTestAssembly)
{
    KV_M(OnControllerColliderHit);
}

} // namespace CollisionTestScripts

namespace {

using CollisionTestScripts::g_Heard;

void RegisterCollisionScriptClasses(ClassRegistry& registry)
{
    RegisterScriptingClasses(registry);
    RegisterUserBehaviourClass(registry);
    RegisterPhysicsTestClasses(registry);
}

// Runs real physics steps with scripts listening, so the whole way from the kit's contact to the
// script's method is covered. The manager it steps comes from the base class.
class CollisionScriptsTest : public PhysicsTimedTest
{
protected:
    CollisionScriptsTest() : PhysicsTimedTest(&RegisterCollisionScriptClasses)
    {
        InstallScriptBridgesForTest();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly, CollisionTestScripts::kCollisionTestAssembly});
        g_Heard.clear();
        // As the engine's start-up makes them: reports reach scripts through the module.
        CreatePhysicsModule();
        // The hooks come after the module, because the converter is installed in it; without them
        // its conversions answer null.
        InstallPhysicsScriptHooks(nullptr);
    }
    ~CollisionScriptsTest() override
    {
        // The reverse of the set-up: the converter is taken out while the module is still there to
        // give it up.
        RemovePhysicsScriptHooks(nullptr);
        DestroyPhysicsModule();
        UninstallScriptBridgesForTest();
    }
    // Runs before the destructor, so the objects and their scripts go while the module, the hooks
    // and the bridges are still in place.
    void TearDown() override
    {
        DestroyRootHierarchies();
        PhysicsTimedTest::TearDown();
    }
    // The script of the class on a new behaviour of the object.
    static sr::Object* AddScript(Kolvi::GameObject& gameObject, const sr::ClassInfo& scriptClass)
    {
        // Made by hand instead of by name, because the script class has to be set before the
        // behaviour joins the object. The instance is asked for last, and its address is what the
        // tests compare receivers with.
        auto& behaviour = *CreateObject<UserBehaviour>(kMemBaseObject);
        behaviour.Reset();
        behaviour.SetClass(&scriptClass);
        gameObject.AddComponentInternal(&behaviour);
        return behaviour.GetInstance();
    }
    static std::vector<std::string> TakeMessages()
    {
        std::vector<std::string> messages;
        // Takes the notes out as it reads them, so that a second call returns only what was heard
        // since.
        for (const auto& heard : std::exchange(g_Heard, {}))
            messages.push_back(heard.message);
        return messages;
    }

    BridgeTestAssembly::ScopedAssemblyManager m_AssemblyManager;
    sr::PoolScope m_Pool;
};

TEST_F(CollisionScriptsTest, ABoxDroppedOnAFloorHearsEnterStayAndExitWithTheFloorsCollision)
{
    Kolvi::GameObject& floorObject = CreateGameObject("Floor", {"Transform", "BoxCollider"});
    BoxCollider& floor = *floorObject.QueryComponent<BoxCollider>();
    // Centred on the origin with a height of 1, the floor has its top at y 0.5. The box of size 1
    // at y 1.2 has its underside at 0.7, so it starts clear of the floor and falls 0.2 before they
    // touch.
    floor.SetSize(Vector3f(20, 1, 20));
    Kolvi::GameObject& boxObject = CreateGameObject("Box", {"Transform"});
    // Set before the collider and the body are added, so that they start at this place and need
    // not be moved there.
    boxObject.QueryTransform()->SetPosition(Vector3f(0, 1.2f, 0));
    AddComponentsByName(boxObject, {"BoxCollider", "Rigidbody"});
    Rigidbody& box = *boxObject.QueryComponent<Rigidbody>();
    // The order of adding matters: the messages below are expected in the order of the scripts on
    // the object.
    const sr::Object* watcher = AddScript(boxObject, CollisionTestScripts::CollisionWatcher::Class());
    const sr::Object* plain = AddScript(boxObject, CollisionTestScripts::EnterWithoutParameter::Class());
    ASSERT_NE(watcher, nullptr);
    ASSERT_NE(plain, nullptr);

    // Steps until the first message, 50 times at most. If the box never lands the count below
    // fails, and the test does not hang.
    for (int step = 0; step < 50 && g_Heard.empty(); ++step)
        m_Manager->FixedUpdate();
    std::vector<CollisionTestScripts::HeardCollision> heard = std::exchange(g_Heard, {});
    // One enter for each of the two scripts and nothing more: the step that begins a contact does
    // not also send a stay.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].message, "OnCollisionEnter");
    EXPECT_EQ(heard[0].receiver, watcher);
    EXPECT_EQ(heard[1].message, "OnCollisionEnter()");
    EXPECT_EQ(heard[1].receiver, plain);
    // The box hears the floor, moving at the floor's velocity less its own: the floor is still, so
    // it is the box's velocity after the step reversed.
    EXPECT_EQ(heard[0].other, ToScriptObject(&floor));
    const Vector3f velocity = box.GetVelocity();
    // A box at rest would make the comparisons below hold without showing anything. The signs are
    // compared exactly, since negating a float loses nothing.
    ASSERT_NE(velocity, Vector3f::zero);
    EXPECT_EQ(heard[0].relativeVelocity.x, -velocity.x);
    EXPECT_EQ(heard[0].relativeVelocity.y, -velocity.y);
    EXPECT_EQ(heard[0].relativeVelocity.z, -velocity.z);
    ASSERT_GE(heard[0].contacts.size(), 1u);
    ASSERT_LE(heard[0].contacts.size(), size_t(kMaxContactPointRecords));
    for (const KE::ContactPoint& contact : heard[0].contacts)
    {
        EXPECT_NEAR(contact.m_Normal.y, 1.0f, 1e-4f) << "the floor pushes the box up";
        // The contact lies at the floor's top, y 0.5, with some room for how far the box sinks in
        // during one step.
        EXPECT_NEAR(contact.m_Point.y, 0.5f, 0.05f);
        EXPECT_EQ(contact.m_ThisColliderInstanceID, boxObject.QueryComponent<BoxCollider>()->GetInstanceID());
        EXPECT_EQ(contact.m_OtherColliderInstanceID, floor.GetInstanceID());
    }

    m_Manager->FixedUpdate();
    // The second script has no method for a stay, so one message is all that is heard.
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"OnCollisionStay"});
    // Lifted far from the floor, so the next step finds no contact: the pair ends with an exit and
    // without another stay.
    box.SetPosition(Vector3f(0, 50, 0));
    m_Manager->FixedUpdate();
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"OnCollisionExit"});
}

// The floor has no body, yet its script is told as well, with a Collision that names the box.
TEST_F(CollisionScriptsTest, AFloorWithoutABodyHearsTheBoxWithTheOppositeView)
{
    Kolvi::GameObject& floorObject = CreateGameObject("Floor", {"Transform", "BoxCollider"});
    floorObject.QueryComponent<BoxCollider>()->SetSize(Vector3f(20, 1, 20));
    const sr::Object* floorWatcher = AddScript(floorObject, CollisionTestScripts::CollisionWatcher::Class());
    Kolvi::GameObject& boxObject = CreateGameObject("Box", {"Transform"});
    boxObject.QueryTransform()->SetPosition(Vector3f(0, 1.2f, 0));
    AddComponentsByName(boxObject, {"BoxCollider", "Rigidbody"});
    const sr::Object* boxWatcher = AddScript(boxObject, CollisionTestScripts::CollisionWatcher::Class());

    for (int step = 0; step < 50 && g_Heard.empty(); ++step)
        m_Manager->FixedUpdate();
    std::vector<CollisionTestScripts::HeardCollision> heard = std::exchange(g_Heard, {});
    ASSERT_EQ(heard.size(), 2u);
    // Which side hears first is not fixed, so the notes are put in a known order before they are
    // compared.
    if (heard[0].receiver != floorWatcher)
        std::swap(heard[0], heard[1]);
    EXPECT_EQ(heard[0].receiver, floorWatcher);
    EXPECT_EQ(heard[1].receiver, boxWatcher);
    EXPECT_EQ(heard[0].other, ToScriptObject(boxObject.QueryComponent<BoxCollider>()));
    EXPECT_EQ(heard[0].relativeVelocity.y, -heard[1].relativeVelocity.y);
    ASSERT_EQ(heard[0].contacts.size(), heard[1].contacts.size());
    // Both sides are told of the same contacts in the same order, so they can be compared by
    // index.
    for (size_t i = 0; i < heard[0].contacts.size(); ++i)
        EXPECT_EQ(heard[0].contacts[i].m_Normal.y, -heard[1].contacts[i].m_Normal.y);
}

TEST_F(CollisionScriptsTest, AScriptHearsEachHitOfAControllersMoveInOrder)
{
    Kolvi::GameObject& floorObject = CreateGameObject("Floor", {"Transform", "BoxCollider"});
    floorObject.QueryComponent<BoxCollider>()->SetSize(Vector3f(20, 1, 20));
    // The floor's top is at y 0 and the wall's near face at x 1.5, from 1 tall blocks centred at
    // -0.5 and 1 wide ones centred at 2.
    floorObject.QueryTransform()->SetPosition(Vector3f(0, -0.5f, 0));
    Kolvi::GameObject& wallObject = CreateGameObject("Wall", {"Transform", "BoxCollider"});
    wallObject.QueryComponent<BoxCollider>()->SetSize(Vector3f(1, 2, 10));
    wallObject.QueryTransform()->SetPosition(Vector3f(2, 1, 0));
    Kolvi::GameObject& walker = CreateGameObject("Walker", {"Transform", "CharacterController"});
    walker.QueryTransform()->SetPosition(Vector3f(0, 1.08f, 0));
    CharacterController& controller = *walker.QueryComponent<CharacterController>();
    controller.SetRadius(0.5f);
    AddScript(walker, CollisionTestScripts::ControllerHitWatcher::Class());
    // Emptied here, because the fixture clears only the collision notes.
    CollisionTestScripts::g_ControllerHits.clear();

    // With a radius of 0.5 the walker has 1 unit free before the wall, less than the 1.2 asked
    // for, and the 0.1 downwards brings it onto the floor. No physics step follows: the hits are
    // heard during the move itself.
    controller.Move(Vector3f(1.2f, -0.1f, 0));
    const auto hits = std::exchange(CollisionTestScripts::g_ControllerHits, {});
    ASSERT_EQ(hits.size(), 2u) << "the wall walking, then the floor falling";
    EXPECT_EQ(hits[0].controller, ToScriptObject(&controller));
    EXPECT_EQ(hits[0].collider, ToScriptObject(wallObject.QueryComponent<BoxCollider>()));
    EXPECT_NEAR(hits[0].point.x, 1.5f, 1e-3f);
    EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-3f);
    // Every hit carries the direction and length of the whole move asked for, not of the part that
    // met something. So the wall's hit still has the downward share, and its length is about
    // 1.204.
    const Vector3f direction = Normalize(Vector3f(1.2f, -0.1f, 0));
    EXPECT_NEAR(hits[0].moveDirection.x, direction.x, 1e-5f);
    EXPECT_NEAR(hits[0].moveDirection.y, direction.y, 1e-5f);
    EXPECT_NEAR(hits[0].moveLength, Magnitude(Vector3f(1.2f, -0.1f, 0)), 1e-5f);
    EXPECT_EQ(hits[1].collider, ToScriptObject(floorObject.QueryComponent<BoxCollider>()));
    EXPECT_NEAR(hits[1].normal.y, 1.0f, 1e-3f);
}

} // namespace
