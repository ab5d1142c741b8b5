/*
 * Checks the GUI state functions without a graphics device: identifier stability, rect recording,
 * Tab order, event filtering, control names, and saving and restoring. Tests set an event through
 * the fixture, run one or more passes over a ControlIDList and compare the identifiers or state
 * left behind. The expected ids are literal numbers, which works because each test gets a new
 * shared counter starting at 1.
 */
#include "Runtime/IMGUI/GUIState.h"

#include <gtest/gtest.h>

#include <vector>

#include "Testing/LogCapture.h"

namespace
{
// The values are arbitrary; the lookup only compares hints for equality.
constexpr int32_t kHintA = 100;
constexpr int32_t kHintB = 200;

struct GUIStateFixture : ::testing::Test
{
    GUISharedControlState shared;
    DisplayGUIState state{0, shared};

    void SetEvent(int64_t type, float x = 0, float y = 0)
    {
        state.currentEvent->type = type;
        state.currentEvent->mousePosition[0] = x;
        state.currentEvent->mousePosition[1] = y;
        // The clips are reset after the position is written, so that the clip state is worked out
        // from the new mouse position.
        state.clip.ResetClips(*state.currentEvent);
    }

    // One OnGUI pass of a behaviour requesting focusable controls of the given hints.
    std::vector<int32_t> RunPass(ControlIDList& list, const std::vector<int32_t>& hints,
                                 int32_t focus = kGUIFocusKeyboard)
    {
        std::vector<int32_t> ids;
        BeginOnGUI(state, list);
        for (int32_t hint : hints)
            ids.push_back(GetControlID(state, hint, focus));
        EndOnGUI(state);
        return ids;
    }
};

TEST_F(GUIStateFixture, IdsStayStableWhileHintsComeInTheSameOrder)
{
    SetEvent(kGUILayout);
    ControlIDList list;
    const std::vector<int32_t> first = RunPass(list, {kHintA, kHintB, kHintA});
    EXPECT_EQ(first, (std::vector<int32_t>{1, 2, 3}));
    // BeginOnGUI rewinds the cursor while the entries stay, so the same three are found again and
    // the counter does not move.
    EXPECT_EQ(RunPass(list, {kHintA, kHintB, kHintA}), first);

    // B finds its entry; the first A the entry after B (the third), the second A a new id.
    const std::vector<int32_t> reordered = RunPass(list, {kHintB, kHintA, kHintA});
    EXPECT_EQ(reordered[0], first[1]);
    EXPECT_EQ(reordered[1], first[2]);
    EXPECT_EQ(reordered[2], 4);
    EXPECT_EQ(state.onGUIDepth, 0);
    EXPECT_EQ(state.idList, nullptr);
}

TEST_F(GUIStateFixture, OutsideOnGUIIdsAreConsecutiveFromTheSharedCounter)
{
    EXPECT_EQ(GetControlID(state, kHintA, kGUIFocusNone), 1);
    EXPECT_EQ(GetControlID(state, kHintA, kGUIFocusNone), 2);
    ControlIDList list;
    SetEvent(kGUILayout);
    // The list is empty, so its first control draws from the same counter that already gave out 1
    // and 2.
    EXPECT_EQ(RunPass(list, {kHintA}), std::vector<int32_t>{3});
    // EndOnGUI has detached the list, so this request takes the next number directly.
    EXPECT_EQ(GetControlID(state, kHintB, kGUIFocusKeyboard), 4);
}

TEST_F(GUIStateFixture, UsedEventGivesMinusOneAndLeavesTheList)
{
    ControlIDList list;
    SetEvent(kGUILayout);
    RunPass(list, {kHintA});
    SetEvent(kGUIUsed);
    EXPECT_EQ(RunPass(list, {kHintA, kHintB}), (std::vector<int32_t>{-1, -1}));
    // kHintB was never added: requests during a used event do not reach the list, and the counter
    // stays at 2.
    EXPECT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(shared.nextControlID, 2);
}

TEST_F(GUIStateFixture, RectIsRecordedOutsideLayoutForFocusableControls)
{
    ControlIDList list;
    const Rectf r(1, 2, 3, 4);
    struct Case
    {
        int64_t type;
        int32_t focus;
        bool recorded;
    };
    // Focus 3 records because it is above passive, 1 because it is odd; 0 and 2 meet neither
    // condition. The layout case fails on the event type alone.
    const Case cases[] = {{kGUIRepaint, kGUIFocusKeyboard, true},
                          {kGUIRepaint, 3, true},
                          {kGUIRepaint, kGUIFocusNone, false},
                          {kGUIRepaint, kGUIFocusPassive, false},
                          {kGUILayout, kGUIFocusKeyboard, false}};
    for (const Case& c : cases)
    {
        // Starting empty makes entries[0] the entry of this case, with its rect at the -1
        // placeholder unless the request records one.
        list.entries.clear();
        SetEvent(c.type);
        BeginOnGUI(state, list);
        GetNextControlID(state, kHintA, c.focus, &r);
        EndOnGUI(state);
        EXPECT_EQ(list.entries[0].rect == r, c.recorded) << c.type << " " << c.focus;
    }
}

// Drives two behaviours through key-down passes so that focus can be cycled across lists. The
// first pass, in SetUp, creates ids 1 to 5 in request order; later passes repeat the same hints
// and so find the same ids.
struct TabFixture : GUIStateFixture
{
    // Two behaviours: controls 1 (focusable), 2 (not), 3 (focusable); then 4, 5 (both focusable).
    ControlIDList first;
    ControlIDList second;

