/*
 * Checks how operations called on a root playable travel through a graph: collecting controllers,
 * events, clips and dependencies, handing out the animator, binding, evaluating and destroying.
 * The tests link mixers and leaves with Connect or SetInput, where an input port of -1 appends a
 * new input, then look at the leaves or at the collected list. Two of the graphs contain a cycle,
 * so a walk without some guard against revisits would not end there, or would free a node twice.
 */
#include "Runtime/Animator/Playables/AnimationPlayable.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Animator/Evaluation/LiveBlockAllocatorTestSupport.h"
#include "Runtime/Animator/Playables/AnimationClipPlayable.h"
#include "Runtime/Animator/Playables/AnimationMixerPlayable.h"
#include "Runtime/Animator/Playables/AnimationPlayableTestSupport.h"

namespace
{
using namespace pelvaro;
using namespace pelvaro::animation;

using AnimationPlayableTest = pelvaro::animation::testing::AnimationPlayableTest;
using pelvaro::animation::testing::LiveBlockAllocator;

// A node that stands for a controller: it lists itself, keeps the animator it is given and
// registers one dependency, as the controller kind does, so the walk of the other kinds shows.
class ControllerLikePlayable final : public AnimationPlayable
{
public:
    void Evaluate(const Context&, const Input&, Output&) override {}
    void CollectControllerPlayables(std::vector<AnimationPlayable*>& controllers) override
    {
        controllers.push_back(this);
    }
    void SetAnimator(Animator* animator) override { m_Animator = animator; }
    void DetachAnimator() override { m_Animator = nullptr; }
    void RegisterDependencies(std::vector<Object*>& dependencies) override { dependencies.push_back(m_Dependency); }

    Animator* m_Animator = nullptr;
    // The node's own address serves as a unique marker: the tests here compare it and do not read
    // through it.
    Object* m_Dependency = reinterpret_cast<Object*>(this);
};

TEST_F(AnimationPlayableTest, AnimatorOperationsReachEveryNodeBelowMixers)
{
    // The root holds inner on port 0 and second on port 1, and inner holds first on port 0. A walk
    // that takes the ports in order and goes down before it goes on therefore meets first, then
    // second.
    AnimationMixerPlayable root;
    AnimationMixerPlayable inner;
    ControllerLikePlayable first;
    ControllerLikePlayable second;
    ASSERT_TRUE(Playable::Connect(&inner, &root, 0, -1));
    ASSERT_TRUE(Playable::Connect(&first, &inner, 0, -1));
    ASSERT_TRUE(Playable::Connect(&second, &root, 0, -1));
    root.SetInputWeight(1, 0.0f);

    std::vector<AnimationPlayable*> controllers;
    root.CollectControllerPlayables(controllers);
    EXPECT_EQ(controllers, (std::vector<AnimationPlayable*>{&first, &second})) << "port order, weight 0 included";

    // The root's address is used as an animator pointer. The leaves store it and the test compares
    // it, so no real Animator is needed.
    Animator* animator = reinterpret_cast<Animator*>(&root);
    root.SetAnimator(animator);
    EXPECT_EQ(first.m_Animator, animator);
    EXPECT_EQ(second.m_Animator, animator);
    root.DetachAnimator();
    EXPECT_EQ(first.m_Animator, nullptr);
    EXPECT_EQ(second.m_Animator, nullptr);

    std::vector<Object*> dependencies;
    root.RegisterDependencies(dependencies);
    EXPECT_EQ(dependencies, (std::vector<Object*>{first.m_Dependency, second.m_Dependency}));
}

TEST_F(AnimationPlayableTest, EventsAreCollectedAtTheProductOfTheWeightsDownTheGraph)
{
    AnimationClip& clip = AddClip("walk");
    clip.m_Events.push_back(AnimationEvent{});
    // Both clip nodes play the same clip with its one event, heavy on port 0 of inner and silent
    // on port 1, so the weights alone decide whose event is collected.
    AnimationMixerPlayable root;
    AnimationMixerPlayable inner;
    AnimationClipPlayable heavy(&clip);
    AnimationClipPlayable silent(&clip);
    ASSERT_TRUE(Playable::Connect(&inner, &root, 0, -1));
    ASSERT_TRUE(Playable::Connect(&heavy, &inner, 0, -1));
    ASSERT_TRUE(Playable::Connect(&silent, &inner, 0, -1));
    root.SetInputWeight(0, 0.5f);
    inner.SetInputWeight(0, 0.5f);
    inner.SetInputWeight(1, 0.0f);

    FrameData frame;
    frame.m_FrameID = 1;
    frame.m_Time = 0.1;
    // The clips are prepared directly, without going through the mixers. The frames cover 0.1 to
    // 0.2 and then 0.2 to 0.3, each starting where the one before ended.
    for (int32_t f = 1; f <= 2; ++f)
    {
        frame.m_FrameID = uint32_t(f);
        frame.m_PreviousTime = frame.m_Time;
        frame.m_Time += 0.1;
        heavy.PrepareFrame(frame);
        silent.PrepareFrame(frame);
    }
    std::vector<AnimationEventRecord> events;
    // The weight starts at 1 and is multiplied on each link: 1 * 0.5 * 0.5 = 0.25 for heavy, and 1
    // * 0.5 * 0 = 0 for silent.
    root.CollectAnimationEvents(events, 1.0f);
    ASSERT_EQ(events.size(), 1u) << "a weight-0 clip in an ordinary frame gives no window";
    EXPECT_FLOAT_EQ(events[0].m_Weight, 0.25f);
    EXPECT_EQ(events[0].m_Clip, &clip);
    EXPECT_EQ(events[0].m_ClipInstanceID, clip.GetInstanceID());
}

TEST_F(AnimationPlayableTest, DestroyTreeFreesEveryNodeOnceSharedOrAroundACycle)
{
    LiveBlockAllocator nodes;
    AnimationMixerPlayable* root = CreateAnimationPlayable<AnimationMixerPlayable>(nodes);
    AnimationMixerPlayable* inner = CreateAnimationPlayable<AnimationMixerPlayable>(nodes);
    AnimationClipPlayable* shared = CreateAnimationPlayable<AnimationClipPlayable>(nodes, &AddClip("walk"));
    ASSERT_TRUE(root && inner && shared);
    ASSERT_TRUE(Playable::Connect(inner, root, 0, -1));
    ASSERT_TRUE(Playable::Connect(shared, inner, 0, -1));
    // The shared clip is held by both mixers, and the inner mixer holds the root again.
    ASSERT_TRUE(root->SetInput(shared, -1));
    ASSERT_TRUE(inner->SetInput(root, -1));
    // Four links join only three nodes, so a destroy that counted links instead of nodes would
    // free one too often.
    EXPECT_EQ(nodes.Live(), 3);

    DestroyTree(root, nodes);
    EXPECT_EQ(nodes.Live(), 0);
    // A null root is accepted and frees nothing; the check is that the call returns.
    DestroyTree(nullptr, nodes);
}
} // namespace

