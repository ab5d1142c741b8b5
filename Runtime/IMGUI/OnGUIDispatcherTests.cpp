/*
 * Checks the dispatcher with scripted behaviours that log each call into one shared list, so the
 * order across behaviours can be compared as plain strings. Most tests link a few behaviours, send
 * an event directly or through the queue, then compare the list, the event's final type or what
 * remains queued. In the strings the event types appear as numbers: 4 is a key-down, 7 a repaint
 * and 8 the layout pass. Since focus and order depend on earlier dispatches, the steps inside a
 * test cannot be rearranged freely.
 */
#include "Runtime/IMGUI/OnGUIDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Runtime/Core/Services/GUIEventManager.h"
#include "Testing/LogCapture.h"

namespace
{
// A behaviour whose OnGUI body is a test function; it records every call as
// "<name>:<layout flag>:<event type>".
class RecordingBehaviour final : public IOnGUIBehaviour
{
public:
    // The dispatcher and the call list are held by reference and must outlive the behaviour. The
    // default mask 1 has only bit 0 set, so it receives display 0 alone.
    RecordingBehaviour(OnGUIDispatcher& dispatcher, std::vector<std::string>& calls, std::string name,
                       bool layout = true, uint32_t displays = 1)
        : m_Dispatcher(dispatcher), m_Calls(calls), m_Name(std::move(name)), m_Layout(layout), m_Displays(displays)
    {
    }

    // Runs inside InvokeOnGUI after the call is recorded; an empty function is allowed and does
    // nothing.
    std::function<void(DisplayGUIState&)> body;
    bool acceptExceptions = false;

