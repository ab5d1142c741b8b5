/*
 * Checks a wheel component on its stored values and the tire-force function on its numbers. The
 * component tests build a wheel through the fixture with no body above it, so setters,
 * stored-layout reads, reset and scaled getters act on the component's own fields while the wheel
 * index stays -1. StoredWheel mirrors the serialized layout and feeds the read and reset tests.
 * The tire tests need no fixture, because ComputeTireForce is static and works from a
 * WheelTireData, two slips, a radius and a load.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Testing/LogCapture.h"

namespace
{
using WheelColliderTest = PhysicsComponentTest;

// The stored layout: the component part, the wheel's values, the enabled flag last.
struct StoredWheel
{
    static constexpr const char* kClassName = "WheelCollider";
    PPtr<Kolvi::GameObject> gameObject;
    // The dimensions, masses and curve values differ from the component's defaults, and the two
    // curves differ from each other, so a skipped field or swapped curves would show up in the
    // comparison.
    Vector3f center{0, -0.2f, 1.5f};
    float radius = 0.35f;
    Kolvi::JointSpring suspensionSpring{20000, 3000, 0.25f};
    float suspensionDistance = 0.2f;
    float forceAppPointDistance = 0.1f;
    float mass = 15;
    float wheelDampingRate = 0.5f;
    WheelFrictionCurve forwardFriction{0.3f, 2, 0.9f, 1, 1.5f};
    WheelFrictionCurve sidewaysFriction{0.1f, 3, 0.4f, 2, 0.5f};
    bool enabled = false;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Order and names are the layout itself: a field moved or renamed here no longer describes
        // what the component reads.
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(center, "m_Center");
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(suspensionSpring, "m_SuspensionSpring");
        transfer.Transfer(suspensionDistance, "m_SuspensionDistance");
        transfer.Transfer(forceAppPointDistance, "m_ForceAppPointDistance");
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(wheelDampingRate, "m_WheelDampingRate");
        transfer.Transfer(forwardFriction, "m_ForwardFriction");
        transfer.Transfer(sidewaysFriction, "m_SidewaysFriction");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
    }
};

// Exact equality is right because the curves are only stored and read back, with no arithmetic to
// round them.
void ExpectCurve(const WheelFrictionCurve& actual, const WheelFrictionCurve& expected)
{
    EXPECT_EQ(actual.m_ExtremumSlip, expected.m_ExtremumSlip);
    EXPECT_EQ(actual.m_ExtremumValue, expected.m_ExtremumValue);
    EXPECT_EQ(actual.m_AsymptoteSlip, expected.m_AsymptoteSlip);
    EXPECT_EQ(actual.m_AsymptoteValue, expected.m_AsymptoteValue);
    EXPECT_EQ(actual.m_Stiffness, expected.m_Stiffness);
}

std::vector<std::string> Logged(const LogCapture& capture)
{
    std::vector<std::string> texts;
    for (const CapturedLogMessage& message : capture.GetMessages())
        texts.push_back(message.message);
    return texts;
}
} // namespace

TEST_F(WheelColliderTest, ANewWheelHoldsTheDefaultSuspensionAndFrictionAndNoWheel)
{
    WheelCollider& wheel = Make<WheelCollider>("Wheel");
    EXPECT_EQ(wheel.GetCenter(), Vector3f::zero);
    EXPECT_EQ(wheel.GetRadius(), 0.5f);
    EXPECT_EQ(wheel.GetSuspensionSpring().spring, 35000.0f);
    EXPECT_EQ(wheel.GetSuspensionSpring().damper, 4500.0f);
    EXPECT_EQ(wheel.GetSuspensionSpring().targetPosition, 0.5f);
    EXPECT_EQ(wheel.GetSuspensionDistance(), 0.3f);
    EXPECT_EQ(wheel.GetForceAppPointDistance(), 0.0f);
    EXPECT_EQ(wheel.GetMass(), 20.0f);
    EXPECT_EQ(wheel.GetWheelDampingRate(), 0.25f);
    ExpectCurve(wheel.GetForwardFriction(), {0.4f, 1, 0.8f, 0.5f, 1});
    ExpectCurve(wheel.GetSidewaysFriction(), {0.2f, 1, 0.5f, 0.75f, 1});
    // Index -1 and a null body go together: both say that no vehicle holds this wheel.
    EXPECT_EQ(wheel.GetWheelIndex(), -1);
    EXPECT_EQ(wheel.GetAttachedRigidbody(), nullptr);
    EXPECT_EQ(wheel.GetShape(), nullptr);
    EXPECT_FALSE(wheel.SupportsMaterial());
    EXPECT_FALSE(wheel.SupportsIsTrigger());
}

TEST_F(WheelColliderTest, TheStoredFormReadsEveryValueWithTheEnabledFlagLast)
{
    WheelCollider& wheel = Make<WheelCollider>("Wheel");
    StoredWheel stored;
    ReadCheckedFromStoredLayout(wheel, stored);
    EXPECT_EQ(wheel.GetCenter(), stored.center);
    EXPECT_EQ(wheel.GetRadius(), stored.radius);
    // These three numbers repeat the initializer of StoredWheel::suspensionSpring, so both places
    // change together.
    EXPECT_EQ(wheel.GetSuspensionSpring().spring, 20000.0f);
    EXPECT_EQ(wheel.GetSuspensionSpring().damper, 3000.0f);
    EXPECT_EQ(wheel.GetSuspensionSpring().targetPosition, 0.25f);
    EXPECT_EQ(wheel.GetSuspensionDistance(), stored.suspensionDistance);
    EXPECT_EQ(wheel.GetForceAppPointDistance(), stored.forceAppPointDistance);
    EXPECT_EQ(wheel.GetMass(), stored.mass);
    EXPECT_EQ(wheel.GetWheelDampingRate(), stored.wheelDampingRate);
    ExpectCurve(wheel.GetForwardFriction(), stored.forwardFriction);
    ExpectCurve(wheel.GetSidewaysFriction(), stored.sidewaysFriction);
    EXPECT_FALSE(wheel.GetEnabled());
}

TEST_F(WheelColliderTest, ResetRestoresTheDefaultsAndTheTargetPositionIsKeptWithinTheTravel)
{
    WheelCollider& wheel = Make<WheelCollider>("Wheel");
    StoredWheel stored;
    ReadCheckedFromStoredLayout(wheel, stored);
    // The read before this leaves non-default values in place (radius 0.35, mass 15), so the
    // defaults seen below can only come from the reset.
    wheel.ResetHook();
    EXPECT_EQ(wheel.GetRadius(), 0.5f);
    EXPECT_EQ(wheel.GetSuspensionSpring().spring, 35000.0f);
    EXPECT_EQ(wheel.GetMass(), 20.0f);
    ExpectCurve(wheel.GetSidewaysFriction(), {0.2f, 1, 0.5f, 0.75f, 1});

    // One target above the range, one below and one inside, which must pass through unchanged. The
    // binding named stored hides the StoredWheel of the same name inside the loop.
    for (const auto& [stored, kept] : {std::pair{1.5f, 1.0f}, std::pair{-0.5f, 0.0f}, std::pair{0.3f, 0.3f}})
    {
        wheel.SetSuspensionSpring(Kolvi::JointSpring{1, 1, stored});
        wheel.CheckConsistency();
        EXPECT_EQ(wheel.GetSuspensionSpring().targetPosition, kept) << stored;
    }
}

TEST_F(WheelColliderTest, MassAndDampingRateKeepTheirLeastValues)
{
    WheelCollider& wheel = Make<WheelCollider>("Wheel");
    wheel.SetMass(0);
    // Zero and a negative mass both end at the floor, so the limit is a lower bound and not a
    // replacement for zero alone.
    EXPECT_EQ(wheel.GetMass(), 1e-5f);
    wheel.SetMass(-3);
    EXPECT_EQ(wheel.GetMass(), 1e-5f);
    wheel.SetWheelDampingRate(0);
    EXPECT_EQ(wheel.GetWheelDampingRate(), 0.001f);
    wheel.SetWheelDampingRate(2);
    EXPECT_EQ(wheel.GetWheelDampingRate(), 2.0f);
}

TEST_F(WheelColliderTest, AMirroredScaleGivesTheSameRadiusAndTravelAndTheAppPointDistanceKeepsItsSign)
{
    WheelCollider& wheel = Make<WheelCollider>("Wheel");
    wheel.SetRadius(0.4f);
    wheel.SetSuspensionDistance(0.25f);
    wheel.SetForceAppPointDistance(-0.1f);
    // Only y is scaled, as the getters read that axis: 0.4 × 2 = 0.8, 0.25 × 2 = 0.5 and -0.1 × 2
    // = -0.2.
    TransformOf(wheel).SetLocalScale(Vector3f(1, 2, 1));
    const float radius = wheel.GetScaledRadius();
    const float travel = wheel.GetScaledSuspensionDistance();
    EXPECT_FLOAT_EQ(radius, 0.8f);
    EXPECT_FLOAT_EQ(travel, 0.5f);
    EXPECT_FLOAT_EQ(wheel.GetScaledForceAppPointDistance(), -0.2f);
    TransformOf(wheel).SetLocalScale(Vector3f(1, -2, 1));
    EXPECT_FLOAT_EQ(wheel.GetScaledRadius(), radius);
    EXPECT_FLOAT_EQ(wheel.GetScaledSuspensionDistance(), travel);
    // The distance is multiplied by |-2|, so the minus comes from the stored -0.1 and not from the
    // mirroring.
    EXPECT_FLOAT_EQ(wheel.GetScaledForceAppPointDistance(), -0.2f);

    // The scale is still -2 here. The floor applies after scaling: applied before, it would give
    // 2e-5 instead of 1e-5.
    wheel.SetRadius(0);
    wheel.SetSuspensionDistance(-0.0f);
    EXPECT_EQ(wheel.GetScaledRadius(), 1e-5f);
    EXPECT_EQ(wheel.GetScaledSuspensionDistance(), 1e-5f);
}

TEST_F(WheelColliderTest, AWheelWithoutABodyAboveItWarnsAndHasNoWheel)
{
    // The capture must exist before the wheel is made, since the warnings are logged during Make.
    LogCapture capture;
    WheelCollider& wheel = Make<WheelCollider>("Wheel");
    // Each attempt to make the wheel (the component's awakening, the object's activation) warns.
    const std::vector<std::string> logged = Logged(capture);
    // The number of attempts is left open, but an empty log has to stop the test: the loop would
    // pass without checking anything and front() would have no element.
    ASSERT_FALSE(logged.empty());
    for (const std::string& text : logged)
        EXPECT_EQ(text, "WheelCollider requires an attached Rigidbody to function.");
    EXPECT_EQ(capture.GetMessages().front().type, kLogTypeWarning);
    EXPECT_EQ(wheel.GetWheelIndex(), -1);
    EXPECT_EQ(wheel.GetAttachedRigidbody(), nullptr);
}

TEST(WheelTireForce, TheCurvesRiseToTheExtremumAndSettleOnTheAsymptoteAgainstTheSlip)
{
    const WheelTireData tire; // forward 0.4 → 1, 0.8 → 0.5; sideways 0.2 → 1, 0.5 → 0.75
    const float load = 2000, radius = 0.5f;
    struct Case
    {
        const char* what;
        float longitudinalSlip, lateralSlip;
        // Signed fractions of the load: 0.625 at load 2000 means a force of 1250 and, at radius
        // 0.5, a wheel torque of -625.
        float longitudinal, lateral; // before load and stiffness
    };
    // Each case leaves at least one slip at zero, so the friction ellipse takes nothing away and
    // the curve value shows directly. Halfway up, x = 0.2 / 0.4 = 0.5 gives 0.5 + 0.25 - 0.125 =
    // 0.625. Halfway down, (0.6 - 0.4) / (0.8 - 0.4) = 0.5 smooths to 0.5, midway between 1 and
    // 0.5, so 0.75.
    const Case cases[] = {
        {"no slip", 0, 0, 0, 0},
        {"forward at its extremum", 0.4f, 0, 1, 0},
        {"backward at its extremum", -0.4f, 0, -1, 0},
        {"forward beyond the asymptote", 3, 0, 0.5f, 0},
        {"halfway up: x + x² − x³", 0.2f, 0, 0.625f, 0},
        {"halfway down: the smooth step", 0.6f, 0, 0.75f, 0},
        {"sideways at its extremum, pushed back", 0, 0.2f, 0, -1},
        {"sideways negative, pushed forward", 0, -0.2f, 0, 1},
        {"sideways beyond the asymptote", 0, -1, 0, 0.75f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const TireForces forces = WheelCollider::ComputeTireForce(tire, c.longitudinalSlip, c.lateralSlip, radius, load);
        EXPECT_NEAR(forces.longitudinal, c.longitudinal * load, 1e-3f);
        EXPECT_NEAR(forces.lateral, c.lateral * load, 1e-3f);
        // The torque is the reaction to the longitudinal force at the wheel's radius, hence the
        // opposite sign and zero for purely sideways slip.
        EXPECT_NEAR(forces.wheelTorque, -c.longitudinal * load * radius, 1e-3f);
        EXPECT_EQ(forces.aligningMoment, 0.0f);
    }
}

TEST(WheelTireForce, BothAtTheirExtremumShareTheEllipseAndStiffnessScalesEach)
{
    WheelTireData tire;
    tire.forward.m_Stiffness = 2;
    tire.sideways.m_Stiffness = 0.5f;
    const TireForces forces = WheelCollider::ComputeTireForce(tire, 0.4f, 0.2f, 0.5f, 1000);
    // Both extremum values are 1, so the ellipse is a unit circle and two full demands shrink to
    // 1/√2 each. Stiffness scales after the sharing: about 1414.2 forward and -353.6 sideways.
    const float share = 1.0f / std::sqrt(2.0f);
    EXPECT_NEAR(forces.longitudinal, share * 1000 * 2, 1e-2f);
    EXPECT_NEAR(forces.lateral, -share * 1000 * 0.5f, 1e-2f);
}

TEST(WheelTireForce, ACurveWhoseExtremumValueIsZeroGivesFiniteForces)
{
    WheelTireData tire;
    // A zero extremum value collapses the ellipse's forward axis, where a plain division by it
    // would yield infinity or NaN.
    tire.forward = WheelFrictionCurve{0.4f, 0, 0.8f, 0.5f, 1};
    // The slips cover each stretch of the forward curve: rising, at the extremum, easing down and
    // past the asymptote.
    for (const float slip : {0.1f, 0.4f, 0.6f, 2.0f})
    {
        const TireForces forces = WheelCollider::ComputeTireForce(tire, slip, 0.2f, 0.5f, 1000);
        EXPECT_TRUE(std::isfinite(forces.longitudinal)) << slip;
        EXPECT_TRUE(std::isfinite(forces.lateral)) << slip;
        // Slip 0.2 is the sideways extremum with value 1, so the full load of 1000 pushes back
        // whatever the forward slip is.
        EXPECT_NEAR(forces.lateral, -1000.0f, 1e-2f) << "the sideways curve alone fills the ellipse";
    }
}
