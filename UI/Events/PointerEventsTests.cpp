// Touches and the mouse through the standalone module on an overlay canvas: presses, clicks,
// double clicks, drags and drops, enter and exit, navigation moves with their repeat, and the
// touch path taking the frame from the mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Canvas/CanvasGroup.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Image.h"
#include "UI/Testing/InputTestFixture.h"

namespace KolviEngine::UI {

// The reflection blocks of the three recorders and the fixture's constructor all take the
// assembly's name from here, so the recorders belong to the assembly the fixture is given.
constexpr const char* kPointerTestAssembly = "PointerEventsTests.dll";

// Writes each event it receives as "<event> <object>".
class EventRecorder : public UserBehaviour,
                      public IPointerEnterHandler,
                      public IPointerExitHandler,
                      public IPointerDownHandler,
                      public IPointerUpHandler,
                      public IPointerClickHandler
{
    KV_CLASS(EventRecorder, UserBehaviour)
public:
    void OnPointerEnter(PointerEventData*) override { Write("enter"); }
    void OnPointerExit(PointerEventData*) override { Write("exit"); }
    void OnPointerDown(PointerEventData*) override { Write("down"); }
    void OnPointerUp(PointerEventData*) override { Write("up"); }
    void OnPointerClick(PointerEventData* data) override
    {
        Write("click");
        clickCounts.push_back(data->clickCount);
    }
    // Not owned, and null means the events are dropped. A test that points it at a vector of its
    // own sets it back to null before that vector goes, because the recorder lives on in the
    // scene.
    std::vector<std::string>* log = nullptr;
    // Filled even when there is no log: one entry for each click, holding the count the event
    // carried at that moment.
    std::vector<int32_t> clickCounts;

protected:
    // Reads the object's name when the event arrives, so several recorders can share one log and
    // their lines still show who received what, in the order of arrival.
    void Write(const char* what)
    {
        if (log)
            log->push_back(std::string(what) + " " + get_gameObject()->get_name()->ToUtf8());
    }
};
// The block repeats the interfaces of the C++ base list for the reflection. An interface added to
// the class needs its line here too.
KV_REFLECT(EventRecorder, "Tests", "EventRecorder", kPointerTestAssembly)
{
    b.Implements<IPointerEnterHandler>();
    b.Implements<IPointerExitHandler>();
    b.Implements<IPointerDownHandler>();
    b.Implements<IPointerUpHandler>();
    b.Implements<IPointerClickHandler>();
}

// Writes the drag events it receives.
class DragRecorder final : public EventRecorder,
                           public IInitializePotentialDragHandler,
                           public IBeginDragHandler,
                           public IDragHandler,
                           public IEndDragHandler,
                           public IDropHandler
{
    KV_CLASS(DragRecorder, EventRecorder)
public:
    void OnInitializePotentialDrag(PointerEventData*) override { Write("potential"); }
    void OnBeginDrag(PointerEventData*) override { Write("begin"); }
    void OnDrag(PointerEventData*) override { Write("drag"); }
    void OnEndDrag(PointerEventData*) override { Write("end"); }
    void OnDrop(PointerEventData*) override { Write("drop"); }
};
// Names the drag interfaces alone: the pointer ones come with EventRecorder's block. The drag test
// relies on both, as it expects "enter A" and "down A" from this class.
KV_REFLECT(DragRecorder, "Tests", "DragRecorder", kPointerTestAssembly)
{
    b.Implements<IInitializePotentialDragHandler>();
    b.Implements<IBeginDragHandler>();
    b.Implements<IDragHandler>();
    b.Implements<IEndDragHandler>();
    b.Implements<IDropHandler>();
}

// Writes each move it is sent, with the frame's time.
class MoveRecorder final : public UserBehaviour, public IMoveHandler
{
    KV_CLASS(MoveRecorder, UserBehaviour)
public:
    // Stamps the move with the fake clock, which RunFrame advances before the modules run: the
    // first move after a clock of 10 and a frame of 0.03 s is stamped 10.03.
    void OnMove(AxisEventData* data) override { moves.push_back({Testing::FakeInput().unscaledTime, data->moveDir}); }
    std::vector<std::pair<float, MoveDirection>> moves;
};
KV_REFLECT(MoveRecorder, "Tests", "MoveRecorder", kPointerTestAssembly)
{
    b.Implements<IMoveHandler>();
}

namespace {

// The phases go to the fake input as plain numbers. They are not consecutive: 2 is a phase these
// tests do not use.
constexpr int32_t kBegan = 0;
constexpr int32_t kMoved = 1;
constexpr int32_t kEnded = 3;

// Sets up one button with a click counter and an event recorder. A test queues input in the fake
// input, runs a frame so that the current module turns it into events, then compares the whole
// log, so an event too many fails as well as a missing one. Touches and mouse presses count for
// one frame and are queued again for each; the mouse position stays.
class PointerEventsTest : public Testing::InputTest
{
protected:
    PointerEventsTest() : InputTest(kPointerTestAssembly)
    {
        m_ButtonImage = NewGraphic<Image>("button", m_Canvas);
        // Covers x 100 to 300 and y 100 to 200, which puts the middle at the 200, 150 that
        // Centre() returns. The tests choose their other points and rectangles around this one.
        Place(m_ButtonImage->get_gameObject().Get(), 100, 100, 200, 100);
        m_Button = m_ButtonImage->get_gameObject()->AddComponent<Button>();
        m_Button->get_onClick()->AddListener(EngineAction<>::FromLambda([this] { ++m_Clicks; }));
        m_Recorder = m_ButtonImage->get_gameObject()->AddComponent<EventRecorder>();
        m_Recorder->log = &m_Log;
        RunFrame(); // the module becomes current, the canvas numbers the depths
    }
    // The log is a member of this class and goes before the base fixture's destructor runs.
    // Clearing the pointer first keeps an event sent during that teardown from writing into a dead
    // vector.
    ~PointerEventsTest() override { m_Recorder->log = nullptr; }
    Vector2 Centre() { return ScreenPoint(200, 150); }
    // Queues one touch for the next frame. A finger held over several frames needs a call before
    // each of them with the same finger number.
    void Touch(const Vector2& point, int32_t phase, int32_t finger = 0)
    {
        Testing::FakeInput().AddTouch(point.x, point.y, phase, finger);
    }

