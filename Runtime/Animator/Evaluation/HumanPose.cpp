/*
 * Applies a handful of element-wise operations to whole poses, by walking two poses in step and
 * handing a small lambda the matching elements together with their mask bit. ForEachTransform
 * covers the root and goal transforms, ForEachValue the muscles, finger muscles and translation
 * offsets, and nearly all operations are built from these two. What neither visits, namely the
 * look-at fields, the goal weights and hints and the grab fields of a hand, stays as it was in the
 * destination. A weighted average needs three steps in order: HumanPoseClearForAccumulation,
 * HumanPoseAccumulateWeighted for each source, then HumanPoseFinishAccumulation with the sum of
 * the weights.
 */
#include "Runtime/Animator/Evaluation/HumanPose.h"

#include <algorithm>

#include "Runtime/Animator/Evaluation/VectorMath.h"

namespace pelvaro::human
{
using namespace math;

namespace
{
// Calls visit(destination xform, source xform, bit) for the root and the four goals.
template <class Destination, class Source, class Visit>
void ForEachTransform(Destination& destination, Source& source, Visit visit)
{
    visit(destination.m_RootX, source.m_RootX, kMaskRoot);
    for (int32_t g = 0; g < kGoalCount; ++g)
        visit(destination.m_GoalArray[g].m_X, source.m_GoalArray[g].m_X, kMaskFirstGoal + g);
}

// Calls visit(destination value, source value, bit) for every muscle, finger muscle and
// translation offset component.
template <class Destination, class Source, class Visit>
void ForEachValue(Destination& destination, Source& source, Visit visit)
{
    for (int32_t i = 0; i < kMuscleCount; ++i)
        visit(destination.m_DoFArray[i], source.m_DoFArray[i], kMaskFirstMuscle + i);
    for (int32_t i = 0; i < kHandMuscleCount; ++i)
    {
        // All finger muscles of a hand share one bit, so a mask takes or leaves a hand as a whole.
        visit(destination.m_LeftHandPose.m_DoFArray[i], source.m_LeftHandPose.m_DoFArray[i], kMaskLeftHand);
        visit(destination.m_RightHandPose.m_DoFArray[i], source.m_RightHandPose.m_DoFArray[i], kMaskRightHand);
    }
    for (int32_t k = 0; k < kTDoFCount; ++k)
    {
        float4& d = destination.m_TDoFArray[k];
        auto& s = source.m_TDoFArray[k];
        // The four components of an offset share its bit: offset 6 is reported four times with bit
        // 59 + 6 = 65.
        visit(d.x, s.x, kMaskFirstTDoF + k);
        visit(d.y, s.y, kMaskFirstTDoF + k);
        visit(d.z, s.z, kMaskFirstTDoF + k);
        visit(d.w, s.w, kMaskFirstTDoF + k);
    }
}

template <class Pose, class Visit>
void ForEachTransform(Pose& pose, Visit visit)
{
    // The pose stands in as its own source, so both references name the same element and the
    // second is dropped.
    ForEachTransform(pose, pose, [&](xform& x, xform&, int32_t bit) { visit(x, bit); });
}
template <class Pose, class Visit>
void ForEachValue(Pose& pose, Visit visit)
{
    ForEachValue(pose, pose, [&](float& value, float&, int32_t bit) { visit(value, bit); });
}

void Swap(float* a, float* b, int32_t count)
{
    std::swap_ranges(a, a + count, b);
}
} // namespace

HumanPoseMask FullHumanPoseMask()
{
    HumanPoseMask mask;
    mask.m_Words[0] = 0xFFFFFFFFu;
    mask.m_Words[1] = 0xFFFFFFFFu;
    // Two full words hold bits 0 to 63, and 3 sets the remaining bits 64 and 65.
    // HumanPoseCopyMasked compares against this value, so a bit set above 65 would make a mask
    // count as partial.
    mask.m_Words[2] = 3;
    return mask;
}

void HandPoseCopyMuscles(const HandPose& source, HandPose& destination)
{
    std::copy_n(source.m_DoFArray, kHandMuscleCount, destination.m_DoFArray);
}

void HumanPoseReset(HumanPose& pose)
{
    ForEachTransform(pose, [](xform& x, int32_t) { x = xform(); });
    ForEachValue(pose, [](float& value, int32_t) { value = 0; });
}

void HumanPoseClearForAccumulation(HumanPose& pose)
{
    // The rotation starts at zero, not at identity, because identity would add a share of its own
    // to the sum. Until HumanPoseFinishAccumulation has run, it is no valid rotation.
    ForEachTransform(pose, [](xform& x, int32_t) { x = {{0, 0, 0, 0}, {0, 0, 0, 0}, kUnitScale}; });
    ForEachValue(pose, [](float& value, int32_t) { value = 0; });
}

void HumanPoseCopy(HumanPose& destination, const HumanPose& source, bool musclesOnly)
{
    // Despite its name, musclesOnly still copies finger muscles and translation offsets; it holds
    // back just the root and goal transforms.
    if (!musclesOnly)
        ForEachTransform(destination, source, [](xform& d, const xform& s, int32_t) { d = s; });
    ForEachValue(destination, source, [](float& d, const float& s, int32_t) { d = s; });
}

void HumanPoseCopyMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    if (mask == FullHumanPoseMask())
    {
        HumanPoseCopy(destination, source, false);
        return;
    }
    // Elements outside the mask are reset rather than kept, unlike in HumanPoseBlendMasked, which
    // leaves them alone.
    ForEachTransform(destination, source,
                     [&](xform& d, const xform& s, int32_t bit) { d = mask.Test(bit) ? s : xform(); });
    ForEachValue(destination, source, [&](float& d, const float& s, int32_t bit) { d = mask.Test(bit) ? s : 0; });
}

