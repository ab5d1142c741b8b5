#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Host/PhysicsKit/RigidActor.h"
#include "Host/PhysicsKit/Shape.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/CompletionTask.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Testing/LogCapture.h"

namespace
{
using RigidbodyTest = PhysicsComponentTest;

Kolvi::GameObject& MakeChild(const char* name, std::initializer_list<const char*> components, Kolvi::GameObject& parent)
{
    Kolvi::GameObject& child = CreateGameObject(name, components);
    child.QueryTransform()->SetParent(parent.QueryTransform(), kLocalPositionStays);
    return child;
}
} // namespace

TEST_F(RigidbodyTest, ResetGivesTheDefaultsOnTheActor)
{
    Rigidbody& body = Make<Rigidbody>("Body");
    ASSERT_NE(body.GetActor(), nullptr);
    EXPECT_TRUE(body.IsInScene());
    EXPECT_FLOAT_EQ(body.GetMass(), 1.0f);
    EXPECT_FLOAT_EQ(body.GetDrag(), 0.0f);
    EXPECT_FLOAT_EQ(body.GetAngularDrag(), 0.05f);
    EXPECT_TRUE(body.GetUseGravity());
    EXPECT_EQ(body.GetActor()->getActorFlags() & physicskit::kActorDisableGravity, 0u);
    EXPECT_EQ(body.GetActor()->userData, &body);
}

TEST_F(RigidbodyTest, MassIsClampedAndNaNBecomesTheLeastMass)
{
    Rigidbody& body = Make<Rigidbody>("Body");
    struct Case
    {
        float given, stored;
    };
    for (const Case& c : {Case{0, 1e-7f}, Case{2e9f, 1e9f}, Case{std::numeric_limits<float>::quiet_NaN(), 1e-7f},
                          Case{-3, 1e-7f}, Case{4, 4}})
    {
        body.SetMass(c.given);
        EXPECT_FLOAT_EQ(body.GetMass(), c.stored) << c.given;
        EXPECT_FLOAT_EQ(body.GetActor()->getMass(), c.stored);
    }
}

TEST_F(RigidbodyTest, AStoredBodyLoadsItsSettingsAndAnOldFreezeRotationAsAllRotations)
{
    Rigidbody& body = Make<Rigidbody>("Body");
    StoredBody stored;
    stored.gameObject = &body.GetGameObject();
    stored.version = 1;
    stored.freezeRotation = true;
    stored.mass = std::numeric_limits<float>::quiet_NaN();
    stored.drag = 0.5f;
    ReadCheckedFromStoredLayout(body, stored);
    body.CheckConsistency();
    EXPECT_EQ(body.GetConstraints(), 0x70);
    body.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FLOAT_EQ(body.GetMass(), 1e-7f);
    EXPECT_FLOAT_EQ(body.GetDrag(), 0.5f);
    stored.version = 2;
    stored.constraints = 0x0E;
    stored.useGravity = false;
    ReadCheckedFromStoredLayout(body, stored);
    body.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(body.GetConstraints(), 0x0E);
    EXPECT_NE(body.GetActor()->getActorFlags() & physicskit::kActorDisableGravity, 0u);
}

TEST_F(RigidbodyTest, ColliderShapesGoOnTheNearestActiveBodyUpTheHierarchy)
{
    Kolvi::GameObject& top = CreateGameObject("Top", {"Transform", "Rigidbody"});
    Kolvi::GameObject& middle = MakeChild("Middle", {"Transform"}, top);
    Kolvi::GameObject& leaf = MakeChild("Leaf", {"Transform", "SphereCollider"}, middle);
    Rigidbody& body = *top.QueryComponent<Rigidbody>();
    SphereCollider& sphere = *leaf.QueryComponent<SphereCollider>();
    ASSERT_EQ(sphere.GetRigidbody(), &body);
    EXPECT_EQ(ShapeOf(sphere).getActor().getType(), physicskit::kActorTypeRigidDynamic);
    EXPECT_EQ(ShapeOf(sphere).getSimulationFilterData().word2, uint32_t(kShapeOnDynamicActor));
    // A parent change away from the body makes the shape static.
    TransformOf(sphere).SetParent(nullptr);
    EXPECT_EQ(sphere.GetRigidbody(), nullptr);
    EXPECT_EQ(ShapeOf(sphere).getActor().getType(), physicskit::kActorTypeRigidStatic);
    EXPECT_EQ(ShapeOf(sphere).getSimulationFilterData().word2, uint32_t(kShapeOnStaticActor));
    // And back under it: on the body again.
    TransformOf(sphere).SetParent(middle.QueryTransform());
    EXPECT_EQ(sphere.GetRigidbody(), &body);
}