    void SetUp() override
    {
        SetEvent(kGUILayout);
        KeyDownPass();
    }

    void KeyDownPass()
    {
        SetEvent(kGUIKeyDown);
        BeginOnGUI(state, first);
        GetControlID(state, kHintA, kGUIFocusKeyboard);
        GetControlID(state, kHintB, kGUIFocusNone);
        GetControlID(state, kHintA, kGUIFocusKeyboard);
        EndOnGUI(state);
        BeginOnGUI(state, second);
        GetControlID(state, kHintA, kGUIFocusKeyboard);
        // A focus value of 5 lies above passive, so this control takes part in Tab order like a
        // keyboard one.
        GetControlID(state, kHintA, 5);
        EndOnGUI(state);
    }

    int32_t Cycle(int32_t focused, bool forward)
    {
        // The focused control has to be set before the pass, because neighbours are recorded while
        // the controls are being requested.
        state.keyboardControl = focused;
        KeyDownPass();
        return CycleKeyboardFocus({&first, &second}, forward);
    }
};

TEST_F(TabFixture, TabAndShiftTabMoveAcrossBehavioursAndWrap)
{
    struct Case
    {
        int32_t focused;
        bool forward;
        int32_t expected;
    };
    // For {4, false} the second list holds the focus with no previous control. The backward start
    // is 1 - 1 + 2 = 2, which wraps to list 0, whose last focusable control is 3.
    const Case cases[] = {
        {1, true, 3},  // within a behaviour, skipping the unfocusable control
        {3, true, 4},  // last of the first behaviour to first of the next
        {5, true, 1},  // wraps to the first behaviour
        {0, true, 1},  // nothing focused: the first focusable anywhere
        {4, false, 3}, // first of a behaviour back to the last of the previous
        {1, false, 5}, // wraps backwards
        {5, false, 4},
        {0, false, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cycle(c.focused, c.forward), c.expected) << c.focused << (c.forward ? " Tab" : " Shift+Tab");
}

TEST_F(GUIStateFixture, TabWithNothingFocusableGivesZero)
{
    ControlIDList list;
    SetEvent(kGUIKeyDown);
    // Passive controls get entries but are not tracked, so this list looks as empty to the focus
    // search as the one that never ran a pass.
    RunPass(list, {kHintA, kHintB}, kGUIFocusPassive);
    ControlIDList empty;
    EXPECT_EQ(CycleKeyboardFocus({&list, &empty}, true), 0);
    EXPECT_EQ(CycleKeyboardFocus({&list, &empty}, false), 0);
}

TEST_F(GUIStateFixture, DisabledGUITracksNoTabFocus)
{
    ControlIDList list;
    SetEvent(kGUIKeyDown);
    BeginOnGUI(state, list);
    // Disabling must follow BeginOnGUI, which sets enabled back to 1.
    state.enabled = 0;
    GetControlID(state, kHintA, kGUIFocusKeyboard);
    EndOnGUI(state);
    EXPECT_EQ(list.firstFocusable, -1);
}

TEST_F(GUIStateFixture, DisabledGUIIgnoresInputButKeepsRepaintAndLayout)
{
    state.enabled = 0;
    struct Case
    {
        int64_t type;
        int32_t expected;
    };
    // No control is hot here, so GetEventTypeForControl hands over to GetEventType and the id 3
    // has no influence.
    for (const Case& c : {Case{kGUIMouseDown, kGUIIgnore}, Case{kGUIKeyDown, kGUIIgnore}, Case{kGUIRepaint, kGUIRepaint},
                          Case{kGUILayout, kGUILayout}, Case{kGUIUsed, kGUIUsed}})
    {
        SetEvent(c.type);
        EXPECT_EQ(GetEventType(state, *state.currentEvent), c.expected) << c.type;
        EXPECT_EQ(GetEventTypeForControl(state, *state.currentEvent, 3), c.expected) << c.type;
    }
}

TEST_F(GUIStateFixture, HotControlKeepsTheMouseOutsideTheClip)
{
    shared.hotControl = 5;
    state.keyboardControl = 7;
    struct Case
    {
        int64_t type;
        int32_t control;
        int32_t expected;
    };
    // Control 5 holds the mouse and 7 the keyboard. Control 6 has neither, so it loses drag and
    // key events outside the clip but still receives repaint.
    const Case cases[] = {
        {kGUIMouseDrag, 5, kGUIMouseDrag}, {kGUIMouseDrag, 6, kGUIIgnore}, {kGUIMouseUp, 5, kGUIMouseUp},
        {kGUIKeyDown, 7, kGUIKeyDown},     {kGUIKeyDown, 6, kGUIIgnore},   {kGUIRepaint, 6, kGUIRepaint},
    };
    for (const Case& c : cases)
    {
        // Each case resets the clips before pushing its own, so every case is tested against a
        // single 100 by 100 clip with the mouse at 500, 500.
        SetEvent(c.type, 500, 500);
        Vector2f scroll, offset;
        state.clip.Push(*state.currentEvent, Rectf(0, 0, 100, 100), scroll, offset, false);
        ASSERT_FALSE(state.clip.IsMouseInside());
        EXPECT_EQ(GetEventTypeForControl(state, *state.currentEvent, c.control), c.expected)
            << c.type << " for " << c.control;
    }
    // Inside the clip every control sees it.
    SetEvent(kGUIMouseDrag, 50, 50);
    EXPECT_EQ(GetEventTypeForControl(state, *state.currentEvent, 6), kGUIMouseDrag);
}

TEST_F(GUIStateFixture, MouseDownOutsideTheClipIsIgnoredWithoutHotControl)
{
    SetEvent(kGUIMouseDown, 500, 500);
    Vector2f scroll, offset;
    state.clip.Push(*state.currentEvent, Rectf(0, 0, 100, 100), scroll, offset, false);
    EXPECT_EQ(GetEventType(state, *state.currentEvent), kGUIIgnore);
    state.currentEvent->type = kGUIMouseDrag;
    // Without a hot control, drag is not among the types dropped outside the clip, so it passes
    // where mouse down was ignored.
    EXPECT_EQ(GetEventType(state, *state.currentEvent), kGUIMouseDrag);
}

TEST_F(GUIStateFixture, ControlNamesKeepOneNamePerId)
{
    ControlIDList list;
    SetEvent(kGUILayout);
    BeginOnGUI(state, list);
    state.nextControlName = std::make_unique<std::string>("field");
    EXPECT_EQ(GetControlID(state, kHintA, kGUIFocusPassive), 1);
    ASSERT_TRUE(state.nextControlName) << "a passive control takes no name";
    // The passive request already moved the cursor past entry 1, so the same hint yields a new id,
    // 2, and this control claims the waiting name.
    const int32_t first = GetControlID(state, kHintA, kGUIFocusKeyboard);
    EXPECT_FALSE(state.nextControlName);
    state.nextControlName = std::make_unique<std::string>("field");
    const int32_t second = GetControlID(state, kHintB, kGUIFocusKeyboard);
    EndOnGUI(state);
    ASSERT_TRUE(state.namedControls);
    EXPECT_EQ(state.namedControls->size(), 1u);
    // Names are the map's keys, so reusing "field" moves it from the first control to the second
    // instead of adding an entry.
    EXPECT_EQ(state.namedControls->at("field").first, second);
    EXPECT_NE(first, second);

    AddNamedControl(state, "renamed", second);
    EXPECT_EQ(state.namedControls->size(), 1u);
    // The old name of this id is erased before the new one is stored. The window id is -1 because
    // no window is running.
    EXPECT_EQ(state.namedControls->at("renamed"), (std::pair<int32_t, int32_t>{second, -1}));
}

TEST_F(GUIStateFixture, RestoringANonInvertibleMatrixKeepsThePreviousOne)
{
    SetEvent(kGUIRepaint);
    SavedGUIState saved = SaveGUIState(state);
    // A zero scale on z makes the determinant zero, so the matrix has no inverse.
    saved.matrix.SetScale(Vector3f(1, 1, 0));
    saved.enabled = false;
    saved.color = ColorRGBAf(1, 0, 0, 1);
    LogCapture log;
    RestoreGUIState(state, saved);
    EXPECT_EQ(log.GetMessages().size(), 1u);
    EXPECT_EQ(state.clip.GetMatrix(), Matrix4x4f::identity);
    // The refused matrix does not stop the rest of the restore: the enabled flag and the colour
    // still come from the saved state.
    EXPECT_EQ(state.enabled, 0);
    EXPECT_EQ(state.color.r, 1.0f);
    EXPECT_EQ(state.color.g, 0.0f);
}

TEST_F(GUIStateFixture, BeginOnGUIResetsColoursAndEndClearsTooltips)
{
    ControlIDList list;
    // These values differ from what BeginOnGUI sets, so the checks below cannot pass on leftovers.
    state.enabled = 0;
    state.changed = 1;
    state.color = ColorRGBAf(0, 0, 0, 0);
    BeginOnGUI(state, list);
    EXPECT_EQ(state.enabled, 1);
    EXPECT_EQ(state.changed, 0);
    EXPECT_EQ(state.depth, 1);
    EXPECT_EQ(state.color.a, 1.0f);
    SetMouseTooltip(state, u"tip");
    SetKeyboardTooltip(state, u"key");
    EXPECT_EQ(*state.mouseTooltip, u"tip");
    EndOnGUI(state);
    EXPECT_FALSE(state.mouseTooltip);
    EXPECT_FALSE(state.keyboardTooltip);
}
} // namespace
