#pragma once
// Test and fuzz support of the muscle clip constant: the owner's side of a constant (its chain,
// its constant and the stored size, as a clip keeps them) to stream through the transfer kinds.
#include "Runtime/Animation/Constant/ClipMuscleConstant.h"
#include "Runtime/Animation/Constant/ConstantTransfer.h"

namespace pelvaro::animation::testing
{
struct MuscleClipOwner
{
    memory::ChainedAllocator allocator;
    ClipMuscleConstant* m_MuscleClip = nullptr;
    uint32_t m_MuscleClipSize = 0;
    // The first damage the last walk met, or null.
    const char* fault = nullptr;

    static const char* GetTypeString() { return "AnimationClip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        fault = TransferConstant(transfer, allocator, m_MuscleClip, "m_MuscleClip", m_MuscleClipSize,
                                 "m_MuscleClipSize");
    }
};
} // namespace pelvaro::animation::testing
