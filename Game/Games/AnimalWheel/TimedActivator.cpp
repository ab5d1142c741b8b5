/*
 * Keeps one flag for each time: Begin clears them with the clock, and Update adds the frame's
 * time, sets those now due and switches the behaviour off after the last.
 */
#include "Game/Games/AnimalWheel/TimedActivator.h"

#include "Game/Core/Common/GameAssembly.h"
#include "ScriptAPI/Core/Services.h"

namespace AnimalWheel
{
KV_REFLECT(TimedActivator, "Kolvi.Game.AnimalWheel", "TimedActivator", GameCore::kGameAssembly)
{
    KV_F(targets);
    KV_F(times);
    KV_F(elapsed);
    KV_F(shown);
    KV_M(Update);
}

void TimedActivator::Begin()
{
    elapsed = 0.0f;
    shown = sr::New<sr::List<bool>>();
    for (int32_t i = 0; i < times->Count(); ++i)
        shown->Add(false);
}

void TimedActivator::Update()
{
    elapsed += KolviEngine::Time::get_deltaTime();
    for (int32_t i = 0; i < shown->Count(); ++i)
    {
        if ((*shown)[i] || (*times)[i] > elapsed)
            continue;
        (*shown)[i] = true;
        // A time without a target, or with a null one, still counts as shown, so it cannot keep
        // the behaviour running.
        if (i < targets->Count() && (*targets)[i])
            (*targets)[i]->SetActive(true);
    }
    if (AllShown())
        set_enabled(false);
}

bool TimedActivator::AllShown() const
{
    for (int32_t i = 0; i < shown->Count(); ++i)
        if (!(*shown)[i])
            return false;
    return true;
}
} // namespace AnimalWheel
