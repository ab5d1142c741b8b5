#include "Runtime/Animator/Evaluation/ClipMuscle.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animator/Evaluation/VectorMath.h"

namespace
{
using namespace pelvaro::animation;
using pelvaro::human::HumanPose;

// A written humanoid walk of one second, a frame every thirtieth: the root walks along x at
// 1.2 m/s at hip height 1 while turning about the vertical at 0.5 rad/s, the first muscle swings
// as sin(2 pi t), the feet stand 0.1 to either side of the root. No motion curves: the motion is
// the root's.
constexpr int32_t kFrames = 31;
constexpr double kRate = 30;
constexpr double kSpeed = 1.2;
constexpr double kTurnRate = 0.5;

// The curves at a frame: root x, root y, rotation y, rotation w, muscle 0.
std::array<double, 5> WalkFrame(int32_t frame)
{
    const double t = frame / kRate;
    return {kSpeed * t, 1, std::sin(kTurnRate * t / 2), std::cos(kTurnRate * t / 2), std::sin(2 * M_PI * t)};
}

// Independent double-precision transcription: the dense curves between frames, the root at a
// time, the step between two times seen from the earlier root, over the time between them.
std::array<double, 5> ReferenceCurves(double time)
{
    const double frame = std::clamp(time * kRate, 0.0, double(kFrames - 1));
    const int32_t whole = std::min(int32_t(frame), kFrames - 2);
    const double fraction = frame - whole;
    const auto a = WalkFrame(whole), b = WalkFrame(whole + 1);
    std::array<double, 5> curves;
    for (size_t i = 0; i < curves.size(); ++i)
        curves[i] = a[i] + (b[i] - a[i]) * fraction;
    const double length = std::hypot(curves[2], curves[3]);
    curves[2] /= length;
    curves[3] /= length;
    return curves;
}

struct ReferenceStep
{
    double velocity[3];
    double yawRate;
    double leftFootSpeed;
};

ReferenceStep ReferenceWalkStep(double previous, double current)
{
    const auto p = ReferenceCurves(previous), c = ReferenceCurves(current);
    const double dt = current - previous;
    // The previous yaw undone on the position change: a turn by -yaw about y.
    const double yaw = 2 * std::atan2(p[2], p[3]);
    const double dx = c[0] - p[0];
    ReferenceStep step{};
    step.velocity[0] = std::cos(yaw) * dx / dt;
    step.velocity[2] = std::sin(yaw) * dx / dt;
    const double turn = 2 * std::atan2(c[2], c[3]) - yaw;
    step.yawRate = turn / dt;
    // The left foot stands at (0.1, 0.05, 0) from the motion in both frames: it moves by the step
    // and by the turn of its place, (x, z) to (x cos a, -x sin a).
    const double footX = step.velocity[0] * dt + 0.1 * std::cos(turn) - 0.1;
    const double footZ = step.velocity[2] * dt - 0.1 * std::sin(turn);
    step.leftFootSpeed = std::hypot(footX, footZ) / dt;
    return step;
}

struct ClipMuscleTest : ::testing::Test
{
    ClipMuscleConstant& Make()
    {
        animationwriter::ClipCurves curves;
        curves.denseCurveCount = 5;
        curves.denseFrameCount = kFrames;
        curves.denseSampleRate = float(kRate);
        for (int32_t frame = 0; frame < kFrames; ++frame)
            for (double value : WalkFrame(frame))
                curves.denseSamples.push_back(float(value));
        curves.constants = {0.1f, -0.1f, -0.95f, -0.9f};
        // Root x, y, rotation y, w; the first muscle; the feet's x and y.
        curves.humanoidCurves = {{7, 0}, {8, 1}, {11, 2}, {13, 3}, {42, 4}, {14, 5}, {21, 6}, {15, 7}, {22, 8}};
        const auto first = WalkFrame(0), last = WalkFrame(kFrames - 1);
        for (size_t i = 0; i < first.size(); ++i)
            curves.deltas.push_back({float(first[i]), float(last[i])});
        for (float value : curves.constants)
            curves.deltas.push_back({value, value});
        constant = animationwriter::CreateClipMuscleConstant(curves, constants);
        constant->m_StartTime = 0;
        constant->m_StopTime = 1;
        constant->m_StartX.t = {0, 1, 0, 0};
        // The cycle's root change: the stop root is the start moved 1.2 along x.
        constant->m_DeltaPose.m_RootX.t = {-1.2f, 0, 0, 0};
        memory = CreateClipMemory(*constant->m_Clip.Get(), 9, allocator);
        values = CreateClipOutput(*constant->m_Clip.Get(), allocator);
        return *constant;
    }
    ~ClipMuscleTest() override
    {
        DestroyClipMemory(memory, allocator);
        if (values)
            DestroyClipOutput(values, allocator);
    }

