/*
 * Builds bodies with fixed or spring joints, or with a constant force, runs fixed steps and
 * compares the component's stored values, the kit joint and the resulting motion. A box gets its
 * position and mass before its joint is attached, because the joint takes its frames from the body
 * as it stands then. Setters are checked at once on the kit joint; holding, breaking and settling
 * only show after steps. Stored data goes in through a small stand-alone layout, followed by
 * CheckConsistency and, where the kit joint must follow, AwakeFromLoad.
 */
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "Host/PhysicsKit/Joint.h"
#include "Runtime/Core/Behaviours/BehaviourManager.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// Hears "OnJointBreak" with its force; the hook runs inside the handler.
class JointBreakListener : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(JointBreakListener, Kolvi::Component, 269, false)
public:
    JointBreakListener(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass()
    {
        // Registered with the message's own parameter type, which is what lets Heard read the
        // float member of the data.
        RegisterMessageHandler(kClassID, kOnJointBreak, &Heard, kOnJointBreak.parameterType);
    }

    std::vector<float> forces;
    std::function<void(JointBreakListener&)> hook;

protected:
    ~JointBreakListener() override = default;

private:
    static void Heard(Object& receiver, int32_t, MessageData& data)
    {
        auto& listener = static_cast<JointBreakListener&>(receiver);
        // Recorded before the hook runs, so the count of breaks does not depend on what the hook
        // does to the object.
        listener.forces.push_back(data.value.floatValue);
        if (listener.hook)
            listener.hook(listener);
    }
};

// The listener has to be registered beside the physics classes, because Attach produces components
// by class ID alone.
void RegisterJointTestClasses(ClassRegistry& registry)
{
    RegisterPhysicsTestClasses(registry);
    RegisterClassCallbacksOf<JointBreakListener>(registry, &JointBreakListener::InitializeClass);
}

class JointTest : public PhysicsTimedTest
{
protected:
    JointTest() : PhysicsTimedTest(&RegisterJointTestClasses) {}

    // A box body of the mass placed at the position, then given the joint of the class.
    template <class T>
    T& JointedBox(const char* name, const Vector3f& position, float mass = 1.0f)
    {
        Kolvi::GameObject& object = CreateGameObject(name, {"Transform", "BoxCollider", "Rigidbody"});
        // Position and mass come before Attach: the joint is made during it, and a later move
        // would leave the world anchor at the old place.
        object.QueryTransform()->SetPosition(position);
        object.QueryComponent<Rigidbody>()->SetMass(mass);
        // The cast holds because the component is produced from T's own class ID.
        return static_cast<T&>(Attach(object, T::kClassID));
    }
    static Kolvi::Component& Attach(Kolvi::GameObject& object, int32_t classID)
    {
        std::string error;
        Kolvi::Component* component = ProduceAndAttachComponent(object, classID, error);
        EXPECT_NE(component, nullptr) << error;
        return *component;
    }
    // One step is the fixed behaviours first, then the physics manager, so a force applied by a
    // behaviour can act in the same step. The tests' numbers rest on 0.02 s a step: 50 steps make
    // one second.
    void FixedSteps(int count)
    {
        for (int step = 0; step < count; ++step)
        {
            GetFixedBehaviourManager().Update();
            m_Manager->FixedUpdate();
        }
    }
};
} // namespace

