/*
 * Runs the mouse emulation on real touch tracking, a real input manager and a GUI event queue,
 * with one simulated frame per call of the fixture's `Frame`. The objects last for a whole test,
 * so a second call starts from the fingers, buttons and mouse position the first one left behind.
 * Results are read in two places: keys and position from the input manager, events from the value
 * `Frame` returns. The test screen is 960 pixels high and has two pixels per point.
 */
#include "Runtime/Player/Input/MouseEmulation.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Services/GUIEventManager.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Input/TouchInput.h"
#include "Runtime/Player/Input/TouchTestSupport.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Testing/ObjectModelEnvironment.h"

using namespace touchtest;

namespace
{
// The other buttons follow directly: the tests read kLeftButton + 1 and kLeftButton + 2 as the
// second and third.
constexpr int32_t kLeftButton = kMouseButtonKeyCode;

class MouseEmulationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Input = CreateObject<InputManager>(kMemBaseObject);
        m_Touches.Init();
    }
    void TearDown() override { Object::DestroySingle(m_Input); }

    // Ends the previous frame, delivers the event, builds the frame's touches and runs the
    // emulation; the queued events.
    std::vector<InputEvent> Frame(const std::vector<AppTouch>& changed, const std::vector<const void*>& eventTouches)
    {
        // Comes first, not last, so that the key-down and key-up results of this frame can still
        // be read after the helper returns.
        m_Input->InputEndFrame();
        // An event with an empty touch list would cancel the held fingers as stale, so a frame
        // without changes sends no event.
        if (!changed.empty())
            SendEvent(m_Touches, changed, eventTouches);
        m_Touches.UpdateFrameTouches();
        m_Emulation.Emulate(m_Touches, MouseEmulationTargets{*m_Input, m_Events, kScreenSize.y}, 0);
        std::vector<InputEvent> events;
        InputEvent event;
        // Emptying the queue keeps this frame's events out of the next call's result.
        while (m_Events.PopEvent(event))
            events.push_back(event);
        return events;
    }
    // Presents the changed touches as the whole event, so a held finger left out of `changed` is
    // canceled as stale. While other fingers stay down, use the overload that lists them.
    std::vector<InputEvent> Frame(const std::vector<AppTouch>& changed)
    {
        std::vector<const void*> eventTouches;
        for (const AppTouch& touch : changed)
            eventTouches.push_back(touch.touch);
        return Frame(changed, eventTouches);
    }

    // Declared first, so it is built before the other members and destroyed after them, and it is
    // in place when SetUp creates the input manager.
    ObjectModelEnvironment m_Environment{&RegisterPlayerManagerClasses};
    InputManager* m_Input = nullptr;
    GUIEventManager m_Events;
    TouchInput m_Touches;
    MouseEmulation m_Emulation;
};

// (20, 40) points on the main view are (40, 880) pixels from the bottom left, (40, 80) from the
// top left.
const Vector2f kPoint(20, 40);

TEST_F(MouseEmulationTest, TheFirstFingerMovesThenPressesTheLeftButton)
{
    const std::vector<InputEvent> events = Frame({MakeTouch(Finger(0), Touch::kBegan, kPoint, kPoint, 1.0, 2)});

    EXPECT_TRUE(m_Input->GetKeyDown(kLeftButton));
    EXPECT_FALSE(m_Input->GetKey(kLeftButton + 1));
    EXPECT_EQ(Vector2f(40, 880), m_Input->GetMousePosition());
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(kMouseEventMove, events[0].type);
    EXPECT_EQ(0, events[0].button);
    EXPECT_EQ(kMouseEventDown, events[1].type);
    EXPECT_EQ(0, events[1].button);
    for (const InputEvent& event : events)
    {
        EXPECT_EQ(40, event.mousePosition[0]);
        EXPECT_EQ(80, event.mousePosition[1]);
        // The last mouse position starts at (0, 0), so the first delta is the whole position. Its
        // y stays in bottom-left pixels (880), while the event's position is flipped: 960 - 880 =
        // 80.
        EXPECT_EQ(40, event.delta[0]);
        EXPECT_EQ(880, event.delta[1]);
        EXPECT_EQ(1.0f, event.pressure);
        EXPECT_EQ(2, event.clickCount);
        EXPECT_EQ(0, event.displayIndex);
    }
}

