#pragma once
// The table's bet and banker buttons as requests, and the server's banker and bet-list answers
// applied to the state and the table's views. One in the scene, reached through `Instance`; it
// listens while active. Main thread.
#include <cstdint>

#include "Game/Core/Events/EventDispatcher.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Bet15
{
class Bet15RoundLogic final : public KolviEngine::UserBehaviour
{
    KV_CLASS(Bet15RoundLogic, KolviEngine::UserBehaviour)
public:
    static constexpr const char16_t* kRefusedTip = u"申请上庄失败";
    static constexpr float kTipSeconds = 3.0f;

    static Bet15RoundLogic* get_Instance() { return s_Instance; }

    void Awake() { s_Instance = this; }
    // A destroyed behaviour is nobody's instance any more.
    void OnDestroy()
    {
        if (s_Instance == this)
            s_Instance = nullptr;
    }
    void OnEnable() { AddListeners(); }
    void OnDisable() { RemoveListeners(); }
    void AddListeners();
    void RemoveListeners();

    // The buttons.
    void SelectChip(int32_t index);
    // Sent only in the betting phase.
    void PlaceBet(int32_t area);
    void ApplyBanker();
    void CancelBanker();
    // Sent only in the betting phase.
    void RepeatBets();
    void ClearBets();
    static void RefreshTableInfo();
    static void HideBetPanel();
    static void ShowBetPanel();

    // The state's queries and updates.
    static int64_t SumMyBets();
    static int64_t SumAreaTotals();
    static int32_t CountMyAreas();
    static int32_t CountBankerQueue();
    static bool IsInBankerQueue();
    static void RefundMyBets();
    static void ClearAllBets();

    void OnBankerApplyResult(sr::Ref<GameCore::GameEvent> event);
    void OnBankerChanged(sr::Ref<GameCore::GameEvent> event);
    void OnBetsCleared(sr::Ref<GameCore::GameEvent> event);
    void OnBetsRepeated(sr::Ref<GameCore::GameEvent> event);

private:
    template<class Visit>
    void ForEachListener(Visit visit);

    static inline Bet15RoundLogic* s_Instance = nullptr;
};
} // namespace Bet15
