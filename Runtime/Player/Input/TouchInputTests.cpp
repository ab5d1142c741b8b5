/*
 * Checks the touch tracker by feeding it hand-made touch events and reading the list each frame
 * step produces. A table of scenarios covers how phases, identifiers and movement carry over from
 * frame to frame; single tests cover coordinates, view policies, time, optional readings and the
 * limits of the slot table. Events sent between two frame steps belong to the same frame, so where
 * a test places the step decides what it proves. Finger(n) names a touch object, while fingerId is
 * the slot it landed in, and the two numbers need not agree.
 */
#include "Runtime/Player/Input/TouchInput.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Runtime/Player/Input/TouchTestSupport.h"
#include "Testing/LogCapture.h"

using namespace touchtest;

namespace
{
// What a frame lists of one finger.
struct Listed
{
    int32_t fingerId;
    int32_t phase;
    Vector2f positionDelta;
};

// One step of a scenario: an event (changed touches and, when given, every touch of the event),
// or a frame and what it lists.
struct Step
{
    std::vector<AppTouch> changed;
    // When empty, the changed touches stand for the whole event, so a held finger missing from
    // them goes stale.
    std::vector<const void*> eventTouches;
    bool frame = false;
    std::vector<Listed> listed;
};

Step Event(std::vector<AppTouch> changed, std::vector<const void*> eventTouches = {})
{
    return Step{std::move(changed), std::move(eventTouches), false, {}};
}

Step Frame(std::vector<Listed> listed)
{
    return Step{{}, {}, true, std::move(listed)};
}

struct Scenario
{
    // Also the name of the generated test, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::vector<Step> steps;
    // How often each error message is logged over the scenario.
    size_t staleTouchErrors = 0;
};

// The three points below lie on one row, 10 points apart, so a step from one to the next gives a
// delta of 20 pixels in x and 0 in y.
const Vector2f kNoDelta(0, 0);
const Vector2f kAt(10, 20);
const Vector2f kRight(20, 20);
const Vector2f kFurtherRight(30, 20);

// Ten points to the right are twenty pixels on the 2x screen.
const std::vector<Scenario> kScenarios = {
    {"FingerIdentifiersAreReusedAfterALift",
     {Event({MakeTouch(Finger(0), Touch::kBegan, kAt), MakeTouch(Finger(1), Touch::kBegan, kAt)}),
      Frame({{0, Touch::kBegan, kNoDelta}, {1, Touch::kBegan, kNoDelta}}),
      Event({MakeTouch(Finger(0), Touch::kEnded, kAt)}, {Finger(0), Finger(1)}),
      Frame({{0, Touch::kEnded, kNoDelta}, {1, Touch::kStationary, kNoDelta}}),
      Event({MakeTouch(Finger(2), Touch::kBegan, kAt)}, {Finger(1), Finger(2)}),
      Frame({{0, Touch::kBegan, kNoDelta}, {1, Touch::kStationary, kNoDelta}})}},
    {"BeganMovedAndEndedBetweenTwoFramesAreReportedOverTwoFrames",
     {Event({MakeTouch(Finger(0), Touch::kBegan, kAt)}),
      Event({MakeTouch(Finger(0), Touch::kMoved, kRight, kAt, 1.01)}),
      Event({MakeTouch(Finger(0), Touch::kMoved, kFurtherRight, kRight, 1.02)}),
      Event({MakeTouch(Finger(0), Touch::kEnded, kFurtherRight, kFurtherRight, 1.03)}),
      Frame({{0, Touch::kBegan, Vector2f(40, 0)}}), Frame({{0, Touch::kEnded, kNoDelta}}), Frame({})}},
    {"AFingerThatDoesNotMoveIsStationary",
     {Event({MakeTouch(Finger(0), Touch::kBegan, kAt)}), Frame({{0, Touch::kBegan, kNoDelta}}),
      Event({MakeTouch(Finger(0), Touch::kMoved, kRight, kAt)}), Frame({{0, Touch::kMoved, Vector2f(20, 0)}}),
      Frame({{0, Touch::kStationary, kNoDelta}})}},
    {"MovedAndEndedInOneFrameReportEnded",
     {Event({MakeTouch(Finger(0), Touch::kBegan, kAt)}), Frame({{0, Touch::kBegan, kNoDelta}}),
      Event({MakeTouch(Finger(0), Touch::kMoved, kRight, kAt)}),
      Event({MakeTouch(Finger(0), Touch::kEnded, kRight, kRight)}), Frame({{0, Touch::kEnded, Vector2f(20, 0)}}),
      Frame({})}},
    {"AFingerMissingFromALaterEventIsCanceledAsStale",
     {Event({MakeTouch(Finger(0), Touch::kBegan, kAt)}), Frame({{0, Touch::kBegan, kNoDelta}}),
      Event({MakeTouch(Finger(1), Touch::kBegan, kAt)}),
      Frame({{0, Touch::kCanceled, kNoDelta}, {1, Touch::kBegan, kNoDelta}}),
      Frame({{1, Touch::kStationary, kNoDelta}})},
     1},
    {"ATouchObjectThatEndedThisFrameBeginsAsANewFinger",
     {Event({MakeTouch(Finger(0), Touch::kBegan, kAt)}), Frame({{0, Touch::kBegan, kNoDelta}}),
      Event({MakeTouch(Finger(0), Touch::kEnded, kAt)}), Event({MakeTouch(Finger(0), Touch::kBegan, kAt)}),
      Frame({{0, Touch::kEnded, kNoDelta}, {1, Touch::kBegan, kNoDelta}}),
      Frame({{1, Touch::kStationary, kNoDelta}})}},
};

// GoogleTest finds this function through the argument's namespace and prints the name instead of
// the object's raw bytes.
void PrintTo(const Scenario& scenario, std::ostream* out)
{
    *out << scenario.name;
}

class TouchScenarioTest : public ::testing::TestWithParam<Scenario>
{
};

// Plays the steps in order and compares the list after each frame step. In the scenario with
// began, two moves and an end before the first frame, frame 1 lists began with 20 + 20 = 40
// pixels, frame 2 lists the waiting end with no movement, and frame 3 is empty.
TEST_P(TouchScenarioTest, FramesListTheFingersAsTheEventsLeftThem)
{
    LogCapture log;
    TouchInput input;
    input.Init();
    int frame = 0;
    for (const Step& step : GetParam().steps)
    {
        // An event step checks nothing by itself; its effect shows in the next frame step.
        if (!step.frame)
        {
            if (step.eventTouches.empty())
                SendEvent(input, step.changed);
            else
                SendEvent(input, step.changed, step.eventTouches);
            continue;
        }
        input.UpdateFrameTouches();
        ++frame;
        const std::vector<Touch> touches = FrameTouches(input);
        // Stops the test on a mismatch, because the loop below indexes both lists with the same
        // counter.
        ASSERT_EQ(step.listed.size(), touches.size()) << "frame " << frame;
        for (size_t i = 0; i < touches.size(); ++i)
        {
            // Adds the frame and entry to a failure message, since the same four checks run for
            // each finger of each frame.
            SCOPED_TRACE("frame " + std::to_string(frame) + ", entry " + std::to_string(i));
            EXPECT_EQ(step.listed[i].fingerId, touches[i].fingerId);
            EXPECT_EQ(step.listed[i].phase, touches[i].phase);
            EXPECT_FLOAT_EQ(step.listed[i].positionDelta.x, touches[i].positionDelta.x);
            EXPECT_FLOAT_EQ(step.listed[i].positionDelta.y, touches[i].positionDelta.y);
        }
    }
    // One error is expected in the scenario with a finger missing from a later event, and none in
    // the others.
    EXPECT_EQ(GetParam().staleTouchErrors, log.CountMessage("Stale touch detected!"));
    // The total must match as well, which rules out any other message, such as one about running
    // out of slots.
    EXPECT_EQ(GetParam().staleTouchErrors, log.GetMessages().size());
}

INSTANTIATE_TEST_SUITE_P(Touches, TouchScenarioTest, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

class TouchInputTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Input.Init(); }

