/*
 * Poses arms and legs by editing a local pose and keeping the matching part of the global pose up
 * to date. StretchLimb lengthens a limb for a far target, SolveLimbIK bends and aims it at a goal,
 * SolveLimbHint swings its middle joint towards a hint, and SetGoalEndRotation gives the hand or
 * foot its final orientation. The last belongs after the others, because turning the upper bones
 * also turns the end. The twist solvers move roll between neighbouring bones while holding the
 * child's orientation, and use the scratch pose as working space. The position solvers read global
 * positions on entry, so these must already match the local pose.
 */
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
// The bend muscle added to find a straight limb's bend plane: enough to leave the line, small
// enough to stay inside any joint's range.
constexpr float kStraightLimbBendProbe = 0.1f;
using math::float4;
using skeleton::Skeleton;
using skeleton::SkeletonPose;

// Clears w, so that nothing carried in the fourth component of a position leaks into later vector
// and quaternion maths.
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
// The angle is in radians. A quarter turn about y gives (0, 0.707, 0, 0.707).
float4 AxisAngle(const float4& unitAxis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return {unitAxis.x * s, unitAxis.y * s, unitAxis.z * s, std::cos(angle * 0.5f)};
}
// The shortest arc from a to b with its axis part scaled (1: the whole turn); identity when
// either is zero or they are opposite.
float4 ScaledArc(const float4& a, const float4& b, float scale)
{
    // Neither input has to be unit length, because the cross product and the w term both grow with
    // the product of the lengths. The scale acts on the tangent of half the angle, not on the
    // angle: half of a 90 degree arc gives 2 · atan(0.5), about 53 degrees, not 45.
    const float4 axis = math::cross(a, b);
    const float4 q{axis.x * scale, axis.y * scale, axis.z * scale, Dot3(a, b) + Length3(a) * Length3(b)};
    const float lengthSquared = math::dot4(q, q);
    return lengthSquared > 1e-20f ? q * math::rsqrt(lengthSquared) : math::kIdentityQuaternion;
}
// The node's local rotation from its global one (the parent's global kept).
void LocalRotationFromGlobal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node)
{
    // Needs the parent's global rotation to be current. A root has no parent, so its local and
    // global rotations are equal.
    const int32_t parent = skeleton.m_Node[node].m_ParentId;
    const float4 parentRotation = parent >= 0 ? global.m_X[parent].q : math::kIdentityQuaternion;
    local.m_X[node].q = math::normalizeSafe(math::qmul(math::qconj(parentRotation), global.m_X[node].q));
}
// log2 of x > 0 by its exponent and a cubic in the mantissa.
float ApproximateLog2(float x)
{
    // Written as a negation so that NaN is caught along with zero and negative values.
    if (!(x > 0))
        return -127.0f;
    // For x = 6, frexp gives 0.75 and 3, so the mantissa is 1.5, f is 0.5 and the result is 2 +
    // 0.585. The cubic is 0 at f = 0 and 1 at f = 1, so neighbouring powers of two join without a
    // step.
    int exponent = 0;
    const float mantissa = std::frexp(x, &exponent) * 2.0f; // x = mantissa · 2^(exponent - 1)
    const float f = mantissa - 1.0f;
    return float(exponent - 1) + 1.4379071f * f + f * f * (0.19438113f * f - 0.6322882f);
}
float ApproximateExp2(float y)
{
    // Floor keeps g in 0 to 1 for negative y as well: -1.5 splits into -2 and 0.5. The quadratic
    // runs from 1 to 2 over that range, which ldexp then scales by the whole power.
    const float i = std::floor(y);
    const float g = y - i;
    return std::ldexp(1.0f + 0.6822701f * g + 0.31772992f * g * g, int(i));
}
const skeleton::Axes* AxesOf(const Skeleton& skeleton, int32_t node)
{
    // Null stands for a node without axes, whether its id is negative or past the end of the
    // array. Both muscle frame helpers then use the plain local rotation.
    const int32_t id = skeleton.m_Node[node].m_AxesId;
    return id < 0 || uint32_t(id) >= skeleton.m_AxesCount ? nullptr : &skeleton.m_AxesArray[id];
}
// The node's local rotation in its muscle frame (identity without axes).
float4 MuscleFrameRotation(const Skeleton& skeleton, const SkeletonPose& local, int32_t node)
{
    const skeleton::Axes* axes = AxesOf(skeleton, node);
    const float4 q = local.m_X[node].q;
    return axes ? math::normalizeSafe(math::qmul(math::qmul(math::qconj(axes->m_PreQ), q), axes->m_PostQ)) : q;
}
void SetFromMuscleFrame(const Skeleton& skeleton, SkeletonPose& local, int32_t node, const float4& r)
{
    // The exact inverse of MuscleFrameRotation: there the pre-rotation is undone on the left and
    // the post-rotation applied on the right, here it is the other way round.
    const skeleton::Axes* axes = AxesOf(skeleton, node);
    local.m_X[node].q = axes ? math::normalizeSafe(math::qmul(math::qmul(axes->m_PreQ, r), math::qconj(axes->m_PostQ)))
                             : math::normalizeSafe(r);
}
// r = swing ⊗ twist about x: the twist's tangent of half its angle.
float TwistTangent(const float4& r)
{
    // For a pure twist of 60 degrees, x is 0.5 and w is 0.866, which gives 0.577, the tangent of
    // 30 degrees. A w of exactly zero is replaced to avoid dividing by it, and then any x of
    // normal size reads as nearly 180 degrees.
    return r.x / (r.w == 0 ? 1e-6f : r.w);
}
float4 SwingOf(const float4& r)
{
    // The x and w parts, normalised, are the twist by itself. Undoing it on the right leaves a
    // rotation with no x part.
    const float4 twist = math::normalizeSafe({r.x, 0, 0, r.w == 0 ? 1e-6f : r.w});
    return math::normalizeSafe(math::qmul(r, math::qconj(twist)));
}
// The scratch pose's rotations of top down to bottom relative to top's parent.
void RelativeRotations(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& scratch, int32_t top,
                       int32_t bottom)
{
    // With identity in the parent's place, the chain starts from there instead of from the world.
    // This overwrites the parent's rotation in scratch, so scratch must not be a pose whose global
    // values are still needed.
    const int32_t parent = skeleton.m_Node[top].m_ParentId;
    if (parent >= 0)
        scratch.m_X[parent].q = math::kIdentityQuaternion;
    skeleton::ComputeChainGlobalRotations(skeleton, local, scratch, bottom, top);
}
// The node's local rotation taken from its kept relative orientation.
void RestoreOrientation(const Skeleton& skeleton, SkeletonPose& scratch, SkeletonPose& local, int32_t node,
                        const float4& kept)
{
    // The local rotation is worked out against the parent's rotation in scratch, so
    // RelativeRotations has to run after the last change to the bones above.
    scratch.m_X[node].q = kept;
    skeleton::ComputeChainLocalRotations(skeleton, scratch, local, node, node);
}
} // namespace limbsolvers