TEST_F(RigidbodyTest, TheBodysCollisionSettingsReachItsShapesBodyBits)
{
    struct Case
    {
        int32_t mode;
        bool detect;
        uint32_t word2;
        bool continuous;
    };
    for (const Case& c : {Case{0, true, 2, false}, Case{1, true, 4 | 2, true}, Case{2, true, 12 | 2, true},
                          Case{0, false, 0x10 | 2, false}, Case{2, false, 0x10 | 12 | 2, true}})
    {
        Kolvi::GameObject& gameObject = CreateGameObject("Body", {"Transform", "Rigidbody", "SphereCollider"});
        Rigidbody& body = *gameObject.QueryComponent<Rigidbody>();
        body.SetCollisionDetectionMode(c.mode);
        body.SetDetectCollisions(c.detect);
        const physicskit::Shape& shape = ShapeOf(*gameObject.QueryComponent<SphereCollider>());
        EXPECT_EQ(shape.getSimulationFilterData().word2, c.word2) << c.mode << " " << c.detect;
        EXPECT_EQ(shape.getQueryFilterData().word2, 0u);
        EXPECT_EQ((body.GetActor()->getRigidBodyFlags() & physicskit::kRigidBodyEnableCCD) != 0, c.continuous);
        DestroyGameObjectHierarchy(gameObject);
    }
}

TEST_F(RigidbodyTest, AnInertiaWithAZeroComponentIsRefusedAndTheAutomaticInertiaIsOff)
{
    Kolvi::GameObject& gameObject = CreateGameObject("Body", {"Transform", "Rigidbody", "BoxCollider"});
    Rigidbody& body = *gameObject.QueryComponent<Rigidbody>();
    const Vector3f fromShapes = body.GetInertiaTensor();
    EXPECT_NEAR(fromShapes.x, 1.0f / 6.0f, 1e-5f) << "a unit cube of mass 1";
    LogCapture capture;
    body.SetInertiaTensor(Vector3f(1, 0, 1));
    EXPECT_EQ(capture.CountMessage("Inertia tensor must be larger then zero in all coordinates."), 1u);
    EXPECT_FALSE(body.GetAutomaticInertia());
    EXPECT_EQ(body.GetInertiaTensor(), fromShapes);
    body.SetInertiaTensor(Vector3f(2, 3, 4));
    body.SetMass(5);
    EXPECT_EQ(body.GetInertiaTensor(), Vector3f(2, 3, 4)) << "the shapes no longer set it";
}

TEST_F(RigidbodyTest, ABodyOfTriggersAloneGetsAUnitInertia)
{
    Kolvi::GameObject& gameObject = CreateGameObject("Body", {"Transform", "Rigidbody", "BoxCollider"});
    Rigidbody& body = *gameObject.QueryComponent<Rigidbody>();
    gameObject.QueryComponent<BoxCollider>()->SetIsTrigger(true);
    EXPECT_EQ(body.GetInertiaTensor(), Vector3f(1, 1, 1));
    gameObject.QueryComponent<BoxCollider>()->SetIsTrigger(false);
    EXPECT_NEAR(body.GetInertiaTensor().x, 1.0f / 6.0f, 1e-5f);
}

TEST_F(RigidbodyTest, ABodyAddedAfterItsCollidersTakesTheirShapes)
{
    BoxCollider& box = Make<BoxCollider>("Crate");
    ASSERT_EQ(box.GetRigidbody(), nullptr);
    std::string error;
    Kolvi::Component* added = ProduceAndAttachComponent(box.GetGameObject(), Rigidbody::kClassID, error);
    ASSERT_NE(added, nullptr) << error;
    EXPECT_EQ(box.GetRigidbody(), added);
}

