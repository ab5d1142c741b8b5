/*
 * Runs the avatar steps one at a time on a small avatar and compares the results with
 * hand-computed values. AvatarRecords builds the constant and the four records a step needs; a
 * test then sets just the inputs that matter, calls one step and reads the memory, motion or pose
 * it wrote. The steps remember state between calls, so cases in a loop each get fresh records. The
 * defaults of those records, such as a pivot weight of 0.5, are part of the expected numbers.
 */
#include "Runtime/Animator/Evaluation/AvatarSteps.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/Binding/AnimatorHierarchyBindingTestSupport.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animator/Evaluation/VectorMath.h"

namespace pelvaro::animation
{
namespace avatar_step_tests
{
using math::float4;
using math::xform;

constexpr float kFrame = 1.0f / 60;

// One avatar's records: humanoid (hips and two legs' bones) or generic.
struct AvatarRecords
{
    // The three nodes form one chain, and the humanoid maps them in the same order to its human
    // bones.
    explicit AvatarRecords(bool humanoid)
    {
        const std::vector<hierarchytest::NodeSpec> nodes{{-1, ""}, {0, "Hips"}, {1, "Hips/Leg"}};
        constant = humanoid ? &hierarchytest::HumanAvatar(allocator, nodes, {"", "Hips", "Hips/Leg"})
                            : &hierarchytest::GenericAvatar(allocator, nodes, {});
        input = CreateAvatarInput(allocator);
        memory = CreateAvatarMemory(allocator);
        workspace = CreateAvatarWorkspace(*constant, allocator);
        // Root motion is requested so that a generic avatar has a motion output too; motion()
        // dereferences it without a check.
        output = CreateAvatarOutput(*constant, true, true, allocator);
        // Both times are needed: StabilizeFootGoal takes its time step from the input,
        // EvaluateAvatarX from the motion.
        input->m_DeltaTime = kFrame;
        motion().m_DeltaTime = kFrame;
    }
    MotionOutput& motion() { return *output->m_MotionOutput; }
    // For humanoid records only, since a generic avatar's output has no human pose.
    human::HumanPose& pose() { return *output->m_HumanPose; }

