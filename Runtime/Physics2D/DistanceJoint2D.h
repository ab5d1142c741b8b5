#pragma once
// DistanceJoint2D (class 232): keeps the anchors' world points m_Distance apart, rigidly, or with
// m_MaxDistanceOnly only at most that far (a rope). The distance can be measured from the poses
// at creation. Main thread.
#include "Runtime/Physics2D/Joint2D.h"

class DistanceJoint2D : public AnchoredJoint2D
{
    KV_DECLARE_OBJECT_CLASS(DistanceJoint2D, AnchoredJoint2D)
    KV_DECLARE_OBJECT_TRANSFER
public:
    DistanceJoint2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Distance 1, measured, not a rope, the connected anchor not measured.
    void Reset() override;
    // The distance within 0.005..1000000.
    void CheckConsistency() override;

    float GetDistance() const { return m_Distance; }
    void SetDistance(float distance) { m_Distance = distance; }
    void SetMaxDistanceOnly(bool only) { m_MaxDistanceOnly = only; }
    bool GetAutoConfigureDistance() const { return m_AutoConfigureDistance; }
    void SetAutoConfigureDistance(bool autoConfigure) { m_AutoConfigureDistance = autoConfigure; }

protected:
    ~DistanceJoint2D() override = default;
    void CreateJoint() override;

private:
    float m_Distance = 1.0f;
    bool m_MaxDistanceOnly = false;
    bool m_AutoConfigureDistance = true;
};
