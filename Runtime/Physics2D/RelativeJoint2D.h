#pragma once
// RelativeJoint2D (class 254): drives the connected body (or the world) towards m_LinearOffset in
// the own body's space and m_AngularOffset (radians, unlike every other joint angle), within
// m_MaxForce and m_MaxTorque; the offsets can be measured from the poses at creation. Main
// thread.
#include "Runtime/Physics2D/Joint2D.h"

class RelativeJoint2D : public Joint2D
{
    KV_DECLARE_OBJECT_CLASS(RelativeJoint2D, Joint2D)
    KV_DECLARE_OBJECT_TRANSFER
public:
    RelativeJoint2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Force and torque 10000, correction 0.3, no offsets, measured.
    void Reset() override;
    // Force and torque within 0..1000000, correction within 0..1, non-finite offsets 0.
    void CheckConsistency() override;

    const Vector2f& GetLinearOffset() const { return m_LinearOffset; }
    float GetAngularOffset() const { return m_AngularOffset; }
    void SetAutoConfigureOffset(bool autoConfigure) { m_AutoConfigureOffset = autoConfigure; }

protected:
    ~RelativeJoint2D() override = default;
    void CreateJoint() override;

private:
    float m_MaxForce = 10000.0f;
    float m_MaxTorque = 10000.0f;
    float m_CorrectionScale = 0.3f;
    Vector2f m_LinearOffset;
    float m_AngularOffset = 0.0f;
    bool m_AutoConfigureOffset = true;
};