float EndTwistDegrees(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& local, int32_t node)
{
    using namespace limbsolvers;
    // The tangent belongs to half the angle, hence the doubling, and the last factor turns radians
    // into degrees. The result lies between 0 and 180 and drops the direction of the twist.
    return std::fabs(2 * std::atan(TwistTangent(MuscleFrameRotation(skeleton, local, node)))) * 57.29578f;
}

void SolveBoneTwist(const Human& human, skeleton::SkeletonPose& local, skeleton::SkeletonPose& scratch, int32_t bone,
                    int32_t childBone, float factor)
{
    using namespace limbsolvers;
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t b = human.m_HumanBoneIndex[bone];
    const int32_t c = human.m_HumanBoneIndex[childBone];
    // A rig without either bone has no twist to share between them.
    if (b < 0 || c < 0 || uint32_t(b) >= skeleton.m_Count || uint32_t(c) >= skeleton.m_Count)
        return;
    // The child's orientation is recorded before its parent changes. It is put back at the end,
    // and this is what moves the removed twist into the child instead of losing it.
    RelativeRotations(skeleton, local, scratch, b, c);
    const float4 keptChild = scratch.m_X[c].q;
    const float4 before = local.m_X[b].q;
    float4 muscles = skeleton::BoneRotationToMuscles(skeleton, local, b);
    // Component x is the twist. With a factor of 0.5, a twist of 0.6 becomes 0.3 here and the
    // child takes up the rest.
    muscles.x *= factor;
    skeleton::BoneMusclesToRotation(skeleton, local, muscles, b);
    float4 rotation = local.m_X[b].q;
    skeleton::AlignBoneAxisSwing(skeleton, before, rotation, b, rotation);
    local.m_X[b].q = rotation;
    // The bone has changed since the first call, so the child's parent rotation in scratch is
    // stale and must be computed again before the restore.
    RelativeRotations(skeleton, local, scratch, b, c);
    RestoreOrientation(skeleton, scratch, local, c, keptChild);
}

