#include "Runtime/Animator/Evaluation/HumanLimbSolvers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Content/HumanoidWalker.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animator/Evaluation/AvatarConstant.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Animator/Evaluation/VectorMath.h"

namespace pelvaro::human
{
namespace limb_solver_tests
{
using math::float4;
using skeleton::Skeleton;
using skeleton::SkeletonPose;

constexpr int32_t kTop = 1, kMid = 2, kEnd = 3;

float4 AboutX(float radians)
{
    return {std::sin(radians / 2), 0, 0, std::cos(radians / 2)};
}
float Distance(const float4& a, const float4& b)
{
    const float4 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// A root, then a limb of two unit segments hanging down from (0, 2, 0), bent at mid about x.
struct Limb
{
    explicit Limb(float bend)
    {
        skeleton = skeleton::CreateSkeleton(4, 0, allocator);
        local = skeleton::CreateSkeletonPose(*skeleton, allocator);
        global = skeleton::CreateSkeletonPose(*skeleton, allocator);
        for (int32_t i = 0; i < 4; ++i)
            skeleton->m_Node[i].m_ParentId = i - 1;
        local->m_X[kTop].t = {0, 2, 0, 0};
        local->m_X[kMid].t = {0, -1, 0, 0};
        local->m_X[kMid].q = AboutX(bend);
        local->m_X[kEnd].t = {0, -1, 0, 0};
        Update();
    }
    void Update() { skeleton::ComputeGlobalPose(*skeleton, *local, *global); }
    const float4& Position(int32_t node) const { return global->m_X[node].t; }
    // The pose's globals are what the locals give.
    void ExpectGlobalsCurrent() const
    {
        SkeletonPose* check = skeleton::CreateSkeletonPose(*skeleton, const_cast<memory::ChainedAllocator&>(allocator));
        skeleton::ComputeGlobalPose(*skeleton, *local, *check);
        for (int32_t node = 0; node < 4; ++node)
            EXPECT_LT(Distance(check->m_X[node].t, global->m_X[node].t), 1e-5f) << node;
    }

    memory::ChainedAllocator allocator;
    Skeleton* skeleton = nullptr;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;
};

TEST(HumanLimbSolvers, StretchLengthensBothSegmentsOnlyNearFullReach)
{
    struct Case
    {
        float reach, amount, factor;
    };
    // 95 % with 0.1: s = 0.25, × (1 + 0.1 · 0.25²); below 1 - amount and amount 0 change nothing.
    for (const Case c : {Case{0.95f, 0.1f, 1.00625f}, Case{1.5f, 0.1f, 1.1f}, Case{0.85f, 0.1f, 1.0f},
                         Case{1.5f, 0.0f, 1.0f}})
    {
        Limb limb(0.0f);
        const float4 target{0, 2 - 2 * c.reach, 0, 0};
        StretchLimb(*limb.skeleton, kTop, kMid, kEnd, target, c.amount, *limb.local, *limb.global);
        EXPECT_NEAR(limb.local->m_X[kMid].t.y, -c.factor, 1e-6f) << c.reach << " " << c.amount;
        EXPECT_NEAR(limb.local->m_X[kEnd].t.y, -c.factor, 1e-6f) << c.reach << " " << c.amount;
        limb.ExpectGlobalsCurrent();
    }
}

TEST(HumanLimbSolvers, IKMeetsAGoalInReachAndStraightensTowardsOneBeyond)
{
    struct Case
    {
        float4 goal;
        float bend;
    };
    for (const Case c : {Case{{0, 0.6f, 0.9f, 0}, 0.6f}, Case{{0.5f, 1.2f, -0.4f, 0}, 1.2f},
                         Case{{0.3f, 0.4f, 0.2f, 0}, 0.3f}})
    {
        Limb limb(c.bend);
        SolveLimbIK(*limb.skeleton, kTop, kMid, kEnd, c.goal, *limb.local, *limb.global, 1.0f);
        // Within what the arc cosine's approximation (about 1e-3 rad) allows over a limb of length 2.
        EXPECT_LT(Distance(limb.Position(kEnd), c.goal), 2e-3f) << c.goal.x << " " << c.goal.y << " " << c.goal.z;
        limb.ExpectGlobalsCurrent();
    }
    Limb limb(0.8f);
    const float4 far{3, 2, 0, 0};
    SolveLimbIK(*limb.skeleton, kTop, kMid, kEnd, far, *limb.local, *limb.global, 1.0f);
    EXPECT_NEAR(Distance(limb.Position(kEnd), limb.Position(kTop)), 2.0f, 1e-3f) << "straight";
    const float4 direction = limb.Position(kEnd) - limb.Position(kTop);
    EXPECT_NEAR(direction.x / 2, 1.0f, 1e-3f) << "aimed at the goal";
}

TEST(HumanLimbSolvers, IKOfWeightZeroKeepsTopAndMid)
{
    Limb limb(0.7f);
    const float4 top = limb.local->m_X[kTop].q, mid = limb.local->m_X[kMid].q;
    SolveLimbIK(*limb.skeleton, kTop, kMid, kEnd, {1, 1, 1, 0}, *limb.local, *limb.global, 0.0f);
    for (const auto& [kept, now] : {std::pair{top, limb.local->m_X[kTop].q}, std::pair{mid, limb.local->m_X[kMid].q}})
        EXPECT_NEAR(std::fabs(math::dot4(kept, now)), 1.0f, 1e-6f);
    limb.ExpectGlobalsCurrent();
}

TEST(HumanLimbSolvers, AHintTurnsABentLimbAboutItsAxisOnly)
{
    // Bent by 60 degrees the mid lies off the axis; a hint across on x turns it there.
    Limb limb(1.0472f);
    const float4 axisBefore = limb.Position(kEnd) - limb.Position(kTop);
    const float4 hint{2, 1, 0, 0};
    SolveLimbHint(*limb.skeleton, kTop, kMid, kEnd, hint, *limb.local, *limb.global, 1.0f);
    const float4 axisAfter = limb.Position(kEnd) - limb.Position(kTop);
    EXPECT_LT(Distance(axisBefore, axisAfter), 1e-5f) << "the end stays";
    const float4 axis = axisAfter * (1.0f / Distance(axisAfter, {}));
    const float4 toMid = limb.Position(kMid) - limb.Position(kTop);
    const float4 e = toMid - axis * (toMid.x * axis.x + toMid.y * axis.y + toMid.z * axis.z);
    const float4 toHint = hint - limb.Position(kTop);
    const float4 h = toHint - axis * (toHint.x * axis.x + toHint.y * axis.y + toHint.z * axis.z);
    EXPECT_NEAR((e.x * h.x + e.y * h.y + e.z * h.z) / (Distance(e, {}) * Distance(h, {})), 1.0f, 1e-5f);
    limb.ExpectGlobalsCurrent();
}

TEST(HumanLimbSolvers, AHintLeavesANearlyStraightLimbAndAHintOnTheAxis)
{
    struct Case
    {
        float bend;
        float4 hint;
    };
    // A bend of 0.1 rad puts mid 0.05 off the axis, within 5 % of the limb's length 2.
    for (const Case c : {Case{0.1f, {2, 1, 0, 0}}, Case{1.0f, {}}})
    {
        Limb limb(c.bend);
        float4 hint = c.hint;
        if (c.hint == float4{})
            hint = limb.Position(kTop) + (limb.Position(kEnd) - limb.Position(kTop)) * 2.0f;
        const float4 top = limb.local->m_X[kTop].q;
        SolveLimbHint(*limb.skeleton, kTop, kMid, kEnd, hint, *limb.local, *limb.global, 1.0f);
        EXPECT_EQ(limb.local->m_X[kTop].q, top) << c.bend;
    }
}

TEST(HumanLimbSolvers, TheApproximationsStayCloseToTheFunctions)
{
    for (const float x : {-1.0f, -0.5f, 0.0f, 0.3f, 0.9f, 1.0f})
        EXPECT_NEAR(ApproximateArcCosine(x), std::acos(x), 1e-3f) << x;
    EXPECT_EQ(ApproximateFourthPowerOfComplement(0.0f), 1.0f);
    for (const float w : {0.1f, 0.5f, 0.8f})
        EXPECT_NEAR(ApproximateFourthPowerOfComplement(w), std::pow(1 - w, 4.0f), 0.01f * std::pow(1 - w, 4.0f)) << w;
    EXPECT_LT(ApproximateFourthPowerOfComplement(1.0f), 1e-30f);
}
float4 AboutAxis(float4 axis, float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return {axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half), std::cos(half)};
}
// The angle between two rotations in degrees, from the vector part of their difference (an arc
// cosine of a dot product near 1 would lose the small angles).
float Angle(const float4& a, const float4& b)
{
    const float4 d = math::qmul(math::qconj(a), b);
    const double sine = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    return float(2 * std::asin(std::min(1.0, sine)) * 57.29578);
}

// The written walker's left arm, lying along -x in the T pose without axes records: its bones
// twist about x.
struct Arm
{
    Arm()
    {
        local = skeleton::CreateSkeletonPose(*skeleton, allocator);
        global = skeleton::CreateSkeletonPose(*skeleton, allocator);
        scratch = skeleton::CreateSkeletonPose(*skeleton, allocator);
        skeleton::CopySkeletonPose(*human->m_SkeletonPose, *local);
    }
    // The hand's rotation relative to the upper arm.
    float4 HandBelowUpperArm() const { return math::qmul(local->m_X[lower].q, local->m_X[hand].q); }
    void Update() { skeleton::ComputeGlobalPose(*skeleton, *local, *global); }