    sr::Ref<Image> m_ButtonImage;
    sr::Ref<Button> m_Button;
    sr::Ref<EventRecorder> m_Recorder;
    std::vector<std::string> m_Log;
    int m_Clicks = 0;
};

TEST_F(PointerEventsTest, ATouchOnAButtonClicksItOnceWithDownUpClickThenExit)
{
    Touch(Centre(), kBegan);
    RunFrame();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"enter button", "down button"}));
    EXPECT_EQ(m_Clicks, 0);
    Touch(Centre(), kEnded);
    RunFrame();
    // The exit comes with the release: a lifted finger is over nothing, unlike a mouse, which
    // stays where it is.
    EXPECT_EQ(m_Log, (std::vector<std::string>{"enter button", "down button", "up button", "click button",
                                               "exit button"}));
    EXPECT_EQ(m_Clicks, 1);
    RunFrames(2);
    EXPECT_EQ(m_Clicks, 1) << "nothing more without touches";
}

// A module that is current stays current until another asks to be; the touch module asks when a
// touch is there, and takes over from the next frame.
TEST_F(PointerEventsTest, TheTouchModuleTakesOverWithATouchAndIgnoresTheMouse)
{
    // With the standalone module out of the way, the touch module is the one left to become
    // current.
    m_Module->set_enabled(false);
    const sr::Ref<TouchInputModule> touch = m_System->get_gameObject()->AddComponent<TouchInputModule>();
    EXPECT_TRUE(touch->IsModuleSupported());
    EXPECT_FALSE(touch->ShouldActivateModule()) << "no touches";
    // Far from the button, so this touch activates the module without writing to the log.
    Touch(ScreenPoint(900, 700), kBegan);
    RunFrame();
    ASSERT_EQ(m_System->get_currentInputModule().Get(), touch.Get());
    Testing::FakeInput().mousePosition = Centre();
    // A full click over the button within one frame. No touch is queued for it, yet the touch
    // module stays current and leaves the mouse alone.
    Testing::FakeInput().mouseDown = Testing::FakeInput().mouseUp = {0};
    RunFrame();
    EXPECT_EQ(m_Clicks, 0) << "the mouse drives nothing";
    // Finger 0 began at 900, 700 and was never ended, so the tap comes from another finger and
    // starts with a record of its own.
    Touch(Centre(), kEnded, 1);
    RunFrame();
    EXPECT_EQ(m_Clicks, 1);
    EXPECT_EQ(m_Log, (std::vector<std::string>{"enter button", "down button", "up button", "click button",
                                               "exit button"}));
}

