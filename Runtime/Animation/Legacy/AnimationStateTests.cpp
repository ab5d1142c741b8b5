// Legacy animation states: wrapping, the events a step passes (into real script behaviours),
// handlers that pause or move the state, fades and the clip's going.
#include "Runtime/Animation/Legacy/AnimationState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/Events/EventScriptsTestSupport.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/LegacyAnimationTestSupport.h"
#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Scripting/UserScript.h"
#include "Testing/LogCapture.h"
#include "Testing/TimeManagerStandIn.h"

namespace LegacyStateScripts
{
constexpr const char* kStateTestAssembly = "LegacyStateTestAssembly.dll";
// The values the handlers received, in firing order; the fixture's constructor clears it, so
// nothing carries over between tests.
std::vector<float> g_Fired;
// The fixture's state, reachable from the handlers so that they can change it in the middle of its
// own update.
AnimationState* g_State = nullptr;

class StateEventRecorder : public KolviEngine::UserBehaviour
{
    KV_CLASS(StateEventRecorder, KolviEngine::UserBehaviour)
public:
    void Mark(float value) { g_Fired.push_back(value); }
    void Pause(float value)
    {
        g_Fired.push_back(value);
        g_State->SetSpeed(0);
    }
    void Jump(float value)
    {
        g_Fired.push_back(value);
        // 0.25 lies between the events at 0.2 and 0.3 of the test that uses this handler.
        g_State->SetTime(0.25f);
    }
};
// Events name their handler by string, so a handler has to be listed here to be found.
KV_REFLECT(StateEventRecorder, "Tests", "StateEventRecorder", kStateTestAssembly)
{
    KV_M(Mark);
    KV_M(Pause);
    KV_M(Jump);
}

// A script whose float a legacy clip animates.
class Throttle : public KolviEngine::UserBehaviour
{
    KV_CLASS(Throttle, KolviEngine::UserBehaviour)
public:
    float level = 0;
};
KV_REFLECT(Throttle, "Tests", "Throttle", kStateTestAssembly)
{
    KV_F(level);
}
} // namespace LegacyStateScripts

namespace
{
using namespace LegacyStateScripts;
using namespace legacyanimation::testing;
using animationevents::testing::EventScriptsEnvironment;

void RegisterStateTestClasses(ClassRegistry& registry)
{
    RegisterAnimatorClasses(registry);
    RegisterLegacyAnimationClasses(registry);
}

class AnimationStateTest : public ::testing::Test
{
protected:
    // The members are built before this body runs, so the environment exists when the object and
    // its script are created.
    AnimationStateTest()
    {
        g_Fired.clear();
        g_State = &state;
        Kolvi::GameObject& gameObject = CreateGameObject("Animated", {"Transform"});
        EventScriptsEnvironment::AddScript(gameObject, StateEventRecorder::Class());
        // The updates get the Transform; the events reach the recorder because it sits on the same
        // game object.
        component = gameObject.QueryTransform();
    }
    ~AnimationStateTest() override { g_State = nullptr; }

    // Plays clip from time 0 at full weight, updated at the global times given.
    void Play(AnimationClip& clip, int32_t wrapMode)
    {
        // Starting at global time 0 with speed 1 makes the time given to UpdateTo equal to the
        // unwrapped state time.
        state.Init(clip.GetName(), &clip, wrapMode, false, 0.0);
        state.SetEnabled(true);
        state.SetWeightImmediate(false, 1);
    }
    bool UpdateTo(double globalTime) { return state.UpdateAnimationState(*component, globalTime); }

    // Declared first and so destroyed last: the clocks and the state go while the environment
    // still stands.
    EventScriptsEnvironment environment{kStateTestAssembly, &RegisterStateTestClasses};
    TimeManagerStandIn clocks;
    AnimationState state;
    Kolvi::Component* component = nullptr;
};
} // namespace

