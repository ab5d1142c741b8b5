// The fixed step's write-back in depth order with its exceptions (sleeping bodies, bodies their
// transforms drive, frozen axes), the simulated time, the interpolation and extrapolation between
// fixed steps and the reset before the next, driven as the player loop drives them.
#include <cmath>
#include <string>
#include <vector>

#include "Host/PhysicsKit/RigidActor.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/LogCapture.h"

namespace
{
constexpr float kStep = kTestStepLength;

// The time manager's clock a fake one, and frames driven as the player loop drives them.
class PhysicsStepTest : public PhysicsTimedTest
{
protected:
    // A derived fixture passes its own registration here to add classes to the world the tests run
    // in.
    explicit PhysicsStepTest(ObjectModelEnvironment::ExtraRegistration registerClasses = &RegisterPhysicsTestClasses)
        : PhysicsTimedTest(registerClasses)
    {
    }
    // The argument is the time that passes before the frame, not a point in time. The first
    // Frame(0) of a test still runs one fixed step, as the simulated time in the first test shows.
    void Frame(double seconds) { RunPhysicsFrame(m_Clock, *m_Time, seconds); }
    Rigidbody& MakeBody(const char* name, uint8_t interpolate = 0)
    {
        Kolvi::GameObject& gameObject = CreateGameObject(name, {"Transform", "BoxCollider", "Rigidbody"});
        Rigidbody& body = *gameObject.QueryComponent<Rigidbody>();
        // A mode other than 0 is read in as stored data and followed by the awake call, so the
        // body gets it the way a loaded one does.
        if (interpolate != 0)
        {
            StoredBody stored;
            stored.gameObject = &gameObject;
            stored.interpolate = interpolate;
            ReadCheckedFromStoredLayout(body, stored);
            body.AwakeFromLoad(kDefaultAwakeFromLoad);
        }
        return body;
    }

