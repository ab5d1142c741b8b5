/*
 * Checks how slider, wheel and fixed joints work out their angles, anchors and stiffness, and how
 * data stored by older versions is converted. The conversion tests fill a struct that describes
 * the stored layout, wrap it in StoredJoint and let ReadJoint build a joint from it. The other
 * tests put a joint on a body, set its properties and call ReCreate before looking at the getters
 * or the live Box2D joint. Two of them go further: one steps the world to watch the motion, the
 * other changes the mass after the joint exists.
 */
#include <cmath>
#include <string>

#include "Runtime/Physics2D/Box2D/Box2DBody.h"
#include "Runtime/Physics2D/Box2D/Box2DJoints.h"
#include "Runtime/Physics2D/FixedJoint2D.h"
#include "Runtime/Physics2D/Joint2DTestSupport.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"

namespace
{
using AnchoredJoints2DTest = Physics2DTest;


// Field names and order describe the stored slider, and the Align after a lone bool pads the
// stream before the next value. The defaults matter to the version test, which changes only the
// version and expects results derived from the 90 and the 180 set here.
struct SliderFields
{
    static constexpr const char* kClassName = "SliderJoint2D";
    bool autoConfigureAngle = true;
    float angle = 90.0f;
    bool useMotor = false;
    JointMotor2D motor{180.0f, 10000.0f};
    bool useLimits = false;
    JointTranslationLimits2D limits;
    template <class TransferFunction>
    void TransferOwn(TransferFunction& transfer)
    {
        transfer.Transfer(autoConfigureAngle, "m_AutoConfigureAngle");
        transfer.Align();
        transfer.Transfer(angle, "m_Angle");
        transfer.Transfer(useMotor, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(motor, "m_Motor");
        transfer.Transfer(useLimits, "m_UseLimits");
        transfer.Align();
        transfer.Transfer(limits, "m_TranslationLimits");
    }
};

// Version 1's suspension with its axis vector, or none at all.
struct WheelFields
{
    static constexpr const char* kClassName = "WheelJoint2D";
    struct OldSuspension
    {
        float dampingRatio = 0.5f;
        float frequency = 3.0f;
        bool hasAxis = true;
        Vector2f localAxis;
        // The stored type goes by this name, not by the name of the C++ struct.
        static const char* GetTypeString() { return "JointSuspension2D"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(dampingRatio, "m_DampingRatio");
            transfer.Transfer(frequency, "m_Frequency");
            // Without the axis the field is left out altogether, which is different from storing a
            // zero vector: the reader finds no m_LocalAxis to convert.
            if (hasAxis)
                transfer.Transfer(localAxis, "m_LocalAxis");
        }
    };
    OldSuspension suspension;
    bool useMotor = false;
    JointMotor2D motor;
    template <class TransferFunction>
    void TransferOwn(TransferFunction& transfer)
    {
        transfer.Transfer(suspension, "m_Suspension");
        transfer.Transfer(useMotor, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(motor, "m_Motor");
    }
};

} // namespace

TEST_F(AnchoredJoints2DTest, ASliderMeasuresItsAngleFromTheAnchorsWhenAutoConfigured)
{
    // Both measured: the anchors meet, the angle is 0.
    SliderJoint2D& both = JointedBody<SliderJoint2D>("Both", Vector3f(2.0f, 1.0f, 0.0f));
    both.SetAutoConfigureConnectedAnchor(true);
    // A starting angle other than 0, so that the 0 expected below can only come from the
    // measurement in ReCreate.
    both.SetAngle(33.0f);
    both.ReCreate(false);
    ASSERT_NE(both.GetLiveJoint(), nullptr);
    EXPECT_EQ(both.GetAngle(), 0.0f);

    // A stored world anchor straight above gives 90.
    SliderJoint2D& above = JointedBody<SliderJoint2D>("Above", Vector3f(2.0f, 1.0f, 0.0f));
    // From the body at (2, 1) to (2, 3) the offset is (0, 2), which points along 90 degrees.
    above.SetConnectedAnchor(Vector2f(2.0f, 3.0f));
    above.ReCreate(false);
    EXPECT_NEAR(above.GetAngle(), 90.0f, 1e-3f);
    // Without measurement the angle stays.
    above.SetAutoConfigureAngle(false);
    above.SetAngle(10.0f);
    // The anchors are still (0, 2) apart, so a measurement here would bring back 90 instead of
    // keeping 10.
    above.ReCreate(false);
    EXPECT_EQ(above.GetAngle(), 10.0f);
}

TEST_F(AnchoredJoints2DTest, OlderSliderDataTurnsItsAngleOrItsMotorSpeed)
{
    struct Case
    {
        int32_t version;
        float angle;
        float speed;
        bool autoConfigureAngle;
    };
    // Each case stores angle 90, speed 180 and the automatic angle switched on. Version 1 turns
    // the angle to 0 and leaves the speed. Versions 2 and 3 keep the angle, convert the speed as
    // 180 * pi / 180 = 3.1415927 and switch the automatic angle off. Version 4 comes through
    // unchanged.
    for (const Case& c : {Case{1, 0.0f, 180.0f, true}, Case{2, 90.0f, 3.1415927f, false},
                          Case{3, 90.0f, 3.1415927f, false}, Case{4, 90.0f, 180.0f, true}})
    {
        SCOPED_TRACE(c.version);
        StoredJoint<SliderFields> stored;
        stored.version = c.version;
        SliderJoint2D& slider = ReadJoint<SliderJoint2D>(stored);
        EXPECT_NEAR(slider.GetAngle(), c.angle, 1e-4f);
        EXPECT_NEAR(slider.GetMotor().m_MotorSpeed, c.speed, 1e-5f);
        EXPECT_EQ(slider.GetAutoConfigureAngle(), c.autoConfigureAngle);
        Object::DestroySingle(&slider);
    }
}

TEST_F(AnchoredJoints2DTest, VersionOneWheelDataTurnsItsAxisIntoAnAngle)
{
    struct Case
    {
        bool hasAxis;
        Vector2f axis;
        float angle;
    };
    // The angle is the direction of the axis: (0, 1) gives 90 and (1, 0) gives 0. An axis with a
    // non-finite component falls back to 90; the infinite one points along x, so a plain
    // conversion could not give that result.
    const Case cases[] = {
        {true, {0.0f, 1.0f}, 90.0f},
        {true, {1.0f, 0.0f}, 0.0f},
        {true, {NAN, 1.0f}, 90.0f},
        {true, {INFINITY, 0.0f}, 90.0f},
        {false, {}, 90.0f},  // the default stays
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.axis.x);
        StoredJoint<WheelFields> stored;
        stored.version = 1;
        stored.suspension.hasAxis = c.hasAxis;
        stored.suspension.localAxis = c.axis;
        WheelJoint2D& wheel = ReadJoint<WheelJoint2D>(stored);
        EXPECT_NEAR(wheel.GetSuspension().m_Angle, c.angle, 1e-4f);
        // The other suspension values must pass through the conversion untouched.
        EXPECT_EQ(wheel.GetSuspension().m_Frequency, 3.0f);
        EXPECT_EQ(wheel.GetSuspension().m_DampingRatio, 0.5f);
        Object::DestroySingle(&wheel);
    }
}

TEST_F(AnchoredJoints2DTest, AWheelNeedsAConnectedBodyAndKeepsItsStoredAnchor)
{
    WheelJoint2D& wheel = JointedBody<WheelJoint2D>("Wheel", Vector3f(0.0f, 0.0f, 0.0f));
    // With no connected body there is no live joint at all, rather than one tied to the world.
    EXPECT_EQ(wheel.GetLiveJoint(), nullptr);

    Kolvi::GameObject& car = Make("Car", {"Transform", "Rigidbody2D"}, Vector3f(3.0f, 2.0f, 0.0f));
    TransformOf(car).SetLocalScale(Vector3f(2.0f, 2.0f, 1.0f));
    wheel.SetConnectedBody(&BodyOf(car));
    wheel.SetConnectedAnchor(Vector2f(0.5f, -1.0f));
    wheel.ReCreate(false);
    ASSERT_NE(wheel.GetLiveJoint(), nullptr);
    // ReCreate must leave the stored anchor alone, in the car's local units.
    EXPECT_EQ(wheel.GetConnectedAnchor(), Vector2f(0.5f, -1.0f));
    const Vector2f onCar = Box2DLayer::GetJointAnchor(*wheel.GetLiveJoint());
    // The car's scale applies before its position: (0.5, -1) * 2 = (1, -2), and added to (3, 2)
    // that is (4, 0) in the world.
    EXPECT_NEAR(onCar.x, 4.0f, 1e-5f);
    EXPECT_NEAR(onCar.y, 0.0f, 1e-5f);
}

TEST_F(AnchoredJoints2DTest, AFixedJointOfFrequencyZeroIsRigidAndAPositiveOneSpringsBack)
{
    struct Case
    {
        float frequency;
        bool springs;
    };
    for (const Case& c : {Case{0.0f, false}, Case{5.0f, true}})
    {
        SCOPED_TRACE(c.frequency);
        FixedJoint2D& weld = JointedBody<FixedJoint2D>("Weld", Vector3f::zero);
        weld.SetFrequency(c.frequency);
        weld.SetDampingRatio(0.7f);
        weld.ReCreate(false);
        Rigidbody2D& body = BodyOf(weld.GetGameObject());
        body.AddTorque(50.0f, 1);
        // Both the peak and the final angle are needed: a spring has to give way first and then
        // return, which neither value shows alone.
        float largest = 0.0f;
        for (int i = 0; i < 100; ++i)
        {
            Step();
            largest = std::max(largest, std::fabs(Box2DLayer::GetAngle(*body.GetBody())));
        }
        const float last = std::fabs(Box2DLayer::GetAngle(*body.GetBody()));
        if (c.springs)
        {
            // The angles are in radians. The spring must swing past 0.05 and settle under 0.01
            // within the 100 steps, while the rigid joint may not pass 0.01 at any step.
            EXPECT_GT(largest, 0.05f);
            EXPECT_LT(last, 0.01f);
        }
        else
            EXPECT_LT(largest, 0.01f);
        // The next pass puts its body at the same place, so this one has to go first.
        DestroyGameObjectHierarchy(weld.GetGameObject());
    }
}

TEST_F(AnchoredJoints2DTest, ASpringsStiffnessFollowsTheMassSoItsFrequencyStays)
{
    FixedJoint2D& weld = JointedBody<FixedJoint2D>("Weld", Vector3f::zero);
    weld.SetFrequency(5.0f);
    weld.ReCreate(false);
    const float light = Box2DLayer::GetSpringStiffness(*weld.GetLiveJoint());
    EXPECT_GT(light, 0.0f);
    // No ReCreate follows, so the mass change itself has to update the live joint. At a fixed
    // frequency stiffness is proportional to mass, so going from mass 1 to 4 makes it four times
    // as large.
    BodyOf(weld.GetGameObject()).SetMass(4.0f);
    EXPECT_NEAR(Box2DLayer::GetSpringStiffness(*weld.GetLiveJoint()), 4.0f * light, 1e-3f * light);
}