TEST_F(RigidbodyTest, ReleasingTheActorMovesTheCollidersToTheNextBodyUpOrToStaticActors)
{
    Kolvi::GameObject& top = CreateGameObject("Top", {"Transform", "Rigidbody"});
    Kolvi::GameObject& inner = MakeChild("Inner", {"Transform", "Rigidbody", "BoxCollider"}, top);
    BoxCollider& box = *inner.QueryComponent<BoxCollider>();
    Rigidbody& innerBody = *inner.QueryComponent<Rigidbody>();
    Rigidbody& topBody = *top.QueryComponent<Rigidbody>();
    ASSERT_EQ(box.GetRigidbody(), &innerBody);
    innerBody.ReleaseActor(true);
    EXPECT_EQ(innerBody.GetActor(), nullptr);
    EXPECT_EQ(box.GetRigidbody(), &topBody);

    Rigidbody& alone = Make<Rigidbody>("Alone");
    std::string error;
    auto* sphere = static_cast<SphereCollider*>(ProduceAndAttachComponent(alone.GetGameObject(), SphereCollider::kClassID, error));
    ASSERT_EQ(sphere->GetRigidbody(), &alone);
    alone.ReleaseActor(true);
    EXPECT_EQ(sphere->GetRigidbody(), nullptr);
    EXPECT_EQ(ShapeOf(*sphere).getActor().getType(), physicskit::kActorTypeRigidStatic);
}

TEST_F(RigidbodyTest, ANaNBodyPoseRefusesTheLocalPoseWithTheHierarchyPath)
{
    Kolvi::GameObject& a = CreateGameObject("A", {"Transform", "Rigidbody"});
    Kolvi::GameObject& b = MakeChild("B", {"Transform", "BoxCollider"}, a);
    BoxCollider& box = *b.QueryComponent<BoxCollider>();
    a.QueryTransform()->SetLocalPosition(Vector3f(std::numeric_limits<float>::quiet_NaN(), 0, 0));
    LogCapture capture;
    box.RecreateShape();
    EXPECT_GE(capture.CountMessage("Infinity or NaN floating point numbers appear when calculating the transform "
                                   "matrix for a Collider. Scene hierarchy path \"A/B\""),
              1u);
    EXPECT_TRUE(ShapeOf(box).getLocalPose().isValid());
}

TEST_F(RigidbodyTest, ABodyOfAnObjectBeingDestroyedKeepsItsActorUntilTheCleanUp)
{
    Rigidbody& body = Make<Rigidbody>("Body");
    body.Deactivate(kWillDestroyGameObjectDeactivate);
    EXPECT_TRUE(body.IsInScene());
    body.Deactivate(kNormalDeactivate);
    EXPECT_FALSE(body.IsInScene());
    EXPECT_NE(body.GetActor(), nullptr);
    const uint32_t before = GetKitScene()->getNbActors(physicskit::kActorTypeRigidDynamic);
    body.GetGameObject().SetActive(true);
    EXPECT_EQ(GetKitScene()->getNbActors(physicskit::kActorTypeRigidDynamic), before);
}

TEST_F(RigidbodyTest, ForceModesFoldTheStoredMassIntoTheKitsModes)
{
    struct Case
    {
        int32_t mode;
        // The velocity along z after one step without gravity.
        float velocity;
    };
    for (const Case& c : {Case{kScriptForce, 0.25f * kTestStepLength}, Case{kScriptImpulse, 0.25f}, Case{kScriptVelocityChange, 1},
                          Case{kScriptAcceleration, 1 * kTestStepLength}, Case{3, 0.25f * kTestStepLength}, Case{7, 0.25f * kTestStepLength}})
    {
        Kolvi::GameObject& gameObject = CreateGameObject("Body", {"Transform", "BoxCollider", "Rigidbody"});
        Rigidbody& body = *gameObject.QueryComponent<Rigidbody>();
        body.SetUseGravity(false);
        body.SetMass(4);
        body.AddForce(Vector3f(0, 0, 1), c.mode);
        StepKitScene();
        EXPECT_NEAR(body.GetVelocity().z, c.velocity, 1e-4f) << c.mode;
        DestroyGameObjectHierarchy(gameObject);
    }
}