void SolveHumanTwists(const Human& human, skeleton::SkeletonPose& local, skeleton::SkeletonPose& scratch)
{
    struct Twist
    {
        int32_t bone, child;
        float factor;
    };
    // In each limb the lower bone comes before the upper one. The upper bone's solve pushes twist
    // into the lower bone, and in the reverse order that twist would be scaled a second time by
    // the lower bone's factor. The four limbs do not depend on each other.
    const Twist twists[] = {
        {kLeftLowerArm, kLeftHand, human.m_ForeArmTwist},     {kLeftUpperArm, kLeftLowerArm, human.m_ArmTwist},
        {kRightLowerArm, kRightHand, human.m_ForeArmTwist},   {kRightUpperArm, kRightLowerArm, human.m_ArmTwist},
        {kLeftLowerLeg, kLeftFoot, human.m_LegTwist},         {kLeftUpperLeg, kLeftLowerLeg, human.m_UpperLegTwist},
        {kRightLowerLeg, kRightFoot, human.m_LegTwist},       {kRightUpperLeg, kRightLowerLeg, human.m_UpperLegTwist},
    };
    for (const Twist& twist : twists)
        SolveBoneTwist(human, local, scratch, twist.bone, twist.child, twist.factor);
}

// Moves twist from the end bone into the middle bone while the end keeps its orientation relative
// to the middle bone's parent. It repeats until the remaining twist is under the threshold or the
// passes run out; zero passes leave the pose alone. Both bones must be mapped, as their node
// indices are used unchecked.
void TransferEndTwist(const Human& human, skeleton::SkeletonPose& local, skeleton::SkeletonPose& scratch, int32_t midBone,
                      int32_t endBone, int32_t passes, float thresholdDegrees)
{
    using namespace limbsolvers;
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t m = human.m_HumanBoneIndex[midBone];
    const int32_t n = human.m_HumanBoneIndex[endBone];
    RelativeRotations(skeleton, local, scratch, m, n);
    const float4 keptEnd = scratch.m_X[n].q;
    const float4 keptMid = local.m_X[m].q;
    // Larger than any angle measured below, which stays within 180.
    float previous = 360.0f;
    for (int32_t pass = 0; pass < passes; ++pass)
    {
        const float4 r = MuscleFrameRotation(skeleton, local, n);
        const float angle = std::fabs(2 * std::atan(TwistTangent(r))) * 57.29578f;
        // The first two passes may raise the twist without ending the loop, as the first one
        // resets both joints. From the third on, an increase means the steps no longer help.
        if (angle < thresholdDegrees || (pass >= 2 && angle > previous))
            break;
        previous = angle;
        if (pass == 0)
        {
            // The first pass starts both joints from zero muscles. Later ones keep the end's swing
            // and strip only its twist.
            skeleton::BoneMusclesToRotation(skeleton, local, float4{}, m);
            skeleton::BoneMusclesToRotation(skeleton, local, float4{}, n);
        }
        else
        {
            SetFromMuscleFrame(skeleton, local, n, SwingOf(r));
        }
        // Mid turned so the end, with its new local rotation, keeps its orientation.
        local.m_X[m].q = math::kIdentityQuaternion;
        // With the middle bone at identity, scratch holds just the rotation gathered below it.
        // Multiplying the kept end orientation by the inverse of that gives the middle rotation
        // which brings the end back to where it was.
        RelativeRotations(skeleton, local, scratch, m, n);
        float4 rotation = math::normalizeSafe(math::qmul(keptEnd, math::qconj(scratch.m_X[n].q)));
        skeleton::AlignBoneAxisSwing(skeleton, keptMid, rotation, m, rotation);
        local.m_X[m].q = rotation;
        // The alignment step may have moved the middle bone off that exact answer, so the end is
        // solved again and takes up what is left.
        RelativeRotations(skeleton, local, scratch, m, n);
        RestoreOrientation(skeleton, scratch, local, n, keptEnd);
    }
}

