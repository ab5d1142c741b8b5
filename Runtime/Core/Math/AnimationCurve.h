#pragma once
// Animation curves: a time-sorted list of keys joined by cubic Hermite segments, for floats,
// 3-vectors and quaternions. Each curve caches the polynomial of the segment it evaluated last
// (one cache for the general evaluation, one for the clamped one), so evaluation at nearby times
// costs one polynomial and two comparisons. Outside the keyed range the curve continues by its
// pre- and post-infinity wrap mode. Every change to the keys invalidates both caches.
#include <cstdint>
#include <limits>
#include <utility>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"

enum CurveWrapMode : int32_t
{
    kCurveWrapPingPong = 0,
    kCurveWrapRepeat = 1,
    kCurveWrapClamp = 2,
};

// A slope of exactly +infinity marks a stepped segment.
template <class T>
struct KeyframeTpl
{
    float time = 0.0f;
    T value{};
    T inSlope{};
    T outSlope{};

    KeyframeTpl() = default;
    KeyframeTpl(float inTime, const T& inValue) : time(inTime), value(inValue), inSlope(), outSlope() {}
};

using Keyframe = KeyframeTpl<float>;

// The polynomial constant + dt * (linear + dt * (quadratic + dt * cubic)), dt = t - time, valid for
// time <= t < timeEnd; index is the segment's left key.
template <class T>
struct CurveCache
{
    int32_t index = 0;
    float time = std::numeric_limits<float>::infinity();
    float timeEnd = -std::numeric_limits<float>::infinity();
    T coefficients[4] = {}; // cubic, quadratic, linear, constant

    void Invalidate()
    {
        index = 0;
        time = std::numeric_limits<float>::infinity();
        timeEnd = -std::numeric_limits<float>::infinity();
    }
    bool Covers(float t) const { return time <= t && t < timeEnd; }
    T Evaluate(float t) const;
};

template <class T>
class AnimationCurveTpl
{
public:
    using KeyframeType = KeyframeTpl<T>;

    AnimationCurveTpl() = default;

    // The serialized form: the keys, the two wrap modes and the rotation order; every read
    // invalidates both caches. Defined with the serialization traits of the value types.
    static const char* GetTypeString() { return "AnimationCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The general evaluation with the wrap modes and the evaluation cache.
    T Evaluate(float time);
    // The clamped evaluation with its own cache, whatever the wrap modes; 0 without keys.
    T EvaluateClamp(float time);
    // (first key time, last key time); (+infinity, -infinity) without keys.
    std::pair<float, float> GetRange() const;

    // The index of the inserted key, or -1 (nothing changed) when a key has exactly that time.
    int32_t AddKey(const KeyframeType& key);
    void RemoveKeys(int32_t first, int32_t end);
    // Erases every key whose time or value is infinite or not a number.
    void RemoveInvalidKeys();
    // Key times times the factor, slopes divided by it.
    void ScaleTime(float factor);
    void InvalidateCache();

    int32_t GetKeyCount() const { return int32_t(m_Curve.size()); }
    const KeyframeType& GetKey(int32_t index) const { return m_Curve[size_t(index)]; }
    // Replaces the keys (they must ascend in time).
    void Assign(const KeyframeType* begin, const KeyframeType* end);

    int32_t GetPreInfinity() const { return m_PreInfinity; }
    int32_t GetPostInfinity() const { return m_PostInfinity; }
    void SetPreInfinity(int32_t mode) { m_PreInfinity = mode; InvalidateCache(); }
    void SetPostInfinity(int32_t mode) { m_PostInfinity = mode; InvalidateCache(); }
    int32_t GetRotationOrder() const { return m_RotationOrder; }
    void SetRotationOrder(int32_t order) { m_RotationOrder = order; }

    // The segment (left, right) holding time, searched next to hint before a binary search.
    std::pair<int32_t, int32_t> FindSegment(float time, int32_t hint) const;
    // The cubic joining key left to key right in the time since key left: cubic, quadratic,
    // linear and constant coefficient (the form the evaluation cache holds).
    void CalculateSegmentCoefficients(int32_t left, int32_t right, T coefficients[4]) const;
    // Evaluation without touching the caches (used for ping-pong and unknown wrap modes).
    T EvaluateWithoutCache(float time) const;
    float WrapTime(float time) const;

private:
    void FillCache(CurveCache<T>& cache, int32_t left, int32_t right, float timeOffset) const;
    void FillConstant(CurveCache<T>& cache, int32_t key, float start, float end) const;

    CurveCache<T> m_EvaluationCache;
    CurveCache<T> m_ClampCache;
    dynamic_array<KeyframeType> m_Curve{kMemAnimation};
    int32_t m_PreInfinity = kCurveWrapClamp;
    int32_t m_PostInfinity = kCurveWrapClamp;
    int32_t m_RotationOrder = kRotationOrderDefault;
};

using AnimationCurve = AnimationCurveTpl<float>;
using AnimationCurveVec3 = AnimationCurveTpl<Vector3f>;
using AnimationCurveQuat = AnimationCurveTpl<Quaternionf>;

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