TEST_F(JointTest, AFixedJointReachesTheKitWithItsValuesAndHoldsTwoBodies)
{
    Kolvi::FixedJoint& joint = JointedBox<Kolvi::FixedJoint>("Upper", Vector3f(0, 5, 0));
    Kolvi::FixedJoint& other = JointedBox<Kolvi::FixedJoint>("Lower", Vector3f(1, 5, 0));
    physicskit::Joint* kit = joint.GetKitJoint();
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->userData, &joint);
    float force = 0, torque = 0;
    kit->getBreakForce(force, torque);
    // The default threshold is infinity in the component; the kit is given the largest float in
    // its place.
    EXPECT_EQ(force, 3.4028235e38f);
    EXPECT_EQ(torque, 3.4028235e38f);
    // Anchor 0 and axis (1, 0, 0): the identity frame; without a connected body the connected anchor
    // is the anchor's world point.
    EXPECT_EQ(kit->getLocalPose(0), physicskit::Transform());
    EXPECT_EQ(joint.GetConnectedAnchor(), Vector3f(0, 5, 0));
    // A zero axis acts as (1, 0, 0).
    joint.SetAxis(Vector3f::zero);
    EXPECT_EQ(kit->getLocalPose(0).q, physicskit::Quat());

    // Hung from the world, and the second body on the first.
    other.SetConnectedBody(PPtr<Rigidbody>(joint.GetOwnBody()));
    // Actor 0 is the joint's own body and actor 1 the connected one. The kit joint is fetched
    // again after SetConnectedBody, since that call makes the joint anew.
    physicskit::RigidActor* actors[2] = {};
    other.GetKitJoint()->getActors(actors[0], actors[1]);
    EXPECT_EQ(actors[0], other.GetOwnBody()->GetActor());
    EXPECT_EQ(actors[1], joint.GetOwnBody()->GetActor());
    FixedSteps(100);
    const Vector3f upper = TransformOf(joint).GetPosition();
    const Vector3f lower = TransformOf(other).GetPosition();
    EXPECT_LT(Magnitude(upper - Vector3f(0, 5, 0)), 0.01f);
    // Lower hangs sideways from Upper, so the spacing is what gets checked: they start at x = 0
    // and x = 1, and the distance must stay 1 within 0.01.
    EXPECT_LT(std::fabs(Magnitude(lower - upper) - 1.0f), 0.01f);
}

namespace
{
// A fixed joint's stored head whose connected body is an object that is not loaded.
struct StoredFixedJoint
{
    static constexpr const char* kClassName = "FixedJoint";
    PPtr<Rigidbody> connected{987654};
    // Differs from the infinite default, so finding 12 in the joint proves that the stored value
    // was read.
    float breakForce = 12;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Fields are matched by name, so these must be spelled as in the joint's own transfer.
        // Fields left out here keep the value the joint already has.
        transfer.Transfer(connected, "m_ConnectedBody");
        transfer.Transfer(breakForce, "m_BreakForce");
    }
};
} // namespace

TEST_F(JointTest, TheOwnBodyCannotBeTheConnectedOneAndAStoredSelfConnectionIsCleared)
{
    Kolvi::FixedJoint& joint = JointedBox<Kolvi::FixedJoint>("Self", Vector3f(0, 0, 0));
    Kolvi::FixedJoint& other = JointedBox<Kolvi::FixedJoint>("Other", Vector3f(3, 0, 0));
    const PPtr<Rigidbody> otherBody(other.GetOwnBody());
    // Connected to a real body first, so that a refusal which keeps the old value can be told from
    // one which clears it.
    joint.SetConnectedBody(otherBody);
    {
        LogCapture capture;
        joint.SetConnectedBody(PPtr<Rigidbody>(joint.GetOwnBody()));
        EXPECT_EQ(capture.CountMessage("It is illegal for a joint to connect a rigid body to itself."), 1u);
    }
    EXPECT_EQ(joint.GetConnectedBody(), otherBody);
    // Null disconnects.
    joint.SetConnectedBody(PPtr<Rigidbody>());
    physicskit::RigidActor* actors[2] = {};
    joint.GetKitJoint()->getActors(actors[0], actors[1]);
    EXPECT_EQ(actors[1], nullptr);

    // As a stored file could hold it.
    StoredFixedJoint stored;
    stored.connected = PPtr<Rigidbody>(joint.GetOwnBody());
    // Reading writes the field directly and so passes by the setter's refusal; CheckConsistency is
    // what must clear the self-connection, leaving the null ID 0.
    ReadCheckedFromStoredLayout(joint, stored);
    joint.CheckConsistency();
    EXPECT_EQ(joint.GetConnectedBody().GetInstanceID(), 0);
}