    memory::ChainedAllocator allocator;
    Human* human =
        animationwriter::CreateHumanAvatarConstant(humanoidwalker::WalkerDescription(), allocator)->m_Human.Get();
    Skeleton* skeleton = human->m_Skeleton.Get();
    const int32_t upper = human->m_HumanBoneIndex[kLeftUpperArm];
    const int32_t lower = human->m_HumanBoneIndex[kLeftLowerArm];
    const int32_t hand = human->m_HumanBoneIndex[kLeftHand];
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;
    SkeletonPose* scratch = nullptr;
};

TEST(HumanTwistSolvers, ABonesTwistGoesToItsChildByTheFactor)
{
    struct Case
    {
        float factor, lowerArmTwist;
    };
    for (const Case c : {Case{1.0f, 40.0f}, Case{0.0f, 0.0f}})
    {
        Arm arm;
        arm.local->m_X[arm.lower].q = AboutAxis({1, 0, 0, 0}, 40);
        arm.local->m_X[arm.hand].q = math::normalize4(AboutAxis({0, 1, 0, 0}, 25));
        const float4 hand = arm.HandBelowUpperArm();
        SolveBoneTwist(*arm.human, *arm.local, *arm.scratch, kLeftLowerArm, kLeftHand, c.factor);
        EXPECT_NEAR(Angle(arm.local->m_X[arm.lower].q, AboutAxis({1, 0, 0, 0}, c.lowerArmTwist)), 0.0f, 0.05f)
            << c.factor;
        EXPECT_NEAR(Angle(arm.HandBelowUpperArm(), hand), 0.0f, 0.05f) << "the hand keeps its orientation";
    }
}

TEST(HumanTwistSolvers, TheEndsTwistMovesToTheMidBone)
{
    Arm arm;
    arm.local->m_X[arm.lower].q = AboutAxis({0, 0, 1, 0}, 20);
    arm.local->m_X[arm.hand].q = AboutAxis({1, 0, 0, 0}, 30);
    const float4 hand = arm.HandBelowUpperArm();
    TransferEndTwist(*arm.human, *arm.local, *arm.scratch, kLeftLowerArm, kLeftHand, 1, 0.05f);
    EXPECT_LT(EndTwistDegrees(*arm.skeleton, *arm.local, arm.hand), 0.05f);
    EXPECT_NEAR(Angle(arm.HandBelowUpperArm(), hand), 0.0f, 0.05f);

    // A twist already below the threshold stays where it is.
    Arm still;
    still.local->m_X[still.lower].q = AboutAxis({0, 0, 1, 0}, 20);
    still.local->m_X[still.hand].q = AboutAxis({1, 0, 0, 0}, 0.01f);
    const float4 mid = still.local->m_X[still.lower].q, end = still.local->m_X[still.hand].q;
    TransferEndTwist(*still.human, *still.local, *still.scratch, kLeftLowerArm, kLeftHand, 1, 0.05f);
    EXPECT_EQ(still.local->m_X[still.lower].q, mid);
    EXPECT_EQ(still.local->m_X[still.hand].q, end);
}

TEST(HumanTwistSolvers, AHandGoalsRotationIsTheHandsGlobalRotation)
{
    Arm arm;
    arm.local->m_X[arm.upper].q = AboutAxis({0, 1, 0, 0}, 15);
    arm.local->m_X[arm.lower].q = AboutAxis({0, 0, 1, 0}, 35);
    arm.Update();
    const float4 target = math::normalize4(math::qmul(AboutAxis({1, 0, 0, 0}, 50), AboutAxis({0, 1, 0, 0}, 10)));
    SetGoalEndRotation(*arm.human, target, 2, *arm.local, *arm.global, *arm.scratch);
    EXPECT_NEAR(Angle(arm.global->m_X[arm.hand].q, target), 0.0f, 0.05f);
    EXPECT_LT(EndTwistDegrees(*arm.skeleton, *arm.local, arm.hand), 0.05f) << "the twist went up to the lower arm";

    const float4 hand = arm.local->m_X[arm.hand].q;
    SetGoalEndRotation(*arm.human, math::kIdentityQuaternion, 4, *arm.local, *arm.global, *arm.scratch);
    EXPECT_EQ(arm.local->m_X[arm.hand].q, hand) << "no such goal";
}
} // namespace limb_solver_tests
} // namespace pelvaro::human