    FakeClock m_Clock{10.0};
    // Built from m_Clock, so it must stay declared after it: members are constructed in the order
    // of declaration.
    FakeMachineClock m_MachineClock{m_Clock};
};

// The instance identifiers the log was given, in order.
std::vector<int32_t> g_LoggedInstanceIDs;
// A plain function has no state of its own, so the identifiers go to the global list, which a test
// clears before it sets the hook.
void RecordInstanceID(const std::string&, std::string&, std::string&, int32_t, std::string&, int32_t&, int32_t,
                      int32_t instanceID)
{
    g_LoggedInstanceIDs.push_back(instanceID);
}

// Compares axis by axis, so a failure tells which coordinate is off.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace

// The parent falls while the child rises. If the child's transform were written first, the
// parent's later move would drag it away from its body's pose.
TEST_F(PhysicsStepTest, AChildBodyUnderAFallingParentBodyLandsAtItsOwnSimulatedPose)
{
    Kolvi::GameObject& parentObject = CreateGameObject("Parent", {"Transform", "BoxCollider"});
    parentObject.QueryTransform()->SetPosition(Vector3f(0, 10, 0));
    Kolvi::GameObject& childObject = CreateGameObject("Child", {"Transform", "BoxCollider"});
    childObject.QueryTransform()->SetParent(parentObject.QueryTransform(), kLocalPositionStays);
    childObject.QueryTransform()->SetLocalPosition(Vector3f(3, 0, 0));
    // The child's body first: the depth lists, not the order of making, put the parent first.
    std::string error;
    Rigidbody& child = *static_cast<Rigidbody*>(ProduceAndAttachComponent(childObject, Rigidbody::kClassID, error));
    Rigidbody& parent = *static_cast<Rigidbody*>(ProduceAndAttachComponent(parentObject, Rigidbody::kClassID, error));
    // Checks the setup: the child is in the list of depth 1, which the write-back reaches after
    // list 0.
    ASSERT_EQ(m_Manager->GetRigidbodyDepthList(1).GetNext()->GetOwner(), &child);
    child.SetVelocity(Vector3f(0, 5, 0));
    Frame(0);
    EXPECT_NEAR(m_Manager->GetSimulatedTime(), kStep, 1e-9);
    // The parent must really have moved, or the order of the writes would make no difference to
    // the child.
    ASSERT_LT(parent.GetPosition().y, 10.0f);
    ExpectNear(TransformOf(parent).GetPosition(), parent.GetPosition());
    ExpectNear(TransformOf(child).GetPosition(), child.GetPosition());
    // At 5 units a second, a step of 0.02 lifts the child by nearly 0.1, while gravity alone moves
    // a body by only about 0.004.
    EXPECT_GT(TransformOf(child).GetPosition().y, 10.0f) << "its own rise, not its parent's fall";
    Frame(0.01);
    EXPECT_NEAR(m_Manager->GetSimulatedTime(), 2 * kStep, 1e-9);
}

TEST_F(PhysicsStepTest, ASleepingBodyAndOneItsTransformDrivesAreNotWrittenBack)
{
    Rigidbody& sleeper = MakeBody("Sleeper");
    // Body and transform are made to disagree before the step, so a write-back that ignored sleep
    // would show as (4, 4, 4).
    sleeper.GetActor()->setGlobalPose({{4, 4, 4}, {}}, false);
    sleeper.GetActor()->putToSleep();
    Rigidbody& driven = MakeBody("Driven");
    driven.SetIsKinematic(true);
    TransformOf(driven).SetPosition(Vector3f(5, 0, 0));
    ASSERT_TRUE(driven.IsPoseDrivenByTransform());
    // The target differs from the transform's 5 on purpose: the body arrives at 7, and a copied
    // pose would overwrite the script's move.
    driven.GetActor()->setKinematicTarget({{7, 0, 0}, {}});
    Frame(0);
    EXPECT_EQ(TransformOf(sleeper).GetPosition(), Vector3f::zero);
    EXPECT_NEAR(driven.GetPosition().x, 7.0f, 1e-5f);
    EXPECT_EQ(TransformOf(driven).GetPosition(), Vector3f(5, 0, 0)) << "the script's move stays";
}

TEST_F(PhysicsStepTest, AFrozenPositionAxisKeepsItsTransformsCoordinateThroughTheStep)
{
    Rigidbody& body = MakeBody("Body");
    body.SetConstraints(kFreezePositionX);
    // The impulse gets past the freeze at first, so the body enters the step with a speed along x.
    // The write-back must take it away before it reads the pose.
    body.AddForce(Vector3f(5, 0, 0), kScriptImpulse);
    ASSERT_GT(body.GetVelocity().x, 1.0f) << "a force is not a set velocity";
    Frame(0);
    // At more than 1 unit a second, an uncorrected x would have moved by over 0.02 in this step.
    EXPECT_EQ(TransformOf(body).GetPosition().x, 0.0f);
    EXPECT_EQ(body.GetVelocity().x, 0.0f);
    EXPECT_LT(TransformOf(body).GetPosition().y, 0.0f) << "the other axes fall";
}

TEST_F(PhysicsStepTest, AnInterpolatingBodyIsShownBetweenItsLastTwoStepsByTheTimeSinceTheLast)
{
    Rigidbody& body = MakeBody("Body", 1);
    body.SetAngularVelocity(Vector3f(0, 3, 0));
    Frame(0);
    Frame(0.01);
    // The second frame ran the step at 0.02; the third, at 0.03, runs none: halfway.
    const InterpolationNode& node = *body.GetInterpolationNode();
    const Vector3f before = node.previousPosition, after = body.GetPosition();
    // The two poses must differ, or any share between them would pass.
    ASSERT_LT(after.y, before.y);
    Frame(0.01);
    ExpectNear(TransformOf(body).GetPosition(), (before + after) * 0.5f);
    const Quaternionf halfway = SlerpQuaternion(node.previousRotation, body.GetRotation(), 0.5f);
    // A quaternion and its negative are the same rotation, so the dot product's absolute value is
    // compared with 1.
    EXPECT_NEAR(std::fabs(Dot(TransformOf(body).GetRotation(), halfway)), 1.0f, 1e-6f);

    // Before the next step the transform gets the real pose back.
    GetPlayerLoopHooks().PhysicsRestoreTransforms();
    ExpectNear(TransformOf(body).GetPosition(), body.GetPosition());
    EXPECT_EQ(body.GetPosition(), after) << "the reset does not reach the body";

    // A body teleported since the step keeps its transform until the next step.
    Frame(0.001);
    const Vector3f shown = TransformOf(body).GetPosition();
    // Only the interpolation hook runs after the teleport, with no step between, so the transform
    // must stay where it was shown.
    body.SetPosition(Vector3f(9, 9, 9));
    GetPlayerLoopHooks().PhysicsInterpolation();
    EXPECT_EQ(TransformOf(body).GetPosition(), shown);
    Frame(0.01);
    EXPECT_EQ(node.skip, 0);
    // The step recorded the teleported pose as the previous one, so both ends of the blend lie
    // near x = 9. A blend from the old x of 0, at a share of 0.001 / 0.02 = 0.05, would show about
    // 0.45.
    EXPECT_GT(TransformOf(body).GetPosition().x, 8.0f) << "interpolated again after the step";
}

// The child's transform follows the parent's shown one, but its body must hold the place that
// belongs to the parent's simulated pose.
TEST_F(PhysicsStepTest, AKinematicChildOfAnInterpolatingBodyKeepsTheSimulatedPoseNotTheShownOne)
{
    Rigidbody& parent = MakeBody("Parent", 1);
    Rigidbody& child = MakeBody("Child");
    child.SetIsKinematic(true);
    TransformOf(child).SetParent(&TransformOf(parent), kLocalPositionStays);
    TransformOf(child).SetLocalPosition(Vector3f(3, 0, 0));
    Frame(0);
    Frame(0.01);
    // No step in this frame: the parent is shown between its last two poses.
    Frame(0.01);
    const Vector3f held = parent.GetPosition() + Vector3f(3, 0, 0);
    // The shown pose has to be more than 1e-4 away from the held one. The check below allows 1e-5,
    // so it cannot take one for the other.
    ASSERT_GT(std::fabs(TransformOf(child).GetPosition().y - held.y), 1e-4f) << "the child is shown moved";
    ExpectNear(child.GetPosition(), held);
}

TEST_F(PhysicsStepTest, AnExtrapolatingBodyMovesOnByItsVelocitiesAndASlowSpinKeepsItsRotation)
{
    Rigidbody& body = MakeBody("Body", 2);
    // Without gravity the velocity stays the same through the steps, so the expected offset is
    // simply velocity times elapsed time.
    body.SetUseGravity(false);
    body.SetVelocity(Vector3f(1, 0, 0));
    // Below the least angular speed of 1e-5, so no turn is added to the rotation.
    body.SetAngularVelocity(Vector3f(0, 1e-6f, 0));
    Frame(0);
    Frame(0.01);
    Frame(0.01);
    // No step runs in the third frame, 0.01 after the last one: 1 unit a second adds 0.01 along x.
    ExpectNear(TransformOf(body).GetPosition(), body.GetPosition() + Vector3f(0.01f, 0, 0));
    EXPECT_NEAR(std::fabs(Dot(TransformOf(body).GetRotation(), body.GetRotation())), 1.0f, 1e-7f);
    body.SetAngularVelocity(Vector3f(0, 2, 0));
    // Interpolating again in the same frame leaves the elapsed time at 0.01, so the new spin of 2
    // gives a turn of 0.02 radians. Each pass starts from the body's pose, so the turns do not add
    // up.
    GetPlayerLoopHooks().PhysicsInterpolation();
    const Quaternionf turned = AxisAngleToQuaternion(Vector3f::yAxis, 2 * 0.01f) * body.GetRotation();
    EXPECT_NEAR(std::fabs(Dot(TransformOf(body).GetRotation(), turned)), 1.0f, 1e-6f);
}

TEST_F(PhysicsStepTest, ANaNGravityFromTheSettingsIsRefusedByTheKitOnceAndTheOldGravityActs)
{
    const physicskit::Vec3 before = GetKitScene()->getGravity();
    Rigidbody& body = MakeBody("Ball");
    // Starts after the body is made, so the one message counted comes from setting the gravity.
    LogCapture capture;
    m_Manager->SetGravity(Vector3f(0, std::nanf(""), 0));
    ASSERT_EQ(capture.GetMessages().size(), 1u);
    EXPECT_NE(capture.GetMessages()[0].message.find("Scene::setGravity: the gravity is not valid."), std::string::npos);
    EXPECT_EQ(GetKitScene()->getGravity(), before);
    Frame(0);
    EXPECT_LT(TransformOf(body).GetPosition().y, 0.0f) << "it falls by the old gravity";
}

// Each case hands the body one bad value, expects one report and then watches the transform
// through several frames.
TEST_F(PhysicsStepTest, AScriptsNaNPoseOrVelocityIsRefusedAndNoTransformIsWrittenANaN)
{
    const float nan = std::nanf("");
    struct Case
    {
        const char* what;
        void (*apply)(Rigidbody&, float);
    };
    const Case cases[] = {
        {"position", [](Rigidbody& body, float bad) { body.SetPosition(Vector3f(bad, 0, 0)); }},
        {"rotation", [](Rigidbody& body, float bad) { body.SetRotation(Quaternionf(bad, 0, 0, 1)); }},
        {"velocity", [](Rigidbody& body, float bad) { body.SetVelocity(Vector3f(0, bad, 0)); }},
        {"angular velocity", [](Rigidbody& body, float bad) { body.SetAngularVelocity(Vector3f(bad, 0, 0)); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Interpolating, so the frames between steps write its transform too.
        Rigidbody& body = MakeBody(c.what, 1);
        LogCapture capture;
        c.apply(body, nan);
        // Counted before the frames run, so it covers the refused call alone.
        EXPECT_EQ(capture.GetMessages().size(), 1u) << "the kit's one report";
        // These are the times added before each frame, not points in time.
        for (double frame : {0.0, 0.01, 0.02})
        {
            Frame(frame);
            const Transform& transform = TransformOf(body);
            const Vector3f position = transform.GetPosition();
            const Quaternionf rotation = transform.GetRotation();
            // A NaN in either pose would show here whatever the blend's share, since NaN times 0
            // is still NaN.
            EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z));
            EXPECT_TRUE(std::isfinite(rotation.x) && std::isfinite(rotation.y) && std::isfinite(rotation.z) &&
                        std::isfinite(rotation.w));
        }
        // Takes the body out before the next case, so each case steps a scene with only its own
        // body.
        DestroyRootHierarchies();
    }
}

TEST_F(PhysicsStepTest, DeferredColliderMessagesAreLoggedOnceByTheNextStepWithThePathAndTheCollider)
{
    Kolvi::GameObject& parent = CreateGameObject("A", {"Transform"});
    BoxCollider& child = Make<BoxCollider>("B");
    TransformOf(child).SetParent(parent.QueryTransform(), kLocalPositionStays);
    // The list links these messages where they stand, on the test's stack, so they must be out of
    // it before the test ends. The flush unlinks them, which the last line checks for the first
    // one.
    DeferredColliderMessage withPath(&child);
    withPath.text = "Refused shape.";
    DeferredColliderMessage withoutText(&child);
    DeferredColliderMessage withoutCollider(nullptr);
    withoutCollider.text = "Nobody's shape.";
    for (DeferredColliderMessage* message : {&withPath, &withoutText, &withoutCollider})
        m_Manager->AddDeferredColliderMessage(*message);
    LogCapture capture;
    g_LoggedInstanceIDs.clear();
    SetPreLogHook(&RecordInstanceID);
    // Called directly, without a frame; the second call finds the list empty and must add nothing
    // to the log.
    m_Manager->FixedUpdate();
    m_Manager->FixedUpdate();
    SetPreLogHook(nullptr);
    std::vector<std::string> logged;
    for (const CapturedLogMessage& message : capture.GetMessages())
        logged.push_back(message.message);
    // The separating space appears only when both parts are there: text with path, path alone,
    // text alone.
    EXPECT_EQ(logged, (std::vector<std::string>{"Refused shape. Scene hierarchy path \"A/B\"",
                                                "Scene hierarchy path \"A/B\"", "Nobody's shape."}));
    EXPECT_EQ(g_LoggedInstanceIDs, (std::vector<int32_t>{child.GetInstanceID(), child.GetInstanceID(), 0}));
    EXPECT_FALSE(m_Manager->HasDeferredColliderMessages());
    EXPECT_FALSE(withPath.link.IsLinked());
}

TEST_F(PhysicsStepTest, ANewNodeWaitsForItsFirstStepAndAFramePastTheStepShowsTheLatestPose)
{
    Rigidbody& body = MakeBody("Body", 1);
    TransformOf(body).SetPosition(Vector3f(0, 5, 0));
    // A new node starts with skip set, and the first fixed step clears it.
    EXPECT_EQ(body.GetInterpolationNode()->skip, 1);
    // A frame before any step: the node has no previous pose to blend from.
    m_Clock.Advance(0.005);
    m_Time->Update();
    GetPlayerLoopHooks().PhysicsInterpolation();
    EXPECT_EQ(TransformOf(body).GetPosition(), Vector3f(0, 5, 0));
    Frame(0.02);
    // The clock passes the next step without running it: the share is capped at one step.
    m_Clock.Advance(0.03);
    m_Time->Update();
    GetPlayerLoopHooks().PhysicsInterpolation();
    // At 0.03 past a step of 0.02 the share would be 1.5, which would carry the falling body below
    // its latest pose.
    ExpectNear(TransformOf(body).GetPosition(), body.GetPosition());
}

// Each fixed step records the pose anew, so after two steps the previous pose is the one between
// them, not the one from before the frame.
TEST_F(PhysicsStepTest, TwoStepsInAFrameBlendBetweenTheLastTwoAndTheResetSendsNoNotification)
{
    Rigidbody& body = MakeBody("Body", 1);
    Frame(0);
    Frame(0.02);
    const Vector3f beforeFrame = body.GetPosition();
    // Two steps; the frame's time is the second's, so the share since it is 0.
    Frame(0.04);
    const InterpolationNode& node = *body.GetInterpolationNode();
    // With a share of 0 the blend is the previous pose itself, so exact equality holds.
    EXPECT_EQ(TransformOf(body).GetPosition(), node.previousPosition);
    EXPECT_LT(node.previousPosition.y, beforeFrame.y) << "the pose after the first of the two steps";
    EXPECT_GT(node.previousPosition.y, body.GetPosition().y);

    // Cleared after the interpolation has written the transform, so the flag tells only what the
    // reset does.
    TransformOf(body).SetHasChanged(false);
    GetPlayerLoopHooks().PhysicsRestoreTransforms();
    EXPECT_EQ(TransformOf(body).GetPosition(), body.GetPosition());
    EXPECT_FALSE(TransformOf(body).HasChanged());
}

namespace
{
// Handles "OnDidVelocityChange" when its mask says so, recording the velocities it hears.
class VelocityListener : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(VelocityListener, Kolvi::Component, 270, false)
public:
    VelocityListener(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass()
    {
        RegisterMessageHandler(kClassID, kOnDidVelocityChange, &Heard, kOnDidVelocityChange.parameterType);
    }
    // The game object keeps a combined mask, so after m_Mask changes the test calls
    // UpdateSupportedMessages.
    uint32_t GetSupportedMessages() override { return m_Mask; }

    uint32_t m_Mask = 0;
    std::vector<Vector3f> m_Heard;

protected:
    ~VelocityListener() override = default;

private:
    static void Heard(Object& receiver, int32_t, MessageData& data)
    {
        // Copies the vector, because the pointer leads to a local of the write-back that ends with
        // the send.
        static_cast<VelocityListener&>(receiver).m_Heard.push_back(*static_cast<const Vector3f*>(data.value.pointer));
    }
};

void RegisterVelocityTestClasses(ClassRegistry& registry)
{
    // The usual physics classes are registered too, as the bodies in these tests need them.
    RegisterPhysicsTestClasses(registry);
    RegisterClassCallbacksOf<VelocityListener>(registry, &VelocityListener::InitializeClass);
}

class VelocityMessageTest : public PhysicsStepTest
{
protected:
    VelocityMessageTest() : PhysicsStepTest(&RegisterVelocityTestClasses) {}
};
} // namespace

TEST_F(VelocityMessageTest, AnAwakeBodysObjectHearsItsVelocityAfterEachStepOnlyWhenItHandlesTheMessage)
{
    std::vector<VelocityListener*> listeners;
    // The same bit as kMaskHandlesVelocityChange, which is private to the step's source, so the
    // two must change together.
    for (uint32_t mask : {1u << 5, 0u})
    {
        Rigidbody& body = MakeBody("Body");
        AddComponentsByName(body.GetGameObject(), {"VelocityListener"});
        listeners.push_back(body.GetGameObject().QueryComponent<VelocityListener>());
        listeners.back()->m_Mask = mask;
        // The mask was set after the component was added, so the object has to gather it again
        // before the step reads it.
        body.GetGameObject().UpdateSupportedMessages();
    }
    Frame(0);
    Frame(0.04);
    Rigidbody& heard = *listeners[0]->GetGameObject().QueryComponent<Rigidbody>();
    ASSERT_EQ(listeners[0]->m_Heard.size(), 2u);
    // The last velocity heard equals the body's own, since the message goes out after the step and
    // after the constraints.
    EXPECT_EQ(listeners[0]->m_Heard.back(), heard.GetVelocity());
    EXPECT_LT(listeners[0]->m_Heard.back().y, listeners[0]->m_Heard.front().y) << "falling faster";
    // This object has the listener and its handler too; the mask of 0 alone keeps the message from
    // being sent.
    EXPECT_TRUE(listeners[1]->m_Heard.empty());
}
