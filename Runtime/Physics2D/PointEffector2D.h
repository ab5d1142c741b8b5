#pragma once
// PointEffector2D (class 250): pulls (negative magnitude) or pushes each dynamic body touching its
// colliders along the line from a source point, once a step: the mean of its touching shapes'
// forces at the mean of their targets, constant or falling off with the scaled distance (never
// below 1), then slows it by its drags. The source is the effector's body position (or its
// collider's transform without a rigidbody), or the centre of the touching effector shape's
// bounds. Main thread (after the step).
#include <cstdint>

#include "Runtime/Physics2D/Effector2D.h"

class PointEffector2D : public Effector2D
{
    KV_DECLARE_OBJECT_CLASS(PointEffector2D, Effector2D)
    KV_DECLARE_OBJECT_TRANSFER
public:
    PointEffector2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    void Reset() override;
    void CheckConsistency() override;

    void ApplyEffects(float timeStep) override;
    bool KeepsContacts() const override { return true; }

    enum ForceSource : uint8_t
    {
        kSourceEffectorPosition = 0,
        kSourceShapeBounds = 1,
    };
    enum ForceTarget : uint8_t
    {
        kTargetCenterOfMass = 0,
        kTargetShapeBounds = 1,
    };
    enum ForceMode : uint8_t
    {
        kModeConstant = 0,
        kModeInverseLinear = 1,
        kModeInverseSquared = 2,
    };

    float GetForceMagnitude() const { return m_ForceMagnitude; }
    void SetForceMagnitude(float magnitude) { m_ForceMagnitude = magnitude; }
    void SetForceVariation(float variation) { m_ForceVariation = variation; }
    float GetDistanceScale() const { return m_DistanceScale; }
    void SetDistanceScale(float scale) { m_DistanceScale = scale; }
    void SetDrag(float drag) { m_Drag = drag; }
    void SetAngularDrag(float drag) { m_AngularDrag = drag; }
    uint8_t GetForceSource() const { return m_ForceSource; }
    void SetForceSource(uint8_t source) { m_ForceSource = source; }
    uint8_t GetForceTarget() const { return m_ForceTarget; }
    void SetForceTarget(uint8_t target) { m_ForceTarget = target; }
    uint8_t GetForceMode() const { return m_ForceMode; }
    void SetForceMode(uint8_t mode) { m_ForceMode = mode; }

protected:
    ~PointEffector2D() override = default;

private:
    EffectorRandom m_Random;
    float m_ForceMagnitude = -10.0f;
    float m_ForceVariation = 0.0f;
    float m_DistanceScale = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.0f;
    uint8_t m_ForceSource = kSourceEffectorPosition;
    uint8_t m_ForceTarget = kTargetCenterOfMass;
    uint8_t m_ForceMode = kModeConstant;
};
