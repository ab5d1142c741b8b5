#pragma once
// A tide: the server's tide start makes every fish leave fast, the background wipes to the tide's
// scene and, once the wipe is done, the formation of the record's type is made and laid out; the
// tide end clears it. `TideFormationBase` is what every formation answers to. One controller per
// variant for the whole process (its two listeners stay). Main thread only.
#include <cstdint>

#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Fishing/FishEvents.h"
#include "Game/Games/Fishing/FishRecords.h"
#include "Game/Games/Fishing/FishVariants.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Fishing
{
class TideFormationBase : public KolviEngine::UserBehaviour
{
    KV_CLASS(TideFormationBase, KolviEngine::UserBehaviour)
public:
    // Removes the formation and every fish of the table.
    virtual void Clear() = 0;
    // Lays the record's fish out.
    virtual void Begin(TideRecord record) = 0;
    // The second variant's freeze holds the formation's movement, its end lets it go.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
};

template<class Variant>
class TideController
{
public:
    static constexpr int32_t kFormationTypes = 5;

    static TideController& Instance()
    {
        static TideController controller;
        return controller;
    }

    void Init() { AddListeners(); }
    void AddListeners();
    void OnTideStart(sr::Ref<GameCore::GameEvent> event);
    // The background's wipe is done: the record's formation is made and begun.
    void StartFormation();
    void EndFormation();
    void PauseFormation();
    void ResumeFormation();

    const TideRecord& Record() const { return record; }
    // The formation of the last tide; none once it was destroyed.
    TideFormationBase* Current() const
    {
        return KolviEngine::Object::IsTruthy(current.Get()) ? current.Get() : nullptr;
    }

private:
    TideController();
    // The new formation of a type; none for a type outside 0 to 4 or without its prefab.
    static sr::Ref<TideFormationBase> Create(int32_t type);

    TideRecord record{};
    sr::Ref<TideFormationBase> current;
    sr::Ref<GameCore::EventCallback> m_OnTideStart;
    sr::Ref<GameCore::EventCallback> m_OnTideEnd;
};
} // namespace Fishing
