#pragma once
// The wheel table's one static event: listeners added and removed by the scene's wiring, raised
// with no arguments (nothing happens without listeners). `Clear` drops them all as a table closes.
// Main thread.
#include "ScriptAPI/Core/Events.h"

namespace AnimalWheel
{
class WheelEvents
{
public:
    using Callback = KolviEngine::EngineAction<>;

    static void Add(const sr::Ref<Callback>& callback) { Event() = Callback::Combine(Event(), callback); }
    static void Remove(const sr::Ref<Callback>& callback) { Event() = Callback::Remove(Event(), callback); }
    static void Raise()
    {
        // A listener may remove itself while raised: the chain raised is the one held now.
        if (const sr::Ref<Callback> listeners = Event())
            listeners->Invoke();
    }
    static void Clear() { Event() = nullptr; }

private:
    static sr::Ref<Callback>& Event()
    {
        static sr::Ref<Callback> listeners;
        return listeners;
    }
};
} // namespace AnimalWheel