TEST_F(PointerEventsTest, ATapInOneFrameRunsThePressThenTheRelease)
{
    // No began phase is ever sent. A finger without a record counts as pressed in the frame it is
    // first seen, so press and release both run and the log equals that of a two-frame touch.
    Touch(Centre(), kEnded); // first seen and ended at once
    RunFrame();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"enter button", "down button", "up button", "click button",
                                               "exit button"}));
    EXPECT_EQ(m_Clicks, 1);
}

TEST_F(PointerEventsTest, AReleaseOutsideTheButtonDoesNotClick)
{
    Touch(Centre(), kBegan);
    RunFrame();
    // Leaves the button while the finger is still down. The exit is written in this frame and the
    // up in the next, hence "exit" before "up" here, the reverse of a release on the button. The
    // up still goes to the object that was pressed; the click needs the release to be over it as
    // well.
    Touch(ScreenPoint(600, 500), kMoved);
    RunFrame();
    Touch(ScreenPoint(600, 500), kEnded);
    RunFrame();
    EXPECT_EQ(m_Clicks, 0);
    EXPECT_EQ(m_Log, (std::vector<std::string>{"enter button", "down button", "exit button", "up button"}));
}

TEST_F(PointerEventsTest, AGroupThatForbidsInteractionStopsTheClickAndShowsTheDisabledTint)
{
    GameObject* object = m_ButtonImage->get_gameObject().Get();
    object->AddComponent<CanvasGroup>();
    EngineOf<::CanvasGroup>(object->GetComponent<CanvasGroup>().Get()).SetInteractable(false);
    // The flag was set on the engine's group directly, so the test passes the notification on by
    // hand. It has to follow the change, since the button looks at its groups when it is told.
    m_Button->OnCanvasGroupChanged();
    EXPECT_FALSE(m_Button->IsInteractable());
    Touch(Centre(), kEnded);
    // The tap is handled in the first of these frames. The tint is read after the last, which
    // leaves time for a colour change that takes several frames.
    RunFrames(6);
    EXPECT_EQ(m_Clicks, 0);
    const Color tint = m_ButtonImage->GetCanvasRenderer()->GetColor();
    EXPECT_NEAR(tint.r, 200.0f / 255.0f, 1e-5f);
    EXPECT_NEAR(tint.a, 128.0f / 255.0f, 1e-5f);
}

TEST_F(PointerEventsTest, ARaycastTargetOnTopHidesTheButton)
{
    // Created after the button under the same canvas, so it is drawn later and lies on top. Its
    // 500 by 400 rectangle contains the touched point 200, 150.
    const sr::Ref<Image> cover = NewGraphic<Image>("cover", m_Canvas);
    Place(cover->get_gameObject().Get(), 0, 0, 500, 400);
    // Gives the cover its depth. Without this frame it would not be hit and the button would still
    // receive the tap.
    RunFrame();
    Touch(Centre(), kEnded);
    RunFrame();
    EXPECT_EQ(m_Clicks, 0);
    EXPECT_EQ(m_Log, std::vector<std::string>{});

    cover->set_raycastTarget(false);
    Touch(Centre(), kEnded);
    RunFrame();
    EXPECT_EQ(m_Clicks, 1) << "a graphic that takes no raycasts hides nothing";
}

