/*
 * Carries one animator from its blended motion and human pose to a finished avatar pose.
 * EvaluateAvatarX corrects the root motion and predicts the body's place, ApplyAvatarMotion moves
 * the avatar, EvaluateAvatarRetarget fills the human skeleton's local pose and sets the foot
 * goals, EvaluateAvatarIK solves them, and EvaluateAvatarEnd writes the result under the avatar's
 * nodes. The steps pass data through the workspace's human poses and the output's motion and pose.
 * The memory carries the pivot, the feet and the avatar's place from one evaluation to the next,
 * so the order of the steps matters.
 */
#include "Runtime/Animator/Evaluation/AvatarSteps.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animator/Evaluation/HumanLimbSolvers.h"
#include "Runtime/Animator/Evaluation/HumanOperations.h"
#include "Runtime/Animator/Evaluation/HumanRetarget.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Animator/Evaluation/TurnApproximations.h"
#include "Runtime/Animator/Evaluation/VectorMath.h"

namespace pelvaro::animation
{
namespace avatarsteps
{
using math::float4;
using math::xform;

float Length3(const float4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
// Clears w, so that whatever a position carries there does not leak into rotations and sums.
float4 Vector(const float4& v)
{
    return {v.x, v.y, v.z, 0};
}
float4 Rotate(const float4& q, const float4& v)
{
    return math::quatMulVec(q, Vector(v));
}
// x moved by the delta in its own frame.
xform MoveBy(const xform& x, const xform& delta)
{
    // The delta's translation is scaled by x before it is rotated into x's frame: with x at scale
    // 2 and facing +x, a delta of 1 along z moves it by 2 along x.
    return {x.t + Rotate(x.q, delta.t * x.s), math::normalizeSafe(math::qmul(x.q, delta.q)), x.s * delta.s};
}
// The speed of a foot goal against the motion's foot over the frame.
float FootSpeed(const xform& delta, const float4& goal, const xform& foot, float dt)
{
    // The goal is carried through the frame's motion, then compared with the motion's foot in that
    // foot's own frame. A goal 0.1 away after a frame of 1/60 s gives a speed of 6. dt must not be
    // 0; the caller checks it. The divisor's w is 1 because that component has no scale to divide
    // by.
    const float4 p = delta.t + Rotate(delta.q, goal * delta.s) - foot.t;
    const float4 local = Rotate(math::qconj(foot.q), p) / float4{foot.s.x, foot.s.y, foot.s.z, 1};
    return Length3(local) / dt;
}
// 2 atan of each axis component over w (w 0 taken as 1e-6).
float4 AngleVector(const float4& r)
{
    const float w = r.w == 0 ? 1e-6f : r.w;
    return {2 * std::atan(r.x / w), 2 * std::atan(r.y / w), 2 * std::atan(r.z / w), 0};
}
float Wrap(float x)
{
    constexpr float kPi = 3.14159265f;
    return std::copysign(std::fmod(std::fabs(x) + kPi, 2 * kPi) - kPi, x);
}
float HalfTangent(float angle)
{
    // Undoes AngleVector for one component: the tangent of half the angle is that component over
    // w. The limits stop just short of pi/2, where the cosine is zero, so the result stays finite.
    const float half = std::clamp(Wrap(angle) * 0.5f, -1.5707954f, 1.5707954f);
    const float turns = half / 6.2831855f;
    return math::sineOfTurns(turns) / math::cosineOfTurns(turns);
}
// A speed at or below floor counts as 0; above ceiling it is doubled.
float AllowedSpeed(float speed, float floor, float ceiling)
{
    if (speed <= floor)
        return 0;
    return speed > ceiling ? speed * 2 : speed;
}
// Only weights are reset; goal transforms and hint positions stay readable. Both the retarget and
// the IK step end their use of old weights here, so a weight does not carry over into the next
// evaluation.
void ClearIKWeights(human::HumanPose& pose)
{
    for (human::HumanGoal& goal : pose.m_GoalArray)
        goal.m_WeightT = goal.m_WeightR = goal.m_HintWeightT = 0;
    pose.m_LookAtWeight = {0, 0, 0, 0};
}
} // namespace avatarsteps

void EvaluateAvatarX(const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                     AvatarWorkspace& workspace, AvatarOutput& output)
{
    using namespace avatarsteps;
    if (!constant.IsHuman() || !output.m_MotionOutput || !output.m_HumanPose)
        return;
    MotionOutput& motion = *output.m_MotionOutput;
    const human::HumanPose& pose = *output.m_HumanPose;
    xform delta = DeltaTransform(motion);
    const float dt = motion.m_DeltaTime;
    float left = 0, right = 0;
    // Without elapsed time both speeds stay 0, and the pivot weight falls back to 0.5 below.
    if (dt != 0)
    {
        right = FootSpeed(delta, pose.m_GoalArray[1].m_X.t, motion.m_RightFootX, dt);
        left = FootSpeed(delta, pose.m_GoalArray[0].m_X.t, motion.m_LeftFootX, dt);
    }
    const float pivotWeight = motion.m_PositionXZWeight;
    // On a first evaluation m_Pivot does not yet come from a previous frame, so pulling towards it
    // would make the avatar jump.
    if (!memory.m_FirstEval)
    {
        // This must use the weight of the previous evaluation, the one m_Pivot was computed with;
        // the new weight is stored further down.
        const float4 feet =
            motion.m_LeftFootX.t + (motion.m_RightFootX.t - motion.m_LeftFootX.t) * memory.m_PivotWeight;
        const float4 d = memory.m_Pivot - feet;
        const float a = input.m_FeetPivotActive * pivotWeight;
        // Only x and z are pulled, so the height of the motion is kept. The corrected translation
        // goes back into the motion's velocity, which is how ApplyAvatarMotion gets to see it.
        delta.t = delta.t + Rotate(delta.q, delta.s * float4{a * d.x, 0, a * d.z, 0});
        SetVelocityFromDelta(motion, delta.t);
    }
    if (right + left > 0)
    {
        // A faster left foot moves the pivot to the right one, the foot that is standing. With
        // left 6, right 0 and a motion weight of 0.6, w is 1 and the result 0.5 + 0.5 * 0.6 = 0.8,
        // four fifths of the way to the right foot.
        const float w = std::clamp(left / (right + left), 0.0f, 1.0f);
        memory.m_PivotWeight = 0.5f + (w - 0.5f) * pivotWeight;
    }
    else
    {
        memory.m_PivotWeight = 0.5f;
    }
    memory.m_Pivot = Vector(pose.m_GoalArray[0].m_X.t +
                            (pose.m_GoalArray[1].m_X.t - pose.m_GoalArray[0].m_X.t) * memory.m_PivotWeight);
    // The human's scale is applied after the velocity was stored, because ApplyAvatarMotion scales
    // by it again from the unscaled velocity.
    delta.t = delta.t * constant.m_Human->m_Scale;
    workspace.m_BodyX = MoveBy(memory.m_AvatarX, delta);
}

void ApplyAvatarMotion(const AvatarConstant& constant, AvatarMemory& memory, const AvatarOutput& output)
{
    using namespace avatarsteps;
    if (!output.m_MotionOutput)
        return;
    // Read afresh from the motion, so it includes the pivot correction if EvaluateAvatarX ran
    // first. The result accumulates in m_AvatarX: a second call in one evaluation would move the
    // avatar twice.
    xform delta = DeltaTransform(*output.m_MotionOutput);
    if (constant.IsHuman())
        delta.t = delta.t * constant.m_Human->m_Scale;
    memory.m_AvatarX = MoveBy(memory.m_AvatarX, delta);
}

void EvaluateAvatarRetarget(const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                            AvatarWorkspace& workspace, AvatarOutput& output, bool singlePose)
{
    using namespace avatarsteps;
    if (!constant.IsHuman() || !output.m_HumanPose || !output.m_SecondHumanPose || !workspace.m_HumanPoses[0])
        return;
    const xform avatarX = memory.m_AvatarX;
    human::HumanPose extra;
    const human::HumanPose* extraPose = nullptr;
    // With a single pose, the second pose is overwritten by a copy of the first and no extra pose
    // is passed. Otherwise the second pose keeps its contents and the first goes along as a local
    // copy. Either way the source is separate from *output.m_HumanPose, which the retarget call
    // also receives.
    if (singlePose)
    {
        human::HumanPoseCopy(*output.m_SecondHumanPose, *output.m_HumanPose, false);
    }
    else
    {
        human::HumanPoseCopy(extra, *output.m_HumanPose, false);
        extraPose = &extra;
    }
    human::RetargetHumanPoseToSkeleton(*constant.m_Human, *output.m_SecondHumanPose, extraPose, avatarX,
                                       *output.m_HumanPose, *workspace.m_HumanPoses[0], *workspace.m_HumanPoses[1]);
    // Has to come before the feet are stabilised, since that raises their weights to 1 and
    // clearing afterwards would switch them off.
    ClearIKWeights(*output.m_HumanPose);
    if (input.m_IKOnFeet)
    {
        StabilizeFootGoal(constant, input, memory, workspace, output, 0);
        StabilizeFootGoal(constant, input, memory, workspace, output, 1);
    }
}

void StabilizeFootGoal(const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                       const AvatarWorkspace& workspace, AvatarOutput& output, int32_t goal)
{
    using namespace avatarsteps;
    if ((goal != 0 && goal != 1) || !constant.IsHuman() || !output.m_HumanPose)
        return;
    human::HumanGoal& g = output.m_HumanPose->m_GoalArray[goal];
    xform& foot = goal == 0 ? memory.m_LeftFootX : memory.m_RightFootX;
    g.m_WeightT = g.m_WeightR = 1;
    const float* speeds = output.m_MotionOutput ? output.m_MotionOutput->m_FeetSpeeds : nullptr;
    // The speeds lie in pairs, linear then angular: entries 0 and 1 for the left foot, 2 and 3 for
    // the right.
    const float footSpeed = speeds ? speeds[goal * 2] : 0.0f;
    const float footAngularSpeed = speeds ? speeds[goal * 2 + 1] : 0.0f;
    const float dt = input.m_DeltaTime;
    if (input.m_StabilizeFeet && !memory.m_FirstEval && dt > 0)
    {
        const float4 inverse = math::qconj(foot.q);
        float4 c = Rotate(inverse, g.m_X.t - foot.t);
        float4 r = math::normalizeSafe(math::qmul(inverse, g.m_X.q));
        const xform& avatar = memory.m_AvatarX;
        const xform& body = workspace.m_BodyX;
        const float change = Length3(c);
        if (change > 0)
        {
            // The foot may move as fast as the body's offset from the avatar plus the motion's own
            // foot speed allow. A goal 0.3 away at 1/60 s wants a speed of 18: an allowed 0.5
            // moves it by 0.5/18 of the way, an allowed 0 holds it, and 18 or more reaches it.
            const float speed = AllowedSpeed(
                Length3(Rotate(math::qconj(avatar.q), body.t - avatar.t)) / dt + footSpeed, 0.1f, 1.0f);
            const float wanted = change / dt;
            c = c * (std::min(speed, wanted) / wanted);
        }
        float4 angles = AngleVector(r);
        const float turn = Length3(angles);
        if (turn > 0)
        {
            // The same limit for the turn, in radians a second: the thresholds are 10 and 100
            // degrees.
            const float angular = AllowedSpeed(
                Length3(AngleVector(math::normalizeSafe(math::qmul(math::qconj(avatar.q), body.q)))) / dt +
                    footAngularSpeed,
                0.17453292f, 1.7453293f);
            const float wanted = turn / dt;
            angles = angles * (std::min(angular, wanted) / wanted);
            r = math::normalizeSafe({HalfTangent(angles.x), HalfTangent(angles.y), HalfTangent(angles.z), 1});
        }
        // The translation is updated before the rotation because c was measured in the foot's old
        // frame. foot refers to the memory, so the held transform is also what the next evaluation
        // starts from.
        foot.t = foot.t + Rotate(foot.q, c * foot.s);
        foot.q = math::normalizeSafe(math::qmul(foot.q, r));
        g.m_X = {foot.t, foot.q, foot.s};
    }
    // Spreads the feet along the goal's own z axis, the left one backwards and the right one
    // forwards, held or not. Dropping y keeps a tilted foot at its height.
    const float sign = goal == 1 ? 1.0f : -1.0f;
    float4 v = Rotate(g.m_X.q, float4{0, 0, sign * constant.m_Human->m_Scale * constant.m_Human->m_FeetSpacing, 0});
    v.y = 0;
    g.m_X.t = g.m_X.t + memory.m_AvatarX.s * v;
}

void EvaluateAvatarIK(const AvatarConstant& constant, AvatarMemory& memory, AvatarWorkspace& workspace,
                      AvatarOutput& output, bool hints)
{
    using namespace avatarsteps;
    if (!constant.IsHuman() || !output.m_HumanPose || !workspace.m_HumanPoses[0])
        return;
    human::HumanPose& pose = *output.m_HumanPose;
    const human::Human& human = *constant.m_Human;
    bool needed = pose.m_LookAtWeight.x > 0 || pose.m_LookAtWeight.y > 0 || pose.m_LookAtWeight.z > 0 ||
                  pose.m_LookAtWeight.w > 0;
    for (const human::HumanGoal& goal : pose.m_GoalArray)
        needed = needed || goal.m_WeightT > 0 || goal.m_WeightR > 0 || goal.m_HintWeightT > 0;
    skeleton::SkeletonPose& local = *workspace.m_HumanPoses[0];
    skeleton::SkeletonPose& global = *workspace.m_HumanPoses[1];
    // Done even when nothing is solved, because EvaluateAvatarEnd takes the human's root from this
    // pose.
    local.m_X[0] = pose.m_RootX;
    if (needed || hints)
    {
        skeleton::ComputeGlobalPose(*human.m_Skeleton, local, global);
        // The hints are taken from the global pose before the solver runs, so they describe the
        // unsolved limbs.
        if (hints)
            for (int32_t goal = 0; goal < human::kGoalCount; ++goal)
                pose.m_GoalArray[goal].m_HintT = human::HumanGoalHintPosition(human, global, goal);
        if (needed)
            human::SolveHumanIK(human, pose, local, global, *workspace.m_HumanPoses[2]);
    }
    // The goals are remembered for the next evaluation's StabilizeFootGoal. The weights are
    // cleared last, as the solver above still needs them.
    memory.m_LeftFootX = pose.m_GoalArray[0].m_X;
    memory.m_RightFootX = pose.m_GoalArray[1].m_X;
    ClearIKWeights(pose);
}

void EvaluateAvatarEnd(const AvatarConstant& constant, const AvatarMemory& memory, AvatarWorkspace& workspace,
                       AvatarOutput& output)
{
    if (!constant.IsHuman() || !workspace.m_HumanPoses[0] || constant.m_AvatarSkeleton.IsNull() ||
        constant.m_AvatarSkeletonPose.IsNull() || constant.m_HumanSkeletonIndexCount == 0)
        return;
    const human::Human& human = *constant.m_Human;
    const skeleton::Skeleton& humanSkeleton = *human.m_Skeleton;
    const skeleton::Skeleton& avatarSkeleton = *constant.m_AvatarSkeleton;
    // Twists and re-rooting work on this copy, so the solved local pose in m_HumanPoses[0] is left
    // as it was.
    skeleton::SkeletonPose& pose = *workspace.m_HumanPoses[1];
    skeleton::CopySkeletonPose(*workspace.m_HumanPoses[0], pose);
    human::SolveHumanTwists(human, pose, *workspace.m_HumanPoses[2]);
    const int32_t e = constant.m_HumanSkeletonIndexArray[0];
    // Entry 0 names the avatar node that stands for the human's root. Bone 1 is re-rooted below,
    // hence at least two bones.
    if (e < 0 || uint32_t(e) >= avatarSkeleton.m_Count || humanSkeleton.m_Count < 2)
        return;
    if (output.m_SkeletonPose)
    {
        skeleton::SkeletonPose& out = *output.m_SkeletonPose;
        // Nodes that no human bone maps to keep these values from the constant's pose.
        skeleton::CopySkeletonPose(*constant.m_AvatarSkeletonPose, out);
        out.m_X[0] = memory.m_AvatarX;
        // The human skeleton's first bone made global, re-rooted under the avatar node e.
        skeleton::ComputeChainGlobalPose(humanSkeleton, pose, pose, 1, 1);
        skeleton::ComputeChainGlobalPose(avatarSkeleton, out, out, e, 0);
        // With bone 1 global, swapping the root keeps the bone's place in the world. For unrotated
        // bones, a root at height 1 and bone 1 another 0.2 up give 1.2; under a node at 0.3 its
        // new local height is 0.9.
        pose.m_X[0] = out.m_X[e];
        skeleton::ComputeChainLocalPose(avatarSkeleton, out, out, e, 0);
        skeleton::ComputeChainLocalPose(humanSkeleton, pose, pose, 1, 1);
        // The scatter also writes entry 0, so the root is given the node's own local transform and
        // node e ends up unchanged.
        pose.m_X[0] = out.m_X[e];
        skeleton::ScatterSkeletonPose(pose, out, humanSkeleton.m_Count, constant.m_HumanSkeletonIndexArray.Get());
    }
    else if (output.m_AffinePose)
    {
        skeleton::SkeletonAffinePose& out = *output.m_AffinePose;
        skeleton::SkeletonPoseToAffinePose(*constant.m_AvatarSkeletonPose, out);
        out.m_X[0] = skeleton::XformToAffine(memory.m_AvatarX);
        skeleton::ComputeChainGlobalPose(humanSkeleton, pose, pose, 1, 1);
        skeleton::ComputeChainGlobalAffinePose(avatarSkeleton, out, out, e, 0);
        // The human pose stays in xform form here too, so the node is converted on its way in,
        // once as a global and once as a local transform.
        pose.m_X[0] = skeleton::AffineToXform(out.m_X[e]);
        skeleton::ComputeChainLocalAffinePose(avatarSkeleton, out, out, e, 0);
        skeleton::ComputeChainLocalPose(humanSkeleton, pose, pose, 1, 1);
        pose.m_X[0] = skeleton::AffineToXform(out.m_X[e]);
        skeleton::ScatterSkeletonPoseToAffine(pose, out, humanSkeleton.m_Count,
                                              constant.m_HumanSkeletonIndexArray.Get());
    }
}
} // namespace pelvaro::animation
