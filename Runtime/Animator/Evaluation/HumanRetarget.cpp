/*
 * Turns a muscle pose into bone transforms and then bends the result towards look-at and limb
 * goals. RetargetHumanPoseToSkeleton scales the root and goals to the human, writes the muscles
 * into the local pose and places the body through node 0. SolveHumanIK works on that result in a
 * fixed order: look-at, then limb positions, then hand and foot rotations. Both pass between a
 * local and a global pose, and after a local change the affected chain must be recomputed before
 * its global transforms are read again.
 */
#include "Runtime/Animator/Evaluation/HumanRetarget.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animator/Evaluation/HumanLimbSolvers.h"
#include "Runtime/Animator/Evaluation/HumanOperations.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Animator/Evaluation/VectorMath.h"

namespace pelvaro::human
{
namespace humanretarget
{
using math::float4;
using math::xform;
using skeleton::Skeleton;
using skeleton::SkeletonPose;

// One row per goal in goal order, each listing the top, middle and end bone of the limb. The tests
// for goal < 2 rely on the two legs coming first.
constexpr int32_t kGoalLimbs[kGoalCount][3] = {{kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
                                                {kRightUpperLeg, kRightLowerLeg, kRightFoot},
                                                {kLeftUpperArm, kLeftLowerArm, kLeftHand},
                                                {kRightUpperArm, kRightLowerArm, kRightHand}};
// The first bone of a row is moved, and the second supplies the frame its offset is given in. Rows
// follow the order of m_TDoFArray.
constexpr int32_t kTranslationOffsetBones[kTDoFCount][2] = {{kSpine, kHips},         {kChest, kSpine},         {kNeck, kChest},
                                               {kLeftUpperLeg, kHips},  {kRightUpperLeg, kHips},  {kLeftShoulder, kChest},
                                               {kRightShoulder, kChest}};

float Length3(const float4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
float4 Vector(const float4& v)
{
    return {v.x, v.y, v.z, 0};
}
// Gives null for a node without axes, whether its id is negative or past the end of the array, so
// callers must test the result.
const skeleton::Axes* AxesOf(const Skeleton& skeleton, int32_t node)
{
    const int32_t id = skeleton.m_Node[node].m_AxesId;
    return id < 0 || uint32_t(id) >= skeleton.m_AxesCount ? nullptr : &skeleton.m_AxesArray[id];
}
float4 PostQ(const Skeleton& skeleton, int32_t node)
{
    const skeleton::Axes* axes = AxesOf(skeleton, node);
    return axes ? axes->m_PostQ : math::kIdentityQuaternion;
}
// The bone's global rotation followed by its post rotation. Goal rotations are given in this
// frame, so SolveHumanIK has to take the post rotation off again before it sets a bone.
float4 MuscleFrame(const Skeleton& skeleton, const SkeletonPose& global, int32_t node)
{
    return math::normalizeSafe(math::qmul(global.m_X[node].q, PostQ(skeleton, node)));
}
// The shortest arc from a to b, normalised; identity when either is zero or they are opposite.
float4 Arc(const float4& a, const float4& b)
{
    const float4 axis = math::cross(a, b);
    // The sum of dot product and length product gives the half angle without trigonometry, and the
    // inputs need not be unit length. For (1, 0, 0) to (0, 1, 0) it is (0, 0, 1, 1), which
    // normalises to a quarter turn about z.
    const float4 q{axis.x, axis.y, axis.z, a.x * b.x + a.y * b.y + a.z * b.z + Length3(a) * Length3(b)};
    const float lengthSquared = math::dot4(q, q);
    return lengthSquared > 1e-20f ? q * math::rsqrt(lengthSquared) : math::kIdentityQuaternion;
}
// Applies a rotation given in global space to one node and carries it into the local pose. The
// global transforms of nodes below stay out of date, so callers recompute the chain before reading
// them.
void TurnGlobal(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, int32_t node,
                const float4& rotation)
{
    global.m_X[node].q = math::normalizeSafe(math::qmul(rotation, global.m_X[node].q));
    skeleton::ComputeChainLocalRotations(skeleton, global, local, node, node);
}
void MusclesToBones(const Human& human, HumanPose& work, SkeletonPose& local)
{
    // This rewrites the muscles in work, so work no longer holds the caller's values afterwards.
    // It has to run first, so that the conversion sees the moved values.
    HumanMoveMusclesOfAbsentBones(human, work);
    HumanPoseMusclesToBones(human, work, local);
}
} // namespace humanretarget

// Finds the turn of a joint at position that brings the line of sight from origin onto the target.
// The sight line runs against axis in the given frame. If origin and position differ, one turn
// need not hit the target exactly, because the two arms measured from the joint can differ in
// length.
float4 ComputeLookAtRotation(const math::float4& position, const math::float4& origin, const math::float4& frame,
                             const math::float4& axis, const math::float4& target, const math::float4& weight)
{
    using namespace humanretarget;
    const float d = Length3(target - origin);
    const float4 current = Vector(origin - math::quatMulVec(frame, Vector(axis) * d) - position);
    const float4 wanted = Vector(target - position);
    const float4 r = Arc(current, wanted);
    // Scaling x, y and z but not w scales the tangent of the half angle, not the angle itself:
    // weight 0.5 turns a 90 degree arc into about 53 degrees. Weight 0 gives identity and weight 1
    // the full arc; weight.w is not read.
    return math::normalizeSafe({r.x * weight.x, r.y * weight.y, r.z * weight.z, r.w});
}

void ApplyTranslationDoF(const Human& human, const HumanPose& pose, skeleton::SkeletonPose& local,
                         skeleton::SkeletonPose& global)
{
    using namespace humanretarget;
    const Skeleton& skeleton = *human.m_Skeleton;
    for (int32_t i = 0; i < kTDoFCount; ++i)
    {
        const int32_t b = human.m_HumanBoneIndex[kTranslationOffsetBones[i][0]];
        const int32_t p = human.m_HumanBoneIndex[kTranslationOffsetBones[i][1]];
        if (b < 0 || p < 0)
            continue;
        const int32_t parent = skeleton.m_Node[p].m_ParentId;
        // Resetting the parent makes the chain from p to b relative to that parent, which is
        // enough to derive b's local transform. It also leaves the global pose invalid, so the
        // caller must recompute it in full.
        if (parent >= 0)
            global.m_X[parent] = xform();
        skeleton::ComputeChainGlobalPose(skeleton, local, global, b, p);
        const xform& frame = global.m_X[p];
        // The offset is given in the frame bone's muscle frame and for a human of scale 1, so it
        // is turned by that frame and multiplied by the human's scale.
        const float4 offset = math::quatMulVec(MuscleFrame(skeleton, global, p),
                                               Vector(frame.s * pose.m_TDoFArray[i] * human.m_Scale));
        global.m_X[b].t = global.m_X[b].t + offset;
        skeleton::ComputeChainLocalPose(skeleton, global, local, b, b);
    }
}

// Writes pose onto the skeleton with base applied to the root and goals. If second is given, the
// root and the hips' placement still come from pose, while the goals, final muscles and
// translation offsets come from second. On return work holds the scaled goals in the space of the
// global pose.
void RetargetHumanPoseToSkeleton(const Human& human, const HumanPose& pose, const HumanPose* second,
                                 const math::xform& base, HumanPose& work, skeleton::SkeletonPose& local,
                                 skeleton::SkeletonPose& global)
{
    using namespace humanretarget;
    const Skeleton& skeleton = *human.m_Skeleton;
    const float scale = human.m_Scale;
    // The look-at fields and the goal weights and hints in work are not touched by this copy and
    // keep what the caller put there.
    HumanPoseCopy(work, pose, false);
    xform root = work.m_RootX;
    root.t = root.t * scale;
    work.m_RootX = math::xformMul(base, root);
    for (int32_t goal = 0; goal < kGoalCount; ++goal)
    {
        xform x = (second ? second : &pose)->m_GoalArray[goal].m_X;
        x.t = x.t * scale;
        x = math::xformMul(base, x);
        if (goal < 2)
        {
            // Foot goals stand at the ankle: back a foot length along the goal's x axis.
            const int32_t foot = human.m_HumanBoneIndex[kGoalLimbs[goal][2]];
            // Without a foot bone or its axes the goal is left where it is. With a length of 0.1
            // and unit scale it moves 0.1 against its own x axis.
            const skeleton::Axes* axes = foot >= 0 ? AxesOf(skeleton, foot) : nullptr;
            if (axes)
                x.t = x.t + math::quatMulVec(x.q, float4{-x.s.x * axes->m_Length, 0, 0, 0});
        }
        work.m_GoalArray[goal].m_X = x;
    }
    // Starting from the human's own pose gives a defined transform to nodes that no muscle drives.
    skeleton::CopySkeletonPose(*human.m_SkeletonPose, local);
    MusclesToBones(human, work, local);
    skeleton::ComputeGlobalPose(skeleton, local, global);
    const int32_t hips = human.m_HumanBoneIndex[kHips];
    if (hips >= 0)
    {
        const xform body = HumanComputeBodyX(human, global);
        const float4 inverse = math::qconj(body.q);
        const xform hipsGlobal = global.m_X[hips];
        // Stores the hips relative to the body frame computed from the posed bones. Once node 0
        // takes the wanted body transform, the body lands there, provided nodes between node 0 and
        // the hips add nothing of their own.
        local.m_X[hips].t = math::quatMulVec(inverse, Vector(hipsGlobal.t - body.t));
        local.m_X[hips].q = math::normalizeSafe(math::qmul(inverse, hipsGlobal.q));
        local.m_X[hips].s = hipsGlobal.s;
    }
    if (second)
    {
        // Comes after the hips are placed, so the body position still reflects the first pose's
        // muscles. The copy also replaces values that MusclesToBones had moved in work, while the
        // root and goals stay.
        HumanPoseCopy(work, *second, true);
        MusclesToBones(human, work, local);
    }
    if (human.m_HasTDoF)
    {
        skeleton::ComputeGlobalPose(skeleton, local, global);
        ApplyTranslationDoF(human, work, local, global);
    }
    // Overwrites whatever node 0 held, now that the hips are relative to the body.
    local.m_X[0] = work.m_RootX;
    // The global pose handed out matches the local one.
    skeleton::ComputeGlobalPose(skeleton, local, global);
}

// Bends the local pose towards the look-at target and goals in pose, which must already be in the
// space of the global pose, as RetargetHumanPoseToSkeleton leaves them in work.
void SolveHumanIK(const Human& human, const HumanPose& pose, skeleton::SkeletonPose& local,
                  skeleton::SkeletonPose& global, skeleton::SkeletonPose& scratch)
{
    using namespace humanretarget;
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t* bones = human.m_HumanBoneIndex;
    const int32_t hips = bones[kHips], spine = bones[kSpine], chest = bones[kChest], neck = bones[kNeck];
    const int32_t head = bones[kHead], leftEye = bones[kLeftEye], rightEye = bones[kRightEye];
    const float4 c{std::clamp(pose.m_LookAtWeight.x, 0.0f, 1.0f), std::clamp(pose.m_LookAtWeight.y, 0.0f, 1.0f),
                   std::clamp(pose.m_LookAtWeight.z, 0.0f, 1.0f), std::clamp(pose.m_LookAtWeight.w, 0.0f, 1.0f)};
    // y weighs the spine and chest, z the neck and head, w the eyes. x merely limits the angle, so
    // on its own it starts nothing.
    const bool lookAt = head >= 0 && spine >= 0 && (c.y > 0 || c.z > 0 || c.w > 0);
    if (lookAt)
    {
        float4 target = Vector(pose.m_LookAtPosition);
        // The look origin: the head, or between the eyes when it has both.
        auto origin = [&]() {
            float4 k = global.m_X[head].t;
            if (leftEye >= 0 && rightEye >= 0)
            {
                // The eye positions come from the human's own pose and are read as offsets within
                // the head's space, so turning the eyes does not move the look origin.
                const float4 mean = (human.m_SkeletonPose->m_X[leftEye].t + human.m_SkeletonPose->m_X[rightEye].t) * 0.5f;
                k = k + math::quatMulVec(global.m_X[head].q, Vector(global.m_X[head].s * mean));
            }
            return Vector(k);
        };
        skeleton::ComputeChainGlobalPose(skeleton, local, global, head, hips >= 0 ? hips : spine);
        if (c.x > 0)
        {
            const float4 k = origin();
            const float4 e = target - k;
            // The present line of sight, drawn as long as the distance to the target, so that
            // turning it by r gives a point at the same distance.
            const float4 o = math::quatMulVec(MuscleFrame(skeleton, global, head), float4{0, -Length3(e), 0, 0});
            float4 r = Arc(o, e);
            if (r.w < 0)
                r = r * -1.0f;
            // r.w is the cosine of half the angle to the target, and u that of half the allowed
            // angle. x = 0.5 allows 90 degrees to either side, and x = 1 none at all.
            const float u = std::cos((1 - c.x) * 1.5707964f);
            if (u > r.w)
            {
                // Past the limit the target swings back towards straight ahead instead of stopping
                // at the edge. At the limit v is 0 and nothing changes; at r.w = 0, directly
                // behind, v is 1 and r becomes identity. u is above r.w, which is not negative, so
                // the division is defined.
                const float v = (u - r.w) / u;
                r = math::normalizeSafe({r.x * (1 - v), r.y * (1 - v), r.z * (1 - v), u + (1 - u) * v});
            }
            target = Vector(k + math::quatMulVec(r, o));
        }
        // ComputeLookAtRotation subtracts the axis, so the head looks along negative y of its
        // muscle frame, matching the direction used for the limit above.
        const float4 up{0, 1, 0, 0};
        if (c.y > 0)
        {
            // With a chest, the spine takes half the weight and the chest then applies the full
            // weight to what is left: 0.6 becomes 0.3 and then 0.6. Without one, the spine takes
            // it all.
            const float spineWeight = chest >= 0 ? c.y / 2 : c.y;
            TurnGlobal(skeleton, local, global, spine,
                       ComputeLookAtRotation(global.m_X[spine].t, global.m_X[head].t, MuscleFrame(skeleton, global, head),
                                             up, target, float4{spineWeight, spineWeight, spineWeight, 0}));
            if (chest >= 0)
            {
                skeleton::ComputeChainGlobalPose(skeleton, local, global, head, spine);
                TurnGlobal(skeleton, local, global, chest,
                           ComputeLookAtRotation(global.m_X[chest].t, global.m_X[head].t,
                                                 MuscleFrame(skeleton, global, head), up, target,
                                                 float4{c.y, c.y, c.y, 0}));
            }
        }
        if (c.z > 0)
        {
            skeleton::ComputeChainGlobalPose(skeleton, local, global, head, spine);
            if (neck >= 0)
            {
                const float w = c.z / 2;
                TurnGlobal(skeleton, local, global, neck,
                           ComputeLookAtRotation(global.m_X[neck].t, origin(), MuscleFrame(skeleton, global, head), up,
                                                 target, float4{w, w, w, 0}));
                skeleton::ComputeChainGlobalPose(skeleton, local, global, head, neck);
            }
            // Squared because the head turns three times and the passes add up. For z = 0.5 each
            // pass covers about 0.25 of the remaining small angle, in total about 1 - 0.75 * 0.75
            // * 0.75 = 0.58. Repeating also corrects the error left when the look origin lies off
            // the head joint.
            const float w = c.z * c.z;
            for (int32_t pass = 0; pass < 3; ++pass)
            {
                TurnGlobal(skeleton, local, global, head,
                           ComputeLookAtRotation(global.m_X[head].t, origin(), MuscleFrame(skeleton, global, head), up,
                                                 target, float4{w, w, w, 0}));
                skeleton::ComputeChainGlobalPose(skeleton, local, global, head, head);
            }
        }
        if (c.w > 0)
        {
            for (const int32_t eye : {leftEye, rightEye})
            {
                if (eye < 0)
                    continue;
                skeleton::ComputeChainGlobalPose(skeleton, local, global, eye, spine);
                // An eye is both joint and look origin, so a single turn is exact at full weight.
                // Its axis is negative x, which means it looks along positive x.
                TurnGlobal(skeleton, local, global, eye,
                           ComputeLookAtRotation(global.m_X[eye].t, global.m_X[eye].t, MuscleFrame(skeleton, global, eye),
                                                 float4{-1, 0, 0, 0}, target, float4{c.w, c.w, c.w, 0}));
                skeleton::ComputeChainGlobalPose(skeleton, local, global, eye, eye);
            }
        }
    }

    for (int32_t goal = 0; goal < kGoalCount; ++goal)
    {
        const HumanGoal& g = pose.m_GoalArray[goal];
        if (!(g.m_WeightT > 0))
            continue;
        const float w = std::min(g.m_WeightT, 1.0f);
        const int32_t top = bones[kGoalLimbs[goal][0]], mid = bones[kGoalLimbs[goal][1]], end = bones[kGoalLimbs[goal][2]];
        // Starts at the hips because the look-at turns may have moved the spine and with it the
        // arms.
        skeleton::ComputeChainGlobalPose(skeleton, local, global, end, hips);
        const float4 goalPosition = Vector(g.m_X.t);
        const float4 current = global.m_X[end].t;
        // Stretching aims at the weighted point, while SolveLimbIK gets the full goal and the
        // weight separately. With w = 0.25 and a goal 0.4 away, the stretch target lies 0.1 from
        // the present end.
        const float4 stretchTarget = current + (goalPosition - current) * w;
        const float stretch = goal < 2 ? human.m_LegStretch : human.m_ArmStretch;
        StretchLimb(skeleton, top, mid, end, stretchTarget, w * stretch, local, global);
        // StretchLimb has changed the limb, so its globals must be refreshed before the solver
        // reads them.
        skeleton::ComputeChainGlobalPose(skeleton, local, global, end, top);
        SolveLimbIK(skeleton, top, mid, end, goalPosition, local, global, w);
        // Runs after the position solve and just for goals with a position weight, since the loop
        // has skipped the others.
        if (g.m_HintWeightT > 0)
        {
            skeleton::ComputeChainGlobalPose(skeleton, local, global, end, top);
            SolveLimbHint(skeleton, top, mid, end, Vector(g.m_HintT), local, global, std::min(g.m_HintWeightT, 1.0f),
                          kLimbHintThreshold);
        }
    }
    // A separate pass after the limbs are in place, because bending a limb also turns its end
    // bone. It depends on m_WeightR alone, so a goal can set a rotation without a position.
    for (int32_t goal = 0; goal < kGoalCount; ++goal)
    {
        const HumanGoal& g = pose.m_GoalArray[goal];
        if (!(g.m_WeightR > 0))
            continue;
        const float u = std::min(g.m_WeightR, 1.0f);
        const int32_t end = bones[kGoalLimbs[goal][2]];
        skeleton::ComputeChainGlobalPose(skeleton, local, global, end, hips);
        const float4 frame = MuscleFrame(skeleton, global, end);
        // A straight blend of the quaternions, normalised afterwards. q and -q are the same
        // rotation, so the goal is first aligned with the present frame, or the blend could go the
        // long way round.
        const float4 wanted = math::normalizeSafe(frame + (math::alignedTo(frame, g.m_X.q) - frame) * u);
        // Multiplying by the conjugate of the post rotation turns the wanted muscle frame back
        // into the bone's own global rotation.
        SetGoalEndRotation(human, math::normalizeSafe(math::qmul(wanted, math::qconj(PostQ(skeleton, end)))), goal,
                           local, global, scratch);
    }
}
} // namespace pelvaro::human
