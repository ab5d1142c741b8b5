/*
 * Runs the table's phases on the client and counts each one down on two digit images. Scene events
 * store the phase durations in the shared BaccaratTableState but start no count; the round events
 * then load SecondsLeft from those durations, switch BettingOpen and pass the change on to the
 * other panels. Update takes one off SecondsLeft a second and reads BettingOpen to decide on the
 * tick. The other panels are reached through their Current() pointers, which are checked for null
 * because a scene may lack them. The banker button is a separate path that ends in a request
 * through GameController.
 */
#include "Game/Games/Baccarat/BaccaratCountdownPanel.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Baccarat/BaccaratBankerQueuePanel.h"
#include "Game/Games/Baccarat/BaccaratChipTable.h"
#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/BaccaratHud.h"
#include "Game/Games/Baccarat/BaccaratMenuPanel.h"
#include "Game/Games/Baccarat/BaccaratPathDirector.h"
#include "Game/Games/Baccarat/BaccaratSelfInfoPanel.h"
#include "Game/Games/Baccarat/BaccaratTableState.h"
#include "Game/Games/Baccarat/BaccaratTableView.h"
#include "Game/Games/Baccarat/BaccaratTotalsBoard.h"
#include "Game/Games/Baccarat/BaccaratViewUtil.h"
#include "Game/Games/Baccarat/GameController.h"
#include "ScriptAPI/Core/Services.h"

