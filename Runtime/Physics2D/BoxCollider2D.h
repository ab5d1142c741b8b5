#pragma once
// BoxCollider2D (class 61): a box of m_Size around m_Offset, mapped into the carrying body's space
// (so rotation, scale and shear of the hierarchy make it any parallelogram) as one polygon
// fixture; a box whose corners collapse builds none. Main thread.
#include "Runtime/Physics2D/Collider2D.h"

class BoxCollider2D : public Collider2D
{
    KV_DECLARE_OBJECT_CLASS(BoxCollider2D, Collider2D)
    KV_DECLARE_OBJECT_TRANSFER
public:
    BoxCollider2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    void Reset() override;
    // Sized from the game object's renderer: twice its local half extents, offset at its centre;
    // nothing changes without a renderer or with empty bounds.
    void ResetHook() override;
    // A size with a non-finite component becomes (1, 1), else each component at least 0.0001.
    void CheckConsistency() override;

    const Vector2f& GetSize() const { return m_Size; }
    void SetSize(const Vector2f& size) { m_Size = size; }

protected:
    ~BoxCollider2D() override = default;
    void Create(const Rigidbody2D* ignore) override;

private:
    Vector2f m_Size{1.0f, 1.0f};
};
