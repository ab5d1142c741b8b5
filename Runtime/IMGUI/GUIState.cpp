/*
 * Hands out control identifiers, filters events per control and moves keyboard focus for
 * immediate-mode GUI. BeginOnGUI attaches a behaviour's list and rewinds it, each control request
 * then advances the list's cursor, and EndOnGUI detaches it. During key-down passes the requests
 * also record the focusable neighbours of the focused control, which CycleKeyboardFocus reads once
 * the passes of all lists are done. Identifiers come from one counter shared by the displays, so
 * lists do not collide.
 */
#include "Runtime/IMGUI/GUIState.h"

void ControlIDList::ResetForPass()
{
    cursor = 0;
    tabState = 1;
    firstFocusable = lastFocusable = previousFocusable = nextFocusable = -1;
    hasKeyboardControl = false;
}

// The shared record is only pointed to and must outlive this state. currentEvent starts at the
// state's own event, an address that would dangle in a copy.
DisplayGUIState::DisplayGUIState(int32_t display, GUISharedControlState& sharedState)
    : shared(&sharedState), ownedEvent(display), currentEvent(&ownedEvent), displayIndex(display)
{
}

void BeginOnGUI(DisplayGUIState& state, ControlIDList& idList)
{
    state.idList = &idList;
    state.color = state.backgroundColor = state.contentColor = ColorRGBAf(1, 1, 1, 1);
    state.enabled = 1;
    state.changed = 0;
    state.depth = 1;
    idList.ResetForPass();
    ++state.onGUIDepth;
}

void EndOnGUI(DisplayGUIState& state)
{
    // A name that no control claimed is dropped here, so it cannot attach to a control of the next
    // behaviour. Tooltips must be read before this call.
    state.nextControlName.reset();
    state.mouseTooltip.reset();
    state.keyboardTooltip.reset();
    state.idList = nullptr;
    --state.onGUIDepth;
}

int32_t GetControlID(DisplayGUIState& state, int32_t hint, int32_t focus)
{
    return GetNextControlID(state, hint, focus, nullptr);
}

namespace
{
// Searches only from the cursor on, so entries passed over are out of reach until the next pass.
// With hints A, B, A stored under ids 1, 2, 3, asking for B gives 2 and moves the cursor to index
// 2; A then gives 3, and another A gets a new id.
int32_t LookUpOrAddEntry(ControlIDList& list, GUISharedControlState& shared, int32_t hint, bool focusable)
{
    const int32_t count = int32_t(list.entries.size());
    for (int32_t i = list.cursor; i < count; ++i)
    {
        const ControlIDEntry& entry = list.entries[size_t(i)];
        if (entry.hint != hint)
            continue;
        // Only the first entry with the hint counts; a zero id there is treated as not found.
        if (entry.id != 0)
        {
            list.cursor = i + 1;
            return entry.id;
        }
        break;
    }
    const int32_t id = shared.nextControlID++;
    if (list.entries.capacity() == list.entries.size())
        list.entries.reserve(list.entries.empty() ? 1 : list.entries.size() * 2);
    list.entries.push_back(ControlIDEntry{hint, id, focusable, Rectf(-1, -1, -1, -1)});
    // The cursor moves past the new entry to the end, so every further request in this pass
    // appends as well.
    list.cursor = int32_t(list.entries.size());
    return id;
}

// tabState 1 means the focused control has not been met, 2 that it was the latest focusable one, 3
// that its successor is known. With focus on 3 among 1, 3, 4: 1 becomes first and previous, 3
// switches to state 2, and 4 becomes next and last.
void TrackTab(ControlIDList& list, int32_t keyboardControl, int32_t id)
{
    if (list.tabState == 2)
    {
        list.nextFocusable = id;
        list.tabState = 3;
    }
    else if (list.tabState == 1)
    {
        if (list.firstFocusable == -1)
            list.firstFocusable = id;
        if (id == keyboardControl)
        {
            list.tabState = 2;
            list.hasKeyboardControl = true;
        }
        else
            list.previousFocusable = id;
    }
    list.lastFocusable = id;
}
} // namespace

int32_t GetNextControlID(DisplayGUIState& state, int32_t hint, int32_t focus, const Rectf* rect)
{
    ControlIDList* list = state.idList;
    if (list == nullptr)
        return state.shared->nextControlID++;

    const int64_t type = state.currentEvent->type;
    int32_t id = -1;
    // A used event leaves the cursor and entries alone and yields -1, so no identifiers are spent
    // on it.
    if (type != kGUIUsed)
    {
        const bool focusable = focus == kGUIFocusKeyboard || focus > kGUIFocusPassive;
        id = LookUpOrAddEntry(*list, *state.shared, hint, focusable);
        // Layout passes are excluded, so a rect stored by an earlier pass survives them. Found or
        // added, the entry just handled sits at cursor - 1.
        if (rect != nullptr && type != kGUILayout && (focus > kGUIFocusPassive || (focus & 1) != 0))
            list->entries[size_t(list->cursor - 1)].rect = *rect;
        if (type == kGUIKeyDown && state.enabled == 1 && focusable)
            TrackTab(*list, state.keyboardControl, id);
    }
    if (focus != kGUIFocusPassive && state.nextControlName)
    {
        AddNamedControl(state, *state.nextControlName, id);
        state.nextControlName.reset();
    }
    return id;
}

