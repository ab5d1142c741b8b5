/*
 * Carries each GUI event from the queue, or a repaint made here, to the behaviours that want its
 * display. DispatchEvent copies the event into the display's state, loads that display's focus,
 * runs the behaviours through RunOnGUI, then stores the focus and hands back only the final type.
 * Behaviours answer by changing the shared state: its event type says "used", its depth sets their
 * order. The display stack and the noted current state must follow every push, pop, begin and end,
 * so that nested dispatches return to the right display.
 */
#include "Runtime/IMGUI/OnGUIDispatcher.h"

#include <algorithm>
#include <string>

#include "Runtime/Core/Services/GUIEventManager.h"
#include "Runtime/Core/Threads/MachineClock.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/IMGUI/GUIDrawing.h"

namespace
{
constexpr uint16_t kCharacterTab = 9;
constexpr uint16_t kCharacterBackTab = 25;
constexpr int32_t kModifierShift = 1;

// Gives 1 for forward, -1 for backward and 0 for no Tab. Shift alone sets the direction, so
// character 25 without Shift still gives 1.
int32_t TabDirection(const InputEvent& event)
{
    if (event.type != kGUIKeyDown || (event.character != kCharacterTab && event.character != kCharacterBackTab))
        return 0;
    return (event.modifiers & kModifierShift) != 0 ? -1 : 1;
}
} // namespace

OnGUIDispatcher::OnGUIDispatcher()
{
    for (int32_t d = 0; d < kGUIDisplayCount; ++d)
    {
        m_States[size_t(d)] = std::make_unique<DisplayGUIState>(d, m_Shared);
        m_LastEvent[size_t(d)].type = 0;
    }
}

void OnGUIDispatcher::PushDisplay(int32_t display)
{
    m_DisplayStack.push_back(display);
    NoteCurrentStateInPass();
}

void OnGUIDispatcher::PopDisplay()
{
    m_DisplayStack.pop_back();
    NoteCurrentStateInPass();
}

void OnGUIDispatcher::NoteCurrentStateInPass()
{
    DisplayGUIState& state = GetCurrentState();
    // The states are created once in the constructor and never replaced, so this pointer stays
    // valid between notes.
    m_CurrentStateInPass = state.onGUIDepth > 0 ? &state : nullptr;
}

void OnGUIDispatcher::SetTargetSize(float width, float height)
{
    for (auto& state : m_States)
        state->clip.SetTargetSize(width, height, state->pixelsPerPoint);
}

void OnGUIDispatcher::AddBehaviour(IOnGUIBehaviour& behaviour)
{
    // Removing first keeps a behaviour linked at most once; adding it again moves it to the end.
    RemoveBehaviour(behaviour);
    m_Behaviours.push_back(&behaviour);
}

void OnGUIDispatcher::RemoveBehaviour(IOnGUIBehaviour& behaviour)
{
    m_Behaviours.erase(std::remove(m_Behaviours.begin(), m_Behaviours.end(), &behaviour), m_Behaviours.end());
}

void OnGUIDispatcher::ProcessQueuedEvents(GUIEventManager& queue)
{
    // OnGUI draws what it decides at each repaint: a frame with an OnGUI behaviour is drawn.
    if (!m_Behaviours.empty())
        NotePictureChange();
    // Taken before used events leave the queue, and mouse moves count here. A display with nothing
    // queued keeps its earlier event for the next repaint.
    for (int32_t d = 0; d < kGUIDisplayCount; ++d)
        if (InputEvent* latest = queue.FindLatestForDisplay(d))
            m_LastEvent[size_t(d)] = *latest;

    m_UsedPositions.clear();
    // The count is read every step: a behaviour may queue or pop events while it runs.
    for (size_t i = 0; i < queue.GetCount(); ++i)
    {
        // Worked on as a copy: the queue may change while behaviours run, and an unused event must
        // stay in it unaltered.
        InputEvent event = queue.GetEvent(i);
        if (event.type == kGUIMouseMove)
            continue;
        if ((event.type == kGUIMouseDown || event.type == kGUIMouseUp || event.type == kGUIKeyDown) &&
            event.displayIndex >= 0 && event.displayIndex < kGUIDisplayCount)
            m_LastInputTime[size_t(event.displayIndex)] = float(GetTimeSinceStartup());
        DispatchEvent(event, true);
        if (event.type == kGUIUsed)
            m_UsedPositions.push_back(i);
    }
    // Removing from the back keeps the smaller positions valid: with 1 and 3 used, taking 1 first
    // would move the other event to 2.
    for (auto it = m_UsedPositions.rbegin(); it != m_UsedPositions.rend(); ++it)
        if (*it < queue.GetCount())
            queue.RemoveEvent(*it);
}