    uint32_t GetGUITargetDisplays() const override { return m_Displays; }
    bool UsesGUILayout() const override { return m_Layout; }
    ControlIDList& GetControlIDList() override { return m_IDs; }
    int32_t GetInstanceID() const override { return 42; }
    // InvokeOnGUI gets no arguments, so the flag is kept here for the string it records.
    void BeginGUI(int32_t, int32_t, int32_t layout) override { m_LayoutFlag = layout; }
    void InvokeOnGUI() override
    {
        DisplayGUIState& state = m_Dispatcher.GetCurrentState();
        // The type is read before the body runs, so a call that uses the event is still listed
        // with the type it received.
        m_Calls.push_back(m_Name + ":" + std::to_string(m_LayoutFlag) + ":" + std::to_string(state.currentEvent->type));
        if (body)
            body(state);
    }
    void EndGUI(int32_t) override {}
    bool EndGUIFromException(const std::exception_ptr&) override { return acceptExceptions; }

private:
    OnGUIDispatcher& m_Dispatcher;
    std::vector<std::string>& m_Calls;
    std::string m_Name;
    bool m_Layout;
    uint32_t m_Displays;
    int32_t m_LayoutFlag = 0;
    ControlIDList m_IDs;
};

InputEvent Event(int64_t type, int32_t display = 0, uint16_t character = 0)
{
    InputEvent e(display);
    e.type = type;
    e.character = character;
    return e;
}

// Uses key-downs of the given character.
std::function<void(DisplayGUIState&)> UseKey(uint16_t character)
{
    // The character is captured by value because the returned function outlives this call. During
    // the layout pass the type is not a key-down, so the body leaves that pass alone.
    return [character](DisplayGUIState& s) {
        if (s.currentEvent->type == kGUIKeyDown && s.currentEvent->character == character)
            s.currentEvent->type = kGUIUsed;
    };
}

// Built anew for each test, so no focus, behaviour or queued event passes from one test to the
// next.
struct DispatcherFixture : ::testing::Test
{
    OnGUIDispatcher dispatcher;
    GUIEventManager queue;
    std::vector<std::string> calls;
};

TEST_F(DispatcherFixture, WithoutBehavioursEventsStayQueuedUnchanged)
{
    queue.QueueEvent(Event(kGUIMouseDown));
    queue.QueueEvent(Event(kGUIKeyDown, 1, 'a'));
    dispatcher.ProcessQueuedEvents(queue);
    ASSERT_EQ(queue.GetCount(), 2u);
    EXPECT_EQ(queue.GetEvent(0).type, kGUIMouseDown);
    EXPECT_EQ(queue.GetEvent(1).type, kGUIKeyDown);
    EXPECT_FALSE(dispatcher.GetMouseUsed());
    InputEvent direct = Event(kGUIKeyDown);
    // With no behaviours the dispatch returns early and never writes to the caller's event.
    dispatcher.DispatchEvent(direct, true);
    EXPECT_EQ(direct.type, kGUIKeyDown);
}

TEST_F(DispatcherFixture, MouseMovesAreNeverDispatchedNorRemoved)
{
    RecordingBehaviour b(dispatcher, calls, "b", false);
    // This body would use anything it is given, so an empty call list shows that the move was held
    // back before dispatch.
    b.body = [](DisplayGUIState& s) { s.currentEvent->type = kGUIUsed; };
    dispatcher.AddBehaviour(b);
    queue.QueueEvent(Event(kGUIMouseMove));
    dispatcher.ProcessQueuedEvents(queue);
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(queue.GetCount(), 1u);
    EXPECT_EQ(queue.GetEvent(0).type, kGUIMouseMove);
}

TEST_F(DispatcherFixture, OnlyUsedEventsLeaveTheQueue)
{
    RecordingBehaviour b(dispatcher, calls, "b");
    b.body = UseKey('2');
    dispatcher.AddBehaviour(b);
    for (char c : {'1', '2', '3'})
        queue.QueueEvent(Event(kGUIKeyDown, 0, uint16_t(c)));
    dispatcher.ProcessQueuedEvents(queue);
    ASSERT_EQ(queue.GetCount(), 2u);
    EXPECT_EQ(queue.GetEvent(0).character, '1');
    EXPECT_EQ(queue.GetEvent(1).character, '3');
    // The event went through both a layout and an input pass, yet its queue entry keeps its type,
    // since only a copy was dispatched.
    EXPECT_EQ(queue.GetEvent(0).type, kGUIKeyDown);
}

TEST_F(DispatcherFixture, TargetDisplayMaskChoosesTheDisplays)
{
    RecordingBehaviour never(dispatcher, calls, "never", false, 0);
    // Mask 2 is bit 1, so of displays 0, 1 and 2, whose bits are 1, 2 and 4, only display 1
    // matches. Mask 0 matches none.
    RecordingBehaviour second(dispatcher, calls, "second", false, 2);
    dispatcher.AddBehaviour(never);
    dispatcher.AddBehaviour(second);
    for (int32_t d : {0, 1, 2})
    {
        InputEvent e = Event(kGUIKeyDown, d);
        dispatcher.DispatchEvent(e, true);
        dispatcher.RepaintDisplay(d);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"second:0:4", "second:0:7"}));
}

TEST_F(DispatcherFixture, LayoutBehavioursRunLayoutThenTheEventInDepthOrder)
{
    RecordingBehaviour first(dispatcher, calls, "first");
    RecordingBehaviour deep(dispatcher, calls, "deep");
    RecordingBehaviour last(dispatcher, calls, "last");
    // The depth is asked for in the layout pass only, since that is when the dispatcher reads it.
    // In link order the depths are equal, 5, equal, which sorts to first, last, deep.
    deep.body = [](DisplayGUIState& s) {
        if (s.currentEvent->type == kGUILayout)
            s.depth = 5;
    };
    for (RecordingBehaviour* b : {&first, &deep, &last})
        dispatcher.AddBehaviour(*b);

    InputEvent key = Event(kGUIKeyDown);
    dispatcher.DispatchEvent(key, true);
    // Equal depths keep their order; input front to back by depth, repaint back to front.
    EXPECT_EQ(calls, (std::vector<std::string>{"first:1:8", "deep:1:8", "last:1:8", "first:1:4", "last:1:4",
                                               "deep:1:4"}));
    calls.clear();
    dispatcher.RepaintDisplay(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first:1:8", "deep:1:8", "last:1:8", "deep:1:7", "last:1:7",
                                               "first:1:7"}));
}

