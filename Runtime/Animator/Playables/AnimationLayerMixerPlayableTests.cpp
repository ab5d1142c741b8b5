/*
 * Plays clips through a layer mixer and compares the written values with the same blend worked out
 * by plain arithmetic. The tests connect their nodes, bind the graph, evaluate it inside the
 * fixture's frame and then read the output, which holds the last evaluation. Values 0 to 2 come
 * from the clip's curves, while value 3 has no curve and shows what becomes of a value that no
 * layer writes. The nodes are locals, so the evaluation memory is released and the ports are
 * disconnected before they go out of scope.
 */
#include "Runtime/Animator/Playables/AnimationLayerMixerPlayable.h"

#include <gtest/gtest.h>

#include "Runtime/Animator/Playables/AnimationClipPlayable.h"
#include "Runtime/Animator/Playables/AnimationMixerPlayable.h"
#include "Runtime/Animator/Playables/AnimationPlayableTestSupport.h"

namespace
{
using namespace pelvaro;
using namespace pelvaro::animation;

using AnimationLayerMixerPlayableTest = pelvaro::animation::testing::AnimationPlayableTest;
using pelvaro::animation::testing::kDefaults;

using pelvaro::animation::testing::kClipValues;

TEST_F(AnimationLayerMixerPlayableTest, LayersOverrideOrAddByTheirWeights)
{
    struct Case
    {
        const char* what;
        float baseWeight;
        float topWeight;
        bool topAdditive;
        bool keepsLayerOutputs;
    };
    const Case cases[] = {
        {"an additive layer of 0.3 adds 0.3 of its difference", 1.0f, 0.3f, true, true},
        {"the same with one shared temporary record", 1.0f, 0.3f, true, false},
        {"an override layer of 0.3 over a full base", 1.0f, 0.3f, false, true},
        {"a layer of weight 0 is skipped", 1.0f, 0.0f, true, true},
        {"an override layer of 0.5 over no base blends with the defaults", 0.0f, 0.5f, false, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // The clip table has four entries and AddClip appends to it, so without this restart the
        // third case would write past its end.
        context.m_ClipCount = 0;
        AnimationClipPlayable base(&AddClip("base"));
        AnimationClipPlayable top(&AddClip("top"));
        AnimationLayerMixerPlayable layers;
        layers.SetKeepsLayerOutputs(test.keepsLayerOutputs);
        ASSERT_TRUE(Playable::Connect(&base, &layers, 0, -1));
        ASSERT_TRUE(Playable::Connect(&top, &layers, 0, -1));
        // Port -1 takes the next free port, so the two connections made layers 0 and 1, and 2 is
        // the first index outside the inputs.
        ASSERT_NE(layers.GetLayerSettings(1), nullptr);
        EXPECT_EQ(layers.GetLayerSettings(2), nullptr);
        layers.GetLayerSettings(1)->m_Additive = test.topAdditive;
        layers.SetInputWeight(0, test.baseWeight);
        layers.SetInputWeight(1, test.topWeight);
        BindGraph(layers, context);
        EvaluateGraph(layers);
        for (uint32_t i = 0; i < 3; ++i)
        {
            // A base of weight 0 leaves the defaults below the top layer. Value 0 with an override
            // of 0.5 is then 10 + 0.5 * (0.5 - 10) = 5.25.
            const float below = test.baseWeight > 0 ? kClipValues[i] : kDefaults[i];
            // An additive layer adds its distance from the clip's start values, not from the layer
            // below: at 0.3, value 1 becomes 0.25 + 0.3 * (0.25 - 1) = 0.025. Both layers play the
            // same curves, so an override over a full base leaves the value as it was.
            const float expected =
                test.topAdditive
                    ? below + test.topWeight * (kClipValues[i] - pelvaro::animation::testing::kClipStartValues[i])
                    : below + test.topWeight * (kClipValues[i] - below);
            EXPECT_NEAR(Value(i), expected, 1e-5f) << i;
        }
        EXPECT_FLOAT_EQ(Value(3), kDefaults[3]);
        // FinishGraphEvaluation has inverted the mask by now, so 1 marks a value left unwritten
        // and filled from the defaults.
        EXPECT_EQ(output.m_ValuesMask->m_FloatValues[3], 1) << "no layer wrote it";
        UnbindGraph(layers);
        Playable::Disconnect(&layers, 0);
        Playable::Disconnect(&layers, 1);
    }
}

// With value 1 masked out, the clip's 0.25 must not reach the output. The value stays unwritten
// and ends as its default, 11.
TEST_F(AnimationLayerMixerPlayableTest, OneLayerEvaluatesStraightThroughUnderItsValueMask)
{
    AnimationClipPlayable clip(&AddClip("walk"));
    AnimationLayerMixerPlayable layers;
    ASSERT_TRUE(Playable::Connect(&clip, &layers, 0, -1));
    ValueArrayMask* mask = CreateValueArrayMask(*constant, allocator);
    SetValueArrayMask(*mask, true);
    mask->m_FloatValues[1] = 0;
    // The settings keep a bare pointer, so the mask has to outlive every evaluation. It is
    // destroyed only after the graph is released.
    layers.GetLayerSettings(0)->m_ValueMask = mask;
    BindGraph(layers, context);
    EvaluateGraph(layers);
    EXPECT_FLOAT_EQ(Value(0), kClipValues[0]);
    EXPECT_FLOAT_EQ(Value(1), kDefaults[1]) << "masked out";
    EXPECT_FLOAT_EQ(Value(2), kClipValues[2]);
    UnbindGraph(layers);
    // Releasing the graph is expected to end the binding of the mixer and of the clip below it.
    EXPECT_FALSE(layers.IsBound());
    EXPECT_FALSE(clip.IsBound());
    Playable::Disconnect(&layers, 0);
    DestroyValueArrayMask(mask, allocator);
}

// The small clip's values at t seconds (before its second dense frame): the streamed cubic
// 0.5 + t, the dense curve between 0.25 and 0.5 at 30 frames a second, the constant 2.
double SmallClipValue(uint32_t value, double t)
{
    // The dense term holds only up to the second frame at 1/30 s. At 0.02 s it is 0.25 + 0.25 *
    // 0.6 = 0.4.
    const double values[3] = {0.5 + t, 0.25 + 0.25 * t * 30, 2};
    return values[value];
}

// A mixer of two clips is the base and a third clip is added on top, each at its own time, so a
// swapped input or weight changes the result. For value 0 the base is 0.25 * 0.51 + 0.75 * 0.52 =
// 0.5175, the added part 0.4 * 0.53 = 0.212, and the sum 0.7295.
TEST_F(AnimationLayerMixerPlayableTest, ThreeClipsInTwoLayersEqualAnIndependentBlend)
{
    AnimationClipPlayable walk(&AddClip("walk")), run(&AddClip("run")), wave(&AddClip("wave"));
    const double times[3] = {0.01, 0.02, 0.03};
    walk.SetTime(times[0]);
    run.SetTime(times[1]);
    wave.SetTime(times[2]);
    AnimationMixerPlayable locomotion;
    AnimationLayerMixerPlayable layers;
    ASSERT_TRUE(Playable::Connect(&walk, &locomotion, 0, -1));
    ASSERT_TRUE(Playable::Connect(&run, &locomotion, 0, -1));
    // The two weights add up to 1, so no share of the defaults enters the base.
    locomotion.SetInputWeight(0, 0.25f);
    locomotion.SetInputWeight(1, 0.75f);
    ASSERT_TRUE(Playable::Connect(&locomotion, &layers, 0, -1));
    ASSERT_TRUE(Playable::Connect(&wave, &layers, 0, -1));
    layers.GetLayerSettings(1)->m_Additive = true;
    // Layer 0 keeps the weight it got when connected, and the expected sum counts it in full.
    layers.SetInputWeight(1, 0.4f);
    BindGraph(layers, context);
    EvaluateGraph(layers);
    for (uint32_t i = 0; i < 3; ++i)
    {
        const double base = 0.25 * SmallClipValue(i, times[0]) + 0.75 * SmallClipValue(i, times[1]);
        const double added = 0.4 * (SmallClipValue(i, times[2]) - pelvaro::animation::testing::kClipStartValues[i]);
        EXPECT_NEAR(Value(i), base + added, 1e-5) << i;
    }
    EXPECT_FLOAT_EQ(Value(3), kDefaults[3]);
    UnbindGraph(layers);
    Playable::Disconnect(&layers, 0);
    Playable::Disconnect(&layers, 1);
    Playable::Disconnect(&locomotion, 0);
    Playable::Disconnect(&locomotion, 1);
}
} // namespace
