#pragma once
// FixedJoint2D (class 255): welds the own body to the connected body (or the world) at the
// anchors; frequency 0 is rigid, a positive one a spring about the weld that keeps its frequency
// when a body's mass changes. Keeps its reference angle like the hinge. Main thread.
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/JointValues2D.h"

class FixedJoint2D : public AnchoredJoint2D
{
    KV_DECLARE_OBJECT_CLASS(FixedJoint2D, AnchoredJoint2D)
    KV_DECLARE_OBJECT_TRANSFER
public:
    FixedJoint2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Damping ratio and frequency 0.
    void Reset() override;
    // Damping within 0..1, frequency within 0..1000000.
    void CheckConsistency() override;
    void DestroyJoint(bool discardSavedState) override;

    void SetDampingRatio(float ratio) { m_DampingRatio = ratio; }
    void SetFrequency(float frequency) { m_Frequency = frequency; }

protected:
    ~FixedJoint2D() override = default;
    void CreateJoint() override;

private:
    float m_DampingRatio = 0.0f;
    float m_Frequency = 0.0f;
    SavedReferenceAngle2D m_ReferenceAngle;
};
