#pragma once
// Kolvi::HingeJoint (class 59): turns its body about the axis through the anchor, with optional
// angle limits, a motor, and a spring towards a target angle. On the kit's revolute joint, or on
// its six-degree joint with only the twist free and driven when the spring alone is on. Angles are
// degrees here and radians with the sign inverted in the kit. Main thread.
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/JointRecords.h"

namespace Kolvi
{
class HingeJoint : public Joint
{
    KV_DECLARE_OBJECT_CLASS(HingeJoint, Joint)
    KV_DECLARE_OBJECT_TRANSFER
public:
    HingeJoint(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    void CheckConsistency() override;

    // Each setter makes the kit joint again while the object is active.
    const JointLimits& GetLimits() const { return m_Limits; }
    void SetLimits(const JointLimits& limits);
    const JointSpring& GetSpring() const { return m_Spring; }
    void SetSpring(const JointSpring& spring);
    const JointMotor& GetMotor() const { return m_Motor; }
    void SetMotor(const JointMotor& motor);
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseLimits(bool use);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool use);
    bool GetUseSpring() const { return m_UseSpring; }
    void SetUseSpring(bool use);
    // The connected actor's rotation times the inverse of the own actor's, at the last creation.
    const Quaternionf& GetInitialRelativeRotation() const { return m_InitialRelativeRotation; }

protected:
    ~HingeJoint() override = default;
    void Create() override;

private:
    void Recreate();
    // The kit's limit pair: signs inverted, each end within ±177 degrees.
    void KitLimitAngles(float& lower, float& upper) const;

    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    Quaternionf m_InitialRelativeRotation = Quaternionf::identity;
    bool m_UseLimits = false;
    bool m_UseMotor = false;
    bool m_UseSpring = false;
    bool m_SpringOnly = false;
};
} // namespace Kolvi
