// The 3D physics calls: the collider's switch, the box's size, and the scene's ray queries over
// the physics module's colliders. The boxes are never triggers, so a query's trigger mode changes
// nothing yet.
#include <vector>

#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "ScriptAPI/Collisions.h"

namespace
{
void WriteHit(const RayQueryHit& found, KolviEngine::RaycastHit& hit)
{
    hit = KolviEngine::RaycastHit();
    for (int axis = 0; axis < 3; ++axis)
    {
        hit.m_Point[axis] = found.contact.point[axis];
        hit.m_Normal[axis] = found.contact.normal[axis];
    }
    hit.m_Distance = found.contact.distance;
    hit.m_Collider = static_cast<KolviEngine::Collider*>(ToScriptObject(found.collider));
}

Ray ToRay(const KolviEngine::Vector3& origin, const KolviEngine::Vector3& direction)
{
    return Ray{Vector3f(origin.x, origin.y, origin.z), Vector3f(direction.x, direction.y, direction.z)};
}
} // namespace

bool ICALL_Collider_get_enabled(KolviEngine::Collider* self)
{
    return RequireEngineObject<Collider>(self).GetEnabled();
}

void ICALL_Collider_set_enabled(KolviEngine::Collider* self, bool enabled)
{
    RequireEngineObject<Collider>(self).SetEnabled(enabled);
}

// Only boxes answer: the other colliders have no shape of their own yet.
bool ICALL_Collider_INTERNAL_CALL_Internal_Raycast(KolviEngine::Collider* self, KolviEngine::Ray* ray,
                                                   KolviEngine::RaycastHit* hit, float maxDistance)
{
    Collider& collider = RequireEngineObject<Collider>(self);
    *hit = KolviEngine::RaycastHit();
    const BoxCollider* box = dynamic_cast<const BoxCollider*>(&collider);
    const float length = Magnitude(Vector3f(ray->m_Direction[0], ray->m_Direction[1], ray->m_Direction[2]));
    if (!box || !(length > 0.0f))
        return false;
    const Ray unit{Vector3f(ray->m_Origin[0], ray->m_Origin[1], ray->m_Origin[2]),
                   Vector3f(ray->m_Direction[0], ray->m_Direction[1], ray->m_Direction[2]) / length};
    RayQueryHit found{&collider, {}};
    if (!collider.IsEnabledAndActive() || !box->Raycast(unit, maxDistance, found.contact))
        return false;
    WriteHit(found, *hit);
    return true;
}

void ICALL_BoxCollider_INTERNAL_set_size(KolviEngine::BoxCollider* self, KolviEngine::Vector3* size)
{
    RequireEngineObject<BoxCollider>(self).SetSize(Vector3f(size->x, size->y, size->z));
}

void ICALL_SphereCollider_INTERNAL_get_center(KolviEngine::SphereCollider* self, KolviEngine::Vector3* center)
{
    const Vector3f& value = RequireEngineObject<SphereCollider>(self).GetCenter();
    *center = KolviEngine::Vector3(value.x, value.y, value.z);
}

void ICALL_SphereCollider_INTERNAL_set_center(KolviEngine::SphereCollider* self, KolviEngine::Vector3* center)
{
    RequireEngineObject<SphereCollider>(self).SetCenter(Vector3f(center->x, center->y, center->z));
}

float ICALL_SphereCollider_get_radius(KolviEngine::SphereCollider* self)
{
    return RequireEngineObject<SphereCollider>(self).GetRadius();
}

void ICALL_SphereCollider_set_radius(KolviEngine::SphereCollider* self, float radius)
{
    RequireEngineObject<SphereCollider>(self).SetRadius(radius);
}

bool ICALL_Physics_INTERNAL_CALL_Internal_Raycast(KolviEngine::Vector3* origin, KolviEngine::Vector3* direction,
                                                  KolviEngine::RaycastHit* hit, float maxDistance, int32_t layerMask,
                                                  KolviEngine::QueryTriggerInteraction)
{
    RayQueryHit found;
    if (!RaycastNearest(ToRay(*origin, *direction), maxDistance, layerMask, found))
    {
        *hit = KolviEngine::RaycastHit();
        return false;
    }
    WriteHit(found, *hit);
    return true;
}

sr::Array<KolviEngine::RaycastHit>* ICALL_Physics_INTERNAL_CALL_RaycastAll(KolviEngine::Vector3* origin,
                                                                          KolviEngine::Vector3* direction,
                                                                          float maxDistance, int32_t layerMask,
                                                                          KolviEngine::QueryTriggerInteraction)
{
    std::vector<RayQueryHit> found;
    RaycastAll(ToRay(*origin, *direction), maxDistance, layerMask, found);
    sr::Ref<sr::Array<KolviEngine::RaycastHit>> hits = sr::Array<KolviEngine::RaycastHit>::New(found.size());
    for (size_t i = 0; i < found.size(); ++i)
        WriteHit(found[i], (*hits)[i]);
    return sr::Autorelease(std::move(hits));
}
