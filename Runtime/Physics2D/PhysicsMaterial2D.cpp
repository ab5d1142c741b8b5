/*
 * Gives a 2D material its default friction and bounciness, brings both back into range and passes
 * them through serialization.
 */
#include "Runtime/Physics2D/PhysicsMaterial2D.h"

#include <type_traits>

#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"

namespace
{
constexpr uint32_t kValueMetaFlags = 0x800;
constexpr float kMaxMaterialValue = 100000.0f;
} // namespace

void PhysicsMaterial2D::Reset()
{
    Super::Reset();
    m_Friction = 0.4f;
    m_Bounciness = 0.0f;
}

void PhysicsMaterial2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Zero is a valid value here: -1 becomes 0, and the last argument replaces a NaN.
    m_Friction = ClampOrDefault(m_Friction, 0.0f, kMaxMaterialValue, 0.4f);
    m_Bounciness = ClampOrDefault(m_Bounciness, 0.0f, kMaxMaterialValue, 0.0f);
}

template <class TransferFunction>
void PhysicsMaterial2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Both values are plain floats without object references, so the remap pass skips them.
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_Friction, "friction", kValueMetaFlags);
        transfer.Transfer(m_Bounciness, "bounciness", kValueMetaFlags);
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(PhysicsMaterial2D)