    // The one touch the next frame lists.
    Touch OnlyTouchOfNextFrame()
    {
        // Advances the tracker by a real frame, so two calls in a row look at two different
        // frames.
        m_Input.UpdateFrameTouches();
        const std::vector<Touch> touches = FrameTouches(m_Input);
        // An ASSERT cannot be used in a function that returns a value, so a wrong count is
        // recorded here and an empty list yields a default record below.
        EXPECT_EQ(1u, touches.size());
        return touches.empty() ? Touch() : touches[0];
    }

    TouchInput m_Input;
};

TEST_F(TouchInputTest, ViewLocationsMapToScreenPixelsFromTheBottomLeft)
{
    struct Case
    {
        Vector2f location;
        Vector2f position;
    };
    const Case cases[] = {
        {{0, 0}, {0, kScreenSize.y}},
        {kMainViewSize, {kScreenSize.x, 0}},
        {{80, 120}, {160, 720}},
    };
    // A new tracker per case puts the finger in an empty table, so its entry is at index 0. The
    // third case gives y = 960 * (1 - 120 / 480) = 720; the fractions are exact in floating point,
    // so plain equality is enough.
    for (const Case& c : cases)
    {
        TouchInput input;
        input.Init();
        SendEvent(input, {MakeTouch(Finger(0), Touch::kBegan, c.location)});
        input.UpdateFrameTouches();
        Touch touch;
        ASSERT_TRUE(input.GetTouch(0, touch));
        EXPECT_EQ(c.position, touch.position);
        EXPECT_EQ(c.location, touch.rawPosition);
    }
}