int32_t GetEventTypeForControl(const DisplayGUIState& state, const InputEvent& event, int32_t id)
{
    const int32_t hot = state.shared->hotControl;
    if (hot == 0)
        return GetEventType(state, event);
    const int32_t t = int32_t(event.type);
    const bool keyboardType = t == kGUIKeyDown || t == kGUIKeyUp || t == kGUIScrollWheel;
    const bool mouseType = t >= kGUIMouseDown && t <= kGUIMouseDrag;
    // Repaint and layout leave here, ahead of the enabled test, so a disabled GUI is still laid
    // out and drawn.
    if (!keyboardType && !mouseType)
        return t;
    if (state.enabled == 0)
        return kGUIIgnore;
    if (state.clip.IsMouseInside())
        return t;
    // Outside the visible clip only the control holding the mouse (and, for keys, the focused
    // one) still sees the event.
    if (id == hot || (keyboardType && id == state.keyboardControl))
        return t;
    return kGUIIgnore;
}

int32_t CycleKeyboardFocus(const std::vector<ControlIDList*>& lists, bool forward)
{
    const int32_t n = int32_t(lists.size());
    if (n == 0)
        return 0;
    int32_t holder = -1;
    for (int32_t i = 0; i < n; ++i)
        if (lists[size_t(i)]->hasKeyboardControl)
        {
            holder = i;
            break;
        }
    if (forward)
    {
        if (holder >= 0 && lists[size_t(holder)]->nextFocusable != -1)
            return lists[size_t(holder)]->nextFocusable;
        // The search starts after the holder and reaches the holder's own list last, so a single
        // list wraps onto itself. With n = 2 and holder 1, it visits 0, then 1.
        const int32_t start = holder >= 0 ? (holder + 1) % n : 0;
        for (int32_t step = 0; step < n; ++step)
        {
            const ControlIDList& list = *lists[size_t((start + step) % n)];
            if (list.firstFocusable != -1)
                return list.firstFocusable;
        }
        return 0;
    }
    if (holder >= 0 && lists[size_t(holder)]->previousFocusable != -1)
        return lists[size_t(holder)]->previousFocusable;
    // Backward from the holder's predecessor round to the holder itself; without one from the end.
    const int32_t start = holder >= 0 ? holder - 1 + n : n - 1;
    for (int32_t step = 0; step < n; ++step)
    {
        // Adding n keeps the left operand of % from going negative. For holder 0 of 2, start is 1
        // and the lists visited are 1, then 0.
        const ControlIDList& list = *lists[size_t((start - step + n) % n)];
        if (list.lastFocusable != -1)
            return list.lastFocusable;
    }
    return 0;
}

SavedGUIState SaveGUIState(const DisplayGUIState& state)
{
    return SavedGUIState{state.clip.GetMatrix(), state.color, state.contentColor, state.backgroundColor,
                         state.enabled != 0};
}

void RestoreGUIState(DisplayGUIState& state, const SavedGUIState& saved)
{
    // Colours and the enabled flag are restored even when the clip stack refuses the matrix.
    state.clip.SetMatrix(*state.currentEvent, saved.matrix);
    state.color = saved.color;
    state.contentColor = saved.contentColor;
    state.backgroundColor = saved.backgroundColor;
    state.enabled = saved.enabled ? 1 : 0;
}

void SetMouseTooltip(DisplayGUIState& state, const std::u16string& text)
{
    state.mouseTooltip = std::make_unique<std::u16string>(text);
}

void SetKeyboardTooltip(DisplayGUIState& state, const std::u16string& text)
{
    state.keyboardTooltip = std::make_unique<std::u16string>(text);
}

void AddNamedControl(DisplayGUIState& state, const std::string& name, int32_t id)
{
    if (!state.namedControls)
        state.namedControls = std::make_unique<std::map<std::string, std::pair<int32_t, int32_t>>>();
    auto& names = *state.namedControls;
    // Drops the id's former name first. Stopping at the first match is enough because this
    // function never leaves two names for one id, and it is required because erase invalidates the
    // iterator.
    for (auto it = names.begin(); it != names.end(); ++it)
        if (it->second.first == id)
        {
            names.erase(it);
            break;
        }
    names[name] = {id, state.runningWindowID};
}