TEST(WrapTimeTest, ModesWrapClampOrPassTheTime)
{
    struct Case
    {
        int32_t mode;
        float start, stop, t, wrapped;
    };
    // Loop at exactly the stop gives the start, while PingPong gives the stop. PingPong over 0 to
    // 2 at 3 is 1 past the stop and comes back to 1. Loop over 1 to 3 at 5.5 is 4.5 past the
    // start, which leaves 0.5 after two lengths of 2, so 1.5.
    const Case cases[] = {
        {kWrapLoop, 0, 1, 1.0f, 0.0f},       {kWrapPingPong, 0, 1, 1.0f, 1.0f},
        {kWrapPingPong, 0, 2, 3.0f, 1.0f},   {kWrapLoop, 0, 2, -0.5f, 1.5f},
        {kWrapOnce, 0, 1, 1.7f, 1.0f},       {kWrapClampForever, 0, 1, -2.0f, 0.0f},
        {kWrapDefault, 0, 1, 1.7f, 1.7f},    {kWrapLoop, 1, 3, 5.5f, 1.5f},
        // A clip without length wraps to its start rather than to NaN.
        {kWrapLoop, 2, 2, 7.0f, 2.0f},       {kWrapPingPong, 2, 2, 7.0f, 2.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(WrapTime(c.start, c.stop, c.mode, c.t), c.wrapped) << c.mode << " " << c.t;
}

TEST_F(AnimationStateTest, OncePastTheStopClampsWhileEventsUpToTheRawTimeFire)
{
    AnimationClip& clip = NewTimelineClip("Once", 0, 1, {Event(0.5f, "Mark", 1), Event(1.0f, "Mark", 2)});
    Play(clip, kWrapOnce);
    EXPECT_FALSE(UpdateTo(0.4));
    EXPECT_TRUE(g_Fired.empty());
    // A Once state ends at its stop: with no fade-out it stops in the same update.
    EXPECT_TRUE(UpdateTo(1.2));
    // The step from 0.4 to 1.2 passes both events; the one lying exactly on the stop counts as
    // passed.
    EXPECT_EQ(g_Fired, (std::vector<float>{1, 2}));
    EXPECT_FALSE(state.IsEnabled());
    // Stopping rewinds the state to 0 rather than leaving it at 1.2.
    EXPECT_EQ(state.GetTime(), 0.0);
}

TEST_F(AnimationStateTest, ALoopAcrossTheEndFiresUpToTheStopThenFromTheStart)
{
    AnimationClip& clip = NewTimelineClip("Loop", 0, 1,
                                          {Event(0.1f, "Mark", 1), Event(0.9f, "Mark", 2), Event(1.0f, "Mark", 3)});
    Play(clip, kWrapLoop);
    UpdateTo(0.8);
    EXPECT_EQ(g_Fired, (std::vector<float>{1}));
    UpdateTo(1.15);
    // From 0.8 the step passes 0.9 and the event on the stop, wraps, and passes 0.1 on its way to
    // 0.15.
    EXPECT_EQ(g_Fired, (std::vector<float>{1, 2, 3, 1}));
    EXPECT_NEAR(state.GetWrappedTime(), 0.15f, 1e-5f);
    // The unwrapped time goes on growing across the end; only the wrapped time starts over.
    EXPECT_NEAR(state.GetTime(), 1.15, 1e-6);
    UpdateTo(1.5);
    EXPECT_EQ(g_Fired.size(), 4u);
}

TEST_F(AnimationStateTest, PingPongTurnsAtTheStopAndFiresBackward)
{
    AnimationClip& clip = NewTimelineClip("PingPong", 0, 1, {Event(0.5f, "Mark", 1), Event(1.0f, "Mark", 2)});
    Play(clip, kWrapPingPong);
    UpdateTo(0.8);
    EXPECT_EQ(g_Fired, (std::vector<float>{1}));
    UpdateTo(1.2);
    // The event on the turning point fires once, not once for each direction.
    EXPECT_EQ(g_Fired, (std::vector<float>{1, 2}));
    // 1.2 is 0.2 past the stop, so the wrapped time has come back to 0.8.
    EXPECT_NEAR(state.GetWrappedTime(), 0.8f, 1e-5f);
    UpdateTo(1.6);
    // The wrapped time runs from 0.8 down to 0.4 and meets the event at 0.5 from above.
    EXPECT_EQ(g_Fired, (std::vector<float>{1, 2, 1}));
}

TEST_F(AnimationStateTest, SpeedZeroHoldsTimeAndEventsWhileFadesGoOn)
{
    AnimationClip& clip = NewTimelineClip("Still", 0, 1, {Event(0.2f, "Mark", 1)});
    Play(clip, kWrapLoop);
    state.SetSpeed(0);
    state.FadeTo(false, 0, 1.0f);
    UpdateTo(0.5);
    EXPECT_EQ(state.GetTime(), 0.0);
    EXPECT_EQ(state.GetWrappedTime(), 0.0f);
    EXPECT_TRUE(g_Fired.empty());
    // Fades run on global time, not on the state's speed: half of a one-second fade from 1 to 0
    // leaves 0.5.
    EXPECT_NEAR(state.GetWeight(), 0.5f, 1e-6f);
}

TEST_F(AnimationStateTest, EnablingAStoppedStateAdvancesNothingAtTheFirstUpdate)
{
    AnimationClip& clip = NewTimelineClip("Late", 0, 1);
    state.Init("Late", &clip, kWrapLoop, false, 0.0);
    // The clock has to move before SetEnabled, because enabling takes the current time as the
    // state's starting point. From Init's 0.0 the first update would advance by 0.6.
    clocks.frameTime = 0.6;
    state.SetEnabled(true);
    UpdateTo(0.6);
    EXPECT_EQ(state.GetTime(), 0.0);
    UpdateTo(0.7);
    EXPECT_NEAR(state.GetTime(), 0.1, 1e-6);
}

TEST_F(AnimationStateTest, ACrossFadeOutOfAOnceClipBeginsBeforeItsEndAndStopsAtZero)
{
    AnimationClip& clip = NewTimelineClip("Fade", 0, 1);
    Play(clip, kWrapOnce);
    // The clip ends at 1, so a fade-out of 0.3 is due from 0.7: not yet at 0.65, under way at 0.8.
    state.SetFadeOutLength(0.3f);
    EXPECT_FALSE(UpdateTo(0.65));
    EXPECT_FALSE(state.IsFading());
    EXPECT_EQ(state.GetWeight(), 1.0f);
    EXPECT_FALSE(UpdateTo(0.8));
    EXPECT_TRUE(state.IsFading());
    EXPECT_LT(state.GetWeight(), 1.0f);
    bool stopped = false;
    // Only the outcome is checked, not which update stops the state; the loop ends at the stop
    // because a further update would no longer report it.
    for (double t = 0.9; t < 1.25 && !stopped; t += 0.1)
        stopped = UpdateTo(t);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(state.GetWeight(), 0.0f);
    EXPECT_FALSE(state.IsEnabled());
}

TEST_F(AnimationStateTest, ShortFadesCompleteAtTheNextUpdateAndFasterFadesStay)
{
    AnimationClip& clip = NewTimelineClip("Short", 0, 1);
    Play(clip, kWrapLoop);
    state.SetWeightImmediate(false, 0);
    state.FadeTo(false, 0.5f, 0.001f);
    UpdateTo(0.016);
    // The step of 0.016 is far longer than the fade, yet the weight lands exactly on the target
    // without passing it.
    EXPECT_EQ(state.GetWeight(), 0.5f);
    EXPECT_FALSE(state.IsFading());

    state.FadeTo(false, 1, 0.1f);
    const float fast = state.GetFadeSpeed();
    // Going from 0.5 to 1 takes 5 a second in 0.1 seconds but 0.25 a second in 2. With the target
    // unchanged the faster fade is kept; the new target 0.8 below takes a speed of its own.
    state.FadeTo(false, 1, 2.0f);
    EXPECT_EQ(state.GetFadeSpeed(), fast);
    state.FadeTo(false, 0.8f, 2.0f);
    EXPECT_NE(state.GetFadeSpeed(), fast);
}

TEST_F(AnimationStateTest, AHandlerPausingOnItsEventHoldsThereAndDoesNotFireItAgain)
{
    AnimationClip& clip = NewTimelineClip("Pause", 0, 1, {Event(0.3f, "Pause", 1), Event(0.6f, "Mark", 2)});
    Play(clip, kWrapLoop);
    UpdateTo(0.5);
    EXPECT_EQ(g_Fired, (std::vector<float>{1}));
    // The state stands exactly at the event's time, not at 0.5 where the step would have ended.
    EXPECT_EQ(state.GetWrappedTime(), 0.3f);
    EXPECT_NEAR(state.GetTime(), 0.3, 1e-6);
    EXPECT_EQ(state.GetEventCursor(), 0);
    UpdateTo(0.8);
    // With speed 0 the global time passes without moving the state or firing the event again.
    EXPECT_EQ(state.GetWrappedTime(), 0.3f);
    state.SetSpeed(1);
    // Resuming moves the state by 0.2, from 0.3 to 0.5, so the time spent paused is not made up.
    // The event it stood on stays fired once.
    UpdateTo(1.0);
    EXPECT_EQ(g_Fired, (std::vector<float>{1}));
    UpdateTo(1.2);
    EXPECT_EQ(g_Fired, (std::vector<float>{1, 2}));
    EXPECT_NEAR(state.GetWrappedTime(), 0.7f, 1e-5f);
}

TEST_F(AnimationStateTest, AHandlerSettingTheTimeEndsThatUpdatesEvents)
{
    AnimationClip& clip = NewTimelineClip("Jump", 0, 1, {Event(0.2f, "Jump", 1), Event(0.3f, "Mark", 2)});
    Play(clip, kWrapLoop);
    UpdateTo(0.5);
    EXPECT_EQ(g_Fired, (std::vector<float>{1}));
    // The handler's time stands: the rest of the step is dropped, so the event at 0.3 waits
    // although the step was to reach 0.5.
    EXPECT_EQ(state.GetWrappedTime(), 0.25f);
    UpdateTo(0.8);
    // From 0.25 to 0.55 only the event at 0.3 lies ahead; the one at 0.2 is behind.
    EXPECT_EQ(g_Fired, (std::vector<float>{1, 2}));
}

TEST_F(AnimationStateTest, AnUnknownWrapModeLogsAndAdvancesWithoutEvents)
{
    AnimationClip& clip = NewTimelineClip("Odd", 0, 1, {Event(0.2f, "Mark", 1)});
    // 3 is none of the wrap mode enumerators.
    Play(clip, 3);
    LogCapture log;
    UpdateTo(0.5);
    EXPECT_EQ(log.CountMessage("Unknown wrapMode"), 1u);
    EXPECT_NEAR(state.GetWrappedTime(), 0.5f, 1e-6f);
    EXPECT_TRUE(g_Fired.empty());
}

TEST_F(AnimationStateTest, AClipThatGoesLeavesTheStateWithoutClip)
{
    AnimationClip& clip = NewTimelineClip("Gone", 0, 2, {Event(0.2f, "Mark", 1)});
    Play(clip, kWrapLoop);
    UpdateTo(0.1);
    // A new state starts with both dirty bits set; taking them here proves that the rebind bit
    // seen below comes from the clip's destruction.
    state.TakeDirtyMask();
    Object::DestroySingle(&clip);
    EXPECT_EQ(state.GetClip(), nullptr);
    EXPECT_FALSE(state.ClipHasEvents());
    EXPECT_EQ(state.TakeDirtyMask() & 1, 1);
    // The range last read from the clip stays, so the state can still wrap its time.
    EXPECT_EQ(state.GetLength(), 2.0f);
    UpdateTo(0.5);
    EXPECT_TRUE(g_Fired.empty());
}

TEST_F(AnimationStateTest, AClipWithoutCurvesPlaysAndFiresItsEvents)
{
    AnimationClip& clip = NewLegacyClip("Beats", [](AnimationClip& c) {
        c.m_Events = {Event(0.2f, "Mark", 1), Event(0.4f, "Mark", 2)};
    });
    Kolvi::GameObject& gameObject = CreateGameObject("Drummer", {"Transform", "Animation"});
    EventScriptsEnvironment::AddScript(gameObject, StateEventRecorder::Class());
    Animation& animation = *gameObject.QueryComponent<Animation>();
    animation.SetClips({PPtr<AnimationClip>(clip.GetInstanceID())});
    animation.Play("Beats", Animation::kStopSameLayer);
    animation.UpdateAnimation(0.3);
    EXPECT_EQ(g_Fired, (std::vector<float>{1}));
    animation.UpdateAnimation(0.45);
    EXPECT_EQ(g_Fired, (std::vector<float>{1, 2}));
    // Without curves there is nothing to bind, yet the component still advances the state and
    // fires its events.
    EXPECT_TRUE(animation.GetBoundTargets().empty());
}

TEST_F(AnimationStateTest, AScriptCurveAnimatesItsBehavioursFieldWithoutKeepingItsTree)
{
    const int32_t script = CreateUserScriptForClass(Throttle::Class())->GetInstanceID();
    AnimationClip& clip = NewLegacyClip("Throttle", [&](AnimationClip& c) {
        FloatCurve curve = FieldCurve("", kClassID_UserBehaviour, "level", LinearFloatCurve(0, 0, 1, 4));
        // The class identifier alone does not tell one script from another, so the curve also
        // names the script.
        curve.script.instanceID = script;
        c.m_FloatCurves.push_back(curve);
    });
    Kolvi::GameObject& gameObject = CreateGameObject("Engine", {"Transform", "Animation"});
    UserBehaviour& behaviour = EventScriptsEnvironment::AddScript(gameObject, Throttle::Class());
    Animation& animation = *gameObject.QueryComponent<Animation>();
    animation.SetClips({PPtr<AnimationClip>(clip.GetInstanceID())});
    animation.Play("Throttle", Animation::kStopSameLayer);
    animation.GetState("Throttle")->SetTime(0.5f);
    animation.Sample();
    // The curve runs from 0 to 4 over one second, so half a second gives 2.
    EXPECT_FLOAT_EQ(static_cast<Throttle*>(behaviour.GetInstance())->level, 2.0f);
    // Scripts with different fields share this class identifier, so a tree cached under it would
    // fit only one of them.
    EXPECT_EQ(GetLegacyTypeTreeCache()->Find(kClassID_UserBehaviour), nullptr);
}
