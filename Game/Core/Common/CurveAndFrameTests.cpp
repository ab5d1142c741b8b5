// The Bézier curve, the blink sweep on its renderer's material, the frame animation on a UI
// image and the timed hider, on the 1/60 s fake clock (the blink's steps are delayed calls on that clock).
#include <gtest/gtest.h>

#include <vector>

#include "Game/Core/Common/BezierCurve.h"
#include "Game/Core/Common/BlinkEffect.h"
#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Core/Common/FrameAnimation.h"
#include "Game/Core/Common/OneShotTweens.h"
#include "Game/Core/Common/SharedComponents.h"
#include "Host/ScriptRuntime/Core/Exception.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace GameCore
{
namespace
{
using KolviEngine::Vector3;

// The curve's handles are given as offsets from its ends: here they sit at (1, 6, 3) and (9, 6,
// 3).
TEST(BezierCurveTest, TheEndsAreTheCurvesEndsAndAMovedEndIsSeen)
{
    const sr::Ref<BezierCurve> curve =
        sr::New<BezierCurve>(Vector3(1, 2, 3), Vector3(0, 4, 0), Vector3(0, 4, 0), Vector3(9, 2, 3));
    ExpectNearVector(curve->GetPoint(0), Vector3(1, 2, 3));
    ExpectNearVector(curve->GetPoint(1), Vector3(9, 2, 3));
    // (1/8) p0 + (3/8) p1 + (3/8) p2 + (1/8) p3 with both handles 4 up.
    ExpectNearVector(curve->GetPoint(0.5f), Vector3(5, 5, 3));
    // The fields are changed on the live curve, so GetPoint has to work from their present values,
    // not from anything computed at construction.
    curve->end = Vector3(9, 10, 3);
    ExpectNearVector(curve->GetPoint(1), Vector3(9, 10, 3));
    // With zero offsets each handle falls on its own end, so y at the middle is (2 + 3*2 + 3*10 +
    // 10) / 8 = 6.
    curve->startOffset = Vector3();
    curve->endOffset = Vector3();
    ExpectNearVector(curve->GetPoint(0.5f), Vector3(5, 6, 3));
}

TEST(BezierCurveTest, ACurveOfZeroVectorsAnswersTheOrigin)
{
    const sr::Ref<BezierCurve> curve = sr::New<BezierCurve>(Vector3(), Vector3(), Vector3(), Vector3());
    ExpectNearVector(curve->GetPoint(0.3f), Vector3());
    curve->start = Vector3(2, 0, 0);
    ExpectNearVector(curve->GetPoint(0), Vector3(2, 0, 0));
}

// Sets up a blinking sprite renderer and a separate glow object as its target. The tests watch the
// sweep through the material's property, the target's active flag and the count of end callbacks.
class BlinkEffectTest : public EffectTest
{
protected:
    BlinkEffectTest()
    {
        KolviEngine::GameObject* object = NewObject("blink");
        // The object stays inactive until the material, target and callback are in place, so the
        // component's start-up in the first frame finds them all.
        object->SetActive(false);
        const sr::Ref<KolviEngine::SpriteRenderer> renderer = Add<KolviEngine::SpriteRenderer>(object);
        renderer->set_material(BlinkLevelMaterial().Get());
        blink = Add<BlinkEffect>(object);
        targetObject = NewObject("glow");
        blink->target = targetObject->get_transform();
        blink->endCallback = SimpleCallback::FromLambda([this] { ++ends; });
        object->SetActive(true);
        RunFrames(1);
    }
    float Level() { return blink->material->GetFloat(Text(BlinkEffect::kLevelProperty)); }
    // 1/60 s frames until the sweep ends (at most 10 s); the frames it took.
    int FramesUntilEnd()
    {
        // The loop watches `ends`, so a test that measures a second sweep must set it back to 0
        // first. A sweep that never ends gives 600 and fails the comparison instead of hanging.
        int frames = 0;
        while (ends == 0 && frames < 600)
        {
            RunFrames(1);
            ++frames;
        }
        return frames;
    }

    sr::Ref<BlinkEffect> blink;
    KolviEngine::GameObject* targetObject = nullptr;
    int ends = 0;
};

TEST_F(BlinkEffectTest, TheSweepRunsFromSixPastMinusSixInAboutThreeAndAHalfSeconds)
{
    EXPECT_EQ(Level(), -6.0f);
    // Switched off by hand so that the next check proves Begin itself shows the target.
    targetObject->SetActive(false);
    blink->Begin();
    EXPECT_TRUE(targetObject->get_activeSelf());
    EXPECT_EQ(Level(), 6.0f);
    const int frames = FramesUntilEnd();
    // 0.01 s, then 120 more steps of 0.03 s: 3.61 s. Delayed calls count from the fixed-step
    // clock, still at 0 after the first 1/60 s frame, so the end falls in the clock's 217th frame,
    // the 216th after Begin.
    EXPECT_EQ(frames, 216);
    EXPECT_EQ(ends, 1);
    // The sweep stops at the first level past -6, not on it. Going from 6 to just below -6 in 121
    // steps is about 0.1 a step.
    EXPECT_LT(blink->level, -6.0f);
    EXPECT_GT(blink->level, -6.2f);
    EXPECT_EQ(Level(), blink->level);
    EXPECT_FALSE(targetObject->get_activeSelf());
    EXPECT_EQ(m_Log.CountMessage(BlinkEffect::kEndedText), 1u);
    // A further second of frames would reveal a delayed call still pending after the end.
    RunFrames(60);
    EXPECT_EQ(ends, 1);
}

// Begin does not replay a finished sweep: the second one ends at its first step, whose 0.01 s
// delay fits within a single 1/60 s frame. The target is hidden again and the callback runs again.
TEST_F(BlinkEffectTest, ASecondBeginEndsAtItsFirstStep)
{
    blink->Begin();
    FramesUntilEnd();
    ends = 0;
    blink->Begin();
    EXPECT_EQ(FramesUntilEnd(), 1);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(targetObject->get_activeSelf());
}

TEST_F(BlinkEffectTest, BeginWithoutATargetRaises)
{
    blink->target = nullptr;
    EXPECT_THROW(blink->Begin(), sr::ManagedException);
}

// Builds an animation of three sprites on an object that is given its image at start-up. `step`
// numbers the calls of Step, and `finishedAt` keeps the number during which each finished callback
// came.
class FrameAnimationTest : public EffectTest
{
protected:
    FrameAnimationTest()
    {
        KolviEngine::GameObject* object = NewRectObject("effect");
        object->SetActive(false);
        animation = Add<FrameAnimation>(object);
        // Different widths let the tests tell from the rectangle's size alone which sprite was
        // last applied.
        const int32_t sizes[3] = {8, 16, 32};
        animation->frames = sr::Array<sr::Ref<KolviEngine::Sprite>>::New(3);
        for (int i = 0; i < 3; ++i)
            (*animation->frames)[uintptr_t(i)] = KolviEngine::UI::Testing::NewSprite(sizes[i], sizes[i] * 2, 100);
        animation->SetFinishedCallback([this] { finishedAt.push_back(step); });
        object->SetActive(true);
        RunFrames(1);
    }
    // Runs engine frames until the next frame advance or end (at most 10).
    void Step()
    {
        // Counted before the frames run, so a callback raised within this step records this step's
        // number.
        ++step;
        const int32_t index = animation->frameIndex;
        const bool wasPlaying = animation->playing;
        // Both values are watched because either can change alone: an advance leaves `playing` as
        // it was, and an empty array ends with the index still at -1. At 1/60 s a 0.05 s interval
        // needs three or four frames, well within the limit of 10.
        for (int i = 0; i < 10 && animation->frameIndex == index && animation->playing == wasPlaying; ++i)
            RunFrames(1);
    }
    // Finds the shown sprite by identity, not by size; -1 means the image shows none of the three.
    int32_t ShownFrame()
    {
        const sr::Ref<KolviEngine::Sprite> shown = animation->image->get_sprite();
        for (int32_t i = 0; i < 3; ++i)
            if ((*animation->frames)[uintptr_t(i)].Get() == shown.Get())
                return i;
        return -1;
    }
    float ShownWidth() { return RectOf(animation->get_gameObject().Get())->get_sizeDelta().x; }

    sr::Ref<FrameAnimation> animation;
    std::vector<int> finishedAt;
    int step = 0;
};

TEST_F(FrameAnimationTest, AForwardPassShowsEachFrameAtItsNativeSizeAndCallsBackOnce)
{
    ASSERT_TRUE(animation->image);
    animation->Play();
    const float widths[3] = {8, 16, 32};
    for (int32_t i = 0; i < 3; ++i)
    {
        Step();
        EXPECT_EQ(ShownFrame(), i);
        EXPECT_FLOAT_EQ(ShownWidth(), widths[i]);
    }
    EXPECT_TRUE(finishedAt.empty());
    // The third sprite gets its full interval, so the pass ends on the fourth step, not when the
    // last sprite appears. Finishing leaves the image alone, which is why sprite 2 is still shown.
    Step();
    EXPECT_EQ(finishedAt, std::vector<int>({4}));
    EXPECT_FALSE(animation->playing);
    EXPECT_EQ(ShownFrame(), 2);
    RunFrames(10);
    EXPECT_EQ(finishedAt.size(), 1u);
}

TEST_F(FrameAnimationTest, AFrameAdvancesOnceTheGatheredTimeExceedsTheIntervalAndNothingIsCarried)
{
    animation->Play();
    // Two 0.025 s frames reach 0.05 s exactly; only the third exceeds it.
    RunFrames(2, 0.025);
    EXPECT_EQ(animation->frameIndex, -1);
    RunFrames(1, 0.025);
    EXPECT_EQ(animation->frameIndex, 0);
    EXPECT_EQ(animation->elapsed, 0.0f);
    // A long frame advances one frame only; its excess is dropped.
    RunFrames(1, 0.2);
    EXPECT_EQ(animation->frameIndex, 1);
    EXPECT_EQ(animation->elapsed, 0.0f);
    // Two frames gather about 0.033 s, under the interval. Had the 0.15 s left over from the long
    // frame been kept, the index would have moved on.
    RunFrames(2);
    EXPECT_EQ(animation->frameIndex, 1);
}

TEST_F(FrameAnimationTest, BackwardsFromTheLastAndALoopNeverCallsBack)
{
    // Backwards, Play puts the index at 3, one past the end, and the three steps show 2, 1 and 0.
    animation->forward = false;
    animation->Play();
    Step();
    EXPECT_EQ(ShownFrame(), 2);
    Step();
    Step();
    EXPECT_EQ(ShownFrame(), 0);
    // Looping is read when a pass runs out, so it can be switched on midway. The seven steps show
    // 2, 1, 0, 2, 1, 0, 2 and so cross the wrap three times.
    animation->loop = true;
    for (int i = 0; i < 7; ++i)
        Step();
    EXPECT_TRUE(animation->playing);
    EXPECT_TRUE(finishedAt.empty());
}

TEST_F(FrameAnimationTest, AnEmptyArrayEndsAtTheFirstStepShowingNothing)
{
    animation->frames = sr::Array<sr::Ref<KolviEngine::Sprite>>::New(0);
    // Looping needs at least one frame to return to, so even a looping animation finishes here,
    // and the callback comes on step 1.
    animation->loop = true;
    animation->Play();
    Step();
    EXPECT_FALSE(animation->playing);
    EXPECT_EQ(finishedAt, std::vector<int>({1}));
    EXPECT_FALSE(animation->image->get_sprite());
}

using OneShotTweenTest = EffectTest;

TEST_F(OneShotTweenTest, EachEffectScalesItsObjectOnceByItsAmountInItsTime)
{
    KolviEngine::GameObject* grown = NewObject("grown");
    KolviEngine::GameObject* shrunk = NewObject("shrunk");
    Add<OneShotTweenA>(grown);
    Add<OneShotTweenB>(shrunk);
    RunFrames(1); // Start makes the tweens; they step from the next frame
    RunFrames(6); // 0.1 s
    ExpectNearVector(grown->get_transform()->get_localScale(), Vector3(2, 2, 2));
    // At 0.1 s the growing tween is complete while the shrinking one is still on its way to a
    // quarter.
    EXPECT_LT(shrunk->get_transform()->get_localScale().x, 1.0f);
    RunFrames(18); // 0.4 s in all
    ExpectNearVector(shrunk->get_transform()->get_localScale(), Vector3(0.25f, 0.25f, 0.25f));
    RunFrames(30);
    ExpectNearVector(grown->get_transform()->get_localScale(), Vector3(2, 2, 2)); // once, not again
}

using HideAfterSecondsTest = EffectTest;

TEST_F(HideAfterSecondsTest, EachShowingHidesItsObjectAfterItsSecondsAndARestartWaitsAnew)
{
    for (const float seconds : {1.0f, 0.3f})
    {
        KolviEngine::GameObject* object = NewObject("Hidden");
        object->SetActive(false);
        Add<HideAfterSeconds>(object)->Seconds = seconds;
        // Stops 0.05 s short of the deadline: 95 frames of 0.01 s for 1 s, 25 for 0.3 s. The 10
        // frames that follow carry the clock 0.05 s past it.
        const int32_t before = int32_t(seconds * 100.0f) - 5;
        // The second round proves that the wait starts at each activation, not just at the first.
        for (int32_t showing = 0; showing < 2; ++showing)
        {
            object->SetActive(true);
            RunFrames(before, 0.01);
            EXPECT_TRUE(object->get_activeSelf()) << seconds << " showing " << showing;
            RunFrames(10, 0.01);
            EXPECT_FALSE(object->get_activeSelf()) << seconds << " showing " << showing;
        }
        // Switched off and on midway: the earlier wait ends with the disable.
        object->SetActive(true);
        RunFrames(before, 0.01);
        object->SetActive(false);
        object->SetActive(true);
        // For 1 s this is 1.05 s after the first activation but only 0.1 s after the second, so a
        // surviving earlier wait would have hidden the object by now.
        RunFrames(10, 0.01);
        EXPECT_TRUE(object->get_activeSelf()) << seconds << " restarted";
        RunFrames(before, 0.01);
        EXPECT_FALSE(object->get_activeSelf()) << seconds << " restarted";
    }
}
} // namespace
} // namespace GameCore
