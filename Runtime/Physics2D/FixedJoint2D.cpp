/*
 * Welds two bodies by filling a weld definition from the stored frequency and damping and handing
 * the result to the base class, which keeps the live joint.
 */
#include "Runtime/Physics2D/FixedJoint2D.h"

#include <type_traits>

#include "Runtime/Physics2D/PhysicsWorld2D.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

void FixedJoint2D::Reset()
{
    Super::Reset();
    m_DampingRatio = 0.0f;
    m_Frequency = 0.0f;
}

void FixedJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_DampingRatio = ClampJointSetting(m_DampingRatio, 0.0f, 1.0f);
    m_Frequency = ClampJointSetting(m_Frequency, 0.0f, kJointSettingLimit);
}

template <class TransferFunction>
void FixedJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_DampingRatio, "m_DampingRatio");
        transfer.Transfer(m_Frequency, "m_Frequency");
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(FixedJoint2D)

void FixedJoint2D::DestroyJoint(bool discardSavedState)
{
    // Must run before the base call, which destroys the live joint that this angle is read from.
    m_ReferenceAngle.Keep(GetLiveJoint(), discardSavedState);
    Super::DestroyJoint(discardSavedState);
}

void FixedJoint2D::CreateJoint()
{
    const Box2DLayer::JointBodies bodies = PrepareBodies();
    if (!bodies.bodyA)
        return;
    Box2DLayer::WeldJointDefinition definition;
    ComputeLocalAnchors(definition.localAnchorA, definition.localAnchorB);
    definition.referenceAngle = m_ReferenceAngle.Or(MeasureReferenceAngle());
    definition.spring = {m_Frequency, m_DampingRatio};
    // Passing the spring lets RefreshSpring derive the stiffness again after a mass change; it is
    // passed at frequency 0 as well, so a rigid weld also counts as sprung.
    AdoptJoint(Box2DLayer::CreateWeldJoint(*GetWorld2D(), bodies, definition), bodies, &definition.spring);
}
