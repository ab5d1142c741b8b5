#pragma once
// CapsuleCollider (class 136): a capsule of the game object's local space along one axis (0 = X,
// 1 = Y, 2 = Z; any other value counts as X), with its radius, total height and centre in local
// units. The kit's capsule lies along its local X, turned onto the axis by the axis rotation.
#include <cstdint>
#include <utility>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"

class CapsuleCollider : public Collider
{
    KV_DECLARE_OBJECT_CLASS(CapsuleCollider, Collider)
    KV_DECLARE_OBJECT_TRANSFER
public:
    CapsuleCollider(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Stands up (direction Y) in the renderer's box of the game object: the larger of its X and Z
    // extents the radius, twice its Y extent the height, its centre; else radius 0.5, height 1 at
    // the origin.
    void ResetHook() override;

    float GetRadius() const { return m_Radius; }
    // With a shape, the kit radius follows; the half height stays (the height is set next).
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    int32_t GetDirection() const { return m_Direction; }
    void SetDirection(int32_t direction) { m_Direction = direction; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);

    // (scaled radius, scaled cylinder length), each at least 1e-5.
    std::pair<float, float> GetScaledDimensions(const Vector3f& multiplier = Vector3f::one) const;
    // Turns the kit's X axis onto the capsule's direction.
    Quaternionf GetAxisRotation() const;
    // The centre's world point, the world rotation turned by the axis rotation; no scale.
    Matrix4x4f GetWorldMatrix() const;

protected:
    ~CapsuleCollider() override = default;
    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;
    Matrix4x4f GetShapeWorldMatrix(const Transform& transform) const override;

private:
    // The direction as an axis index: 0, 1 or 2.
    int32_t GetAxis() const;

    float m_Radius = 0.5f;
    float m_Height = 1.0f;
    int32_t m_Direction = 1;
    Vector3f m_Center = Vector3f::zero;
};
