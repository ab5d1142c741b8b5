#include "Runtime/Animator/Evaluation/MotionOutput.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animator/Evaluation/Float4TestSupport.h"
#include "Runtime/Animator/Evaluation/VectorMath.h"

namespace
{
using namespace pelvaro::animation;
using pelvaro::human::HumanPoseMask;
using pelvaro::math::kIdentityQuaternion;
using pelvaro::math::kUnitScale;

constexpr float kHalfSqrt2 = 0.70710678f;

using pelvaro::testing::ExpectNear;

// The same rotation either way round.
void ExpectSameRotation(const float4& actual, const float4& expected, float tolerance = 1e-5f)
{
    const float dot = actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, tolerance);
}

HumanPoseMask MaskOf(std::initializer_list<int32_t> bits)
{
    HumanPoseMask mask;
    for (int32_t bit : bits)
        mask.Set(bit, true);
    return mask;
}

xform Moved(float x, const float4& q = kIdentityQuaternion)
{
    return {{x, 0, 0, 0}, q, kUnitScale};
}

// Every field set, each transform to its own place.
MotionOutput Filled()
{
    MotionOutput output;
    output.m_DeltaTime = 0.5f;
    output.m_Velocity = {1, 2, 3, 0};
    output.m_AngularVelocity = {0, 4, 0, 0};
    xform* transforms[] = {&output.m_PreviousMotionX, &output.m_MotionX,      &output.m_MotionStartX,
                           &output.m_MotionStopX,     &output.m_PreviousRootX, &output.m_LeftFootX,
                           &output.m_RightFootX,      &output.m_TargetX};
    float place = 1;
    for (xform* x : transforms)
        *x = Moved(place++, {0, kHalfSqrt2, 0, kHalfSqrt2});
    output.m_GravityWeight = 0.5f;
    output.m_PositionXZWeight = 1;
    for (int i = 0; i < 4; ++i)
        output.m_FeetSpeeds[i] = float(i + 1);
    return output;
}
} // namespace

TEST(MotionOutput, ResetAndClearLeaveWhatTheyDoNotOwn)
{
    MotionOutput reset = Filled();
    ResetMotionOutput(reset);
    EXPECT_EQ(reset.m_DeltaTime, 0);
    EXPECT_EQ(reset.m_TargetX, xform());
    EXPECT_EQ(reset.m_PreviousMotionX, Filled().m_PreviousMotionX);
    EXPECT_EQ(reset.m_FeetSpeeds[3], 4);

    MotionOutput cleared = Filled();
    ClearMotionOutputForAccumulation(cleared);
    EXPECT_EQ(cleared.m_DeltaTime, 0.5f);
    EXPECT_EQ(cleared.m_MotionX.q, (float4{0, 0, 0, 0}));
    EXPECT_EQ(cleared.m_MotionX.s, kUnitScale);
    EXPECT_EQ(cleared.m_FeetSpeeds[0], 0);
}

TEST(MotionOutput, TheFlagsAndTheMaskChooseWhatTakesPart)
{
    const struct
    {
        const char* name;
        bool rootMotion;
        bool humanoid;
        HumanPoseMask mask;
        bool body, motionTransforms, root, leftFoot, rightFoot, humanoidWeights;
    } cases[] = {
        {"generic", false, false, MaskOf({0, 53, 54}), false, false, false, false, false, false},
        {"generic root motion", true, false, MaskOf({}), true, true, false, false, false, false},
        {"humanoid root", false, true, MaskOf({0}), true, false, true, false, false, true},
        {"humanoid left foot", false, true, MaskOf({53}), false, false, false, true, false, true},
        {"humanoid right foot", false, true, MaskOf({54}), false, false, false, false, true, true},
        {"humanoid root motion", true, true, MaskOf({}), true, true, false, false, false, true},
    };
    const MotionOutput source = Filled();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MotionOutput destination;
        ResetMotionOutput(destination);
        const MotionOutput before = destination;
        CopyMotionOutput(destination, source, c.rootMotion, c.humanoid, c.mask);
        EXPECT_EQ(destination.m_Velocity == source.m_Velocity, c.body);
        EXPECT_EQ(destination.m_GravityWeight == source.m_GravityWeight, c.body);
        EXPECT_EQ(destination.m_MotionStopX == source.m_MotionStopX, c.motionTransforms);
        EXPECT_EQ(destination.m_TargetX == source.m_TargetX, c.root);
        EXPECT_EQ(destination.m_PreviousRootX == source.m_PreviousRootX, c.root);
        EXPECT_EQ(destination.m_LeftFootX == source.m_LeftFootX, c.leftFoot);
        EXPECT_EQ(destination.m_RightFootX == source.m_RightFootX, c.rightFoot);
        EXPECT_EQ(destination.m_PositionXZWeight == source.m_PositionXZWeight, c.humanoidWeights);
        EXPECT_EQ(destination.m_FeetSpeeds[2] == source.m_FeetSpeeds[2], c.humanoidWeights);
        EXPECT_EQ(destination.m_DeltaTime, before.m_DeltaTime);
        EXPECT_EQ(destination.m_PreviousMotionX, before.m_PreviousMotionX);
    }
}