    // The clip playable's order: the previous transforms, the curves at the current time, then
    // the muscle evaluation.
    MotionOutput Run(const ClipMuscleInput& input)
    {
        MotionOutput output;
        ResetMotionOutput(output);
        SampleHumanClipTransforms(*constant, input, output, *memory);
        const ClipTime time = ComputeClipTime(constant->m_LoopTime, input.normalizedTime < 0, input.normalizedTime,
                                              constant->m_StartTime, constant->m_StopTime,
                                              constant->m_CycleOffset + input.cycleOffset, input.speed);
        EvaluateClip(*constant->m_Clip.Get(), time.time, *memory, *values);
        EvaluateClipMuscle(*constant, input, *values, output, pose, *memory);
        return output;
    }
    static ClipMuscleInput Step(float previous, float current)
    {
        ClipMuscleInput input;
        input.previousNormalizedTime = previous;
        input.normalizedTime = current;
        return input;
    }
    MotionOutput Run(float previous, float current) { return Run(Step(previous, current)); }

    pelvaro::memory::ChainedAllocator constants;
    pelvaro::memory::PelvaroAllocator allocator;
    ClipMuscleConstant* constant = nullptr;
    ClipMemory* memory = nullptr;
    ClipOutput* values = nullptr;
    HumanPose pose;
};
} // namespace

TEST_F(ClipMuscleTest, AWalkSampledAtThirtyHertzMovesAtItsRootsVelocity)
{
    Make();
    pose.m_GoalArray[0].m_WeightT = 0.5f;
    for (int32_t frame = 1; frame < kFrames; ++frame)
    {
        SCOPED_TRACE(frame);
        const float previous = float(frame - 1) / float(kRate), current = float(frame) / float(kRate);
        const MotionOutput output = Run(previous, current);
        const ReferenceStep step = ReferenceWalkStep(previous, current);
        EXPECT_NEAR(output.m_DeltaTime, current - previous, 1e-7);
        EXPECT_NEAR(output.m_Velocity.x, step.velocity[0], 1e-4);
        EXPECT_NEAR(output.m_Velocity.y, 0, 1e-4);
        EXPECT_NEAR(output.m_Velocity.z, step.velocity[2], 1e-4);
        // The angular velocity's arc sine polynomial is within 2.5e-4 radians a step.
        EXPECT_NEAR(output.m_AngularVelocity.y * output.m_DeltaTime, step.yawRate * output.m_DeltaTime, 2.5e-4);

        // The pose seen from the motion: the root stands at hip height above it, the muscle
        // swings, the feet stay beside the root.
        const auto curves = ReferenceCurves(current);
        EXPECT_NEAR(pose.m_RootX.t.x, 0, 1e-5);
        EXPECT_NEAR(pose.m_RootX.t.y, 1, 1e-5);
        EXPECT_NEAR(pose.m_RootX.q.w, 1, 1e-5);
        EXPECT_NEAR(pose.m_DoFArray[0], curves[4], 1e-5);
        EXPECT_NEAR(pose.m_GoalArray[0].m_X.t.x, 0.1, 1e-5);
        EXPECT_NEAR(pose.m_GoalArray[1].m_X.t.x, -0.1, 1e-5);
        EXPECT_EQ(pose.m_GoalArray[0].m_WeightT, 0.5f) << "goal weights are not the clip's";
        // The motion keeps the root's place and heading, lowered by the start's height.
        EXPECT_NEAR(output.m_MotionX.t.x, curves[0], 1e-5);
        EXPECT_NEAR(output.m_MotionX.t.y, 0, 1e-5);
        EXPECT_EQ(output.m_PositionXZWeight, 1);
        // The feet keep their place beside the motion: they move and turn with it.
        EXPECT_NEAR(output.m_FeetSpeeds[0], step.leftFootSpeed, 1e-3);
        EXPECT_NEAR(output.m_FeetSpeeds[1], kTurnRate, 1e-3);
    }
}

