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

float4 AboutX(float radians)
{
    return {std::sin(radians / 2), 0, 0, std::cos(radians / 2)};
}
float Distance(const float4& a, const float4& b)
{
    const float4 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// One limb of the written walker standing in its T pose: its three bones' nodes and the poses
// the solvers work on.
struct WalkerLimb
{
    WalkerLimb(int32_t topBone, int32_t midBone, int32_t endBone)
        : top(human->m_HumanBoneIndex[topBone]), mid(human->m_HumanBoneIndex[midBone]),
          end(human->m_HumanBoneIndex[endBone])
    {
        local = skeleton::CreateSkeletonPose(*skeleton, allocator);
        global = skeleton::CreateSkeletonPose(*skeleton, allocator);
        scratch = skeleton::CreateSkeletonPose(*skeleton, allocator);
        skeleton::CopySkeletonPose(*human->m_SkeletonPose, *local);
    }
    void Update() { skeleton::ComputeGlobalPose(*skeleton, *local, *global); }
    const float4& Position(int32_t node) const { return global->m_X[node].t; }
    // The limb's globals are what the locals give (the solvers keep only the limb's current).
    void ExpectGlobalsCurrent()
    {
        SkeletonPose* check = skeleton::CreateSkeletonPose(*skeleton, allocator);
        skeleton::ComputeGlobalPose(*skeleton, *local, *check);
        for (const int32_t node : {top, mid, end})
            EXPECT_LT(Distance(check->m_X[node].t, global->m_X[node].t), 1e-5f) << node;
    }

    memory::ChainedAllocator allocator;
    Human* human =
        animationwriter::CreateHumanAvatarConstant(humanoidwalker::WalkerDescription(), allocator)->m_Human.Get();
    Skeleton* skeleton = human->m_Skeleton.Get();
    const int32_t top, mid, end;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;
    SkeletonPose* scratch = nullptr;
};

// The left leg hanging straight down from its hip (thigh 0.45, shin 0.42), its knee bent about x
// by the given angle; the knee's axes turn its bend muscle onto x.
struct Leg : WalkerLimb
{
    explicit Leg(float bend) : WalkerLimb(kLeftUpperLeg, kLeftLowerLeg, kLeftFoot)
    {
        local->m_X[mid].q = AboutX(bend);
        Update();
    }
    static constexpr float kThigh = 0.45f, kShin = 0.42f, kLength = kThigh + kShin;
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
        Leg leg(0.0f);
        const float4 target = leg.Position(leg.top) - float4{0, Leg::kLength * c.reach, 0, 0};
        StretchLimb(*leg.skeleton, leg.top, leg.mid, leg.end, target, c.amount, *leg.local, *leg.global);
        EXPECT_NEAR(leg.local->m_X[leg.mid].t.y, -Leg::kThigh * c.factor, 1e-6f) << c.reach << " " << c.amount;
        EXPECT_NEAR(leg.local->m_X[leg.end].t.y, -Leg::kShin * c.factor, 1e-6f) << c.reach << " " << c.amount;
        leg.ExpectGlobalsCurrent();
    }
}

TEST(HumanLimbSolvers, IKMeetsAGoalInReachAndStraightensTowardsOneBeyond)
{
    struct Case
    {
        float4 fromHip;
        float bend;
    };
    for (const Case c : {Case{{0, -0.6f, 0.4f, 0}, 0.6f}, Case{{0.2f, -0.3f, -0.5f, 0}, 1.2f},
                         Case{{-0.1f, -0.5f, 0.1f, 0}, 0.3f}})
    {
        Leg leg(c.bend);
        const float4 goal = leg.Position(leg.top) + c.fromHip;
        SolveLimbIK(*leg.skeleton, leg.top, leg.mid, leg.end, goal, *leg.local, *leg.global, 1.0f);
        // Within what the arc cosine's approximation allows over the leg's 0.87.
        EXPECT_LT(Distance(leg.Position(leg.end), goal), 1e-3f) << c.fromHip.x << " " << c.fromHip.y << " " << c.fromHip.z;
        leg.ExpectGlobalsCurrent();
    }
    Leg leg(0.8f);
    const float4 far = leg.Position(leg.top) + float4{0, -0.5f, 2, 0};
    SolveLimbIK(*leg.skeleton, leg.top, leg.mid, leg.end, far, *leg.local, *leg.global, 1.0f);
    EXPECT_NEAR(Distance(leg.Position(leg.end), leg.Position(leg.top)), Leg::kLength, 1e-3f) << "straight";
    const float4 direction = (leg.Position(leg.end) - leg.Position(leg.top)) * (1 / Leg::kLength);
    const float4 wanted = (far - leg.Position(leg.top)) * (1 / Distance(far, leg.Position(leg.top)));
    EXPECT_LT(Distance(direction, wanted), 1e-3f) << "aimed at the goal";
}

