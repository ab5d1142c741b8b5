// The slider, the scroller and the repeat button in real OnGUI passes of the engine's GUI module,
// timed by a fake clock: thumb placement, jumps, drags, paging with its repeat timing, reversed
// ranges, arrow steps and the refusal outside a pass.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/Heap.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Core/Services/GUIEventManager.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/OnGUIDispatcher.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "ScriptAPI/IMGUI/GUIProbeTestSupport.h"
#include "ScriptAPI/IMGUI/EventTypes.h"
#include "ScriptAPI/IMGUI/GUILayoutUtility.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"

namespace SliderTestTypes {

using GUIProbeTesting::g_OnGUI;
using GUIProbeTesting::GUIProbe;
// The fixture's constructor adds a GUIProbe component, so the test assembly it loads must be the
// probe's own.
constexpr const char* kSliderTestAssembly = GUIProbeTesting::kGUIProbeAssembly;

namespace {

using KolviEngine::GUI;
using KolviEngine::GUIStyle;
using KolviEngine::GUIUtility;
using KolviEngine::Rect;
using DrawCall = ScriptApiTesting::RecordedCall<&ICALL_GUIStyle_INTERNAL_CALL_Internal_Draw2>;

// Passed to Send for a drag; the other event types used here have named constants in KolviEngine.
constexpr int64_t kMouseDrag = 3;

// Nothing resets this between tests, so a test may rely only on differences in time, never on the
// absolute value.
sr::DateTime g_Now = sr::DateTime::FromTicks(638000000000000000);
// EngineClock takes a plain function pointer, which cannot carry captures, so the time has to sit
// at namespace scope.
sr::DateTime FakeNow() { return g_Now; }

// Each test puts a lambda into g_OnGUI and then sends events. The probe component runs the lambda
// in every pass, and the test checks m_Value, the hot control, or whatever the lambda recorded in
// locals.
class SliderTest : public ScriptApiTesting::EngineTest
{
protected:
    SliderTest() : EngineTest(&RegisterClasses, {kSliderTestAssembly})
    {
        // The module must be up before the probe and the styles are made below.
        InitializeIMGUIModule();
        GetGUIEventManager().Clear();
        GetOnGUIDispatcher().SetTargetSize(800, 600);
        KolviEngine::EngineClock::SetNowFunction(&FakeNow);
        sr::Autorelease(NewGameObject("probe")->AddComponent<GUIProbe>());
        m_Trough = sr::New<GUIStyle>();
        m_Thumb = sr::New<GUIStyle>();
        // The slider tests count on this width: a 110 wide trough less a 10 wide thumb leaves 100
        // pixels, so a range of 100 moves one pixel per unit.
        m_Thumb->set_fixedWidth(10);
        // This is static, so a scroller press left open by another test would otherwise still
        // count here.
        GUI::s_ScrollControlId = 0;
    }
    ~SliderTest() override
    {
        // The lambda may hold references to locals of a test body that has already returned, so it
        // goes before anything else could run a pass.
        g_OnGUI = nullptr;
        KolviEngine::EngineClock::SetNowFunction(nullptr);
        GetGUIEventManager().Clear();
        DestroyAllLiveObjects();
        // Finalizers of the destroyed objects run here, while the IMGUI module is still up.
        sr::RunPendingFinalizers();
        CleanupIMGUIModule();
    }
    // Static because its address goes to the base constructor, before this object exists.
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
    }
    // One event through the probe's OnGUI (after its layout pass), the pointer at (x, y).
    void Send(int64_t type, float x, float y = 30)
    {
        // The default y of 30 lies in the row from 20 to 40 where the controls sit, so tests need
        // to vary only x.
        InputEvent event(0);
        event.type = type;
        event.mousePosition[0] = x;
        event.mousePosition[1] = y;
        GetGUIEventManager().QueueEvent(event);
        // Both passes have run when this returns, so a test can read its results at once. A lambda
        // that records something therefore gains two entries per send, first the layout pass and
        // then the event.
        GetOnGUIDispatcher().ProcessQueuedEvents(GetGUIEventManager());
        GetGUIEventManager().Clear(); // an unused event would stay queued for the next send
    }
    void Repaint(float x, float y = 30) { Send(KolviEngine::kEventRepaint, x, y); }
    // Time moves only through this call, which lets tests stand exactly on a limit, such as 249
    // against 250 ms.
    static void Advance(double milliseconds) { g_Now = g_Now.AddMilliseconds(milliseconds); }
    // Read from the dispatcher's shared state, since tests ask between passes.
    int32_t HotControl() { return GetOnGUIDispatcher().GetSharedState().hotControl; }
    // A horizontal slider in (10, 20, 110, 20) over the probe's value.
    void RunSlider(float size, float start, float end)
    {
        // The range is captured by value because the lambda runs long after this function has
        // returned. A second call replaces the first slider but keeps m_Value.
        g_OnGUI = [this, size, start, end] {
            const Rect position(10, 20, 110, 20);
            // The id can only be taken inside a pass. The same hint in the same order gives the
            // same id in every pass, which is how a drag finds its state object again.
            m_Id = GUIUtility::GetControlID(GUI::s_SliderHash, KolviEngine::FocusType::Passive, position);
            // The slider does not store its value: the result must be fed back in, or the next
            // event would start from the old one.
            m_Value = GUI::Slider(position, m_Value, size, start, end, m_Trough.Get(), m_Thumb.Get(), true, m_Id);
        };
    }