void OnGUIDispatcher::RepaintDisplay(int32_t display)
{
    if (display < 0 || display >= kGUIDisplayCount)
        return;
    // Position, modifiers and the rest come from the last event; only type and display are
    // replaced.
    InputEvent repaint = m_LastEvent[size_t(display)];
    repaint.type = kGUIRepaint;
    repaint.displayIndex = display;
    const Vector2f target = GetGUIRenderTargetSize();
    SetTargetSize(target.x, target.y);
    DispatchEvent(repaint, false);
}

void OnGUIDispatcher::LoadFocus(int32_t display, DisplayGUIState& state)
{
    FocusRecord& record = m_Focus[size_t(display)];
    state.keyboardControl = record.keyboardControl;
    state.showKeyboardFocus = record.showKeyboardFocus;
    // The map is moved out, so the record holds none until StoreFocus moves it back; every way out
    // of DispatchEvent after this load must store.
    state.namedControls = std::move(record.namedControls);
}

void OnGUIDispatcher::StoreFocus(int32_t display, DisplayGUIState& state)
{
    FocusRecord& record = m_Focus[size_t(display)];
    record.keyboardControl = state.keyboardControl;
    record.showKeyboardFocus = state.showKeyboardFocus;
    record.namedControls = std::move(state.namedControls);
}

void OnGUIDispatcher::SortCallList()
{
    // Stable and in place: equal depths keep the layout order, and no buffer is allocated.
    for (size_t i = 1; i < m_CallList.size(); ++i)
    {
        const OnGUICallEntry entry = m_CallList[i];
        size_t j = i;
        // Depths 0, 5, 0 become 0, 0, 5: the last entry passes the 5 but stops at the equal 0.
        for (; j > 0 && m_CallList[j - 1].depth > entry.depth; --j)
            m_CallList[j] = m_CallList[j - 1];
        m_CallList[j] = entry;
    }
}

