/*
 * Converts a bone's rotation to and from three muscle values, and swings one rotation so that its
 * bone axis points along another's. A bone's Axes supply the limits, signs, composition type and
 * the two frame rotations m_PreQ and m_PostQ; a bone without axes takes a simpler path.
 * BoneMusclesToRotation goes through half angles and their tangents to a quaternion written into
 * the pose, and BoneRotationToMuscles takes the frames off again and solves for the angles.
 */
#include "Runtime/Animator/Evaluation/BoneMuscles.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animator/Evaluation/TurnApproximations.h"
#include "Runtime/Animator/Evaluation/VectorMath.h"

namespace pelvaro::skeleton
{
using namespace math;

namespace
{
constexpr float kPi = 3.14159265f;
// Just under pi/2, so that the tangent of a clamped half angle stays short of its pole.
constexpr float kHalfAngleLimit = 1.5707954f;

float Tangent(float radians)
{
    const float turns = radians * 0.15915494f;
    return sineOfTurns(turns) / cosineOfTurns(turns);
}
float SineHalf(float radians, float& cosine)
{
    const float turns = radians * 0.5f * 0.15915494f;
    cosine = cosineOfTurns(turns);
    return sineOfTurns(turns);
}
// The polynomial covers ratios from 0 to 1; the steps after it unfold the other octants. For (1,
// -1) r is 1, p is 0.7810, and b < 0 turns it into 2.3605, near 3 pi/4. The tiny floor in the
// divisor makes (0, 0) give 0 instead of NaN.
float Atan2(float a, float b)
{
    const float r = std::min(std::fabs(a), std::fabs(b)) / std::max({std::fabs(a), std::fabs(b), 1.1754944e-38f});
    float p = r * (0.97056276f - 0.18951416f * r * r);
    if (std::fabs(a) > std::fabs(b))
        p = kPi / 2 - p;
    if (b < 0)
        p = kPi - p;
    return std::copysign(p, a);
}

// Scales a muscle by the limit on its side: with limits -0.5 and 1, -0.4 gives -0.2 and 0.4 gives
// 0.4. Values beyond 1 go past the limit. A limit of 0 locks that side, and one of the opposite
// sign passes m through as the angle.
float LimitAngle(float m, float minimum, float maximum)
{
    if (m < 0)
        return minimum < 0 ? std::fabs(m) * minimum : minimum > 0 ? m : 0;
    return maximum > 0 ? m * maximum : maximum < 0 ? m : 0;
}
// Undoes LimitAngle: -0.2 with a minimum of -0.5 gives -0.4 again. A side locked by a limit of 0
// always answers 0.
float MuscleOfAngle(float theta, float minimum, float maximum)
{
    if (theta < 0)
        return minimum < 0 ? theta / std::fabs(minimum) : minimum > 0 ? theta : 0;
    return maximum > 0 ? theta / maximum : maximum < 0 ? theta : 0;
}
// Brings an angle into -pi to pi, working on its magnitude and putting the sign back: 4 becomes
// 7.1416, less one turn 0.8584, less pi -2.2832.
float Wrap(float theta)
{
    const float shifted = std::fabs(theta) + kPi;
    const float wrapped = (shifted - std::trunc(shifted / (2 * kPi)) * (2 * kPi)) - kPi;
    return std::signbit(theta) ? -wrapped : wrapped;
}

const Axes* AxesOf(const Skeleton& skeleton, int32_t node)
{
    const int32_t id = skeleton.m_Node[node].m_AxesId;
    return id == -1 ? nullptr : &skeleton.m_AxesArray[id];
}

// Multiplies a turn about x with a swing in y and z, both given as half-angle tangents with w = 1.
// Type 1 applies the turn first, type 2 the swing first; (1, 0.5, 0) under type 2 gives (1, 0.5,
// 0.5, 1). The result is not of unit length, so the caller normalizes it.
float4 ComposeByType(uint32_t type, const float4& t)
{
    switch (type)
    {
    case 1:
        return {t.x, t.y + t.x * t.z, t.z - t.x * t.y, 1};
    case 2:
        return {t.x, t.y - t.x * t.z, t.z + t.x * t.y, 1};
    default:
        return {t.x, t.y, t.z, 1};
    }
}
} // namespace

float4 MuscleHalfAngles(const Axes& axes, const float4& muscles)
{
    const float* m = &muscles.x;
    const float* minimum = &axes.m_Limit.m_Min.x;
    const float* maximum = &axes.m_Limit.m_Max.x;
    float4 half;
    float* h = &half.x;
    for (int i = 0; i < 3; ++i)
        h[i] = std::clamp(Wrap(LimitAngle(m[i], minimum[i], maximum[i])) * 0.5f, -kHalfAngleLimit, kHalfAngleLimit);
    half.w = 0;
    return half;
}

void BoneMusclesToRotation(const Skeleton& skeleton, SkeletonPose& pose, const float4& muscles, int32_t node)
{
    const Axes* axes = AxesOf(skeleton, node);
    if (!axes)
    {
        // Without axes the muscles act as half-angle tangents, so all zeros give the identity.
        pose.m_X[node].q = normalize4({muscles.x, muscles.y, muscles.z, 1});
        return;
    }
    float4 r;
    if (axes->m_Type == 3)
    {
        float cx, cy, cz;
        const float sx = SineHalf(muscles.x, cx);
        const float sy = SineHalf(muscles.y, cy);
        const float sz = SineHalf(muscles.z, cz);
        // The product of the turns about x, then y, then z, with the muscles taken as angles in
        // radians.
        r = {sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz,
             cx * cy * cz + sx * sy * sz};
    }
    else
    {
        const float4 half = MuscleHalfAngles(*axes, muscles);
        float4 t{Tangent(half.x), Tangent(half.y), Tangent(half.z), 0};
        const float* sign = &axes->m_Sgn.x;
        float* tangent = &t.x;
        for (int i = 0; i < 3; ++i)
            if (sign[i] < 0)
                tangent[i] = -tangent[i];
        r = ComposeByType(axes->m_Type, t);
    }
    r = normalize4(r);
    pose.m_X[node].q = normalize4(qmul(qmul(axes->m_PreQ, r), qconj(axes->m_PostQ)));
}

float4 BoneRotationToMuscles(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node)
{
    const float4& q = pose.m_X[node].q;
    const Axes* axes = AxesOf(skeleton, node);
    if (!axes)
    {
        const float w = q.w == 0 ? 1e-6f : q.w;
        return {q.x / w, q.y / w, q.z / w, 0};
    }
    const float4 r = normalize4(qmul(qmul(qconj(axes->m_PreQ), q), axes->m_PostQ));
    float4 theta;
    if (axes->m_Type == 3)
    {
        // g is minus the sine of the y angle. Near 1 or -1 the x and z turns share one axis and
        // cannot be told apart, so the other branch sets z to 0 and gives x the whole turn.
        const float g = 2 * (r.x * r.z - r.y * r.w);
        if (g * g < 0.99999595f)
        {
            theta.x = Atan2(2 * (r.y * r.z + r.x * r.w), r.w * r.w - r.x * r.x - r.y * r.y + r.z * r.z);
            theta.y = -arcSine(g);
            theta.z = Atan2(2 * (r.x * r.y + r.z * r.w), r.w * r.w + r.x * r.x - r.y * r.y - r.z * r.z);
        }
        else
        {
            const float yz = r.y * r.y + r.z * r.z;
            theta.z = 0;
            theta.y = -arcSine(std::clamp(g, -1.0f, 1.0f));
            theta.x = Atan2(8 * r.x * r.w * yz, 4 * (r.w * r.w * yz - r.x * r.x * yz));
        }
    }
    else
    {
        const float w = r.w == 0 ? 1e-6f : r.w;
        const float4 v{r.x / w, r.y / w, r.z / w, 0};
        // Solves the equations of ComposeByType for y and z; the cross terms cancel and leave a
        // factor of 1 + x * x.
        const float d = 1 + v.x * v.x;
        float4 t = v;
        if (axes->m_Type == 1)
            t = {v.x, (v.y - v.x * v.z) / d, (v.z + v.x * v.y) / d, 0};
        else if (axes->m_Type == 2)
            t = {v.x, (v.y + v.x * v.z) / d, (v.z - v.x * v.y) / d, 0};
        const float* sign = &axes->m_Sgn.x;
        const float* tangent = &t.x;
        float* angle = &theta.x;
        for (int i = 0; i < 3; ++i)
            angle[i] = 2 * std::atan(sign[i] < 0 ? -tangent[i] : tangent[i]);
    }
    const float* minimum = &axes->m_Limit.m_Min.x;
    const float* maximum = &axes->m_Limit.m_Max.x;
    float4 muscles{0, 0, 0, 0};
    const float* angle = &theta.x;
    float* m = &muscles.x;
    for (int i = 0; i < 3; ++i)
        m[i] = MuscleOfAngle(angle[i], minimum[i], maximum[i]);
    return muscles;
}

float4 AlignBoneAxisSwing(const Skeleton& skeleton, const float4& reference, float4& rotation, int32_t node,
                          const float4& fallback)
{
    const Axes* axes = AxesOf(skeleton, node);
    if (!axes)
        return fallback;
    const float4 xAxis{1, 0, 0, 0};
    const float4 from = quatMulVec(qmul(rotation, axes->m_PostQ), xAxis);
    const float4 to = quatMulVec(qmul(reference, axes->m_PostQ), xAxis);
    const float4 axis = cross(from, to);
    // The cross product with 1 plus the dot product, normalized, is the shortest turn from one
    // direction to the other. For perpendicular unit axes that is a unit axis with w = 1, a
    // quarter turn.
    const float4 arc = normalize4({axis.x, axis.y, axis.z, 1 + from.x * to.x + from.y * to.y + from.z * to.z});
    rotation = normalize4(qmul(arc, rotation));
    return rotation;
}
} // namespace pelvaro::skeleton
