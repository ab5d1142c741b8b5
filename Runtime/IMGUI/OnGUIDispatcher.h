#pragma once
// The OnGUI pass: the behaviours that have an OnGUI method, the per-display GUI states, and the
// two per-frame entry points that hand them the queued input events and a repaint event. One
// event goes to the non-layout behaviours until one uses it, then through a layout pass of the
// layout behaviours (sorted by the depth they ask for) and the event itself in depth order;
// repaint draws back to front. Main thread only.
#include <array>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Services/InputEvent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/IIMGUI.h"

class GUIEventManager;

constexpr int32_t kGUIDisplayCount = 8;

struct OnGUICallEntry
{
    int32_t depth;
    IOnGUIBehaviour* behaviour;
};

class OnGUIDispatcher
{
public:
    OnGUIDispatcher();
    OnGUIDispatcher(const OnGUIDispatcher&) = delete;
    OnGUIDispatcher& operator=(const OnGUIDispatcher&) = delete;

    // Links at the end, unlinking first when already present.
    void AddBehaviour(IOnGUIBehaviour& behaviour);
    void RemoveBehaviour(IOnGUIBehaviour& behaviour);

    // Every queued event but mouse moves, in order; the used ones leave the queue.
    void ProcessQueuedEvents(GUIEventManager& queue);
    // A repaint event made from the latest queued event of the display.
    void RepaintDisplay(int32_t display);
    // Writes the final event type back into event.
    void DispatchEvent(InputEvent& event, bool isQueuedEvent);
    // One behaviour's OnGUI with the script-side begin and end steps; true when the event is used
    // afterwards.
    bool RunOnGUI(int32_t display, IOnGUIBehaviour& behaviour, int32_t layout, int32_t skinMode);

    DisplayGUIState& GetState(int32_t display) { return *m_States[size_t(display)]; }
    // The display of the event being dispatched (0 outside dispatch).
    int32_t GetCurrentDisplay() const { return m_DisplayStack.empty() ? 0 : m_DisplayStack.back(); }
    DisplayGUIState& GetCurrentState() { return GetState(GetCurrentDisplay()); }
    // The current state while a pass runs on it (depth above 0), else null. Noted whenever the
    // display stack or a pass's depth moves, which only DispatchEvent and RunOnGUI do: every
    // layout control's start asks.
    DisplayGUIState* GetCurrentStateInPass() const { return m_CurrentStateInPass; }
    GUISharedControlState& GetSharedState() { return m_Shared; }
    bool GetMouseUsed() const { return m_MouseUsed; }
    float GetLastInputTime(int32_t display) const { return m_LastInputTime[size_t(display)]; }
    const InputEvent& GetLastEvent(int32_t display) const { return m_LastEvent[size_t(display)]; }
    // Size of the target the repaint projection maps onto.
    void SetTargetSize(float width, float height);

private:
    struct FocusRecord
    {
        int32_t keyboardControl = 0;
        int32_t showKeyboardFocus = 1;
        std::unique_ptr<std::map<std::string, std::pair<int32_t, int32_t>>> namedControls;
    };
    void LoadFocus(int32_t display, DisplayGUIState& state);
    void StoreFocus(int32_t display, DisplayGUIState& state);
    void SortCallList();
    void PushDisplay(int32_t display);
    void PopDisplay();
    void NoteCurrentStateInPass();

    GUISharedControlState m_Shared;
    std::array<std::unique_ptr<DisplayGUIState>, kGUIDisplayCount> m_States;
    std::vector<IOnGUIBehaviour*> m_Behaviours;
    // Capacity is kept from event to event, so a steady frame allocates nothing for them.
    std::vector<IOnGUIBehaviour*> m_LayoutSet;
    std::vector<OnGUICallEntry> m_CallList;
    std::vector<ControlIDList*> m_FocusLists;
    std::vector<size_t> m_UsedPositions;
    std::vector<int32_t> m_DisplayStack;
    DisplayGUIState* m_CurrentStateInPass = nullptr;
    bool m_MouseUsed = false;
    std::array<float, kGUIDisplayCount> m_LastInputTime{};
    std::array<InputEvent, kGUIDisplayCount> m_LastEvent;
    std::array<FocusRecord, kGUIDisplayCount> m_Focus;
};
