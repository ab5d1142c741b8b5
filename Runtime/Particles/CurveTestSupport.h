#pragma once
// Test support: curves written as lists of keys, particle properties of a few shapes.
#include <vector>

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Particles/MinMaxCurve.h"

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
// A straight line from `from` at time 0 to `to` at time 1.
inline void SetRamp(MinMaxCurve& curve, float from, float to)
{
    curve.minMaxState = kMinMaxCurve;
    curve.scalar = 1.0f;
    const float slope = to - from;
    SetKeys(curve.maxCurve, {Key(0.0f, from, slope, slope), Key(1.0f, to, slope, slope)});
    curve.RebuildOptimized();
}

// Two colour and alpha keys, at times 0 and 1.
inline Gradient TwoKeyGradient(ColorRGBA32 from, ColorRGBA32 to)
{
    Gradient gradient;
    gradient.m_Keys[0] = from;
    gradient.m_Keys[1] = to;
    gradient.m_ColorTime[0] = gradient.m_AlphaTime[0] = 0;
    gradient.m_ColorTime[1] = gradient.m_AlphaTime[1] = 65535;
    gradient.m_NumColorKeys = gradient.m_NumAlphaKeys = 2;
    return gradient;
}
} // namespace curvetest
