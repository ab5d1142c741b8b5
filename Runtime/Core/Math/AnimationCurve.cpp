/*
 * Evaluates keyframed curves of floats, 3-vectors and quaternions, whose keys are kept sorted by
 * time. An evaluation finds the pair of keys around the time, turns them into one cubic per
 * component and keeps that cubic in a cache with the span it is valid for, so nearby times skip
 * the search. Times outside the keys are repeated, mirrored or clamped. The caches hold copies of
 * key data, so code that changes keys has to call InvalidateCache.
 */
#include "Runtime/Core/Math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
// Serves two purposes: as a slope it marks a stepped segment, and as an end time it leaves a
// clamped span open.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Segments shorter than this are evaluated as if this long.
constexpr float kMinimumSegmentLength = 0.0001f;

// Per-component access, so one body serves floats, 3-vectors and quaternions.
template <class T>
struct CurveComponents;

template <>
struct CurveComponents<float>
{
    static constexpr int kCount = 1;
    // Whether any +infinity slope makes all components stepped (else each component decides).
    static constexpr bool kSteppedTogether = false;
    static float& At(float& value, int) { return value; }
    static float At(const float& value, int) { return value; }
};

template <>
struct CurveComponents<Vector3f>
{
    static constexpr int kCount = 3;
    static constexpr bool kSteppedTogether = false;
    static float& At(Vector3f& value, int i) { return value[i]; }
    static float At(const Vector3f& value, int i) { return value[i]; }
};

// One stepped component holds the whole quaternion, because mixing held and interpolated
// components would give a rotation that belongs to neither key.
template <>
struct CurveComponents<Quaternionf>
{
    static constexpr int kCount = 4;
    static constexpr bool kSteppedTogether = true;
    static float& At(Quaternionf& q, int i) { return i == 0 ? q.x : i == 1 ? q.y : i == 2 ? q.z : q.w; }
    static float At(const Quaternionf& q, int i) { return i == 0 ? q.x : i == 1 ? q.y : i == 2 ? q.z : q.w; }
};

template <class T>
bool AnySlopeStepped(const T& outSlope, const T& inSlope)
{
    using C = CurveComponents<T>;
    for (int i = 0; i < C::kCount; ++i)
    {
        if (C::At(outSlope, i) == kInfinity || C::At(inSlope, i) == kInfinity)
            return true;
    }
    return false;
}

// Maps a time into the span that starts at first; length must not be zero. With first 1 and length
// 2, time 6 gives 1 + 5 - 4 = 2. Using floor makes earlier times wrap upwards too: -0.5 gives 1.5.
float RepeatTime(float time, float first, float length)
{
    return first + (time - first) - length * std::floor((time - first) / length);
}

// Runs forwards and backwards in a period of twice the length. With first 0 and length 2, time 3
// gives 2 - |3 - 0 - 2| = 1, on the way back.
float PingPongTime(float time, float first, float length)
{
    const float x = time - first;
    return first + length - std::fabs(x - 2.0f * length * std::floor(x / (2.0f * length)) - length);
}
} // namespace

template <class T>
T CurveCache<T>::Evaluate(float t) const
{
    using C = CurveComponents<T>;
    // The cubic is written in time since the start of the cached span, not in absolute time.
    // Coefficient 0 belongs to the cube and coefficient 3 is the value at the start.
    const float dt = t - time;
    T result{};
    for (int i = 0; i < C::kCount; ++i)
        C::At(result, i) = C::At(coefficients[3], i) +
                           dt * (C::At(coefficients[2], i) +
                                 dt * (C::At(coefficients[1], i) + dt * C::At(coefficients[0], i)));
    return result;
}

