#pragma once
// The scene's ray queries over the colliders: the boxes enabled on active game objects whose layer
// is in the mask. Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Physics/BoxCollider.h"

struct RayQueryHit
{
    Collider* collider = nullptr;
    RayContact contact;
};

// The nearest hit within the distance; a direction of zero length meets nothing, any other is
// normalised here.
bool RaycastNearest(const Ray& ray, float maxDistance, int32_t layerMask, RayQueryHit& hit);
// Every hit within the distance, in the colliders' wake-up order.
void RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask, std::vector<RayQueryHit>& hits);
