/*
 * Forwards the physics queries of scripts to the engine's internal calls. Each method copies its
 * const arguments into locals, because the calls are given plain addresses, and then hands over
 * those copies. Single 3D and 2D queries have the engine fill a record in place, while the array
 * queries turn a null answer into an empty array, so callers can take the length without a null
 * check.
 */
#include "ScriptAPI/Physics.h"

#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine {

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int32_t layerMask)
{
    Vector3 origin = ray.get_origin(), direction = ray.get_direction();
    return InternalCalls::Physics_INTERNAL_CALL_Internal_Raycast(&origin, &direction, &hit, maxDistance, layerMask,
                                                                 QueryTriggerInteraction(0));
}

sr::Ref<sr::Array<RaycastHit>> Physics::RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask)
{
    Vector3 origin = ray.get_origin(), direction = ray.get_direction();
    sr::Ref<sr::Array<RaycastHit>> hits = InternalCalls::Physics_INTERNAL_CALL_RaycastAll(
        &origin, &direction, maxDistance, layerMask, QueryTriggerInteraction(0));
    return hits ? hits : sr::Array<RaycastHit>::New(0);
}

RaycastHit2D Physics2D::Raycast(const Vector2& origin, const Vector2& direction, float distance, int32_t layerMask,
                                float minDepth, float maxDepth)
{
    Vector2 from = origin, along = direction;
    // Built before the call, so a field the engine leaves alone keeps its default; there is no
    // separate hit flag to return.
    RaycastHit2D hit;
    InternalCalls::Physics2D_INTERNAL_CALL_Internal_Raycast(&from, &along, distance, layerMask, minDepth, maxDepth,
                                                            &hit);
    return hit;
}

sr::Ref<sr::Array<RaycastHit2D>> Physics2D::GetRayIntersectionAll(const Ray& ray, float distance, int32_t layerMask)
{
    Ray argument = ray;
    sr::Ref<sr::Array<RaycastHit2D>> hits =
        InternalCalls::Physics2D_INTERNAL_CALL_GetRayIntersectionAll(&argument, distance, layerMask);
    return hits ? hits : sr::Array<RaycastHit2D>::New(0);
}

} // namespace KolviEngine