TEST_F(MouseEmulationTest, LiftingTheFingerReleasesTheButtonTwiceTheSecondTimeFarAway)
{
    Frame({MakeTouch(Finger(0), Touch::kBegan, kPoint)});
    // The ended finger is still in this frame's list but no longer counts as active.
    const std::vector<InputEvent> events = Frame({MakeTouch(Finger(0), Touch::kEnded, kPoint)});

    EXPECT_FALSE(m_Input->GetKey(kLeftButton));
    EXPECT_TRUE(m_Input->GetKeyUp(kLeftButton));
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(kMouseEventUp, events[0].type);
    EXPECT_EQ(0, events[0].button);
    EXPECT_EQ(40, events[0].mousePosition[0]);
    EXPECT_EQ(1, events[0].clickCount);
    EXPECT_EQ(kMouseEventUp, events[1].type);
    EXPECT_EQ(std::numeric_limits<float>::max(), events[1].mousePosition[0]);
    EXPECT_EQ(std::numeric_limits<float>::max(), events[1].mousePosition[1]);
}

TEST_F(MouseEmulationTest, TwoHeldFingersMovingDragTheSecondButton)
{
    Frame({MakeTouch(Finger(0), Touch::kBegan, kPoint), MakeTouch(Finger(1), Touch::kBegan, kPoint)});
    const Vector2f moved(30, 40);
    const std::vector<InputEvent> events = Frame(
        {MakeTouch(Finger(0), Touch::kMoved, moved, kPoint), MakeTouch(Finger(1), Touch::kMoved, moved, kPoint)});

    // The same two fingers stay down, so no down or up event joins the drag.
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(kMouseEventDrag, events[0].type);
    EXPECT_EQ(1, events[0].button);
    // Both fingers move 10 points to the right, so their mean does too: 20 pixels.
    EXPECT_EQ(20, events[0].delta[0]);
    EXPECT_EQ(0, events[0].delta[1]);
}

TEST_F(MouseEmulationTest, OneHeldFingerMovingDragsTheFirstButtonAtTheFingersMean)
{
    Frame({MakeTouch(Finger(0), Touch::kBegan, kPoint)});
    const std::vector<InputEvent> events = Frame({MakeTouch(Finger(0), Touch::kMoved, Vector2f(30, 40), kPoint)});
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(kMouseEventDrag, events[0].type);
    EXPECT_EQ(0, events[0].button);
    EXPECT_EQ(60, events[0].mousePosition[0]);
}

TEST_F(MouseEmulationTest, AThirdFingerSetsTheThirdButtonWithoutAnEvent)
{
    Frame({MakeTouch(Finger(0), Touch::kBegan, kPoint), MakeTouch(Finger(1), Touch::kBegan, kPoint)});
    // The two held fingers must be named in the event, or they would be canceled as stale. The
    // third lands on the same point, so the mean stays put and no drag is expected.
    const std::vector<InputEvent> events =
        Frame({MakeTouch(Finger(2), Touch::kBegan, kPoint)}, {Finger(0), Finger(1), Finger(2)});

    EXPECT_TRUE(m_Input->GetKey(kLeftButton + 2));
    EXPECT_TRUE(events.empty());
}

TEST_F(MouseEmulationTest, WithTheSwitchOffPositionAndEventsStillComeButNoButtonKeys)
{
    m_Input->SetSimulateMouseWithTouches(false);
    const std::vector<InputEvent> events = Frame({MakeTouch(Finger(0), Touch::kBegan, kPoint)});

    EXPECT_FALSE(m_Input->GetKey(kLeftButton));
    EXPECT_EQ(Vector2f(40, 880), m_Input->GetMousePosition());
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(kMouseEventDown, events[1].type);
}

TEST_F(MouseEmulationTest, IndirectTouchesNeitherPressNorMoveTheMouse)
{
    AppTouch indirect = MakeTouch(Finger(0), Touch::kBegan, kPoint);
    indirect.type = Touch::kIndirect;
    // Without this flag the tracker ignores `type`, and the touch would count as a direct, active
    // finger.
    indirect.reported = kAppTouchReportsType;
    const std::vector<InputEvent> events = Frame({indirect});

    EXPECT_FALSE(m_Input->GetKey(kLeftButton));
    EXPECT_EQ(Vector2f(0, 0), m_Input->GetMousePosition());
    EXPECT_TRUE(events.empty());
}
} // namespace