void OnGUIDispatcher::DispatchEvent(InputEvent& event, bool isQueuedEvent)
{
    // Events of a display this GUI does not have are left as they are.
    const int32_t d = event.displayIndex;
    if (d < 0 || d >= kGUIDisplayCount)
        return;
    DisplayGUIState& state = GetState(d);
    *state.currentEvent = event;
    // Read afresh each time: a pass may install another record as the display's current event.
    const auto current = [&state]() -> InputEvent& { return *state.currentEvent; };
    PushDisplay(d);
    LoadFocus(d, state);
    state.pixelsPerPoint = 1.0f;

    if (m_Behaviours.empty())
    {
        StoreFocus(d, state);
        m_MouseUsed = false;
        PopDisplay();
        return;
    }

    // Read before any behaviour runs, because using the event overwrites its type.
    const int32_t tabDirection = TabDirection(current());
    const uint32_t displayBit = 1u << uint32_t(d & 31);
    bool used = false;
    m_LayoutSet.clear();
    // Non-layout behaviours run at once, so they get the event before any layout behaviour, even
    // one linked earlier. Once it is used the rest of them are skipped, but layout behaviours are
    // still collected.
    for (IOnGUIBehaviour* behaviour : m_Behaviours)
    {
        if ((behaviour->GetGUITargetDisplays() & displayBit) == 0)
            continue;
        if (behaviour->UsesGUILayout())
            m_LayoutSet.push_back(behaviour);
        else if (!used)
            used = RunOnGUI(d, *behaviour, 0, 0);
    }

    m_CallList.clear();
    if (!m_LayoutSet.empty())
    {
        const int64_t type = current().type;
        current().type = kGUILayout;
        for (IOnGUIBehaviour* behaviour : m_LayoutSet)
        {
            RunOnGUI(d, *behaviour, 1, 0);
            // Depth belongs to the display's state, which the next behaviour shares, so it is read
            // right after each call.
            m_CallList.push_back(OnGUICallEntry{state.depth, behaviour});
        }
        SortCallList();
        current().type = type;
    }

    if (isQueuedEvent)
    {
        state.mouseUsed = m_MouseUsed ? 1 : 0;
        if (!used)
            for (const OnGUICallEntry& entry : m_CallList)
                if ((used = RunOnGUI(d, *entry.behaviour, 1, 0)))
                    break;
        // A mouse-down that nobody used drops the keyboard focus.
        if (current().type == kGUIMouseDown && !used)
            state.keyboardControl = 0;
        if ((current().type == kGUIMouseDown || current().type == kGUIMouseUp) && used)
            state.mouseUsed = 1;
    }
    else
    {
        state.mouseUsed = 0;
        m_MouseUsed = false;
        // Largest depth first, so the smallest is painted last and ends on top; input goes the
        // other way and reaches that one first.
        for (auto it = m_CallList.rbegin(); it != m_CallList.rend(); ++it)
            RunOnGUI(d, *it->behaviour, 1, 0);
    }

    // Tab moves the focus only when no behaviour used it, through the layout behaviours' controls
    // in depth order.
    if (tabDirection != 0 && !used && !m_CallList.empty())
    {
        m_FocusLists.clear();
        for (const OnGUICallEntry& entry : m_CallList)
            m_FocusLists.push_back(&entry.behaviour->GetControlIDList());
        state.keyboardControl = CycleKeyboardFocus(m_FocusLists, tabDirection > 0);
    }

    StoreFocus(d, state);
    // Carried into the next queued event; a repaint clears it before its draw calls.
    m_MouseUsed = state.mouseUsed != 0;
    event.type = current().type;
    PopDisplay();
}

bool OnGUIDispatcher::RunOnGUI(int32_t display, IOnGUIBehaviour& behaviour, int32_t layout, int32_t skinMode)
{
    DisplayGUIState& state = GetState(display);
    state.clip.ResetClips(*state.currentEvent);
    BeginOnGUI(state, behaviour.GetControlIDList());
    NoteCurrentStateInPass();
    try
    {
        // Begin is inside the try as well, so a throw from it takes the same way out as one from
        // OnGUI.
        behaviour.BeginGUI(display, skinMode, layout);
        behaviour.InvokeOnGUI();
    }
    catch (...)
    {
        const std::exception_ptr exception = std::current_exception();
        const bool accepted = behaviour.EndGUIFromException(exception);
        // A throw can leave pushed clips open, so they are dropped here instead of being closed by
        // EndClips.
        state.clip.ClearClips();
        EndOnGUI(state);
        NoteCurrentStateInPass();
        if (!accepted)
        {
            std::string message = "OnGUI raised an exception";
            try
            {
                std::rethrow_exception(exception);
            }
            catch (const std::exception& e)
            {
                message = e.what();
            }
            catch (...)
            {
            }
            KV_LOG_ERROR_OBJECT(message.c_str(), behaviour.GetInstanceID());
            // After a logged exception the event counts as not used, and the dispatch goes on to
            // the next behaviour.
            return false;
        }
        return state.currentEvent->type == kGUIUsed;
    }
    behaviour.EndGUI(layout);
    EndOnGUI(state);
    NoteCurrentStateInPass();
    state.clip.EndClips(*state.currentEvent);
    return state.currentEvent->type == kGUIUsed;
}
