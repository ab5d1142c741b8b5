#pragma once
// A button that fires `onRepeat` when pressed and, while it is held, again a second and one
// interval later and then every `interval` seconds of game time; a late frame fires once, not
// once per missed interval. The scene's pointer callbacks call Press, Release and Leave. Main thread.
#include "ScriptAPI/Core/Events.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Bet15::Scene
{
class Bet15RepeatButton final : public KolviEngine::UserBehaviour
{
    KV_CLASS(Bet15RepeatButton, KolviEngine::UserBehaviour)
public:
    static constexpr float kFirstRepeatDelay = 1.0f;

    void Press();
    void Release() { pressed = false; }
    void Leave() { pressed = false; }
    void Update();

    float interval = 0.1f;
    sr::Ref<KolviEngine::EngineEvent<>> onRepeat = sr::New<KolviEngine::EngineEvent<>>();
    bool pressed = false;
    float lastTime = 0.0f;
};
} // namespace Bet15::Scene