TEST_F(JointTest, AStoredConnectedBodyThatIsNotLoadedLeavesTheJointOnTheWorld)
{
    Kolvi::GameObject& object = CreateGameObject("Loaded", {"Transform", "BoxCollider", "Rigidbody"});
    auto& joint = static_cast<Kolvi::FixedJoint&>(Attach(object, Kolvi::FixedJoint::kClassID));
    StoredFixedJoint stored;
    ReadCheckedFromStoredLayout(joint, stored);
    joint.CheckConsistency();
    // The read and the check only change fields; awaking brings them to the kit joint.
    joint.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(joint.GetBreakForce(), 12.0f);
    EXPECT_EQ(joint.GetConnectedBody().Dereference(), nullptr);
    physicskit::RigidActor* actors[2] = {};
    joint.GetKitJoint()->getActors(actors[0], actors[1]);
    EXPECT_EQ(actors[0], joint.GetOwnBody()->GetActor());
    EXPECT_EQ(actors[1], nullptr);
    // A free body would fall about 0.06 in five steps (9.81 × 0.02² × 15), well beyond the 0.01
    // allowed, so this shows the joint holds.
    FixedSteps(5);
    EXPECT_LT(Magnitude(TransformOf(joint).GetPosition()), 0.01f);
}

TEST_F(JointTest, AJointWithoutARigidbodyLogsOnceAndNeverMakesAKitJoint)
{
    // Opened before the joint is attached, so the attempt made while attaching counts along with
    // the two SetConnectedBody calls: three attempts, one message.
    LogCapture capture;
    Kolvi::GameObject& object = CreateGameObject("Bare", {"Transform"});
    auto* joint = static_cast<Kolvi::FixedJoint*>(&Attach(object, Kolvi::FixedJoint::kClassID));
    joint->SetConnectedBody(PPtr<Rigidbody>());
    joint->SetConnectedBody(PPtr<Rigidbody>());
    EXPECT_EQ(joint->GetKitJoint(), nullptr);
    EXPECT_EQ(capture.CountMessage("Joint on 'Bare' has no Rigidbody; no joint is created."), 1u);
    EXPECT_EQ(GetKitPhysics()->getNbJoints(), 0u);
}

TEST_F(JointTest, AJointBreaksAboveItsForceAndGoesAfterItsHandlersInTheSameStep)
{
    Kolvi::FixedJoint& joint = JointedBox<Kolvi::FixedJoint>("Hung", Vector3f(0, 2, 0), 10.0f);
    Kolvi::FixedJoint& holding = JointedBox<Kolvi::FixedJoint>("Held", Vector3f(3, 2, 0), 10.0f);
    // The joint carries 10 × 9.81 = 98.1, nearly twice this threshold, so the first step is enough
    // to break it.
    joint.SetBreakForce(50);
    Kolvi::GameObject& object = joint.GetGameObject();
    auto& listener = static_cast<JointBreakListener&>(Attach(object, JointBreakListener::kClassID));
    // Taken now because the reference to the joint is dead after the step; the ID can still be
    // looked up.
    const int32_t jointID = joint.GetInstanceID();
    bool survivedTheHandler = false;
    // Tries to destroy the joint from inside its own break message. The joint must still be there
    // afterwards, and be gone only once the step has ended.
    listener.hook = [&](JointBreakListener& self) {
        DestroyObjectChecked(self.GetGameObject().QueryComponent<Kolvi::FixedJoint>());
        survivedTheHandler = self.GetGameObject().QueryComponent<Kolvi::FixedJoint>() != nullptr;
    };
    FixedSteps(1);
    ASSERT_EQ(listener.forces.size(), 1u);
    EXPECT_NEAR(listener.forces[0], 98.1f, 15.0f);
    EXPECT_TRUE(survivedTheHandler);
    EXPECT_EQ(object.QueryComponent<Kolvi::FixedJoint>(), nullptr);
    EXPECT_EQ(DereferenceInstanceID(jointID), nullptr);
    // Falling free for 25 more steps covers about 1.28, from y = 2 to roughly 0.7, hence the bound
    // of 1. The unchanged count shows that a break is reported once.
    FixedSteps(25);
    EXPECT_EQ(listener.forces.size(), 1u);
    EXPECT_LT(TransformOf(listener).GetPosition().y, 1.0f);
    // The infinite threshold holds.
    EXPECT_NE(holding.GetKitJoint(), nullptr);
    EXPECT_NEAR(TransformOf(holding).GetPosition().y, 2.0f, 0.01f);
}

