// The path animator in the running engine: its playback modes and their events frame by frame,
// play, stop and set-progress, speed, a timed point delay on the delayed-call clock, and a run
// without a target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Core/Common/PathAnimator.h"
#include "Game/Core/Common/PathDemos.h"

namespace GameCore
{
namespace
{
using KolviEngine::Vector3;

// The path has points at x 0, 10 and 20 and a run of one second, so each quarter-second frame
// moves progress by 0.25 and the points lie at progress 0, 0.5 and 1. The handlers append to
// events in the order the animator raises them, so comparing the list checks the order of events
// as well as their presence.
class PathAnimatorTest : public EffectTest
{
protected:
    static constexpr double kQuarter = 0.25;

    PathAnimatorTest()
    {
        KolviEngine::GameObject* object = NewObject("flight");
        path = Add<AnimationPath>(object);
        for (int i = 0; i < 3; ++i)
            path->AddPoint()->get_transform()->set_position(Vector3(10.0f * float(i), 0, 0));
        path->Rebuild();
        targetObject = NewObject("target");
        animator = Add<PathAnimator>(object);
        // Must be set before the first frame runs, or Start would play the run on its own before a
        // test calls Play.
        animator->playOnStart = false;
        animator->target = targetObject->get_transform();
        animator->duration = 1;
        animator->normalised = false;
        Listen();
    }
    void Listen()
    {
        auto record = [this](const char* name) {
            // The lambda keeps only the pointer, so the name must outlive the handler; the string
            // literals passed below do.
            return SimpleCallback::FromLambda([this, name] { events.push_back(name); });
        };
        animator->add_PathStarted(record("started"));
        animator->add_PathPaused(record("paused"));
        animator->add_PathStopped(record("stopped"));
        animator->add_PathFinished(record("finished"));
        animator->add_PathLooped(record("looped"));
        animator->add_PathTurned(record("turned"));
        animator->add_PointPassed(record("passed"));
        animator->add_PointPassedIndex(
            PointIndexCallback::FromLambda([this](int32_t index) { events.push_back("index " + std::to_string(index)); }));
    }
    // The events of the next frames of a quarter second.
    std::vector<std::string> Frames(int count = 1)
    {
        // Dropping what came earlier keeps events raised by a direct call, such as Play's
        // "started", out of the frames' result.
        events.clear();
        RunFrames(count, kQuarter);
        return events;
    }