    // The sliders receive raw pointers, so these two references keep the styles alive between
    // passes.
    sr::Ref<GUIStyle> m_Trough;
    sr::Ref<GUIStyle> m_Thumb;
    float m_Value = 0;
    // Id from the latest pass; 0 until the first pass has run.
    int32_t m_Id = 0;
};

TEST_F(SliderTest, AValuePlacesTheThumbAndAPressBesideItJumpsThenDragsWithinTheRange)
{
    // Thumb placement is plain geometry, so it can be asked for outside a pass and with a made-up
    // id.
    KolviEngine::SliderHandler handler(Rect(10, 20, 110, 20), 30, 0, 0, 100, m_Trough.Get(), m_Thumb.Get(), true, 1);
    EXPECT_EQ(handler.ThumbRect(), Rect(40, 20, 10, 20)) << "one value unit a pixel: +30 to +40";

    m_Value = 30;
    RunSlider(0, 0, 100);
    // With size 0 a press beside the thumb jumps: 85 is 75 pixels into the trough, less half the
    // thumb's 10, which gives 70.
    Send(KolviEngine::kEventMouseDown, 10 + 75);
    EXPECT_EQ(m_Value, 70.0f);
    EXPECT_EQ(HotControl(), m_Id);
    // A wrong id would not fail here but return a fresh object, whose isDragging is false, so the
    // next check also proves that the state belongs to m_Id.
    sr::Ref<KolviEngine::SliderState> state = GUIUtility::GetStateObject<KolviEngine::SliderState>(m_Id);
    EXPECT_TRUE(state->isDragging);
    EXPECT_EQ(state->dragStartValue, 70.0f);

    // Drags count from the press at 85, not from the last event: 70 + 20 is 90, and the next one,
    // 70 + 50, would be 120 and is clamped. That pointer, at 135, is already past the trough's end
    // at 120; the hot control keeps the drag going.
    Send(kMouseDrag, 10 + 75 + 20);
    EXPECT_EQ(m_Value, 90.0f);
    Send(kMouseDrag, 10 + 75 + 50);
    EXPECT_EQ(m_Value, 100.0f) << "clamped at the end less the size";
    Send(KolviEngine::kEventMouseUp, 10 + 75 + 50);
    EXPECT_EQ(HotControl(), 0);
    EXPECT_EQ(m_Value, 100.0f);

    // A key event changes nothing.
    Send(KolviEngine::kEventKeyDown, 20);
    EXPECT_EQ(m_Value, 100.0f);
}

TEST_F(SliderTest, AnEmptyRangeTakesNoHotControlAndDrawsNoThumb)
{
    // Start equals end, so there is no scale from values to pixels and no place to put a thumb.
    m_Value = 50;
    RunSlider(0, 50, 50);
    Send(KolviEngine::kEventMouseDown, 60);
    EXPECT_EQ(m_Value, 50.0f);
    EXPECT_EQ(HotControl(), 0);
    // The counter is a running total shared by all tests, so only differences mean anything.
    const int drawsBefore = DrawCall::calls;
    Repaint(60);
    EXPECT_EQ(DrawCall::calls - drawsBefore, 1) << "the trough only";

    // The same value with a real range is the counter-check: trough and thumb make two draws.
    RunSlider(0, 0, 100);
    const int drawsWithThumb = DrawCall::calls;
    Repaint(60);
    EXPECT_EQ(DrawCall::calls - drawsWithThumb, 2);
}

TEST_F(SliderTest, AThinThumbGetsAHitAreaTwelveWideAboutItsCentre)
{
    m_Thumb->set_fixedWidth(4);
    KolviEngine::SliderHandler handler(Rect(10, 20, 110, 20), 0, 0, 0, 100, m_Trough.Get(), m_Thumb.Get(), true, 1);
    const Rect thumb = handler.ThumbRect();
    const Rect hit = handler.ThumbHitRect();
    EXPECT_EQ(thumb.width, 4.0f);
    EXPECT_EQ(hit.width, 12.0f);
    // The 8 extra pixels are split evenly: a thumb from 10 to 14 is hit from 6 to 18.
    EXPECT_EQ(hit.x, thumb.x - 4);
    EXPECT_EQ(hit.height, 20.0f) << "tall enough already";
}

TEST_F(SliderTest, PagingStepsNineTenthsOfTheSizeAndRepeatsAfter250ThenEvery30MillisecondsUntilTheMouse)
{
    m_Value = 0;
    // A size other than 0 makes a press page instead of jump. It also widens the thumb to 10 + 10
    // = 20 pixels and lowers the largest value to 90.
    RunSlider(10, 0, 100);
    const float mouse = 10 + 75;
    // The thumb covers 10 to 30 and the press lands beyond it, so the value moves one page towards
    // the mouse: 0.9 * 10 = 9.
    Send(KolviEngine::kEventMouseDown, mouse);
    EXPECT_EQ(m_Value, 9.0f);
    // The repeat runs only while the slider holds the hot control, so the rest of the test is
    // meaningless without it.
    ASSERT_EQ(HotControl(), m_Id);

    Repaint(mouse);
    EXPECT_EQ(m_Value, 9.0f) << "no repeat before 250 ms";
    Advance(249);
    Repaint(mouse);
    EXPECT_EQ(m_Value, 9.0f);
    // Exactly 250 ms after the press: the limit itself already counts as due.
    Advance(1);
    Repaint(mouse);
    EXPECT_EQ(m_Value, 18.0f);
    Advance(29);
    Repaint(mouse);
    EXPECT_EQ(m_Value, 18.0f) << "the next step 30 ms later";
    Advance(1);
    Repaint(mouse);
    EXPECT_EQ(m_Value, 27.0f);

    // Held on: steps every 30 ms until the thumb covers the mouse, then the control lets go.
    for (int i = 0; i < 20 && HotControl() != 0; ++i)
    {
        // The loop goes 36, 45, 54, 63. At 54 the thumb ends at 84, just short of the mouse at 85,
        // so one more page is needed. The bound of 20 keeps a control that never lets go from
        // hanging the test.
        Advance(30);
        Repaint(mouse);
    }
    EXPECT_EQ(HotControl(), 0);
    EXPECT_EQ(m_Value, 63.0f) << "the thumb [73, 93) holds the mouse at 85";
}

TEST_F(SliderTest, AReversedRangePagesNegatively)
{
    m_Value = 90;
    RunSlider(10, 100, 0);
    // Value 90 with size 10 reaches up to 100, the start of this range, so the thumb touches the
    // left edge.
    KolviEngine::SliderHandler handler(Rect(10, 20, 110, 20), 90, 10, 100, 0, m_Trough.Get(), m_Thumb.Get(), true, 1);
    EXPECT_EQ(handler.ThumbRect(), Rect(10, 20, 20, 20)) << "the start value sits at the near end";
    // Right of the thumb is towards the end, which is the smaller value here, so the page of 9 is
    // subtracted.
    Send(KolviEngine::kEventMouseDown, 10 + 75);
    EXPECT_EQ(m_Value, 81.0f);
}

TEST_F(SliderTest, AScrollerStaysWithinItsRangeAndAReversedMinusArrowAddsAStep)
{
    auto left = sr::New<GUIStyle>();
    auto right = sr::New<GUIStyle>();
    // Two arrows of 10 pixels leave the trough 110 of the 130: the minus arrow covers 10 to 20,
    // the plus arrow 130 to 140.
    left->set_fixedWidth(10);
    right->set_fixedWidth(10);
    // Captured by reference, so the range can be reversed below without setting a new lambda.
    float low = 0, high = 100;
    g_OnGUI = [&] {
        m_Value = GUI::Scroller(Rect(10, 20, 130, 20), m_Value, 10, low, high, m_Trough.Get(), m_Thumb.Get(),
                                left.Get(), right.Get(), true);
    };
    // Above the largest value of 100 - 10; a pass without any input is enough to pull it back.
    m_Value = 95;
    Repaint(0);
    EXPECT_EQ(m_Value, 90.0f);
    // The press alone does not step. The first step comes with the repaint after it, which is why
    // each press here is followed by one.
    Send(KolviEngine::kEventMouseDown, 135);
    Repaint(135);
    EXPECT_EQ(m_Value, 90.0f) << "the plus arrow stops at the end less the size";
    Send(KolviEngine::kEventMouseUp, 135);
    EXPECT_EQ(GUI::s_ScrollControlId, 0) << "a used release ends the repeat";

    low = 100;
    high = 0;
    m_Value = 50;
    Send(KolviEngine::kEventMouseDown, 15);
    Repaint(15);
    // The minus arrow moves towards the start, which is now 100, so the step of 10 is added.
    EXPECT_EQ(m_Value, 60.0f);
    Repaint(15);
    EXPECT_EQ(m_Value, 60.0f) << "the repeat waits 250 ms";
    Advance(250);
    Repaint(15);
    EXPECT_EQ(m_Value, 70.0f);
    Send(KolviEngine::kEventMouseUp, 15);
}

TEST_F(SliderTest, ARepeatButtonReleasedOutsideReturnsFalseAndLetsGo)
{
    std::string results;
    g_OnGUI = [&] {
        // Read before the control runs, so nothing the control does with the event can change the
        // recorded type.
        const int32_t type = KolviEngine::Event::current()->get_rawType();
        const bool held = GUI::DoRepeatButton(Rect(10, 20, 50, 20), KolviEngine::GUIContent::none(), m_Trough.Get(),
                                              KolviEngine::FocusType::Native);
        if (type != KolviEngine::kEventLayout)
            results += std::to_string(type) + (held ? "+ " : "- ");
    };
    Send(KolviEngine::kEventMouseDown, 20);
    ASSERT_NE(HotControl(), 0);
    Repaint(20);
    // The button ends at x 60. With the pointer outside it reports false but stays hot, so the
    // release still reaches it.
    Repaint(200);
    Send(KolviEngine::kEventMouseUp, 200);
    EXPECT_EQ(results, "0- 7+ 7- 1- ") << "down, held inside, held outside, released outside";
    EXPECT_EQ(HotControl(), 0);
}

TEST_F(SliderTest, AButtonOfTheSkinReportsOneClickForAPressAndReleaseInsideIt)
{
    sr::Ref<KolviEngine::GUISkin> skin = KolviEngine::ScriptableObject::CreateInstance<KolviEngine::GUISkin>();
    std::string clicks;
    g_OnGUI = [&] {
        // Set in every pass, because each one starts with the default skin again; the button
        // without a style of its own takes it from the skin in force.
        GUI::set_skin(skin.Get());
        const int32_t type = KolviEngine::Event::current()->get_rawType();
        const bool clicked = GUI::Button(Rect(10, 20, 80, 20), Text("Spin"));
        if (type != KolviEngine::kEventLayout)
            clicks += clicked ? '1' : '0';
    };
    Send(KolviEngine::kEventMouseDown, 30);
    Send(KolviEngine::kEventMouseUp, 30);
    Send(KolviEngine::kEventMouseDown, 30);
    Send(KolviEngine::kEventMouseUp, 300);
    EXPECT_EQ(clicks, "0100") << "a release outside is no click";
    EXPECT_EQ(KolviEngine::GUISkin::current.Get(), skin.Get());
    // Both skin references are static and outlive the test, so they are cleared lest a later test
    // start with this skin.
    KolviEngine::GUISkin::current = nullptr;
    GUI::s_Skin = nullptr;
}

// The engine's built-in skin is the player's test (it needs the built-in resources); here a skin
// stands in for it, then the engine answers none.

TEST_F(SliderTest, EveryPassStartsWithTheDefaultSkinWhateverSkinThePassBeforeSet)
{
    const sr::Ref<KolviEngine::GUISkin> builtin = KolviEngine::ScriptableObject::CreateInstance<KolviEngine::GUISkin>();
    const sr::Ref<KolviEngine::GUISkin> custom = KolviEngine::ScriptableObject::CreateInstance<KolviEngine::GUISkin>();
    ScriptApiTesting::g_StandInDefaultSkin = builtin.Get();
    // Skins are compared by identity, and the two references above keep the objects alive, so raw
    // pointers will do.
    std::vector<KolviEngine::GUISkin*> atStart;
    KolviEngine::GUISkin* afterNull = nullptr;
    g_OnGUI = [&] {
        atStart.push_back(GUI::get_skin().Get());
        GUI::set_skin(custom.Get());
        GUI::set_skin(nullptr);
        afterNull = GUI::get_skin().Get();
        // Leaves the custom skin in force at the end of the pass; only so does the next entry in
        // atStart prove that the pass start replaced it.
        GUI::set_skin(custom.Get());
    };
    Send(KolviEngine::kEventMouseDown, 30);
    Send(KolviEngine::kEventMouseUp, 30);
    EXPECT_EQ(atStart, (std::vector<KolviEngine::GUISkin*>(4, builtin.Get()))) << "a layout pass before each event";
    EXPECT_EQ(afterNull, builtin.Get()) << "a missing skin selects the default";

    // Without a default skin the skin in force stays.
    ScriptApiTesting::g_StandInDefaultSkin = nullptr;
    atStart.clear();
    Repaint(30);
    // Both passes now begin with the custom skin left by the last pass, and setting null no longer
    // replaces it either.
    EXPECT_EQ(atStart, (std::vector<KolviEngine::GUISkin*>{custom.Get(), custom.Get()}));
    EXPECT_EQ(afterNull, custom.Get());
    KolviEngine::GUISkin::current = nullptr;
    GUI::s_Skin = nullptr;
}

TEST_F(SliderTest, AControlWithoutACurrentEventRaisesNullReference)
{
    // Holds the event while the static reference is empty, so it can be put back for later tests.
    const sr::Ref<KolviEngine::Event> saved = KolviEngine::Event::s_Current;
    KolviEngine::Event::s_Current = nullptr;
    // Built outside the checked call on purpose: construction without an event must not raise,
    // only Handle does.
    KolviEngine::SliderHandler handler(Rect(10, 20, 110, 20), 0, 0, 0, 100, m_Trough.Get(), m_Thumb.Get(), true, 1);
    EXPECT_EQ(sr::RaisedClassName([&] { handler.Handle(); }), "System.NullReferenceException");
    KolviEngine::Event::s_Current = saved.Get();
}

TEST_F(SliderTest, AnEmptyGroupNeitherDrawsNorUsesTheMouseButStillClips)
{
    struct Seen
    {
        size_t clipsInside;
        int32_t mouseUsed;
    };
    std::vector<Seen> seen;
    auto box = sr::New<GUIStyle>();
    const int drawsBefore = DrawCall::calls;
    g_OnGUI = [&] {
        DisplayGUIState& state = GetOnGUIDispatcher().GetCurrentState();
        const size_t clips = state.clip.GetCount();
        // Cleared once per pass, not between the groups, so the 1 recorded for the styled group
        // counts only because the plain one before it left 0.
        state.mouseUsed = 0;
        GUI::BeginGroup(Rect(10, 20, 100, 50));
        seen.push_back({state.clip.GetCount() - clips, state.mouseUsed});
        GUI::EndGroup();
        // With a style the group marks the mouse it holds as used.
        GUI::BeginGroup(Rect(10, 20, 100, 50), KolviEngine::GUIContent::none(), box.Get());
        seen.push_back({state.clip.GetCount() - clips, state.mouseUsed});
        GUI::EndGroup();
    };
    Send(KolviEngine::kEventMouseDown, 30);
    // Fatal on failure, as the checks below index into the vector.
    ASSERT_EQ(seen.size(), 4u) << "layout and mouse-down passes, two groups each";
    EXPECT_EQ(seen[2].clipsInside, 1u);
    EXPECT_EQ(seen[2].mouseUsed, 0);
    EXPECT_EQ(seen[3].mouseUsed, 1);
    EXPECT_EQ(DrawCall::calls, drawsBefore) << "no repaint, no draw";
    seen.clear();
    Repaint(30);
    EXPECT_EQ(DrawCall::calls - drawsBefore, 1) << "only the styled group draws";
}

TEST_F(SliderTest, TheCheckedEventTypeIsTheTypeAControlReadsAndOutsideAPassTheArgumentError)
{
    struct Case
    {
        int64_t type;
        // Written into the pass state's enabled field. With 0, mouse and key events read as
        // ignored, while layout and repaint keep their type.
        int32_t inputEnabled;
        int32_t expected; // what the control sees of the event after the layout pass
    };
    const Case cases[] = {
        {KolviEngine::kEventMouseDown, 1, KolviEngine::kEventMouseDown},
        {KolviEngine::kEventMouseDown, 0, KolviEngine::kEventIgnore},
        {KolviEngine::kEventKeyDown, 0, KolviEngine::kEventIgnore},
        {KolviEngine::kEventRepaint, 0, KolviEngine::kEventRepaint},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", input " << c.inputEnabled);
        std::vector<std::pair<int32_t, int32_t>> seen; // checked, read by the event
        g_OnGUI = [&] {
            DisplayGUIState& state = GetOnGUIDispatcher().GetCurrentState();
            const int32_t kept = state.enabled;
            state.enabled = c.inputEnabled;
            seen.emplace_back(GUIUtility::CheckOnGUIAndGetEventType(), KolviEngine::Event::current()->get_type());
            // The dispatcher's own value returns before the pass goes on.
            state.enabled = kept;
        };
        Send(c.type, 30);
        ASSERT_EQ(seen.size(), 2u) << "the layout pass and the event's";
        EXPECT_EQ(seen[0], std::make_pair(int32_t(KolviEngine::kEventLayout), int32_t(KolviEngine::kEventLayout)));
        EXPECT_EQ(seen[1], std::make_pair(c.expected, c.expected));
    }

