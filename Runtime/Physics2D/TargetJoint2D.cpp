/*
 * Builds a mouse joint that pulls one body towards a world point. CheckConsistency and CreateJoint
 * both restore the rule that there is no connected body, whatever was stored or set through the
 * base class. The target comes from the stored value, from ResetHook, or from the transform's
 * position at creation.
 */
#include "Runtime/Physics2D/TargetJoint2D.h"

#include <cmath>
#include <type_traits>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics2D/JointValues2D.h"
#include "Runtime/Physics2D/PhysicsWorld2D.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
// One bad component discards both: (NaN, 3) becomes (0, 0), not (0, 3).
Vector2f FiniteOrZero(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) ? v : Vector2f(0.0f, 0.0f);
}

// Drops z. The transform must exist, so ResetHook checks for it first.
Vector2f WorldPositionOf(const Kolvi::GameObject& gameObject)
{
    const Vector3f position = gameObject.QueryTransform()->GetPosition();
    return Vector2f(position.x, position.y);
}
} // namespace

void TargetJoint2D::Reset()
{
    Super::Reset();
    m_Anchor = Vector2f(0.0f, 0.0f);
    m_Target = Vector2f(0.0f, 0.0f);
    m_MaxForce = 10000.0f;
    m_DampingRatio = 1.0f;
    m_Frequency = 5.0f;
    m_AutoConfigureTarget = true;
}

// Without a game object or transform the target stays as it was.
void TargetJoint2D::ResetHook()
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject && gameObject->QueryTransform())
        m_Target = WorldPositionOf(*gameObject);
}

// Needed because the inherited setters remain callable on this joint and could give it a connected
// body.
void TargetJoint2D::HoldAgainstTheWorld()
{
    SetConnectedBody(nullptr);
    SetEnableCollision(true);
}

void TargetJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_MaxForce = ClampJointSetting(m_MaxForce, 0.0f, kJointSettingLimit);
    m_DampingRatio = ClampJointSetting(m_DampingRatio, 0.0f, 1.0f);
    m_Frequency = ClampJointSetting(m_Frequency, 0.0f, kJointSettingLimit);
    // The anchor and target have no range, only the demand to be finite; an infinite or NaN point
    // would otherwise reach the solver.
    m_Anchor = FiniteOrZero(m_Anchor);
    m_Target = FiniteOrZero(m_Target);
    HoldAgainstTheWorld();
}

template <class TransferFunction>
void TargetJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_Anchor, "m_Anchor");
        transfer.Transfer(m_Target, "m_Target");
        transfer.Transfer(m_AutoConfigureTarget, "m_AutoConfigureTarget");
        transfer.Align();
        transfer.Transfer(m_MaxForce, "m_MaxForce");
        transfer.Transfer(m_DampingRatio, "m_DampingRatio");
        transfer.Transfer(m_Frequency, "m_Frequency");
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(TargetJoint2D)

void TargetJoint2D::CreateJoint()
{
    // Comes before PrepareBodies so that the bodies are chosen without a connected one.
    HoldAgainstTheWorld();
    const Box2DLayer::JointBodies bodies = PrepareBodies();
    if (!bodies.bodyA)
        return;
    // Overwrites the stored target, so GetTarget then returns the measured position. With the flag
    // off, or once the joint counts as configured, m_Target is used as it is.
    if (m_AutoConfigureTarget && !IsConfigured())
        m_Target = WorldPositionOf(GetGameObject());
    const Vector3f scale = GetGameObject().QueryTransform()->GetLossyScale();
    Box2DLayer::MouseJointDefinition definition;
    definition.target = m_Target;
    // The own body is the library's body B, so its anchor goes there. The scale is applied per
    // axis: anchor (1, 2) at scale (2, 1) becomes (2, 2).
    definition.localAnchorB = Vector2f(m_Anchor.x * scale.x, m_Anchor.y * scale.y);
    definition.maxForce = m_MaxForce;
    definition.spring = {m_Frequency, m_DampingRatio};
    // The spring is passed along so that it can be kept at its frequency; the pointer is valid
    // only during the call.
    AdoptJoint(Box2DLayer::CreateMouseJoint(*GetWorld2D(), bodies, definition), bodies, &definition.spring);
}