// Returns the keys on both sides of t, and needs at least one key. It first tries the hinted
// segment and its near neighbours, since successive times tend to be close, and falls back to a
// binary search. At or after the last key, and before the first, both indices name the same key.
template <class T>
std::pair<int32_t, int32_t> AnimationCurveTpl<T>::FindSegment(float t, int32_t hint) const
{
    const int32_t n = int32_t(m_Curve.size());
    if (hint >= 0 && hint < n)
    {
        if (t > m_Curve[size_t(hint)].time)
        {
            for (int32_t i = 0; i < 3; ++i)
            {
                if (hint + i + 1 < n && t < m_Curve[size_t(hint + i + 1)].time)
                    return {hint + i, std::min(hint + i + 1, n - 1)};
            }
        }
        else
        {
            for (int32_t i = 0; i < 3; ++i)
            {
                if (hint - i >= 0 && t >= m_Curve[size_t(hint - i)].time)
                    return {hint - i, std::min(hint - i + 1, n - 1)};
            }
        }
    }
    // Finds the first key later than t, so a time exactly on a key belongs to the segment that
    // starts there. With keys at 0, 1 and 2, t = 1 gives {1, 2} and t = 2 gives {2, 2}.
    const auto* upper = std::upper_bound(m_Curve.begin(), m_Curve.end(), t,
                                         [](float time, const KeyframeType& key) { return time < key.time; });
    const int32_t u = int32_t(upper - m_Curve.begin());
    return {std::max(u - 1, 0), std::min(u, n - 1)};
}

// Builds the cubic that meets both values with the left key's outSlope and the right key's
// inSlope. For values 0 to 4 over 2 time units with flat slopes, the coefficients are -1, 3, 0, 0,
// and at 2 this gives -8 + 12 = 4.
template <class T>
void AnimationCurveTpl<T>::CalculateSegmentCoefficients(int32_t left, int32_t right, T coefficients[4]) const
{
    using C = CurveComponents<T>;
    const KeyframeType& l = m_Curve[size_t(left)];
    const KeyframeType& r = m_Curve[size_t(right)];
    // Also keeps the divisions below valid when both indices name the same key.
    const float dx = std::max(r.time - l.time, kMinimumSegmentLength);
    const float k = 1.0f / (dx * dx);
    const bool steppedTogether = C::kSteppedTogether && AnySlopeStepped(l.outSlope, r.inSlope);
    for (int i = 0; i < C::kCount; ++i)
    {
        const float dy = C::At(r.value, i) - C::At(l.value, i);
        const float m1 = C::At(l.outSlope, i);
        const float m2 = C::At(r.inSlope, i);
        // A stepped component keeps the left value over the whole segment; setting the other
        // coefficients to zero also keeps the infinite slope out of the arithmetic.
        const bool stepped = steppedTogether || m1 == kInfinity || m2 == kInfinity;
        C::At(coefficients[0], i) = stepped ? 0.0f : k * (dx * m1 + dx * m2 - 2.0f * dy) / dx;
        C::At(coefficients[1], i) = stepped ? 0.0f : k * (3.0f * dy - 2.0f * dx * m1 - dx * m2);
        C::At(coefficients[2], i) = stepped ? 0.0f : m1;
        C::At(coefficients[3], i) = C::At(l.value, i);
    }
}

// Shifts the stored span into the caller's time, so further times in the same repetition hit the
// cache without wrapping. With keys at 0 and 2, t = 5 wraps to 1, the offset is 4 and the span
// becomes 4 to 6.
template <class T>
void AnimationCurveTpl<T>::FillCache(CurveCache<T>& cache, int32_t left, int32_t right, float timeOffset) const
{
    cache.index = left;
    cache.time = m_Curve[size_t(left)].time + timeOffset;
    cache.timeEnd = m_Curve[size_t(right)].time + timeOffset;
    CalculateSegmentCoefficients(left, right, cache.coefficients);
}

template <class T>
void AnimationCurveTpl<T>::FillConstant(CurveCache<T>& cache, int32_t key, float start, float end) const
{
    cache.index = key;
    cache.time = start;
    cache.timeEnd = end;
    cache.coefficients[0] = T{};
    cache.coefficients[1] = T{};
    cache.coefficients[2] = T{};
    cache.coefficients[3] = m_Curve[size_t(key)].value;
}

