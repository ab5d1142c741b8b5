#pragma once
// Kolvi::SpringJoint (class 145): keeps the distance between its body and the connected body (or
// a world point) between a minimum and a maximum, a spring and a damper pulling it back, on the
// kit's distance joint. Main thread.
#include "Runtime/Physics/Joint.h"

namespace Kolvi
{
class SpringJoint : public Joint
{
    KV_DECLARE_OBJECT_CLASS(SpringJoint, Joint)
    KV_DECLARE_OBJECT_TRANSFER
public:
    SpringJoint(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    void Reset() override;
    void CheckConsistency() override;

    // Each clamped to [0, the largest float but one] (a NaN is kept) and pushed to the kit joint.
    void SetSpring(float spring);
    float GetSpring() const { return m_Spring; }
    void SetDamper(float damper);
    float GetDamper() const { return m_Damper; }
    void SetMaxDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMinDistance(float distance) { m_MinDistance = distance; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetTolerance() const { return m_Tolerance; }
    void SetTolerance(float tolerance) { m_Tolerance = tolerance; }

protected:
    ~SpringJoint() override = default;
    void Create() override;

private:
    // The kit gets the pair swapped when its current minimum is not below the maximum.
    void UpdateDistances();

    float m_MinDistance = 0.0f;
    float m_MaxDistance = 0.0f;
    float m_Spring = 10.0f;
    float m_Damper = 0.2f;
    float m_Tolerance = 0.025f;
};
} // namespace Kolvi
