#pragma once
// Kolvi::CharacterJoint (class 144): the ragdoll joint, a ball and socket on the kit's six-degree
// joint with the linear axes locked, the twist about the axis between a low and a high angle and
// the swing away from it within a cone of two half-angles, each with its limit spring. Main thread.
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/JointRecords.h"

namespace Kolvi
{
class CharacterJoint : public Joint
{
    KV_DECLARE_OBJECT_CLASS(CharacterJoint, Joint)
    KV_DECLARE_OBJECT_TRANSFER
public:
    CharacterJoint(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    void Reset() override;
    void CheckConsistency() override;
    void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;

    // Each stores the clamped record and, with a kit joint, pushes it.
    void SetLowTwistLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetLowTwistLimit() const { return m_LowTwistLimit; }
    void SetHighTwistLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetHighTwistLimit() const { return m_HighTwistLimit; }
    void SetSwing1Limit(const SoftJointLimit& limit);
    const SoftJointLimit& GetSwing1Limit() const { return m_Swing1Limit; }
    void SetSwing2Limit(const SoftJointLimit& limit);
    const SoftJointLimit& GetSwing2Limit() const { return m_Swing2Limit; }
    void SetTwistLimitSpring(const SoftJointLimitSpring& spring);
    const SoftJointLimitSpring& GetTwistLimitSpring() const { return m_TwistLimitSpring; }
    void SetSwingLimitSpring(const SoftJointLimitSpring& spring);
    const SoftJointLimitSpring& GetSwingLimitSpring() const { return m_SwingLimitSpring; }
    void SetSwingAxis(const Vector3f& axis);
    const Vector3f& GetSwingAxis() const { return m_SwingAxis; }

    // Both ends within ±177 degrees; which 0 gives the low end (the smaller), 1 the high one.
    static SoftJointLimit ClampTwistLimits(const SoftJointLimit& low, const SoftJointLimit& high, int which);
    // 0 stays 0 (the axis locks), else within 3 to 177 degrees.
    static SoftJointLimit ClampSwingLimit(const SoftJointLimit& limit);

protected:
    ~CharacterJoint() override = default;
    void Create() override;

private:
    // With a kit joint: the twist pair's low or high end, its automatic contact distance, and the
    // twist locked when the ends meet.
    void PushTwistLimit(const SoftJointLimit& limit, bool low);
    void PushSwingLimit(const SoftJointLimit& limit, bool first);

    Vector3f m_SwingAxis = Vector3f(0.0f, 1.0f, 0.0f);
    SoftJointLimitSpring m_TwistLimitSpring;
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimitSpring m_SwingLimitSpring;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;
    bool m_EnableProjection = false;
    float m_ProjectionDistance = 0.0f;
    float m_ProjectionAngle = 0.0f;
};
} // namespace Kolvi
