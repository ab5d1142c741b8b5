#pragma once
// SurfaceEffector2D (class 252): conveyor surfaces. After each step every dynamic body touching
// its colliders gets an impulse along the surface (the contact normal turned clockwise) that
// corrects m_ForceScale of the difference between the speed and its velocity, at its centre of
// mass or at the first contact point; a body with two contacts is pushed twice. Contacts may lose
// their friction and bounce when they begin. Trigger contacts have no surface and are skipped.
// Main thread (the begin hook inside the step, the impulses after it).
#include "Runtime/Physics2D/Effector2D.h"

class SurfaceEffector2D : public Effector2D
{
    KV_DECLARE_OBJECT_CLASS(SurfaceEffector2D, Effector2D)
    KV_DECLARE_OBJECT_TRANSFER
public:
    SurfaceEffector2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    void Reset() override;
    void CheckConsistency() override;

    void OnContactBegin(const EffectorContact2D& contact) override;
    void ApplyEffects(float timeStep) override;
    bool KeepsContacts() const override { return true; }

    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }
    void SetSpeedVariation(float variation) { m_SpeedVariation = variation; }
    float GetForceScale() const { return m_ForceScale; }
    void SetForceScale(float scale) { m_ForceScale = scale; }
    void SetUseContactForce(bool atContact) { m_UseContactForce = atContact; }
    void SetUseFriction(bool keep) { m_UseFriction = keep; }
    void SetUseBounce(bool keep) { m_UseBounce = keep; }

protected:
    ~SurfaceEffector2D() override = default;

private:
    EffectorRandom m_Random;
    float m_Speed = 1.0f;
    float m_SpeedVariation = 0.0f;
    float m_ForceScale = 0.1f;
    bool m_UseContactForce = false;
    bool m_UseFriction = true;
    bool m_UseBounce = true;
};
