/*
 * Holds the settings of a Box2D motor joint and builds the joint from them. Reset sets the
 * defaults, CheckConsistency brings values into range, and CreateJoint copies them into the
 * definition, first measuring the offsets if that is asked for.
 */
#include "Runtime/Physics2D/RelativeJoint2D.h"

#include <cmath>
#include <type_traits>

#include "Runtime/Physics2D/Box2D/Box2DBody.h"
#include "Runtime/Physics2D/JointValues2D.h"
#include "Runtime/Physics2D/PhysicsWorld2D.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

void RelativeJoint2D::Reset()
{
    Super::Reset();
    m_MaxForce = 10000.0f;
    m_MaxTorque = 10000.0f;
    m_CorrectionScale = 0.3f;
    m_LinearOffset = Vector2f(0.0f, 0.0f);
    m_AngularOffset = 0.0f;
    m_AutoConfigureOffset = true;
}

void RelativeJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_MaxForce = ClampJointSetting(m_MaxForce, 0.0f, kJointSettingLimit);
    m_MaxTorque = ClampJointSetting(m_MaxTorque, 0.0f, kJointSettingLimit);
    m_CorrectionScale = ClampJointSetting(m_CorrectionScale, 0.0f, 1.0f);
    // One bad coordinate resets both, so no half of a broken offset survives.
    if (!std::isfinite(m_LinearOffset.x) || !std::isfinite(m_LinearOffset.y))
        m_LinearOffset = Vector2f(0.0f, 0.0f);
    if (!std::isfinite(m_AngularOffset))
        m_AngularOffset = 0.0f;
}

template <class TransferFunction>
void RelativeJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_MaxForce, "m_MaxForce");
        transfer.Transfer(m_MaxTorque, "m_MaxTorque");
        transfer.Transfer(m_CorrectionScale, "m_CorrectionScale");
        transfer.Transfer(m_AutoConfigureOffset, "m_AutoConfigureOffset");
        // Pads after the single bool so that the offsets start aligned.
        transfer.Align();
        transfer.Transfer(m_LinearOffset, "m_LinearOffset");
        transfer.Transfer(m_AngularOffset, "m_AngularOffset");
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(RelativeJoint2D)

void RelativeJoint2D::CreateJoint()
{
    const Box2DLayer::JointBodies bodies = PrepareBodies();
    if (!bodies.bodyA)
        return;
    // An already configured joint keeps its offsets; measuring again on a rebuild would make the
    // current, possibly displaced, pose the new target.
    if (m_AutoConfigureOffset && !IsConfigured())
    {
        const b2Body& own = *GetOwnBody();
        const b2Body& other = *GetConnectedBody();
        // The other body's position seen from the own body: own at (1, 0) unrotated and other at
        // (3, 0) give (2, 0). The angle is a plain difference in radians and is not wrapped.
        m_LinearOffset = Box2DLayer::GetLocalPoint(own, Box2DLayer::GetPosition(other));
        m_AngularOffset = Box2DLayer::GetAngle(other) - Box2DLayer::GetAngle(own);
    }
    Box2DLayer::MotorJointDefinition definition;
    definition.linearOffset = m_LinearOffset;
    definition.angularOffset = m_AngularOffset;
    definition.maxForce = m_MaxForce;
    definition.maxTorque = m_MaxTorque;
    definition.correctionFactor = m_CorrectionScale;
    AdoptJoint(Box2DLayer::CreateMotorJoint(*GetWorld2D(), bodies, definition), bodies);
}