template <class T>
T AnimationCurveTpl<T>::Evaluate(float t)
{
    const int32_t n = int32_t(m_Curve.size());
    if (n == 1)
        return m_Curve[0].value;
    // Checked before the empty case, so a curve that has lost its keys depends on the cache having
    // been invalidated.
    if (m_EvaluationCache.Covers(t))
        return m_EvaluationCache.Evaluate(t);
    if (n == 0)
        return T{};

    const float first = m_Curve[0].time;
    const float last = m_Curve[size_t(n - 1)].time;
    const float length = last - first;
    // Keys that all share one time repeat nothing: they hold their value on both sides.
    const int32_t post = length > 0.0f ? m_PostInfinity : kCurveWrapClamp;
    const int32_t pre = length > 0.0f ? m_PreInfinity : kCurveWrapClamp;
    if (t >= last)
    {
        if (post == kCurveWrapRepeat)
        {
            // Clamped because rounding can put the wrapped time slightly outside the keys.
            const float wrapped = std::clamp(RepeatTime(t, first, length), first, last);
            const auto [left, right] = FindSegment(wrapped, m_EvaluationCache.index);
            FillCache(m_EvaluationCache, left, right, t - wrapped);
        }
        else if (post == kCurveWrapClamp)
        {
            FillConstant(m_EvaluationCache, n - 1, last, kInfinity);
        }
        else
        {
            // Mirrored passes run backwards, which a cached cubic with a mere time offset cannot
            // express, so nothing is cached.
            return EvaluateWithoutCache(t);
        }
    }
    else if (t < first)
    {
        if (pre == kCurveWrapRepeat)
        {
            const float wrapped = RepeatTime(t, first, length);
            const auto [left, right] = FindSegment(wrapped, m_EvaluationCache.index);
            FillCache(m_EvaluationCache, left, right, t - wrapped);
        }
        else if (pre == kCurveWrapClamp)
        {
            // The span starts at a finite time because an infinite start would make the time
            // difference infinite, and zero times infinity is NaN. Times more than 1000 before
            // this one fill the cache again.
            FillConstant(m_EvaluationCache, 0, t - 1000.0f, first);
        }
        else
        {
            return EvaluateWithoutCache(t);
        }
    }
    else
    {
        const auto [left, right] = FindSegment(t, m_EvaluationCache.index);
        FillCache(m_EvaluationCache, left, right, 0.0f);
    }
    return m_EvaluationCache.Evaluate(t);
}

// Ignores the wrap modes and holds the end values. It has its own cache, as the same time outside
// the keys can give a different value in Evaluate.
template <class T>
T AnimationCurveTpl<T>::EvaluateClamp(float t)
{
    const int32_t n = int32_t(m_Curve.size());
    if (n == 1)
        return m_Curve[0].value;
    if (m_ClampCache.Covers(t))
        return m_ClampCache.Evaluate(t);
    if (n == 0)
        return T{};
    const float first = m_Curve[0].time;
    const float last = m_Curve[size_t(n - 1)].time;
    if (t > last)
    {
        FillConstant(m_ClampCache, n - 1, last, kInfinity);
    }
    else if (t < first)
    {
        FillConstant(m_ClampCache, 0, t - 1000.0f, first);
    }
    else
    {
        const auto [left, right] = FindSegment(t, m_ClampCache.index);
        FillCache(m_ClampCache, left, right, 0.0f);
    }
    return m_ClampCache.Evaluate(t);
}

// Needs at least one key. Times from the first key to the last, both included, come back
// unchanged.
template <class T>
float AnimationCurveTpl<T>::WrapTime(float t) const
{
    const float first = m_Curve[0].time;
    const float last = m_Curve[m_Curve.size() - 1].time;
    const float length = last - first;
    int32_t mode;
    if (t < first)
        mode = m_PreInfinity;
    else if (t > last)
        mode = m_PostInfinity;
    else
        return t;
    // Without a length there is nothing to repeat, and the functions below would divide by zero.
    if (mode == kCurveWrapClamp || length <= 0.0f)
        return t < first ? first : last;
    if (mode == kCurveWrapPingPong)
        return PingPongTime(t, first, length);
    return RepeatTime(t, first, length);
}

