#pragma once
// What several modules share: the matrix between a module's own space and the simulation space,
// and the scale and offset that map a speed range onto [0, 1].
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Particles/ParticleMainSettings.h"
#include "Runtime/Particles/ParticlePlaybackState.h"

// The matrix that carries a module's values into the simulation space (local-to-world when the
// system simulates in world space, world-to-local otherwise), null when both spaces agree.
inline const Matrix4x4f* SelectSpaceConversion(const ParticleMainSettings& settings,
                                               const ParticlePlaybackState& state, bool moduleInWorldSpace)
{
    const bool simulatesInWorld = !settings.moveWithTransform;
    if (simulatesInWorld == moduleInWorldSpace)
        return nullptr;
    return simulatesInWorld ? &state.localToWorld : &state.worldToLocal;
}

// The way back: from the simulation space into the module's.
inline const Matrix4x4f* SelectInverseSpaceConversion(const ParticleMainSettings& settings,
                                                      const ParticlePlaybackState& state, bool moduleInWorldSpace)
{
    const bool simulatesInWorld = !settings.moveWithTransform;
    if (simulatesInWorld == moduleInWorldSpace)
        return nullptr;
    return simulatesInWorld ? &state.worldToLocal : &state.localToWorld;
}

// speed x scale + offset is 0 at range.x and 1 at range.y. The consistency checks keep the range
// at least 0.001 wide.
struct RangeScaleOffset
{
    float scale;
    float offset;
};

inline RangeScaleOffset ComputeRangeScaleOffset(const Vector2f& range)
{
    const float scale = 1.0f / (range.y - range.x);
    return {scale, -range.x * scale};
}

inline float SpeedPosition(const Vector3f& totalVelocity, const RangeScaleOffset& mapping)
{
    const float u = Magnitude(totalVelocity) * mapping.scale + mapping.offset;
    return u > 0.0f ? (u < 1.0f ? u : 1.0f) : 0.0f;
}
