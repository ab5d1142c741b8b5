#pragma once
// BuoyancyEffector2D (class 253): a fluid below the world line y = transform y + lossy scale y ×
// m_SurfaceLevel, whatever the effector's rotation. Each step every circle or polygon fixture of
// a dynamic body touching its colliders gets, at the centroid of its part below the surface, a
// lift against the settings' gravity (by the submerged area, the density and the body's gravity
// scale), the flow, and a drag against the motion of that point relative to the effector's body;
// the body's rotation is damped. What is left below the sleep tolerances is not applied, so
// floating bodies can sleep. Main thread (after the step).
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Physics2D/Effector2D.h"

// The part of a shape below the surface: its area and world centroid.
struct SubmergedPart2D
{
    float area = 0.0f;
    Vector2f centroid;
};

// A circle (world centre, radius) below the line y = surface.
SubmergedPart2D ComputeSubmergedCircle(const Vector2f& center, float radius, float surface);
// A convex polygon in body space under a body at position and angle; fullArea and fullCentroid
// (body space) are the whole polygon's, used when it lies entirely below.
SubmergedPart2D ComputeSubmergedPolygon(const Vector2f* vertices, int32_t count, const Vector2f& position, float angle,
                                        float surface, float fullArea, const Vector2f& fullCentroid);

class BuoyancyEffector2D : public Effector2D
{
    KV_DECLARE_OBJECT_CLASS(BuoyancyEffector2D, Effector2D)
    KV_DECLARE_OBJECT_TRANSFER
public:
    BuoyancyEffector2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    void Reset() override;
    void CheckConsistency() override;

    void ApplyEffects(float timeStep) override;
    bool KeepsContacts() const override { return true; }

    // The world height of the surface.
    float GetSurfaceHeight() const;

    float GetSurfaceLevel() const { return m_SurfaceLevel; }
    void SetSurfaceLevel(float level) { m_SurfaceLevel = level; }
    float GetDensity() const { return m_Density; }
    void SetDensity(float density) { m_Density = density; }
    void SetLinearDrag(float drag) { m_LinearDrag = drag; }
    void SetAngularDrag(float drag) { m_AngularDrag = drag; }
    void SetFlowAngle(float degrees) { m_FlowAngle = degrees; }
    void SetFlowMagnitude(float magnitude) { m_FlowMagnitude = magnitude; }
    void SetFlowVariation(float variation) { m_FlowVariation = variation; }

protected:
    ~BuoyancyEffector2D() override = default;

private:
    EffectorRandom m_Random;
    float m_SurfaceLevel = 0.0f;
    float m_Density = 2.0f;
    float m_LinearDrag = 5.0f;
    float m_AngularDrag = 5.0f;
    float m_FlowAngle = 0.0f;
    float m_FlowMagnitude = 0.0f;
    float m_FlowVariation = 0.0f;
};