TEST_F(TouchInputTest, TheHundredAndTwentyNinthFingerIsDroppedAndTheOthersKept)
{
    LogCapture log;
    std::vector<AppTouch> fingers;
    // The bound is inclusive, so 129 fingers are made for 128 slots. They go into one event
    // because a separate event per finger would cancel the earlier ones as stale.
    for (int i = 0; i <= int(TouchInput::kMaxTouches); ++i)
        fingers.push_back(MakeTouch(Finger(i), Touch::kBegan, kAt));
    SendEvent(m_Input, fingers);
    m_Input.UpdateFrameTouches();

    EXPECT_EQ(1u, log.CountMessage("Out of free touches!"));
    // Together with the count above, this shows that the dropped finger causes one error and
    // nothing else is logged.
    ASSERT_EQ(1u, log.GetMessages().size());
    EXPECT_EQ(kLogTypeError, log.GetMessages()[0].type);
    const std::vector<Touch> touches = FrameTouches(m_Input);
    ASSERT_EQ(TouchInput::kMaxTouches, touches.size());
    for (size_t i = 0; i < touches.size(); ++i)
    {
        // Slots are handed out from the lowest up, so on an empty table the fingers get their
        // identifiers in the order of the event.
        EXPECT_EQ(int32_t(i), touches[i].fingerId);
        EXPECT_EQ(Touch::kBegan, touches[i].phase);
    }
}

TEST_F(TouchInputTest, TouchesOnAnIgnoredViewAreNeverListed)
{
    m_Input.SetViewPolicy(kOtherView, kTouchViewIgnored);
    AppTouch onToolbar = MakeTouch(Finger(0), Touch::kBegan, kAt);
    onToolbar.view = kOtherView;
    SendEvent(m_Input, {onToolbar});
    m_Input.UpdateFrameTouches();
    // The ignored touch took no slot, so the same touch object can begin again below as a new
    // finger.
    EXPECT_EQ(0u, m_Input.GetTouchCount());

    // Once the policy is cleared the view's touches are game touches again.
    m_Input.ClearViewPolicy(kOtherView);
    SendEvent(m_Input, {onToolbar});
    EXPECT_EQ(Touch::kBegan, OnlyTouchOfNextFrame().phase);
}

