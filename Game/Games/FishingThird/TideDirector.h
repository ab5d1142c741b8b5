#pragma once
// The table-wide tide: the ordinary fish rush off, the stage brings in the tide's background and,
// when the change is done, the director builds the tide's formation. The formations are their
// own classes; until they exist no kind names one. Main thread only.
#include <cstdint>
#include <memory>

#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/FishingThird/FishRecords.h"

namespace FishingThird
{
// A tide's formation of fish: set up from the tide record, ended by the tide's end.
class FishTideFormationBase
{
public:
    virtual ~FishTideFormationBase() = default;
    virtual void Init(const FishGroup245& record) = 0;
    virtual void Finish() = 0;
};

class TideDirector
{
public:
    static TideDirector& Instance();

    // Keys 3 and 4 to the tide and its end, as scene listeners made once; added again they are
    // heard once. Never removed: they go with the scene.
    void RegisterEvents();
    void OnTide(const FishGroup245& record);
    void OnTideEnd();
    // The formation of the stored kind, then its set-up; none is known yet, so nothing is built
    // (one line) and a missing formation is not set up.
    void BuildFormation();

    const FishGroup245& Record() const { return *m_Record; }
    FishTideFormationBase* Formation() const { return m_Formation.get(); }

private:
    // The record is 2 KB: kept off the stack.
    std::unique_ptr<FishGroup245> m_Record = std::make_unique<FishGroup245>();
    std::unique_ptr<FishTideFormationBase> m_Formation;
    sr::Ref<GameCore::EventCallback> m_OnTide;
    sr::Ref<GameCore::EventCallback> m_OnTideEnd;
};
} // namespace FishingThird
