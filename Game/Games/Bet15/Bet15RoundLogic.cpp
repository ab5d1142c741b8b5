/*
 * Button presses and server answers run on two separate paths that meet in the shared Bet15State.
 * A request carries the chair, area or chip index to the controller and leaves the bets, score and
 * banker fields as they are; those move when the matching event arrives. The handlers compare the
 * chair in the record with the player's own, update the state, and then ask the views to redraw,
 * so a refresh comes after the figures it shows. The static queries and updates work on the same
 * state and need no instance of the behaviour.
 */
#include "Game/Games/Bet15/Bet15RoundLogic.h"

#include <algorithm>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Games/Bet15/Bet15Events.h"
#include "Game/Games/Bet15/Bet15State.h"
#include "Game/Games/Bet15/Bet15Views.h"
#include "Game/Games/Bet15/GameController.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Core/Common/ServerAmounts.h"

namespace Bet15
{
namespace
{
using GameCore::IsOwnChair;

// A template because the change record and the application result carry the same four fields under
// the same names. It leaves isBanker alone: the callers settle that by comparing chairs.
template<class Record>
void TakeBanker(Bet15State& state, const Record& record)
{
    state.bankerChair = record.bankerChair;
    state.bankerScore = record.bankerScore;
    state.bankerRounds = record.bankerRounds;
    state.bankerQueue = CopyOf(record, &Record::bankerQueue);
}

// The flag is set before the views are asked, so it holds even if a view cannot be reached.
void BecomeBanker(Bet15State& state)
{
    state.isBanker = true;
    Bet15PlayerPanel::With("banker icon", [](Bet15PlayerPanel& panel) { panel.ShowBankerIcon(); });
    Bet15TableView::With("betting off", [](Bet15TableView& view) { view.DisableBetting(); });
}

void RefreshAreasAndTotals()
{
    Bet15TableView::With("areas", [](Bet15TableView& view) {
        view.RefreshAreas();
        view.RefreshTotals();
    });
}
} // namespace

KV_REFLECT(Bet15RoundLogic, "Kolvi.Game.Bet15", "Bet15RoundLogic", GameCore::kGameAssembly)
{
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(SelectChip);
    KV_M(PlaceBet);
    KV_M(ApplyBanker);
    KV_M(CancelBanker);
    KV_M(RepeatBets);
    KV_M(ClearBets);
    KV_M(OnBankerApplyResult);
    KV_M(OnBankerChanged);
    KV_M(OnBetsCleared);
    KV_M(OnBetsRepeated);
}

// One list serves both adding and removing, so the two cannot drift apart; a new event needs its
// pair here only. The callbacks are bound to this object and built anew on each pass, so removal
// depends on binding the same method and object as before.
template<class Visit>
void Bet15RoundLogic::ForEachListener(Visit visit)
{
    using GameCore::EventCallback;
    visit(Bet15EventId::BankerApplyResult, EventCallback::Bind<&Bet15RoundLogic::OnBankerApplyResult>(this));
    visit(Bet15EventId::BankerChanged, EventCallback::Bind<&Bet15RoundLogic::OnBankerChanged>(this));
    visit(Bet15EventId::BetsCleared, EventCallback::Bind<&Bet15RoundLogic::OnBetsCleared>(this));
    visit(Bet15EventId::BetsRepeated, EventCallback::Bind<&Bet15RoundLogic::OnBetsRepeated>(this));
}

void Bet15RoundLogic::AddListeners()
{
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void Bet15RoundLogic::RemoveListeners()
{
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
}

// A refused index leaves the earlier pick whole: after chip 3, a call with 5 logs a line and keeps
// index 3 and its value.
void Bet15RoundLogic::SelectChip(int32_t index)
{
    Bet15State& state = Bet15State::get_Instance();
    // The chip buttons pass 0 to 4; anything else is no chip of the table.
    if (index < 0 || size_t(index) >= state.chipValues.size())
    {
        GameCore::LogWithStack("Bet15: chip " + std::to_string(index) + " is no chip of the table", "Bet15");
        return;
    }
    // Value and index must change together, because PlaceBet sends the index while the value stays
    // on this side.
    state.chipValue = state.chipValues[size_t(index)];
    state.chipIndex = index;
    Bet15TableView::With("chip highlight", [index](Bet15TableView& view) { view.HighlightChip(index); });
}

void Bet15RoundLogic::PlaceBet(int32_t area)
{
    const Bet15State& state = Bet15State::get_Instance();
    if (state.phase != 1)
        return;
    // The request names the chip by index, not by amount, and narrows area and index to one byte
    // each, so callers must pass an area that fits. The bet is not entered in myBets here.
    GameController::get_Instance()->Send(GameController::kBetSubId,
                                         Bet15BetRequest{OwnChair(), uint8_t(area), uint8_t(state.chipIndex)});
}

// Unlike a bet, an application or its cancellation goes out in any phase.
void Bet15RoundLogic::ApplyBanker()
{
    GameController::get_Instance()->Send(GameController::kApplyBankerSubId, Bet15ChairRequest{OwnChair()});
}

void Bet15RoundLogic::CancelBanker()
{
    GameController::get_Instance()->Send(GameController::kCancelBankerSubId, Bet15ChairRequest{OwnChair()});
}

// The repeat button's pointer events fire while its button is disabled and it repeats while held,
// so the phase is checked here as for a bet.
void Bet15RoundLogic::RepeatBets()
{
    if (Bet15State::get_Instance().phase != 1)
        return;
    GameController::get_Instance()->SendEmpty(GameController::kRepeatBetsSubId);
}

// No phase check here either. The own bets stay in the state until OnBetsCleared refunds them.
void Bet15RoundLogic::ClearBets() { GameController::get_Instance()->SendEmpty(GameController::kClearBetsSubId); }

void Bet15RoundLogic::RefreshTableInfo()
{
    Bet15TableView::With("info", [](Bet15TableView& view) { view.RefreshInfo(); });
}

void Bet15RoundLogic::HideBetPanel()
{
    Bet15TableView::With("slide to free", [](Bet15TableView& view) { view.SlideToFree(); });
}

void Bet15RoundLogic::ShowBetPanel()
{
    Bet15TableView::With("slide to betting", [](Bet15TableView& view) { view.SlideToBetting(); });
}

// The sum stops at the int64_t limits instead of wrapping, and the label names it in the log.
int64_t Bet15RoundLogic::SumMyBets()
{
    const Bet15State& state = Bet15State::get_Instance();
    return GameCore::SumAmounts(state.myBets, "Bet15 own bets");
}

int64_t Bet15RoundLogic::SumAreaTotals()
{
    const Bet15State& state = Bet15State::get_Instance();
    return GameCore::SumAmounts(state.areaTotals, "Bet15 area totals");
}

// Counts areas, not coins: bets of 100 and 200 on two areas give 2.
int32_t Bet15RoundLogic::CountMyAreas()
{
    const Bet15State& state = Bet15State::get_Instance();
    return int32_t(std::count_if(state.myBets.begin(), state.myBets.end(), [](int64_t bet) { return bet > 0; }));
}

// A free entry is kNoChair, not 0, so a zero-filled queue counts as full. Entries need not be
// contiguous, as the whole array is scanned.
int32_t Bet15RoundLogic::CountBankerQueue()
{
    const Bet15State& state = Bet15State::get_Instance();
    return int32_t(std::count_if(state.bankerQueue.begin(), state.bankerQueue.end(), [](uint8_t chair) { return chair != kNoChair; }));
}

bool Bet15RoundLogic::IsInBankerQueue()
{
    const Bet15State& state = Bet15State::get_Instance();
    const uint8_t me = OwnChair();
    // IsOwnChair instead of a plain comparison: a player without a chair has kNoChair, which would
    // equal each free entry.
    return std::any_of(state.bankerQueue.begin(), state.bankerQueue.end(), [me](uint8_t chair) { return IsOwnChair(chair, me); });
}

// Takes the own bet of each area back out of both totals and returns it to the score. With 15 of
// an area's 20, a table total of 20 and a score of 100, the result is 5, 5 and 115.
void Bet15RoundLogic::RefundMyBets()
{
    Bet15State& state = Bet15State::get_Instance();
    for (size_t area = 0; area < state.areaTotals.size(); ++area)
    {
        const int64_t own = state.myBets[area];
        state.areaTotals[area] = GameCore::SubtractAmounts(state.areaTotals[area], own, "Bet15 area total refunded");
        state.tableTotal = GameCore::SubtractAmounts(state.tableTotal, own, "Bet15 table total refunded");
        state.myScore = GameCore::AddAmounts(state.myScore, own, "Bet15 score refunded");
        // Zeroing the bet makes a second call change nothing.
        state.myBets[area] = 0;
    }
}

// Drops the bets without returning them: myScore is not touched, unlike in RefundMyBets.
void Bet15RoundLogic::ClearAllBets()
{
    Bet15State& state = Bet15State::get_Instance();
    state.tableTotal = 0;
    state.areaTotals.fill(0);
    state.myBets.fill(0);
}

void Bet15RoundLogic::OnBankerChanged(sr::Ref<GameCore::GameEvent> event)
{
    const uint8_t me = OwnChair();
    const Bet15BankerChanged& change = GameCore::ExpectEvent<Bet15BankerChangedEvent>(event).Value;
    Bet15State& state = Bet15State::get_Instance();
    TakeBanker(state, change);
    // Leaving is handled before becoming, since one record may name the own chair in both fields.
    // The other way round, isBanker would end false while bankerChair is the own chair.
    if (IsOwnChair(change.leavingChair, me))
    {
        state.isBanker = false;
        Bet15TableView::With("apply button", [](Bet15TableView& view) { view.ShowApplyButton(); });
    }
    if (IsOwnChair(change.bankerChair, me))
        BecomeBanker(state);
    RefreshTableInfo();
}

void Bet15RoundLogic::OnBankerApplyResult(sr::Ref<GameCore::GameEvent> event)
{
    const uint8_t me = OwnChair();
    const Bet15BankerApplyResult& result = GameCore::ExpectEvent<Bet15BankerApplyResultEvent>(event).Value;
    // Must return before TakeBanker, so that the banker fields of a refused result never reach the
    // state.
    if (result.refused != 0)
    {
        GameHall::TipPanel::Show(sr::String::New(kRefusedTip).Get(), false, true, false, kTipSeconds);
        return;
    }
    Bet15State& state = Bet15State::get_Instance();
    TakeBanker(state, result);
    if (IsOwnChair(result.bankerChair, me))
        BecomeBanker(state);
    // The result may concern another chair's application; then the banker data is still taken, but
    // this player's button stays as it is.
    if (IsOwnChair(result.applicantChair, me))
        Bet15TableView::With("cancel button", [](Bet15TableView& view) { view.ShowCancelButton(); });
    RefreshTableInfo();
}

void Bet15RoundLogic::OnBetsRepeated(sr::Ref<GameCore::GameEvent> event)
{
    const uint8_t me = OwnChair();
    const Bet15BetsRepeated& repeated = GameCore::ExpectEvent<Bet15BetsRepeatedEvent>(event).Value;
    Bet15State& state = Bet15State::get_Instance();
    const std::array<int64_t, kAreaCount> amounts = CopyOf(repeated, &Bet15BetsRepeated::amounts);
    if (IsOwnChair(repeated.chair, me))
    {
        // The list must be stored before the charge, because SumMyBets reads it from the state:
        // 100 and 200 stored take a score of 1000 to 700.
        state.myBets = amounts;
        state.myScore = GameCore::SubtractAmounts(state.myScore, SumMyBets(), "Bet15 score after repeated bets");
    }
    // Runs for the own chair too, so the player's repeated bets are part of the area totals.
    // Entries below 1 are skipped.
    for (size_t area = 0; area < amounts.size(); ++area)
        if (amounts[area] >= 1)
            state.areaTotals[area] = GameCore::AddAmounts(state.areaTotals[area], amounts[area], "Bet15 repeated area total");
    RefreshAreasAndTotals();
}

void Bet15RoundLogic::OnBetsCleared(sr::Ref<GameCore::GameEvent> event)
{
    const uint8_t me = OwnChair();
    const Bet15BetsCleared& cleared = GameCore::ExpectEvent<Bet15BetsClearedEvent>(event).Value;
    // For the own chair the record's amounts are ignored and the refund comes from myBets. For
    // another chair the list replaces the area totals outright, so an area missing from it falls
    // to 0.
    if (IsOwnChair(cleared.chair, me))
        RefundMyBets();
    else
        Bet15State::get_Instance().areaTotals = CopyOf(cleared, &Bet15BetsCleared::amounts);
    RefreshAreasAndTotals();
}
} // namespace Bet15
