/*
 * Turns three stored values into a push on a rigidbody once per fixed update. The base class owns
 * the list node through which the call arrives, and adds or removes it as the behaviour comes and
 * goes. The push is not remembered between calls, so it has to be added again before each step.
 */
#include "Runtime/Physics2D/ConstantForce2D.h"

#include <cmath>
#include <type_traits>

#include "Runtime/Core/Behaviours/BehaviourManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Physics2D/ColliderShapeMapping.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
constexpr float kTorqueDegreesToRadians = 0.017453292f;

// One bad component discards the whole vector: (1, NaN) gives (0, 0), not (1, 0).
Vector2f FiniteVectorOrZero(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) ? v : Vector2f(0.0f, 0.0f);
}
} // namespace

PhysicsUpdateBehaviour2D::~PhysicsUpdateBehaviour2D()
{
    // The node is a member, so a list that still held it would point into freed memory.
    BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
}

void PhysicsUpdateBehaviour2D::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, kExecutionOrder);
}

void PhysicsUpdateBehaviour2D::RemoveFromManager()
{
    BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
}

void ConstantForce2D::Reset()
{
    Super::Reset();
    m_Force = Vector2f(0.0f, 0.0f);
    m_RelativeForce = Vector2f(0.0f, 0.0f);
    m_Torque = 0.0f;
}

void ConstantForce2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Force = FiniteVectorOrZero(m_Force);
    m_RelativeForce = FiniteVectorOrZero(m_RelativeForce);
    if (!std::isfinite(m_Torque))
        m_Torque = 0.0f;
}

template <class TransferFunction>
void ConstantForce2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The three values hold no object references, so the remap pass has nothing to visit in them.
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_Force, "m_Force", kShapeVectorMetaFlags);
        transfer.Transfer(m_RelativeForce, "m_RelativeForce", kShapeVectorMetaFlags);
        transfer.Transfer(m_Torque, "m_Torque");
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(ConstantForce2D)

void ConstantForce2D::FixedUpdate()
{
    // Looked up on each call rather than cached, so a rigidbody added or removed later needs no
    // notice here.
    auto* rigidbody = static_cast<Rigidbody2D*>(GetGameObject().QueryComponentExact(Rigidbody2D::kClassID));
    if (!rigidbody)
        return;
    rigidbody->AddForce(m_Force, 0);
    rigidbody->AddRelativeForce(m_RelativeForce, 0);
    // The component stores degrees and the body takes radians: 90 becomes about 1.5708.
    rigidbody->AddTorque(m_Torque * kTorqueDegreesToRadians, 0);
}
