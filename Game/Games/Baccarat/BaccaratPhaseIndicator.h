#pragma once
// Which phase of the round the table is in: waiting, betting, dealing and result, settlement. One
// child a phase ("Phase0" to "Phase3"), exactly one of them active. The round's events choose the
// phase; the banker panel sets it directly. Without all four children it follows no event.
// Main thread.
#include <cstdint>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameCore
{
class GameEvent;
}

namespace Baccarat
{
class BaccaratPhaseIndicator final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaccaratPhaseIndicator, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kPhasePrefix = "Phase";
    static constexpr int32_t kPhaseCount = 4;
    static constexpr int32_t kWaiting = 0;
    static constexpr int32_t kBetting = 1;
    static constexpr int32_t kDealing = 2;
    static constexpr int32_t kSettling = 3;

    static BaccaratPhaseIndicator* Current() { return s_Current; }

    void Awake();
    void OnDestroy();
    // Phase 0 to 3 shown alone; any other value changes nothing.
    void SetState(int32_t phase);

    void OnWaiting(sr::Ref<GameCore::GameEvent> event);
    void OnBetting(sr::Ref<GameCore::GameEvent> event);
    void OnDealing(sr::Ref<GameCore::GameEvent> event);
    void OnSettling(sr::Ref<GameCore::GameEvent> event);

    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> Phases = sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();

private:
    template<class Visit>
    void ForEachListener(Visit visit);

    bool m_Listening = false;
    static inline BaccaratPhaseIndicator* s_Current = nullptr;
};
} // namespace Baccarat