TEST_F(DispatcherFixture, UsedEventStopsTheInputPassButNotTheLayoutPass)
{
    RecordingBehaviour plain(dispatcher, calls, "plain", false);
    RecordingBehaviour user(dispatcher, calls, "user");
    RecordingBehaviour after(dispatcher, calls, "after");
    plain.body = UseKey('p');
    user.body = UseKey('u');
    for (RecordingBehaviour* b : {&plain, &user, &after})
        dispatcher.AddBehaviour(*b);

    InputEvent byUser = Event(kGUIKeyDown, 0, 'u');
    dispatcher.DispatchEvent(byUser, true);
    EXPECT_EQ(byUser.type, kGUIUsed);
    // The plain behaviour sees the key first and ignores it. Both layout calls follow, then "user"
    // takes the key, so "after" never receives it as input.
    EXPECT_EQ(calls, (std::vector<std::string>{"plain:0:4", "user:1:8", "after:1:8", "user:1:4"}));

    calls.clear();
    InputEvent byPlain = Event(kGUIKeyDown, 0, 'p');
    // Here the key is used before the layout behaviours get their turn: they still run their
    // layout pass, but no input call follows.
    dispatcher.DispatchEvent(byPlain, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"plain:0:4", "user:1:8", "after:1:8"}));
}

TEST_F(DispatcherFixture, UnusedMouseDownClearsKeyboardFocus)
{
    RecordingBehaviour b(dispatcher, calls, "b");
    dispatcher.AddBehaviour(b);
    dispatcher.GetState(0).keyboardControl = 9;
    // Focus is kept per display between events, so it is set through a key-down that keeps it.
    InputEvent key = Event(kGUIKeyDown);
    // Each dispatch loads the stored focus over the state, so the 9 has to be set from inside a
    // call, after which it is stored.
    b.body = [](DisplayGUIState& s) { s.keyboardControl = 9; };
    dispatcher.DispatchEvent(key, true);
    b.body = nullptr;
    // A key-up neither moves nor clears the focus, so it can report the stored value without
    // disturbing it.
    InputEvent probe = Event(kGUIKeyUp);
    int32_t seen = -1;
    b.body = [&seen](DisplayGUIState& s) { seen = s.keyboardControl; };
    dispatcher.DispatchEvent(probe, true);
    EXPECT_EQ(seen, 9);

    InputEvent down = Event(kGUIMouseDown);
    // The body only reads, so the mouse-down ends unused and the focus is set to 0 after the
    // behaviours have run; the next probe is the first to see it.
    dispatcher.DispatchEvent(down, true);
    dispatcher.DispatchEvent(probe, true);
    EXPECT_EQ(seen, 0);
}

TEST_F(DispatcherFixture, TabMovesFocusAcrossBehaviours)
{
    RecordingBehaviour one(dispatcher, calls, "one");
    RecordingBehaviour two(dispatcher, calls, "two");
    int32_t focused = 0;
    // Both behaviours share this body and ask for two keyboard controls each, which gives the
    // focus four places to visit.
    auto controls = [&focused](DisplayGUIState& s) {
        GetControlID(s, 1, kGUIFocusKeyboard);
        GetControlID(s, 1, kGUIFocusKeyboard);
        focused = s.keyboardControl;
    };
    one.body = controls;
    two.body = controls;
    dispatcher.AddBehaviour(one);
    dispatcher.AddBehaviour(two);
    // Ids: one 1, 2; two 3, 4. Each Tab moves one step and wraps; Shift+Tab and back-tab reverse.
    struct Step
    {
        uint16_t character;
        int32_t modifiers;
        int32_t expected;
    };
    // Each step starts from the focus the one before left. From 0 four Tabs reach 4, the fifth
    // wraps to 1, and Shift goes back to 4. Character 25 then moves forward to 1 without Shift and
    // back to 4 with it.
    const Step steps[] = {{9, 0, 1}, {9, 0, 2}, {9, 0, 3}, {9, 0, 4}, {9, 0, 1}, {9, 1, 4}, {25, 0, 1}, {25, 1, 4}};
    for (const Step& step : steps)
    {
        InputEvent tab = Event(kGUIKeyDown, 0, step.character);
        tab.modifiers = step.modifiers;
        dispatcher.DispatchEvent(tab, true);
        // Focus moves after the behaviours have run, so during the Tab itself they still see the
        // old value; a second event is needed to read the new one.
        InputEvent probe = Event(kGUIKeyUp);
        dispatcher.DispatchEvent(probe, true);
        EXPECT_EQ(focused, step.expected) << step.character << " shift " << step.modifiers;
    }
}