TEST_F(RigidbodyTest, ANonFiniteForceIsRefusedOnceAndTheVelocityStays)
{
    Kolvi::GameObject& gameObject = CreateGameObject("Body", {"Transform", "BoxCollider", "Rigidbody"});
    Rigidbody& body = *gameObject.QueryComponent<Rigidbody>();
    body.SetVelocity(Vector3f(1, 0, 0));
    LogCapture capture;
    body.AddForce(Vector3f(std::numeric_limits<float>::quiet_NaN(), 0, 0), kScriptImpulse);
    EXPECT_EQ(capture.GetMessages().size(), 1u) << "the kit's one report";
    EXPECT_EQ(body.GetVelocity(), Vector3f(1, 0, 0));
    // A zero force does nothing at all.
    body.AddForce(Vector3f::zero, kScriptImpulse);
    EXPECT_EQ(body.GetVelocity(), Vector3f(1, 0, 0));
}

namespace
{
// A body with a unit box at its origin and a child capsule lying along x on top of it (the centre of
// mass between them, above the box's face, so the body lands and stays upright), dropped from 3 onto
// a static floor whose top is at 0; the body's height after each step.
std::vector<float> DropAndRest(int steps)
{
    Kolvi::GameObject& floor = CreateGameObject("Floor", {"Transform", "BoxCollider"});
    floor.QueryComponent<BoxCollider>()->SetSize(Vector3f(20, 1, 20));
    floor.QueryTransform()->SetPosition(Vector3f(0, -0.5f, 0));
    Kolvi::GameObject& crate = CreateGameObject("Crate", {"Transform"});
    crate.QueryTransform()->SetPosition(Vector3f(0, 3, 0));
    Kolvi::GameObject& handle = MakeChild("Handle", {"Transform", "CapsuleCollider"}, crate);
    handle.QueryTransform()->SetLocalPosition(Vector3f(0, 0.75f, 0));
    CapsuleCollider& capsule = *handle.QueryComponent<CapsuleCollider>();
    capsule.SetDirection(0);
    capsule.SetRadius(0.25f);
    capsule.SetHeight(2.0f);
    capsule.RecreateShape();
    std::string error;
    BoxCollider& box = *static_cast<BoxCollider*>(ProduceAndAttachComponent(crate, BoxCollider::kClassID, error));
    Rigidbody& body = *static_cast<Rigidbody*>(ProduceAndAttachComponent(crate, Rigidbody::kClassID, error));
    EXPECT_EQ(box.GetRigidbody(), &body);
    EXPECT_EQ(capsule.GetRigidbody(), &body);
    std::vector<float> heights;
    for (int step = 0; step < steps; ++step)
    {
        StepKitScene();
        heights.push_back(body.GetActor()->getGlobalPose().p.y);
    }
    DestroyGameObjectHierarchy(crate);
    DestroyGameObjectHierarchy(floor);
    return heights;
}
} // namespace

TEST_F(RigidbodyTest, AStoredBodyWithABoxAndAChildCapsuleFallsAndRestsOnAStaticBoxTheSameEachRun)
{
    const std::vector<float> first = DropAndRest(200);
    // The box's underside, half its size below the body's origin, rests on the floor's top at 0.
    EXPECT_NEAR(first.back(), 0.5f, 0.02f);
    const std::vector<float> second = DropAndRest(200);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

TEST_F(RigidbodyTest, BodiesJoinTheListOfTheirDepthAndTheDeepestShareTheLastWithAWarning)
{
    const char* const kTooDeep = "Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange";
    struct Case
    {
        int32_t depth, list;
        size_t warnings;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{62, 62, 0}, Case{63, 63, 1}, Case{200, 63, 1}})
    {
        ListNode<Rigidbody> link;
        LogCapture capture;
        m_Manager->SetRigidbodyDepth(link, c.depth);
        EXPECT_EQ(capture.CountMessage(kTooDeep), c.warnings) << c.depth;
        EXPECT_EQ(m_Manager->GetRigidbodyDepthList(c.list).GetNext(), &link) << c.depth;
    }
    Kolvi::GameObject& root = CreateGameObject("Root", {"Transform"});
    Kolvi::GameObject& child = MakeChild("Child", {"Transform"}, root);
    std::string error;
    Rigidbody& body = *static_cast<Rigidbody*>(ProduceAndAttachComponent(child, Rigidbody::kClassID, error));
    EXPECT_EQ(m_Manager->GetRigidbodyDepthList(1).GetNext()->GetOwner(), &body);
    child.SetActive(false);
    EXPECT_FALSE(body.IsInDepthList());
}

