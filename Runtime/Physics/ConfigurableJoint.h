#pragma once
// Kolvi::ConfigurableJoint (class 153): the kit's six-degree joint field by field: a motion per
// linear and angular axis, soft limits with springs, position and velocity drives, projection, a
// secondary axis, a world-space frame and swapped bodies. Main thread.
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/JointRecords.h"

namespace Kolvi
{
class ConfigurableJoint : public Joint
{
    KV_DECLARE_OBJECT_CLASS(ConfigurableJoint, Joint)
    KV_DECLARE_OBJECT_TRANSFER
public:
    ConfigurableJoint(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    enum Motion : int32_t
    {
        kLocked = 0,
        kLimited = 1,
        kFree = 2,
    };

    void Reset() override;
    void CheckConsistency() override;
    void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    void SetSecondaryAxis(const Vector3f& axis);

    // The fields, as stored; the kit gets them at the next creation.
    int32_t m_XMotion = kFree, m_YMotion = kFree, m_ZMotion = kFree;
    int32_t m_AngularXMotion = kFree, m_AngularYMotion = kFree, m_AngularZMotion = kFree;
    SoftJointLimitSpring m_LinearLimitSpring;
    SoftJointLimit m_LinearLimit;
    SoftJointLimitSpring m_AngularXLimitSpring;
    SoftJointLimit m_LowAngularXLimit;
    SoftJointLimit m_HighAngularXLimit;
    SoftJointLimitSpring m_AngularYZLimitSpring;
    SoftJointLimit m_AngularYLimit;
    SoftJointLimit m_AngularZLimit;
    JointDrive m_XDrive, m_YDrive, m_ZDrive;
    JointDrive m_AngularYZDrive, m_AngularXDrive, m_SlerpDrive;
    int32_t m_ProjectionMode = 0;
    float m_ProjectionDistance = 0.1f;
    float m_ProjectionAngle = 180.0f;
    int32_t m_RotationDriveMode = 0;
    bool m_ConfiguredInWorldSpace = false;
    bool m_SwapBodies = false;
    Vector3f m_TargetPosition = Vector3f::zero;
    Quaternionf m_TargetRotation = Quaternionf::identity;
    Vector3f m_TargetVelocity = Vector3f::zero;
    Vector3f m_TargetAngularVelocity = Vector3f::zero;
    Vector3f m_SecondaryAxis = Vector3f(0.0f, 1.0f, 0.0f);

    // Makes the kit joint again (or pushes the fields into it) while the object is active.
    void ApplySettings();

protected:
    ~ConfigurableJoint() override = default;
    void Create() override;

private:
    void PushSettings();
};
} // namespace Kolvi