TEST_F(TouchInputTest, TouchesOnAMainViewCoordinateViewAreMeasuredInTheMainView)
{
    AppTouch onBanner = MakeTouch(Finger(0), Touch::kBegan, Vector2f(5, 5));
    onBanner.view = kOtherView;
    // The two views measure clearly different points, so the resulting position shows which one
    // was used.
    onBanner.inMainView.location = Vector2f(160, 240);
    onBanner.inMainView.previousLocation = onBanner.inMainView.location;

    SendEvent(m_Input, {onBanner});
    // Without a policy the view's own (5, 5) counts: 5 points are 10 pixels, and 960 - 10 = 950.
    EXPECT_EQ(Vector2f(10, 950), OnlyTouchOfNextFrame().position);

    // The policy is looked up for each event, so it also applies to a finger that is already down.
    m_Input.SetViewPolicy(kOtherView, kTouchViewMainViewCoordinates);
    onBanner.phase = Touch::kMoved;
    SendEvent(m_Input, {onBanner});
    const Touch measured = OnlyTouchOfNextFrame();
    // Now the main view's (160, 240) counts: y = 960 * (1 - 240 / 480) = 480.
    EXPECT_EQ(Vector2f(320, 480), measured.position);
    EXPECT_EQ(Vector2f(160, 240), measured.rawPosition);
}

TEST_F(TouchInputTest, EventsOfOneFrameSumTheirTimeAndKeepTheLastTapCount)
{
    SendEvent(m_Input, {MakeTouch(Finger(0), Touch::kBegan, kAt, kAt, 100.0, 1)});
    SendEvent(m_Input, {MakeTouch(Finger(0), Touch::kMoved, kRight, kAt, 100.25, 2)});
    // A timestamp running backwards adds no time.
    SendEvent(m_Input, {MakeTouch(Finger(0), Touch::kMoved, kFurtherRight, kRight, 100.0, 2)});
    SendEvent(m_Input, {MakeTouch(Finger(0), Touch::kMoved, kFurtherRight, kFurtherRight, 100.5, 2)});
    const Touch touch = OnlyTouchOfNextFrame();
    // The steps are 0.25, 0 for the clock running backwards, and 0.5. The last one is measured
    // from the backward timestamp 100.0 and not from 100.25, which would give a total of 0.5.
    EXPECT_FLOAT_EQ(0.75f, touch.timeDelta);
    EXPECT_EQ(2, touch.tapCount);
}

// The platform's clock counts from boot: after days of uptime one frame's time must still show.
TEST_F(TouchInputTest, TimeBetweenEventsStaysExactLongAfterBoot)
{
    // At 259200 seconds neighboring float values are 1/64 s apart, so timestamps kept as floats
    // would turn 1/60 s into about 0.0156 instead of 0.0167, far outside the tolerance below.
    const double uptime = 3 * 24 * 3600.0;
    SendEvent(m_Input, {MakeTouch(Finger(0), Touch::kBegan, kAt, uptime)});
    m_Input.UpdateFrameTouches();
    SendEvent(m_Input, {MakeTouch(Finger(0), Touch::kMoved, kRight, kAt, uptime + 1.0 / 60)});
    EXPECT_NEAR(1.0 / 60, OnlyTouchOfNextFrame().timeDelta, 1e-5);
}

