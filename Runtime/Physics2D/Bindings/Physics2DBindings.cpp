// The engine side of the 2D physics calls: the ray cast of one hit, the 3D ray through the 2D
// colliders' depths and a collider's attached rigidbody. Main thread.
#include "Runtime/Physics2D/Bindings/Physics2DBindings.h"

#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "ScriptAPI/Collisions.h"

void LinkPhysics2DInternalCalls() {}

namespace
{
void WriteScriptHit(const RaycastHit2D& found, KolviEngine::RaycastHit2D& hit)
{
    hit.m_Centroid[0] = found.m_Centroid.x;
    hit.m_Centroid[1] = found.m_Centroid.y;
    hit.m_Point[0] = found.m_Point.x;
    hit.m_Point[1] = found.m_Point.y;
    hit.m_Normal[0] = found.m_Normal.x;
    hit.m_Normal[1] = found.m_Normal.y;
    hit.m_Distance = found.m_Distance;
    hit.m_Fraction = found.m_Fraction;
    hit.m_Collider = static_cast<KolviEngine::Collider2D*>(ToScriptObject(found.m_Collider));
}
} // namespace

void ICALL_Physics2D_INTERNAL_CALL_Internal_Raycast(KolviEngine::Vector2* origin, KolviEngine::Vector2* direction,
                                                    float distance, int32_t layerMask, float minDepth, float maxDepth,
                                                    KolviEngine::RaycastHit2D* hit)
{
    Physics2DManager* manager = GetPhysics2DManager();
    RaycastHit2D found;
    if (manager && manager->Raycast(Vector2f(origin->x, origin->y), Vector2f(direction->x, direction->y),
                                    uint32_t(layerMask), false, &found, 1, distance, minDepth, maxDepth) == 1)
        WriteScriptHit(found, *hit);
}

sr::Array<KolviEngine::RaycastHit2D>* ICALL_Physics2D_INTERNAL_CALL_GetRayIntersectionAll(KolviEngine::Ray* ray,
                                                                                        float distance,
                                                                                        int32_t layerMask)
{
    dynamic_array<RaycastHit2D> found(kMemTempAlloc);
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->GetRayIntersectionAll(Vector3f(ray->m_Origin[0], ray->m_Origin[1], ray->m_Origin[2]),
                                       Vector3f(ray->m_Direction[0], ray->m_Direction[1], ray->m_Direction[2]),
                                       uint32_t(layerMask), found, distance);
    sr::Ref<sr::Array<KolviEngine::RaycastHit2D>> hits = sr::Array<KolviEngine::RaycastHit2D>::New(found.size());
    for (size_t i = 0; i < found.size(); ++i)
        WriteScriptHit(found[i], (*hits)[i]);
    return sr::Autorelease(std::move(hits));
}

KolviEngine::Rigidbody2D* ICALL_Collider2D_get_attachedRigidbody(KolviEngine::Collider2D* self)
{
    // The script API does not reflect Rigidbody2D yet: the twin is of the nearest reflected class
    // (Component) and travels as the row's result type without being one.
    return reinterpret_cast<KolviEngine::Rigidbody2D*>(
        ToScriptObject(RequireEngineObject<Collider2D>(self).GetAttachedRigidbody(true)));
}
