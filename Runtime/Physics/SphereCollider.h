#pragma once
// SphereCollider (class 135): a sphere of the game object's local space, centre and radius in local
// units; the kit sphere takes the radius times the largest lossy scale component.
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"

class SphereCollider : public Collider
{
    KV_DECLARE_OBJECT_CLASS(SphereCollider, Collider)
    KV_DECLARE_OBJECT_TRANSFER
public:
    SphereCollider(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // The renderer's box of the game object: its largest extent the radius, its centre; else
    // radius 0.5 at the origin.
    void ResetHook() override;

    const Vector3f& GetCenter() const { return m_Center; }
    // With a shape, the pose follows.
    void SetCenter(const Vector3f& center);
    float GetRadius() const { return m_Radius; }
    // With a shape, the kit radius follows.
    void SetRadius(float radius);
    // |radius × the largest |lossy scale| component|, at least 1e-5; a radius that is not finite
    // counts as 0.
    float GetScaledRadius() const;
    // The centre's world point.
    Vector3f GetGlobalCenter() const;

protected:
    ~SphereCollider() override = default;
    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;
    Matrix4x4f GetShapeWorldMatrix(const Transform& transform) const override;

private:
    float m_Radius = 0.5f;
    Vector3f m_Center = Vector3f::zero;
};
