#include "Runtime/Animator/Evaluation/HumanLimbSolvers.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animator/Evaluation/BoneMuscles.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Animator/Evaluation/TurnApproximations.h"
#include "Runtime/Animator/Evaluation/VectorMath.h"

namespace pelvaro::human
{
namespace limbsolvers
{
using math::float4;
using skeleton::Skeleton;
using skeleton::SkeletonPose;

float4 Direction(const float4& from, const float4& to)
{
    const float4 d = to - from;
    return {d.x, d.y, d.z, 0};
}
float Length3(const float4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
float Dot3(const float4& a, const float4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float4 AxisAngle(const float4& unitAxis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return {unitAxis.x * s, unitAxis.y * s, unitAxis.z * s, std::cos(angle * 0.5f)};
}
// The shortest arc from a to b with its axis part scaled (1: the whole turn); identity when
// either is zero or they are opposite.
float4 ScaledArc(const float4& a, const float4& b, float scale)
{
    const float4 axis = math::cross(a, b);
    const float4 q{axis.x * scale, axis.y * scale, axis.z * scale, Dot3(a, b) + Length3(a) * Length3(b)};
    const float lengthSquared = math::dot4(q, q);
    return lengthSquared > 1e-20f ? q * math::rsqrt(lengthSquared) : math::kIdentityQuaternion;
}
// The node's local rotation from its global one (the parent's global kept).
void LocalRotationFromGlobal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node)
{
    const int32_t parent = skeleton.m_Node[node].m_ParentId;
    const float4 parentRotation = parent >= 0 ? global.m_X[parent].q : math::kIdentityQuaternion;
    local.m_X[node].q = math::normalizeSafe(math::qmul(math::qconj(parentRotation), global.m_X[node].q));
}
// log2 of x > 0 by its exponent and a cubic in the mantissa.
float ApproximateLog2(float x)
{
    if (!(x > 0))
        return -127.0f;
    int exponent = 0;
    const float mantissa = std::frexp(x, &exponent) * 2.0f; // x = mantissa · 2^(exponent - 1)
    const float f = mantissa - 1.0f;
    return float(exponent - 1) + 1.4379071f * f + f * f * (0.19438113f * f - 0.6322882f);
}
float ApproximateExp2(float y)
{
    const float i = std::floor(y);
    const float g = y - i;
    return std::ldexp(1.0f + 0.6822701f * g + 0.31772992f * g * g, int(i));
}
} // namespace limbsolvers

float ApproximateArcCosine(float x)
{
    return 1.5707964f - math::arcSine(std::clamp(x, -1.0f, 1.0f));
}

float ApproximateFourthPowerOfComplement(float w)
{
    return limbsolvers::ApproximateExp2(std::max(4.0f * limbsolvers::ApproximateLog2(1.0f - w), -127.0f));
}

void StretchLimb(const skeleton::Skeleton& skeleton, int32_t top, int32_t mid, int32_t end, const math::float4& target,
                 float amount, skeleton::SkeletonPose& local, skeleton::SkeletonPose& global)
{
    using namespace limbsolvers;
    if (!(amount > 0))
        return;
    const float limb = Length3(Direction(global.m_X[top].t, global.m_X[mid].t)) +
                       Length3(Direction(global.m_X[mid].t, global.m_X[end].t));
    if (!(limb > 0))
        return;
    const float reach = Length3(Direction(global.m_X[top].t, target)) / limb;
    if (!(reach > 1 - amount))
        return;
    const float s = std::clamp((reach - (1 - amount)) / (2 * amount), 0.0f, 1.0f);
    const float factor = 1 + amount * s * s;
    local.m_X[mid].t = local.m_X[mid].t * factor;
    local.m_X[end].t = local.m_X[end].t * factor;
    skeleton::ComputeChainGlobalPose(skeleton, local, global, end, mid);
}

void SolveLimbIK(const skeleton::Skeleton& skeleton, int32_t top, int32_t mid, int32_t end, const math::float4& goal,
                 skeleton::SkeletonPose& local, skeleton::SkeletonPose& global, float weight)
{
    using namespace limbsolvers;
    const float w = std::clamp(weight, 0.0f, 1.0f);
    const float4 keptTop = local.m_X[top].q;
    const float4 keptMid = local.m_X[mid].q;

    // A relaxed mid joint: twist kept, the side swing gone, the bend eased.
    const float4 muscles = skeleton::BoneRotationToMuscles(skeleton, local, mid);
    skeleton::BoneMusclesToRotation(skeleton, local, {muscles.x, 0, muscles.z * 0.9f, 0}, mid);
    skeleton::ComputeChainGlobalPose(skeleton, local, global, end, top);

    const float4 topToMid = Direction(global.m_X[top].t, global.m_X[mid].t);
    const float4 midToEnd = Direction(global.m_X[mid].t, global.m_X[end].t);
    const float a = Length3(topToMid);
    const float b = Length3(midToEnd);
    if (a > 0 && b > 0)
    {
        const float c = Length3(Direction(global.m_X[top].t, global.m_X[end].t));
        const float d = Length3(Direction(global.m_X[top].t, goal));
        const float cosCurrent = std::clamp((a * a + b * b - c * c) / (2 * a * b), -1.0f, 1.0f);
        const float cosGoal = std::clamp((a * a + b * b - d * d) / (2 * a * b), -1.0f, 1.0f);
        // The bend plane's normal; a straight limb bends about any axis across it.
        const float4 u = topToMid * -1.0f;
        float4 normal = math::cross(u, midToEnd);
        if (Length3(normal) < 1e-6f * a * b)
        {
            normal = math::cross(u, float4{1, 0, 0, 0});
            if (Length3(normal) < 1e-6f * a)
                normal = math::cross(u, float4{0, 1, 0, 0});
        }
        normal = normal * (1.0f / Length3(normal));
        // Turning the lower segment about u × v by +α opens the angle at mid by α.
        const float turn = ApproximateArcCosine(cosGoal) - ApproximateArcCosine(cosCurrent);
        global.m_X[mid].q = math::normalizeSafe(math::qmul(AxisAngle(normal, turn), global.m_X[mid].q));
        LocalRotationFromGlobal(skeleton, global, local, mid);
    }
    local.m_X[mid].q = math::normalizeSafe(math::lerp(keptMid, math::alignedTo(keptMid, local.m_X[mid].q), w));
    skeleton::ComputeChainGlobalPose(skeleton, local, global, end, mid);

    const float4 aim = ScaledArc(Direction(global.m_X[top].t, global.m_X[end].t), Direction(global.m_X[top].t, goal), 1);
    global.m_X[top].q = math::normalizeSafe(math::qmul(aim, global.m_X[top].q));
    LocalRotationFromGlobal(skeleton, global, local, top);
    const float4 aimed = local.m_X[top].q;
    local.m_X[top].q = math::normalizeSafe(
        aimed + (math::alignedTo(aimed, keptTop) - aimed) * ApproximateFourthPowerOfComplement(w));
    skeleton::ComputeChainGlobalPose(skeleton, local, global, end, top);
}

void SolveLimbHint(const skeleton::Skeleton& skeleton, int32_t top, int32_t mid, int32_t end, const math::float4& hint,
                   skeleton::SkeletonPose& local, skeleton::SkeletonPose& global, float weight, float threshold)
{
    using namespace limbsolvers;
    const float w = std::clamp(weight, 0.0f, 1.0f);
    const float4 topPosition = global.m_X[top].t;
    const float4 toEnd = Direction(topPosition, global.m_X[end].t);
    const float axisLength = Length3(toEnd);
    if (!(axisLength > 0))
        return;
    const float4 axis = toEnd * (1.0f / axisLength);
    const float4 toMid = Direction(topPosition, global.m_X[mid].t);
    const float4 toHint = Direction(topPosition, hint);
    const float4 e = toMid - axis * Dot3(toMid, axis);
    const float4 h = toHint - axis * Dot3(toHint, axis);
    const float eLength = Length3(e);
    const float hLength = Length3(h);
    if (!(eLength > 0) || !(hLength > 0))
        return;
    const float limit = (Length3(toMid) + Length3(Direction(global.m_X[mid].t, global.m_X[end].t))) * threshold;
    if (!(eLength > limit))
        return;
    const float factor = (eLength > 2 * limit ? 1.0f : 1.0f - (2 * limit - eLength) / limit) * w;
    const float4 turn = ScaledArc(e, h, factor);
    global.m_X[top].q = math::normalizeSafe(math::qmul(turn, global.m_X[top].q));
    LocalRotationFromGlobal(skeleton, global, local, top);
    skeleton::ComputeChainGlobalPose(skeleton, local, global, end, top);
}
} // namespace pelvaro::human
