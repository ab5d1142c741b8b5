/*
 * Update drives the count: ConsumeSecond decides whether a second has passed and Tick then lowers
 * the number or ends the count, after StartCount has set the start time and the first number.
 */
#include "Game/Games/AnimalWheel/SecondCountdown.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Games/AnimalWheel/BetButtonView.h"
#include "Game/Games/AnimalWheel/BetPanelView.h"
#include "ScriptAPI/Core/Services.h"

namespace AnimalWheel::Scene
{
KV_REFLECT(SecondCountdown, "Kolvi.Game.AnimalWheel", "SecondCountdown", GameCore::kGameAssembly)
{
    KV_F(label);
    KV_F(lastTick);
    KV_F(remaining);
    KV_F(hold);
    KV_F(running);
    KV_F(Finished);
    KV_M(Awake);
    KV_M(Update);
    KV_M(OnDestroy);
}

void SecondCountdown::OnDestroy()
{
    // A newer instance may have taken the place by now, and it must not be cleared.
    if (s_Current == this)
        s_Current = nullptr;
}

void SecondCountdown::StartCount(int32_t seconds)
{
    MarkTime();
    remaining = seconds;
    ShowNumber(label.Get(), seconds);
    running = true;
}

void SecondCountdown::Update()
{
    if (!running)
        return;
    // Renewing the mark each frame leaves no time to consume, so after the hold a full second
    // passes before the next step.
    if (hold)
        MarkTime();
    if (ConsumeSecond())
        Tick();
}

void SecondCountdown::MarkTime() { lastTick = KolviEngine::Time::get_realtimeSinceStartup(); }

bool SecondCountdown::ConsumeSecond()
{
    const float now = KolviEngine::Time::get_realtimeSinceStartup();
    if (now - lastTick < 1.0f)
        return false;
    // Time beyond the second is dropped: a gap of 2.5 seconds gives one step, not two.
    lastTick = now;
    return true;
}

void SecondCountdown::Tick()
{
    const int32_t shown = remaining;
    remaining = shown - 1;
    if (shown > 0)
    {
        ShowNumber(label.Get(), shown - 1);
        return;
    }
    // Cleared before the listeners run, so one of them can start a new count.
    running = false;
    RaiseFinished();
}

void SecondCountdown::RaiseFinished()
{
    if (const sr::Ref<Callback> listeners = Finished)
        listeners->Invoke();
}
} // namespace AnimalWheel::Scene
