/*
 * The tests play small hand-built clips whose curve values are simple enough to work out on paper,
 * and compare time, transforms, poses and root motion with those numbers. Two fixtures build the
 * clips: one with constant curves, where the sampling time does not matter, and one with dense
 * curves that move and turn at a steady rate. In both, Make writes the curves and the slots that
 * name them into a clip constant and creates the clip memory that sampling needs, so it has to run
 * before anything is sampled. The fixtures free that memory in their destructors.
 */
#include "Runtime/Animator/Evaluation/ClipTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"

namespace
{
using namespace pelvaro::animation;
using pelvaro::human::HumanPose;
using pelvaro::math::kIdentityQuaternion;

// An independent transcription in double precision: the fraction of the offset time (plus one
// when negative) with loop, the clamped time without, turned round for a negative speed.
double ReferenceNormalizedTime(bool loop, bool negative, double normalizedTime, double cycleOffset, double speed)
{
    double played;
    if (loop)
    {
        // Truncation goes toward zero, so a negative time leaves a negative fraction and the added
        // one brings it back into range: -2.25 leaves -0.25, played as 0.75.
        const double offsetTime = normalizedTime + cycleOffset;
        played = offsetTime - std::trunc(offsetTime) + (negative ? 1.0 : 0.0);
    }
    else
        played = std::fmin(std::fmax(normalizedTime, 0.0), 1.0);
    // The sign bit is tested instead of a comparison with zero, because -0 < 0 is false and a
    // speed of -0 has to turn the time round as well.
    return std::signbit(speed) ? 1.0 - played : played;
}

TEST(ClipTime, LoopsOffsetsAndBackwardsPlayFollowTheNormalizedTime)
{
    // Cycles are the whole part cut toward zero, counted without loop too: 1.3 gives 1, -0.25
    // gives 0 and -2.25 gives -2, not -3. With loop the offset is added first, so 1.3 and 0.5 make
    // 1.8, which is cycle 1 and fraction 0.8.
    const struct
    {
        const char* name;
        bool loop;
        float normalizedTime;
        float cycleOffset;
        float speed;
        float played;
        int32_t cycles;
    } cases[] = {
        {"past the end", false, 1.3f, 0, 1, 1.0f, 1},
        {"before the start", false, -0.2f, 0, 1, 0.0f, 0},
        {"offset ignored without loop", false, 0.5f, 0.25f, 1, 0.5f, 0},
        {"looped", true, 1.3f, 0, 1, 0.3f, 1},
        {"looped with offset", true, 1.3f, 0.5f, 1, 0.8f, 1},
        {"looped below zero", true, -0.25f, 0, 1, 0.75f, 0},
        {"looped two cycles back", true, -2.25f, 0, 1, 0.75f, -2},
        {"backwards", false, 0.25f, 0, -1, 0.75f, 0},
        {"backwards at minus zero", true, 0.25f, 0, -0.0f, 0.75f, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The sign is that of the normalized time alone, taken before the cycle offset is added.
        const bool negative = c.normalizedTime < 0;
        const ClipTime time = ComputeClipTime(c.loop, negative, c.normalizedTime, 1, 3, c.cycleOffset, c.speed);
        EXPECT_NEAR(time.normalizedTime, c.played, 1e-6f);
        EXPECT_NEAR(time.normalizedTime,
                    ReferenceNormalizedTime(c.loop, negative, c.normalizedTime, c.cycleOffset, c.speed), 1e-6);
        // The clip runs from second 1 to second 3, so a played time of 0.3 is second 1.6.
        EXPECT_NEAR(time.time, 1 + 2 * c.played, 1e-5f);
        EXPECT_EQ(time.duration, 2);
        EXPECT_EQ(time.cycles, c.cycles);
    }
    // 2147483520 is 2^31 - 128, the largest float that still fits a signed 32-bit integer.
    // Converting 1e30 itself would be undefined, so the count has to be limited before the
    // conversion.
    EXPECT_EQ(ComputeClipTime(true, false, 1e30f, 0, 1, 0, 1).cycles, 2147483520) << "a huge time holds its cycles";
}

struct ClipTransformsTest : ::testing::Test
{
    // Constant curves: the motion's translation (1, 2, 3) and a rotation with its w at 2 (so
    // normalising shows), the root's translation x only, the left foot's rotation y only.
    ClipMuscleConstant& Make()
    {
        // Each pair added to the humanoid curves is a slot of the humanoid table and the clip
        // curve it reads. Slots 0 to 6 are the motion's translation and rotation, 7 to 13 the
        // root's, and from 14 on each goal takes seven, so 14 + 4 is the left foot's rotation y.
        animationwriter::ClipCurves curves;
        curves.constants = {1, 2, 3, 0, 0, 0, 2, 5, 0.6f, 7, 8};
        for (int32_t slot = 0; slot < 7; ++slot)
            curves.humanoidCurves.push_back({slot, slot});
        curves.humanoidCurves.push_back({7, 7});
        curves.humanoidCurves.push_back({14 + 4, 8});
        curves.humanoidCurves.push_back({42, 9});   // the first muscle
        curves.humanoidCurves.push_back({134, 10}); // the first translation offset's x
        curves.humanoidCurves.push_back({94, 99});  // a curve the clip does not have
        // A start and stop value for each curve, in curve order. The stop is one higher, so a
        // transform built from stops cannot pass for one built from starts.
        for (float value : curves.constants)
            curves.deltas.push_back({value, value + 1});
        ClipMuscleConstant* constant = animationwriter::CreateClipMuscleConstant(curves, constants);
        // The 11 is the number of constant curves above and has to change with them.
        memory = CreateClipMemory(*constant->m_Clip.Get(), 11, allocator);
        return *constant;
    }
    ~ClipTransformsTest() override { DestroyClipMemory(memory, allocator); }

    pelvaro::memory::ChainedAllocator constants;
    pelvaro::memory::PelvaroAllocator allocator;
    // Null until Make has run. Make overwrites it, so a test calls Make once.
    ClipMemory* memory = nullptr;
};

TEST_F(ClipTransformsTest, TransformsComeFromTheirCurvesWithAbsentOnesAtRest)
{
    const ClipMuscleConstant& constant = Make();
    EXPECT_TRUE(HasMotionCurves(constant));
    EXPECT_TRUE(HasRootCurves(constant));
    const xform motion = SampleMotionX(constant, *memory, 0.5f);
    EXPECT_EQ(motion.t, (float4{1, 2, 3, 0}));
    // The stored rotation is (0, 0, 0, 2); a w of 1 shows that it was normalised.
    EXPECT_NEAR(motion.q.w, 1.0f, 1e-6f);
    const xform root = SampleRootX(constant, *memory, 0.5f);
    EXPECT_EQ(root.t, (float4{5, 0, 0, 0}));
    EXPECT_NEAR(root.q.w, 1.0f, 1e-6f);
    const xform leftFoot = SampleGoalX(constant, *memory, 0, 0.5f);
    // The absent w reads as 1, not 0, so the rotation is (0, 0.6, 0, 1) before normalising. Its
    // length is the root of 1 + 0.36, which leaves y at about 0.514.
    EXPECT_NEAR(leftFoot.q.y, 0.6f / std::sqrt(1.36f), 1e-5f);
    EXPECT_EQ(SampleGoalX(constant, *memory, 9, 0.5f), xform()) << "no such goal";

    // The start and stop values of the same curves.
    EXPECT_EQ(MotionStartX(constant).t, (float4{1, 2, 3, 0}));
    EXPECT_EQ(MotionStopX(constant).t, (float4{2, 3, 4, 0}));
    EXPECT_EQ(RootStopX(constant).t, (float4{6, 0, 0, 0}));
    EXPECT_EQ(RootStartX(constant).q, kIdentityQuaternion);

    HumanPose pose;
    // Set to something other than zero beforehand, so that a conversion that cleared the whole
    // pose would show.
    pose.m_LookAtWeight = {1, 1, 1, 1};
    ClipOutput* values = CreateClipOutput(*constant.m_Clip.Get(), allocator);
    // The values have to be evaluated before the pose is read from them, since the conversion
    // looks curves up in this output by their index.
    EvaluateClip(*constant.m_Clip.Get(), 0.5f, *memory, *values);
    HumanPoseFromCurveValues(constant, *values, pose);
    EXPECT_EQ(pose.m_RootX.t, (float4{5, 0, 0, 0}));
    EXPECT_EQ(pose.m_DoFArray[0], 7);
    EXPECT_EQ(pose.m_TDoFArray[0], (float4{8, 0, 0, 0}));
    EXPECT_EQ(pose.m_LeftHandPose.m_DoFArray[0], 0) << "a curve the clip does not have is absent";
    EXPECT_EQ(pose.m_LookAtWeight, (float4{1, 1, 1, 1})) << "the pose's other parts stay";
    HumanPoseFromStartValues(constant, pose);
    // The first muscle's start value is 7; its stop value would be 8.
    EXPECT_EQ(pose.m_DoFArray[0], 7);
    DestroyClipOutput(values, allocator);

    // A default constant names no curves, so sampling returns the default transform although the
    // memory passed belongs to the other clip.
    ClipMuscleConstant none;
    EXPECT_FALSE(HasMotionCurves(none));
    EXPECT_FALSE(HasRootCurves(none));
    EXPECT_EQ(SampleMotionX(none, *memory, 0), xform());
}

TEST_F(ClipTransformsTest, AHumanoidClipsFirstStepSamplesThePreviousTime)
{
    ClipMuscleConstant& constant = Make();
    MotionOutput output;
    ResetMotionOutput(output);
    ClipEvaluationInput input;
    input.normalizedTime = 0.6f;
    input.previousNormalizedTime = 0.4f;
    SampleHumanClipTransforms(constant, input, output, *memory);
    EXPECT_EQ(output.m_PreviousMotionX.t, (float4{1, 2, 3, 0}));
    EXPECT_EQ(output.m_PreviousRootX.t, (float4{5, 0, 0, 0}));
    EXPECT_NEAR(output.m_LeftFootX.q.y, 0.6f / std::sqrt(1.36f), 1e-5f);
    EXPECT_EQ(output.m_RightFootX, xform());
    // The output was reset before the step, so a default transform here means the step did not
    // write it.
    EXPECT_EQ(output.m_MotionX, xform()) << "the current transforms are the later steps'";
}
} // namespace

namespace
{
// A two-second clip of dense curves a frame a second: the motion's x (0, 1, 2), or the root's x
// with a turn about the vertical axis by 0, 0.2 and 0.4 radians.
struct RootMotionTest : ::testing::Test
{
    ClipMuscleConstant& Make(bool root)
    {
        animationwriter::ClipCurves curves;
        curves.denseCurveCount = 3;
        curves.denseFrameCount = 3;
        curves.denseSampleRate = 1;
        for (int32_t frame = 0; frame < 3; ++frame)
        {
            // A quaternion holds half the angle, so half angles of 0, 0.1 and 0.2 make turns of 0,
            // 0.2 and 0.4 radians.
            const float half = 0.1f * float(frame);
            curves.denseSamples.insert(curves.denseSamples.end(), {float(frame), std::sin(half), std::cos(half)});
        }
        if (root)
            curves.humanoidCurves = {{7, 0}, {11, 1}, {13, 2}};
        else
            curves.humanoidCurves = {{0, 0}, {4, 1}, {6, 2}};
        // These repeat the first and last frames of the samples above, since start and stop
        // transforms are read from the deltas and not sampled. A change to the samples has to be
        // made here too.
        curves.deltas = {{0, 2}, {0, std::sin(0.2f)}, {1, std::cos(0.2f)}};
        ClipMuscleConstant* constant = animationwriter::CreateClipMuscleConstant(curves, constants);
        constant->m_StartTime = 0;
        constant->m_StopTime = 2;
        memories.push_back(CreateClipMemory(*constant->m_Clip.Get(), 3, allocator));
        return *constant;
    }
    ~RootMotionTest() override
    {
        for (ClipMemory* memory : memories)
            DestroyClipMemory(memory, allocator);
    }
    MotionOutput Run(const ClipMuscleConstant& constant, float previous, float current, float speed = 1)
    {
        MotionOutput output;
        ResetMotionOutput(output);
        // A velocity no test expects, so a path that returns without writing it is caught.
        output.m_Velocity = {9, 9, 9, 9};
        ClipEvaluationInput input;
        input.previousNormalizedTime = previous;
        input.normalizedTime = current;
        input.speed = speed;
        // Uses the memory of the latest Make, so the constant passed has to come from that call.
        ComputeGenericRootMotion(constant, input, output, *memories.back());
        return output;
    }

