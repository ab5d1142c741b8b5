#pragma once
// FrictionJoint2D (class 256): resists the relative motion of the two bodies at the anchors up
// to m_MaxForce and their relative turning up to m_MaxTorque. Main thread.
#include "Runtime/Physics2D/Joint2D.h"

class FrictionJoint2D : public AnchoredJoint2D
{
    KV_DECLARE_OBJECT_CLASS(FrictionJoint2D, AnchoredJoint2D)
    KV_DECLARE_OBJECT_TRANSFER
public:
    FrictionJoint2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Force and torque 1.
    void Reset() override;
    // Both within 0..1000000.
    void CheckConsistency() override;

    void SetMaxForce(float force) { m_MaxForce = force; }
    void SetMaxTorque(float torque) { m_MaxTorque = torque; }

protected:
    ~FrictionJoint2D() override = default;
    void CreateJoint() override;

private:
    float m_MaxForce = 1.0f;
    float m_MaxTorque = 1.0f;
};
