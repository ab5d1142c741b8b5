/*
 * Turns the tide events into the life of one formation. A start sends the fish away, stores the
 * record and asks the background to change scene; the background's callback then makes the
 * formation and begins it with the stored record. End, pause and resume go to whichever formation
 * is live and do nothing without one. The stored record and the current formation are the state
 * that links these steps.
 */
#include "Game/Games/Fishing/TideController.h"

#include <string>

#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Fishing/FishBackground.h"
#include "Game/Games/Fishing/FishManager.h"
#include "Game/Games/Fishing/FishTideFormation.h"
#include "Game/Games/Fishing/ParadeTide.h"
#include "Game/Games/Fishing/RingGroupTide.h"
#include "Game/Games/Fishing/SchoolTide.h"
#include "Game/Games/Fishing/TrackTide.h"

namespace Fishing
{
// The lambdas hold a bare `this`, which stays valid because the one controller is a function-local
// static. They are kept as members so that every registration uses the same two callbacks.
template<class Variant>
TideController<Variant>::TideController()
    : m_OnTideStart(GameCore::EventCallback::FromLambda([this](sr::Ref<GameCore::GameEvent> event) { OnTideStart(event); })),
      m_OnTideEnd(GameCore::EventCallback::FromLambda([this](sr::Ref<GameCore::GameEvent>) { EndFormation(); }))
{
}

template<class Variant>
void TideController<Variant>::AddListeners()
{
    GameCore::AddSceneListeners([this](auto add) {
        add(FishEventId::TideStart, m_OnTideStart);
        add(FishEventId::TideEnd, m_OnTideEnd);
    });
}

template<class Variant>
void TideController<Variant>::OnTideStart(sr::Ref<GameCore::GameEvent> event)
{
    // Runs before the class check, so an event of another class still sends the fish away but
    // changes no scene and stores no record.
    FishManager<Variant>::Instance().SpeedUpAll();
    const auto* tide = sr::As<TideStartEvent>(event.Get());
    if (!tide)
        return;
    if (tide->Value.Formation == 0)
        GameCore::LogWithStack("A school tide comes", Variant::kName);
    // Kept before the switch: a scene without a wipe reports it done at once.
    record = tide->Value;
    FishBackgroundOf<Variant>* background = FishBackgroundOf<Variant>::Current;
    if (!background)
    {
        GameCore::LogWithStack("A tide came without a table background", Variant::kName);
        return;
    }
    // The callback carries no record of its own: `StartFormation` reads the member when the change
    // is done, so the tide stored last is the one begun.
    background->ChangeScene(record.SceneIndex, GameCore::SimpleCallback::FromLambda([this] { StartFormation(); }));
}

// Type 0 has its own `Create`; the others share `Instantiate` with their prefab name. A new type
// needs a case here and a larger `kFormationTypes`, which `StartFormation` checks first.
template<class Variant>
sr::Ref<TideFormationBase> TideController<Variant>::Create(int32_t type)
{
    switch (type)
    {
    case 0: return SchoolTideClassOf<Variant>::Create();
    case 1: return TideFormationOf<Variant>::template Instantiate<ParadeTideClassOf<Variant>>(ParadeTideOf<Variant>::kPrefab);
    case 2: return TideFormationOf<Variant>::template Instantiate<RingGroupTideClassOf<Variant>>(RingGroupTideOf<Variant>::kPrefab);
    case 3: return TideFormationOf<Variant>::template Instantiate<TrackTideClassOf<Variant>>(TrackTideOf<Variant>::kPrefab);
    case 4:
        return TideFormationOf<Variant>::template Instantiate<FishTideFormationClassOf<Variant>>(
            FishTideFormationOf<Variant>::kPrefab);
    default: return nullptr;
    }
}

template<class Variant>
void TideController<Variant>::StartFormation()
{
    // A type out of range leaves `current` alone, so type 7 begins the live formation again with
    // the new record. A type in range whose prefab is absent sets `current` to null, and nothing
    // begins.
    if (record.Formation >= 0 && record.Formation < kFormationTypes)
        current = Create(record.Formation);
    if (TideFormationBase* formation = Current())
        formation->Begin(record);
}

template<class Variant>
void TideController<Variant>::EndFormation()
{
    if constexpr (std::is_same_v<Variant, FirstVariant>)
        GameCore::LogWithStack("The tide ends", Variant::kName);
    if (TideFormationBase* formation = Current())
        formation->Clear();
    // The second variant's object lives 2 s after its clear, and `Current` would still report it.
    // Dropping the reference makes it absent at once; in the first variant `Current` turns null by
    // itself once the object is destroyed.
    if constexpr (std::is_same_v<Variant, SecondVariant>)
        current = nullptr;
}

template<class Variant>
void TideController<Variant>::PauseFormation()
{
    if (TideFormationBase* formation = Current())
        formation->Pause();
}

template<class Variant>
void TideController<Variant>::ResumeFormation()
{
    if (TideFormationBase* formation = Current())
        formation->Resume();
}

// The member definitions live in this source file, so both variants are instantiated here for the
// rest of the program to link against.
template class TideController<FirstVariant>;
template class TideController<SecondVariant>;
} // namespace Fishing
