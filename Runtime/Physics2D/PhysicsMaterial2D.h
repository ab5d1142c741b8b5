#pragma once
// PhysicsMaterial2D (class 62): the friction and bounciness that colliders copy into the fixtures
// they build; a change reaches a collider at its next rebuild. Main thread.
#include "Runtime/Core/Objects/NamedObject.h"

class PhysicsMaterial2D : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(PhysicsMaterial2D, NamedObject)
    KV_DECLARE_OBJECT_TRANSFER
public:
    PhysicsMaterial2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Friction 0.4, bounciness 0.
    void Reset() override;
    // Both values within 0..100000; a NaN becomes the default.
    void CheckConsistency() override;

    float GetFriction() const { return m_Friction; }
    float GetBounciness() const { return m_Bounciness; }
    void SetFriction(float friction) { m_Friction = friction; }
    void SetBounciness(float bounciness) { m_Bounciness = bounciness; }

protected:
    ~PhysicsMaterial2D() override = default;

private:
    float m_Friction = 0.4f;
    float m_Bounciness = 0.0f;
};
