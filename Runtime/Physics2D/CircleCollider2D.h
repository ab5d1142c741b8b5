#pragma once
// CircleCollider2D (class 58): a circle of m_Radius around m_Offset as one fixture; the radius
// takes the larger axis of the collider's world scale, so the circle stays round. Main thread.
#include "Runtime/Physics2D/Collider2D.h"

class CircleCollider2D : public Collider2D
{
    KV_DECLARE_OBJECT_CLASS(CircleCollider2D, Collider2D)
    KV_DECLARE_OBJECT_TRANSFER
public:
    CircleCollider2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    void Reset() override;
    // The larger local half extent of the game object's renderer (clamped), offset at its centre;
    // nothing changes without a renderer or with empty bounds.
    void ResetHook() override;
    // The radius within 0.0001..1000000 (a NaN 0.5).
    void CheckConsistency() override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius; }

protected:
    ~CircleCollider2D() override = default;
    void Create(const Rigidbody2D* ignore) override;

private:
    float m_Radius = 0.5f;
};