TEST(MotionOutput, AnAccumulationGivesTheMissingWeightToTheIdentity)
{
    MotionOutput input = Filled();
    MotionOutput sum;
    ClearMotionOutputForAccumulation(sum);
    AccumulateMotionOutput(sum, input, true, false, HumanPoseMask(), 0.4f);
    CompleteMotionOutput(sum, true, false, HumanPoseMask(), 0.4f);
    ExpectNear(sum.m_Velocity, {0.4f, 0.8f, 1.2f, 0});
    EXPECT_FLOAT_EQ(sum.m_GravityWeight, 0.5f) << "divided by the total";
    // 0.4 of the input's rotation and 0.6 of the identity, normalised.
    const float y = 0.4f * kHalfSqrt2, w = 0.4f * kHalfSqrt2 + 0.6f;
    const float length = std::sqrt(y * y + w * w);
    ExpectNear(sum.m_MotionX.q, {0, y / length, 0, w / length});
    // Translations are not divided by the total.
    ExpectNear(sum.m_MotionX.t, {0.8f, 0, 0, 0});

    // Two halves of opposite signs of one rotation blend to it.
    MotionOutput flipped = input;
    flipped.m_MotionX.q = input.m_MotionX.q * -1.0f;
    ClearMotionOutputForAccumulation(sum);
    AccumulateMotionOutput(sum, input, true, false, HumanPoseMask(), 0.5f);
    AccumulateMotionOutput(sum, flipped, true, false, HumanPoseMask(), 0.5f);
    CompleteMotionOutput(sum, true, false, HumanPoseMask(), 1.0f);
    ExpectSameRotation(sum.m_MotionX.q, input.m_MotionX.q);

    // Humanoid weights: the position weight over the total, the faster feet kept.
    MotionOutput humanoid;
    ClearMotionOutputForAccumulation(humanoid);
    MotionOutput slow = input;
    slow.m_FeetSpeeds[1] = 9;
    AccumulateMotionOutput(humanoid, input, false, true, MaskOf({0}), 0.25f);
    AccumulateMotionOutput(humanoid, slow, false, true, MaskOf({0}), 0.25f);
    CompleteMotionOutput(humanoid, false, true, MaskOf({0}), 0.5f);
    EXPECT_FLOAT_EQ(humanoid.m_PositionXZWeight, 1.0f);
    EXPECT_EQ(humanoid.m_FeetSpeeds[1], 9);
    EXPECT_EQ(humanoid.m_FeetSpeeds[3], 4);
}

TEST(MotionOutput, ALayerBlendMovesTowardTheSourceAndCopiesFromWeightOne)
{
    const MotionOutput source = Filled();
    MotionOutput copied;
    ResetMotionOutput(copied);
    MotionOutput expected = copied;
    BlendMotionOutputLayer(copied, source, true, true, MaskOf({0, 53, 54}), 1.5f);
    CopyMotionOutput(expected, source, true, true, MaskOf({0, 53, 54}));
    EXPECT_EQ(copied.m_DeltaTime, expected.m_DeltaTime);
    EXPECT_EQ(copied.m_Velocity, expected.m_Velocity);
    EXPECT_EQ(copied.m_AngularVelocity, expected.m_AngularVelocity);
    EXPECT_EQ(copied.m_MotionX, expected.m_MotionX);
    EXPECT_EQ(copied.m_MotionStartX, expected.m_MotionStartX);
    EXPECT_EQ(copied.m_MotionStopX, expected.m_MotionStopX);
    EXPECT_EQ(copied.m_PreviousRootX, expected.m_PreviousRootX);
    EXPECT_EQ(copied.m_LeftFootX, expected.m_LeftFootX);
    EXPECT_EQ(copied.m_RightFootX, expected.m_RightFootX);
    EXPECT_EQ(copied.m_TargetX, expected.m_TargetX);
    EXPECT_EQ(copied.m_GravityWeight, expected.m_GravityWeight);
    EXPECT_EQ(copied.m_PositionXZWeight, expected.m_PositionXZWeight);
    EXPECT_EQ(copied.m_FeetSpeeds[1], expected.m_FeetSpeeds[1]);
    EXPECT_EQ(copied.m_TargetX, source.m_TargetX);

    MotionOutput blended;
    ResetMotionOutput(blended);
    BlendMotionOutputLayer(blended, source, true, false, HumanPoseMask(), 0.25f);
    ExpectNear(blended.m_Velocity, {0.25f, 0.5f, 0.75f, 0});
    EXPECT_FLOAT_EQ(blended.m_GravityWeight, 0.125f);
    ExpectNear(blended.m_MotionX.t, {0.5f, 0, 0, 0});
    EXPECT_NEAR(blended.m_MotionX.q.y * blended.m_MotionX.q.y + blended.m_MotionX.q.w * blended.m_MotionX.q.w, 1.0f,
                1e-5f);
    EXPECT_GT(blended.m_MotionX.q.y, 0);
    EXPECT_LT(blended.m_MotionX.q.y, kHalfSqrt2);
}

