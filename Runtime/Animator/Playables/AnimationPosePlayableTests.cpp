/*
 * Follows one pose node through its life: defaults before a capture, then the clip's values after
 * it, unchanged over two evaluations. The clip and the pose are separate graphs that share the
 * fixture's output, which is how the clip's result becomes the previous output that the pose
 * captures.
 */
#include "Runtime/Animator/Playables/AnimationPosePlayable.h"

#include <gtest/gtest.h>

#include "Runtime/Animator/Playables/AnimationClipPlayable.h"
#include "Runtime/Animator/Playables/AnimationPlayableTestSupport.h"

namespace
{
using namespace pelvaro;
using namespace pelvaro::animation;

using AnimationPosePlayableTest = pelvaro::animation::testing::AnimationPlayableTest;
using pelvaro::animation::testing::kClipValues;
using pelvaro::animation::testing::kDefaults;

TEST_F(AnimationPosePlayableTest, CapturesThePreviousOutputOnceAndEvaluatesToItUntilTheNextCapture)
{
    AnimationClipPlayable clip(&AddClip("walk"));
    AnimationPosePlayable pose;
    BindGraph(clip, context);
    BindGraph(pose, context);

    // Before any capture the stored pose is empty and writes nothing: the defaults.
    EvaluateGraph(pose);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(Value(i), kDefaults[i]) << i;

    EvaluateGraph(clip);
    pose.RequestCapture();
    pose.PrepareEvaluation(context, output);
    EXPECT_FALSE(pose.IsCaptureRequested());

    // A different previous output no longer reaches the stored pose.
    output.m_Values->m_FloatValues[0] = -1;
    pose.PrepareEvaluation(context, output);
    for (int frame = 0; frame < 2; ++frame)
    {
        EvaluateGraph(pose);
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(Value(i), kClipValues[i]) << i;
        // The clip's frame left value 3 at its default, and the capture took that over like the
        // other values.
        EXPECT_FLOAT_EQ(Value(3), kDefaults[3]);
    }
}
} // namespace
