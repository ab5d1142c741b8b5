#pragma once
// The stored fields every joint shares: the head (the connected body, then the anchors and axis of
// the anchored joints) and the tail (thresholds and switches). For the joints' own transfers.
#include "Runtime/Physics/Joint.h"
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

} // namespace Kolvi
