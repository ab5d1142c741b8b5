#pragma once
// The script classes of the physics queries the widget layer casts: the nearest and every 3D hit
// along a ray, the first 2D hit along a line and every 2D collider a ray meets. Until a physics
// module is linked they find nothing.
#include <cstdint>

#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

class Physics
{
public:
    // The nearest hit within the distance on the mask's layers, with the global trigger setting.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int32_t layerMask);
    // Every hit within the distance, in no particular order; never null.
    static sr::Ref<sr::Array<RaycastHit>> RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask);
};

class Physics2D
{
public:
    // The first hit; its collider is null when nothing is hit.
    static RaycastHit2D Raycast(const Vector2& origin, const Vector2& direction, float distance, int32_t layerMask,
                                float minDepth, float maxDepth);
    static sr::Ref<sr::Array<RaycastHit2D>> GetRayIntersectionAll(const Ray& ray, float distance, int32_t layerMask);
};

} // namespace KolviEngine