namespace Baccarat
{
namespace
{
constexpr const char* kCountdownOwner = "BaccaratCountdownPanel";

// The bet button as the state has it now.
void ShowBetButton()
{
    const BaccaratTableState& state = BaccaratTableState::get_Instance();
    if (BaccaratHud* hud = BaccaratHud::Current())
        hud->SetBetButton(state.BetButtonShown, state.BettingOpen);
}

// A panel the table's scene lacks: each call to it is one line, and nothing else.
void SkipMissingPanel(const char* call) { GameCore::Log(std::string(BaccaratCountdownPanel::kMissingPanelPrefix) + call, kBaccaratLogTag); }

// The bet start and the winning areas pass true, the round result passes false.
void CloseMenu(bool keepBody)
{
    if (BaccaratMenuPanel* menu = BaccaratMenuPanel::Current())
        menu->Close(keepBody);
    else
        SkipMissingPanel("menu close");
}

// A phase's seconds as the digits can show them; a value outside is one line.
int32_t ShownSeconds(int32_t seconds, const char* what)
{
    if (seconds >= 0 && seconds <= BaccaratCountdownPanel::kLargestShown)
        return seconds;
    GameCore::Log(std::string("Baccarat ") + what + " " + std::to_string(seconds) + " outside 0-99", kBaccaratLogTag);
    // 250 comes back as 99 and -5 as 0, so a bad duration still gives a count the digits can show.
    return std::clamp(seconds, 0, BaccaratCountdownPanel::kLargestShown);
}
} // namespace

KV_REFLECT(BaccaratCountdownPanel, "Kolvi.Game.Baccarat", "BaccaratCountdownPanel", GameCore::kGameAssembly)
{
    KV_F(DigitSprites);
    KV_F(SecondsLeft);
    KV_F(JoinNotice);
    KV_F(LeaveNotice);
    KV_F(JoinButton);
    KV_F(LeaveButton);
    KV_F(TensDigit);
    KV_F(OnesDigit);
    KV_F(TickTime);
    KV_F(MayQueue);
    KV_F(tickClip);
    KV_F(winClip);
    KV_F(buttonClip);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(Update);
    KV_M(OnBankerButton);
    KV_M(OnScene23);
    KV_M(OnScene20);
    KV_M(OnScene21);
    KV_M(OnScene22);
    KV_M(OnBetStart);
    KV_M(OnRoundResult);
    KV_M(OnWinAreas);
    KV_M(OnRoundEnd);
}

// The one list of event keys and handlers, walked by Awake to add and by OnDestroy to remove. A
// handler added here is therefore also removed, and none can stay registered with a pointer to a
// destroyed panel.
template<class Visit>
void BaccaratCountdownPanel::ForEachListener(Visit visit)
{
    using GameCore::EventCallback;
    visit(BaccaratEvent::Scene23, EventCallback::Bind<&BaccaratCountdownPanel::OnScene23>(this));
    visit(BaccaratEvent::Scene20, EventCallback::Bind<&BaccaratCountdownPanel::OnScene20>(this));
    visit(BaccaratEvent::Scene21, EventCallback::Bind<&BaccaratCountdownPanel::OnScene21>(this));
    visit(BaccaratEvent::Scene22, EventCallback::Bind<&BaccaratCountdownPanel::OnScene22>(this));
    visit(BaccaratEvent::BetStart, EventCallback::Bind<&BaccaratCountdownPanel::OnBetStart>(this));
    visit(BaccaratEvent::RoundResult, EventCallback::Bind<&BaccaratCountdownPanel::OnRoundResult>(this));
    visit(BaccaratEvent::WinAreas, EventCallback::Bind<&BaccaratCountdownPanel::OnWinAreas>(this));
    visit(BaccaratEvent::RoundEnd, EventCallback::Bind<&BaccaratCountdownPanel::OnRoundEnd>(this));
}

void BaccaratCountdownPanel::Awake()
{
    s_Current = this;
    KolviEngine::Transform* panel = get_transform().Get();
    JoinNotice = FindChildObjectLogged(panel, "JoinNotice", kCountdownOwner);
    LeaveNotice = FindChildObjectLogged(panel, "LeaveNotice", kCountdownOwner);
    JoinButton = FindChildObjectLogged(panel, "JoinButton", kCountdownOwner);
    LeaveButton = FindChildObjectLogged(panel, "LeaveButton", kCountdownOwner);
    // Both buttons share one handler: MayQueue, not the button pressed, decides whether a click
    // asks to join or to leave.
    BindClick<&BaccaratCountdownPanel::OnBankerButton>(JoinButton.Get(), this, kCountdownOwner);
    BindClick<&BaccaratCountdownPanel::OnBankerButton>(LeaveButton.Get(), this, kCountdownOwner);
    TensDigit = FindChildComponentLogged<KolviEngine::UI::Image>(panel, "Tens", kCountdownOwner);
    OnesDigit = FindChildComponentLogged<KolviEngine::UI::Image>(panel, "Ones", kCountdownOwner);
    // Comes last so that the children are already looked up when a handler first runs.
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void BaccaratCountdownPanel::OnDestroy()
{
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
    // Another panel's Awake may have taken the pointer since; only the panel that still holds it
    // clears it.
    if (s_Current == this)
        s_Current = nullptr;
}

void BaccaratCountdownPanel::Update()
{
    TickTime += KolviEngine::Time::get_deltaTime();
    if (TickTime < 1.0f)
        return;
    // Stops at zero and stays there until a round event loads the next phase.
    if (SecondsLeft > 0)
        --SecondsLeft;
    // The digits are drawn only on this step, so a phase of 15 seconds is first seen as 14.
    ShowDigits(SecondsLeft);
    // Tests the value already lowered: with betting open from 15, the first tick comes on the
    // twelfth step, at 3, and it repeats each second at 0 until betting closes.
    if (BaccaratTableState::get_Instance().BettingOpen && SecondsLeft <= kTickFrom)
        PlayEffect(tickClip.Get(), kSoundVolume);
    // The remainder above a second is dropped: one second a tick, however long the frame.
    TickTime = 0.0f;
}

void BaccaratCountdownPanel::ShowDigits(int32_t value)
{
    const int32_t shown = std::clamp(value, 0, kLargestShown);
    // The list index is the digit itself, so the sprites must stand in the order 0 to 9. With a
    // missing image or a list too short for the digit, the old picture stays.
    const auto show = [this](KolviEngine::UI::Image* image, int32_t digit) {
        if (image && digit < DigitSprites->Count())
            image->set_sprite((*DigitSprites)[digit].Get());
    };
    // 47 gives 4 and 7; 7 gives 0 and 7, so the leading zero is shown.
    show(TensDigit.Get(), shown / 10);
    show(OnesDigit.Get(), shown % 10);
}

// Common part of the four scene handlers. A null limits pointer leaves the stored limits as they
// were; otherwise it must point to at least as many bytes as state.AreaLimits holds.
void BaccaratCountdownPanel::TakeScene(const BaccaratSceneHeader& header, const int64_t* limits, bool bettingOpen)
{
    BaccaratTableState& state = BaccaratTableState::get_Instance();
    // Bounded once here, so the round handlers can copy these durations into SecondsLeft without a
    // check of their own.
    state.BetSeconds = ShownSeconds(header.BetSeconds, "bet seconds");
    state.ResultSeconds = ShownSeconds(header.ResultSeconds, "result seconds");
    state.ThirdSeconds = ShownSeconds(header.ThirdSeconds, "third seconds");
    state.WinSeconds = ShownSeconds(header.WinSeconds, "win seconds");
    state.BankerMinimum = header.BankerMinimum;
    state.BettingOpen = bettingOpen;
    // The records are packed: their limits are copied byte for byte, never read as aligned values.
    if (limits)
        std::memcpy(state.AreaLimits, limits, sizeof(state.AreaLimits));
}

void BaccaratCountdownPanel::OnScene23(sr::Ref<GameCore::GameEvent> event)
{
    TakeScene(GameCore::ExpectEvent<BaccaratScene23Event>(event).Value.Header, nullptr, false);
}

void BaccaratCountdownPanel::OnScene20(sr::Ref<GameCore::GameEvent> event)
{
    // A reference into the event, not a copy; the event parameter keeps it valid until the handler
    // returns.
    const BaccaratScene20& scene = GameCore::ExpectEvent<BaccaratScene20Event>(event).Value;
    // The only scene that enters with betting open.
    TakeScene(scene.Header, scene.Bets.AreaLimits, true);
}

void BaccaratCountdownPanel::OnScene21(sr::Ref<GameCore::GameEvent> event)
{
    const BaccaratScene21& scene = GameCore::ExpectEvent<BaccaratScene21Event>(event).Value;
    TakeScene(scene.Header, scene.Bets.AreaLimits, false);
}

void BaccaratCountdownPanel::OnScene22(sr::Ref<GameCore::GameEvent> event)
{
    const BaccaratScene22& scene = GameCore::ExpectEvent<BaccaratScene22Event>(event).Value;
    TakeScene(scene.Header, scene.Bets.AreaLimits, false);
}

void BaccaratCountdownPanel::OnBetStart(sr::Ref<GameCore::GameEvent> event)
{
    const BaccaratBetStart& start = GameCore::ExpectEvent<BaccaratBetStartEvent>(event).Value;
    BaccaratTableState& state = BaccaratTableState::get_Instance();
    // Replaces the limits the scene brought, even where the new ones are zero.
    std::memcpy(state.AreaLimits, start.AreaLimits, sizeof(state.AreaLimits));
    // TickTime is not reset, so the first step down can come sooner than a full second after the
    // event.
    SecondsLeft = state.BetSeconds;
    state.BettingOpen = true;
    BaccaratPathDirector::PlayPhasePath(BaccaratPathDirector::kBettingPath);
    ShowBetButton();
    CloseMenu(true);
    if (BaccaratTotalsBoard* board = BaccaratTotalsBoard::Current())
        board->RevealMarkers();
}

void BaccaratCountdownPanel::OnRoundResult(sr::Ref<GameCore::GameEvent> event)
{
    // Nothing is read from the record. The call is here for its class check, which throws before
    // any state has changed.
    GameCore::ExpectEvent<BaccaratRoundResultEvent>(event);
    BaccaratTableState& state = BaccaratTableState::get_Instance();
    // Needs an earlier scene event: the round result's own duration is not used, only the one
    // stored from the scene header.
    SecondsLeft = state.ResultSeconds;
    state.BettingOpen = false;
    BaccaratPathDirector::PlayPhasePath(BaccaratPathDirector::kDealingPath);
    ShowBetButton();
    CloseMenu(false);
    if (BaccaratTotalsBoard* board = BaccaratTotalsBoard::Current())
        board->Clear();
    // The chips stay on the table for kChipClearSeconds after the result, while the rest of this
    // handler takes effect at once.
    StartCoroutine(ClearChipsLater());
}

sr::Enumerator BaccaratCountdownPanel::ClearChipsLater()
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(kChipClearSeconds);
    // Looked up after the wait, not before it, since the chip table may have gone in the meantime.
    if (BaccaratChipTable* chips = BaccaratChipTable::Current())
        chips->ClearChips();
}

void BaccaratCountdownPanel::OnWinAreas(sr::Ref<GameCore::GameEvent> event)
{
    const BaccaratWinAreas& won = GameCore::ExpectEvent<BaccaratWinAreasEvent>(event).Value;
    BaccaratTableState& state = BaccaratTableState::get_Instance();
    SecondsLeft = state.WinSeconds;
    state.BettingOpen = false;
    ShowBetButton();
    BaccaratPathDirector::PlayPhasePath(BaccaratPathDirector::kWinningPath);
    // The loop ends at the shorter of kAreaCount and the marker list, so a scene with fewer
    // markers is not read past its end.
    if (BaccaratTableView* table = BaccaratTableView::Current())
        for (int32_t area = 0; area < int32_t(kAreaCount) && area < table->WinMarkers->Count(); ++area)
        {
            KolviEngine::GameObject* marker = (*table->WinMarkers)[area].Get();
            // Any count of 1 or more is a win: 1 and 5 both replay the marker, 0 hides one left on
            // from an earlier round.
            if (won.Won[area] < 1)
                SetActiveIfDifferent(marker, false);
            else
                Replay(marker);
        }
    PlayEffect(winClip.Get(), kSoundVolume);
    CloseMenu(true);
}

void BaccaratCountdownPanel::OnRoundEnd(sr::Ref<GameCore::GameEvent> event)
{
    GameCore::ExpectEvent<BaccaratRoundEndEvent>(event);
    BaccaratTableState& state = BaccaratTableState::get_Instance();
    // Counts the betting duration with betting closed, so no tick sounds; the next bet start loads
    // the same duration again and opens betting.
    SecondsLeft = state.BetSeconds;
    state.BettingOpen = false;
    ShowBetButton();
    if (BaccaratMenuPanel* menu = BaccaratMenuPanel::Current())
        menu->Open();
    else
        SkipMissingPanel("menu open");
    state.CardsDealt = 0;
}

void BaccaratCountdownPanel::OnBankerButton()
{
    BaccaratSelfInfoPanel* self = BaccaratSelfInfoPanel::Current();
    // Gold equal to the minimum passes; with a minimum of 1000000, 999999 is refused. Without the
    // self info panel the gold is unknown and the click is refused the same way.
    if (!self || self->get_Gold() < BaccaratTableState::get_Instance().BankerMinimum)
    {
        if (BaccaratHud* hud = BaccaratHud::Current())
            hud->ShowNotice(kNoGoldNotice);
        return;
    }
    // Placed after the gold check, so a refused click shows the notice in silence.
    PlayEffect(buttonClip.Get(), kSoundVolume);
    // Whether the own chair may queue is the banker queue panel's to say; without it nothing is sent.
    if (!BaccaratBankerQueuePanel::Current())
    {
        SkipMissingPanel("banker queue");
        return;
    }
    Replay((MayQueue ? JoinNotice : LeaveNotice).Get());
    // 1 asks to join the queue, 0 to leave it. MayQueue is not changed here; it waits for the next
    // SetBankerButtons call.
    GameController::get_Instance()->SendBankerRequest(MayQueue ? 1 : 0);
}

// Keeps the flag and the visible button in step: with true the join button shows and the next
// click sends 1, with false the leave button shows and it sends 0.
void BaccaratCountdownPanel::SetBankerButtons(bool mayQueue)
{
    MayQueue = mayQueue;
    SetActiveIfDifferent((mayQueue ? LeaveButton : JoinButton).Get(), false);
    Replay((mayQueue ? JoinButton : LeaveButton).Get());
}
} // namespace Baccarat
