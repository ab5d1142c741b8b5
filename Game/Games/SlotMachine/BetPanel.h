#pragma once
// The machine's money panel: the meters (credits, win, bet per line, total bet), the credit, bet,
// collect, double-up and auto-spin requests, and the server's answers to them. The collect runs
// the win into the credits in steps of a twentieth of the amount (at least 1) every 0.06 s, for
// show only: the next answer sets the server's values. Main thread.
#include <cstdint>

#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Text.h"

namespace GameCore
{
class GameEvent;
}

namespace SlotMachine
{
class BetPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BetPanel, KolviEngine::UserBehaviour)
public:
    static constexpr float kCollectStepSeconds = 0.06f;
    static constexpr int32_t kCollectSteps = 20;

    static BetPanel* Instance() { return s_Instance; }

    void Awake();
    void OnDestroy();
    void OnEnable();
    void OnDisable();

    void CreditIn();
    void CreditOut();
    void BetUp();
    void StartAuto();
    void StopAuto();
    void ShowAuto(bool on);
    void RequestDoubleUp();
    static void SendCollect();
    void ResetRound();
    void LogLineTable();
    void RefreshMeters();
    void UpdateBetTexts();

    void OnCreditAnswer(sr::Ref<GameCore::GameEvent> event);
    void OnBetAnswer(sr::Ref<GameCore::GameEvent> event);
    void OnDiceHistory(sr::Ref<GameCore::GameEvent> event);
    void OnCollectAnswer(sr::Ref<GameCore::GameEvent> event);
    void CollectStep();

    sr::Ref<KolviEngine::GameObject> AutoOffView;
    sr::Ref<KolviEngine::GameObject> AutoOnView;
    sr::Ref<KolviEngine::UI::Text> CreditText;
    sr::Ref<KolviEngine::UI::Text> WinText;
    sr::Ref<KolviEngine::UI::Text> TotalBetText;
    sr::Ref<KolviEngine::UI::Text> BetText;
    int32_t CollectStepAmount = 0;
    bool FirstCredit = true;
    // Collect steps run since the last collect answer (a measure, not the machine's).
    int32_t CollectSteps = 0;

private:
    template<class Visit>
    void ForEachListener(Visit visit);

    static inline BetPanel* s_Instance = nullptr;
};
} // namespace SlotMachine
