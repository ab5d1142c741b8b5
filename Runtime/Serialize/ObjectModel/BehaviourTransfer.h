#pragma once
// The transfer body of Behaviour, for the behaviour classes' bodies too: the component part,
// then the switch as one byte with the stream aligned after it.
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Serialize/ObjectModel/GameObjectTransfer.h"

inline constexpr uint32_t kBehaviourEnabledMetaFlags = 0x101;

template <class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kBehaviourEnabledMetaFlags);
    transfer.Align();
}
