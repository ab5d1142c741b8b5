#pragma once
// BoxCollider (class 65): a box of the game object's local space, centre and size in local units,
// its kit box scaled by the transform's lossy scale, and met by the ray queries through its kit
// shape while it is enabled on an active game object. Every box that has woken up is in one list the queries walk
// (main thread only, like the queries).
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"

class BoxCollider : public Collider
{
    KV_DECLARE_OBJECT_CLASS(BoxCollider, Collider)
    KV_DECLARE_OBJECT_TRANSFER
public:
    BoxCollider(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    const Vector3f& GetCenter() const { return m_Center; }
    // With a shape, the pose follows (and the body's mass).
    void SetCenter(const Vector3f& center);
    const Vector3f& GetSize() const { return m_Size; }
    // With a shape the geometry is rewritten, also for an unchanged size.
    void SetSize(const Vector3f& size);
    // Per axis |lossy scale × multiplier × size / 2|, at least the float epsilon; a size that is
    // not finite counts as 0.
    Vector3f GetScaledHalfExtents(const Vector3f& multiplier = Vector3f::one) const;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Fits the renderer's box of the game object (size twice its extents, its centre), else the
    // unit box at the origin.
    void ResetHook() override;

protected:
    ~BoxCollider() override = default;
    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;
    Matrix4x4f GetShapeWorldMatrix(const Transform& transform) const override;

private:
    Vector3f m_Center = Vector3f::zero;
    Vector3f m_Size = Vector3f::one;
};

// The physics module's class list: the collider base (with its message handlers), the box, the
// capsule and the sphere.
void RegisterPhysicsClasses(ClassRegistry& registry);