TEST_F(DispatcherFixture, AcceptedExceptionIsQuietOthersAreLogged)
{
    RecordingBehaviour thrower(dispatcher, calls, "thrower", false);
    RecordingBehaviour next(dispatcher, calls, "next", false);
    thrower.body = [](DisplayGUIState& s) {
        GUIClipState& clip = s.clip;
        Vector2f scroll, offset;
        // The clip is pushed and deliberately left open by the throw, so the log count below also
        // covers the clip clean-up.
        clip.Push(*s.currentEvent, Rectf(0, 0, 5, 5), scroll, offset, false);
        throw std::runtime_error("exit GUI");
    };
    dispatcher.AddBehaviour(thrower);
    dispatcher.AddBehaviour(next);
    for (bool accepted : {true, false})
    {
        thrower.acceptExceptions = accepted;
        calls.clear();
        LogCapture log;
        InputEvent key = Event(kGUIKeyDown);
        dispatcher.DispatchEvent(key, true);
        // The logged text is the exception's own message. Checking the total as well proves that
        // nothing else was logged in either case.
        EXPECT_EQ(log.CountMessage("exit GUI"), accepted ? 0u : 1u);
        EXPECT_EQ(log.GetMessages().size(), accepted ? 0u : 1u) << "no clip balance message after a throw";
        // An exception does not use the event, accepted or not, so the next behaviour still gets
        // the key.
        EXPECT_EQ(calls, (std::vector<std::string>{"thrower:0:4", "next:0:4"}));
        // The way out through the exception must end the pass too; a depth left above 0 would make
        // later checks believe a pass is still running.
        EXPECT_EQ(dispatcher.GetState(0).onGUIDepth, 0);
    }
}

TEST_F(DispatcherFixture, EventsOfDisplaysOutsideTheEightAreLeftAlone)
{
    // Every mask bit is set, so the mask cannot be what keeps these events out: display 31 has its
    // bit set, and -1 masked with 31 would give the same bit. Only the range check stops them.
    RecordingBehaviour b(dispatcher, calls, "b", false, 0xffffffffu);
    b.body = [](DisplayGUIState& s) { s.currentEvent->type = kGUIUsed; };
    dispatcher.AddBehaviour(b);
    for (int32_t display : {-1, 8, 31})
    {
        InputEvent key = Event(kGUIKeyDown, display);
        dispatcher.DispatchEvent(key, true);
        EXPECT_EQ(key.type, kGUIKeyDown) << display;
        dispatcher.RepaintDisplay(display);
        // The queued route is tried too, as it indexes per-display arrays of its own before
        // dispatching.
        queue.QueueEvent(Event(kGUIKeyDown, display));
    }
    dispatcher.ProcessQueuedEvents(queue);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(queue.GetCount(), 3u);
}

TEST_F(DispatcherFixture, RepaintWithNothingQueuedIsAPlainRepaint)
{
    RecordingBehaviour b(dispatcher, calls, "b", false, 0xff);
    InputEvent seen;
    b.body = [&seen](DisplayGUIState& s) { seen = *s.currentEvent; };
    dispatcher.AddBehaviour(b);
    // No queue was processed, so the repaint is built from the event the constructor left for
    // display 3.
    dispatcher.RepaintDisplay(3);
    EXPECT_EQ(seen.type, kGUIRepaint);
    EXPECT_EQ(seen.displayIndex, 3);
    EXPECT_EQ(seen.mousePosition[0], 0.0f);
    EXPECT_EQ(seen.mousePosition[1], 0.0f);
    EXPECT_EQ(seen.delta[0], 0.0f);
    EXPECT_EQ(seen.modifiers, 0);
    EXPECT_EQ(seen.character, 0);
    EXPECT_EQ(seen.keyCode, 0);
    EXPECT_EQ(seen.commandName, nullptr);
}

