#pragma once
// Immediate-mode GUI state: one record per display (colours, enabled flag, clip stack, the event
// being handled, keyboard focus, OnGUI nesting) and one record all displays share (hot control and
// the control-identifier counter). A control gets a stable identifier across the passes of one
// event and across frames from its behaviour's ControlIDList, looked up by hint in request order.
// Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Services/InputEvent.h"
#include "Runtime/IMGUI/GUIClip.h"

// Event type codes the GUI filters by.
enum GUIEventType : int32_t
{
    kGUIMouseDown = 0,
    kGUIMouseUp = 1,
    kGUIMouseMove = 2,
    kGUIMouseDrag = 3,
    kGUIKeyDown = 4,
    kGUIKeyUp = 5,
    kGUIScrollWheel = 6,
    kGUIRepaint = 7,
    kGUILayout = 8,
    kGUIIgnore = 11,
    kGUIUsed = 12,
};

// The focus argument of GetControlID: 1 and anything above 2 take keyboard focus; passive neither
// takes focus nor a control name.
enum GUIFocusType : int32_t
{
    kGUIFocusNone = 0,
    kGUIFocusKeyboard = 1,
    kGUIFocusPassive = 2,
};

struct ControlIDEntry
{
    int32_t hint;
    int32_t id;
    bool focusable;
    Rectf rect;
};

struct ControlIDList
{
    int32_t tabState = 1;
    int32_t firstFocusable = -1;
    int32_t lastFocusable = -1;
    int32_t previousFocusable = -1;
    int32_t nextFocusable = -1;
    bool hasKeyboardControl = false;
    std::vector<ControlIDEntry> entries;
    int32_t cursor = 0;

    // Start of an OnGUI pass: lookups start over, tab tracking is cleared; entries stay.
    void ResetForPass();
};

struct GUISharedControlState
{
    int32_t nextControlID = 1;
    int32_t hotControl = 0;
    bool hoverAllowed = true;
};

struct DisplayGUIState
{
    DisplayGUIState(int32_t display, GUISharedControlState& sharedState);
    // currentEvent may point at the state's own event.
    DisplayGUIState(const DisplayGUIState&) = delete;
    DisplayGUIState& operator=(const DisplayGUIState&) = delete;

    int32_t keyboardControl = 0;
    // Control name to (control id, window id); one name per id.
    std::unique_ptr<std::map<std::string, std::pair<int32_t, int32_t>>> namedControls;
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    ColorRGBAf backgroundColor = ColorRGBAf(1, 1, 1, 1);
    ColorRGBAf contentColor = ColorRGBAf(1, 1, 1, 1);
    int32_t enabled = 1;
    int32_t changed = 0;
    int32_t depth = 0;
    int32_t showKeyboardFocus = 1;
    std::unique_ptr<std::string> nextControlName;
    std::unique_ptr<std::u16string> mouseTooltip;
    std::unique_ptr<std::u16string> keyboardTooltip;
    ControlIDList* idList = nullptr;
    GUIClipState clip;
    int32_t mouseUsed = 0;
    GUISharedControlState* shared;
    InputEvent ownedEvent;
    InputEvent* currentEvent;
    int32_t displayIndex;
    int32_t onGUIDepth = 0;
    float pixelsPerPoint = 1.0f;
    // Id of the window whose OnGUI runs, -1 outside windows.
    int32_t runningWindowID = -1;
};

void BeginOnGUI(DisplayGUIState& state, ControlIDList& idList);
void EndOnGUI(DisplayGUIState& state);

int32_t GetControlID(DisplayGUIState& state, int32_t hint, int32_t focus);
// rect may be null.
int32_t GetNextControlID(DisplayGUIState& state, int32_t hint, int32_t focus, const Rectf* rect);

// The types every state passes as they are: only mouse and key events are filtered.
inline bool IsUnfilteredEventType(int32_t t) { return t == kGUIRepaint || t == kGUILayout || t == kGUIUsed; }

// Inline: every control of every pass asks, most of them through one engine call.
inline int32_t GetEventType(const DisplayGUIState& state, const InputEvent& event)
{
    const int32_t t = int32_t(event.type);
    if (state.enabled == 0)
        return IsUnfilteredEventType(t) ? t : kGUIIgnore;
    if (!state.clip.IsMouseInside() && (t == kGUIMouseDown || t == kGUIMouseUp || t == 9 || t == 10 || t == 16))
        return kGUIIgnore;
    return t;
}
int32_t GetEventTypeForControl(const DisplayGUIState& state, const InputEvent& event, int32_t id);

// The lists of one key-down pass in depth order; returns the control Tab (forward) or Shift+Tab
// moves the keyboard focus to, 0 when nothing is focusable.
int32_t CycleKeyboardFocus(const std::vector<ControlIDList*>& lists, bool forward);

struct SavedGUIState
{
    Matrix4x4f matrix;
    ColorRGBAf color;
    ColorRGBAf contentColor;
    ColorRGBAf backgroundColor;
    bool enabled;
};

SavedGUIState SaveGUIState(const DisplayGUIState& state);
// A non-invertible saved matrix is refused by the clip stack and the previous one kept.
void RestoreGUIState(DisplayGUIState& state, const SavedGUIState& saved);

void SetMouseTooltip(DisplayGUIState& state, const std::u16string& text);
void SetKeyboardTooltip(DisplayGUIState& state, const std::u16string& text);
void AddNamedControl(DisplayGUIState& state, const std::string& name, int32_t id);
