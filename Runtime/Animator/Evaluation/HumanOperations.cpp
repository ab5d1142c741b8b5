/*
 * Reads a humanoid's body transform from a global skeleton pose and, in the other direction, turns
 * muscle values into local bone rotations. For the body transform, HumanComputeBodyX averages the
 * bones' mass points by mass and adds the rotation spanned by hips and upper arms. For the
 * muscles, HumanPoseMusclesToBones goes through body and fingers and skips bones without a node.
 * HumanMoveMusclesOfAbsentBones therefore has to run before it if the values of missing bones are
 * to show in the pose. The functions keep no state between calls; results are returned or written
 * to the caller's pose.
 */
#include "Runtime/Animator/Evaluation/HumanOperations.h"

#include "Runtime/Animator/Evaluation/BoneMuscles.h"
#include "Runtime/Animator/Evaluation/VectorMath.h"

namespace pelvaro::human
{
using namespace math;

namespace
{
// The goals' end, top and middle bones.
const int32_t kGoalBones[kGoalCount][3] = {{kLeftFoot, kLeftUpperLeg, kLeftLowerLeg},
                                           {kRightFoot, kRightUpperLeg, kRightLowerLeg},
                                           {kLeftHand, kLeftUpperArm, kLeftLowerArm},
                                           {kRightHand, kRightUpperArm, kRightLowerArm}};

bool Has(const Human& human, int32_t bone)
{
    return human.m_HumanBoneIndex[bone] >= 0;
}

// Does not check the index: an absent bone's negative index would read before the pose's array, so
// optional bones need Has first.
float4 Position(const Human& human, const SkeletonPose& pose, int32_t bone)
{
    return pose.m_X[human.m_HumanBoneIndex[bone]].t;
}

float4 Midpoint(const Human& human, const SkeletonPose& pose, int32_t a, int32_t b)
{
    return (Position(human, pose, a) + Position(human, pose, b)) * 0.5f;
}

float4 Normalized3(const float4& v)
{
    return v * rsqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

void MoveMuscle(float* muscles, int32_t to, int32_t from, float share)
{
    muscles[to] += share * muscles[from];
}
} // namespace

float4 HumanBoneMassPoint(const Human& human, const SkeletonPose& pose, int32_t bone)
{
    switch (bone)
    {
    case kHips:
        return (Position(human, pose, kLeftUpperLeg) + Position(human, pose, kRightUpperLeg) +
                Position(human, pose, kSpine)) *
               (1.0f / 3.0f);
    case kLeftUpperLeg:
        return Midpoint(human, pose, kLeftUpperLeg, kLeftLowerLeg);
    case kRightUpperLeg:
        return Midpoint(human, pose, kRightUpperLeg, kRightLowerLeg);
    case kLeftLowerLeg:
        return Midpoint(human, pose, kLeftLowerLeg, kLeftFoot);
    case kRightLowerLeg:
        return Midpoint(human, pose, kRightLowerLeg, kRightFoot);
    case kSpine:
        if (Has(human, kChest))
            return Midpoint(human, pose, kSpine, kChest);
        // The weights 0.1 + 2 · 0.45 add up to 1, so the point moves along with the body. With the
        // spine at height 1.0 and both upper arms at 1.4 it lies at 0.1 + 1.26 = 1.36.
        return Position(human, pose, kSpine) * 0.1f +
               (Position(human, pose, kLeftUpperArm) + Position(human, pose, kRightUpperArm)) * 0.45f;
    case kChest:
        // One missing bone of the three is enough to fall back to the upper arms, which are read
        // unchecked.
        if (Has(human, kNeck) && Has(human, kLeftShoulder) && Has(human, kRightShoulder))
            return (Position(human, pose, kChest) + Position(human, pose, kNeck) +
                    Position(human, pose, kLeftShoulder) + Position(human, pose, kRightShoulder)) *
                   0.25f;
        return (Position(human, pose, kChest) + Position(human, pose, kLeftUpperArm) +
                Position(human, pose, kRightUpperArm)) *
               (1.0f / 3.0f);
    case kNeck:
        return Midpoint(human, pose, kNeck, kHead);
    case kLeftShoulder:
        return Midpoint(human, pose, kLeftShoulder, kLeftUpperArm);
    case kRightShoulder:
        return Midpoint(human, pose, kRightShoulder, kRightUpperArm);
    case kLeftUpperArm:
        return Midpoint(human, pose, kLeftUpperArm, kLeftLowerArm);
    case kRightUpperArm:
        return Midpoint(human, pose, kRightUpperArm, kRightLowerArm);
    case kLeftLowerArm:
        // The left upper arm with the left hand, as the body model has it.
        return Midpoint(human, pose, kLeftUpperArm, kLeftHand);
    case kRightLowerArm:
        return Midpoint(human, pose, kRightLowerArm, kRightHand);
    default:
        return Position(human, pose, bone);
    }
}

// Builds a frame from four joints: u runs from the middle of the upper legs to the middle of the
// upper arms, r from left to right, summed over both pairs. The limbs' own rotations play no part,
// only where these joints lie.
float4 HumanComputeBodyRotation(const Human& human, const SkeletonPose& pose)
{
    const float4 legs = Midpoint(human, pose, kLeftUpperLeg, kRightUpperLeg);
    const float4 arms = Midpoint(human, pose, kLeftUpperArm, kRightUpperArm);
    const float4 u = Normalized3(arms - legs);
    const float4 r = Normalized3((Position(human, pose, kRightUpperLeg) - Position(human, pose, kLeftUpperLeg)) +
                                 (Position(human, pose, kRightUpperArm) - Position(human, pose, kLeftUpperArm)));
    // u is kept as measured and x is rebuilt at right angles to it, so a tilt of r towards u is
    // dropped. r = (1, 0, 0) and u = (0, 1, 0) give z = (0, 0, 1) and x = (1, 0, 0).
    const float4 z = cross(r, u);
    const float4 x = cross(u, z);
    const float m00 = x.x, m10 = x.y, m20 = x.z, m01 = u.x, m11 = u.y, m21 = u.z, m02 = z.x, m12 = z.y, m22 = z.z;
    float4 q;
    // Each branch computes the quaternion scaled by a component that cannot be near zero, its
    // diagonal sum being at least 1, so the normalization stays stable. A half turn about y has
    // the diagonal (-1, 1, -1) and takes the last branch: (0, 4, 0, 0).
    if (m00 >= 0)
        q = m11 + m22 < 0 ? float4{1 + m00 - m11 - m22, m01 + m10, m02 + m20, m21 - m12}
                          : float4{m21 - m12, m02 - m20, m10 - m01, 1 + m00 + m11 + m22};
    else
        q = m11 < m22 ? float4{m02 + m20, m12 + m21, 1 - m00 - m11 + m22, m10 - m01}
                      : float4{m01 + m10, 1 - m00 + m11 - m22, m12 + m21, m02 - m20};
    // Taking off m_RootX's rotation on the right makes the result the identity when the measured
    // frame equals it, and R when the body is turned from there by R.
    return normalize4(qmul(normalize4(q), qconj(human.m_RootX.q)));
}

xform HumanComputeBodyX(const Human& human, const SkeletonPose& pose)
{
    float total = 0;
    float4 sum{0, 0, 0, 0};
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
        if (Has(human, bone))
        {
            // Only present bones count towards the total, so the average stays right without the
            // optional ones. Mass 2 at height 1.0 and mass 1 at 1.6 give 3.6 / 3 = 1.2.
            total += human.m_HumanBoneMass[bone];
            sum = sum + HumanBoneMassPoint(human, pose, bone) * human.m_HumanBoneMass[bone];
        }
    xform body;
    body.t = sum * (1.0f / total);
    body.t.w = 0;
    body.q = HumanComputeBodyRotation(human, pose);
    return body;
}

// The goal indexes kGoalBones unchecked. Hands use the middle joint itself; for feet the point is
// shifted from the knee against the y axis of the foot's muscle frame, by 0.25 at scale 1.
float4 HumanGoalHintPosition(const Human& human, const SkeletonPose& pose, int32_t goal)
{
    const int32_t end = kGoalBones[goal][0];
    const float4 middle = Position(human, pose, kGoalBones[goal][2]);
    if (goal >= 2)
        return middle;
    const int32_t node = human.m_HumanBoneIndex[end];
    const skeleton::Skeleton& skeleton = *human.m_Skeleton;
    const int32_t axesId = skeleton.m_Node[node].m_AxesId;
    const float4 postQ = axesId >= 0 ? skeleton.m_AxesArray[axesId].m_PostQ : kIdentityQuaternion;
    const float4 up = quatMulVec(qmul(pose.m_X[node].q, postQ), {0, 1, 0, 0});
    return middle - up * (0.25f * human.m_Scale);
}

// Changes the pose in place. Sources are zeroed after the hand-over, so a second call adds
// nothing; the sums are not clamped.
void HumanMoveMusclesOfAbsentBones(const Human& human, HumanPose& pose)
{
    float* m = pose.m_DoFArray;
    const auto moveAll = [m](int32_t to, int32_t from) {
        for (int32_t i = 0; i < 3; ++i)
        {
            m[to + i] += m[from + i];
            m[from + i] = 0;
        }
    };
    if (!Has(human, kNeck))
        moveAll(9, 6);
    if (!Has(human, kChest))
        moveAll(0, 3);
    for (const int32_t shoulder : {34, 43})
    {
        if (Has(human, shoulder == 34 ? kLeftShoulder : kRightShoulder))
            continue;
        // Only a share is passed on: a shoulder value of 0.4 adds 0.06 here and, from the second
        // muscle, 0.1125 below.
        MoveMuscle(m, shoulder + 2, shoulder, 0.15f);
        MoveMuscle(m, shoulder + 3, shoulder + 1, 0.28125f);
        m[shoulder] = 0;
        m[shoulder + 1] = 0;
    }
}

void HumanBoneMusclesToRotation(const Human& human, const float* muscles, SkeletonPose& localPose, int32_t bone)
{
    const int32_t node = human.m_HumanBoneIndex[bone];
    if (node == -1)
        return;
    float4 vector{0, 0, 0, 0};
    float* axis = &vector.x;
    // Fills the vector from z down to x: muscle 0 goes to z, 1 to y, 2 to x. An axis without a
    // muscle stays 0.
    for (int32_t which = 0; which < 3; ++which)
        if (const int32_t muscle = BoneMuscle(bone, which); muscle != -1)
            axis[2 - which] = muscles[muscle];
    skeleton::BoneMusclesToRotation(*human.m_Skeleton, localPose, vector, node);
}

void HandPoseMusclesToBones(const Hand& hand, const skeleton::Skeleton& skeleton, const HandPose& handPose,
                            SkeletonPose& localPose)
{
    // The first phalanx also takes muscle 1, as its y; the others turn about z alone, from muscles
    // 2 and 3.
    static const int32_t kFirstMuscle[kPhalanxCount] = {0, 2, 3};
    for (int32_t finger = 0; finger < kFingerCount; ++finger)
        for (int32_t phalanx = 0; phalanx < kPhalanxCount; ++phalanx)
        {
            const int32_t node = hand.m_HandBoneIndex[kPhalanxCount * finger + phalanx];
            if (node < 0)
                continue;
            const float* muscles = handPose.m_DoFArray + kFingerMuscleCount * finger;
            const float4 vector{0, phalanx == 0 ? muscles[1] : 0, muscles[kFirstMuscle[phalanx]], 0};
            skeleton::BoneMusclesToRotation(skeleton, localPose, vector, node);
        }
}

void HumanPoseMusclesToBones(const Human& human, const HumanPose& pose, SkeletonPose& localPose)
{
    // Starts at 1: bone 0 gets no rotation from muscles.
    for (int32_t bone = 1; bone < kHumanBoneCount; ++bone)
        HumanBoneMusclesToRotation(human, pose.m_DoFArray, localPose, bone);
    if (human.m_HasLeftHand)
        HandPoseMusclesToBones(*human.m_LeftHand, *human.m_Skeleton, pose.m_LeftHandPose, localPose);
    if (human.m_HasRightHand)
        HandPoseMusclesToBones(*human.m_RightHand, *human.m_Skeleton, pose.m_RightHandPose, localPose);
}
} // namespace pelvaro::human
