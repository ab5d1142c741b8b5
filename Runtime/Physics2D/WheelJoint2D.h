#pragma once
// WheelJoint2D (class 235): the own body turns on a sprung axis of the connected body (never the
// world: without a connected rigidbody there is no joint); the anchors are the stored ones,
// scaled, never measured. Its suspension keeps its frequency when a body's mass changes. Main
// thread.
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/JointValues2D.h"

class WheelJoint2D : public AnchoredJoint2D
{
    KV_DECLARE_OBJECT_CLASS(WheelJoint2D, AnchoredJoint2D)
    KV_DECLARE_OBJECT_TRANSFER
public:
    WheelJoint2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Damping 0.7, frequency 2, axis 90, motor 0 with maximum 10000 and off.
    void Reset() override;
    void CheckConsistency() override;

    const JointSuspension2D& GetSuspension() const { return m_Suspension; }
    void SetSuspension(const JointSuspension2D& suspension) { m_Suspension = suspension; }
    void SetMotor(const JointMotor2D& motor) { m_Motor = motor; }
    void SetUseMotor(bool use) { m_UseMotor = use; }

protected:
    ~WheelJoint2D() override = default;
    void CreateJoint() override;

private:
    JointSuspension2D m_Suspension;
    JointMotor2D m_Motor;
    bool m_UseMotor = false;
};
