// The engine side of KolviEngine.Event, GUIClip and GUISettings over the immediate-mode GUI's
// per-display states. An event's record is an InputEvent the script object's m_Native holds from
// Init to Cleanup; made current, it is the record every dispatch of its display writes into.
#include <cstdint>

#include "Runtime/Core/Services/GUIEventManager.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/OnGUIDispatcher.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "ScriptAPI/IMGUI/GUIClip.h"

namespace {

// The platform's caret flashes this many times a second.
constexpr float kCursorFlashSpeed = 2.0f;

InputEvent* RecordOf(KolviEngine::Event* event)
{
    return event ? reinterpret_cast<InputEvent*>(intptr_t(event->m_Native)) : nullptr;
}

InputEvent& RequireRecord(KolviEngine::Event* event)
{
    InputEvent* record = RecordOf(event);
    if (!record)
        RaiseNullReferenceException("%s", "GetRef");
    return *record;
}

void RequireDisplay(int32_t display)
{
    if (display < 0 || display >= kGUIDisplayCount)
        RaiseArgumentException("Display index %d is outside 0 to %d", display, kGUIDisplayCount - 1);
}

// The GUI state an event is filtered through; null without the GUI module.
const DisplayGUIState* StateOfRecord(const InputEvent& record)
{
    OnGUIDispatcher* dispatcher = FindOnGUIDispatcher();
    if (!dispatcher || record.displayIndex < 0 || record.displayIndex >= kGUIDisplayCount)
        return nullptr;
    return &dispatcher->GetState(record.displayIndex);
}

DisplayGUIState& RequireCurrentState()
{
    OnGUIDispatcher* dispatcher = FindOnGUIDispatcher();
    if (!dispatcher)
        RaiseInvalidOperationException("%s", "The immediate-mode GUI is not running");
    return dispatcher->GetCurrentState();
}

} // namespace

void ICALL_Event_Cleanup(KolviEngine::Event* self)
{
    InputEvent* record = RecordOf(self);
    if (!record)
        return;
    // A display still reading the record goes back to its own event.
    if (OnGUIDispatcher* dispatcher = FindOnGUIDispatcher())
        for (int32_t display = 0; display < kGUIDisplayCount; ++display)
        {
            DisplayGUIState& state = dispatcher->GetState(display);
            if (state.currentEvent == record)
            {
                state.ownedEvent = *record;
                state.currentEvent = &state.ownedEvent;
            }
        }
    self->m_Native = sr::IntPtr{};
    delete record;
}

// A record made before is freed first, so a second Init loses nothing.
void ICALL_Event_Init(KolviEngine::Event* self, int32_t display)
{
    RequireNonNull(self);
    RequireDisplay(display);
    ICALL_Event_Cleanup(self);
    self->m_Native = sr::IntPtr(reinterpret_cast<intptr_t>(new InputEvent(display)));
}

int32_t ICALL_Event_get_rawType(KolviEngine::Event* self)
{
    return int32_t(RequireRecord(self).type);
}

int32_t ICALL_Event_get_type(KolviEngine::Event* self)
{
    const InputEvent& record = RequireRecord(self);
    const DisplayGUIState* state = StateOfRecord(record);
    return state ? GetEventType(*state, record) : int32_t(record.type);
}

int32_t ICALL_Event_GetTypeForControl(KolviEngine::Event* self, int32_t controlId)
{
    const InputEvent& record = RequireRecord(self);
    const DisplayGUIState* state = StateOfRecord(record);
    return state ? GetEventTypeForControl(*state, record, controlId) : int32_t(record.type);
}

void ICALL_Event_Internal_GetMousePosition(KolviEngine::Event* self, KolviEngine::Vector2* position)
{
    const InputEvent& record = RequireRecord(self);
    *position = KolviEngine::Vector2(record.mousePosition[0], record.mousePosition[1]);
}

int32_t ICALL_Event_get_modifiers(KolviEngine::Event* self)
{
    return RequireRecord(self).modifiers;
}

int32_t ICALL_Event_get_keyCode(KolviEngine::Event* self)
{
    return RequireRecord(self).keyCode;
}

char16_t ICALL_Event_get_character(KolviEngine::Event* self)
{
    return char16_t(RequireRecord(self).character);
}

sr::String* ICALL_Event_get_commandName(KolviEngine::Event* self)
{
    const char* name = RequireRecord(self).commandName;
    return sr::Autorelease(name ? sr::String::FromUtf8(name) : sr::String::Empty());
}

void ICALL_Event_Use(KolviEngine::Event* self)
{
    RequireRecord(self).type = kGUIUsed;
}

void ICALL_Event_set_displayIndex(KolviEngine::Event* self, int32_t display)
{
    InputEvent& record = RequireRecord(self);
    RequireDisplay(display);
    record.displayIndex = display;
}

// The record takes over what its display's state holds now, so the running pass keeps its event.
void ICALL_Event_Internal_SetNativeEvent(sr::IntPtr address)
{
    InputEvent* record = reinterpret_cast<InputEvent*>(intptr_t(address));
    if (!record)
        RaiseNullReferenceException("%s", "GetRef");
    OnGUIDispatcher* dispatcher = FindOnGUIDispatcher();
    if (!dispatcher || record->displayIndex < 0 || record->displayIndex >= kGUIDisplayCount)
        return;
    DisplayGUIState& state = dispatcher->GetState(record->displayIndex);
    if (state.currentEvent == record)
        return;
    const int32_t display = record->displayIndex;
    *record = *state.currentEvent;
    record->displayIndex = display;
    state.currentEvent = record;
}

bool ICALL_Event_PopEvent(KolviEngine::Event* event)
{
    InputEvent& record = RequireRecord(event);
    return GetGUIEventManager().PopEvent(record);
}

void ICALL_GUIClip_INTERNAL_CALL_Push(KolviEngine::Rect* rect, KolviEngine::Vector2* scrollOffset,
                                      KolviEngine::Vector2* renderOffset, bool resetOffset)
{
    DisplayGUIState& state = RequireCurrentState();
    Vector2f scroll(scrollOffset->x, scrollOffset->y);
    state.clip.Push(*state.currentEvent, Rectf(rect->x, rect->y, rect->width, rect->height), scroll,
                    Vector2f(renderOffset->x, renderOffset->y), resetOffset);
}

void ICALL_GUIClip_Pop()
{
    DisplayGUIState& state = RequireCurrentState();
    state.clip.Pop(*state.currentEvent);
}

float ICALL_GUISettings_Internal_GetCursorFlashSpeed()
{
    return kCursorFlashSpeed;
}
