#pragma once
// The table-wide tide: the ordinary fish rush off, the stage brings in the tide's background and,
// when the change is done, the director builds the tide's formation. The formations are their
// own behaviours (TideFormations.h). Main thread only.
#include <cstdint>
#include <memory>

#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/FishingThird/FishRecords.h"
#include "Game/Games/FishingThird/TideFormations.h"

namespace FishingThird
{
class TideDirector
{
public:
    static TideDirector& Instance();

    // Keys 3 and 4 to the tide and its end, as scene listeners made once; added again they are
    // heard once. Never removed: they go with the scene.
    void RegisterEvents();
    void OnTide(const FishGroup245& record);
    // Finishes the formation; an end that comes while the scene still changes cancels the build
    // it waits for, so no figure is left without its end.
    void OnTideEnd();
    // The formation of the stored kind, then its set-up; another kind keeps the last formation
    // (one line), which is set up again while it exists.
    void BuildFormation();

    const FishGroup245& Record() const { return *m_Record; }
    FishTideFormationBase* Formation() const { return m_Formation.Get(); }

private:
    void BuildIfNotCancelled();

    // The record is 2 KB: kept off the stack.
    std::unique_ptr<FishGroup245> m_Record = std::make_unique<FishGroup245>();
    sr::Ref<FishTideFormationBase> m_Formation;
    // Between a tide and the end of its scene change.
    bool m_BuildPending = false;
    sr::Ref<GameCore::EventCallback> m_OnTide;
    sr::Ref<GameCore::EventCallback> m_OnTideEnd;
};
} // namespace FishingThird
