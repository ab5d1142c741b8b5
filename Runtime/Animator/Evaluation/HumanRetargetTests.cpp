#include "Runtime/Animator/Evaluation/HumanRetarget.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Content/HumanoidWalker.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animator/Evaluation/AvatarConstant.h"
#include "Runtime/Animator/Evaluation/HumanPose.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Animator/Evaluation/VectorMath.h"

namespace pelvaro::human
{
namespace retarget_tests
{
using math::float4;
using math::xform;

float Distance(const float4& a, const float4& b)
{
    const float4 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The written walker standing in its T pose: node 0 the skeleton root, node b + 1 human bone b,
// the feet's axes a foot length long.
struct StandingHuman
{
    StandingHuman()
    {
        local = skeleton::CreateSkeletonPose(*human.m_Skeleton, allocator);
        global = skeleton::CreateSkeletonPose(*human.m_Skeleton, allocator);
        scratch = skeleton::CreateSkeletonPose(*human.m_Skeleton, allocator);
    }
    void Retarget(const HumanPose& pose, const xform& base = xform())
    {
        RetargetHumanPoseToSkeleton(human, pose, nullptr, base, work, *local, *global);
    }
    const float4& Position(int32_t bone) const { return global->m_X[human.m_HumanBoneIndex[bone]].t; }

    memory::ChainedAllocator allocator;
    Human& human =
        *animationwriter::CreateHumanAvatarConstant(humanoidwalker::WalkerDescription(), allocator)->m_Human;
    HumanPose work;
    skeleton::SkeletonPose* local = nullptr;
    skeleton::SkeletonPose* global = nullptr;
    skeleton::SkeletonPose* scratch = nullptr;
};

TEST(HumanRetarget, IKWeightsOfZeroLeaveTheRetargetedPose)
{
    StandingHuman standing;
    HumanPose pose;
    pose.m_DoFArray[20] = 0.3f;
    pose.m_GoalArray[2].m_X.t = {2, 2, 2, 0};
    pose.m_LookAtPosition = {0, 2, 5, 0};
    standing.Retarget(pose);
    const uint32_t count = standing.local->m_Count;
    std::vector<xform> before(standing.local->m_X.Get(), standing.local->m_X.Get() + count);
    SolveHumanIK(standing.human, standing.work, *standing.local, *standing.global, *standing.scratch);
    for (uint32_t node = 0; node < count; ++node)
        EXPECT_EQ(standing.local->m_X[node], before[node]) << node;
}

TEST(HumanRetarget, AHandGoalInReachIsMet)
{
    StandingHuman standing;
    HumanPose pose;
    standing.Retarget(pose);
    const float4 shoulder = standing.Position(kLeftUpperArm);
    HumanPose goals = standing.work;
    goals.m_GoalArray[2].m_X.t = shoulder + float4{-0.3f, -0.25f, 0.15f, 0};
    goals.m_GoalArray[2].m_WeightT = 1;
    goals.m_GoalArray[3].m_X.t = standing.Position(kRightHand);
    SolveHumanIK(standing.human, goals, *standing.local, *standing.global, *standing.scratch);
    // Met within 1e-4 over the walker's arm of 0.53, the IK's polynomial arc cosine included.
    EXPECT_LT(Distance(standing.Position(kLeftHand), goals.m_GoalArray[2].m_X.t), 1e-4f);
    skeleton::SkeletonPose* check = skeleton::CreateSkeletonPose(*standing.human.m_Skeleton, standing.allocator);
    skeleton::ComputeGlobalPose(*standing.human.m_Skeleton, *standing.local, *check);
    EXPECT_LT(Distance(check->m_X[kLeftHand + 1].t, standing.Position(kLeftHand)), 1e-5f) << "globals current";
}

// Foot goals stand a foot length back along the goal's x axis; hand goals are not moved; both
// are scaled by the human and placed by the base transform.
TEST(HumanRetarget, FootGoalsMoveAFootLengthBack)
{
    StandingHuman standing;
    standing.human.m_Scale = 2;
    HumanPose pose;
    pose.m_GoalArray[0].m_X.t = {1, 0, 0, 0};
    pose.m_GoalArray[0].m_X.q = {0, 0.70710677f, 0, 0.70710677f}; // x turned to -z
    pose.m_GoalArray[2].m_X.t = {1, 0, 0, 0};
    xform base;
    base.t = {0, 0, 3, 0};
    standing.Retarget(pose, base);
    EXPECT_LT(Distance(standing.work.m_GoalArray[0].m_X.t, {2, 0, 3.2f, 0}), 1e-5f);
    EXPECT_LT(Distance(standing.work.m_GoalArray[2].m_X.t, {2, 0, 3, 0}), 1e-6f);
    EXPECT_LT(Distance(standing.work.m_GoalArray[1].m_X.t, {-humanoidwalker::kFootLength, 0, 3, 0}), 1e-6f)
        << "an unturned goal moves along -x";
}

TEST(HumanRetarget, TranslationOffsetsMoveBonesOnlyWhenTheHumanHasThem)
{
    struct Case
    {
        bool hasOffsets, chest;
        float spineShift, neckShift;
    };
    for (const Case c : {Case{false, true, 0, 0}, Case{true, true, 0.1f, 0.2f}, Case{true, false, 0.1f, 0}})
    {
        StandingHuman standing;
        standing.human.m_HasTDoF = c.hasOffsets;
        HumanPose pose;
        pose.m_TDoFArray[0] = {0.1f, 0, 0, 0}; // spine below the hips
        pose.m_TDoFArray[2] = {0.2f, 0, 0, 0}; // neck below the chest
        if (!c.chest)
            standing.human.m_HumanBoneIndex[kChest] = -1;
        standing.Retarget(pose);
        EXPECT_NEAR(standing.local->m_X[kSpine + 1].t.x, c.spineShift, 1e-5f) << c.hasOffsets << c.chest;
        EXPECT_NEAR(standing.local->m_X[kNeck + 1].t.x, c.neckShift, 1e-5f) << c.hasOffsets << c.chest;
    }
}

TEST(HumanRetarget, ALookRotationOfWeightOneAimsTheLookLineAtTheTarget)
{
    const float4 position{0, 1, 0, 0}, target{3, 1, 4, 0};
    const float4 up{0, 1, 0, 0};
    const float4 full = ComputeLookAtRotation(position, position, math::kIdentityQuaternion, up, target, {1, 1, 1, 1});
    // The look line runs along -axis: (0, -1, 0) turned onto the target direction.
    const float4 look = math::quatMulVec(full, float4{0, -1, 0, 0});
    EXPECT_LT(Distance(look, float4{0.6f, 0, 0.8f, 0}), 1e-5f);
    const float4 none = ComputeLookAtRotation(position, position, math::kIdentityQuaternion, up, target, {0, 0, 0, 0});
    EXPECT_EQ(none, math::kIdentityQuaternion);
}
} // namespace retarget_tests
} // namespace pelvaro::human