void HumanPoseApplyMask(HumanPose& pose, const HumanPoseMask& mask)
{
    ForEachTransform(pose, [&](xform& x, int32_t bit) {
        if (!mask.Test(bit))
            x = xform();
    });
    ForEachValue(pose, [&](float& value, int32_t bit) {
        if (!mask.Test(bit))
            value = 0;
    });
}

void HumanPoseAdd(HumanPose& destination, const HumanPose& a, const HumanPose& b)
{
    // Working on a local copy lets the destination be the same pose as a or b. Writing a straight
    // into it would destroy b before it was read.
    HumanPose sum = a;
    ForEachTransform(sum, b, [](xform& d, const xform& s, int32_t) { d = xformMul(d, s); });
    ForEachValue(sum, b, [](float& d, const float& s, int32_t) { d += s; });
    HumanPoseCopy(destination, sum, false);
}

void HumanPoseSubtract(HumanPose& destination, const HumanPose& a, const HumanPose& b)
{
    HumanPose difference = a;
    // This is the inverse of b followed by a, so the difference is expressed in b's frame and
    // HumanPoseAdd(b, difference) leads back to a. Swapping the arguments there would not. A
    // muscle of 0.7 less one of 0.2 gives 0.5.
    ForEachTransform(difference, b, [](xform& d, const xform& s, int32_t) { d = xformInvMul(s, d); });
    ForEachValue(difference, b, [](float& d, const float& s, int32_t) { d -= s; });
    HumanPoseCopy(destination, difference, false);
}

void HumanPoseScale(HumanPose& destination, const HumanPose& source, float weight)
{
    ForEachTransform(destination, source, [&](xform& d, const xform& s, int32_t) {
        // The source's scale is dropped and replaced by kUnitScale; the weight acts on translation
        // and rotation.
        d = {s.t * weight, qweighted(s.q, weight), kUnitScale};
    });
    ForEachValue(destination, source, [&](float& d, const float& s, int32_t) { d = s * weight; });
}

void HumanPoseAccumulateWeighted(HumanPose& destination, const HumanPose& source, float weight)
{
    // The pose keeps no running total, so the caller has to add up the weights for
    // HumanPoseFinishAccumulation.
    ForEachTransform(destination, source, [&](xform& d, const xform& s, int32_t) { accumulateWeighted(d, s, weight); });
    ForEachValue(destination, source, [&](float& d, const float& s, int32_t) { d += s * weight; });
}

void HumanPoseFinishAccumulation(HumanPose& pose, float totalWeight)
{
    // A total of 0.4 leaves 0.6 to be filled, and a total of 1 or more leaves nothing. Plain
    // values need no such step, since missing weight counts as zero there: 0.5 added at weight 0.4
    // stays 0.2.
    const float missing = std::clamp(1.0f - totalWeight, 0.0f, 1.0f);
    ForEachTransform(pose, [&](xform& x, int32_t) { completeAccumulation(x, missing); });
}

void HumanPoseBlendMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float weight)
{
    // Written as a negation so that a NaN weight also returns here; weight <= 0 would let it
    // through.
    if (!(weight > 0))
        return;
    // Weights above 1 count as 1, and copying gives the source's exact values without rounding.
    if (weight >= 1)
    {
        ForEachTransform(destination, source, [&](xform& d, const xform& s, int32_t bit) {
            if (mask.Test(bit))
                d = s;
        });
        ForEachValue(destination, source, [&](float& d, const float& s, int32_t bit) {
            if (mask.Test(bit))
                d = s;
        });
        return;
    }
    ForEachTransform(destination, source, [&](xform& d, const xform& s, int32_t bit) {
        if (mask.Test(bit))
            blendToward(d, s, weight);
    });
    // With weight 0.25, 0.2 blended towards 0.6 becomes 0.15 + 0.15 = 0.3.
    const auto blend = [&](float& d, float s) { d = (1 - weight) * d + weight * s; };
    for (int32_t i = 0; i < kMuscleCount; ++i)
        if (mask.Test(kMaskFirstMuscle + i))
            blend(destination.m_DoFArray[i], source.m_DoFArray[i]);
    for (const int32_t side : {kMaskLeftHand, kMaskRightHand})
    {
        if (!mask.Test(side))
            continue;
        float* d = (side == kMaskLeftHand ? destination.m_LeftHandPose : destination.m_RightHandPose).m_DoFArray;
        const float* s = (side == kMaskLeftHand ? source.m_LeftHandPose : source.m_RightHandPose).m_DoFArray;
        for (int32_t i = 0; i < kHandMuscleCount; ++i)
            blend(d[i], s[i]);
    }
    for (int32_t k = 0; k < kTDoFCount; ++k)
        if (mask.Test(kMaskFirstTDoF + k))
            destination.m_TDoFArray[k] = destination.m_TDoFArray[k] * (1 - weight) + source.m_TDoFArray[k] * weight;
}

void HumanPoseAddMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float weight)
{
    // Zero, negative and NaN weights add nothing. There is no upper cap here, so a weight of 2
    // adds a muscle twice.
    if (!(weight > 0))
        return;
    ForEachTransform(destination, source, [&](xform& d, const xform& s, int32_t bit) {
        if (!mask.Test(bit))
            return;
        // The added translation is scaled and turned by the destination's own transform, so this
        // must come before d.q changes on the next line. The destination's scale is kept and the
        // source's scale ignored.
        d.t = d.t + quatMulVec(d.q, s.t * weight * d.s);
        d.q = normalizeSafe(qmul(d.q, qweighted(s.q, weight)));
    });
    ForEachValue(destination, source, [&](float& d, const float& s, int32_t bit) {
        if (mask.Test(bit))
            d += weight * s;
    });
}

xform MirrorGoalX(const xform& goal, int32_t index)
{
    // Feet get a half turn about y and hands one about z, on top of the mirrored rotation. The
    // half turn cancels itself when the goal is mirrored again.
    const float4 halfTurn = index < 2 ? float4{0, 1, 0, 0} : float4{0, 0, 1, 0};
    return {{-goal.t.x, goal.t.y, goal.t.z, goal.t.w}, normalizeSafe(qmul(goal.q * kMirrorRotation, halfTurn)), goal.s};
}

// Mirrors the pose in place: midline values change sign, paired values change sides. Doing it
// twice restores the pose.
void HumanPoseMirror(HumanPose& pose)
{
    // One sign for each of muscles 0 to 17, which have no partner on the other side: -1 flips the
    // value, 1 keeps it.
    static const float kBodySigns[18] = {1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};
    for (int32_t i = 0; i < 18; ++i)
        pose.m_DoFArray[i] *= kBodySigns[i];
    // Paired muscles trade places without a sign change. Ranges 34-42 and 43-51 are one pair,
    // 18-25 and 26-33 the other, which with the 18 signs above accounts for all 52. The two ranges
    // of a swap must not overlap.
    Swap(pose.m_DoFArray + 34, pose.m_DoFArray + 43, 9);
    Swap(pose.m_DoFArray + 18, pose.m_DoFArray + 26, 8);

    std::swap(pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X);
    std::swap(pose.m_GoalArray[2].m_X, pose.m_GoalArray[3].m_X);
    // MirrorGoalX looks just at whether the index is below 2, so it gives the same result before
    // or after the exchange within a pair.
    for (int32_t g = 0; g < kGoalCount; ++g)
        pose.m_GoalArray[g].m_X = MirrorGoalX(pose.m_GoalArray[g].m_X, g);
    pose.m_RootX.t.x = -pose.m_RootX.t.x;
    pose.m_RootX.q = pose.m_RootX.q * kMirrorRotation;

    Swap(pose.m_LeftHandPose.m_DoFArray, pose.m_RightHandPose.m_DoFArray, kHandMuscleCount);

    for (float4& offset : pose.m_TDoFArray)
        offset.x = -offset.x;
    // Offsets 3 and 4, and 5 and 6, are left and right partners; 0 to 2 lie on the midline and
    // keep their places. The order must match kTranslationOffsetBones in HumanRetarget.cpp.
    std::swap(pose.m_TDoFArray[3], pose.m_TDoFArray[4]);
    std::swap(pose.m_TDoFArray[5], pose.m_TDoFArray[6]);
}
} // namespace pelvaro::human
