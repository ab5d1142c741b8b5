/*
 * Builds a prismatic joint from stored settings and keeps those settings loadable across format
 * versions. Loading fills the fields, CheckConsistency bounds them, and CreateJoint turns them
 * into a definition and hands the new joint to AdoptJoint. The setters only store values, so a
 * change takes effect at the next creation. m_ReferenceAngle links the two ends of a joint's life:
 * DestroyJoint saves into it and the next CreateJoint prefers it over a new measurement.
 */
#include "Runtime/Physics2D/SliderJoint2D.h"

#include <cmath>
#include <type_traits>

#include "Runtime/Physics2D/Box2D/Box2DBody.h"
#include "Runtime/Physics2D/PhysicsWorld2D.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
constexpr float kRadiansToDegrees = 57.29578f;
// Version 1 measured the angle a quarter turn further.
constexpr int32_t kLastQuarterTurnVersion = 1;
// Versions 2 and 3 kept the motor speed in degrees and had no angle measurement.
constexpr int32_t kLastDegreeSpeedVersion = 3;
} // namespace

void SliderJoint2D::Reset()
{
    Super::Reset();
    m_Angle = 0.0f;
    m_Motor = JointMotor2D();
    m_TranslationLimits = JointTranslationLimits2D();
    m_UseMotor = false;
    m_UseLimits = false;
    m_AutoConfigureAngle = true;
    SetAutoConfigureConnectedAnchor(false);
}

void SliderJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Motor.Clamp();
    m_TranslationLimits.Clamp();
    // The angle is bounded but not wrapped: 450 stays 450 and gives the same axis as 90.
    m_Angle = ClampJointSetting(m_Angle, -kJointSettingLimit, kJointSettingLimit);
}

template <class TransferFunction>
void SliderJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        // The order and the aligns are part of the stored layout, so moving a field or dropping an
        // align makes existing data read wrongly.
        transfer.Transfer(m_AutoConfigureAngle, "m_AutoConfigureAngle");
        transfer.Align();
        transfer.Transfer(m_Angle, "m_Angle");
        transfer.Transfer(m_UseMotor, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor");
        transfer.Transfer(m_UseLimits, "m_UseLimits");
        transfer.Align();
        transfer.Transfer(m_TranslationLimits, "m_TranslationLimits");
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        {
            // Runs after m_Angle is read, since it corrects the value in place: a stored 90
            // becomes 0.
            if (transfer.IsVersionAtMost(kLastQuarterTurnVersion))
                m_Angle -= 90.0f;
            else if (transfer.IsVersionAtMost(kLastDegreeSpeedVersion))
            {
                // Measuring would replace the stored angle at creation.
                m_AutoConfigureAngle = false;
                m_Motor.m_MotorSpeed *= kDegreesToRadians;
            }
        }
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(SliderJoint2D)

void SliderJoint2D::DestroyJoint(bool discardSavedState)
{
    // Must come before the base call, because the angle is taken from the joint that is still
    // live.
    m_ReferenceAngle.Keep(GetLiveJoint(), discardSavedState);
    Super::DestroyJoint(discardSavedState);
}

void SliderJoint2D::CreateJoint()
{
    const Box2DLayer::JointBodies bodies = PrepareBodies();
    if (!bodies.bodyA)
        return;
    Box2DLayer::PrismaticJointDefinition definition;
    ComputeLocalAnchors(definition.localAnchorA, definition.localAnchorB);
    definition.referenceAngle = m_ReferenceAngle.Or(MeasureReferenceAngle());
    if (m_AutoConfigureAngle && !IsConfigured())
    {
        // The axis runs from the own anchor to the connected one, so the local anchors must be
        // computed first. Anchors at (0, 0) and (3, 3) give 45 degrees; coincident anchors give 0.
        // The result replaces m_Angle, so GetAngle reports it afterwards.
        const Vector2f d = Box2DLayer::GetWorldPoint(*GetConnectedBody(), definition.localAnchorB) -
                           Box2DLayer::GetWorldPoint(*GetOwnBody(), definition.localAnchorA);
        m_Angle = ClampJointSetting(std::atan2(d.y, d.x) * kRadiansToDegrees, -kJointSettingLimit, kJointSettingLimit);
    }
    const float radians = m_Angle * kDegreesToRadians;
    definition.localAxisA = Vector2f(std::cos(radians), std::sin(radians));
    definition.enableLimit = m_UseLimits;
    // The two limits may be stored in either order: 3 and -1 become lower -1 and upper 3.
    definition.lowerTranslation =
        std::min(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    definition.upperTranslation =
        std::max(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    definition.enableMotor = m_UseMotor;
    definition.maxMotorForce = m_Motor.m_MaximumMotorForce;
    // A linear speed, so it is passed without a degree conversion.
    definition.motorSpeed = m_Motor.m_MotorSpeed;
    AdoptJoint(Box2DLayer::CreatePrismaticJoint(*GetWorld2D(), bodies, definition), bodies);
}
