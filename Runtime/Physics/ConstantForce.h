#pragma once
// ConstantForce (class 75): pushes and turns the Rigidbody of its game object by the same force and
// torque, in world and in the body's axes, at every fixed step (the fixed behaviour list, order -1,
// before the physics step). Main thread.
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Behaviours/UpdateList.h"
#include "Runtime/Core/Math/Vector3.h"

class ConstantForce : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(ConstantForce, Behaviour)
    KV_DECLARE_OBJECT_TRANSFER
public:
    ConstantForce(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    static constexpr int32_t kExecutionOrder = -1;

    // All four zero.
    void Reset() override;
    // Without a Rigidbody: an error each step, nothing else.
    void FixedUpdate() override;

    const Vector3f& GetForce() const { return m_Force; }
    void SetForce(const Vector3f& force) { m_Force = force; }
    const Vector3f& GetRelativeForce() const { return m_RelativeForce; }
    void SetRelativeForce(const Vector3f& force) { m_RelativeForce = force; }
    const Vector3f& GetTorque() const { return m_Torque; }
    void SetTorque(const Vector3f& torque) { m_Torque = torque; }
    const Vector3f& GetRelativeTorque() const { return m_RelativeTorque; }
    void SetRelativeTorque(const Vector3f& torque) { m_RelativeTorque = torque; }

protected:
    ~ConstantForce() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    Vector3f m_Force = Vector3f::zero;
    Vector3f m_RelativeForce = Vector3f::zero;
    Vector3f m_Torque = Vector3f::zero;
    Vector3f m_RelativeTorque = Vector3f::zero;
    UpdateListNode m_FixedUpdateNode{this};
};