TEST_F(RigidbodyTest, AnInterpolatingBodyHasANodeAndATeleportOrATransformMoveSkipsIt)
{
    Rigidbody& body = Make<Rigidbody>("Body");
    EXPECT_EQ(body.GetInterpolationNode(), nullptr);
    StoredBody stored;
    stored.gameObject = &body.GetGameObject();
    stored.interpolate = 1;
    ReadCheckedFromStoredLayout(body, stored);
    body.AwakeFromLoad(kDefaultAwakeFromLoad);
    InterpolationNode* node = body.GetInterpolationNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(m_Manager->GetInterpolatedBodies().GetNext(), &node->link);
    node->skip = 0;
    body.MovePosition(Vector3f(1, 0, 0));
    EXPECT_EQ(node->skip, 0) << "a move is interpolated";
    body.SetPosition(Vector3f(2, 0, 0));
    EXPECT_EQ(node->skip, 1);
    node->skip = 0;
    m_Manager->SetTransformMessagesEnabled(false);
    body.GetActor()->putToSleep();
    TransformOf(body).SetPosition(Vector3f(3, 0, 0));
    EXPECT_EQ(body.GetPosition(), Vector3f(3, 0, 0));
    EXPECT_EQ(node->skip, 1) << "a sleeping body moved by its transform skips the interpolation";
    m_Manager->SetTransformMessagesEnabled(true);
    body.GetGameObject().SetActive(false);
    EXPECT_EQ(body.GetInterpolationNode(), nullptr) << "out of the scene";
}

TEST_F(RigidbodyTest, ACentreChangeReposesTheShapeOnItsBodyAndTurningTheBodyKeepsIt)
{
    Kolvi::GameObject& gameObject = CreateGameObject("Body", {"Transform", "Rigidbody", "BoxCollider"});
    BoxCollider& box = *gameObject.QueryComponent<BoxCollider>();
    Rigidbody& body = *gameObject.QueryComponent<Rigidbody>();
    box.SetCenter(Vector3f(0, 0.5f, 0));
    EXPECT_EQ(ShapeOf(box).getLocalPose().p, (physicskit::Vec3{0, 0.5f, 0}));
    // Turning the body's own object turns the body: the shape keeps its place on it.
    body.GetActor()->putToSleep();
    TransformOf(body).SetRotation(AxisAngleToQuaternion(Vector3f::yAxis, 1.0f));
    EXPECT_NEAR(ShapeOf(box).getLocalPose().p.y, 0.5f, 1e-6f);
    EXPECT_NEAR(ShapeOf(box).getLocalPose().q.w, 1.0f, 1e-6f);
    EXPECT_NEAR(body.GetRotation().y, AxisAngleToQuaternion(Vector3f::yAxis, 1.0f).y, 1e-6f);
}

TEST_F(RigidbodyTest, TheCentreOfMassFollowsTheShapesByVolumeUntilItIsSet)
{
    Kolvi::GameObject& gameObject = CreateGameObject("Body", {"Transform", "Rigidbody", "BoxCollider"});
    TransformOf(*gameObject.QueryComponent<Rigidbody>()).SetPosition(Vector3f(0, 10, 0));
    Rigidbody& body = *gameObject.QueryComponent<Rigidbody>();
    gameObject.QueryComponent<BoxCollider>()->SetCenter(Vector3f(0, 0, 1));
    EXPECT_NEAR(Magnitude(body.GetCenterOfMass() - Vector3f(0, 0, 1)), 0.0f, 1e-6f);
    EXPECT_NEAR(Magnitude(body.GetWorldCenterOfMass() - Vector3f(0, 10, 1)), 0.0f, 1e-5f);
    EXPECT_NEAR(Magnitude(body.GetPosition() - Vector3f(0, 10, 0)), 0.0f, 1e-5f) << "the body stays where it is";
    // A child box of 8 times the volume at x = 3 pulls the centre eight ninths of the way.
    Kolvi::GameObject& child = MakeChild("Block", {"Transform", "BoxCollider"}, gameObject);
    child.QueryTransform()->SetLocalPosition(Vector3f(3, 0, 0));
    child.QueryComponent<BoxCollider>()->SetSize(Vector3f(2, 2, 2));
    EXPECT_NEAR(Magnitude(body.GetCenterOfMass() - Vector3f(3 * 8 / 9.0f, 0, 1 / 9.0f)), 0.0f, 1e-5f);
    body.SetCenterOfMass(Vector3f(0, -1, 0));
    EXPECT_FALSE(body.GetAutomaticCenterOfMass());
    child.QueryComponent<BoxCollider>()->SetSize(Vector3f(4, 4, 4));
    EXPECT_NEAR(Magnitude(body.GetCenterOfMass() - Vector3f(0, -1, 0)), 0.0f, 1e-6f) << "the shapes no longer move it";
    EXPECT_NEAR(Magnitude(body.GetPosition() - Vector3f(0, 10, 0)), 0.0f, 1e-5f);
}

