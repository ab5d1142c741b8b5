#pragma once
// AreaEffector2D (class 249, version 2): pushes each dynamic body touching its colliders once a
// step with one force at an angle (in world axes, or turned with the effector's rotation about
// Z), at the body's centre of mass or at the centre of the bounds of its touching shapes, and
// slows it by its drags. Version 1 data always took the angle in world axes; its
// "m_ForceDirection" is the angle. Main thread (after the step).
#include <cstdint>

#include "Runtime/Physics2D/Effector2D.h"

class AreaEffector2D : public Effector2D
{
    KV_DECLARE_OBJECT_CLASS(AreaEffector2D, Effector2D)
    KV_DECLARE_OBJECT_TRANSFER
public:
    AreaEffector2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // "m_ForceDirection" read as "m_ForceAngle".
    static void InitializeClass();

    void Reset() override;
    void CheckConsistency() override;

    void ApplyEffects(float timeStep) override;
    bool KeepsContacts() const override { return true; }

    enum ForceTarget : uint8_t
    {
        kTargetCenterOfMass = 0,
        kTargetShapeBounds = 1,
    };

    bool GetUseGlobalAngle() const { return m_UseGlobalAngle; }
    void SetUseGlobalAngle(bool global) { m_UseGlobalAngle = global; }
    float GetForceAngle() const { return m_ForceAngle; }
    void SetForceAngle(float degrees) { m_ForceAngle = degrees; }
    float GetForceMagnitude() const { return m_ForceMagnitude; }
    void SetForceMagnitude(float magnitude) { m_ForceMagnitude = magnitude; }
    void SetForceVariation(float variation) { m_ForceVariation = variation; }
    void SetDrag(float drag) { m_Drag = drag; }
    void SetAngularDrag(float drag) { m_AngularDrag = drag; }
    uint8_t GetForceTarget() const { return m_ForceTarget; }
    void SetForceTarget(uint8_t target) { m_ForceTarget = target; }

protected:
    ~AreaEffector2D() override = default;

private:
    EffectorRandom m_Random;
    float m_ForceAngle = 0.0f;
    float m_ForceMagnitude = 10.0f;
    float m_ForceVariation = 0.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.0f;
    uint8_t m_ForceTarget = kTargetCenterOfMass;
    bool m_UseGlobalAngle = false;
};