    sr::Ref<AnimationPath> path;
    sr::Ref<PathAnimator> animator;
    KolviEngine::GameObject* targetObject = nullptr;
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// Progress reads 0.25, 0.5, 0.75 and 1 after the first four frames. The third reports nothing,
// since 0.75 lies between points 1 and 2. The run still counts as playing at 1; the fifth frame
// ends it.
TEST_F(PathAnimatorTest, AForwardRunEndsInTheFrameAfterItReachedTheEnd)
{
    // No camera in the scene: the flag is cleared and the animator steps in Update.
    EXPECT_FALSE(animator->cameraTarget);
    // The field is initialised to 0, but -1 stands here before a run, which lets the first frame
    // report point 0 as newly passed.
    EXPECT_EQ(animator->lastPointIndex, -1);
    animator->Play();
    EXPECT_EQ(events, Events({"started"}));
    EXPECT_EQ(Frames(), Events({"passed", "index 0"}));
    EXPECT_EQ(Frames(), Events({"passed", "index 1"}));
    EXPECT_EQ(Frames(), Events());
    EXPECT_EQ(Frames(), Events({"passed", "index 2"}));
    EXPECT_FLOAT_EQ(animator->get_Progress(), 1.0f);
    EXPECT_EQ(targetObject->get_transform()->get_position(), Vector3(20, 0, 0));
    // The end of the run reports the last point a second time, so a listener that counts points
    // gets four calls from three points.
    EXPECT_EQ(Frames(), Events({"passed", "index 2", "finished"}));
    EXPECT_FALSE(animator->get_IsPlaying());
    EXPECT_EQ(Frames(), Events());
}

// The fourth frame leaves progress at 1. The fifth reports the end, wraps to 0 and still takes its
// own step, so it ends at 0.25 with point 0 passed, and no frame is lost at the seam.
TEST_F(PathAnimatorTest, ALoopWrapsAndAdvancesInTheSameFrame)
{
    animator->playbackMode = int32_t(PlaybackMode::LoopForward);
    animator->Play();
    Frames(4);
    EXPECT_EQ(Frames(), Events({"passed", "index 2", "looped", "passed", "index 0"}));
    EXPECT_FLOAT_EQ(animator->get_Progress(), 0.25f);
    EXPECT_TRUE(animator->get_IsPlaying());
}

// Unlike the once and loop modes, the turn comes in the very frame that reaches the end: 0.75 +
// 0.25 gives 1, and progress is put at 0.99 with the swing at -1. Only the first three events are
// compared, which leaves open what the pose after the turn reports.
TEST_F(PathAnimatorTest, PingPongTurnsJustInsideEachEnd)
{
    animator->playbackMode = int32_t(PlaybackMode::PingPongLoop);
    animator->Play();
    Frames(3);
    const Events top = Frames();
    EXPECT_EQ(Events(top.begin(), top.begin() + 3), Events({"passed", "index 2", "turned"}));
    EXPECT_FLOAT_EQ(animator->get_Progress(), 0.99f);
    EXPECT_EQ(animator->swingDirection, -1.0f);
    EXPECT_TRUE(animator->get_IsReversed());
    // From 0.2 one backward step gives -0.05, past the lower end, so the swing turns forward again
    // and progress is put at 0.01.
    animator->progress = 0.2f;
    const Events bottom = Frames();
    EXPECT_EQ(Events(bottom.begin(), bottom.begin() + 3), Events({"passed", "index 0", "turned"}));
    EXPECT_FLOAT_EQ(animator->get_Progress(), 0.01f);
    EXPECT_TRUE(animator->get_IsForwardSwing());
}

// A Play from 0.5 is a resume and stays silent. A backward mode has its start at 1, so Play from
// there raises the event and the next frame goes down to 0.75.
TEST_F(PathAnimatorTest, PlayRaisesStartedOnlyAtTheStartOfItsDirection)
{
    animator->progress = 0.5f;
    animator->Play();
    EXPECT_EQ(events, Events());
    animator->Pause();
    animator->playbackMode = int32_t(PlaybackMode::OnceBackward);
    animator->progress = 1;
    events.clear();
    animator->Play();
    EXPECT_EQ(events, Events({"started"}));
    Frames();
    EXPECT_FLOAT_EQ(animator->get_Progress(), 0.75f);
}

TEST_F(PathAnimatorTest, StopRaisesStoppedEvenWhenIdleAndRewinds)
{
    animator->progress = 0.6f;
    animator->Stop();
    EXPECT_EQ(events, Events({"stopped"}));
    EXPECT_EQ(animator->get_Progress(), 0.0f);
}

// The target moves inside the call itself; no frame runs here. 1.5 is cut to 1, the last point at
// x 20.
TEST_F(PathAnimatorTest, SetProgressClampsPlacesTheTargetAndRaisesNothing)
{
    animator->SetProgress(1.5f);
    EXPECT_EQ(animator->get_Progress(), 1.0f);
    EXPECT_EQ(targetObject->get_transform()->get_position(), Vector3(20, 0, 0));
    EXPECT_FALSE(animator->get_IsPlaying());
    EXPECT_EQ(events, Events());
}

// Each mode runs twice, and the first run's opening frame is the yardstick for the second. This
// shows that a stop leaves neither progress nor the last passed point behind to change the next
// run.
TEST_F(PathAnimatorTest, PlayFromStartBeginsEachDirectionsRunAtItsStartAfterAStop)
{
    struct Case
    {
        PlaybackMode mode;
        float start;
        Vector3 startPoint;
        float afterAFrame;
    };
    const Case cases[] = {{PlaybackMode::OnceForward, 0, Vector3(0, 0, 0), 0.25f},
                          {PlaybackMode::LoopForward, 0, Vector3(0, 0, 0), 0.25f},
                          {PlaybackMode::OnceBackward, 1, Vector3(20, 0, 0), 0.75f},
                          {PlaybackMode::LoopBackward, 1, Vector3(20, 0, 0), 0.75f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.mode));
        animator->playbackMode = int32_t(c.mode);
        animator->PlayFromStart();
        const Events firstFrame = Frames();
        Frames();
        // A stop rewinds to 0: the end of a backward run.
        animator->Stop();
        // Stop has just added "stopped", which would otherwise stand before the expected
        // "started".
        events.clear();
        animator->PlayFromStart();
        EXPECT_EQ(events, Events({"started"}));
        EXPECT_EQ(animator->get_Progress(), c.start);
        EXPECT_EQ(targetObject->get_transform()->get_position(), c.startPoint);
        EXPECT_EQ(Frames(), firstFrame) << "the points passed again as in the first run";
        EXPECT_FLOAT_EQ(animator->get_Progress(), c.afterAFrame);
        EXPECT_TRUE(animator->get_IsPlaying());
        animator->Stop();
    }
}

// The once and loop modes swap to their partner of the other direction, while ping-pong keeps its
// mode and changes only the sign of the swing. Two calls bring back the first state either way.
TEST_F(PathAnimatorTest, ReverseSwapsTheModeOrFlipsTheSwing)
{
    animator->Reverse();
    EXPECT_EQ(animator->playbackMode, int32_t(PlaybackMode::OnceBackward));
    animator->Reverse();
    EXPECT_EQ(animator->playbackMode, int32_t(PlaybackMode::OnceForward));
    animator->playbackMode = int32_t(PlaybackMode::LoopForward);
    animator->Reverse();
    EXPECT_EQ(animator->playbackMode, int32_t(PlaybackMode::LoopBackward));
    animator->playbackMode = int32_t(PlaybackMode::PingPongLoop);
    animator->Reverse();
    EXPECT_EQ(animator->playbackMode, int32_t(PlaybackMode::PingPongLoop));
    EXPECT_EQ(animator->swingDirection, -1.0f);
    animator->Reverse();
    EXPECT_EQ(animator->swingDirection, 1.0f);
}

// Duration is what is stored; speed is derived from it. With a duration of 1 the speed equals the
// path's length, and a quarter of that speed gives a duration of 4. A speed of 0 is raised to the
// minimum first, so the division has no zero divisor.
TEST_F(PathAnimatorTest, SpeedIsLengthOverDurationAndZeroIsBounded)
{
    const float length = path->get_TotalLength();
    EXPECT_FLOAT_EQ(animator->get_Speed(), length);
    animator->set_Speed(0);
    EXPECT_EQ(animator->duration, length / 9.99999997e-07f);
    animator->set_Speed(length / 4);
    EXPECT_FLOAT_EQ(animator->duration, 4.0f);
}

TEST_F(PathAnimatorTest, ATimedPointPausesAndResumesWithoutStartingAgain)
{
    PathPoint* middle = (*path->points)[1].Get();
    middle->delayMode = int32_t(DelayMode::TimedDelay);
    middle->delayTime = 2;
    animator->Play();
    Frames();
    EXPECT_EQ(Frames(), Events({"passed", "index 1", "paused"}));
    EXPECT_FALSE(animator->get_IsPlaying());
    EXPECT_EQ(Frames(7), Events());
    EXPECT_FALSE(animator->get_IsPlaying());
    // The delayed Play runs before this frame's Update, which steps on at once.
    EXPECT_EQ(Frames(), Events());
    EXPECT_TRUE(animator->get_IsPlaying());
    EXPECT_FLOAT_EQ(animator->get_Progress(), 0.75f);
    EXPECT_EQ(Frames(), Events({"passed", "index 2"}));
}

// The delay of one second would end after four frames. Eight are run, so a scheduled Play that
// survived the Pause would show.
TEST_F(PathAnimatorTest, APauseCancelsThePointsScheduledPlay)
{
    PathPoint* middle = (*path->points)[1].Get();
    middle->delayMode = int32_t(DelayMode::TimedDelay);
    middle->delayTime = 1;
    animator->Play();
    Frames(2);
    animator->Pause();
    Frames(8);
    EXPECT_FALSE(animator->get_IsPlaying());
}

// Three frames give one event and one log line because the first failed step ends the run and
// later frames no longer step.
TEST_F(PathAnimatorTest, WithoutATargetTheRunLogsOnceAndStops)
{
    animator->target = nullptr;
    animator->Play();
    EXPECT_EQ(Frames(3), Events({"stopped"}));
    EXPECT_EQ(ErrorCount(PathAnimator::kNoTargetText), 1u);
    EXPECT_FALSE(animator->get_IsPlaying());
}

// The fifth frame finishes the first run, and the follower is playing only after the sixth. The
// reference is then cleared, so a replay of the first animator does not start the follower again.
TEST_F(PathAnimatorTest, TheNextAnimatorStartsOnceAfterACompletedRun)
{
    KolviEngine::GameObject* other = NewObject("second flight");
    Add<AnimationPath>(other);
    const sr::Ref<PathAnimator> next = Add<PathAnimator>(other);
    next->playOnStart = false;
    next->target = targetObject->get_transform();
    animator->nextAnimator = next;
    animator->Play();
    Frames(5);
    EXPECT_FALSE(next->get_IsPlaying());
    Frames();
    EXPECT_TRUE(next->get_IsPlaying());
    EXPECT_EQ(animator->nextAnimator.Get(), nullptr);
}

class CameraFlightTest : public PathAnimatorTest
{
};

// The frame ends at progress 0.25, halfway between point 0 at 0 and point 1 at 0.5, so the view is
// halfway from 60 to 40: 50. Play is never called, as playOnStart keeps its default of true.
TEST_F(CameraFlightTest, ACameraTargetFollowsTheFieldOfViewInTheLateUpdate)
{
    (*path->points)[0]->fieldOfView = 60;
    (*path->points)[1]->fieldOfView = 40;
    (*path->points)[2]->fieldOfView = 40;
    const sr::Ref<KolviEngine::Camera> camera = Add<KolviEngine::Camera>(targetObject);
    KolviEngine::GameObject* object = NewObject("camera flight");
    sr::Ref<AnimationPath> cameraPath = Add<AnimationPath>(object);
    cameraPath->points = path->points;
    cameraPath->Rebuild();
    // Awake needs the flag, the camera and the target before the component wakes: set them on an
    // inactive object.
    object->SetActive(false);
    const sr::Ref<PathAnimator> flight = Add<PathAnimator>(object);
    flight->target = targetObject->get_transform();
    flight->duration = 1;
    flight->normalised = false;
    object->SetActive(true);
    EXPECT_TRUE(flight->cameraTarget);
    RunFrames(1, kQuarter);
    EXPECT_FLOAT_EQ(camera->get_fieldOfView(), 50.0f);
}

// The mouse buttons released in this frame, as the engine's input would answer them.
bool g_ReleasedButtons[2] = {false, false};

class PathDemoTest : public PathAnimatorTest
{
protected:
    PathDemoTest()
    {
        // The unary plus turns the lambda into a plain function pointer. It can therefore capture
        // nothing, which is why the button states are global and are reset for each test.
        sr::RegisterInternalCall("KolviEngine.Input::GetMouseButtonUp",
                                 +[](int32_t button) { return (button == 0 || button == 1) && g_ReleasedButtons[button]; });
        g_ReleasedButtons[0] = g_ReleasedButtons[1] = false;
    }
    // One frame with the button released in it.
    void Release(int button)
    {
        // Held for exactly one frame; left set, the next frame would count as another release and
        // toggle the run again.
        g_ReleasedButtons[button] = true;
        RunFrames(1, kQuarter);
        g_ReleasedButtons[button] = false;
    }
};

TEST_F(PathDemoTest, ALeftReleasePausesAndResumesAndARightReleaseRewindsAndPlays)
{
    const sr::Ref<PathClickControl> control = Add<PathClickControl>(animator->get_gameObject().Get());
    EXPECT_EQ(control->animator.Get(), animator.Get()) << "found on its own object";
    Release(0);
    EXPECT_TRUE(animator->get_IsPlaying());
    Release(0);
    EXPECT_FALSE(animator->get_IsPlaying());
    const float paused = animator->get_Progress();
    EXPECT_GT(paused, 0.0f);
    Release(0);
    EXPECT_TRUE(animator->get_IsPlaying());
    RunFrames(1, kQuarter);
    EXPECT_GT(animator->get_Progress(), paused) << "resumed, not restarted";
    // Pausing first makes the right release call Play itself, since SetProgress alone would leave
    // the run paused.
    Release(0);
    events.clear();
    Release(1);
    EXPECT_TRUE(animator->get_IsPlaying());
    EXPECT_EQ(events.front(), "started");
    // One step after the rewind would already give 0.25, the paused value, so the strict
    // comparison leaves no room for it.
    EXPECT_LT(animator->get_Progress(), paused) << "rewound to 0 before playing on";
}

// The five frames pass points 0, 1 and 2 and then report 2 again at the end, hence four point
// lines and two for index 2.
TEST_F(PathDemoTest, TheEventLogWritesALineForEachEventWithThePointsIndex)
{
    const sr::Ref<PathEventLogDemo> demo = Add<PathEventLogDemo>(NewObject("log"));
    demo->animator = animator;
    // The demo subscribes in Start, so this frame must come before PlayPath or the "started" line
    // would be missed.
    RunFrames(1, kQuarter); // Start
    demo->PlayPath();
    RunFrames(5, kQuarter);
    EXPECT_EQ(ErrorCount("Path started"), 1u);
    EXPECT_EQ(ErrorCount("Point passed"), 4u); // the third quarter passes no point
    EXPECT_EQ(ErrorCount("Passed point 2 of the path"), 2u);
    EXPECT_EQ(ErrorCount("Path finished"), 1u);
    EXPECT_EQ(ErrorCount("Path paused"), 0u);
}
} // namespace
} // namespace GameCore