TEST_F(RigidbodyTest, AForceAtTheOriginOfABodyWhoseCentreIsElsewhereTurnsIt)
{
    Kolvi::GameObject& gameObject = CreateGameObject("Body", {"Transform", "Rigidbody", "BoxCollider"});
    Rigidbody& body = *gameObject.QueryComponent<Rigidbody>();
    body.SetUseGravity(false);
    body.AddForceAtPosition(Vector3f(0, 0, 1), Vector3f::zero, kScriptImpulse);
    EXPECT_NEAR(Magnitude(body.GetAngularVelocity()), 0.0f, 1e-6f) << "pushed at its centre";
    body.SetCenterOfMass(Vector3f(0, 1, 0));
    body.AddForceAtPosition(Vector3f(0, 0, 1), Vector3f::zero, kScriptImpulse);
    EXPECT_LT(body.GetAngularVelocity().x, -0.1f) << "a push below the centre tips it back";
    StepKitScene();
    EXPECT_NEAR(body.GetWorldCenterOfMass().z, body.GetVelocity().z * kTestStepLength, 1e-4f)
        << "the kit moves the centre of mass at the body's velocity";
}

TEST_F(RigidbodyTest, FrozenPositionsHoldTheTransformsCoordinateAndFrozenRotationsLockTheirAxes)
{
    Kolvi::GameObject& gameObject = CreateGameObject("Body", {"Transform", "Rigidbody", "BoxCollider"});
    Rigidbody& body = *gameObject.QueryComponent<Rigidbody>();
    // The transform stays at the origin while the body falls: no step writes poses back yet.
    StepKitScene(10);
    ASSERT_LT(body.GetPosition().y, -0.01f);
    ASSERT_LT(body.GetVelocity().y, -0.1f);
    body.SetConstraints(kFreezePositionX << 1);
    EXPECT_NEAR(body.GetPosition().y, 0.0f, 1e-6f);
    EXPECT_EQ(body.GetVelocity().y, 0.0f);
    body.SetVelocity(Vector3f(1, 2, 3));
    EXPECT_EQ(body.GetVelocity(), Vector3f(1, 0, 3)) << "a frozen component is zeroed";

    body.SetConstraints(kFreezeRotations & ~(kFreezeRotationX << 1));
    const Vector3f inertia = body.GetInertiaTensor();
    EXPECT_EQ(inertia.x, 0.0f);
    EXPECT_NEAR(inertia.y, 1.0f / 6.0f, 1e-5f);
    EXPECT_EQ(inertia.z, 0.0f);
    EXPECT_TRUE(body.GetAutomaticInertia()) << "the kit's inertia, not the body's setting";
    body.SetAngularVelocity(Vector3f(1, 1, 1));
    EXPECT_EQ(body.GetAngularVelocity(), Vector3f(0, 1, 0));
    body.AddTorque(Vector3f(5, 0, 5), kScriptImpulse);
    StepKitScene();
    EXPECT_EQ(body.GetAngularVelocity().x, 0.0f) << "a locked axis does not turn";
    EXPECT_EQ(body.GetAngularVelocity().z, 0.0f);

    body.SetConstraints(0);
    EXPECT_NEAR(body.GetInertiaTensor().x, 1.0f / 6.0f, 1e-5f) << "unfrozen, the shapes give the inertia again";
    EXPECT_FALSE(body.IsSleeping());
}