void SetGoalEndRotation(const Human& human, const math::float4& target, int32_t goal, skeleton::SkeletonPose& local,
                        skeleton::SkeletonPose& global, skeleton::SkeletonPose& scratch)
{
    constexpr int32_t kLimbs[4][3] = {{kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
                                      {kRightUpperLeg, kRightLowerLeg, kRightFoot},
                                      {kLeftUpperArm, kLeftLowerArm, kLeftHand},
                                      {kRightUpperArm, kRightLowerArm, kRightHand}};
    // A goal outside the table is ignored and the poses stay as they are. For a valid goal the end
    // bone must be mapped.
    if (goal < 0 || goal > 3)
        return;
    const skeleton::Skeleton& skeleton = *human.m_Skeleton;
    const int32_t end = human.m_HumanBoneIndex[kLimbs[goal][2]];
    const int32_t parent = skeleton.m_Node[end].m_ParentId;
    const math::float4 parentRotation = parent >= 0 ? global.m_X[parent].q : math::kIdentityQuaternion;
    // The target is a global rotation, so the parent's is taken off first. This relies on the
    // parent's global rotation matching the current local pose.
    local.m_X[end].q = math::normalizeSafe(math::qmul(math::qconj(parentRotation), target));
    TransferEndTwist(human, local, scratch, kLimbs[goal][1], kLimbs[goal][2], 1, 0.05f);
    // The twist transfer changed the middle bone in the local pose only, so the global chain is
    // rebuilt from the top of the limb to its end. Fingers or toes below the end are outside that
    // chain.
    skeleton::ComputeChainGlobalPose(skeleton, local, global, end, human.m_HumanBoneIndex[kLimbs[goal][0]]);
}

float ApproximateArcCosine(float x)
{
    // Uses arccos x = π/2 - arcsin x. The clamp keeps rounding slightly past 1 or -1 inside the
    // domain.
    return 1.5707964f - math::arcSine(std::clamp(x, -1.0f, 1.0f));
}

float ApproximateFourthPowerOfComplement(float w)
{
    // Computes (1 - w)^4 as 2^(4 · log2(1 - w)). For w = 0.5 that is 2^-4 = 0.0625 and for w = 0
    // it is 1. At w = 1 the logarithm returns its floor of -127, and the max holds the product
    // there too, leaving a vanishingly small value rather than zero.
    return limbsolvers::ApproximateExp2(std::max(4.0f * limbsolvers::ApproximateLog2(1.0f - w), -127.0f));
}

void StretchLimb(const skeleton::Skeleton& skeleton, int32_t top, int32_t mid, int32_t end, const math::float4& target,
                 float amount, skeleton::SkeletonPose& local, skeleton::SkeletonPose& global)
{
    using namespace limbsolvers;
    // Also turns away NaN, and keeps the division by 2 · amount below from meeting zero.
    if (!(amount > 0))
        return;
    const float limb = Length3(Direction(global.m_X[top].t, global.m_X[mid].t)) +
                       Length3(Direction(global.m_X[mid].t, global.m_X[end].t));
    if (!(limb > 0))
        return;
    // The distance to the target as a share of the limb's present length. Stretching begins a
    // little before full reach, at 1 - amount, so the limb does not snap as it straightens.
    const float reach = Length3(Direction(global.m_X[top].t, target)) / limb;
    if (!(reach > 1 - amount))
        return;
    // With an amount of 0.05 and a target exactly at full reach, s is 0.05 / 0.1 = 0.5 and the
    // factor 1 + 0.05 · 0.25 = 1.0125. From a reach of 1.05 on, s stays at 1 and the factor at
    // 1.05.
    const float s = std::clamp((reach - (1 - amount)) / (2 * amount), 0.0f, 1.0f);
    const float factor = 1 + amount * s * s;
    // Scaling both offsets alike lengthens the two segments in proportion. The local pose itself
    // changes, so a second call on the same pose would stretch it further.
    local.m_X[mid].t = local.m_X[mid].t * factor;
    local.m_X[end].t = local.m_X[end].t * factor;
    skeleton::ComputeChainGlobalPose(skeleton, local, global, end, mid);
}

void SolveLimbIK(const skeleton::Skeleton& skeleton, int32_t top, int32_t mid, int32_t end, const math::float4& goal,
                 skeleton::SkeletonPose& local, skeleton::SkeletonPose& global, float weight)
{
    using namespace limbsolvers;
    const float w = std::clamp(weight, 0.0f, 1.0f);
    // The starting rotations are saved because the solve overwrites both joints and the weight
    // blends back towards them at the end.
    const float4 keptTop = local.m_X[top].q;
    const float4 keptMid = local.m_X[mid].q;

    // A relaxed mid joint: twist kept, the side swing gone, the bend eased.
    const float4 muscles = skeleton::BoneRotationToMuscles(skeleton, local, mid);
    const float4 relaxed{muscles.x, 0, muscles.z * 0.9f, 0};
    skeleton::BoneMusclesToRotation(skeleton, local, relaxed, mid);
    // Lengths and angles below are measured on the relaxed pose, so its global positions have to
    // be refreshed first.
    skeleton::ComputeChainGlobalPose(skeleton, local, global, end, top);

    const float4 topToMid = Direction(global.m_X[top].t, global.m_X[mid].t);
    const float4 midToEnd = Direction(global.m_X[mid].t, global.m_X[end].t);
    const float a = Length3(topToMid);
    const float b = Length3(midToEnd);
    // A segment of zero length has no angle at the middle joint. The bend is skipped then, but the
    // aiming step still runs.
    if (a > 0 && b > 0)
    {
        const float c = Length3(Direction(global.m_X[top].t, global.m_X[end].t));
        const float d = Length3(Direction(global.m_X[top].t, goal));
        // The law of cosines gives the angle at the middle joint. With a = b = 1, a distance of
        // 1.414 means a cosine of 0, a right angle, and a distance of 2 means -1, a straight limb.
        // A goal at 2.5 would give -2.125 and is clamped to -1, so an unreachable goal straightens
        // the limb.
        const float cosCurrent = std::clamp((a * a + b * b - c * c) / (2 * a * b), -1.0f, 1.0f);
        const float cosGoal = std::clamp((a * a + b * b - d * d) / (2 * a * b), -1.0f, 1.0f);
        // The bend plane's normal. A straight limb has none of its own: it bends the way more of its
        // mid joint's bend takes it (a straight knee folds forward, not sideways), or about any axis
        // across it when that joint does not bend.
        const float4 u = topToMid * -1.0f;
        float4 normal = math::cross(u, midToEnd);
        // The cross product's length is a · b times the sine of the angle, so this threshold tests
        // the angle whatever the size of the limb.
        if (Length3(normal) < 1e-6f * a * b)
        {
            skeleton::BoneMusclesToRotation(skeleton, local, relaxed + float4{0, 0, kStraightLimbBendProbe, 0}, mid);
            skeleton::ComputeChainGlobalPose(skeleton, local, global, end, mid);
            normal = math::cross(u, Direction(global.m_X[mid].t, global.m_X[end].t));
            // The probe serves only to find the plane; the relaxed pose must be back in both local
            // and global form before the real turn is applied.
            skeleton::BoneMusclesToRotation(skeleton, local, relaxed, mid);
            skeleton::ComputeChainGlobalPose(skeleton, local, global, end, mid);
        }
        if (Length3(normal) < 1e-6f * a * b)
        {
            // The x axis fails when the segment runs along it, and y is then certain to be across.
            // The normal therefore has some length by the time it is divided by it.
            normal = math::cross(u, float4{1, 0, 0, 0});
            if (Length3(normal) < 1e-6f * a)
                normal = math::cross(u, float4{0, 1, 0, 0});
        }
        normal = normal * (1.0f / Length3(normal));
        // Turning the lower segment about u × v by +α opens the angle at mid by α.
        const float turn = ApproximateArcCosine(cosGoal) - ApproximateArcCosine(cosCurrent);
        // The normal is in global space, so the turn is applied on the left of the global rotation
        // and then converted to a local one.
        global.m_X[mid].q = math::normalizeSafe(math::qmul(AxisAngle(normal, turn), global.m_X[mid].q));
        LocalRotationFromGlobal(skeleton, global, local, mid);
    }
    // Because q and -q are the same rotation, the solved one is aligned with the saved one before
    // they are mixed component by component. A weight of zero gives back the saved rotation.
    local.m_X[mid].q = math::normalizeSafe(math::lerp(keptMid, math::alignedTo(keptMid, local.m_X[mid].q), w));
    skeleton::ComputeChainGlobalPose(skeleton, local, global, end, mid);

    // The bend has set the distance from top to end, so one shortest arc at the top joint can now
    // bring the end onto the goal, or into line with it when it is out of reach. The chain must be
    // current, which is why it is rebuilt just above.
    const float4 aim = ScaledArc(Direction(global.m_X[top].t, global.m_X[end].t), Direction(global.m_X[top].t, goal), 1);
    global.m_X[top].q = math::normalizeSafe(math::qmul(aim, global.m_X[top].q));
    LocalRotationFromGlobal(skeleton, global, local, top);
    const float4 aimed = local.m_X[top].q;
    // The top joint follows the weight faster than the middle one: at 0.5 only about 6 percent of
    // the old rotation remains here, against half at the middle joint. At weight zero the saved
    // rotation returns.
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
    // With top and end in the same place there is no axis to swing around.
    if (!(axisLength > 0))
        return;
    const float4 axis = toEnd * (1.0f / axisLength);
    const float4 toMid = Direction(topPosition, global.m_X[mid].t);
    const float4 toHint = Direction(topPosition, hint);
    // Only the parts across the top-to-end axis count. Both vectors are then perpendicular to it,
    // so the arc between them turns about that axis and leaves the end's position in place.
    const float4 e = toMid - axis * Dot3(toMid, axis);
    const float4 h = toHint - axis * Dot3(toHint, axis);
    const float eLength = Length3(e);
    const float hLength = Length3(h);
    // A middle joint or hint lying on the axis gives no direction to turn from or towards.
    if (!(eLength > 0) || !(hLength > 0))
        return;
    // The threshold is a share of the limb's length. A limb straighter than this is left alone,
    // since its small sideways offset is a poor guide to where the joint points.
    const float limit = (Length3(toMid) + Length3(Direction(global.m_X[mid].t, global.m_X[end].t))) * threshold;
    if (!(eLength > limit))
        return;
    // The effect fades in between one and two limits instead of switching on: with a limit of 0.1
    // and an offset of 0.15 the factor is 1 - 0.05 / 0.1 = 0.5, before the weight. A threshold of
    // zero takes the first branch, so nothing is divided by a zero limit.
    const float factor = (eLength > 2 * limit ? 1.0f : 1.0f - (2 * limit - eLength) / limit) * w;
    // A hint exactly opposite the middle joint gives identity, so the limb does not turn at all in
    // that case.
    const float4 turn = ScaledArc(e, h, factor);
    global.m_X[top].q = math::normalizeSafe(math::qmul(turn, global.m_X[top].q));
    LocalRotationFromGlobal(skeleton, global, local, top);
    // The end keeps its position but turns along with the limb, so an orientation set for it
    // earlier no longer holds.
    skeleton::ComputeChainGlobalPose(skeleton, local, global, end, top);
}
} // namespace pelvaro::human
