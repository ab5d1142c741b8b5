#pragma once
// Test support: a key the user presses, queued on the GUI event queue as the player queues it;
// the selected widget reads it at its next update.
#include <cstdint>

#include "Runtime/Core/Services/GUIEventManager.h"
#include "ScriptAPI/IMGUI/EventTypes.h"

namespace KolviEngine::UI::Testing {

inline void QueueKeyDown(int32_t keyCode, int32_t modifiers = 0, char16_t character = 0)
{
    InputEvent event(0);
    event.type = kEventKeyDown;
    event.keyCode = keyCode;
    event.modifiers = modifiers;
    event.character = character;
    GetGUIEventManager().QueueEvent(event);
}

} // namespace KolviEngine::UI::Testing
