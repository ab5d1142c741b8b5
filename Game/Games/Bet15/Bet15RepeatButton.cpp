/*
 * Press calls the listeners at once and leaves pressed and lastTime for Update to test on later
 * frames.
 */
#include "Game/Games/Bet15/Bet15RepeatButton.h"

#include "Game/Core/Common/GameAssembly.h"
#include "ScriptAPI/Core/Services.h"

namespace Bet15::Scene
{
KV_REFLECT(Bet15RepeatEvent, "Kolvi.Game.Bet15", "Bet15RepeatButton/Bet15RepeatEvent", GameCore::kGameAssembly)
{
    b.Flags(sr::kTypeSerializable);
}

KV_REFLECT(Bet15RepeatButton, "Kolvi.Game.Bet15", "Bet15RepeatButton", GameCore::kGameAssembly)
{
    KV_F(interval);
    KV_F(onRepeat);
    KV_F(pressed);
    KV_F(lastTime);
    KV_M(Press);
    KV_M(Release);
    KV_M(Leave);
    KV_M(Update);
}

void Bet15RepeatButton::Press()
{
    onRepeat->Invoke();
    pressed = true;
    // The base time lies a second ahead, so the difference in Update starts negative: pressed at
    // 5.0 with interval 0.1, the next call comes on the first frame past 6.1.
    lastTime = KolviEngine::Time::get_time() + kFirstRepeatDelay;
}

void Bet15RepeatButton::Update()
{
    const float now = KolviEngine::Time::get_time();
    if (pressed && interval < now - lastTime)
    {
        onRepeat->Invoke();
        lastTime = now;
    }
}
} // namespace Bet15::Scene
