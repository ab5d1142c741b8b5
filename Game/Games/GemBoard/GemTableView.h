#pragma once
// The root of the gem table's screen: one listener per gem event it handles, each turning the
// server's message into calls on the board, the bet panel, the auto-play switch and the mark
// table, the bonus panel, and the play request. Between stages it waits for the pieces to fly off, opens the
// next stage and, with auto-play on, plays again 2 s later. Main thread.
#include <cstdint>

#include "Game/Core/Events/GameEvent.h"
#include "Game/Games/GemBoard/GemBetPanel.h"
#include "Game/Games/GemBoard/GemBonus.h"
#include "Game/Games/GemBoard/GemGrid.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Text.h"

namespace GemBoard
{
class GemTableView final : public KolviEngine::UserBehaviour
{
    KV_CLASS(GemTableView, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kBonusStage = 4;
    static constexpr int32_t kLastStage = 5;
    static constexpr float kStageWaitSeconds = 2.0f;
    static constexpr float kAutoPlaySeconds = 2.0f;
    static constexpr float kAdminButtonSeconds = 1.0f;
    static constexpr float kTipSeconds = 3.0f;

    void Start();
    void OnDestroy();
    void AddListeners();
    void RemoveListeners();
    // A type outside 1 to 5 is one line and changes nothing.
    void SetStage(int32_t type);
    void SetFigures(int64_t counter, int64_t goldValue);
    void SetControlsEnabled(bool on);
    void Play();
    void ShowAdminButton();

    sr::Ref<KolviEngine::UI::Text> stageTitle;
    sr::Ref<KolviEngine::UI::Text> goldText;
    sr::Ref<KolviEngine::UI::Text> counterText;
    sr::Ref<BetPanel> betPanel;
    sr::Ref<AutoPlaySwitch> autoPlay;
    sr::Ref<GemGrid> grid;
    sr::Ref<MarkTableView> markTable;
    sr::Ref<BonusPanel> bonusPanel;
    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Selectable>>> menuControls = sr::New<sr::List<sr::Ref<KolviEngine::UI::Selectable>>>();
    sr::Ref<KolviEngine::GameObject> adminButton;
    int32_t path[kBonusPathSteps] = {};
    int32_t stageType = 0;
    int64_t gold = 0;
    int64_t counterValue = 0;
    // The stage transitions running now.
    int32_t transitions = 0;

private:
    template<class Visit>
    void ForEachListener(Visit visit);
    void OnTableState(sr::Ref<GameCore::GameEvent> event);
    void OnBetLimits(sr::Ref<GameCore::GameEvent> event);
    void OnBoardDeal(sr::Ref<GameCore::GameEvent> event);
    void OnMarkTable(sr::Ref<GameCore::GameEvent> event);
    void OnMatchGroup(sr::Ref<GameCore::GameEvent> event);
    void OnClearStart(sr::Ref<GameCore::GameEvent> event);
    void OnRefill(sr::Ref<GameCore::GameEvent> event);
    void OnStageEnd(sr::Ref<GameCore::GameEvent> event);
    void OnNextStage(sr::Ref<GameCore::GameEvent> event);
    void OnBetCount(sr::Ref<GameCore::GameEvent> event);
    void OnBetStake(sr::Ref<GameCore::GameEvent> event);
    void OnAutoPlay(sr::Ref<GameCore::GameEvent> event);
    void OnBonusResult(sr::Ref<GameCore::GameEvent> event);
    void OnBonusPayout(sr::Ref<GameCore::GameEvent> event);
    // The bonus panel in the board's place, with the stage's path and the figures.
    void OpenBonus(int64_t counter, int64_t goldValue);
    void ShowBonusPanel();
    sr::Enumerator StageTransition(int32_t type, int64_t counter, int64_t goldValue);

    bool m_Listening = false;
};
} // namespace GemBoard