    pelvaro::memory::ChainedAllocator constants;
    pelvaro::memory::PelvaroAllocator allocator;
    std::vector<ClipMemory*> memories;
};
} // namespace

TEST_F(RootMotionTest, MotionCurvesMoveAtTheirSpeedAlsoAcrossALoop)
{
    ClipMuscleConstant& constant = Make(false);
    // Over two seconds these times are 0.5 s and 1 s, so x goes from 0.5 to 1.
    MotionOutput forward = Run(constant, 0.25f, 0.5f);
    EXPECT_FLOAT_EQ(forward.m_DeltaTime, 0.5f);
    // A unit speed seen from the previous transform, turned by a tenth of a radian; 0.2 radians a
    // second about the vertical.
    EXPECT_NEAR(forward.m_Velocity.x, std::cos(0.1f), 1e-5f);
    EXPECT_NEAR(std::hypot(forward.m_Velocity.x, forward.m_Velocity.z), 1.0f, 1e-5f);
    EXPECT_NEAR(forward.m_AngularVelocity.y, 0.2f, 2e-3f);
    EXPECT_NEAR(forward.m_MotionX.t.x, 1.0f, 1e-6f);
    EXPECT_NEAR(forward.m_MotionStopX.t.x, 2.0f, 1e-6f);

    // From 1.8 s past the stop to 0.2 s: 0.4 s, and 0.08 radians.
    constant.m_LoopTime = true;
    // Each side of the boundary adds 0.2 units. Two such pieces 0.4 radians apart sum to 0.4 times
    // cos(0.2), and over 0.4 s that is a speed of cos(0.2), about 0.98.
    MotionOutput looped = Run(constant, 0.9f, 1.1f);
    EXPECT_NEAR(looped.m_DeltaTime, 0.4f, 1e-5f);
    // The stop's piece seen from the previous transform, the start's from the stop: the two
    // tenths of a unit lie 0.4 radians apart. The arc sine's polynomial is within 1e-3 radians.
    EXPECT_NEAR(std::hypot(looped.m_Velocity.x, looped.m_Velocity.z), std::cos(0.2f), 1e-3f);
    EXPECT_NEAR(looped.m_AngularVelocity.y, 0.2f, 5e-3f);

    // No time, no motion.
    MotionOutput still = Run(constant, 0.5f, 0.5f);
    // The velocities must be exactly zero, not a quotient by a zero delta time, and must replace
    // the nines set in Run.
    EXPECT_EQ(still.m_DeltaTime, 0);
    EXPECT_EQ(still.m_Velocity, (float4{0, 0, 0, 0}));
    EXPECT_EQ(still.m_AngularVelocity, (float4{0, 0, 0, 0}));
}

TEST_F(RootMotionTest, AClipWithoutMotionOrRootCurvesHasNoMotion)
{
    ClipMuscleConstant& constant = Make(false);
    // Clears the slots only: the clip keeps its dense curves, but nothing names them any more.
    std::fill_n(constant.m_IndexArray, kHumanoidCurveCount, -1);
    const MotionOutput output = Run(constant, 0.25f, 0.5f);
    EXPECT_EQ(output.m_Velocity, (float4{0, 0, 0, 0}));
    EXPECT_EQ(output.m_MotionX, xform());
}

TEST_F(RootMotionTest, RootCurvesTurnAboutTheVerticalUnlessTheOrientationLoopBlends)
{
    ClipMuscleConstant& constant = Make(true);
    constant.m_KeepOriginalPositionY = false;
    const MotionOutput turning = Run(constant, 0.25f, 0.5f);
    // The root turns from 0.1 to 0.2 radians in half a second.
    EXPECT_NEAR(turning.m_AngularVelocity.y, 0.2f, 2e-3f);
    EXPECT_NEAR(turning.m_AngularVelocity.x, 0.0f, 1e-6f);
    EXPECT_NEAR(turning.m_Velocity.x, 1.0f, 1e-2f);

    // Offsets of half a turn either way are one turn: the same motion.
    constant.m_OrientationOffsetY = 180;
    const MotionOutput plus = Run(constant, 0.25f, 0.5f);
    constant.m_OrientationOffsetY = -180;
    const MotionOutput minus = Run(constant, 0.25f, 0.5f);
    for (int i = 0; i < 3; ++i)
    {
        // Indexing from x relies on y and z following it in float4; w is not compared.
        EXPECT_NEAR((&plus.m_Velocity.x)[i], (&minus.m_Velocity.x)[i], 1e-5f);
        EXPECT_NEAR((&plus.m_AngularVelocity.x)[i], (&minus.m_AngularVelocity.x)[i], 1e-5f);
    }

    // The constant is changed in place, so the offset of -180 still applies here.
    constant.m_LoopBlendOrientation = true;
    const MotionOutput blended = Run(constant, 0.25f, 0.5f);
    EXPECT_EQ(blended.m_AngularVelocity, (float4{0, 0, 0, 0}));
}
