// The tweens on a fake clock: the steps of one routine, the records' values, and the runner on a
// host behaviour in the running engine.
#include "ScriptAPI/UI/Tweens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Host/ScriptRuntime/Core/Heap.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "Testing/FrameDriver.h"

namespace TweenTestTypes {

// Runs tweens with fixed frame times, so each expected value can be worked out by hand. The first
// tests call MoveNext on a routine directly, the colour test calls the record alone, and the last
// ones go through a TweenRunner on a host object while m_Frames advances the engine. The callbacks
// append to a vector, which thus holds one entry for each value a tween applied.
constexpr const char* kTweenTestAssembly = "TweenTests.dll";

// It adds nothing to the base behaviour; the runner only needs a component that can own
// coroutines.
class TweenHost : public KolviEngine::UserBehaviour
{
    KV_CLASS(TweenHost, KolviEngine::UserBehaviour)
};
KV_REFLECT(TweenHost, "Tests", "TweenHost", kTweenTestAssembly) {}

namespace {

using KolviEngine::Color;
using KolviEngine::EngineAction;
using KolviEngine::UI::ColorTween;
using KolviEngine::UI::ColorTweenMode;
using KolviEngine::UI::FloatTween;
using KolviEngine::UI::TweenRoutine;
using KolviEngine::UI::TweenRunner;

class TweenTest : public ScriptApiTesting::EngineTest
{
protected:
    TweenTest() : EngineTest(&RegisterClasses, {kTweenTestAssembly})
    {
        // These are globals that outlast a test, and one test below changes them. Setting them
        // here gives every test the same 0.1 second frame to start from.
        ScriptApiTesting::g_FrameSeconds = 0.1f;
        ScriptApiTesting::g_UnscaledFrameSeconds = 0.1f;
    }
    // The runners drop the coroutine handles StartCoroutine gives; their finalisers hand the
    // engine's records back while the engine is still there.
    ~TweenTest() override { sr::RunPendingFinalizers(); }
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
    }
    // A float tween from 0 to 30 whose values land in `values`.
    FloatTween Tween(float duration, std::vector<float>& values, bool ignoreTimeScale = false)
    {
        FloatTween tween;
        tween.set_startValue(0);
        tween.set_targetValue(30);
        tween.set_duration(duration);
        tween.set_ignoreTimeScale(ignoreTimeScale);
        // The lambda keeps a reference to the caller's vector, so the vector has to live as long
        // as the tween can still take steps.
        tween.AddOnChangedCallback(EngineAction<float>::FromLambda([&values](float value) { values.push_back(value); }));
        return tween;
    }
    static void ExpectValues(const std::vector<float>& actual, const std::vector<float>& expected)
    {
        // A failed ASSERT leaves only this helper, and the calling test goes on. It is needed here
        // because the loop indexes both vectors by the length of the first.
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-4f) << "value " << i;
    }

    FrameDriver m_Frames;
};