TEST_F(PointerEventsTest, AGraphicTheCanvasHasNotDrawnYetIsNotHit)
{
    const sr::Ref<Image> late = NewGraphic<Image>("late", m_Canvas);
    Place(late->get_gameObject().Get(), 600, 100, 100, 100);
    const sr::Ref<EventRecorder> recorder = late->get_gameObject()->AddComponent<EventRecorder>();
    recorder->log = &m_Log;
    EXPECT_EQ(late->GetDepth(), -1);
    Touch(ScreenPoint(650, 150), kBegan);
    m_Frames.RunFrame(kFrameSeconds); // the behaviours' part of the frame only
    EXPECT_EQ(m_Log, std::vector<std::string>{});
    // The fixture's destructor clears the log of its own recorder and not of this one.
    recorder->log = nullptr;
}

// A touch's record goes with its release, so the count of presses on one object is the mouse's.
TEST_F(PointerEventsTest, PressesCloserThanThreeTenthsOfASecondCountAsADoubleClick)
{
    Testing::FakeInput().mousePosition = Centre();
    struct Case
    {
        float gapSeconds;
        int32_t secondCount;
    };
    // The two gaps lie on either side of 0.3 s: 0.25 s makes the second click number 2, while 0.35
    // s starts again at 1.
    for (const Case c : {Case{0.25f, 2}, Case{0.35f, 1}})
    {
        m_Recorder->clickCounts.clear();
        RunFrames(30); // apart from the case before
        for (int press = 0; press < 2; ++press)
        {
            // The frame below adds kFrameSeconds itself, so the clock is moved by that much less.
            // The two clicks are then exactly the gap apart: 0.25 - frame + frame = 0.25.
            if (press == 1)
                Testing::FakeInput().unscaledTime += c.gapSeconds - kFrameSeconds;
            Testing::FakeInput().mouseDown = {0};
            Testing::FakeInput().mouseUp = {0};
            RunFrame();
        }
        EXPECT_EQ(m_Recorder->clickCounts, (std::vector<int32_t>{1, c.secondCount})) << c.gapSeconds;
    }
}

TEST_F(PointerEventsTest, DraggingFromOneObjectOntoAnotherDropsThereAndDoesNotClick)
{
    const sr::Ref<Image> a = NewGraphic<Image>("A", m_Canvas);
    Place(a->get_gameObject().Get(), 400, 100, 100, 100);
    const sr::Ref<DragRecorder> dragA = a->get_gameObject()->AddComponent<DragRecorder>();
    const sr::Ref<Image> bImage = NewGraphic<Image>("B", m_Canvas);
    Place(bImage->get_gameObject().Get(), 600, 100, 100, 100);
    const sr::Ref<DragRecorder> dropB = bImage->get_gameObject()->AddComponent<DragRecorder>();
    std::vector<std::string> log;
    // One log for both objects, because the order between A's and B's events is what the test
    // checks.
    dragA->log = dropB->log = &log;
    RunFrame();

    Touch(ScreenPoint(450, 150), kBegan);
    RunFrame();
    // 100 pixels from the press, well over the threshold of 5, so the drag begins in this frame.
    // The point lies in the gap between A, which ends at 500, and B, which starts at 600.
    Touch(ScreenPoint(550, 150), kMoved);
    RunFrame();
    Touch(ScreenPoint(650, 150), kMoved);
    RunFrame();
    // Once a drag is running, the release gives the object underneath a drop where a press without
    // a drag would give a click. The dragged object hears its up before the drop and its end after
    // it.
    Touch(ScreenPoint(650, 150), kEnded);
    RunFrame();
    // Between A and B the pointer is over nothing: it leaves A before the drag begins.
    EXPECT_EQ(log, (std::vector<std::string>{"enter A", "down A", "potential A", "exit A", "begin A", "drag A",
                                             "enter B", "drag A", "up A", "drop B", "end A", "exit B"}));
    dragA->log = dropB->log = nullptr;
}

TEST_F(PointerEventsTest, ADragStartsAtExactlyTheThresholdAndNotBefore)
{
    EXPECT_EQ(m_System->get_pixelDragThreshold(), 5);
    struct Case
    {
        float moved;
        bool starts;
    };
    // From 10 to 15 is a distance of exactly 5 and starts the drag, so the comparison includes the
    // threshold; 4.9 falls short.
    for (const Case c : {Case{5.0f, true}, Case{4.9f, false}})
    {
        EXPECT_EQ(PointerInputModule::ShouldStartDrag(Vector2(10, 10), Vector2(10 + c.moved, 10), 5.0f, true), c.starts)
            << c.moved;
        EXPECT_TRUE(PointerInputModule::ShouldStartDrag(Vector2(10, 10), Vector2(10 + c.moved, 10), 5.0f, false))
            << "without the threshold every move starts it";
    }
}

