#pragma once
// The kernels' operations on float4, each on the four lanes at once (the compiler's four-float
// vectors): component-wise arithmetic, the cross product of the xyz parts, the Hamilton product
// of quaternions (a ⊗ b applies b first), the rotation of a vector and normalisation by a
// reciprocal square root estimate refined by two Newton steps.
#if defined(__SSE__)
#include <xmmintrin.h>
#endif
#include <cmath>
#include <cstring>

#include "Runtime/Animator/Evaluation/ValueTypes.h"

namespace pelvaro::math
{
using vec4 = float __attribute__((vector_size(16)));

inline vec4 Load(const float4& v)
{
    vec4 r;
    std::memcpy(&r, &v, sizeof(r));
    return r;
}
inline float4 Store(const vec4& v)
{
    float4 r;
    std::memcpy(static_cast<void*>(&r), &v, sizeof(r));
    return r;
}
template <int X, int Y, int Z, int W>
inline vec4 Swizzle(const vec4& v)
{
    return __builtin_shufflevector(v, v, X, Y, Z, W);
}

inline vec4 CrossV(const vec4& a, const vec4& b)
{
    return Swizzle<1, 2, 0, 3>(a) * Swizzle<2, 0, 1, 3>(b) - Swizzle<2, 0, 1, 3>(a) * Swizzle<1, 2, 0, 3>(b);
}
inline vec4 QMulV(const vec4& a, const vec4& b)
{
    const vec4 lastNegated{1, 1, 1, -1};
    return Swizzle<3, 3, 3, 3>(a) * b + Swizzle<0, 1, 2, 0>(a) * Swizzle<3, 3, 3, 0>(b) * lastNegated +
           Swizzle<1, 2, 0, 1>(a) * Swizzle<2, 0, 1, 1>(b) * lastNegated - Swizzle<2, 0, 1, 2>(a) * Swizzle<1, 2, 0, 2>(b);
}
inline vec4 QuatMulVecV(const vec4& q, const vec4& v)
{
    const vec4 u = CrossV(q, v) * 2.0f;
    return v + u * Swizzle<3, 3, 3, 3>(q) + CrossV(q, u);
}
// The four-lane dot product in every lane.
inline vec4 Dot4V(const vec4& a, const vec4& b)
{
    const vec4 p = a * b;
    const vec4 pairs = p + Swizzle<1, 0, 3, 2>(p);
    return pairs + Swizzle<2, 3, 0, 1>(pairs);
}
inline vec4 RsqrtV(const vec4& value)
{
#if defined(__SSE__)
    vec4 estimate = vec4(_mm_rsqrt_ps(__m128(value)));
#else
    vec4 estimate = 1.0f / vec4{std::sqrt(value[0]), std::sqrt(value[1]), std::sqrt(value[2]), std::sqrt(value[3])};
#endif
    estimate = estimate * (1.5f - 0.5f * value * estimate * estimate);
    estimate = estimate * (1.5f - 0.5f * value * estimate * estimate);
    return estimate;
}
inline vec4 Normalize4V(const vec4& q)
{
    return q * RsqrtV(Dot4V(q, q));
}

inline float4 operator+(const float4& a, const float4& b)
{
    return Store(Load(a) + Load(b));
}
inline float4 operator-(const float4& a, const float4& b)
{
    return Store(Load(a) - Load(b));
}
inline float4 operator*(const float4& a, const float4& b)
{
    return Store(Load(a) * Load(b));
}
inline float4 operator/(const float4& a, const float4& b)
{
    return Store(Load(a) / Load(b));
}
inline float4 operator*(const float4& a, float s)
{
    return Store(Load(a) * s);
}
inline float dot4(const float4& a, const float4& b)
{
    return Dot4V(Load(a), Load(b))[0];
}
// Cross product of the xyz parts; w 0.
inline float4 cross(const float4& a, const float4& b)
{
    return Store(CrossV(Load(a), Load(b)));
}
inline float4 qconj(const float4& q)
{
    return {-q.x, -q.y, -q.z, q.w};
}
inline float4 qmul(const float4& a, const float4& b)
{
    return Store(QMulV(Load(a), Load(b)));
}
// v + 2w (q × v) + 2 q × (q × v), on the xyz parts; the result keeps v's w.
inline float4 quatMulVec(const float4& q, const float4& v)
{
    return Store(QuatMulVecV(Load(q), Load(v)));
}
inline float rsqrt(float value)
{
    return RsqrtV(vec4{value, value, value, value})[0];
}
inline float4 normalize4(const float4& q)
{
    return Store(Normalize4V(Load(q)));
}
// A zero-length quaternion stays as it is.
inline float4 normalizeSafe(const float4& q)
{
    const float lengthSquared = dot4(q, q);
    return lengthSquared > 0 ? q * rsqrt(lengthSquared) : q;
}
// q, or -q (the same rotation) when that lies on the reference's side.
inline float4 alignedTo(const float4& reference, const float4& q)
{
    return dot4(reference, q) < 0 ? q * -1.0f : q;
}
inline float4 lerp(const float4& a, const float4& b, float w)
{
    return a + (b - a) * w;
}
// The rotation scaled by the weight: x, y and z by it, w kept, normalised.
inline float4 qweighted(const float4& q, float weight)
{
    return normalizeSafe({q.x * weight, q.y * weight, q.z * weight, q.w});
}

// a then b: b's translation scaled and turned by a; rotations multiplied and normalised.
inline xform xformMul(const xform& a, const xform& b)
{
    return {a.t + quatMulVec(a.q, a.s * b.t), normalizeSafe(qmul(a.q, b.q)), a.s * b.s};
}
// The inverse of a (a rigid transform) then b, of unit scale.
inline xform xformInvMul(const xform& a, const xform& b)
{
    const float4 inverse = qconj(a.q);
    return {quatMulVec(inverse, b.t - a.t), normalizeSafe(qmul(inverse, b.q)), kUnitScale};
}

// Weighted sums of transforms: each input's translation and its rotation on the sum's side are
// added by weight (scales are not), and the sum is completed by giving the weight the inputs
// missed to the identity rotation.
inline void accumulateWeighted(xform& sum, const xform& input, float weight)
{
    sum.t = sum.t + input.t * weight;
    sum.q = sum.q + alignedTo(sum.q, input.q) * weight;
}
inline void completeAccumulation(xform& sum, float missingWeight)
{
    sum.q = normalizeSafe(sum.q + float4{0, 0, 0, missingWeight});
}
// Moves the transform toward the target by the weight, its rotation toward the target's on its
// side.
inline void blendToward(xform& x, const xform& target, float weight)
{
    x.t = lerp(x.t, target.t, weight);
    x.s = lerp(x.s, target.s, weight);
    x.q = normalizeSafe(x.q + (alignedTo(x.q, target.q) - x.q) * weight);
}
} // namespace pelvaro::math
