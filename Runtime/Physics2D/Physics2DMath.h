#pragma once
// The rotation about the world Z axis, its angle and the clamp of stored values that the 2D
// physics files share.
#include <cmath>

#include "Runtime/Core/Math/Quaternion.h"

inline Quaternionf RotationAboutZ(float angle)
{
    return Quaternionf(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
}

// A stored value within low..high; a NaN, which would poison the solver, becomes the fallback.
inline float ClampOrDefault(float value, float low, float high, float fallback)
{
    if (std::isnan(value))
        return fallback;
    return value < low ? low : (value > high ? high : value);
}

// The z-angle of a rotation: 2 atan2(z, w) in the hemisphere where w is not negative.
inline float ZAngleOfRotation(const Quaternionf& rotation)
{
    return rotation.w >= 0.0f ? 2.0f * std::atan2(rotation.z, rotation.w) : 2.0f * std::atan2(-rotation.z, -rotation.w);
}