TEST_F(TouchInputTest, OptionalReadingsAreTakenOnlyWhenThePlatformGivesThem)
{
    AppTouch touch = MakeTouch(Finger(0), Touch::kBegan, kAt);
    // These readings are filled in but not flagged as reported, so the first frame has to show the
    // defaults.
    touch.type = Touch::kIndirect;
    touch.majorRadius = 7;
    touch.majorRadiusTolerance = 2;
    touch.force = 0.5f;
    touch.maximumPossibleForce = 6;
    SendEvent(m_Input, {touch});
    Touch plain = OnlyTouchOfNextFrame();
    EXPECT_EQ(Touch::kDirect, plain.type);
    EXPECT_EQ(0, plain.radius);
    EXPECT_EQ(1.0f, plain.pressure);
    EXPECT_EQ(1.0f, plain.maximumPossiblePressure);

    touch.phase = Touch::kMoved;
    // The same values now count because their flags are set; the moved event updates the finger
    // that is already tracked.
    touch.reported = kAppTouchReportsType | kAppTouchReportsRadius | kAppTouchForceCapable;
    SendEvent(m_Input, {touch});
    const Touch measured = OnlyTouchOfNextFrame();
    EXPECT_EQ(Touch::kIndirect, measured.type);
    EXPECT_EQ(7, measured.radius);
    EXPECT_EQ(2, measured.radiusVariance);
    EXPECT_EQ(0.5f, measured.pressure);
    EXPECT_EQ(6, measured.maximumPossiblePressure);
    // An indirect touch is listed but is not an active finger.
    EXPECT_EQ(0u, m_Input.GetActiveTouchCount());

    // A stylus always reports its force.
    touch.type = Touch::kStylus;
    // The force flag is left out on purpose: the stylus type alone must be enough for the force to
    // be taken.
    touch.reported = kAppTouchReportsType;
    touch.force = 2;
    SendEvent(m_Input, {touch});
    EXPECT_EQ(2, OnlyTouchOfNextFrame().pressure);
}

TEST_F(TouchInputTest, ActiveTouchesLeaveOutFingersReportedAsEnded)
{
    SendEvent(m_Input, {MakeTouch(Finger(0), Touch::kBegan, kAt), MakeTouch(Finger(1), Touch::kBegan, kAt)});
    m_Input.UpdateFrameTouches();
    EXPECT_EQ(2u, m_Input.GetActiveTouchCount());
    // Finger(0) has to be named as still present; otherwise it would be canceled as stale and no
    // active touch would remain.
    SendEvent(m_Input, {MakeTouch(Finger(1), Touch::kEnded, kAt)}, {Finger(0), Finger(1)});
    m_Input.UpdateFrameTouches();
    // The ended finger stays in the list for the frame that reports it, so the two counts differ.
    EXPECT_EQ(2u, m_Input.GetTouchCount());
    EXPECT_EQ(1u, m_Input.GetActiveTouchCount());
    Touch touch;
    // Index 2 equals the touch count, the first index out of range.
    EXPECT_FALSE(m_Input.GetTouch(2, touch));
}

TEST_F(TouchInputTest, WithoutTouchesNothingIsListedAndTheTouchFrameStillAdvances)
{
    EXPECT_EQ(1u, m_Input.GetTouchFrame());
    m_Input.UpdateFrameTouches();
    m_Input.UpdateFrameTouches();
    EXPECT_EQ(0u, m_Input.GetTouchCount());
    EXPECT_EQ(0u, m_Input.GetActiveTouchCount());
    // Two steps from frame 1 lead to 3, although both return early because no slot is in use.
    EXPECT_EQ(3u, m_Input.GetTouchFrame());
}

TEST_F(TouchInputTest, ShutdownForgetsTheFingersAndTheAcceleration)
{
    SendEvent(m_Input, {MakeTouch(Finger(0), Touch::kBegan, kAt)});
    m_Input.UpdateFrameTouches();
    m_Input.SetAcceleration(0.5f, -1, 0.25f);
    // Confirms that the reading was stored, so the zero after the shutdown is not just the initial
    // value.
    EXPECT_EQ(Vector3f(0.5f, -1, 0.25f), m_Input.GetAcceleration());

    m_Input.Shutdown();
    EXPECT_EQ(0u, m_Input.GetTouchCount());
    EXPECT_EQ(Vector3f(0, 0, 0), m_Input.GetAcceleration());
    // The next finger starts in slot 0 again.
    SendEvent(m_Input, {MakeTouch(Finger(5), Touch::kBegan, kAt)});
    // Had the shutdown kept Finger(0) in slot 0, this finger would have landed in slot 1.
    EXPECT_EQ(0, OnlyTouchOfNextFrame().fingerId);
}
} // namespace
