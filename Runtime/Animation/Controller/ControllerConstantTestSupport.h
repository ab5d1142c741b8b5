#pragma once
// Test, fuzz and benchmark support of the controller constant: the owner's side of a constant (its
// chain, its constant and the stored size, as a controller keeps them) to stream through the
// transfer kinds.
#include "Runtime/Animation/Constant/ConstantTransfer.h"
#include "Runtime/Animation/Controller/ControllerConstant.h"

namespace pelvaro::animation::testing
{
struct ControllerConstantOwner
{
    memory::ChainedAllocator allocator;
    ControllerConstant* m_Controller = nullptr;
    uint32_t m_ControllerSize = 0;
    // The first damage the last walk met, or null.
    const char* fault = nullptr;

    static const char* GetTypeString() { return "AnimatorController"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        fault = TransferConstant(transfer, allocator, m_Controller, "m_Controller", m_ControllerSize,
                                 "m_ControllerSize");
    }
};
} // namespace pelvaro::animation::testing
