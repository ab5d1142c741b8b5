/*
 * Turns a clip's curves into transforms, human poses and the root motion of a step. Normalised
 * time is first mapped to clip time and a count of cycles; transforms are then read through the
 * constant's index array, which maps a fixed layout of entries to curve indices. One set of
 * templates serves sampled curves, evaluated outputs and stored start, stop or reference values,
 * because the source is passed in as a reader that also receives the value for an absent curve.
 * Root motion samples the previous and current times, applies the root options if the motion
 * curves are absent, and reduces the difference to a delta for the velocities.
 */
#include "Runtime/Animator/Evaluation/ClipTime.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animator/Evaluation/HumanoidCurveTable.h"
#include "Runtime/Animator/Evaluation/VectorMath.h"

namespace pelvaro::animation
{
using namespace math;

namespace
{
// Where each part's curves begin in the index array (the humanoid curve table's order).
constexpr int32_t kMotionCurves = 0;
constexpr int32_t kRootCurves = 7;
constexpr int32_t kGoalCurves = 14;
constexpr int32_t kCurvesPerTransform = 7;
constexpr int32_t kMuscleCurves = 42;
constexpr int32_t kLeftHandCurves = kMuscleCurves + human::kMuscleCount;
constexpr int32_t kRightHandCurves = kLeftHandCurves + human::kHandMuscleCount;
constexpr int32_t kTDoFCurves = kRightHandCurves + human::kHandMuscleCount;
// Fails to compile when the goals, seven curves each from entry 14, do not end exactly where the
// muscles begin at 42. The next check does the same for the end of the table, with three curves
// for each of the last entries.
static_assert(kGoalCurves + human::kGoalCount * kCurvesPerTransform == kMuscleCurves);
static_assert(kTDoFCurves + human::kTDoFCount * 3 == kHumanoidCurveCount);

// Reads the curve the index array names at that entry, or the absent value. Read(curve, absent)
// answers for a curve index that is not -1.
template <class Read>
float CurveAt(const ClipMuscleConstant& constant, int32_t entry, float absent, Read& read)
{
    // An entry below zero means the clip has no such curve. The test comes before the cast, which
    // would turn -1 into a huge index.
    const int32_t curve = constant.m_IndexArray[entry];
    return curve < 0 ? absent : read(uint32_t(curve), absent);
}

// Translation from the first three curves, rotation from the next four (normalised), unit scale.
template <class Read>
xform TransformFromCurves(const ClipMuscleConstant& constant, int32_t first, Read read)
{
    xform x;
    x.t = {CurveAt(constant, first, 0, read), CurveAt(constant, first + 1, 0, read),
           CurveAt(constant, first + 2, 0, read), 0};
    // The absent value of w is 1, so a clip without rotation curves gives the identity (0, 0, 0,
    // 1) and not a zero quaternion.
    x.q = normalizeSafe({CurveAt(constant, first + 3, 0, read), CurveAt(constant, first + 4, 0, read),
                         CurveAt(constant, first + 5, 0, read), CurveAt(constant, first + 6, 1, read)});
    return x;
}

// The reader holds the memory by reference and moves its key cache, so it must not outlive the
// memory. Since the time is fixed, the curves read through it walk the stream at most once. An
// index past the clip's curves gives the absent value here, because the sampling call would give
// 0, which is wrong for w.
auto SampledAt(const ClipMuscleConstant& constant, ClipMemory& memory, float time)
{
    const Clip* clip = constant.m_Clip.Get();
    return [clip, &memory, time](uint32_t curve, float absent) {
        return clip && curve < clip->GetCurveCount() ? EvaluateClipCurve(*clip, time, memory, curve) : absent;
    };
}

// The curves' start (or stop) values.
auto DeltaValues(const ClipMuscleConstant& constant, bool stop)
{
    // Without a delta array the count becomes 0, so each curve reads as absent and the pointer is
    // never followed.
    const ValueDelta* deltas = constant.m_ValueArrayDelta.Get();
    const uint32_t count = deltas ? constant.m_ValueArrayDeltaCount : 0;
    return [deltas, count, stop](uint32_t curve, float absent) {
        return curve < count ? (stop ? deltas[curve].m_Stop : deltas[curve].m_Start) : absent;
    };
}

// Fills the pose from entry 7 on; the motion curves before it are not part of a pose. A missing
// muscle or translation curve writes 0, so values the pose held in these fields do not survive.
template <class Read>
void HumanPoseFromCurves(const ClipMuscleConstant& constant, human::HumanPose& pose, Read read)
{
    pose.m_RootX = TransformFromCurves(constant, kRootCurves, read);
    for (int32_t g = 0; g < human::kGoalCount; ++g)
        pose.m_GoalArray[g].m_X = TransformFromCurves(constant, kGoalCurves + g * kCurvesPerTransform, read);
    for (int32_t i = 0; i < human::kMuscleCount; ++i)
        pose.m_DoFArray[i] = CurveAt(constant, kMuscleCurves + i, 0, read);
    for (int32_t i = 0; i < human::kHandMuscleCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = CurveAt(constant, kLeftHandCurves + i, 0, read);
        pose.m_RightHandPose.m_DoFArray[i] = CurveAt(constant, kRightHandCurves + i, 0, read);
    }
    for (int32_t k = 0; k < human::kTDoFCount; ++k)
        pose.m_TDoFArray[k] = {CurveAt(constant, kTDoFCurves + 3 * k, 0, read),
                               CurveAt(constant, kTDoFCurves + 3 * k + 1, 0, read),
                               CurveAt(constant, kTDoFCurves + 3 * k + 2, 0, read), 0};
}

// One present curve of the seven is enough; the others then read as their absent values.
bool AnyCurve(const ClipMuscleConstant& constant, int32_t first)
{
    return std::any_of(constant.m_IndexArray + first, constant.m_IndexArray + first + kCurvesPerTransform,
                       [](int32_t curve) { return curve != -1; });
}
} // namespace

// Keeps only the turn about the vertical axis. The arc that carries the up axis to where q puts it
// is the tilt, and taking it off from the left leaves the heading. For a quarter turn about x the
// arc equals q and the result is the identity.
float4 HeadingRotation(const float4& q)
{
    const float4 up{0, 1, 0, 0};
    const float4 turnedUp = quatMulVec(q, up);
    // The cross product with 1 + cosine as w is the arc's quaternion before normalising. Both
    // parts vanish as the cosine nears -1, which is why that case needs an axis of its own.
    const float cosine = dot4(up, turnedUp);
    // Upside down: the arc is half a turn about x.
    const float4 arc = cosine < -0.999999f ? float4{1, 0, 0, 0} : normalizeSafe(cross(up, turnedUp) + float4{0, 0, 0, 1 + cosine});
    return normalizeSafe(qmul(qconj(arc), q));
}

namespace
{
// The rotation about the vertical axis by the angle in degrees, wrapped to [-180, 180].
float4 TurnAboutVertical(float degrees)
{
    // A quaternion takes half the angle, hence the division by 360: 450 degrees wraps to 90 and
    // gives pi / 4. The clamp stops just short of pi / 2, so w stays above zero even at 180
    // degrees.
    const float half = std::clamp(std::remainder(degrees, 360.0f) * float(M_PI) / 360.0f, -1.5707954f, 1.5707954f);
    return {0, std::sin(half), 0, std::cos(half)};
}
} // namespace

ClipTime ComputeClipTime(bool loop, bool negative, float normalizedTime, float start, float stop, float cycleOffset,
                         float speed)
{
    // Worked example, looping from 1 to 3: time 2.25 with offset 0.5 is 2.75, so 2 cycles and a
    // fraction of 0.75, which gives clip time 1 + 2 * 0.75 = 2.5. With a negative speed the
    // fraction becomes 0.25 and the time 1.5.
    const float offsetTime = normalizedTime + cycleOffset;
    const float whole = std::trunc(offsetTime);
    ClipTime result;
    // The limits are the largest floats inside the int32 range, so the cast cannot overflow; an
    // infinite or NaN time counts as 0 cycles.
    result.cycles = std::isfinite(whole) ? int32_t(std::clamp(whole, -2147483520.0f, 2147483520.0f)) : 0;
    if (!loop)
        result.normalizedTime = std::clamp(normalizedTime, 0.0f, 1.0f);
    else
        result.normalizedTime = (offsetTime - whole) + (negative ? 1.0f : 0.0f);
    // The sign bit is tested, so a speed of -0 also mirrors the time.
    if (std::signbit(speed))
        result.normalizedTime = 1.0f - result.normalizedTime;
    result.duration = stop - start;
    result.time = start + result.duration * result.normalizedTime;
    return result;
}

xform SampleMotionX(const ClipMuscleConstant& constant, ClipMemory& memory, float time)
{
    return TransformFromCurves(constant, kMotionCurves, SampledAt(constant, memory, time));
}

xform SampleRootX(const ClipMuscleConstant& constant, ClipMemory& memory, float time)
{
    return TransformFromCurves(constant, kRootCurves, SampledAt(constant, memory, time));
}

xform SampleGoalX(const ClipMuscleConstant& constant, ClipMemory& memory, int32_t goal, float time)
{
    // A goal outside the range would read the entries of another part, so it gives a default
    // transform.
    if (goal < 0 || goal >= human::kGoalCount)
        return xform();
    return TransformFromCurves(constant, kGoalCurves + goal * kCurvesPerTransform, SampledAt(constant, memory, time));
}

// Start and stop transforms come from the stored delta values, so they need no memory and leave
// the stream's place alone.
xform MotionStartX(const ClipMuscleConstant& constant)
{
    return TransformFromCurves(constant, kMotionCurves, DeltaValues(constant, false));
}

xform MotionStopX(const ClipMuscleConstant& constant)
{
    return TransformFromCurves(constant, kMotionCurves, DeltaValues(constant, true));
}

xform RootStartX(const ClipMuscleConstant& constant)
{
    return TransformFromCurves(constant, kRootCurves, DeltaValues(constant, false));
}

xform RootStopX(const ClipMuscleConstant& constant)
{
    return TransformFromCurves(constant, kRootCurves, DeltaValues(constant, true));
}

bool HasMotionCurves(const ClipMuscleConstant& constant)
{
    return AnyCurve(constant, kMotionCurves);
}

bool HasRootCurves(const ClipMuscleConstant& constant)
{
    return AnyCurve(constant, kRootCurves);
}

void HumanPoseFromCurveValues(const ClipMuscleConstant& constant, const ClipOutput& values, human::HumanPose& pose)
{
    // Curves that the output does not hold read as absent, so a rotation's w falls back to 1.
    HumanPoseFromCurves(constant, pose, [&values](uint32_t curve, float absent) {
        return curve < values.m_Count ? values.m_Values[curve] : absent;
    });
}

void HumanPoseFromStartValues(const ClipMuscleConstant& constant, human::HumanPose& pose)
{
    HumanPoseFromCurves(constant, pose, DeltaValues(constant, false));
}

void HumanPoseFromReferenceValues(const ClipMuscleConstant& constant, human::HumanPose& pose)
{
    const float* reference = constant.m_ValueArrayReferencePose.Get();
    const uint32_t count = reference ? constant.m_ValueArrayReferencePoseCount : 0;
    const auto start = DeltaValues(constant, false);
    HumanPoseFromCurves(constant, pose, [&](uint32_t curve, float absent) {
        // The choice is made for each curve: the reference value if stored, else the start value,
        // else the absent one. With three reference values, curve 4 takes its start value.
        return curve < count ? reference[curve] : start(curve, absent);
    });
}

void SampleHumanClipTransforms(const ClipMuscleConstant& constant, const ClipEvaluationInput& input,
                               MotionOutput& output, ClipMemory& memory)
{
    // The sign comes from the current time, although the previous one is converted, so both ends
    // of a step wrap the same way.
    const ClipTime previous =
        ComputeClipTime(constant.m_LoopTime, input.normalizedTime < 0, input.previousNormalizedTime,
                        constant.m_StartTime, constant.m_StopTime, constant.m_CycleOffset + input.cycleOffset,
                        input.speed);
    output.m_PreviousMotionX = SampleMotionX(constant, memory, previous.time);
    output.m_PreviousRootX = SampleRootX(constant, memory, previous.time);
    output.m_LeftFootX = SampleGoalX(constant, memory, 0, previous.time);
    output.m_RightFootX = SampleGoalX(constant, memory, 1, previous.time);
}

void ComputeGenericRootMotion(const ClipMuscleConstant& constant, const ClipEvaluationInput& input,
                              MotionOutput& output, ClipMemory& memory)
{
    // Cleared first, so a clip with neither motion nor root curves reports no movement. The early
    // return leaves the output's other fields as they were.
    output.m_Velocity = output.m_AngularVelocity = {0, 0, 0, 0};
    output.m_MotionX = xform();
    const bool motionCurves = HasMotionCurves(constant);
    const bool rootCurves = HasRootCurves(constant);
    if (!motionCurves && !rootCurves)
        return;
    const bool negative = input.normalizedTime < 0;
    const float cycleOffset = constant.m_CycleOffset + input.cycleOffset;
    const ClipTime previous = ComputeClipTime(constant.m_LoopTime, negative, input.previousNormalizedTime,
                                              constant.m_StartTime, constant.m_StopTime, cycleOffset, input.speed);
    const ClipTime current = ComputeClipTime(constant.m_LoopTime, negative, input.normalizedTime, constant.m_StartTime,
                                             constant.m_StopTime, cycleOffset, input.speed);
    xform start, stop, from, to;
    // Motion curves take precedence; root curves serve only when there are none, and only they go
    // through the root options and the reduction.
    const bool fromRoot = !motionCurves;
    if (motionCurves)
    {
        start = MotionStartX(constant);
        stop = MotionStopX(constant);
        // The previous time is sampled before the current one. In forward play within a cycle the
        // key stream then only moves ahead; the other order would restart it from the beginning.
        from = SampleMotionX(constant, memory, previous.time);
        to = SampleMotionX(constant, memory, current.time);
    }
    else
    {
        start = RootStartX(constant);
        stop = RootStopX(constant);
        from = SampleRootX(constant, memory, previous.time);
        to = SampleRootX(constant, memory, current.time);
        // The start is left out of this list because it is passed separately and the others are
        // aligned to it.
        xform* moved[] = {&stop, &from, &to};
        // The tilt has to go before the options are applied, since they build their turn from the
        // start's rotation.
        for (xform* x : {&start, &stop, &from, &to})
            x->q = HeadingRotation(x->q);
        ApplyRootOptions(constant, start, moved);
    }
    output.m_MotionX = to;
    output.m_MotionStartX = start;
    output.m_MotionStopX = stop;

    // Each count can lie near an int32 limit, so the difference is taken in 64 bits.
    const int64_t crossed = int64_t(current.cycles) - int64_t(previous.cycles);
    const xform delta = ReduceClipDelta(constant, ClipStepDelta(constant, input, crossed, to, from, start, stop), fromRoot);
    // Stored before the velocities are set, as that call receives no time argument.
    output.m_DeltaTime = ClipStepDeltaTime(constant, input);
    SetVelocitiesFromDelta(output, delta);
}

// Shifts and turns the start and the other transforms alike, then pins the blended parts of the
// others to the start. The order matters: the offsets need the start as it was, the pinning needs
// it as changed. With level 0.5, a start height of 2 and m_KeepOriginalPositionY set, the offset
// is -1.5 and the start ends at 0.5. The turn changes rotations only; positions are not rotated by
// it.
void ApplyRootOptions(const ClipMuscleConstant& constant, xform& start, std::span<xform* const> moved)
{
    float4 offsetTurn = TurnAboutVertical(constant.m_OrientationOffsetY);
    if (constant.m_KeepOriginalOrientation)
        offsetTurn = qmul(offsetTurn, qconj(start.q));
    float4 offset{0, constant.m_Level, 0, 0};
    if (constant.m_KeepOriginalPositionY)
        offset.y -= start.t.y;
    if (constant.m_KeepOriginalPositionXZ)
    {
        offset.x = -start.t.x;
        offset.z = -start.t.z;
    }
    start.t = start.t + offset;
    start.q = normalizeSafe(qmul(offsetTurn, start.q));
    for (xform* x : moved)
    {
        x->t = x->t + offset;
        x->q = normalizeSafe(qmul(offsetTurn, x->q));
        // A pinned part is equal in all the transforms, so it adds nothing to the difference
        // between two of them.
        if (constant.m_LoopBlendOrientation)
            x->q = start.q;
        if (constant.m_LoopBlendPositionY)
            x->t.y = start.t.y;
        if (constant.m_LoopBlendPositionXZ)
        {
            x->t.x = start.t.x;
            x->t.z = start.t.z;
        }
    }
}

xform ClipStepDelta(const ClipMuscleConstant& constant, const ClipEvaluationInput& input, int64_t cyclesCrossed,
                    const xform& current, const xform& previous, xform start, xform stop)
{
    if (constant.m_LoopTime)
    {
        // Played backwards, a boundary leads from the start to the stop.
        if ((cyclesCrossed < 0) != std::signbit(input.speed))
            std::swap(start, stop);
        // The count passed on has no sign, because the swap above has already set the direction;
        // it is capped to fit int32.
        return MotionDeltaAcrossLoops(current, previous, start, stop,
                                      int32_t(std::min<int64_t>(std::abs(cyclesCrossed), INT32_MAX)));
    }
    if (input.normalizedTime == input.previousNormalizedTime)
        return xform();
    // The movement is expressed in the previous transform's space. Without looping no boundary is
    // crossed, so start and stop play no part.
    return xformInvMul(previous, current);
}

xform ReduceClipDelta(const ClipMuscleConstant& constant, xform delta, bool fromRoot)
{
    // The rotation as its vector part over w, reduced for root curves to a turn about the vertical
    // axis and to what the loop blends leave.
    const float w = delta.q.w != 0 ? delta.q.w : 0.000001f;
    // Dividing by w gives q and -q the same result: (0, 0.6, 0, -0.8) becomes (0, -0.75, 0, 1),
    // which normalises to (0, -0.6, 0, 0.8), the same rotation with a positive w.
    float4 rotation{delta.q.x / w, delta.q.y / w, delta.q.z / w, 1};
    if (fromRoot)
    {
        rotation.x = rotation.z = 0;
        if (constant.m_LoopBlendPositionY)
            delta.t.y = 0;
        if (constant.m_LoopBlendPositionXZ)
            delta.t.x = delta.t.z = 0;
        if (constant.m_LoopBlendOrientation)
            rotation.x = rotation.y = rotation.z = 0;
    }
    // With all three vector parts cleared, the remaining w of 1 gives the identity.
    delta.q = normalizeSafe(rotation);
    return delta;
}

// Uses the unwrapped times, so cycles passed in the step count in full. From 0.25 to 0.75 in a
// clip of 2 seconds at speed 2 it is 0.5 * 2 / 2 = 0.5 seconds. A speed of 0 gives 0 instead of a
// division by zero, and time running backwards gives a negative result.
float ClipStepDeltaTime(const ClipMuscleConstant& constant, const ClipEvaluationInput& input)
{
    const float speed = std::fabs(input.speed);
    return speed > 0 ? (input.normalizedTime - input.previousNormalizedTime) *
                           (constant.m_StopTime - constant.m_StartTime) / speed
                     : 0.0f;
}
} // namespace pelvaro::animation