TEST_F(JointTest, ASpringJointsDistancesReachTheKitAsItsSettersSay)
{
    Kolvi::SpringJoint& spring = JointedBox<Kolvi::SpringJoint>("Spring", Vector3f(0, 0, 0));
    auto& kit = *static_cast<physicskit::DistanceJoint*>(spring.GetKitJoint());
    EXPECT_EQ(kit.getMinDistance(), 0.0f);
    EXPECT_EQ(kit.getMaxDistance(), 0.0f);
    // The comparison needs all three bits of the mask to be set and ignores any others.
    EXPECT_EQ(kit.getDistanceJointFlags() & 0x0Eu, 0x0Eu);

    Kolvi::SpringJoint& ranged = JointedBox<Kolvi::SpringJoint>("Ranged", Vector3f(5, 0, 0));
    // Without a kit joint the setters can only store their values. SetConnectedBody then makes the
    // joint, even though null is no change, and must bring the stored range along.
    ranged.DestroyJoint();
    ranged.SetMinDistance(2);
    ranged.SetMaxDistance(5);
    ranged.SetConnectedBody(PPtr<Rigidbody>());
    auto& rangedKit = *static_cast<physicskit::DistanceJoint*>(ranged.GetKitJoint());
    EXPECT_EQ(rangedKit.getMinDistance(), 2.0f);
    EXPECT_EQ(rangedKit.getMaxDistance(), 5.0f);
    // A maximum below the minimum reaches the kit as the ordered pair 1 and 2, while the component
    // keeps both values as they were set.
    ranged.SetMaxDistance(1);
    EXPECT_EQ(rangedKit.getMinDistance(), 1.0f);
    EXPECT_EQ(rangedKit.getMaxDistance(), 2.0f);
    EXPECT_EQ(ranged.GetMinDistance(), 2.0f);
    EXPECT_EQ(ranged.GetMaxDistance(), 1.0f);

    ranged.SetSpring(-3);
    EXPECT_EQ(ranged.GetSpring(), 0.0f);
    EXPECT_EQ(rangedKit.getStiffness(), 0.0f);
    ranged.SetTolerance(0);
    ranged.CheckConsistency();
    EXPECT_EQ(ranged.GetTolerance(), 1e-20f);
    // A NaN is stored; the kit refuses it with one report and keeps its value.
    LogCapture capture;
    // A NaN passes a clamp because its comparisons are false. Nothing has set the damper before,
    // so 0.2 is what the kit got when the joint was made.
    ranged.SetDamper(NAN);
    EXPECT_TRUE(std::isnan(ranged.GetDamper()));
    EXPECT_EQ(rangedKit.getDamping(), 0.2f);
    EXPECT_EQ(capture.GetMessages().size(), 1u);
}

