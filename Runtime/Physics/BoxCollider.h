#pragma once
// BoxCollider (class 65): a box of the game object's local space, centre and size in local units,
// met by the ray queries while it is enabled on an active game object. Every box that has woken
// up is in one list the queries walk (main thread only, like the queries).
#include <vector>

#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"

// Where a ray meets a collider: world point, the face's world normal, the distance along the ray.
struct RayContact
{
    Vector3f point;
    Vector3f normal;
    float distance = 0.0f;
};

class BoxCollider : public Collider
{
    KV_DECLARE_OBJECT_CLASS(BoxCollider, Collider)
public:
    BoxCollider(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    const Vector3f& GetSize() const { return m_Size; }
    // Negative extents are taken as their size.
    void SetSize(const Vector3f& size);

    // The first meet of a ray (unit direction) from outside the box within the distance; a ray
    // that starts inside meets nothing.
    bool Raycast(const Ray& ray, float maxDistance, RayContact& contact) const;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The boxes that have woken up and are not destroyed.
    static const std::vector<BoxCollider*>& GetAwakeBoxes();

protected:
    ~BoxCollider() override;

private:
    Vector3f m_Center = Vector3f::zero;
    Vector3f m_Size = Vector3f::one;
    bool m_Listed = false;
};

// The physics module's class list: the collider base, the box and the sphere.
void RegisterPhysicsClasses(ClassRegistry& registry);