// Computes the value directly from the two keys with the Hermite weights. It reads the cached
// index as a search hint but leaves the cache as it is, which lets it be const.
template <class T>
T AnimationCurveTpl<T>::EvaluateWithoutCache(float t) const
{
    using C = CurveComponents<T>;
    if (m_Curve.size() == 1)
        return m_Curve[0].value;
    if (m_Curve.empty())
        return T{};
    const float wrapped = WrapTime(t);
    const auto [left, right] = FindSegment(wrapped, m_EvaluationCache.index);
    const KeyframeType& l = m_Curve[size_t(left)];
    const KeyframeType& r = m_Curve[size_t(right)];
    // A step in one component holds the whole value here, for vectors as well.
    if (AnySlopeStepped(l.outSlope, r.inSlope))
        return l.value;

    const float dx = r.time - l.time;
    const float s = dx == 0.0f ? 0.0f : (wrapped - l.time) / dx;
    const float s2 = s * s;
    const float s3 = s2 * s;
    T result{};
    for (int i = 0; i < C::kCount; ++i)
    {
        // Slopes are per unit of time while s runs from 0 to 1, so they are scaled by the segment
        // length. At s = 0.5 the two values weigh 0.5 each and the scaled slopes 0.125 and -0.125.
        const float a = dx == 0.0f ? 0.0f : C::At(l.outSlope, i) * dx;
        const float b = dx == 0.0f ? 0.0f : C::At(r.inSlope, i) * dx;
        C::At(result, i) = C::At(l.value, i) * (2.0f * s3 - 3.0f * s2 + 1.0f) + a * (s3 - 2.0f * s2 + s) +
                           b * (s3 - s2) + C::At(r.value, i) * (3.0f * s2 - 2.0f * s3);
    }
    return result;
}

// An empty curve gives a reversed range, so joining it with another range by minimum and maximum
// changes nothing.
template <class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    if (m_Curve.empty())
        return {kInfinity, -kInfinity};
    return {m_Curve[0].time, m_Curve[m_Curve.size() - 1].time};
}

// Inserts at the place that keeps the times sorted and returns its index, or -1 when a key has
// exactly this time or the insertion fails. The caches stay valid in those cases, as no key
// changed.
template <class T>
int32_t AnimationCurveTpl<T>::AddKey(const KeyframeType& key)
{
    const auto* position = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
                                            [](const KeyframeType& k, float time) { return k.time < time; });
    if (position != m_Curve.end() && position->time == key.time)
        return -1;
    const int32_t index = int32_t(position - m_Curve.begin());
    if (!m_Curve.insert(position, key))
        return -1;
    InvalidateCache();
    return index;
}

template <class T>
void AnimationCurveTpl<T>::RemoveKeys(int32_t first, int32_t end)
{
    const int32_t n = int32_t(m_Curve.size());
    // The range excludes end, and bad bounds shrink to what exists: with 5 keys, -2 to 9 removes
    // all of them, and 4 to 2 removes none.
    first = std::clamp(first, 0, n);
    end = std::clamp(end, first, n);
    m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + end);
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::RemoveInvalidKeys()
{
    using C = CurveComponents<T>;
    // Slopes are not tested, since an infinite one is a legal step. The remaining keys keep their
    // order, so the curve stays sorted.
    auto* kept = std::remove_if(m_Curve.begin(), m_Curve.end(), [](const KeyframeType& key) {
        if (!std::isfinite(key.time))
            return true;
        for (int i = 0; i < C::kCount; ++i)
        {
            if (!std::isfinite(C::At(key.value, i)))
                return true;
        }
        return false;
    });
    m_Curve.erase(kept, m_Curve.end());
    InvalidateCache();
}

// Dividing the slopes keeps the shape: with factor 2, a slope of 3 over 1 unit becomes 1.5 over 2,
// the same rise. The factor must be positive, as a negative one would reverse the order of the
// keys and zero would divide by zero.
template <class T>
void AnimationCurveTpl<T>::ScaleTime(float factor)
{
    using C = CurveComponents<T>;
    for (KeyframeType& key : m_Curve)
    {
        key.time *= factor;
        for (int i = 0; i < C::kCount; ++i)
        {
            C::At(key.inSlope, i) /= factor;
            C::At(key.outSlope, i) /= factor;
        }
    }
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::InvalidateCache()
{
    m_EvaluationCache.Invalidate();
    m_ClampCache.Invalidate();
}

// The keys must arrive sorted by time; the searches rely on it and nothing here sorts them.
template <class T>
void AnimationCurveTpl<T>::Assign(const KeyframeType* begin, const KeyframeType* end)
{
    m_Curve.assign(begin, end);
    InvalidateCache();
}

// The template bodies live in this source file, so the types used elsewhere are instantiated here.
// Another value type needs its own CurveComponents as well as these lines.
template struct CurveCache<float>;
template struct CurveCache<Vector3f>;
template struct CurveCache<Quaternionf>;
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
