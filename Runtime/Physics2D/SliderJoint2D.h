#pragma once
// SliderJoint2D (class 234): the own body slides along the axis of m_Angle (degrees, measured
// from the anchors at creation while auto-configured) with optional translation limits and a
// motor (units per second). Keeps its reference angle like the hinge. Main thread.
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/JointValues2D.h"

class SliderJoint2D : public AnchoredJoint2D
{
    KV_DECLARE_OBJECT_CLASS(SliderJoint2D, AnchoredJoint2D)
    KV_DECLARE_OBJECT_TRANSFER
public:
    SliderJoint2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Angle 0, motor 0 with maximum 10000, limits 0 and 0, both off, the angle auto-configured
    // and the connected anchor not.
    void Reset() override;
    void CheckConsistency() override;
    void DestroyJoint(bool discardSavedState) override;

    float GetAngle() const { return m_Angle; }
    void SetAngle(float degrees) { m_Angle = degrees; }
    bool GetAutoConfigureAngle() const { return m_AutoConfigureAngle; }
    void SetAutoConfigureAngle(bool autoConfigure) { m_AutoConfigureAngle = autoConfigure; }
    const JointMotor2D& GetMotor() const { return m_Motor; }
    void SetMotor(const JointMotor2D& motor) { m_Motor = motor; }
    void SetUseMotor(bool use) { m_UseMotor = use; }
    void SetLimits(const JointTranslationLimits2D& limits) { m_TranslationLimits = limits; }
    void SetUseLimits(bool use) { m_UseLimits = use; }

protected:
    ~SliderJoint2D() override = default;
    void CreateJoint() override;

private:
    float m_Angle = 0.0f;
    JointMotor2D m_Motor;
    JointTranslationLimits2D m_TranslationLimits;
    bool m_UseMotor = false;
    bool m_UseLimits = false;
    bool m_AutoConfigureAngle = true;
    SavedReferenceAngle2D m_ReferenceAngle;
};
