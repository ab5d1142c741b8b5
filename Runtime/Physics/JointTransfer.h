#pragma once
// For the joints' own files: the stored fields every joint shares, the head (the connected body,
// then the anchors and axis of the anchored joints) and the tail (thresholds and switches), and the
// making of a kit joint of a kind.
#include "Host/PhysicsKit/Joint.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace Kolvi
{
constexpr uint32_t kJointFieldMetaFlags = 0x800;

template <class TransferFunction>
void Joint::TransferHead(TransferFunction& transfer, JointHead head)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", kJointFieldMetaFlags);
    if (head == kJointHeadBodyOnly)
        return;
    transfer.Transfer(m_Anchor, "m_Anchor", kJointFieldMetaFlags);
    if (head == kJointHeadWithAxis)
        transfer.Transfer(m_Axis, "m_Axis", kJointFieldMetaFlags);
    transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor", kJointFieldMetaFlags);
    transfer.Align();
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", kJointFieldMetaFlags);
}

template <class TransferFunction>
void Joint::TransferTail(TransferFunction& transfer)
{
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
    transfer.Transfer(m_EnableCollision, "m_EnableCollision");
    transfer.Transfer(m_EnablePreprocessing, "m_EnablePreprocessing");
}

template <class KitJoint>
KitJoint* Joint::EnsureKitJoint()
{
    physicskit::Physics* physics = GetKitPhysics();
    if (!m_KitJoint && physics)
    {
        if (physicskit::RigidDynamic* own = PrepareOwnActor())
            m_KitJoint = physicskit::CreateJoint<KitJoint>(*physics, own, {}, PrepareConnectedActor(), {});
    }
    return static_cast<KitJoint*>(m_KitJoint);
}
} // namespace Kolvi
