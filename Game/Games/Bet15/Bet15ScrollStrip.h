#pragma once
// The strip that scrolls sideways under the result show: `StartScroll` glides it 7200 units left
// in its parent's space over 15 s at constant speed; at the end the strip-end sound plays, and
// 4 s later the strip jumps back to x = 0 (keeping the y and z it has then) and the scene puts
// the result pieces back. Main thread.
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Bet15::Scene
{
class Bet15ScrollStrip final : public KolviEngine::UserBehaviour
{
    KV_CLASS(Bet15ScrollStrip, KolviEngine::UserBehaviour)
public:
    static constexpr float kTravel = 7200.0f;
    static constexpr float kScrollSeconds = 15.0f;
    static constexpr float kLinearEase = 21.0f;
    static constexpr float kPauseSeconds = 4.0f;

    static Bet15ScrollStrip* get_Instance() { return s_Instance; }

    void Awake();
    void OnDestroy();
    void StartScroll();
    void MoveToTarget();
    // The move's completion message.
    void ScrollEnd();

    KolviEngine::Vector3 target{};

private:
    sr::Enumerator PauseThenReturn();

    static inline Bet15ScrollStrip* s_Instance = nullptr;
};
} // namespace Bet15::Scene