TEST(MotionOutput, VelocitiesAndDeltasConvertBothWays)
{
    MotionOutput output;
    output.m_DeltaTime = 0.5f;
    output.m_AngularVelocity = {0, 0, 0, 0};
    EXPECT_EQ(DeltaRotation(output), kIdentityQuaternion) << "exactly";
    SetAngularVelocityFromDelta(output, kIdentityQuaternion);
    EXPECT_EQ(output.m_AngularVelocity, (float4{0, 0, 0, 0}));

    // A quarter turn about y in half a second, and back.
    const float4 quarter{0, kHalfSqrt2, 0, kHalfSqrt2};
    SetAngularVelocityFromDelta(output, quarter);
    ExpectNear(output.m_AngularVelocity, {0, float(M_PI), 0, 0}, 2e-3f);
    ExpectNear(DeltaRotation(output), quarter, 1e-4f);
    const float4 before = output.m_AngularVelocity;
    SetAngularVelocityFromDelta(output, quarter * -1.0f);
    // The same rotation either sign.
    ExpectNear(output.m_AngularVelocity, before, 1e-6f);

    SetVelocityFromDelta(output, {1, 2, 0, 0});
    ExpectNear(output.m_Velocity, {2, 4, 0, 0});
    ExpectNear(DeltaPosition(output), {1, 2, 0, 0});
    const xform delta = DeltaTransform(output);
    EXPECT_EQ(delta.s, kUnitScale);

    // No time: no velocities, never infinities.
    output.m_DeltaTime = 0;
    SetVelocitiesFromDelta(output, Moved(3, quarter));
    EXPECT_EQ(output.m_Velocity, (float4{0, 0, 0, 0}));
    EXPECT_EQ(output.m_AngularVelocity, (float4{0, 0, 0, 0}));
}

TEST(MotionOutput, AStepAcrossLoopsPassesTheWholeCyclesBetween)
{
    // A cycle from 0 to 10; the previous sample at 8, the current at 2.
    const xform start = Moved(0), stop = Moved(10), previous = Moved(8), current = Moved(2);
    const struct
    {
        int32_t boundaries;
        float distance;
    } cases[] = {{1, 4}, {2, 14}, {3, 24}, {1000000, 9999994}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.boundaries);
        const xform delta = MotionDeltaAcrossLoops(current, previous, start, stop, c.boundaries);
        EXPECT_NEAR(delta.t.x, c.distance, 1e-5f * c.distance);
        EXPECT_EQ(delta.s, kUnitScale);
    }
    const xform still = MotionDeltaAcrossLoops(previous, previous, start, stop, 0);
    ExpectNear(still.t, {0, 0, 0, 0});
    ExpectSameRotation(still.q, kIdentityQuaternion);

    // Turning: an eighth of a turn to the stop and one from the start, and a half turn a cycle.
    const float4 eighth{0, std::sin(float(M_PI) / 8), 0, std::cos(float(M_PI) / 8)};
    const xform turnStop = Moved(0, {0, 1, 0, 0});
    const xform turnPrevious = Moved(0, {0, std::sin(3 * float(M_PI) / 8), 0, std::cos(3 * float(M_PI) / 8)});
    const xform once = MotionDeltaAcrossLoops(Moved(0, eighth), turnPrevious, start, turnStop, 1);
    ExpectSameRotation(once.q, {0, std::sin(float(M_PI) / 4) * 1, 0, std::cos(float(M_PI) / 4)});
    const xform twice = MotionDeltaAcrossLoops(Moved(0, eighth), turnPrevious, start, turnStop, 2);
    ExpectSameRotation(twice.q, {0, std::sin(3 * float(M_PI) / 4), 0, std::cos(3 * float(M_PI) / 4)});
}

TEST(MotionOutput, APowerComposesTheTransformThatManyTimes)
{
    ExpectNear(XformPower(Moved(1), 3).t, {3, 0, 0, 0});
    EXPECT_EQ(XformPower(Moved(1), 0), xform());
    EXPECT_EQ(XformPower(Moved(1), -2), xform());
    // Five quarter turns are one.
    const float4 quarter{0, kHalfSqrt2, 0, kHalfSqrt2};
    ExpectSameRotation(XformPower(Moved(0, quarter), 5).q, quarter);
}