TEST_F(PointerEventsTest, TheMoveDirectionIsTheLargerAxisOutsideTheDeadZone)
{
    struct Case
    {
        float x, y;
        MoveDirection direction;
    };
    // On a tie the vertical axis wins: 0.5, 0.5 is Up. That vector is about 0.71 long, while 0.4,
    // 0.4 is about 0.57 long and stays inside the dead zone. The other cases take the larger axis
    // and its sign.
    for (const Case c : {Case{0.5f, 0.5f, MoveDirection::Up}, Case{0.4f, 0.4f, MoveDirection::None},
                         Case{-0.7f, 0.2f, MoveDirection::Left}, Case{0.1f, -0.9f, MoveDirection::Down},
                         Case{0.9f, 0.1f, MoveDirection::Right}})
        EXPECT_EQ(BaseInputModule::DetermineMoveDirection(c.x, c.y), c.direction) << c.x << ", " << c.y;
}

TEST_F(PointerEventsTest, MovingToASiblingExitsAndEntersOnlyBelowTheirCommonParent)
{
    GameObject* parent = NewRectObject("P", m_Canvas);
    Place(parent, 400, 100, 400, 200);
    const sr::Ref<EventRecorder> p = parent->AddComponent<EventRecorder>();
    // The children are placed relative to P, so C1 covers x 400 to 500 on the screen and C2 covers
    // 600 to 700. The touch at 450 is in the first and the move to 650 in the second.
    const sr::Ref<Image> c1 = NewGraphic<Image>("C1", parent);
    Place(c1->get_gameObject().Get(), 0, 0, 100, 100);
    const sr::Ref<Image> c2 = NewGraphic<Image>("C2", parent);
    Place(c2->get_gameObject().Get(), 200, 0, 100, 100);
    const sr::Ref<EventRecorder> r1 = c1->get_gameObject()->AddComponent<EventRecorder>();
    const sr::Ref<EventRecorder> r2 = c2->get_gameObject()->AddComponent<EventRecorder>();
    std::vector<std::string> log;
    p->log = r1->log = r2->log = &log;
    RunFrame();

    Touch(ScreenPoint(450, 150), kBegan);
    RunFrame();
    // Drops the enters and downs of the first touch. What remains is the move alone, and an "exit
    // P" or "enter P" in it would mean the walk up the hierarchy went past the common parent.
    log.clear();
    Touch(ScreenPoint(650, 150), kMoved);
    RunFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"exit C1", "enter C2"}));
    p->log = r1->log = r2->log = nullptr;
}

TEST_F(PointerEventsTest, WithTouchesTheMouseIsNotSampled)
{
    Testing::FakeInput().mousePosition = Centre();
    Testing::FakeInput().mouseDown = {0};
    Touch(ScreenPoint(900, 700), kBegan);
    RunFrame();
    EXPECT_EQ(m_Log, std::vector<std::string>{}) << "the mouse press on the button was not processed";

    // The earlier press was consumed by the frame with the touch, so it is queued again. The
    // position set at the start still holds.
    Testing::FakeInput().mouseDown = {0};
    Testing::FakeInput().mouseHeld = {0};
    RunFrame();
    // The mouse path handles the press before the move, so "down" precedes "enter"; the touch path
    // has them the other way round.
    EXPECT_EQ(m_Log, (std::vector<std::string>{"down button", "enter button"})) << "without touches it is";
}

