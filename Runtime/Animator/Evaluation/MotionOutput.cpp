#include "Runtime/Animator/Evaluation/MotionOutput.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animator/Evaluation/TurnApproximations.h"
#include "Runtime/Animator/Evaluation/VectorMath.h"

namespace pelvaro::animation
{
using namespace math;

namespace
{
struct Participation
{
    bool body;
    // The current, start and stop motion transforms.
    bool motionTransforms;
    bool root;
    bool leftFoot;
    bool rightFoot;
    bool humanoid;
};

Participation Participating(bool rootMotion, bool humanoid, const human::HumanPoseMask& mask)
{
    const bool root = humanoid && mask.Test(human::kMaskRoot);
    return {rootMotion || root,
            rootMotion,
            root,
            humanoid && human::HumanPoseMaskHasLeftFootGoal(mask),
            humanoid && human::HumanPoseMaskHasRightFootGoal(mask),
            humanoid};
}

// Calls visit(destination transform, source transform) for every participating transform.
template <class Visit>
void ForEachTransform(MotionOutput& destination, const MotionOutput& source, const Participation& parts, Visit visit)
{
    if (parts.body && parts.motionTransforms)
    {
        visit(destination.m_MotionX, source.m_MotionX);
        visit(destination.m_MotionStartX, source.m_MotionStartX);
        visit(destination.m_MotionStopX, source.m_MotionStopX);
    }
    if (parts.root)
    {
        visit(destination.m_PreviousRootX, source.m_PreviousRootX);
        visit(destination.m_TargetX, source.m_TargetX);
    }
    if (parts.leftFoot)
        visit(destination.m_LeftFootX, source.m_LeftFootX);
    if (parts.rightFoot)
        visit(destination.m_RightFootX, source.m_RightFootX);
}

void KeepFasterFeet(MotionOutput& destination, const MotionOutput& source)
{
    for (int i = 0; i < 4; ++i)
        destination.m_FeetSpeeds[i] = std::max(destination.m_FeetSpeeds[i], source.m_FeetSpeeds[i]);
}

float MotionLength3(const float4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

constexpr xform kIdentityX{};
} // namespace

void ResetMotionOutput(MotionOutput& output)
{
    output.m_DeltaTime = 0;
    output.m_Velocity = output.m_AngularVelocity = {0, 0, 0, 0};
    output.m_GravityWeight = output.m_PositionXZWeight = 0;
    output.m_MotionX = output.m_MotionStartX = output.m_MotionStopX = output.m_PreviousRootX = output.m_LeftFootX =
        output.m_RightFootX = output.m_TargetX = kIdentityX;
}

void ClearMotionOutputForAccumulation(MotionOutput& output)
{
    output.m_Velocity = output.m_AngularVelocity = {0, 0, 0, 0};
    const xform zero{{0, 0, 0, 0}, {0, 0, 0, 0}, kUnitScale};
    output.m_MotionX = output.m_MotionStartX = output.m_MotionStopX = output.m_PreviousRootX = output.m_LeftFootX =
        output.m_RightFootX = output.m_TargetX = zero;
    output.m_GravityWeight = output.m_PositionXZWeight = 0;
    std::fill(std::begin(output.m_FeetSpeeds), std::end(output.m_FeetSpeeds), 0.0f);
}

void CopyMotionOutput(MotionOutput& destination, const MotionOutput& source, bool rootMotion, bool humanoid,
                      const human::HumanPoseMask& mask)
{
    const Participation parts = Participating(rootMotion, humanoid, mask);
    if (parts.body)
    {
        destination.m_Velocity = source.m_Velocity;
        destination.m_AngularVelocity = source.m_AngularVelocity;
        destination.m_GravityWeight = source.m_GravityWeight;
    }
    ForEachTransform(destination, source, parts, [](xform& d, const xform& s) { d = s; });
    if (parts.humanoid)
    {
        destination.m_PositionXZWeight = source.m_PositionXZWeight;
        std::copy(std::begin(source.m_FeetSpeeds), std::end(source.m_FeetSpeeds), destination.m_FeetSpeeds);
    }
}

void AccumulateMotionOutput(MotionOutput& destination, const MotionOutput& source, bool rootMotion, bool humanoid,
                            const human::HumanPoseMask& mask, float weight)
{
    const Participation parts = Participating(rootMotion, humanoid, mask);
    if (parts.body)
    {
        destination.m_Velocity = destination.m_Velocity + source.m_Velocity * weight;
        destination.m_AngularVelocity = destination.m_AngularVelocity + source.m_AngularVelocity * weight;
        destination.m_GravityWeight += source.m_GravityWeight * weight;
    }
    ForEachTransform(destination, source, parts, [&](xform& d, const xform& s) { accumulateWeighted(d, s, weight); });
    if (parts.humanoid)
    {
        destination.m_PositionXZWeight += source.m_PositionXZWeight * weight;
        KeepFasterFeet(destination, source);
    }
}

void CompleteMotionOutput(MotionOutput& output, bool rootMotion, bool humanoid, const human::HumanPoseMask& mask,
                          float totalWeight)
{
    const Participation parts = Participating(rootMotion, humanoid, mask);
    if (parts.body && totalWeight > 0)
        output.m_GravityWeight /= totalWeight;
    const float missing = std::clamp(1.0f - totalWeight, 0.0f, 1.0f);
    ForEachTransform(output, output, parts, [&](xform& x, const xform&) { completeAccumulation(x, missing); });
    if (parts.humanoid && totalWeight > 0)
        output.m_PositionXZWeight /= totalWeight;
}

void BlendMotionOutputLayer(MotionOutput& destination, const MotionOutput& source, bool rootMotion, bool humanoid,
                            const human::HumanPoseMask& mask, float weight)
{
    if (weight >= 1)
    {
        CopyMotionOutput(destination, source, rootMotion, humanoid, mask);
        return;
    }
    const Participation parts = Participating(rootMotion, humanoid, mask);
    if (parts.body)
    {
        destination.m_Velocity = lerp(destination.m_Velocity, source.m_Velocity, weight);
        destination.m_AngularVelocity = lerp(destination.m_AngularVelocity, source.m_AngularVelocity, weight);
        destination.m_GravityWeight += (source.m_GravityWeight - destination.m_GravityWeight) * weight;
    }
    ForEachTransform(destination, source, parts, [&](xform& d, const xform& s) { blendToward(d, s, weight); });
    if (parts.humanoid)
    {
        destination.m_PositionXZWeight += (source.m_PositionXZWeight - destination.m_PositionXZWeight) * weight;
        KeepFasterFeet(destination, source);
    }
}

float4 DeltaPosition(const MotionOutput& output)
{
    return output.m_Velocity * output.m_DeltaTime;
}

float4 DeltaRotation(const MotionOutput& output)
{
    const float4 v = output.m_AngularVelocity * output.m_DeltaTime;
    const float angle = MotionLength3(v);
    if (angle == 0)
        return kIdentityQuaternion;
    const float halfTurns = angle * 0.5f / 6.2831855f;
    const float sine = sineOfTurns(halfTurns) / angle;
    return {v.x * sine, v.y * sine, v.z * sine, cosineOfTurns(halfTurns)};
}

xform DeltaTransform(const MotionOutput& output)
{
    return {DeltaPosition(output), DeltaRotation(output), kUnitScale};
}

void SetVelocityFromDelta(MotionOutput& output, const float4& translation)
{
    output.m_Velocity = output.m_DeltaTime != 0 ? translation * (1.0f / output.m_DeltaTime) : float4{0, 0, 0, 0};
}

void SetAngularVelocityFromDelta(MotionOutput& output, const float4& rotation)
{
    // q and -q are one rotation: the one with w not below 0 turns by at most half a turn.
    const float4 q = normalizeSafe(rotation.w < 0 ? rotation * -1.0f : rotation);
    const float s = std::min(MotionLength3(q), 1.0f);
    if (s == 0 || output.m_DeltaTime == 0)
    {
        output.m_AngularVelocity = {0, 0, 0, 0};
        return;
    }
    const float perSecond = 2.0f * arcSine(s) / (s * output.m_DeltaTime);
    output.m_AngularVelocity = {q.x * perSecond, q.y * perSecond, q.z * perSecond, 0};
}

void SetVelocitiesFromDelta(MotionOutput& output, const xform& delta)
{
    SetVelocityFromDelta(output, delta.t);
    SetAngularVelocityFromDelta(output, delta.q);
}

xform MotionDeltaAcrossLoops(const xform& current, const xform& previous, const xform& start, const xform& stop,
                             int32_t boundaries)
{
    if (boundaries <= 0)
        return xformInvMul(previous, current);
    // From the previous sample to the stop, the whole cycles between, then from the start on.
    const xform toStop = xformInvMul(previous, stop);
    const xform fromStart = xformInvMul(start, current);
    const xform cycles = XformPower(xformInvMul(start, stop), boundaries - 1);
    xform delta = xformMul(xformMul(toStop, cycles), fromStart);
    delta.s = kUnitScale;
    return delta;
}

xform XformPower(const xform& x, int32_t count)
{
    // By squaring, so a step across very many loops stays a few products.
    xform result;
    xform square = x;
    for (uint32_t n = count > 0 ? uint32_t(count) : 0; n > 0; n >>= 1)
    {
        if (n & 1)
            result = xformMul(result, square);
        if (n > 1)
            square = xformMul(square, square);
    }
    return result;
}
} // namespace pelvaro::animation