TEST_F(ClipMuscleTest, NoTimeGivesNoMotionAndNoFeetSpeeds)
{
    Make();
    const MotionOutput output = Run(0.5f, 0.5f);
    EXPECT_EQ(output.m_DeltaTime, 0);
    EXPECT_EQ(output.m_Velocity, (float4{0, 0, 0, 0}));
    EXPECT_EQ(output.m_AngularVelocity, (float4{0, 0, 0, 0}));
    for (float speed : output.m_FeetSpeeds)
        EXPECT_EQ(speed, 0);
}

TEST_F(ClipMuscleTest, HalfTurnOffsetsEitherWayAgree)
{
    ClipMuscleConstant& clip = Make();
    clip.m_OrientationOffsetY = 180;
    const MotionOutput plus = Run(0.25f, 0.5f);
    clip.m_OrientationOffsetY = -180;
    const MotionOutput minus = Run(0.25f, 0.5f);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR((&plus.m_Velocity.x)[i], (&minus.m_Velocity.x)[i], 1e-5f);
        EXPECT_NEAR((&plus.m_AngularVelocity.x)[i], (&minus.m_AngularVelocity.x)[i], 1e-5f);
        EXPECT_NEAR((&plus.m_MotionX.t.x)[i], (&minus.m_MotionX.t.x)[i], 1e-5f);
    }
    // One rotation (q and -q): the heading of 0.25 rad at 0.5 s and half a turn, the half angle
    // held just below a quarter turn.
    EXPECT_NEAR(std::fabs(pelvaro::math::dot4(plus.m_MotionX.q, minus.m_MotionX.q)), 1, 1e-5f);
    EXPECT_NEAR(std::fabs(plus.m_MotionX.q.y), std::cos(0.125), 1e-5);
}

TEST_F(ClipMuscleTest, LoopBlendedOrientationAndPositionLeaveNoTurnAndNoHorizontalMove)
{
    ClipMuscleConstant& clip = Make();
    clip.m_LoopBlendOrientation = true;
    const MotionOutput still = Run(0.25f, 0.5f);
    EXPECT_EQ(still.m_AngularVelocity, (float4{0, 0, 0, 0}));
    EXPECT_GT(still.m_Velocity.x, 1.0f) << "it still walks";

    clip.m_LoopBlendPositionXZ = true;
    const MotionOutput inPlace = Run(0.25f, 0.5f);
    EXPECT_EQ(inPlace.m_Velocity.x, 0);
    EXPECT_EQ(inPlace.m_Velocity.z, 0);
    EXPECT_EQ(inPlace.m_PositionXZWeight, 0);
    // The root moves in the pose instead: half the walk's length ahead of the start.
    EXPECT_NEAR(pose.m_RootX.t.x, 0.6f, 1e-5f);
}

TEST_F(ClipMuscleTest, ATargetAtTheEndIsTheStopRootSeenFromTheMotion)
{
    Make();
    ClipMuscleInput input = Step(0.25f, 0.5f);
    input.targetTime = 1;
    input.targetIndex = 1;
    const MotionOutput output = Run(input);
    // The stop root is (1.2, 1, 0) unturned; the motion at 0.5 s stands at (0.6, 0, 0) turned by
    // 0.25 rad. Seen from it, the root's 0.6 ahead turns by -0.25 rad and stands 1 up.
    const double yaw = 0.25;
    EXPECT_NEAR(output.m_TargetX.t.x, 0.6 * std::cos(yaw), 1e-4);
    EXPECT_NEAR(output.m_TargetX.t.y, 1, 1e-5);
    EXPECT_NEAR(output.m_TargetX.t.z, 0.6 * std::sin(yaw), 1e-4);
    EXPECT_NEAR(output.m_TargetX.q.y, -std::sin(yaw / 2), 1e-4);
}

TEST_F(ClipMuscleTest, MirroringExchangesTheFeetAndTwoMirrorsCancel)
{
    ClipMuscleConstant& clip = Make();
    const MotionOutput plain = Run(0.25f, 0.5f);
    const HumanPose plainPose = pose;

    ClipMuscleInput input = Step(0.25f, 0.5f);
    input.mirror = true;
    const MotionOutput mirrored = Run(input);
    EXPECT_NEAR(mirrored.m_LeftFootX.t.x, -plain.m_RightFootX.t.x, 1e-6f);
    EXPECT_NEAR(mirrored.m_RightFootX.t.x, -plain.m_LeftFootX.t.x, 1e-6f);
    // Left and right are x: the step's x turns round, and so does the turn.
    EXPECT_NEAR(mirrored.m_Velocity.x, -plain.m_Velocity.x, 1e-6f);
    EXPECT_NEAR(mirrored.m_Velocity.z, plain.m_Velocity.z, 1e-6f);
    EXPECT_NEAR(mirrored.m_AngularVelocity.y, -plain.m_AngularVelocity.y, 1e-6f);
    EXPECT_NEAR(pose.m_GoalArray[0].m_X.t.x, -plainPose.m_GoalArray[1].m_X.t.x, 1e-6f);

    clip.m_Mirror = true;
    const MotionOutput twice = Run(input);
    EXPECT_EQ(twice.m_LeftFootX, plain.m_LeftFootX);
    EXPECT_EQ(twice.m_Velocity, plain.m_Velocity);
}