TEST_F(DispatcherFixture, RepaintUsesTheLatestQueuedEventOfItsDisplay)
{
    RecordingBehaviour b(dispatcher, calls, "b", false, 0xff);
    InputEvent seen;
    b.body = [&seen](DisplayGUIState& s) { seen = *s.currentEvent; };
    dispatcher.AddBehaviour(b);
    // A move is never dispatched, but it still counts as its display's latest event, so a repaint
    // follows the pointer.
    InputEvent move = Event(kGUIMouseMove, 1);
    move.mousePosition[0] = 30;
    move.mousePosition[1] = 40;
    queue.QueueEvent(Event(kGUIKeyDown, 1));
    queue.QueueEvent(move);
    // Queued last but for another display, so it must not replace the move as the latest event of
    // display 1.
    queue.QueueEvent(Event(kGUIKeyDown, 0));
    dispatcher.ProcessQueuedEvents(queue);
    dispatcher.RepaintDisplay(1);
    EXPECT_EQ(seen.type, kGUIRepaint);
    EXPECT_EQ(seen.mousePosition[0], 30.0f);
    EXPECT_EQ(seen.mousePosition[1], 40.0f);
    EXPECT_GE(dispatcher.GetLastInputTime(1), 0.0f);
}
} // namespace

// The state the dispatcher notes for a pass's checks is the one a fresh look gives at every step:
// the current display's while a pass runs on it, through a nested dispatch to another display (whose
// pass throws) and back, and null outside passes and for a pass on a display that is not the current one.
TEST_F(DispatcherFixture, TheStateInPassFollowsTheDisplayStackAndThePassesDepth)
{
    // Works out the answer from the display stack and the depth at the moment of asking, as a
    // check on the noted pointer.
    const auto fresh = [this]() -> DisplayGUIState* {
        DisplayGUIState& state = dispatcher.GetCurrentState();
        return state.onGUIDepth > 0 ? &state : nullptr;
    };
    std::vector<std::pair<DisplayGUIState*, DisplayGUIState*>> seen; // noted, fresh
    const auto note = [&] { seen.emplace_back(dispatcher.GetCurrentStateInPass(), fresh()); };
    RecordingBehaviour outer(dispatcher, calls, "outer", false, 1u << 0);
    RecordingBehaviour inner(dispatcher, calls, "inner", false, 1u << 1);
    // Mask 0 keeps this one out of both dispatches; it runs only through the direct RunOnGUI call
    // further down.
    RecordingBehaviour aside(dispatcher, calls, "aside", false, 0);
    // The nested pass ends by a throw: the note is made again on that way out too.
    inner.acceptExceptions = true;
    inner.body = [&](DisplayGUIState&) {
        note();
        throw std::runtime_error("leave the nested pass");
    };
    aside.body = [&](DisplayGUIState&) { note(); };
    outer.body = [&](DisplayGUIState&) {
        note();
        InputEvent nested = Event(kGUIKeyDown, 1);
        // Display 1 goes on the stack above display 0, and the masks let only the inner behaviour
        // run. The note that follows must show display 0 again, whose own pass is still open.
        dispatcher.DispatchEvent(nested, false);
        note();
    };
    dispatcher.AddBehaviour(outer);
    dispatcher.AddBehaviour(inner);
    note();
    InputEvent key = Event(kGUIKeyDown, 0);
    dispatcher.DispatchEvent(key, true);
    note();
    // Called without a dispatch, so the stack is empty and display 0 counts as current. Display
    // 2's depth is above 0 during the call, but display 0's is not, so the noted state stays null.
    dispatcher.RunOnGUI(2, aside, 0, 0);
    note();

    // One row per note in order: before the dispatch, in outer, in inner, in outer again, after
    // the dispatch, in aside, and at the end.
    const std::vector<std::pair<DisplayGUIState*, DisplayGUIState*>> expected = {
        {nullptr, nullptr},
        {&dispatcher.GetState(0), &dispatcher.GetState(0)},
        {&dispatcher.GetState(1), &dispatcher.GetState(1)},
        {&dispatcher.GetState(0), &dispatcher.GetState(0)},
        {nullptr, nullptr},
        {nullptr, nullptr}, // display 2's pass while display 0 is current
        {nullptr, nullptr},
    };
    EXPECT_EQ(seen, expected);
}
