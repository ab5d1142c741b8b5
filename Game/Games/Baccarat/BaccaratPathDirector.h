#pragma once
// Plays one of the table scene's prepared path animations for each phase of the round, one at a
// time: 0 betting, 1 dealing, 3 waiting, 4 the winning areas. The scene events choose by
// themselves; the countdown panel asks for the round events' paths. Main thread.
#include <cstdint>

#include "Game/Core/Common/PathAnimator.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameCore
{
class GameEvent;
}

namespace Baccarat
{
class BaccaratPathDirector final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaccaratPathDirector, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kBettingPath = 0;
    static constexpr int32_t kDealingPath = 1;
    static constexpr int32_t kWaitingPath = 3;
    static constexpr int32_t kWinningPath = 4;

    static BaccaratPathDirector* Current() { return s_Current; }
    // The director's path, or one line when the table has no director.
    static void PlayPhasePath(int32_t index);

    void Start();
    void OnDestroy();
    // Stops the current path and plays the indexed one from its start; an index the scene does not
    // hold is one line and no path plays.
    void PlayPath(int32_t index);

    void OnScene23(sr::Ref<GameCore::GameEvent> event);
    void OnScene20(sr::Ref<GameCore::GameEvent> event);
    void OnScene21(sr::Ref<GameCore::GameEvent> event);
    void OnScene22(sr::Ref<GameCore::GameEvent> event);

    sr::Ref<sr::List<sr::Ref<GameCore::PathAnimator>>> Paths = sr::New<sr::List<sr::Ref<GameCore::PathAnimator>>>();
    sr::Ref<GameCore::PathAnimator> CurrentPath;

private:
    template<class Visit>
    void ForEachListener(Visit visit);

    static inline BaccaratPathDirector* s_Current = nullptr;
};
} // namespace Baccarat
