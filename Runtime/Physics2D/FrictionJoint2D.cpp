/*
 * Fills a friction definition with the stored limits and scaled anchors and leaves the resulting
 * joint to the base class; the setters only store, so new limits take effect when the joint is
 * next made.
 */
#include "Runtime/Physics2D/FrictionJoint2D.h"

#include <type_traits>

#include "Runtime/Physics2D/JointValues2D.h"
#include "Runtime/Physics2D/PhysicsWorld2D.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

void FrictionJoint2D::Reset()
{
    Super::Reset();
    m_MaxForce = 1.0f;
    m_MaxTorque = 1.0f;
}

void FrictionJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_MaxForce = ClampJointSetting(m_MaxForce, 0.0f, kJointSettingLimit);
    m_MaxTorque = ClampJointSetting(m_MaxTorque, 0.0f, kJointSettingLimit);
}

template <class TransferFunction>
void FrictionJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The remap pass deals with object references alone, and this class adds none to the base's.
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_MaxForce, "m_MaxForce");
        transfer.Transfer(m_MaxTorque, "m_MaxTorque");
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(FrictionJoint2D)

void FrictionJoint2D::CreateJoint()
{
    const Box2DLayer::JointBodies bodies = PrepareBodies();
    // PrepareBodies refuses by a null body A; computing the anchors without a body would
    // dereference null.
    if (!bodies.bodyA)
        return;
    Box2DLayer::FrictionJointDefinition definition;
    ComputeLocalAnchors(definition.localAnchorA, definition.localAnchorB);
    definition.maxForce = m_MaxForce;
    definition.maxTorque = m_MaxTorque;
    AdoptJoint(Box2DLayer::CreateFrictionJoint(*GetWorld2D(), bodies, definition), bodies);
}
