/*
 * Drives the muscle and rotation conversions on a skeleton of one node and checks the results
 * against hand-worked values or by going there and back. BoneMusclesToRotation leaves its result
 * in the pose and BoneRotationToMuscles reads it from there, so the write has to come before the
 * read. The half angles are checked on bare axes without a skeleton. Tolerances follow the
 * approximations behind each path, so they differ from test to test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Runtime/Animator/Evaluation/BoneMuscles.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Animator/Evaluation/VectorMath.h"

namespace pelvaro::skeleton
{
namespace
{
using namespace math;

// The skeleton and pose live in the allocator's blocks and go when it releases them. The allocator
// must stay the first member, because the two initializers after it allocate from it.
struct OneBone
{
    memory::ChainedAllocator allocator;
    Skeleton* skeleton = CreateSkeleton(1, 1, allocator);
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    // A reference into the skeleton, so limits or rotations set through it reach the conversions
    // directly.
    Axes& axes = skeleton->m_AxesArray[0];
    OneBone() { skeleton->m_Node[0].m_AxesId = 0; }
};

void ExpectQuaternionNear(const float4& actual, const float4& expected, float tolerance)
{
    // q and -q are the same rotation.
    const float sign = dot4(actual, expected) < 0 ? -1.0f : 1.0f;
    // The sign is applied to actual alone: (0, 0, 0, -1) against the identity has dot product -1
    // and is compared as w = 1.
    EXPECT_NEAR(actual.x * sign, expected.x, tolerance);
    EXPECT_NEAR(actual.y * sign, expected.y, tolerance);
    EXPECT_NEAR(actual.z * sign, expected.z, tolerance);
    EXPECT_NEAR(actual.w * sign, expected.w, tolerance);
}

TEST(BoneMuscles, ZeroMusclesGivePreQTimesConjugatePostQ)
{
    for (uint32_t type : {0u, 1u, 2u, 3u})
    {
        // A new bone for each type, so a rotation left by the previous type cannot pass for this
        // one's.
        OneBone bone;
        bone.axes.m_Type = type;
        bone.axes.m_PreQ = normalize4({0.2f, -0.4f, 0.1f, 0.9f});
        bone.axes.m_PostQ = normalize4({-0.3f, 0.2f, 0.5f, 0.7f});
        BoneMusclesToRotation(*bone.skeleton, *bone.pose, {0, 0, 0, 0}, 0);
        ExpectQuaternionNear(bone.pose->m_X[0].q, normalize4(qmul(bone.axes.m_PreQ, qconj(bone.axes.m_PostQ))), 1e-6f);
    }
}

TEST(BoneMuscles, ThreePiWrapsToMinusPiAndTheHalfAngleIsClamped)
{
    Axes axes;
    // The fresh limits pass angles through unchanged.
    const float4 half = MuscleHalfAngles(axes, {3.0f * 3.14159265f, 1.0f, -0.5f, 0});
    // 3 pi wraps to -pi, whose half, -1.5707963, is held just inside a quarter turn. The other two
    // are simply halved.
    EXPECT_FLOAT_EQ(half.x, -1.5707954f);
    EXPECT_FLOAT_EQ(half.y, 0.5f);
    EXPECT_FLOAT_EQ(half.z, -0.25f);
    Axes limited;
    limited.m_Limit.m_Min = {-2, 0, 1, 0};
    limited.m_Limit.m_Max = {0.5f, 0.5f, 0.5f, 0};
    const float4 scaled = MuscleHalfAngles(limited, {-0.5f, -0.5f, 1, 0});
    // A negative muscle scales by the size of the minimum: -0.5 of 2 is -1 radian, half of it
    // -0.5. A positive one uses the maximum, so z gives 1 * 0.5 / 2 = 0.25 and its minimum of 1
    // plays no part.
    EXPECT_FLOAT_EQ(scaled.x, -0.5f);
    EXPECT_FLOAT_EQ(scaled.y, 0.0f);
    EXPECT_FLOAT_EQ(scaled.z, 0.25f);
}

TEST(BoneMuscles, SwingTwistTypesRoundTripTheirMuscles)
{
    for (uint32_t type : {1u, 2u})
    {
        OneBone bone;
        bone.axes.m_Type = type;
        bone.axes.m_PreQ = normalize4({0.1f, 0.2f, -0.3f, 0.9f});
        bone.axes.m_PostQ = normalize4({0.4f, -0.1f, 0.2f, 0.8f});
        // Mixed signs and uneven limits make a sign or a range applied on only one of the two ways
        // show up as a different muscle.
        bone.axes.m_Sgn = {-1, 1, -1, 1};
        bone.axes.m_Limit.m_Min = {-1.2f, -0.8f, -1.5f, 0};
        bone.axes.m_Limit.m_Max = {0.9f, 1.1f, 0.7f, 0};
        // The forward tangent comes from the fixed sine polynomial, whose cosine side errs by up
        // to 2e-4 near a quarter turn; the way back takes the library arctangent.
        for (const float4& muscles : {float4{0.3f, -0.6f, 0.8f, 0}, float4{-0.9f, 0.5f, -0.2f, 0}, float4{1, 1, -1, 0},
                                      float4{0.05f, -0.1f, 0.08f, 0}})
        {
            BoneMusclesToRotation(*bone.skeleton, *bone.pose, muscles, 0);
            const float4 back = BoneRotationToMuscles(*bone.skeleton, *bone.pose, 0);
            // The error grows with the angle, so the tolerance does too: 4e-4 for a muscle at 1,
            // but 4e-5 for the set whose largest is 0.1.
            const float tolerance = 4e-4f * std::max({std::fabs(muscles.x), std::fabs(muscles.y), std::fabs(muscles.z)});
            EXPECT_NEAR(back.x, muscles.x, tolerance) << type;
            EXPECT_NEAR(back.y, muscles.y, tolerance) << type;
            EXPECT_NEAR(back.z, muscles.z, tolerance) << type;
        }
    }
}

TEST(BoneMuscles, EulerTypeAnglesRoundTripAwayFromGimbalLock)
{
    OneBone bone;
    // With limits of -1 and 1 a muscle equals its angle in radians, so the tolerances below are
    // radians as well.
    bone.axes.m_Limit.m_Min = {-1, -1, -1, 0};
    bone.axes.m_Limit.m_Max = {1, 1, 1, 0};
    BoneMusclesToRotation(*bone.skeleton, *bone.pose, {0.4f, -0.3f, 0.6f, 0}, 0);
    const float4 back = BoneRotationToMuscles(*bone.skeleton, *bone.pose, 0);
    // The fixed arctangent polynomial is good to about 5e-3 radians.
    EXPECT_NEAR(back.x, 0.4f, 5e-3f);
    EXPECT_NEAR(back.y, -0.3f, 5e-3f);
    EXPECT_NEAR(back.z, 0.6f, 5e-3f);
    // At the lock the third angle is 0.
    BoneMusclesToRotation(*bone.skeleton, *bone.pose, {0.2f, 1.5707964f, 0.3f, 0}, 0);
    // With the middle angle at a quarter turn the outer two turn about the same line and cannot be
    // told apart; the 0.3 put in is not expected back.
    EXPECT_EQ(BoneRotationToMuscles(*bone.skeleton, *bone.pose, 0).z, 0.0f);
}

TEST(BoneMuscles, NodeWithoutAxesUsesTheTangentVectorAndTheFallback)
{
    OneBone bone;
    bone.skeleton->m_Node[0].m_AxesId = -1;
    BoneMusclesToRotation(*bone.skeleton, *bone.pose, {0.5f, 0, 0, 7}, 0);
    // Without axes, x, y and z become the vector part beside a w of 1, and the 7 is ignored.
    // Dividing by w on the way back gives 0.5 again.
    ExpectQuaternionNear(bone.pose->m_X[0].q, normalize4({0.5f, 0, 0, 1}), 1e-6f);
    const float4 back = BoneRotationToMuscles(*bone.skeleton, *bone.pose, 0);
    EXPECT_NEAR(back.x, 0.5f, 1e-5f);
    float4 rotation{0, 0, 0, 1};
    const float4 fallback{1, 2, 3, 4};
    EXPECT_EQ(AlignBoneAxisSwing(*bone.skeleton, {0, 1, 0, 0}, rotation, 0, fallback), fallback);
    EXPECT_EQ(rotation, (float4{0, 0, 0, 1}));
}

TEST(BoneMuscles, AlignBoneAxisSwingTakesTheReferenceAxisAndKeepsTheTwist)
{
    OneBone bone;
    const float twist = 0.3f;
    // The twist is a half angle: 0.3 here is a turn of 0.6 radians about x, and the arctangent at
    // the end gives the same half angle.
    float4 rotation{std::sin(twist), 0, 0, std::cos(twist)};
    const float4 reference = normalize4({0, 0, 0.5f, 0.8f});
    AlignBoneAxisSwing(*bone.skeleton, reference, rotation, 0, {});
    const float4 axis = quatMulVec(rotation, {1, 0, 0, 0});
    const float4 expected = quatMulVec(reference, {1, 0, 0, 0});
    EXPECT_NEAR(axis.x, expected.x, 1e-5f);
    EXPECT_NEAR(axis.y, expected.y, 1e-5f);
    // The swing was about z alone, so the twist stays the rotation's x part seen in the reference frame.
    const float4 local = qmul(qconj(reference), rotation);
    EXPECT_NEAR(std::atan2(local.x, local.w), twist, 1e-5f);
}
} // namespace
} // namespace pelvaro::skeleton
