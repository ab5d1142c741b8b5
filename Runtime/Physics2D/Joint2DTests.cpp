#include "Runtime/Physics2D/Joint2D.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Physics2D/Box2D/Box2DBody.h"
#include "Runtime/Physics2D/Box2D/Box2DFixtures.h"
#include "Runtime/Physics2D/Box2D/Box2DJoints.h"
#include "Runtime/Physics2D/Box2D/Box2DWorld.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Joint2DTestSupport.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Testing/LogCapture.h"

namespace
{
using Joint2DTest = Physics2DTest;

constexpr float kDegrees = 0.017453292f;


// A body with a hinge at the position; gravity off unless asked.
HingeJoint2D& HingedBody(const char* name, const Vector3f& position, bool gravity = false)
{
    return JointedBody<HingeJoint2D>(name, position, gravity);
}

bool OnJointList(Joint2D& joint)
{
    ListNode<Joint2D>& list = GetPhysics2DManager()->GetJointList();
    for (ListNode<Joint2D>* node = list.GetNext(); node != &list; node = node->GetNext())
        if (node->GetOwner() == &joint)
            return true;
    return false;
}

// A stored hinge's own part, with values the consistency check repairs.
struct HingeFields
{
    static constexpr const char* kClassName = "HingeJoint2D";
    bool useMotor = true;
    JointMotor2D motor{3e7f, -5.0f};
    bool useLimits = true;
    JointAngleLimits2D limits{30.0f, -30.0f};

