#pragma once
// Test support: curves written as lists of keys.
#include <vector>

#include "Runtime/Core/Math/AnimationCurve.h"

namespace curvetest
{
inline Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

inline void SetKeys(AnimationCurve& curve, const std::vector<Keyframe>& keys)
{
    curve.Assign(keys.data(), keys.data() + keys.size());
}

inline AnimationCurve CurveOf(const std::vector<Keyframe>& keys)
{
    AnimationCurve curve;
    SetKeys(curve, keys);
    return curve;
}
} // namespace curvetest