namespace
{
using AnimationPlayableCycleTest = pelvaro::animation::testing::AnimationPlayableTest;

// Two mixers holding each other and a clip: every walk of the graph ends, and reaches the clip.
TEST_F(AnimationPlayableCycleTest, WalksOverACycleEnd)
{
    AnimationClip& clip = AddClip("walk");
    AnimationMixerPlayable root;
    AnimationMixerPlayable inner;
    AnimationClipPlayable leaf(&clip);
    ASSERT_TRUE(Playable::Connect(&inner, &root, 0, -1));
    ASSERT_TRUE(Playable::Connect(&leaf, &inner, 0, -1));
    ASSERT_TRUE(inner.SetInput(&root, -1));

    BindGraph(root, context);
    EXPECT_TRUE(leaf.HasClipMemory());
    std::vector<AnimationClip*> clips;
    // The list must hold the clip once, although the cycle leads back to both mixers.
    root.CollectClips(clips);
    EXPECT_EQ(clips, std::vector<AnimationClip*>{&clip});
    EXPECT_TRUE(root.NeedsRebinding());
    // Binding the graph leaves the rebinding flag set; it is PrepareEvaluation on the root that
    // clears it.
    root.PrepareEvaluation(context, output);
    EXPECT_FALSE(root.NeedsRebinding());

    // The root is met again below its inner mixer: that visit writes nothing, so the clip's values
    // come through the two halves at half weight each and the defaults take the rest.
    root.SetInputWeight(0, 1.0f);
    inner.SetInputWeight(0, 0.5f);
    inner.SetInputWeight(1, 0.5f);
    EvaluateGraph(root);
    EXPECT_FLOAT_EQ(Value(0), 0.5f * pelvaro::animation::testing::kClipValues[0] +
                                  0.5f * pelvaro::animation::testing::kDefaults[0]);

    // Unbinding has to end on the same cycle and still reach the leaf below inner.
    UnbindGraph(root);
    EXPECT_FALSE(leaf.IsBound());
}
} // namespace
