#pragma once
// One collision of a particle with a collider, as the collision step records it and scripts read
// it back.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"

struct ParticleCollisionEventRecord
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID = 0;
};