TEST_F(ClipMuscleTest, ALoopBlendedTargetCyclesAheadIsMovedOnByWholeCycles)
{
    ClipMuscleConstant& clip = Make();
    clip.m_LoopTime = true;
    clip.m_LoopBlend = true;
    ClipMuscleInput input = Step(0.25f, 0.5f);
    input.targetTime = 0.5f;
    const MotionOutput same = Run(input);
    input.targetTime = 3.5f;
    const MotionOutput ahead = Run(input);
    // A cycle moves the motion 1.2 along x without turning (the stop root is the start's, moved):
    // three cycles on, the target lies 3.6 ahead of where it lies in this cycle.
    EXPECT_NEAR(same.m_TargetX.t.x, 0, 1e-5f);
    EXPECT_NEAR(ahead.m_TargetX.t.x, 3.6f, 1e-4f);
    EXPECT_NEAR(ahead.m_TargetX.t.z, 0, 1e-4f);
    EXPECT_NEAR(ahead.m_TargetX.q.w, 1, 1e-5f);
}

TEST_F(ClipMuscleTest, HeightFromFeetLowersTheMotionToTheLowerFootAndTheTargetToTheHigher)
{
    ClipMuscleConstant& clip = Make();
    clip.m_KeepOriginalPositionY = false;
    clip.m_HeightFromFeet = true;
    ClipMuscleInput input = Step(0.25f, 0.5f);
    input.targetTime = 0.75f;
    const MotionOutput output = Run(input);
    // The feet stand 0.95 and 0.9 below the root at height 1.
    EXPECT_NEAR(output.m_MotionX.t.y, 0.05f, 1e-5f);
    EXPECT_NEAR(output.m_TargetX.t.y, 0.05f, 1e-5f) << "the target at 0.1, seen from 0.05";
    EXPECT_NEAR(output.m_Velocity.y, 0, 1e-4f);
    EXPECT_NEAR(pose.m_RootX.t.y, 0.95f, 1e-5f);
}

TEST_F(ClipMuscleTest, AMirroredGoalTargetIsTheOtherSidesGoalMirrored)
{
    Make();
    ClipMuscleInput input = Step(0.25f, 0.5f);
    input.targetTime = 0.75f;
    input.targetIndex = 3; // the right foot
    const MotionOutput right = Run(input);
    input.targetIndex = 2;
    input.mirror = true;
    const MotionOutput mirroredLeft = Run(input);
    EXPECT_NEAR(mirroredLeft.m_TargetX.t.x, -right.m_TargetX.t.x, 1e-5f);
    EXPECT_NEAR(mirroredLeft.m_TargetX.t.y, right.m_TargetX.t.y, 1e-5f);
    EXPECT_NEAR(mirroredLeft.m_TargetX.t.z, right.m_TargetX.t.z, 1e-5f);
    EXPECT_GT(std::fabs(right.m_TargetX.t.z), 0.01f) << "the target lies off the motion's axis";
}

TEST_F(ClipMuscleTest, ALoopCrossedBackwardsRunsFromTheStartBackToThePrevious)
{
    ClipMuscleConstant& clip = Make();
    clip.m_LoopTime = true;
    // Normalized 1.1 and 0.9 played backwards sample 0.9 s and 0.1 s of the clip a cycle apart:
    // the step runs 0.1 s to the stop and 0.1 s on from the start, 0.24 m over the 0.2 s the time
    // went back (not the 0.8 s between the two samples).
    ClipMuscleInput input = Step(1.1f, 0.9f);
    input.speed = -1;
    const MotionOutput output = Run(input);
    EXPECT_NEAR(output.m_DeltaTime, -0.2f, 1e-5f);
    EXPECT_NEAR(std::hypot(output.m_Velocity.x, output.m_Velocity.z), kSpeed, 0.01f);
}