TEST_F(PointerEventsTest, KeysMoveTheSelectionToTheNeighbourAndSubmitClicksIt)
{
    const sr::Ref<Image> otherImage = NewGraphic<Image>("other", m_Canvas);
    Place(otherImage->get_gameObject().Get(), 500, 100, 200, 100);
    const sr::Ref<Button> other = otherImage->get_gameObject()->AddComponent<Button>();
    int otherClicks = 0;
    other->get_onClick()->AddListener(EngineAction<>::FromLambda([&otherClicks] { ++otherClicks; }));
    // Moves and submits go to the selected object, so without a selection the keys would have
    // nothing to act on.
    m_System->SetSelectedGameObject(m_ButtonImage->get_gameObject());

    Testing::FakeInput().axes["Horizontal"] = 1;
    Testing::FakeInput().buttonsDown = {"Horizontal"};
    RunFrame();
    EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), otherImage->get_gameObject().Get());
    // With the axis back at rest, the submit frame cannot move the selection away from the other
    // button first.
    Testing::FakeInput().axes.clear();
    Testing::FakeInput().buttonsDown = {"Submit"};
    RunFrame();
    EXPECT_EQ(otherClicks, 1);
    EXPECT_EQ(m_Clicks, 0);

    m_System->set_sendNavigationEvents(false);
    Testing::FakeInput().buttonsDown = {"Submit"};
    RunFrame();
    EXPECT_EQ(otherClicks, 1) << "no submit without navigation events";
}

TEST_F(PointerEventsTest, AHeldDirectionMovesAtOnceAfterTheDelayAndThenAtTheRepeatRate)
{
    // Sits beside the button on the selected object. The test adds no second button for the
    // selection to go to, so the moves keep arriving here.
    const sr::Ref<MoveRecorder> moves = m_ButtonImage->get_gameObject()->AddComponent<MoveRecorder>();
    m_System->SetSelectedGameObject(m_ButtonImage->get_gameObject());
    Testing::FakeInput().unscaledTime = 10;
    const auto times = [&moves] {
        std::vector<float> at;
        for (const auto& [time, direction] : moves->moves)
            at.push_back(time - 10);
        return at;
    };

    // Frames of 0.03 s keep every due time away from a frame's time.
    constexpr float frame = 0.03f;
    Testing::FakeInput().axes["Horizontal"] = 1;
    Testing::FakeInput().buttonsDown = {"Horizontal"};
    RunFrame(frame);
    // With the frame before, this makes 31 frames or 0.93 s, enough for the moves at 0.03, 0.54,
    // 0.66 and 0.78. The due times are 0.53, 0.64 and 0.76, and each move falls on the first
    // multiple of 0.03 after its own.
    for (int i = 0; i < 30; ++i)
    {
        Testing::FakeInput().axes["Horizontal"] = 1;
        RunFrame(frame);
    }
    ASSERT_GE(moves->moves.size(), 4u);
    const std::vector<float> held = times();
    EXPECT_NEAR(held[0], 0.03f, 1e-4f);
    EXPECT_NEAR(held[1], 0.54f, 1e-4f) << "the first frame more than 0.5 s later";
    EXPECT_NEAR(held[2], 0.66f, 1e-4f) << "then more than 0.1 s after each";
    EXPECT_NEAR(held[3], 0.78f, 1e-4f);
    EXPECT_EQ(moves->moves[0].second, MoveDirection::Right);

    moves->moves.clear();
    Testing::FakeInput().axes["Horizontal"] = 0;
    RunFrame(frame); // released: the count restarts
    Testing::FakeInput().axes["Horizontal"] = 1;
    Testing::FakeInput().buttonsDown = {"Horizontal"};
    RunFrame(frame);
    for (int i = 0; i < 40; ++i)
    {
        // The axis flips without a new button press, so the reversed move is not sent at once and
        // has to wait for the repeat time.
        Testing::FakeInput().axes["Horizontal"] = -1;
        RunFrame(frame);
    }
    ASSERT_GE(moves->moves.size(), 3u);
    EXPECT_EQ(moves->moves[1].second, MoveDirection::Left);
    EXPECT_NEAR(moves->moves[1].first - moves->moves[0].first, 0.12f, 1e-3f) << "reversed: after 0.1 s";
    // The first move to the left starts a new run in its direction, so the long delay applies
    // again: 17 frames of 0.03 s are the first to pass 0.5 s.
    EXPECT_NEAR(moves->moves[2].first - moves->moves[1].first, 0.51f, 1e-3f) << "the next after 0.5 s";
}

} // namespace
} // namespace KolviEngine::UI