TEST_F(JointTest, ASpringJointBetweenTwoBodiesSettlesInsideItsRangeAndScriptsAnchorsRoundTrip)
{
    m_Manager->SetGravity(Vector3f::zero);
    Kolvi::SpringJoint& spring = JointedBox<Kolvi::SpringJoint>("Near", Vector3f(0, 0, 0));
    Kolvi::SpringJoint& far = JointedBox<Kolvi::SpringJoint>("Far", Vector3f(3, 0, 0));
    // JointedBox gives Far a joint to the world; it is removed so that only Near's spring acts on
    // it.
    far.DestroyJoint();
    // Keeps the connected anchor at zero, which is Far's centre. Auto-configured, it would follow
    // Near's anchor, (-3, 0, 0) as seen from Far, and the spring would start with no length to
    // correct.
    spring.SetAutoConfigureConnectedAnchor(false);
    spring.SetMinDistance(1);
    spring.SetMaxDistance(2);
    spring.SetSpring(50);
    spring.SetDamper(5);
    spring.SetConnectedBody(PPtr<Rigidbody>(far.GetOwnBody()));
    spring.SetAnchor(Vector3f(0.25f, 0, 0));
    EXPECT_EQ(spring.GetKitJoint()->getLocalPose(0).p, (physicskit::Vec3{0.25f, 0, 0}));
    // A NaN anchor: the kit keeps the frame it had, with one report.
    {
        LogCapture capture;
        spring.SetAnchor(Vector3f(NAN, 0, 0));
        EXPECT_EQ(capture.GetMessages().size(), 1u);
    }
    EXPECT_EQ(spring.GetKitJoint()->getLocalPose(0).p, (physicskit::Vec3{0.25f, 0, 0}));
    // With both anchors at the centres again, the distance between the bodies is the length the
    // joint limits. It starts at 3, above the maximum of 2.
    spring.SetAnchor(Vector3f::zero);
    FixedSteps(250);
    const float distance = Magnitude(TransformOf(far).GetPosition() - TransformOf(spring).GetPosition());
    EXPECT_GT(distance, 1.0f - 0.03f);
    EXPECT_LT(distance, 2.0f + 0.05f);
}

TEST_F(JointTest, AConstantForcePushesItsBodyEveryFixedStep)
{
    m_Manager->SetGravity(Vector3f::zero);
    Kolvi::GameObject& object = CreateGameObject("Pushed", {"Transform", "BoxCollider", "Rigidbody", "ConstantForce"});
    ConstantForce& push = *object.QueryComponent<ConstantForce>();
    Rigidbody& body = *object.QueryComponent<Rigidbody>();
    push.SetForce(Vector3f(0, 10, 0));
    FixedSteps(50);
    // A force of 10 on a mass of 1 for 50 × 0.02 s gives a speed of 10.
    EXPECT_NEAR(body.GetVelocity().y, 10.0f, 0.05f);

    // In the body's axes: turned a quarter about Z, a relative push along x goes along y.
    push.SetForce(Vector3f::zero);
    body.SetVelocity(Vector3f::zero);
    body.SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707964f));
    push.SetRelativeForce(Vector3f(1, 0, 0));
    // The torque turns the body about its own x axis, along which the relative push acts, so the
    // push keeps pointing along world y while the body spins.
    push.SetRelativeTorque(Vector3f(1, 0, 0));
    FixedSteps(10);
    EXPECT_NEAR(body.GetVelocity().x, 0.0f, 0.01f);
    EXPECT_GT(body.GetVelocity().y, 0.1f);
    EXPECT_GT(body.GetAngularVelocity().y, 0.01f);
    EXPECT_NEAR(body.GetAngularVelocity().x, 0.0f, 0.01f);

    // All zero: no call reaches the kit, so the sleeping body sleeps on.
    push.Reset();
    body.SetVelocity(Vector3f::zero);
    body.SetAngularVelocity(Vector3f::zero);
    // Put to sleep last, so that none of the setters above can wake it again.
    body.GetActor()->putToSleep();
    FixedSteps(3);
    EXPECT_TRUE(body.IsSleeping());

    // A kinematic body stays.
    push.SetForce(Vector3f(0, 10, 0));
    body.SetIsKinematic(true);
    const Vector3f before = TransformOf(body).GetPosition();
    FixedSteps(10);
    EXPECT_EQ(TransformOf(body).GetPosition(), before);
}

TEST_F(JointTest, AConstantForceWithoutABodyLogsAtEveryFixedStep)
{
    Kolvi::GameObject& object = CreateGameObject("Alone", {"Transform"});
    auto* push = static_cast<ConstantForce*>(&Attach(object, ConstantForce::kClassID));
    push->SetForce(Vector3f(0, 1, 0));
    LogCapture capture;
    FixedSteps(3);
    // Three steps give three messages: unlike a joint, this component repeats its message.
    EXPECT_EQ(capture.CountMessage("ConstantForce requires a Rigidbody component, but non is present."), 3u);
}
