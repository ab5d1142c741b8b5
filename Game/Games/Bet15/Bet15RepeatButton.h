#pragma once
// A button that fires `onRepeat` when pressed and, while it is held, again a second and one
// interval later and then every `interval` seconds of game time; a late frame fires once, not
// once per missed interval. The scene's pointer callbacks call Press, Release and Leave. Main thread.
#include "ScriptAPI/Core/Events.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Bet15::Scene
{
// The repeat's event as a class of its own: the scene stores the listeners it binds, which the
// generic event type does not keep.
class Bet15RepeatEvent final : public KolviEngine::EngineEvent<>
{
    KV_CLASS(Bet15RepeatEvent, KolviEngine::EngineEvent<>)
};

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
    sr::Ref<Bet15RepeatEvent> onRepeat = sr::New<Bet15RepeatEvent>();
    bool pressed = false;
    float lastTime = 0.0f;
};
} // namespace Bet15::Scene
