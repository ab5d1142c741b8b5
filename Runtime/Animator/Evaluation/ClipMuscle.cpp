/*
 * Turns sampled curve values into a human pose seen from the clip's motion transform, together
 * with the step, target and foot speeds of the same evaluation. Start, stop, previous, current and
 * target transforms are first gathered in clip space, then given the root options, and only then
 * are roots and steps measured against them. Loop blending corrects those relative transforms, and
 * mirroring comes after all of it. The output is read as well as written: on entry it must hold
 * the transforms sampled at the previous time.
 */
#include "Runtime/Animator/Evaluation/ClipMuscle.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Runtime/Animator/Evaluation/HumanPose.h"
#include "Runtime/Animator/Evaluation/VectorMath.h"

namespace pelvaro::animation
{
using namespace math;

namespace
{
// A zero scale has no reciprocal; it is taken as unit rather than spreading infinities.
float4 ReciprocalScale(const float4& s)
{
    const auto reciprocal = [](float v) { return v != 0 ? 1.0f / v : 1.0f; };
    return {reciprocal(s.x), reciprocal(s.y), reciprocal(s.z), reciprocal(s.w)};
}

xform Inverse(const xform& x)
{
    xform inverse;
    inverse.s = ReciprocalScale(x.s);
    inverse.q = qconj(x.q);
    // Undoes PointAt in reverse, moving back before unscaling: scale 2 with translation 4 and no
    // turn inverts to scale 0.5 and translation -2.
    inverse.t = inverse.s * quatMulVec(inverse.q, x.t * -1.0f);
    return inverse;
}

float4 PointAt(const xform& x, const float4& point)
{
    return x.t + quatMulVec(x.q, x.s * point);
}

// Position times the weight, rotation scaled by it.
xform Weighted(const xform& x, float weight)
{
    return {x.t * weight, qweighted(x.q, weight), kUnitScale};
}

xform WithHeading(const xform& x)
{
    return {x.t, HeadingRotation(x.q), x.s};
}

float Length3(const float4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// A foot's change over the step seen from its previous transform: speed, then angular speed.
std::pair<float, float> FootSpeeds(const xform& previous, const xform& delta, const float4& position,
                                   const float4& rotation, float deltaTime)
{
    const float4 conjugate = qconj(previous.q);
    // The delta carries the current position into the previous motion's space, where the two can
    // be subtracted. A foot resting at the same place while the motion moves 0.04 in 1/30 s
    // therefore has speed 1.2.
    const float4 moved = quatMulVec(conjugate, PointAt(delta, position) - previous.t) * ReciprocalScale(previous.s);
    const float4 turned = qmul(conjugate, qmul(delta.q, rotation));
    const float w = turned.w != 0 ? turned.w : 0.000001f;
    const float4 angles{2 * std::atan(turned.x / w), 2 * std::atan(turned.y / w), 2 * std::atan(turned.z / w), 0};
    // The caller must keep a zero deltaTime out.
    return {Length3(moved) / deltaTime, Length3(angles) / deltaTime};
}
} // namespace

void EvaluateClipMuscle(const ClipMuscleConstant& constant, const ClipMuscleInput& input, const ClipOutput& values,
                        MotionOutput& output, human::HumanPose& pose, ClipMemory& memory)
{
    const bool loop = constant.m_LoopTime;
    const float cycleOffset = constant.m_CycleOffset + input.cycleOffset;
    const bool negative = input.normalizedTime < 0;
    // The caller sampled values at this same time; other arguments here would pair the pose with a
    // motion from another moment.
    const ClipTime current = ComputeClipTime(loop, negative, input.normalizedTime, constant.m_StartTime,
                                             constant.m_StopTime, cycleOffset, input.speed);
    // Takes the sign flag of the current time, not its own, so both ends of the step are wrapped
    // by the same rule.
    const ClipTime previous = ComputeClipTime(loop, negative, input.previousNormalizedTime, constant.m_StartTime,
                                              constant.m_StopTime, cycleOffset, input.speed);
    // The clip's own mirror and the requested one cancel when both are set.
    const bool mirror = constant.m_Mirror != input.mirror;
    const human::HumanPose& deltaPose = constant.m_DeltaPose;

    // Where the root ends a cycle: the start with the cycle's root change taken away.
    const xform stopRoot = xformMul(constant.m_StartX, Inverse(deltaPose.m_RootX));

    // Copies of the previous state: the foot fields of output are overwritten further down with
    // feet seen from the motion, while here they are still relative to the previous root.
    const xform previousRoot = output.m_PreviousRootX;
    xform previousLeftFoot = output.m_LeftFootX;
    xform previousRightFoot = output.m_RightFootX;

    HumanPoseFromCurveValues(constant, values, pose);

    const bool motionCurves = HasMotionCurves(constant);
    xform start, stop, previousMotion, currentMotion;
    // Motion curves give the motion directly and skip the root options. Otherwise it is derived
    // from the root by keeping position and heading.
    if (motionCurves)
    {
        start = MotionStartX(constant);
        stop = MotionStopX(constant);
        previousMotion = output.m_PreviousMotionX;
        currentMotion = SampleMotionX(constant, memory, current.time);
    }
    else
    {
        start = WithHeading(constant.m_StartX);
        stop = WithHeading(stopRoot);
        previousMotion = WithHeading(previousRoot);
        currentMotion = WithHeading(pose.m_RootX);
    }

    // The target: at exactly 1 the stop, else sampled at its own normalized time.
    const int32_t targetIndex = std::clamp(input.targetIndex, 0, 2 + human::kGoalCount - 1);
    // Mirrored, a goal target is read from the other side's goal.
    const int32_t targetGoal = targetIndex >= 2 ? (targetIndex - 2) ^ (mirror ? 1 : 0) : -1;
    const bool targetAtStop = input.targetTime == 1.0f;
    // The stop closes the current cycle: the target is not moved on by cycles.
    ClipTime target = current;
    // As a copy of current the target keeps its cycle count, and the time of 1 gives it the full
    // loop correction.
    target.normalizedTime = 1;
    xform targetRoot, targetMotion, targetLeftFoot, targetRightFoot, targetGoalX;
    if (targetAtStop)
    {
        target.time = constant.m_StopTime;
        targetRoot = stopRoot;
        targetMotion = stop;
    }
    else
    {
        // Unlike the previous time, the target brings its own sign, as it may lie on the other
        // side of zero.
        target = ComputeClipTime(loop, input.targetTime < 0, input.targetTime, constant.m_StartTime,
                                 constant.m_StopTime, cycleOffset, input.speed);
        targetRoot = SampleRootX(constant, memory, target.time);
        // The target's feet only serve the height from feet.
        if (!motionCurves && constant.m_HeightFromFeet)
        {
            targetLeftFoot = SampleGoalX(constant, memory, 0, target.time);
            targetRightFoot = SampleGoalX(constant, memory, 1, target.time);
        }
        targetMotion = motionCurves ? SampleMotionX(constant, memory, target.time) : WithHeading(targetRoot);
    }
    // A mirrored target 3 reads goal 1 ^ 1 = 0 here; MirrorGoalX changes its side near the end.
    if (targetGoal >= 0)
        targetGoalX = SampleGoalX(constant, memory, targetGoal, target.time);

    if (!motionCurves)
    {
        if (constant.m_HeightFromFeet)
        {
            const auto lowest = [](xform& x, const float4& left, const float4& right) {
                // The transform's own height counts too, so a foot can only lower it: a root at 1
                // with feet at 0.05 and 0.1 gives 0.05.
                x.t.y = std::min({x.t.y, left.y, right.y});
            };
            // The foot at the stop is found as stopRoot is: the start transform with the cycle's
            // change taken away, then placed by the stop root.
            const float4 stopLeft =
                PointAt(stopRoot, xformMul(constant.m_LeftFootStartX, Inverse(deltaPose.m_GoalArray[0].m_X)).t);
            const float4 stopRight =
                PointAt(stopRoot, xformMul(constant.m_RightFootStartX, Inverse(deltaPose.m_GoalArray[1].m_X)).t);
            lowest(start, PointAt(constant.m_StartX, constant.m_LeftFootStartX.t),
                   PointAt(constant.m_StartX, constant.m_RightFootStartX.t));
            lowest(stop, stopLeft, stopRight);
            lowest(previousMotion, PointAt(previousRoot, previousLeftFoot.t),
                   PointAt(previousRoot, previousRightFoot.t));
            // The goals are still relative to the root at this point; this has to run before they
            // are re-based on the motion.
            lowest(currentMotion, PointAt(pose.m_RootX, pose.m_GoalArray[0].m_X.t),
                   PointAt(pose.m_RootX, pose.m_GoalArray[1].m_X.t));
            // The target keeps to the higher foot: it is a place to stand, not a step.
            const float4 left = targetAtStop ? stopLeft : PointAt(targetRoot, targetLeftFoot.t);
            const float4 right = targetAtStop ? stopRight : PointAt(targetRoot, targetRightFoot.t);
            targetMotion.t.y = std::min(targetMotion.t.y, std::max(left.y, right.y));
        }
        // These go through the options with start, after the feet have set their heights and
        // before anything is measured between them. A step from an adjusted to an unadjusted
        // transform would show the adjustment as movement.
        xform* moved[] = {&stop, &previousMotion, &currentMotion, &targetMotion};
        ApplyRootOptions(constant, start, moved);
        output.m_PositionXZWeight = constant.m_LoopBlendPositionXZ ? 0.0f : 1.0f;
    }

    // Splits each root into motion and remainder: a root at (0.6, 1, 0) over an unturned motion at
    // (0.6, 0, 0) leaves (0, 1, 0). What the options keep out of the motion thus stays visible in
    // the pose.
    xform rootFromMotion = xformInvMul(currentMotion, pose.m_RootX);
    xform previousRootFromMotion = xformInvMul(previousMotion, previousRoot);
    xform targetRootFromMotion = xformInvMul(targetMotion, targetRoot);

    if (loop && constant.m_LoopBlend)
    {
        // The pose plus the cycle's change scaled by the time: the weighted add, in place.
        const human::HumanPoseMask wholePose = human::FullHumanPoseMask();
        // rootFromMotion was taken before this add, and pose.m_RootX is replaced from it below, so
        // the root gets its loop correction only from the code that follows.
        HumanPoseAddMasked(pose, deltaPose, wholePose, current.normalizedTime);

        // What the root misses between the cycle's end and its start, seen from the motion,
        // spread over the cycle.
        const xform fromStart = xformInvMul(start, constant.m_StartX);
        const xform fromStop = xformInvMul(stop, stopRoot);
        const float4 stopConjugate = qconj(fromStop.q);
        // Expressed in the stop's own frame, because correct turns it by the rotation of the
        // transform it is added to. At weight 1 the stop lands exactly on the start's translation,
        // at 0 nothing changes; a gap of 0.2 adds 0.1 halfway.
        const float4 missingT = quatMulVec(stopConjugate, fromStart.t - fromStop.t);
        const float4 missingQ = normalizeSafe(qmul(stopConjugate, fromStart.q));
        const auto correct = [&](xform& x, float weight) {
            x.t = x.t + quatMulVec(x.q, missingT * weight);
            x.q = normalizeSafe(qmul(x.q, qweighted(missingQ, weight)));
        };
        correct(rootFromMotion, current.normalizedTime);
        correct(previousRootFromMotion, previous.normalizedTime);
        correct(targetRootFromMotion, target.normalizedTime);

        // The previous feet take the weight of the previous time, not the current one; otherwise
        // the correction itself would count as foot movement.
        previousLeftFoot = xformMul(previousLeftFoot, Weighted(deltaPose.m_GoalArray[0].m_X, previous.normalizedTime));
        previousRightFoot =
            xformMul(previousRightFoot, Weighted(deltaPose.m_GoalArray[1].m_X, previous.normalizedTime));
        if (targetGoal >= 0)
            targetGoalX = xformMul(targetGoalX, Weighted(deltaPose.m_GoalArray[targetGoal].m_X, target.normalizedTime));

        // A target whole cycles ahead lies that many cycle moves on.
        const int64_t cyclesAhead = int64_t(target.cycles) - int64_t(current.cycles);
        // A target at 3.5 seen from 0.5 is three cycles on, so a cycle move of 1.2 adds 3.6.
        // Targets in the same or an earlier cycle stay where they were sampled.
        if (cyclesAhead >= 1)
            targetMotion = xformMul(targetMotion, XformPower(xformInvMul(start, stop),
                                                             int32_t(std::min<int64_t>(cyclesAhead, INT32_MAX))));
    }

    // Must come before the loop, which uses the new root to carry the goals from root space into
    // motion space.
    pose.m_RootX = {rootFromMotion.t, rootFromMotion.q, kUnitScale};
    for (human::HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_X.t = PointAt(pose.m_RootX, goal.m_X.t);
        goal.m_X.q = normalizeSafe(qmul(rootFromMotion.q, goal.m_X.q));
    }
    const auto onMotion = [&](const xform& foot) {
        const xform moved = xformMul(previousRootFromMotion, foot);
        return xform{moved.t, moved.q, foot.s};
    };
    // From here on these hold the previous feet seen from the previous motion, the form FootSpeeds
    // compares with the re-based goals.
    output.m_LeftFootX = onMotion(previousLeftFoot);
    output.m_RightFootX = onMotion(previousRightFoot);

    // The cycle difference lets a step cross the loop seam: from 1.1 back to 0.9 it runs through
    // start and stop, 0.2 of the clip, instead of the 0.8 between the two samples.
    xform delta = ReduceClipDelta(
        constant,
        ClipStepDelta(constant, input, int64_t(current.cycles) - int64_t(previous.cycles), currentMotion,
                      previousMotion, start, stop),
        !motionCurves);

    // Complete for target index 0; the root and goal parts are appended after mirroring.
    output.m_TargetX = xformInvMul(currentMotion, targetMotion);

    if (mirror)
    {
        HumanPoseMirror(pose);
        delta.t.x = -delta.t.x;
        delta.q = delta.q * human::kMirrorRotation;
        // The left foot is saved because the next line overwrites it with the mirrored right one.
        const xform left = output.m_LeftFootX;
        output.m_LeftFootX = human::MirrorGoalX(output.m_RightFootX, 0);
        output.m_RightFootX = human::MirrorGoalX(left, 1);
        output.m_TargetX.t.x = -output.m_TargetX.t.x;
        output.m_TargetX.q = output.m_TargetX.q * human::kMirrorRotation;
        if (targetIndex >= 1)
        {
            targetRootFromMotion.t.x = -targetRootFromMotion.t.x;
            targetRootFromMotion.q = targetRootFromMotion.q * human::kMirrorRotation;
        }
        if (targetGoal >= 0)
            targetGoalX = human::MirrorGoalX(targetGoalX, targetGoal);
    }

    // Chains motion to root to goal, each factor already mirrored on its own. Index 1 stops at the
    // root, 2 and above take both products, in this order.
    if (targetIndex >= 1)
        output.m_TargetX = xformMul(output.m_TargetX, targetRootFromMotion);
    if (targetIndex >= 2)
        output.m_TargetX = xformMul(output.m_TargetX, targetGoalX);

    output.m_MotionX = currentMotion;
    // Set before the velocities, since SetVelocitiesFromDelta gets no time other than the one in
    // output.
    output.m_DeltaTime = ClipStepDeltaTime(constant, input);
    SetVelocitiesFromDelta(output, delta);

    // Order: left speed, left angular speed, then the same for the right. A step without time
    // keeps the zeros instead of dividing by zero.
    std::fill_n(output.m_FeetSpeeds, 4, 0.0f);
    if (output.m_DeltaTime != 0)
    {
        std::tie(output.m_FeetSpeeds[0], output.m_FeetSpeeds[1]) =
            FootSpeeds(output.m_LeftFootX, delta, pose.m_GoalArray[0].m_X.t, pose.m_GoalArray[0].m_X.q,
                       output.m_DeltaTime);
        std::tie(output.m_FeetSpeeds[2], output.m_FeetSpeeds[3]) =
            FootSpeeds(output.m_RightFootX, delta, pose.m_GoalArray[1].m_X.t, pose.m_GoalArray[1].m_X.q,
                       output.m_DeltaTime);
    }
}
} // namespace pelvaro::animation
