#pragma once
// One collision of a particle with a collider, as the collision step records it; scripts read its
// first four fields back.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"

struct ParticleCollisionEventRecord
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID = 0;
    // The collider's rigid body, or the collider itself without one: its game object is told.
    int32_t receiverInstanceID = 0;
};
