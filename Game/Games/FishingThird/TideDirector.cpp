/*
 * Runs a tide in two steps. The tide event rushes off the fish and stores a copy of the record;
 * when the stage reports its background change done, the formation is built from that copy. One
 * pending flag joins the steps, so a tide end that arrives between them can drop the build. The
 * event callbacks and the stage's callback all reach the same director through its accessor.
 */
#include "Game/Games/FishingThird/TideDirector.h"

#include <utility>

#include "Game/Core/Common/GameLog.h"
#include "Game/Games/FishingThird/FishEvents.h"
#include "Game/Games/FishingThird/FishNames.h"
#include "Game/Games/FishingThird/FishTableViews.h"

namespace FishingThird
{
TideDirector& TideDirector::Instance()
{
    static TideDirector director;
    return director;
}

void TideDirector::RegisterEvents()
{
    using GameCore::EventCallback;
    using GameCore::GameEvent;
    if (!m_OnTide)
    {
        m_OnTide = EventCallback::FromLambda(
            [](sr::Ref<GameEvent> event) { TideDirector::Instance().OnTide(GameCore::ExpectEvent<FishTideEvent>(event).Value); });
        m_OnTideEnd = EventCallback::FromLambda([](sr::Ref<GameEvent>) { TideDirector::Instance().OnTideEnd(); });
    }
    GameCore::AddSceneListeners([this](auto visit) {
        visit(FishEventKind::Tide, m_OnTide);
        visit(FishEventKind::TideEnd, m_OnTideEnd);
    });
}

void TideDirector::OnTide(const FishGroup245& record)
{
    FishManager::Instance().RushAll();
    if (record.Formation == 0)
        GameCore::Log("Tide of formation 0", kThirdFishTag);
    *m_Record = record;
    FishStage* stage = FishStage::Instance;
    if (!stage)
    {
        GameCore::LogWithStack("No stage: the tide's scene is not shown", kThirdFishTag);
        return;
    }
    // Set first: a background without a blink changes at once, inside the call.
    m_BuildPending = true;
    stage->ShowTideScene(record.SceneIndex, [] { TideDirector::Instance().BuildIfNotCancelled(); });
}

void TideDirector::OnTideEnd()
{
    // The exchange reads and clears the flag in one step, so the stage's callback, coming later,
    // finds false and builds nothing.
    if (std::exchange(m_BuildPending, false))
        GameCore::Log("Tide end during the scene change: its formation is not built", kThirdFishTag);
    else
        GameCore::Log("Tide end", kThirdFishTag);
    // The ref can outlive the engine object it names, so the object itself is tested, not just the
    // ref.
    if (KolviEngine::Object::IsTruthy(m_Formation.Get()))
        m_Formation->Finish();
}

void TideDirector::BuildIfNotCancelled()
{
    if (std::exchange(m_BuildPending, false))
        BuildFormation();
}

void TideDirector::BuildFormation()
{
    const int32_t kind = m_Record->Formation;
    // Only 0 to 4 replace the formation; a kind of 7, say, logs and leaves the ref as it was.
    if (kind >= 0 && kind <= 4)
        m_Formation = FishTideFormationBase::Create(kind);
    else
        GameCore::LogWithStack("Tide formation " + std::to_string(kind) + " is none of the table's: the last one is kept",
                               kThirdFishTag);
    // A kept formation the tide's end destroyed has nothing left to set up.
    if (KolviEngine::Object::IsTruthy(m_Formation.Get()))
        m_Formation->Init(*m_Record);
}
} // namespace FishingThird