    template <class TransferFunction>
    void TransferOwn(TransferFunction& transfer)
    {
        transfer.Transfer(useMotor, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(motor, "m_Motor");
        transfer.Transfer(useLimits, "m_UseLimits");
        transfer.Align();
        transfer.Transfer(limits, "m_AngleLimits");
    }
};
} // namespace

TEST_F(Joint2DTest, WithoutAConnectedBodyTheJointHoldsToTheGroundAtItsAnchorsWorldPosition)
{
    HingeJoint2D& hinge = HingedBody("Swing", Vector3f(3.0f, 4.0f, 0.0f));
    hinge.SetAnchor(Vector2f(0.5f, 0.0f));
    hinge.ReCreate(false);
    ASSERT_NE(hinge.GetLiveJoint(), nullptr);
    EXPECT_EQ(Box2DLayer::GetJointBodyB(*hinge.GetLiveJoint()), GetGroundBody2D());
    EXPECT_EQ(Box2DLayer::GetJointOwner(*hinge.GetLiveJoint()), &hinge);
    EXPECT_NEAR(hinge.GetConnectedAnchor().x, 3.5f, 1e-5f);
    EXPECT_NEAR(hinge.GetConnectedAnchor().y, 4.0f, 1e-5f);
}

TEST_F(Joint2DTest, AJointConnectedToItsOwnBodyWarnsAtEveryAttemptAndMakesNone)
{
    HingeJoint2D& hinge = HingedBody("Loop", Vector3f::zero);
    LogCapture capture;
    hinge.SetConnectedBody(hinge.GetGameObject().QueryComponent<Rigidbody2D>());
    hinge.ReCreate(false);
    EXPECT_EQ(hinge.GetLiveJoint(), nullptr);
    hinge.ReCreate(false);
    EXPECT_EQ(capture.CountMessage("Cannot create 2D joint on 'Loop' as it connects to itself.\n"), 2u);
    EXPECT_EQ(hinge.GetLiveJoint(), nullptr);
}

TEST_F(Joint2DTest, OlderDataLoadsWithoutAutoConfigurationAndTheOldCollisionName)
{
    struct Case
    {
        int32_t version;
        const char* collisionName;
        bool autoConfigure;
    };
    for (const Case& c : {Case{4, "m_EnableCollision", true}, Case{3, "m_CollideConnected", false},
                          Case{2, "m_EnableCollision", false}})
    {
        SCOPED_TRACE(c.version);
        StoredJoint<HingeFields> stored;
        stored.version = c.version;
        stored.collisionName = c.collisionName;
        stored.enableCollision = true;
        stored.breakForce = -3.0f;
        stored.anchor = Vector2f(1.0f, 2.0f);
        stored.connectedAnchor = Vector2f(NAN, 0.0f);
        HingeJoint2D* hinge = &ReadJoint<HingeJoint2D>(stored);
        EXPECT_TRUE(hinge->GetEnableCollision());
        EXPECT_EQ(hinge->GetAutoConfigureConnectedAnchor(), c.autoConfigure);
        EXPECT_EQ(hinge->GetBreakForce(), 0.0f);
        EXPECT_EQ(hinge->GetBreakTorque(), INFINITY);
        EXPECT_EQ(hinge->GetAnchor(), Vector2f(1.0f, 2.0f));
        EXPECT_EQ(hinge->GetConnectedAnchor(), Vector2f(0.0f, 0.0f));
        EXPECT_EQ(hinge->GetMotor().m_MotorSpeed, 1000000.0f);
        EXPECT_EQ(hinge->GetMotor().m_MaximumMotorForce, 0.0f);
        EXPECT_EQ(hinge->GetLimits().m_LowerAngle, 30.0f);
        Object::DestroySingle(hinge);
    }
}

TEST_F(Joint2DTest, OnlyAFiniteThresholdPutsTheJointOnTheBreakingListAtItsNextCreation)
{
    HingeJoint2D& hinge = HingedBody("Link", Vector3f::zero);
    EXPECT_FALSE(OnJointList(hinge));
    hinge.SetBreakTorque(5.0f);
    EXPECT_FALSE(OnJointList(hinge));
    hinge.ReCreate(false);
    EXPECT_TRUE(OnJointList(hinge));
    hinge.SetBreakTorque(INFINITY);
    hinge.ReCreate(false);
    EXPECT_FALSE(OnJointList(hinge));
}

TEST_F(Joint2DTest, ABreakSendsTheMessageThenDestroysTheJointWhateverTheHandlerAsked)
{
    enum class Handler
    {
        kNothing,
        kDestroyLater,
        kDestroyNow,
    };
    for (const Handler handler : {Handler::kNothing, Handler::kDestroyLater, Handler::kDestroyNow})
    {
        SCOPED_TRACE(int(handler));
        // Hung from the world, the falling body pulls with about its weight, 9.81.
        HingeJoint2D& hinge = HingedBody("Hung", Vector3f(0.0f, 0.0f, 0.0f), true);
        hinge.SetAnchor(Vector2f(0.0f, 1.0f));
        hinge.SetBreakForce(5.0f);
        hinge.ReCreate(false);
        Kolvi::GameObject& object = hinge.GetGameObject();
        ContactRecorder2D& recorder = AddAtRunTime<ContactRecorder2D>(object);
        const int32_t jointID = hinge.GetInstanceID();
        bool stillThereInHandler = false;
        bool survivedTheHandler = false;
        recorder.hook = [&](ContactRecorder2D& self) {
            stillThereInHandler = self.GetGameObject().QueryComponent<HingeJoint2D>() != nullptr;
            if (handler == Handler::kDestroyLater)
                DestroyObjectDelayed(*self.GetGameObject().QueryComponent<HingeJoint2D>(), 0.0f);
            if (handler == Handler::kDestroyNow)
                DestroyObjectChecked(self.GetGameObject().QueryComponent<HingeJoint2D>());
            // An immediate destruction is refused while the message runs.
            survivedTheHandler = self.GetGameObject().QueryComponent<HingeJoint2D>() != nullptr;
        };
        Step();
        ASSERT_EQ(recorder.Count("OnJointBreak2D"), 1u);
        EXPECT_EQ(recorder.contacts[0].joint, &hinge);
        EXPECT_TRUE(stillThereInHandler);
        EXPECT_TRUE(survivedTheHandler);
        EXPECT_EQ(object.QueryComponent<HingeJoint2D>(), nullptr);
        EXPECT_EQ(DereferenceInstanceID(jointID), nullptr);
        EXPECT_FALSE(GetPhysics2DManager()->GetJointList().IsLinked());
        Step();
        EXPECT_EQ(recorder.Count("OnJointBreak2D"), 1u);
        DestroyGameObjectHierarchy(object);
    }
}

TEST_F(Joint2DTest, ATorqueBreaksOnlyAboveThePositiveThreshold)
{
    // A motor against a body held still by a second hinge: the reaction torque has the motor's sign.
    for (const float speed : {90.0f, -90.0f})
    {
        SCOPED_TRACE(speed);
        HingeJoint2D& hinge = HingedBody("Driven", Vector3f::zero);
        Kolvi::GameObject& object = hinge.GetGameObject();
        HingeJoint2D& holder = AddAtRunTime<HingeJoint2D>(object);
        holder.SetAnchor(Vector2f(1.0f, 0.0f));
        holder.ReCreate(false);
        hinge.SetUseMotor(true);
        hinge.SetMotor(JointMotor2D{speed, 100.0f});
        hinge.SetBreakTorque(1.0f);
        hinge.ReCreate(false);
        Step(3);
        EXPECT_EQ(object.QueryComponent<HingeJoint2D>() == &holder, speed > 0.0f);
        DestroyGameObjectHierarchy(object);
    }
}

TEST_F(Joint2DTest, ScalingTheObjectMovesTheScaledAnchor)
{
    HingeJoint2D& hinge = HingedBody("Scaled", Vector3f::zero);
    hinge.SetAnchor(Vector2f(1.0f, 0.5f));
    hinge.ReCreate(false);
    const Vector2f before = Box2DLayer::GetWorldAnchorA(*hinge.GetLiveJoint());
    EXPECT_NEAR(before.x, 1.0f, 1e-5f);
    TransformOf(hinge.GetGameObject()).SetLocalScale(Vector3f(2.0f, 3.0f, 1.0f));
    ASSERT_NE(hinge.GetLiveJoint(), nullptr);
    const Vector2f after = Box2DLayer::GetWorldAnchorA(*hinge.GetLiveJoint());
    EXPECT_NEAR(after.x, 2.0f, 1e-5f);
    EXPECT_NEAR(after.y, 1.5f, 1e-5f);
}

TEST_F(Joint2DTest, DisablingAndEnablingMakesTheJointAgainAndMeasuresTheConnectedAnchorAgain)
{
    HingeJoint2D& hinge = HingedBody("Toggled", Vector3f::zero);
    EXPECT_EQ(hinge.GetConnectedAnchor(), Vector2f(0.0f, 0.0f));
    hinge.SetEnabled(false);
    EXPECT_EQ(hinge.GetLiveJoint(), nullptr);
    TransformOf(hinge.GetGameObject()).SetPosition(Vector3f(5.0f, 1.0f, 0.0f));
    hinge.SetEnabled(true);
    ASSERT_NE(hinge.GetLiveJoint(), nullptr);
    EXPECT_NEAR(hinge.GetConnectedAnchor().x, 5.0f, 1e-5f);
    EXPECT_NEAR(hinge.GetConnectedAnchor().y, 1.0f, 1e-5f);

    // Stored anchors stay without auto-configuration.
    hinge.SetAutoConfigureConnectedAnchor(false);
    TransformOf(hinge.GetGameObject()).SetPosition(Vector3f(-2.0f, 0.0f, 0.0f));
    EXPECT_NEAR(hinge.GetConnectedAnchor().x, 5.0f, 1e-5f);
}

TEST_F(Joint2DTest, AConnectedBodyThatGoesTakesTheLiveJointWithIt)
{
    HingeJoint2D& hinge = HingedBody("Tied", Vector3f::zero);
    Kolvi::GameObject& other = Make("Other", {"Transform", "Rigidbody2D"}, Vector3f(2.0f, 0.0f, 0.0f));
    hinge.SetConnectedBody(&BodyOf(other));
    hinge.ReCreate(false);
    ASSERT_NE(hinge.GetLiveJoint(), nullptr);
    EXPECT_EQ(Box2DLayer::GetJointBodyB(*hinge.GetLiveJoint()), BodyOf(other).GetBody());
    EXPECT_NEAR(hinge.GetConnectedAnchor().x, -2.0f, 1e-5f);
    DestroyGameObjectHierarchy(other);
    EXPECT_EQ(hinge.GetLiveJoint(), nullptr);
    hinge.ReCreate(false);
    ASSERT_NE(hinge.GetLiveJoint(), nullptr);
    EXPECT_EQ(Box2DLayer::GetJointBodyB(*hinge.GetLiveJoint()), GetGroundBody2D());

    // A connected body on an inactive game object: no joint, no message.
    Kolvi::GameObject& hidden = Make("Hidden", {"Transform", "Rigidbody2D"});
    hinge.SetConnectedBody(&BodyOf(hidden));
    hidden.SetActive(false);
    LogCapture capture;
    hinge.ReCreate(false);
    EXPECT_EQ(hinge.GetLiveJoint(), nullptr);
    EXPECT_TRUE(capture.GetMessages().empty());
}

TEST_F(Joint2DTest, HingeLimitsAreOrderedAndGivenInRadians)
{
    HingeJoint2D& hinge = HingedBody("Limited", Vector3f::zero);
    hinge.SetUseLimits(true);
    hinge.SetLimits(JointAngleLimits2D{30.0f, -30.0f});
    hinge.ReCreate(false);
    ASSERT_NE(hinge.GetLiveJoint(), nullptr);
    EXPECT_FLOAT_EQ(Box2DLayer::GetRevoluteLowerLimit(*hinge.GetLiveJoint()), -30.0f * kDegrees);
    EXPECT_FLOAT_EQ(Box2DLayer::GetRevoluteUpperLimit(*hinge.GetLiveJoint()), 30.0f * kDegrees);
}

TEST_F(Joint2DTest, AHingeKeepsItsFirstReferenceAngleUntilItIsDestroyed)
{
    HingeJoint2D& hinge = HingedBody("Turned", Vector3f::zero);
    ASSERT_NE(hinge.GetLiveJoint(), nullptr);
    EXPECT_FLOAT_EQ(Box2DLayer::GetReferenceAngle(*hinge.GetLiveJoint()), 0.0f);
    const float quarter = 45.0f * kDegrees;
    TransformOf(hinge.GetGameObject())
        .SetRotation(Quaternionf(0.0f, 0.0f, std::sin(quarter * 0.5f), std::cos(quarter * 0.5f)));
    hinge.SetEnabled(false);
    hinge.SetEnabled(true);
    ASSERT_NE(hinge.GetLiveJoint(), nullptr);
    EXPECT_FLOAT_EQ(Box2DLayer::GetReferenceAngle(*hinge.GetLiveJoint()), 0.0f);

    // A new component measures afresh.
    HingeJoint2D& second = AddAtRunTime<HingeJoint2D>(hinge.GetGameObject());
    ASSERT_NE(second.GetLiveJoint(), nullptr);
    EXPECT_NEAR(Box2DLayer::GetReferenceAngle(*second.GetLiveJoint()), -quarter, 1e-5f);
}

TEST_F(Joint2DTest, AHingedChainSwingsDownAndStaysJoined)
{
    // Three links of 1, each hinged at its left end to the one before, the first to the world.
    Rigidbody2D* previous = nullptr;
    std::vector<HingeJoint2D*> hinges;
    for (int i = 0; i < 3; ++i)
    {
        HingeJoint2D& hinge = HingedBody("Chain", Vector3f(float(i), 0.0f, 0.0f), true);
        hinge.SetAnchor(Vector2f(-0.5f, 0.0f));
        hinge.SetConnectedBody(previous);
        hinge.ReCreate(false);
        previous = hinge.GetGameObject().QueryComponent<Rigidbody2D>();
        hinges.push_back(&hinge);
    }
    // At the bottom of its swing the last link's centre hangs about 2.5 below the pivot.
    float lowest = 0.0f;
    for (int i = 0; i < 100; ++i)
    {
        Step();
        lowest = std::min(lowest, TransformOf(hinges[2]->GetGameObject()).GetPosition().y);
    }
    EXPECT_LT(lowest, -2.0f);
    EXPECT_GT(lowest, -2.6f);
    for (HingeJoint2D* hinge : hinges)
    {
        const Vector2f a = Box2DLayer::GetWorldAnchorA(*hinge->GetLiveJoint());
        const Vector2f b = Box2DLayer::GetJointAnchor(*hinge->GetLiveJoint());
        EXPECT_NEAR(a.x, b.x, 0.01f);
        EXPECT_NEAR(a.y, b.y, 0.01f);
    }
    const Vector2f pivot = Box2DLayer::GetWorldAnchorA(*hinges[0]->GetLiveJoint());
    EXPECT_NEAR(pivot.x, -0.5f, 0.01f);
    EXPECT_NEAR(pivot.y, 0.0f, 0.01f);
}

TEST_F(Joint2DTest, NothingIsBuiltOnBodiesWhileTheWorldSteps)
{
    // A world of the layer's own whose contact events try to build from inside the step.
    struct BuildingEvents final : Box2DLayer::ContactEvents
    {
        void BeginContact(const Box2DLayer::ContactPair&) override { TryBuilding(); }
        void EndContact(const Box2DLayer::ContactPair&) override {}
        void PreSolve(const Box2DLayer::ContactPair&, const Box2DLayer::ContactManifold&) override { TryBuilding(); }
        void TryBuilding()
        {
            ++attempts;
            Box2DLayer::JointBodies bodies;
            bodies.bodyA = falling;
            bodies.bodyB = ground;
            built += Box2DLayer::CreateRevoluteJoint(*world, bodies, Box2DLayer::RevoluteJointDefinition()) != nullptr;
            const Vector2f corners[] = {{0, 0}, {1, 0}, {0, 1}};
            built += Box2DLayer::CreatePolygonFixture(*falling, corners, 3, Box2DLayer::FixtureDefinition()) != nullptr;
            built += Box2DLayer::SetMassData(*falling, 2.0f, Vector2f(0.0f, 0.0f), 1.0f);
        }
        b2World* world = nullptr;
        b2Body* ground = nullptr;
        b2Body* falling = nullptr;
        int attempts = 0;
        int built = 0;
    } events;
    b2World* world = Box2DLayer::CreateWorld(Vector2f(0.0f, -10.0f), &events, nullptr);
    events.world = world;
    events.ground = Box2DLayer::CreateGroundBody(*world);
    const Vector2f floor[] = {{-5, -1}, {5, -1}, {5, 0}, {-5, 0}};
    Box2DLayer::CreatePolygonFixture(*events.ground, floor, 4, Box2DLayer::FixtureDefinition());
    Box2DLayer::BodyDefinition falling;
    falling.position = Vector2f(0.0f, 0.45f);
    events.falling = Box2DLayer::CreateBody(*world, falling);
    const Vector2f box[] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    Box2DLayer::CreatePolygonFixture(*events.falling, box, 4, Box2DLayer::FixtureDefinition());
    for (int i = 0; i < 5; ++i)
        Box2DLayer::Step(*world, 0.02f, 8, 3);
    EXPECT_GT(events.attempts, 0);
    EXPECT_EQ(events.built, 0);
    EXPECT_EQ(Box2DLayer::GetJointCount(*events.falling), 0);
    // Between steps the same calls build.
    events.TryBuilding();
    EXPECT_EQ(events.built, 3);
    Box2DLayer::DestroyWorld(world);
}
