#pragma once
// PhysicsUpdateBehaviour2D (class 246, abstract): a 2D physics component called in the fixed
// update, at execution order -1, before the 2D step of the same fixed step.
// ConstantForce2D (class 247): pushes the Rigidbody2D of its own game object (not a parent's)
// each fixed update with m_Force in world axes, m_RelativeForce in the body's axes and m_Torque
// (degrees); even all zeros wake the body, so it never sleeps while the component is enabled.
// Main thread.
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Behaviours/UpdateList.h"
#include "Runtime/Core/Math/Vector2.h"

class PhysicsUpdateBehaviour2D : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(PhysicsUpdateBehaviour2D, Behaviour)
public:
    PhysicsUpdateBehaviour2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Before the scripts' default order, so its forces are in before the step.
    static constexpr int32_t kExecutionOrder = -1;

protected:
    ~PhysicsUpdateBehaviour2D() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    UpdateListNode m_FixedUpdateNode{this};
};

class ConstantForce2D : public PhysicsUpdateBehaviour2D
{
    KV_DECLARE_OBJECT_CLASS(ConstantForce2D, PhysicsUpdateBehaviour2D)
    KV_DECLARE_OBJECT_TRANSFER
public:
    ConstantForce2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // All zero.
    void Reset() override;
    // A vector with a non-finite component, or a non-finite torque, becomes zero.
    void CheckConsistency() override;
    void FixedUpdate() override;

    void SetForce(const Vector2f& force) { m_Force = force; }
    const Vector2f& GetForce() const { return m_Force; }
    void SetRelativeForce(const Vector2f& force) { m_RelativeForce = force; }
    const Vector2f& GetRelativeForce() const { return m_RelativeForce; }
    void SetTorque(float degrees) { m_Torque = degrees; }
    float GetTorque() const { return m_Torque; }

protected:
    ~ConstantForce2D() override = default;

private:
    Vector2f m_Force;
    Vector2f m_RelativeForce;
    float m_Torque = 0.0f;
};
