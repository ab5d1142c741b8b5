#pragma once
// The kernels' operations on float4: component-wise arithmetic, the cross product of the xyz
// parts, the Hamilton product of quaternions (a ⊗ b applies b first), the rotation of a vector and
// normalisation by a reciprocal square root estimate refined by two Newton steps.
#if defined(__SSE__)
#include <xmmintrin.h>
#endif
#include <cmath>

#include "Runtime/Animator/Evaluation/ValueTypes.h"

namespace pelvaro::math
{
inline float4 operator+(const float4& a, const float4& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline float4 operator-(const float4& a, const float4& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline float4 operator*(const float4& a, const float4& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}
inline float4 operator/(const float4& a, const float4& b)
{
    return {a.x / b.x, a.y / b.y, a.z / b.z, a.w / b.w};
}
inline float4 operator*(const float4& a, float s)
{
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}
inline float dot4(const float4& a, const float4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
// Cross product of the xyz parts; w 0.
inline float4 cross(const float4& a, const float4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}
inline float4 qconj(const float4& q)
{
    return {-q.x, -q.y, -q.z, q.w};
}
inline float4 qmul(const float4& a, const float4& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// v + 2w (q × v) + 2 q × (q × v), on the xyz parts; the result keeps v's w.
inline float4 quatMulVec(const float4& q, const float4& v)
{
    const float4 u = cross(q, v) * 2.0f;
    float4 r = v + u * q.w + cross(q, u);
    r.w = v.w;
    return r;
}

inline float rsqrt(float value)
{
#if defined(__SSE__)
    float estimate = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(value)));
#else
    float estimate = 1.0f / std::sqrt(value);
#endif
    estimate = estimate * (1.5f - 0.5f * value * estimate * estimate);
    estimate = estimate * (1.5f - 0.5f * value * estimate * estimate);
    return estimate;
}
inline float4 normalize4(const float4& q)
{
    return q * rsqrt(dot4(q, q));
}
} // namespace pelvaro::math
