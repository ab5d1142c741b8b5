#pragma once
// EdgeCollider2D (class 68): an open polyline of m_Points (plus m_Offset), mapped into the
// carrying body's space with points closer than 0.00005025 (squared) to the last kept one
// dropped, solid from both sides. Main thread.
#include "Runtime/Physics2D/Collider2D.h"

class EdgeCollider2D : public Collider2D
{
    KV_DECLARE_OBJECT_CLASS(EdgeCollider2D, Collider2D)
    KV_DECLARE_OBJECT_TRANSFER
public:
    EdgeCollider2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The handler of "OnUpdateCollider2D".
    static void InitializeClass();

    // The two points (-0.5, 0) and (0.5, 0).
    void Reset() override;
    // Across the renderer's local bounds at their centre height when they are wide enough (at
    // least 0.00005025 half width), else the two default points; nothing without a renderer.
    void ResetHook() override;

    // Fewer than 2 points: false and no change; otherwise the points replaced and the fixtures
    // rebuilt.
    bool SetPoints(const Vector2f* points, int32_t count);
    const dynamic_array<Vector2f>& GetPoints() const { return m_Points; }

protected:
    ~EdgeCollider2D() override = default;
    void Create(const Rigidbody2D* ignore) override;

private:
    // (-0.5, 0) and (0.5, 0), without a rebuild.
    void SetDefaultPoints();

    dynamic_array<Vector2f> m_Points{kMemPhysics2D};
};