    memory::ChainedAllocator allocator;
    AvatarConstant* constant = nullptr;
    AvatarInput* input = nullptr;
    AvatarMemory* memory = nullptr;
    AvatarWorkspace* workspace = nullptr;
    AvatarOutput* output = nullptr;
};

// The pivot's right-foot share from the feet speeds of the frame, by the motion's pivot weight.
TEST(AvatarSteps, ThePivotWeightFollowsTheFeetSpeeds)
{
    struct Case
    {
        float leftMove, rightMove, pivotWeight, expected;
    };
    // A move of 0.1 in one frame is a speed of 6. In the third case the left foot stands, so its
    // share is 0 and the weight is 0.5 - 0.5 * 0.5 = 0.25.
    for (const Case c : {Case{0.1f, 0.1f, 1.0f, 0.5f}, Case{0.0f, 0.1f, 1.0f, 0.0f}, Case{0.0f, 0.1f, 0.5f, 0.25f},
                         Case{0.0f, 0.0f, 1.0f, 0.5f}, Case{0.1f, 0.0f, 0.6f, 0.8f}})
    {
        AvatarRecords records(true);
        records.motion().m_PositionXZWeight = c.pivotWeight;
        records.motion().m_LeftFootX.t = {-0.1f, 0, 0, 0};
        records.motion().m_RightFootX.t = {0.1f, 0, 0, 0};
        // Each goal differs from its motion foot in z alone, so the given move is the whole
        // distance that the speed is computed from.
        records.pose().m_GoalArray[0].m_X.t = float4{-0.1f, 0, c.leftMove, 0};
        records.pose().m_GoalArray[1].m_X.t = float4{0.1f, 0, c.rightMove, 0};
        EvaluateAvatarX(*records.constant, *records.input, *records.memory, *records.workspace, *records.output);
        EXPECT_NEAR(records.memory->m_PivotWeight, c.expected, 1e-5f) << c.leftMove << " " << c.rightMove;
        const float4 pivot = records.memory->m_Pivot;
        // The pivot lies between feet at x -0.1 and 0.1: a weight of 0.8 puts it at 0.06.
        EXPECT_NEAR(pivot.x, -0.1f + 0.2f * c.expected, 1e-5f);
    }
}

// The first evaluation leaves the motion's velocity; later ones pull the motion to the pivot.
TEST(AvatarSteps, TheFirstEvaluationSkipsThePivotCorrection)
{
    for (const bool first : {true, false})
    {
        AvatarRecords records(true);
        records.memory->m_FirstEval = first;
        records.memory->m_Pivot = {0.05f, 0, 0.02f, 0};
        // At weight 1 the pull is not reduced, so the whole distance to the pivot shows up in the
        // velocity.
        records.motion().m_PositionXZWeight = 1;
        records.motion().m_Velocity = {0, 0, 1, 0};
        EvaluateAvatarX(*records.constant, *records.input, *records.memory, *records.workspace, *records.output);
        const float4 velocity = records.motion().m_Velocity;
        if (first)
        {
            EXPECT_EQ(velocity, (float4{0, 0, 1, 0}));
        }
        else
        {
            // The pivot 0.05 off the feet's midpoint in x, 0.02 in z, over the frame.
            EXPECT_NEAR(velocity.x, 0.05f / kFrame, 1e-3f);
            // With kFrame at 1/60, the pull adds 0.05 * 60 = 3 in x and 0.02 * 60 = 1.2 in z, the
            // latter on top of the velocity of 1 that was there.
            EXPECT_NEAR(velocity.z, 1 + 0.02f / kFrame, 1e-3f);
        }
    }
}

TEST(AvatarSteps, TheMotionMovesTheAvatarScaledOnlyForAHuman)
{
    for (const bool humanoid : {false, true})
    {
        AvatarRecords records(humanoid);
        if (humanoid)
            records.constant->m_Human->m_Scale = 2;
        records.memory->m_AvatarX.q = {0, 0.70710677f, 0, 0.70710677f}; // facing +x
        records.motion().m_Velocity = {0, 0, 3, 0};
        ApplyAvatarMotion(*records.constant, *records.memory, *records.output);
        // A velocity of 3 over 1/60 s is a step of 0.05, or 0.1 for the human with scale 2. It is
        // set along z and arrives along x because the delta is taken in the avatar's own frame.
        const float step = 3 * kFrame * (humanoid ? 2.0f : 1.0f);
        EXPECT_NEAR(records.memory->m_AvatarX.t.x, step, 1e-6f) << humanoid;
        EXPECT_NEAR(records.memory->m_AvatarX.t.z, 0.0f, 1e-6f) << humanoid;
    }
}

TEST(AvatarSteps, IKWithoutWeightsOnlyKeepsTheFeetAndClearsTheWeights)
{
    AvatarRecords records(true);
    human::HumanPose& pose = records.pose();
    pose.m_GoalArray[0].m_X.t = {-0.2f, 0, 0.3f, 0};
    pose.m_GoalArray[1].m_X.t = {0.2f, 0, -0.3f, 0};
    pose.m_RootX.t = {0, 1, 0, 0};
    skeleton::SkeletonPose& local = *records.workspace->m_HumanPoses[0];
    local.m_X[1].t = {0, 0.5f, 0, 0};
    // With the root at height 1 and bone 1 another 0.5 up, a computed global pose would change
    // this entry, so finding it unchanged shows that the pass was skipped.
    const xform before = records.workspace->m_HumanPoses[1]->m_X[1];
    EvaluateAvatarIK(*records.constant, *records.memory, *records.workspace, *records.output, false);
    EXPECT_EQ(records.memory->m_LeftFootX.t, pose.m_GoalArray[0].m_X.t);
    EXPECT_EQ(records.memory->m_RightFootX.t, pose.m_GoalArray[1].m_X.t);
    // The root is written into the local pose even though no goal has a weight.
    EXPECT_EQ(local.m_X[0].t, pose.m_RootX.t);
    EXPECT_EQ(records.workspace->m_HumanPoses[1]->m_X[1], before) << "no global pose computed";
    EXPECT_EQ(local.m_X[1].t, (float4{0, 0.5f, 0, 0}));
}

// A held foot: a first evaluation only weights the goal; later, a still avatar and foot keep the
// goal at the remembered foot, and a fast enough move reaches the goal.
TEST(AvatarSteps, AStabilisedFootGoalIsHeldUnlessTheAvatarMoves)
{
    struct Case
    {
        bool first;
        float bodySpeed;
        float expectedZ;
    };
    // In the last case the body is 0.5 ahead of the avatar, a speed of 30 that counts double as
    // 60. The goal, 0.3 away, wants 18, so it is reached in full. In the second case the allowed
    // speed is 0 and the goal falls back to the remembered foot at 0.
    for (const Case c : {Case{true, 0, 0.3f}, Case{false, 0, 0.0f}, Case{false, 30, 0.3f}})
    {
        AvatarRecords records(true);
        records.input->m_StabilizeFeet = true;
        records.memory->m_FirstEval = c.first;
        records.workspace->m_BodyX.t = {0, 0, c.bodySpeed * kFrame, 0};
        human::HumanGoal& goal = records.pose().m_GoalArray[0];
        // Spacing between the feet would also shift z, so these expectations hold only while the
        // test human's m_FeetSpacing is 0.
        goal.m_X.t = {0, 0, 0.3f, 0};
        StabilizeFootGoal(*records.constant, *records.input, *records.memory, *records.workspace, *records.output, 0);
        EXPECT_EQ(goal.m_WeightT, 1.0f);
        EXPECT_EQ(goal.m_WeightR, 1.0f);
        EXPECT_NEAR(goal.m_X.t.z, c.expectedZ, 1e-5f) << c.first << " " << c.bodySpeed;
    }
}
// The human skeleton's locals land on their avatar nodes, the avatar's root at the avatar's place.
TEST(AvatarSteps, TheEndWritesTheHumanSkeletonIntoTheAvatarPose)
{
    AvatarRecords records(true);
    ASSERT_NE(records.output->m_SkeletonPose, nullptr);
    // Checked first because entries 1 and 2 of the index array are read below.
    ASSERT_EQ(records.constant->m_HumanSkeletonIndexCount, 3u);
    records.memory->m_AvatarX.t = {4, 0, 0, 0};
    skeleton::SkeletonPose& human = *records.workspace->m_HumanPoses[0];
    // The human's root in the world (the IK step puts the pose's root there), 1.5 above the avatar.
    human.m_X[0].t = {4, 1.5f, 0, 0};
    human.m_X[1].t = {0, -0.5f, 0, 0};
    human.m_X[2].t = {0, -0.5f, 0.1f, 0};
    EvaluateAvatarEnd(*records.constant, *records.memory, *records.workspace, *records.output);
    const skeleton::SkeletonPose& out = *records.output->m_SkeletonPose;
    EXPECT_EQ(out.m_X[0].t, (float4{4, 0, 0, 0}));
    const int32_t* index = records.constant->m_HumanSkeletonIndexArray.Get();
    // The leg's local transform arrives unchanged: only the first bone below the root is expressed
    // anew.
    EXPECT_EQ(out.m_X[index[2]].t, (float4{0, -0.5f, 0.1f, 0}));
    // In the world the hips are at height 1.5 - 0.5 = 1 and x 4. The avatar's node is at x 4 and
    // height 0, which leaves (0, 1, 0).
    EXPECT_EQ(out.m_X[index[1]].t, (float4{0, 1, 0, 0})) << "the hips relative to the avatar's node";
}
// Without a transform hierarchy the same pose lands in the affine output.
TEST(AvatarSteps, TheEndWritesTheAffinePoseOfAnOptimizedAvatar)
{
    AvatarRecords records(true);
    // The output from the constructor has a skeleton pose, which EvaluateAvatarEnd prefers, so it
    // is replaced by one created without a hierarchy.
    DestroyAvatarOutput(records.output, records.allocator);
    records.output = CreateAvatarOutput(*records.constant, false, true, records.allocator);
    ASSERT_NE(records.output->m_AffinePose, nullptr);
    records.memory->m_AvatarX.t = {4, 0, 0, 0};
    records.memory->m_AvatarX.q = {0, 0.70710677f, 0, 0.70710677f};
    skeleton::SkeletonPose& human = *records.workspace->m_HumanPoses[0];
    // The human's root takes the avatar's turn as well, so the hips should show no rotation
    // relative to the avatar's node.
    human.m_X[0] = records.memory->m_AvatarX;
    human.m_X[0].t.y = 1.5f;
    human.m_X[1].t = {0, -0.5f, 0, 0};
    human.m_X[2].t = {0, -0.5f, 0.1f, 0};
    EvaluateAvatarEnd(*records.constant, *records.memory, *records.workspace, *records.output);
    const skeleton::SkeletonAffinePose& out = *records.output->m_AffinePose;
    const int32_t* index = records.constant->m_HumanSkeletonIndexArray.Get();
    EXPECT_NEAR(out.m_X[0].m_Translation.x, 4.0f, 1e-6f);
    // Column 0 is where the x axis ends up: the quarter turn about y that takes z to x takes x to
    // -z.
    EXPECT_NEAR(out.m_X[0].m_Column[0].z, -1.0f, 1e-5f) << "the avatar's turn";
    const float4 hips = out.m_X[index[1]].m_Translation;
    EXPECT_NEAR(hips.y, 1.0f, 1e-5f);
    EXPECT_NEAR(hips.x, 0.0f, 1e-5f);
    EXPECT_NEAR(out.m_X[index[1]].m_Column[0].x, 1.0f, 1e-5f) << "no turn of the hips below the avatar";
    const float4 leg = out.m_X[index[2]].m_Translation;
    // The leg is stored relative to the hips, so its 0.1 stays in z although the avatar faces +x.
    EXPECT_NEAR(leg.z, 0.1f, 1e-6f);
}
} // namespace avatar_step_tests
} // namespace pelvaro::animation
