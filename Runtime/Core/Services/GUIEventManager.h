#pragma once
// The queue of input events between the platform input code, which produces them during the
// frame, and the immediate-mode GUI and the script event API, which consume them: first in,
// first out, with a few accesses by position and by display. Main thread only; no lock.
#include <cstddef>
#include <deque>

#include "Runtime/Core/Services/InputEvent.h"
#include "Runtime/Core/Utilities/LabelledString.h"

class GUIEventManager
{
public:
    // Events of the empty type and of type 16 are dropped; any other is copied to the back.
    void QueueEvent(const InputEvent& event);
    // False (out untouched) when empty; else the oldest event is copied into out and removed.
    bool PopEvent(InputEvent& out);
    void Clear() { m_Events.clear(); }
    size_t GetCount() const { return m_Events.size(); }
    // 0 is the oldest; the index is not checked.
    InputEvent& GetEvent(size_t index) { return m_Events[index]; }
    void RemoveEvent(size_t index) { m_Events.erase(m_Events.begin() + std::ptrdiff_t(index)); }
    // The newest queued event of that display, or null.
    InputEvent* FindLatestForDisplay(int32_t displayIndex);

private:
    std::deque<InputEvent, LabelledStringAllocator<InputEvent, kMemInput>> m_Events;
};

// The process-wide queue, built by the engine's initialise callbacks.
GUIEventManager& GetGUIEventManager();
