#pragma once
// HingeJoint2D (class 233): the own body turns about the anchors against the connected body (or
// the world), with an optional motor (degrees per second, its maximum force the maximum torque)
// and optional angle limits (degrees, relative to the reference angle, either order). The
// reference angle measured at the first creation is kept across re-creations until the joint or
// its connected body goes, so the limits stay where they were. Main thread.
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/JointValues2D.h"

class HingeJoint2D : public AnchoredJoint2D
{
    KV_DECLARE_OBJECT_CLASS(HingeJoint2D, AnchoredJoint2D)
    KV_DECLARE_OBJECT_TRANSFER
public:
    HingeJoint2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Motor speed 0 with maximum 10000, limits 0 to 359, both off.
    void Reset() override;
    // Speed and angles within +-1000000, the maximum force within 0..1000000.
    void CheckConsistency() override;
    // Keeps the live joint's reference angle, unless the saved state is discarded.
    void DestroyJoint(bool discardSavedState) override;

    void SetMotor(const JointMotor2D& motor) { m_Motor = motor; }
    const JointMotor2D& GetMotor() const { return m_Motor; }
    void SetLimits(const JointAngleLimits2D& limits) { m_AngleLimits = limits; }
    const JointAngleLimits2D& GetLimits() const { return m_AngleLimits; }
    void SetUseMotor(bool use) { m_UseMotor = use; }
    void SetUseLimits(bool use) { m_UseLimits = use; }

protected:
    ~HingeJoint2D() override = default;
    void CreateJoint() override;

private:
    JointMotor2D m_Motor;
    JointAngleLimits2D m_AngleLimits;
    bool m_UseMotor = false;
    bool m_UseLimits = false;
    SavedReferenceAngle2D m_ReferenceAngle;
};