    // Without a current event: inside a pass a null reference, outside one still the pass error.
    std::string insideWithoutEvent;
    g_OnGUI = [&] {
        const sr::Ref<KolviEngine::Event> saved = KolviEngine::Event::s_Current;
        KolviEngine::Event::s_Current = nullptr;
        // Caught inside the call-back, so the exception never reaches the dispatcher; the name is
        // checked after the pass.
        insideWithoutEvent = sr::RaisedClassName([] { GUIUtility::CheckOnGUIAndGetEventType(); });
        KolviEngine::Event::s_Current = saved.Get();
    };
    Repaint(30);
    EXPECT_EQ(insideWithoutEvent, "System.NullReferenceException");
    g_OnGUI = nullptr;
    std::string message;
    EXPECT_EQ(sr::RaisedClassName([] { GUIUtility::CheckOnGUIAndGetEventType(); }, &message),
              "System.ArgumentException");
    EXPECT_EQ(message, KolviEngine::kOutsideGUIPass);
    // Both conditions fail now, no pass and no event; the pass check must come first and decide
    // the error.
    const sr::Ref<KolviEngine::Event> saved = KolviEngine::Event::s_Current;
    KolviEngine::Event::s_Current = nullptr;
    EXPECT_EQ(sr::RaisedClassName([] { GUIUtility::CheckOnGUIAndGetEventType(); }), "System.ArgumentException");
    KolviEngine::Event::s_Current = saved.Get();
}