TEST_F(TweenTest, ARoutineAddsTheFrameTimeEachStepAndEndsWithTheFullValue)
{
    struct Case
    {
        const char* what;
        bool ignoreTimeScale;
        float frameSeconds, unscaledFrameSeconds;
        std::vector<float> expected;
    };
    // With a duration of 0.3 and steps of 0.1 the values are 10, 20 and 30, and the last step
    // applies 30 once more. In the third case 0.25 / 0.3 gives 25, then 0.5 is clamped to the end.
    // The clock a case should not use has another length, so reading the wrong one changes the
    // values.
    const Case cases[] = {
        {"scaled time", false, 0.1f, 0.2f, {10, 20, 30, 30}},
        {"unscaled time", true, 0.2f, 0.1f, {10, 20, 30, 30}},
        {"a last frame past the end is clamped", false, 0.25f, 0.1f, {25, 30, 30}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScriptApiTesting::g_FrameSeconds = c.frameSeconds;
        ScriptApiTesting::g_UnscaledFrameSeconds = c.unscaledFrameSeconds;
        std::vector<float> values;
        // The routine is stepped by hand, with no host and no engine frame in between.
        const sr::Enumerator routine = TweenRunner<FloatTween>::CreateTweenRoutine(Tween(0.3f, values, c.ignoreTimeScale));
        size_t steps = 0;
        while (routine.MoveNext())
        {
            ++steps;
            EXPECT_EQ(routine.Current().Get(), nullptr) << "each step waits one frame";
        }
        // The step that applies the end value returns false, so the loop does not count it: three
        // counted steps make four values.
        EXPECT_EQ(steps + 1, c.expected.size()) << "the last step applies the end and stops";
        ExpectValues(values, c.expected);
        EXPECT_FALSE(routine.MoveNext()) << "a finished routine stays finished";
        EXPECT_EQ(values.size(), c.expected.size());
    }
}

TEST_F(TweenTest, ARoutineWithoutATargetOrWithoutTimeEndsInItsFirstStep)
{
    // No callback was added, so there is no target event and the routine ends before it looks at
    // the duration.
    FloatTween untargeted;
    untargeted.set_duration(1);
    EXPECT_FALSE(TweenRunner<FloatTween>::CreateTweenRoutine(untargeted).MoveNext());

    struct Case
    {
        const char* what;
        float duration;
    };
    // None of these durations passes the test "elapsed < duration" with 0 elapsed, and a
    // comparison with NaN is false too. The routine therefore applies the end value without ever
    // dividing by the duration.
    const Case cases[] = {{"no duration", 0.0f}, {"a negative duration", -1.0f}, {"not a number", std::nanf("")}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<float> values;
        EXPECT_FALSE(TweenRunner<FloatTween>::CreateTweenRoutine(Tween(c.duration, values)).MoveNext());
        ExpectValues(values, {30});
    }
}

TEST_F(TweenTest, ARoutineRunsOnItsOwnCopyAndCannotBeReset)
{
    std::vector<float> values;
    FloatTween tween = Tween(0.2f, values);
    const sr::Enumerator routine = TweenRunner<FloatTween>::CreateTweenRoutine(tween);
    // The changes come after the routine took its copy and must not reach it. At 0.1 of 0.2
    // seconds it still gives 15; with the new duration and target the values would be quite
    // different.
    tween.set_duration(100);
    tween.set_targetValue(-1);
    while (routine.MoveNext())
    {
    }
    ExpectValues(values, {15, 30, 30});

    values.clear();
    const sr::Enumerator disposed = TweenRunner<FloatTween>::CreateTweenRoutine(Tween(1, values));
    // Dispose and Reset are called on the concrete type, which is what CreateTweenRoutine puts in
    // the enumerator.
    auto* steps = static_cast<TweenRoutine<FloatTween>*>(disposed.object.Get());
    EXPECT_TRUE(steps->MoveNext());
    // Disposing ends the routine without applying the end value, so only the 3 of the first step
    // (0.1 of 1 second, times 30) remains.
    steps->Dispose();
    EXPECT_FALSE(steps->MoveNext()) << "a disposed routine takes no step";
    EXPECT_EQ(sr::RaisedClassName([&] { steps->Reset(); }), "System.NotSupportedException");
    ExpectValues(values, {3});
}

TEST_F(TweenTest, AColourTweenMovesTheChannelsItsModeNames)
{
    struct Case
    {
        ColorTweenMode mode;
        Color expected;
    };
    // Half way from (1, 0, 0, 1) to (0, 1, 0, 0) is (0.5, 0.5, 0, 0.5). RGB puts the start's alpha
    // 1 back, and Alpha puts back its red, green and blue.
    const Case cases[] = {
        {ColorTweenMode::All, Color(0.5f, 0.5f, 0, 0.5f)},
        {ColorTweenMode::RGB, Color(0.5f, 0.5f, 0, 1)},
        {ColorTweenMode::Alpha, Color(1, 0, 0, 0.5f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.mode));
        std::vector<Color> colours;
        ColorTween tween;
        tween.set_startColor(Color(1, 0, 0, 1));
        tween.set_targetColor(Color(0, 1, 0, 0));
        tween.set_tweenMode(c.mode);
        // There is no event to receive this value. The count of two further down confirms that
        // this call delivered nothing.
        tween.TweenValue(0.5f);
        EXPECT_FALSE(tween.ValidTarget()) << "without a callback nothing happens";
        tween.AddOnChangedCallback(EngineAction<Color>::FromLambda([&colours](Color colour) { colours.push_back(colour); }));
        tween.TweenValue(0.5f);
        tween.TweenValue(7.0f);
        ASSERT_EQ(colours.size(), 2u);
        // The first colour is compared through the boxed Equals and the second through ==, so both
        // kinds of equality are used.
        EXPECT_TRUE(colours[0].Equals(sr::BoxValue(c.expected).Get()));
        EXPECT_TRUE(colours[1] == (c.mode == ColorTweenMode::Alpha ? Color(1, 0, 0, 0)
                                   : c.mode == ColorTweenMode::RGB ? Color(0, 1, 0, 1)
                                                                   : Color(0, 1, 0, 0)))
            << "the progress is clamped";
    }
}

TEST_F(TweenTest, ARunnerStepsItsTweenOnceAFrameOnItsHost)
{
    sr::Ref<TweenHost> host = NewGameObject("fader")->AddComponent<TweenHost>();
    sr::Ref<TweenRunner<FloatTween>> runner = sr::New<TweenRunner<FloatTween>>();
    runner->Init(host.Get());
    std::vector<float> values;
    runner->StartTween(Tween(0.3f, values));
    ExpectValues(values, {10}); // the first step runs when the tween starts
    // Three frames are enough to finish. The other two would show up as extra values if the
    // routine kept running.
    for (int frame = 0; frame < 5; ++frame)
        m_Frames.RunFrame();
    ExpectValues(values, {10, 20, 30, 30});

    std::vector<float> instant;
    // The runner does not clear its active tween when a routine ends, so this start first stops
    // one that has already finished.
    runner->StartTween(Tween(0, instant));
    ExpectValues(instant, {30}); // a tween of no duration ends in its first step
}

TEST_F(TweenTest, StartingATweenStopsTheRunningOne)
{
    sr::Ref<TweenHost> host = NewGameObject("fader")->AddComponent<TweenHost>();
    sr::Ref<TweenRunner<FloatTween>> runner = sr::New<TweenRunner<FloatTween>>();
    runner->Init(host.Get());
    std::vector<float> first, second;
    runner->StartTween(Tween(1, first));
    m_Frames.RunFrame();
    // Holding a reference keeps the first routine alive, so the second cannot be given the same
    // address and the comparison below means something.
    const sr::Ref<sr::Object> firstRoutine = runner->ActiveTween();
    runner->StartTween(Tween(0.2f, second));
    EXPECT_NE(runner->ActiveTween().Get(), firstRoutine.Get());
    for (int frame = 0; frame < 3; ++frame)
        m_Frames.RunFrame();
    // The first tween had its step at the start and one frame, 0.1 and 0.2 of 30. It gets no end
    // value when it is stopped, and the three later frames add nothing to it.
    ExpectValues(first, {3, 6});
    ExpectValues(second, {15, 30, 30});
}

TEST_F(TweenTest, WithoutAHostOrOnAnInactiveObjectNoCoroutineRuns)
{
    sr::Ref<TweenRunner<FloatTween>> unset = sr::New<TweenRunner<FloatTween>>();
    std::vector<float> values;
    // The runner returns before it touches the tween, so not even the end value is applied.
    unset->StartTween(Tween(1, values));
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(m_Log.CountMessage("The tween runner has no coroutine container; call Init with a behaviour first."), 1u);

    KolviEngine::GameObject* hidden = NewGameObject("hidden");
    sr::Ref<TweenHost> host = hidden->AddComponent<TweenHost>();
    // StartTween checks the object's activity at the moment it is called, so the object has to be
    // inactive before that.
    hidden->SetActive(false);
    sr::Ref<TweenRunner<FloatTween>> runner = sr::New<TweenRunner<FloatTween>>();
    runner->Init(host.Get());
    runner->StartTween(Tween(1, values));
    ExpectValues(values, {30}); // the end value at once
    EXPECT_EQ(runner->ActiveTween().Get(), nullptr);
    // One more frame shows that no coroutine was left behind to apply further values.
    m_Frames.RunFrame();
    ExpectValues(values, {30});
}

} // namespace
} // namespace TweenTestTypes
