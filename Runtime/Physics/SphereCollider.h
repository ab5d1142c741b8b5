#pragma once
// SphereCollider (class 135): a sphere of the game object's local space, centre and radius in local
// units. In its least form: the ray queries meet boxes only so far.
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"

class SphereCollider : public Collider
{
    KV_DECLARE_OBJECT_CLASS(SphereCollider, Collider)
public:
    SphereCollider(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    float GetRadius() const { return m_Radius; }
    // A negative radius is taken as its size.
    void SetRadius(float radius);

protected:
    ~SphereCollider() override = default;

private:
    Vector3f m_Center = Vector3f::zero;
    float m_Radius = 0.5f;
};