// A layout control's start answers as the separate calls would: the checked type in every event,
// and in the layout event the style's settings and, for a button, the button's control id.
TEST_F(SliderTest, TheLayoutControlStartAnswersTheCheckTheSettingsAndTheButtonsId)
{
    using Start = KolviEngine::GUILayoutUtility::ControlStart;
    // Three settings are moved off their defaults, so that an answer of untouched defaults could
    // not pass the comparison below.
    m_Trough->set_fixedWidth(33);
    m_Trough->get_margin()->set_left(4);
    m_Trough->set_wordWrap(true);
    for (const bool button : {false, true})
    {
        SCOPED_TRACE(button ? "button" : "label");
        struct Seen
        {
            Start start;
            KolviEngine::GUIStyleLayoutSettings read; // by the style's own call
            int32_t idsTaken;                         // new control ids the start made
        };
        std::vector<Seen> seen;
        g_OnGUI = [&] {
            const int32_t before = GetOnGUIDispatcher().GetSharedState().nextControlID;
            // Braces evaluate from left to right, so the control start runs before the style is
            // read separately. The 0 holds the place until the count is known.
            Seen s{KolviEngine::GUILayoutUtility::BeginControl(m_Trough.Get(), button), m_Trough->GetLayoutSettings(),
                   0};
            s.idsTaken = GetOnGUIDispatcher().GetSharedState().nextControlID - before;
            seen.push_back(s);
        };
        Repaint(30);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].start.type, int32_t(KolviEngine::kEventLayout));
        EXPECT_TRUE(seen[0].start.settings == seen[0].read);
        EXPECT_EQ(seen[0].start.settings.fixedWidth, 33.0f);
        // Only a button takes a control id at its start; a label takes none.
        EXPECT_EQ(seen[0].idsTaken, button ? 1 : 0) << "the button's first layout event adds its id";
        EXPECT_EQ(seen[1].start.type, int32_t(KolviEngine::kEventRepaint));
        EXPECT_TRUE(seen[1].start.settings == KolviEngine::GUIStyleLayoutSettings{}) << "read in layout events only";
        EXPECT_EQ(seen[1].idsTaken, 0) << "outside the layout event the button itself takes its id";
        // The lambda refers to this iteration's locals, so it must go before they do.
        g_OnGUI = nullptr;
    }

    // A missing style: a null reference inside a pass, the pass error outside one.
    std::string inside;
    g_OnGUI = [&] { inside = sr::RaisedClassName([] { KolviEngine::GUILayoutUtility::BeginControl(nullptr, false); }); };
    Repaint(30);
    g_OnGUI = nullptr;
    EXPECT_EQ(inside, "System.NullReferenceException");
    std::string message;
    EXPECT_EQ(sr::RaisedClassName([this] { KolviEngine::GUILayoutUtility::BeginControl(m_Trough.Get(), true); },
                                  &message),
              "System.ArgumentException");
    EXPECT_EQ(message, KolviEngine::kOutsideGUIPass);
    // With neither a pass nor a style the pass error wins, so the style is not touched before the
    // check.
    EXPECT_EQ(sr::RaisedClassName([] { KolviEngine::GUILayoutUtility::BeginControl(nullptr, true); }),
              "System.ArgumentException");
}

TEST_F(SliderTest, ControlsOutsideAPassRaiseTheArgumentError)
{
    std::string message;
    EXPECT_EQ(sr::RaisedClassName(
                  [&] {
                      // The id 1 was never handed out, which does not matter: the check refuses
                      // before the id is used.
                      GUI::Slider(Rect(0, 0, 100, 20), 0, 0, 0, 1, m_Trough.Get(), m_Thumb.Get(), true, 1);
                  },
                  &message),
              "System.ArgumentException");
    EXPECT_EQ(message, KolviEngine::kOutsideGUIPass);
    // Closing a group is checked like opening one, so a stray end outside a pass raises too.
    EXPECT_EQ(sr::RaisedClassName([] { GUI::EndGroup(); }), "System.ArgumentException");
}

} // namespace
} // namespace SliderTestTypes