// A straight leg has no bend plane of its own: with a goal in reach it folds the way its knee bends
// (about x, the knee moving along z), not sideways.
TEST(HumanLimbSolvers, AStraightLimbBendsTheWayItsMidJointBends)
{
    Leg leg(0.0f);
    const float4 hip = leg.Position(leg.top);
    const float4 goal = hip - float4{0, 0.8f, 0, 0};
    SolveLimbIK(*leg.skeleton, leg.top, leg.mid, leg.end, goal, *leg.local, *leg.global, 1.0f);
    EXPECT_LT(Distance(leg.Position(leg.end), goal), 1e-4f);
    EXPECT_NEAR(leg.Position(leg.mid).x, hip.x, 1e-5f) << "no sideways knee";
    EXPECT_GT(std::fabs(leg.Position(leg.mid).z - hip.z), 0.1f) << "the knee folded";
    leg.ExpectGlobalsCurrent();
}

TEST(HumanLimbSolvers, IKOfWeightZeroKeepsTopAndMid)
{
    Leg leg(0.7f);
    const float4 top = leg.local->m_X[leg.top].q, mid = leg.local->m_X[leg.mid].q;
    SolveLimbIK(*leg.skeleton, leg.top, leg.mid, leg.end, leg.Position(leg.top) + float4{0.3f, -0.3f, 0.3f, 0},
                *leg.local, *leg.global, 0.0f);
    for (const auto& [kept, now] : {std::pair{top, leg.local->m_X[leg.top].q}, std::pair{mid, leg.local->m_X[leg.mid].q}})
        EXPECT_NEAR(std::fabs(math::dot4(kept, now)), 1.0f, 1e-6f);
    leg.ExpectGlobalsCurrent();
}

TEST(HumanLimbSolvers, AHintTurnsABentLimbAboutItsAxisOnly)
{
    // Bent by 60 degrees the knee lies off the axis; a hint out to the side turns it there.
    Leg leg(1.0472f);
    const float4 axisBefore = leg.Position(leg.end) - leg.Position(leg.top);
    const float4 hint = leg.Position(leg.top) + float4{-1, -0.4f, 0, 0};
    SolveLimbHint(*leg.skeleton, leg.top, leg.mid, leg.end, hint, *leg.local, *leg.global, 1.0f);
    const float4 axisAfter = leg.Position(leg.end) - leg.Position(leg.top);
    EXPECT_LT(Distance(axisBefore, axisAfter), 1e-5f) << "the foot stays";
    const float4 axis = axisAfter * (1.0f / Distance(axisAfter, {}));
    const float4 toMid = leg.Position(leg.mid) - leg.Position(leg.top);
    const float4 e = toMid - axis * (toMid.x * axis.x + toMid.y * axis.y + toMid.z * axis.z);
    const float4 toHint = hint - leg.Position(leg.top);
    const float4 h = toHint - axis * (toHint.x * axis.x + toHint.y * axis.y + toHint.z * axis.z);
    EXPECT_NEAR((e.x * h.x + e.y * h.y + e.z * h.z) / (Distance(e, {}) * Distance(h, {})), 1.0f, 1e-5f);
    leg.ExpectGlobalsCurrent();
}

TEST(HumanLimbSolvers, AHintLeavesANearlyStraightLimbAndAHintOnTheAxis)
{
    struct Case
    {
        float bend;
        bool hintOnTheAxis;
    };
    // A knee bend of 0.1 rad puts the knee 0.022 off the axis, within 5 % of the leg's 0.87.
    for (const Case c : {Case{0.1f, false}, Case{1.0f, true}})
    {
        Leg leg(c.bend);
        // The hip itself lies on the axis exactly (a point along it would leave rounding off it).
        const float4 hint = c.hintOnTheAxis ? leg.Position(leg.top) : leg.Position(leg.top) + float4{-1, -0.4f, 0, 0};
        const float4 top = leg.local->m_X[leg.top].q;
        SolveLimbHint(*leg.skeleton, leg.top, leg.mid, leg.end, hint, *leg.local, *leg.global, 1.0f);
        EXPECT_EQ(leg.local->m_X[leg.top].q, top) << c.bend;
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
struct Arm : WalkerLimb
{
    Arm() : WalkerLimb(kLeftUpperArm, kLeftLowerArm, kLeftHand) {}
    // The hand's rotation relative to the upper arm.
    float4 HandBelowUpperArm() const { return math::qmul(local->m_X[lower].q, local->m_X[hand].q); }

    const int32_t upper = top, lower = mid, hand = end;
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
