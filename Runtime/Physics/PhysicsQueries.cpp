#include "Runtime/Physics/PhysicsQueries.h"

#include "Runtime/Core/GameObjects/GameObject.h"

namespace
{
// Calls found(box, contact) for each box the ray meets; false when the ray has no direction.
template <class Found>
bool CastAgainstBoxes(const Ray& ray, float maxDistance, int32_t layerMask, Found&& found)
{
    const float length = Magnitude(ray.m_Direction);
    if (!(length > 0.0f))
        return false;
    const Ray unit{ray.m_Origin, ray.m_Direction / length};
    const ListNode<BoxCollider>& head = BoxCollider::GetAwakeBoxes();
    for (const ListNode<BoxCollider>* node = head.GetNext(); node != &head; node = node->GetNext())
    {
        BoxCollider* box = node->GetOwner();
        if (!box->IsEnabledAndActive() || !(uint32_t(layerMask) & (1u << box->GetGameObject().GetLayer())))
            continue;
        RayContact contact;
        if (box->Raycast(unit, maxDistance, contact))
            found(*box, contact);
    }
    return true;
}
} // namespace

bool RaycastNearest(const Ray& ray, float maxDistance, int32_t layerMask, RayQueryHit& hit)
{
    hit = {};
    CastAgainstBoxes(ray, maxDistance, layerMask, [&](BoxCollider& box, const RayContact& contact) {
        if (!hit.collider || contact.distance < hit.contact.distance)
            hit = {&box, contact};
    });
    return hit.collider != nullptr;
}

void RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask, std::vector<RayQueryHit>& hits)
{
    hits.clear();
    CastAgainstBoxes(ray, maxDistance, layerMask,
                     [&](BoxCollider& box, const RayContact& contact) { hits.push_back({&box, contact}); });
}
