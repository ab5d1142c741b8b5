/*
 * Checks the weighted average of two clips against the clip's values and the defaults, and the
 * walks that prepare a graph and collect its clips. Both clips carry the same curves, so the
 * expected value depends only on the share of weight that reached a working clip. The fixture
 * supplies the context, the output and the captured log.
 */
#include "Runtime/Animator/Playables/AnimationMixerPlayable.h"

#include <gtest/gtest.h>

#include "Runtime/Animator/Playables/AnimationClipPlayable.h"
#include "Runtime/Animator/Playables/AnimationPlayableTestSupport.h"

namespace
{
using namespace pelvaro;
using namespace pelvaro::animation;

using AnimationMixerPlayableTest = pelvaro::animation::testing::AnimationPlayableTest;
using pelvaro::animation::testing::kDefaults;
using pelvaro::animation::testing::kValueCount;

using pelvaro::animation::testing::kClipValues;

TEST_F(AnimationMixerPlayableTest, InputsMixByWeightWithTheDefaultsTakingTheShortfall)
{
    struct Case
    {
        const char* what;
        float first;
        float second;
        bool secondDamaged;
        // The share of the clip's values; the rest is the defaults'.
        float clipShare;
    };
    // The clip's share is the weight of the inputs that wrote, here at most 1. At 0.5, value 0 is
    // 0.5 * 0.5 + 0.5 * 10 = 5.25, whether the other half had no weight or belonged to the damaged
    // clip.
    const Case cases[] = {
        {"one input of weight 1 evaluates straight through", 1.0f, 0.0f, false, 1.0f},
        {"0.5 and 0: only the first, half with the defaults", 0.5f, 0.0f, false, 0.5f},
        {"two halves of one clip", 0.5f, 0.5f, false, 1.0f},
        {"no input of positive weight", 0.0f, 0.0f, false, 0.0f},
        {"a damaged clip beside a sound one writes nothing", 0.5f, 0.5f, true, 0.5f},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // Every case adds two clips to a table of four entries, so the count starts again each
        // time.
        context.m_ClipCount = 0;
        AnimationClipPlayable first(&AddClip("first"));
        // The damage cuts the dense sample array to one entry. The clip must then write no value
        // and log one message, and its half goes to the defaults.
        AnimationClipPlayable second(&AddClip(
            "second", test.secondDamaged ? [](ClipMuscleConstant& c) { c.m_Clip->m_DenseClip.m_SampleArraySize = 1; }
                                         : std::function<void(ClipMuscleConstant&)>()));
        AnimationMixerPlayable mixer;
        ASSERT_TRUE(Playable::Connect(&first, &mixer, 0, -1));
        ASSERT_TRUE(Playable::Connect(&second, &mixer, 0, -1));
        mixer.SetInputWeight(0, test.first);
        mixer.SetInputWeight(1, test.second);
        // Connecting an input raised the request, and nothing has prepared the graph yet.
        EXPECT_TRUE(mixer.NeedsRebinding());
        BindGraph(mixer, context);
        EvaluateGraph(mixer);
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(Value(i), test.clipShare * kClipValues[i] + (1 - test.clipShare) * kDefaults[i], 1e-5f) << i;
        EXPECT_FLOAT_EQ(Value(3), kDefaults[3]);
        EXPECT_EQ(log.GetMessages().size(), test.secondDamaged ? 1u : 0u);
        // The next case must count only its own messages.
        log.Clear();
        Playable::Disconnect(&mixer, 0);
        Playable::Disconnect(&mixer, 1);
    }
}

// No binding or evaluation is needed here: the preparing walk alone withdraws the request, and the
// clips come from the nodes in the order of their ports.
TEST_F(AnimationMixerPlayableTest, PreparingTheGraphClearsTheRebindingRequestsAndClipsAreCollectedInPortOrder)
{
    AnimationClip& walk = AddClip("walk");
    AnimationClip& run = AddClip("run");
    AnimationClipPlayable first(&walk), second(&run);
    AnimationMixerPlayable mixer;
    ASSERT_TRUE(Playable::Connect(&first, &mixer, 0, -1));
    ASSERT_TRUE(Playable::Connect(&second, &mixer, 0, -1));
    EXPECT_TRUE(mixer.NeedsRebinding());
    mixer.PrepareEvaluation(context, output);
    EXPECT_FALSE(mixer.NeedsRebinding());
    std::vector<AnimationClip*> clips;
    mixer.CollectClips(clips);
    EXPECT_EQ(clips, (std::vector<AnimationClip*>{&walk, &run}));
    Playable::Disconnect(&mixer, 0);
    Playable::Disconnect(&mixer, 1);
}
} // namespace
