/*
 * Drives the gem table's screen from game events: Start subscribes the handlers through
 * ForEachListener, and each handler casts its event and copies the values into the figures, the
 * grid and the panels. A deal starts the grid and disables the controls. The end of a stage sends
 * the pieces off and leaves the rest to the StageTransition coroutine, which opens the next stage
 * and enables the controls again. Play, called by OnAutoPlay and by that coroutine, works from the
 * gold, count and stake that earlier events stored. The bonus stage hides the grid and shows
 * bonusPanel with the path kept by OnStageEnd.
 */
#include "Game/Games/GemBoard/GemTableView.h"

#include <algorithm>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/GemBoard/GemAssets.h"
#include "Game/Games/GemBoard/GameController.h"
#include "Game/Games/GemBoard/GemEffects.h"
#include "Game/Games/GemBoard/GemEvents.h"
#include "Game/Games/GemBoard/GemViewUtil.h"
#include "Game/Games/GemBoard/PlayerListData.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"

namespace GemBoard
{
namespace
{
constexpr const char* kViewTag = "GemTableView";
constexpr const char* kMusicClip = "gem_music";
constexpr const char* kDealClip = "gem_deal";
constexpr const char* kPlayClip = "gem_play";
constexpr const char* kShortTip = "Not enough gold for this bet";
// Types 1 to 5.
constexpr const char* kStageTitles[] = {"Stage 1", "Stage 2", "Stage 3", "Bonus", "Stage 5"};

// Also guards the index type - 1 into kStageTitles, so kLastStage may not exceed the number of
// titles.
bool IsStage(int32_t type) { return type >= 1 && type <= GemTableView::kLastStage; }

} // namespace

KV_REFLECT(GemTableView, "Kolvi.Game.GemBoard", "GemTableView", GameCore::kGameAssembly)
{
    KV_F(stageTitle);
    KV_F(goldText);
    KV_F(counterText);
    KV_F(betPanel);
    KV_F(autoPlay);
    KV_F(grid);
    KV_F(markTable);
    KV_F(bonusPanel);
    KV_F(menuControls);
    KV_F(adminButton);
    KV_F(stageType);
    KV_F(gold);
    KV_F(counterValue);
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(ShowAdminButton);
}

// The one list of events and handlers, walked by AddListeners and RemoveListeners alike, so what
// is added is also what is removed. A handler not listed here gets no events.
template<class Visit>
void GemTableView::ForEachListener(Visit visit)
{
    using GameCore::EventCallback;
    visit(GemEventId::TableState, EventCallback::Bind<&GemTableView::OnTableState>(this));
    visit(GemEventId::BetLimits, EventCallback::Bind<&GemTableView::OnBetLimits>(this));
    visit(GemEventId::BoardDeal, EventCallback::Bind<&GemTableView::OnBoardDeal>(this));
    visit(GemEventId::MarkTable, EventCallback::Bind<&GemTableView::OnMarkTable>(this));
    visit(GemEventId::MatchGroup, EventCallback::Bind<&GemTableView::OnMatchGroup>(this));
    visit(GemEventId::ClearStart, EventCallback::Bind<&GemTableView::OnClearStart>(this));
    visit(GemEventId::Refill, EventCallback::Bind<&GemTableView::OnRefill>(this));
    visit(GemEventId::StageEnd, EventCallback::Bind<&GemTableView::OnStageEnd>(this));
    visit(GemEventId::NextStage, EventCallback::Bind<&GemTableView::OnNextStage>(this));
    visit(GemEventId::BetCount, EventCallback::Bind<&GemTableView::OnBetCount>(this));
    visit(GemEventId::BetStake, EventCallback::Bind<&GemTableView::OnBetStake>(this));
    visit(GemEventId::AutoPlay, EventCallback::Bind<&GemTableView::OnAutoPlay>(this));
    visit(GemEventId::BonusResult, EventCallback::Bind<&GemTableView::OnBonusResult>(this));
    visit(GemEventId::BonusPayout, EventCallback::Bind<&GemTableView::OnBonusPayout>(this));
}

void GemTableView::Start()
{
    // Subscribes before Enter, so an event set off by entering the game already finds its handler.
    AddListeners();
    if (adminButton)
        adminButton->SetActive(false);
    GemAssets::PlayMusic(kMusicClip);
    GameController::get_Instance()->Enter();
    // Invoke is given a name and not a function, so the string has to match the method registered
    // with KV_M.
    Invoke(sr::Autorelease(sr::String::New(u"ShowAdminButton")), kAdminButtonSeconds);
}

void GemTableView::OnDestroy()
{
    // The listeners go first, so nothing that Exit sets off reaches a view that is being
    // destroyed.
    RemoveListeners();
    GameController::get_Instance()->Exit();
}

void GemTableView::AddListeners()
{
    // A second call while listening does nothing, so no handler is registered twice.
    if (m_Listening)
        return;
    m_Listening = true;
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void GemTableView::RemoveListeners()
{
    if (!m_Listening)
        return;
    m_Listening = false;
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void GemTableView::ShowAdminButton()
{
    if (adminButton)
        adminButton->SetActive(PlayerListData::get_Instance().AdminFlag);
}

void GemTableView::SetStage(int32_t type)
{
    // Comes before the range check: the same stage again shows no second banner, and type 0 on a
    // new view returns without a log line.
    if (type == stageType)
        return;
    if (!IsStage(type))
    {
        GameCore::Log("No stage of type " + std::to_string(type), kViewTag);
        return;
    }
    stageType = type;
    if (stageTitle)
        stageTitle->set_text(sr::Autorelease(sr::String::FromUtf8(kStageTitles[type - 1])));
    if (EffectSpawner* spawner = EffectSpawner::Instance())
        spawner->ShowBanner(type);
    else
        GameCore::Log("No effect spawner for the stage banner", kViewTag);
}

// The values are stored as well as shown because Play checks its cost against gold, and
// StageTransition passes both on to the bonus panel.
void GemTableView::SetFigures(int64_t counter, int64_t goldValue)
{
    counterValue = counter;
    gold = goldValue;
    ShowNumber(counterText.Get(), counter);
    ShowNumber(goldText.Get(), goldValue);
}

void GemTableView::SetControlsEnabled(bool on)
{
    if (betPanel)
        betPanel->SetInteractable(on);
    if (autoPlay)
        autoPlay->SetInteractable(on);
    for (int32_t i = 0; i < menuControls->Count(); ++i)
        if ((*menuControls)[i])
            (*menuControls)[i]->set_interactable(on);
}

void GemTableView::Play()
{
    if (!betPanel)
    {
        GameCore::Log("No bet panel to play from", kViewTag);
        return;
    }
    // Widened before the multiplication, so a large stake cannot overflow 32 bits. A count of 2 at
    // a stake of 50 costs 100: gold of 99 is refused, 100 is enough.
    const int64_t cost = int64_t(betPanel->betCount) * betPanel->stake;
    if (gold < cost)
    {
        // TurnOff only asks for the stop; isOn stays true until the server's AutoPlay event
        // reaches OnAutoPlay.
        if (autoPlay && autoPlay->isOn)
            autoPlay->TurnOff();
        GameHall::TipPanel::ShowFor(sr::Autorelease(sr::String::FromUtf8(kShortTip)), kTipSeconds);
        return;
    }
    GemAssets::PlayEffect(kPlayClip);
    GameController::get_Instance()->SendPlay(betPanel->betCount, betPanel->stake);
}

void GemTableView::OnTableState(sr::Ref<GameCore::GameEvent> event)
{
    const auto* state = sr::As<TableStateEvent>(event.Get());
    if (!state)
        return;
    SetFigures(state->Value.counterValue, state->Value.gold);
    if (betPanel)
    {
        betPanel->SetStake(state->Value.stake);
        betPanel->SetCount(state->Value.betCount);
    }
}

void GemTableView::OnBetLimits(sr::Ref<GameCore::GameEvent> event)
{
    const auto* limits = sr::As<BetLimitsEvent>(event.Get());
    if (!limits || !betPanel)
        return;
    betPanel->SetLimits(limits->Value.minStake, limits->Value.maxStake);
    betPanel->SetStep(limits->Value.stakeStep);
}

void GemTableView::OnBoardDeal(sr::Ref<GameCore::GameEvent> event)
{
    const auto* deal = sr::As<BoardDealEvent>(event.Get());
    if (!deal)
        return;
    const BoardDeal& board = deal->Value;
    // Checked here although SetStage checks too: SetStage only returns, and the code below would
    // go on to deal the board and disable the controls.
    if (!IsStage(board.stageType))
    {
        GameCore::Log("A board of stage type " + std::to_string(board.stageType) + ": not dealt", kViewTag);
        return;
    }
    // The bonus has no gems to deal. Returning here leaves stageType, the view's own figures and
    // the controls as they were.
    if (board.stageType == kBonusStage)
    {
        OpenBonus(board.counterValue, board.gold);
        return;
    }
    SetStage(board.stageType);
    SetFigures(board.counterValue, board.gold);
    if (grid)
    {
        grid->SetKinds(board.kinds);
        grid->SetFill(board.fill);
        grid->StartDeal();
    }
    GemAssets::PlayEffect(kDealClip);
    // They stay off until StageTransition enables them after the stage's end.
    SetControlsEnabled(false);
}

void GemTableView::OnMarkTable(sr::Ref<GameCore::GameEvent> event)
{
    const auto* marks = sr::As<MarkTableEvent>(event.Get());
    if (!marks)
        return;
    // The cell is only noted here; clearing starts with the ClearStart event, so marks and groups
    // have to arrive before it.
    if (grid)
        grid->AddClearCell(marks->Value.cell);
    if (markTable)
        markTable->SetMarks(&marks->Value.marks[0][0], int32_t(kMarkRows), int32_t(kMarkColumns));
}

void GemTableView::OnMatchGroup(sr::Ref<GameCore::GameEvent> event)
{
    const auto* group = sr::As<MatchGroupEvent>(event.Get());
    if (!group || !grid)
        return;
    grid->AddClearCells(group->cells);
    // For example, kind 2 with cells 0 and 6 and a win of 30 queues the summary {2, 2, 30}.
    grid->QueueSummary(MatchSummary{group->kind, int32_t(group->cells.size()), group->win});
}

void GemTableView::OnClearStart(sr::Ref<GameCore::GameEvent> event)
{
    if (sr::As<ClearStartEvent>(event.Get()) && grid)
        grid->StartClear();
}

void GemTableView::OnRefill(sr::Ref<GameCore::GameEvent> event)
{
    const auto* refill = sr::As<RefillEvent>(event.Get());
    if (!refill || !grid)
        return;
    grid->SetFill(refill->Value.fill);
    grid->StartRefill();
}

void GemTableView::OnStageEnd(sr::Ref<GameCore::GameEvent> event)
{
    const auto* end = sr::As<StageEndEvent>(event.Get());
    if (!end)
        return;
    // Kept in the view because the bonus panel opens seconds later, from the coroutine. std::copy
    // does not check the target's size, so path must hold at least as many steps as the event
    // carries.
    std::copy(std::begin(end->Value.path), std::end(end->Value.path), std::begin(path));
    if (grid)
        grid->FlyAwayAll();
    StartCoroutine(StageTransition(end->Value.stageType, end->Value.counterValue, end->Value.gold));
}

void GemTableView::OnNextStage(sr::Ref<GameCore::GameEvent> event)
{
    const auto* next = sr::As<NextStageEvent>(event.Get());
    if (!next)
        return;
    if (grid)
        grid->FlyAwayAll();
    StartCoroutine(StageTransition(next->Value.stageType, next->Value.counterValue, next->Value.gold));
    if (grid)
    {
        grid->SetKinds(next->Value.kinds);
        grid->SetFill(next->Value.fill);
    }
}

void GemTableView::OnBetCount(sr::Ref<GameCore::GameEvent> event)
{
    if (const auto* count = sr::As<BetCountEvent>(event.Get()); count && betPanel)
        betPanel->SetCount(count->Value.value);
}

void GemTableView::OnBetStake(sr::Ref<GameCore::GameEvent> event)
{
    if (const auto* stake = sr::As<BetStakeEvent>(event.Get()); stake && betPanel)
        betPanel->SetStake(stake->Value.value);
}

void GemTableView::OnAutoPlay(sr::Ref<GameCore::GameEvent> event)
{
    const auto* state = sr::As<AutoPlayEvent>(event.Get());
    if (!state || !autoPlay)
        return;
    if (!state->Value.on)
    {
        autoPlay->ShowOff();
        return;
    }
    // ShowOn comes before Play, because Play asks for a stop only when isOn is already set.
    autoPlay->ShowOn();
    Play();
}

void GemTableView::OnBonusResult(sr::Ref<GameCore::GameEvent> event)
{
    const auto* result = sr::As<BonusResultEvent>(event.Get());
    if (!result)
        return;
    // The panel is made active before StartRun, as the result may come while it is still hidden.
    ShowBonusPanel();
    if (bonusPanel)
        bonusPanel->StartRun(result->Value.path, result->Value.prize);
}

void GemTableView::OnBonusPayout(sr::Ref<GameCore::GameEvent> event)
{
    const auto* payout = sr::As<BonusPayoutEvent>(event.Get());
    if (!payout)
        return;
    if (bonusPanel)
        bonusPanel->ShowPayout(payout->Value.amount, payout->Value.total);
    else
        GameCore::Log("No bonus panel for the payout", kViewTag);
}

void GemTableView::ShowBonusPanel()
{
    if (grid)
        grid->get_gameObject()->SetActive(false);
    if (bonusPanel)
        bonusPanel->get_gameObject()->SetActive(true);
    else
        GameCore::Log("No bonus panel for the bonus stage", kViewTag);
}

void GemTableView::OpenBonus(int64_t counter, int64_t goldValue)
{
    ShowBonusPanel();
    if (!bonusPanel)
        return;
    // The path is the one from the last StageEnd event, or all zeros if none has come yet.
    bonusPanel->ShowPath(path);
    bonusPanel->SetFigures(counter, goldValue);
}

// Opens the next stage after 2 s, or later if the grid is still busy then. With auto-play on, Play
// follows another 2 s on, so at the earliest 4 s after the stage's end. The bonus stage ends the
// coroutine without a play.
sr::Enumerator GemTableView::StageTransition(int32_t type, int64_t counter, int64_t goldValue)
{
    // Each way out below lowers this once, so 0 means that no transition is running.
    ++transitions;
    co_yield sr::New<KolviEngine::WaitForSeconds>(kStageWaitSeconds);
    while (grid && grid->busy)
        co_yield sr::New<KolviEngine::WaitForFixedUpdate>();
    SetStage(type);
    SetFigures(counter, goldValue);
    SetControlsEnabled(true);
    if (stageType == kBonusStage)
    {
        OpenBonus(counterValue, gold);
        --transitions;
        co_return;
    }
    if (!autoPlay || !autoPlay->isOn)
    {
        --transitions;
        co_return;
    }
    co_yield sr::New<KolviEngine::WaitForSeconds>(kAutoPlaySeconds);
    --transitions;
    // Read again, since auto-play may have been switched off during the wait.
    if (autoPlay->isOn)
        Play();
}
} // namespace GemBoard
