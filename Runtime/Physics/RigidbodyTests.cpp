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

// The stored layout of a body of either version.
struct StoredBody
{
    static constexpr const char* kClassName = "Rigidbody";
    int32_t version = 2;
    PPtr<Kolvi::GameObject> gameObject;
    float mass = 1, drag = 0, angularDrag = 0.05f;
    bool useGravity = true, isKinematic = false;
    uint8_t interpolate = 0;
    bool freezeRotation = false;
    int32_t constraints = 0;
    int32_t collisionDetection = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(drag, "m_Drag");
        transfer.Transfer(angularDrag, "m_AngularDrag");
        transfer.Transfer(useGravity, "m_UseGravity");
        transfer.Transfer(isKinematic, "m_IsKinematic");
        transfer.Transfer(interpolate, "m_Interpolate");
        transfer.Align();
        if (version == 1)
        {
            transfer.Transfer(freezeRotation, "m_FreezeRotation");
            transfer.Align();
        }
        else
        {
            transfer.Transfer(constraints, "m_Constraints");
        }
        transfer.Transfer(collisionDetection, "m_CollisionDetection");
    }
};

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
// A body with a unit box raised by its centre and a child capsule lying along x at the body's
// origin (the kit's centre of mass, so the capsule lies still where it lands), dropped from 3 onto
// a static floor whose top is at 0; the body's height after each step.
std::vector<float> DropAndRest(int steps)
{
    Kolvi::GameObject& floor = CreateGameObject("Floor", {"Transform", "BoxCollider"});
    floor.QueryComponent<BoxCollider>()->SetSize(Vector3f(20, 1, 20));
    floor.QueryTransform()->SetPosition(Vector3f(0, -0.5f, 0));
    Kolvi::GameObject& crate = CreateGameObject("Crate", {"Transform"});
    crate.QueryTransform()->SetPosition(Vector3f(0, 3, 0));
    Kolvi::GameObject& leg = MakeChild("Leg", {"Transform", "CapsuleCollider"}, crate);
    CapsuleCollider& capsule = *leg.QueryComponent<CapsuleCollider>();
    capsule.SetDirection(0);
    capsule.SetRadius(0.25f);
    capsule.SetHeight(2.0f);
    capsule.RecreateShape();
    std::string error;
    BoxCollider& box = *static_cast<BoxCollider*>(ProduceAndAttachComponent(crate, BoxCollider::kClassID, error));
    box.SetCenter(Vector3f(0, 0.75f, 0));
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
    // The capsule's underside, its radius below the body's origin, rests on the floor's top at 0.
    EXPECT_NEAR(first.back(), 0.25f, 0.02f);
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
