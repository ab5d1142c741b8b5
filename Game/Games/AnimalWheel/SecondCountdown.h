#pragma once
// A label counting whole seconds down on real time: started at n it shows n, n-1, ... 0 a second
// apart and raises `Finished` a second after 0. While `hold` is set the count stands still. The
// live one is `Current()` from its wake. Main thread.
#include <cstdint>

#include "ScriptAPI/Core/Events.h"
#include "UI/Graphics/Text.h"

namespace AnimalWheel::Scene
{
class SecondCountdown final : public KolviEngine::UserBehaviour
{
    KV_CLASS(SecondCountdown, KolviEngine::UserBehaviour)
public:
    using Callback = KolviEngine::EngineAction<>;

    static SecondCountdown* Current() { return s_Current; }

    void Awake() { s_Current = this; }
    void OnDestroy();
    void Update();

    void StartCount(int32_t seconds);
    // The current real time taken as the last tick.
    void MarkTime();
    // Whether a whole second passed since the last tick; when it did, now is the last tick.
    bool ConsumeSecond();
    void RaiseFinished();
    void AddFinished(const sr::Ref<Callback>& callback) { Finished = Callback::Combine(Finished, callback); }
    void RemoveFinished(const sr::Ref<Callback>& callback) { Finished = Callback::Remove(Finished, callback); }

    sr::Ref<KolviEngine::UI::Text> label;
    float lastTick = 0.0f;
    int32_t remaining = 0;
    bool hold = false;
    bool running = false;
    sr::Ref<Callback> Finished;

private:
    void Tick();
    static inline SecondCountdown* s_Current = nullptr;
};
} // namespace AnimalWheel::Scene
