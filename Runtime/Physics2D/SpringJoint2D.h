#pragma once
// SpringJoint2D (class 231): a spring of m_Frequency (hertz; 0 is rigid) and m_DampingRatio that
// keeps the anchors' world points about m_Distance apart; it keeps its frequency when a body's
// mass changes. The distance can be measured from the poses at creation. Main thread.
#include "Runtime/Physics2D/Joint2D.h"

class SpringJoint2D : public AnchoredJoint2D
{
    KV_DECLARE_OBJECT_CLASS(SpringJoint2D, AnchoredJoint2D)
    KV_DECLARE_OBJECT_TRANSFER
public:
    SpringJoint2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Distance 1, damping 0, frequency 1, the distance measured, the connected anchor not.
    void Reset() override;
    // Distance within 0.005..1000000, damping within 0..1, frequency within 0..1000000.
    void CheckConsistency() override;

    float GetDistance() const { return m_Distance; }
    void SetDistance(float distance) { m_Distance = distance; }
    void SetFrequency(float frequency) { m_Frequency = frequency; }
    void SetDampingRatio(float ratio) { m_DampingRatio = ratio; }
    bool GetAutoConfigureDistance() const { return m_AutoConfigureDistance; }
    void SetAutoConfigureDistance(bool autoConfigure) { m_AutoConfigureDistance = autoConfigure; }

protected:
    ~SpringJoint2D() override = default;
    void CreateJoint() override;

private:
    float m_Distance = 1.0f;
    float m_DampingRatio = 0.0f;
    float m_Frequency = 1.0f;
    bool m_AutoConfigureDistance = true;
};
