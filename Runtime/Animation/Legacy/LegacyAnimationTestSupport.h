#pragma once
// Test and benchmark support of the legacy animation: clips made in code, marked legacy, with
// curves and events, their range computed as after a load.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Core/Objects/BaseObject.h"

namespace legacyanimation::testing
{
inline AnimationCurve LinearFloatCurve(float fromTime, float fromValue, float toTime, float toValue)
{
    const float slope = (toValue - fromValue) / (toTime - fromTime);
    KeyframeTpl<float> keys[2] = {{fromTime, fromValue}, {toTime, toValue}};
    keys[0].inSlope = keys[0].outSlope = keys[1].inSlope = keys[1].outSlope = slope;
    AnimationCurve curve;
    curve.Assign(keys, keys + 2);
    return curve;
}

inline Vector3Curve LinearVectorCurve(const char* path, float fromTime, const Vector3f& from, float toTime,
                                      const Vector3f& to)
{
    const Vector3f slope = (to - from) / (toTime - fromTime);
    KeyframeTpl<Vector3f> keys[2] = {{fromTime, from}, {toTime, to}};
    keys[0].inSlope = keys[0].outSlope = keys[1].inSlope = keys[1].outSlope = slope;
    Vector3Curve curve;
    curve.path = path;
    curve.curve.Assign(keys, keys + 2);
    return curve;
}

inline QuaternionCurve ConstantRotationCurve(const char* path, float fromTime, float toTime, const Quaternionf& q)
{
    KeyframeTpl<Quaternionf> keys[2] = {{fromTime, q}, {toTime, q}};
    QuaternionCurve curve;
    curve.path = path;
    curve.curve.Assign(keys, keys + 2);
    return curve;
}

inline FloatCurve FieldCurve(const char* path, int32_t classID, const char* attribute, AnimationCurve curve)
{
    FloatCurve field;
    field.path = path;
    field.classID = classID;
    field.attribute = attribute;
    field.curve = std::move(curve);
    return field;
}

inline AnimationEvent Event(float time, const char* function, float parameter = 0)
{
    AnimationEvent event;
    event.time = time;
    event.functionName = function;
    event.floatParameter = parameter;
    return event;
}

// Legacy, named, its range read as after a load.
template <class Fill>
AnimationClip& NewLegacyClip(const char* name, Fill&& fill)
{
    AnimationClip* clip = CreateObject<AnimationClip>(kMemAnimation);
    clip->SetName(name);
    clip->m_Legacy = true;
    fill(*clip);
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *clip;
}

// A clip of the given range: one float curve of a property nothing has, plus the events.
inline AnimationClip& NewTimelineClip(const char* name, float start, float stop,
                                      std::vector<AnimationEvent> events = {})
{
    return NewLegacyClip(name, [&](AnimationClip& clip) {
        clip.m_FloatCurves.push_back(FieldCurve("", 42, "m_Nothing", LinearFloatCurve(start, 0, stop, 1)));
        clip.m_Events = std::move(events);
    });
}
} // namespace legacyanimation::testing
