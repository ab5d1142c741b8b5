/*
 * Runs a wheel round as a chain of phase singletons that RoundFlow switches between. Enter sets up
 * the views, Execute spends the frame's time and picks the next phase, and Exit undoes or closes
 * what the phase opened. The views are reached through their With calls, while the round's result
 * and layout come from the flow and its times from WheelGameData. A phase passes the winning slot
 * on by writing it into the next instance before the switch, because the next Enter reads it.
 * Rounds with several spins loop from the winner's show back to the pause until the flow says that
 * the spins are done.
 */
#include "Game/Games/AnimalWheel/RoundStates.h"

#include <string>

#include "Game/Core/Common/GameLog.h"
#include "Game/Games/AnimalWheel/BetBook.h"
#include "Game/Games/AnimalWheel/WheelUtil.h"
#include "Game/Games/AnimalWheel/WheelViews.h"
#include "ScriptAPI/Core/Services.h"

namespace AnimalWheel
{
namespace
{
constexpr const char* kPhaseTag = "WheelPhases";
// In seconds. The timer grows by whole frame times, so the real gap is this value rounded up to
// the next frame.
constexpr float kRoundNumberInterval = 0.3f;
constexpr float kAwardChaserInterval = 0.1f;
// The part of the settle time that passes before the next round's start is applied: with a settle
// time of 5 seconds, that happens just after 3.
constexpr float kSettleApplyShare = 0.6f;

float FrameSeconds() { return KolviEngine::Time::get_deltaTime(); }

// Takes a panel method without arguments or result, so a plain panel step fits on one line.
// Methods with arguments need a lambda of their own, as in the helpers below.
void WithPanel(void (WheelBetPanel::*operation)())
{
    WheelBetPanel::With([operation](WheelBetPanel& panel) { (panel.*operation)(); });
}

void SetCountdown(int32_t seconds)
{
    WheelBetPanel::With([seconds](WheelBetPanel& panel) { panel.SetCountdown(seconds); });
}

void SetMarker(bool shown)
{
    WheelBetPanel::With([shown](WheelBetPanel& panel) { panel.SetMarker(shown); });
}

// Set when the focus on a single winner begins and cleared when the settlement ends. The restore
// clears it as well, since a player may join with the flag still up.
void SetWinFlag(bool set)
{
    WheelBetPanel::With([set](WheelBetPanel& panel) { panel.SetWinFlag(set); });
}



void OpenTweens()
{
    ToggleTweenGroup::With([](ToggleTweenGroup& group) { group.OpenAll(); });
}

void CloseTweens()
{
    ToggleTweenGroup::With([](ToggleTweenGroup& group) { group.CloseAll(); });
}



void ReportMissingResult(const char* phase)
{
    GameCore::LogWithStack(std::string(phase) + ": no round result", kPhaseTag);
}
} // namespace

void WheelPhase::LogEnter() const { WheelUtil::Instance().LogState(Name()); }

// The frame's time is taken off before the caller compares, so a phase given 0 is already below
// zero on its first timed frame. The duration is not clamped and goes on falling while a phase
// waits for something else.
float WheelPhase::CountDown()
{
    m_Duration -= FrameSeconds();
    return m_Duration;
}

// The duration goes in before the switch because Enter methods such as SpinState's pass it on to
// the views. The instances outlive the round, so an Enter that ran first would work with the time
// left over from its last use.
void HandOver(RoundFlow& flow, WheelPhase& phase, float duration)
{
    phase.SetDuration(duration);
    flow.ChangeTo(&phase);
}

// Betting.

void BetState::Enter(RoundFlow& flow)
{
    LogEnter();
    tick = -1.0f; // so the first second shown lasts two
    ColorRing::With([](ColorRing& ring) { ring.RunLamps(); });
    BetBook::Instance().EndRound();
    WheelGameData& data = WheelGameData::Instance();
    data.ShowAreaTotals();
    WithPanel(&WheelBetPanel::RefreshAreasWithSound);
    SetCountdown(int32_t(m_Duration));
    PlayWheelEffect("bet_start");
    PlayWheelMusic("music_bet");
    // Execute leaves the phase as soon as this is false, so it has to be set on entry; Exit closes
    // it again.
    flow.bettingOpen = true;
    OpenTweens();
    WheelBetPanel::With([](WheelBetPanel& panel) {
        panel.SetOptionalButton(true);
        panel.RefreshAreaTotals();
    });
    data.ClearQueues();
    flow.ResetRound();
    RoundFlow::LogRingColours();
    RoundFlow::LogRingAnimals();
}

void BetState::Execute(RoundFlow& flow)
{
    // The tick starts at -1, so the first step comes after two seconds and the later ones a second
    // apart. A duration of 15 shows 15 on entry, 14 after about 2 seconds and 0 after about 16.
    // Setting the tick to 0 drops the overshoot of the frame, so each step runs slightly long.
    tick += FrameSeconds();
    if (tick >= 1.0f)
    {
        tick = 0.0f;
        m_Duration -= 1.0f;
        SetCountdown(int32_t(m_Duration));
    }
    // Betting ends on whichever comes first: the count reaching zero, the flag being cleared from
    // elsewhere, or a result that is already there.
    if (m_Duration <= 0.0f || !flow.bettingOpen || WheelGameData::Instance().HasResult())
        flow.ChangeTo(&WaitResultState::Instance());
    if (KolviEngine::Input::GetKeyDownInt(kRepeatKey))
        WithPanel(&WheelBetPanel::RepeatBets);
    if (KolviEngine::Input::GetKeyDownInt(kBetAllKey))
        WithPanel(&WheelBetPanel::BetAllAreas);
    if (KolviEngine::Input::GetKeyDownInt(kCancelKey))
    {
        BetBook::Instance().CancelBets();
        WithPanel(&WheelBetPanel::CancelBets);
    }
}

void BetState::Exit(RoundFlow& flow)
{
    m_Duration = 0.0f;
    SetCountdown(0);
    flow.bettingOpen = false;
    BetBook::SendBetsNow();
    // SettleState goes back to betting only while this is set. Clearing it here makes the coming
    // settlement wait for a fresh signal instead of using the one that started this round.
    WheelRoundStatus::Instance().nextRound = false;
    WheelBetPanel::With([](WheelBetPanel& panel) { panel.SetOptionalButton(false); });
}

// Has no time limit: while there is no result, the phase simply asks again on each update. Taking
// the result and moving on happen on separate updates, so the intro starts with the result already
// in the flow.
void WaitResultState::Execute(RoundFlow& flow)
{
    if (flow.IsResultTaken())
        HandOver(flow, RoundIntroState::Instance(), WheelGameData::Instance().introTime);
    else if (WheelGameData::Instance().HasResult())
        flow.TakeResult(); // the hand-over follows on the next update
}

void WaitResultState::Exit(RoundFlow&) { CloseTweens(); }

void RoundIntroState::Enter(RoundFlow& flow)
{
    LogEnter();
    kind = uint8_t(flow.GetRoundKind());
    flow.ShowKindIntro(kind);
    RoundFlow::PlayKindMusic(kind);
}

// Leads to the extra-spin phase whatever the kind is; that phase decides for itself whether it has
// anything to show.
void RoundIntroState::Execute(RoundFlow& flow)
{
    if (CountDown() <= 0.0f)
        HandOver(flow, ExtraSpinState::Instance(), WheelGameData::Instance().spinTime);
}

// The extra-spin draw (kind 5); any other round passes through in one frame.

void ExtraSpinState::Enter(RoundFlow& flow)
{
    LogEnter();
    SetCountdown(0);
    if (const std::shared_ptr<RoundResultInfo>& result = flow.GetResult())
    {
        isBonus = result->kind == kExtraSpinKind;
        if (isBonus)
            slot = WheelUtil::Instance().ExtraSpinSlot(result->extraSpinNumber);
    }
    else
        ReportMissingResult(Name());
    // With no time to spend, the first Execute moves on as soon as the wheel stands still. The
    // return keeps the marker and the pointer out of an ordinary round.
    if (!isBonus)
    {
        m_Duration = 0.0f;
        return;
    }
    flow.ShowBonusMarker();
    const int32_t target = slot;
    const float seconds = m_Duration;
    WheelPointer::With([target, seconds](WheelPointer& pointer) { pointer.SpinTo(target, seconds); });
}

void ExtraSpinState::Execute(RoundFlow& flow)
{
    // Both conditions must hold, so a pointer that is still turning is never cut off. CountDown
    // stands first and therefore runs on each frame, also while the wheel is being waited for.
    if (CountDown() <= 0.0f && RoundFlow::IsWheelStopped())
        HandOver(flow, SpinPauseState::Instance(), WheelGameData::Instance().extraPauseTime);
}

void ExtraSpinState::Exit(RoundFlow& flow)
{
    // Done for each kind of round, because the pause and the spin that follow read the index to
    // find out which spin they are at.
    RoundFlow::ResetSpinIndex();
    if (!isBonus)
        return;
    flow.HideBonusMarker();
    PlayWheelEffect("bonus_end");
}

void SpinPauseState::Enter(RoundFlow& flow)
{
    LogEnter();
    const std::shared_ptr<RoundResultInfo>& result = flow.GetResult();
    if (result && result->kind == kExtraSpinKind)
    {
        // The index counts the spins already made, so a draw of 3 with the index at 1 shows 2
        // left.
        const int32_t spinsLeft = result->extraSpinNumber - RoundFlow::GetSpinIndex();
        SpinCountPopup::With([spinsLeft](SpinCountPopup& popup) { popup.Show(spinsLeft); });
    }
    else
        m_Duration = 0.0f; // a zero pause lasts two frames
    SetCountdown(0);
}

void SpinPauseState::Execute(RoundFlow& flow)
{
    // Tests before it subtracts, unlike CountDown. A duration of 0 is not below zero, so the first
    // frame only takes its time off and the second one switches. The spin gets two seconds less
    // than the full spin time, so its rotation starts part-way: with a spin time of 10, it is
    // given 8.
    if (m_Duration < 0.0f)
        HandOver(flow, SpinState::Instance(), WheelGameData::Instance().spinTime - 2.0f);
    else
        m_Duration -= FrameSeconds();
}

// One spin of the animal ring and the pointer.

void SpinState::Enter(RoundFlow& flow)
{
    SpriteFlipbook::With([](SpriteFlipbook& flipbook) { flipbook.Run(); });
    LogEnter();
    CloseTweens();
    SetCountdown(0);
    // Must come before the copies below, since it fills the slots and the kind that the rest of
    // this method uses.
    ReadSpin(flow);
    // The duration is the time left of a rotation whose full length is the spin time.
    const int32_t ring = ringSlot, pointer = pointerSlot;
    const float seconds = m_Duration;
    AnimalRing::With([ring, seconds](AnimalRing& view) { view.SpinTo(ring, seconds); });
    WheelPointer::With([pointer, seconds](WheelPointer& view) { view.SpinTo(pointer, seconds); });
    if (kind == 2)
        StepAwardChaser();
    // Added after both views were given their time, so the phase outlasts the rotation by about a
    // second and the wheel rests on its slot before the winner is presented.
    m_Duration += 1.0f;
}

// Copies the current spin's targets out of the round result. Without a result, or with an index
// out of range, it returns early and the slots keep their earlier values, so the spin still runs
// to its end.
void SpinState::ReadSpin(RoundFlow& flow)
{
    const std::shared_ptr<RoundResultInfo>& result = flow.GetResult();
    if (!result)
    {
        ReportMissingResult(Name());
        return;
    }
    kind = result->kind;
    const int32_t spin = RoundFlow::GetSpinIndex();
    // The index is checked before it is used on the result's slot arrays; a negative one would
    // turn into a huge size_t.
    if (spin < 0 || spin >= int32_t(kSpinSlots))
    {
        GameCore::Log("Spin " + std::to_string(spin) + " is past the round's spins: the wheel keeps its targets", kPhaseTag);
        return;
    }
    ringSlot = WheelUtil::Instance().ToInt(result->ringSlots[size_t(spin)]);
    pointerSlot = WheelUtil::Instance().ToInt(result->pointerSlots[size_t(spin)]);
    GameCore::Log("Pointer slot " + std::to_string(pointerSlot), kPhaseTag);
    flipbookFrame = result->head;
    chaserStep = 0;
}

void SpinState::Execute(RoundFlow& flow)
{
    m_Duration -= FrameSeconds();
    // The spin is over only when its time is spent and the wheel has really stopped. Until then
    // each frame keeps the round number flickering and, for kind 2, the award indicator running.
    if (m_Duration > 0.0f || !RoundFlow::IsWheelStopped())
    {
        StepRoundNumber();
        if (kind == 2)
            StepAwardChaser();
        return;
    }
    const int32_t slot = pointerSlot;
    // For kind 3 the lights settle on the colour under the pointer, so the pattern agrees with the
    // slot that won.
    if (kind == 3)
    {
        const int32_t colour = ColourKindAtSlot(slot);
        LightChaser::With([colour](LightChaser& chaser) { chaser.ForcePattern(colour); });
    }
    // The chaser has been stepping through the indicators during the spin; this replaces its last
    // one with the animal that was really hit.
    if (kind == 2)
    {
        const int32_t animalKind = AnimalKindAtSlot(slot);
        AwardIndicator::With([animalKind](AwardIndicator& indicator) {
            indicator.Show(animalKind);
            indicator.PlayCurrent();
        });
    }
    WheelGameData& data = WheelGameData::Instance();
    // A single winner gets the camera focus and the leap first, while other kinds go straight to
    // the show. In both branches the slot is written before the hand-over, because the next
    // phase's Enter uses it.
    if (flow.IsSingleWinKind())
    {
        WinFocusState::Instance().slot = slot;
        HandOver(flow, WinFocusState::Instance(), data.focusTime);
    }
    else
    {
        WinnerShowState::Instance().slot = slot;
        HandOver(flow, WinnerShowState::Instance(), data.showTime);
    }
}

void SpinState::Exit(RoundFlow& flow)
{
    const int32_t frame = flipbookFrame;
    // Ends the run started in Enter on the frame that ReadSpin took from the result.
    SpriteFlipbook::With([frame](SpriteFlipbook& flipbook) { flipbook.StopAt(frame); });
    RoundFlow::CopyRingOrder();
    flow.AnnounceResult(pointerSlot);
    GameCore::Log(std::string("Spin stopped at ") + AnimalKindText(AnimalKindAtSlot(pointerSlot)) + " " +
                      ColourKindText(ColourKindAtSlot(pointerSlot)),
                  kPhaseTag);
    // Moves the index on last, so the calls above still find the spin that just ended.
    // WinnerShowState asks whether all spins are done after this step, with the finished spin
    // counted.
    RoundFlow::NextSpin();
}

// Shows a random number at each interval while the wheel turns. The timer is set to zero rather
// than reduced, so a long frame gives one change and not several.
void SpinState::StepRoundNumber()
{
    numberTimer += FrameSeconds();
    if (numberTimer < kRoundNumberInterval)
        return;
    const int32_t number = KolviEngine::Random::Range(1000, 30000);
    WheelBetPanel::With([number](WheelBetPanel& panel) { panel.SetRoundText(number); });
    numberTimer = 0.0f;
}

// Steps the indicator through 1, 2, 3, 4 and then skips a step: at step 5 the remainder is 0 and
// nothing is called, so 4 stays for two intervals, and step 6 shows 1 again.
void SpinState::StepAwardChaser()
{
    chaserTimer += FrameSeconds();
    if (chaserTimer < kAwardChaserInterval)
        return;
    chaserTimer = 0.0f;
    ++chaserStep;
    const int32_t shown = chaserStep % 5;
    if (shown != 0)
        AwardIndicator::With([shown](AwardIndicator& indicator) { indicator.Show(shown); });
}

// The winner's presentation.

void WinFocusState::Enter(RoundFlow&)
{
    LogEnter();
    WheelPointer::With([](WheelPointer& pointer) { pointer.Play(); });
    SetWinFlag(true);
    const int32_t target = slot;
    // The camera gets the whole phase time for its turn, so it has to be read before Execute
    // starts counting it down.
    const float seconds = m_Duration;
    WheelCameraRig::With([target, seconds](WheelCameraRig& rig) { rig.TurnToSlot(target, seconds); });
    PlayWheelMusic("music_focus");
    // What is revealed here stays through the leap and the show; SettleState hides it on entry.
    StaggeredReveal::With([](StaggeredReveal& reveal) { reveal.Reveal(); });
}

void WinFocusState::Execute(RoundFlow& flow)
{
    // Waits for a value below zero, so a count of exactly 0 stays one more frame. The slot is
    // passed along because each phase looks up its animal on its own.
    if (CountDown() >= 0.0f)
        return;
    WinnerLeapState::Instance().slot = slot;
    HandOver(flow, WinnerLeapState::Instance(), WheelGameData::Instance().leapTime);
}

// The marker goes up when the camera turn is over and comes down when the settlement begins.
void WinFocusState::Exit(RoundFlow&) { SetMarker(true); }

void WinnerLeapState::Enter(RoundFlow&)
{
    LogEnter();
    animal = AnimalAtSlot(slot);
    const float seconds = m_Duration;
    if (animal)
        animal->Leap(seconds);
    WheelAnimal* figure = animal;
    // Both camera times are derived from the leap time, so they scale with it: a leap of 2 seconds
    // passes 4 and 1.
    WheelCameraRig::With([figure, seconds](WheelCameraRig& rig) { rig.MoveToCloseUp(figure, 2.0f * seconds, 0.5f * seconds); });
}

void WinnerLeapState::Execute(RoundFlow& flow)
{
    if (CountDown() > 0.0f)
        return;
    WinnerShowState::Instance().slot = slot;
    HandOver(flow, WinnerShowState::Instance(), WheelGameData::Instance().showTime);
}

void WinnerShowState::Enter(RoundFlow& flow)
{
    LogEnter();
    animal = AnimalAtSlot(slot);
    // Kept in a field so that Exit brings the camera back according to what was true on entry.
    // Rounds with several winners never went to the close-up and need no way back.
    zoomed = flow.IsSingleWinKind();
    if (animal)
        animal->SetUseAltClip(true);
    // True exactly from this Enter to the matching Exit, as far as this phase is concerned.
    flow.winnerShowing = true;
}

void WinnerShowState::Execute(RoundFlow& flow)
{
    if (CountDown() > 0.0f)
        return;
    // The wait for the settlement has no clock and needs no duration, so a plain switch is enough.
    // With spins left, the round goes back to the pause, which announces the next one.
    if (flow.AllSpinsDone())
        flow.ChangeTo(&WaitSettleState::Instance());
    else
        HandOver(flow, SpinPauseState::Instance(), WheelGameData::Instance().extraPauseTime);
}

void WinnerShowState::Exit(RoundFlow& flow)
{
    if (zoomed)
        WheelCameraRig::With([](WheelCameraRig& rig) { rig.MoveToOverview(2.0f); });
    // Uses the pointer stored on entry, so the clip is switched back on the same figure that got
    // it.
    if (animal)
        animal->SetUseAltClip(false);
    flow.winnerShowing = false;
}

// The next round's layout and the settlement.

void WaitSettleState::Execute(RoundFlow& flow)
{
    if (!WheelGameData::Instance().HasLayout())
        return;
    // Takes the layout before the switch, because Exit reads it from the flow to update the gold.
    flow.TakeRoundStart();
    HandOver(flow, SettleState::Instance(), WheelGameData::Instance().settleTime);
}

void WaitSettleState::Exit(RoundFlow& flow)
{
    // Comes before the layout check, so the panel appears even when there is no layout; in that
    // case the book's gold stays as it was.
    WithPanel(&WheelBetPanel::ShowPanel);
    const std::shared_ptr<WheelLayout>& layout = flow.GetRoundStart();
    if (!layout)
    {
        GameCore::Log("The settlement starts without a next-round layout", kPhaseTag);
        return;
    }
    BetBook& book = BetBook::Instance();
    book.SetShownGold(layout->shownGold);
    book.SetGold(layout->gold);
}

void SettleState::Enter(RoundFlow&)
{
    StaggeredReveal::With([](StaggeredReveal& reveal) { reveal.HideChildren(); });
    LogEnter();
    PlayWheelMusic("music_settle");
    // The instance lives on between rounds. If these two kept their values, the next settlement
    // would count as already applied and skip its work.
    elapsed = 0.0f;
    applied = false;
    SetMarker(false);
}

void SettleState::Execute(RoundFlow& flow)
{
    // Counts up and leaves the duration untouched, since both thresholds below are measured
    // against its full length.
    elapsed += FrameSeconds();
    if (elapsed > kSettleApplyShare * m_Duration && !applied)
    {
        Apply(flow);
        applied = true;
    }
    // Two things are needed: the settle time is up and the next round was announced. If the
    // announcement is late, the phase stays here with its work already done.
    if (WheelRoundStatus::Instance().nextRound && elapsed >= m_Duration)
        HandOver(flow, BetState::Instance(), float(WheelGameData::Instance().betSeconds));
}

void SettleState::Apply(RoundFlow& flow)
{
    // Puts the figure that leapt back into its pose before the new round's start is applied.
    if (movedAnimal)
        movedAnimal->RestorePose();
    flow.ApplyRoundStart();
    WithPanel(&WheelBetPanel::ResetForRound);
    AwardIndicator::With([](AwardIndicator& indicator) { indicator.HideAll(); });
    WheelGameData::Instance().SaveShownOrder();
}

void SettleState::Exit(RoundFlow& flow)
{
    WithPanel(&WheelBetPanel::HidePanel);
    // Covers a settlement that ends before its share of the time was reached, for example when the
    // phase is switched from elsewhere. The flag keeps the work to once per settlement.
    if (!applied)
    {
        Apply(flow);
        applied = true;
    }
    flow.ResetRound();
    SetWinFlag(false);
}

// Joining a round in progress.

void RestoreState::SetHistory(std::span<const int32_t> values, int32_t count)
{
    historyCount = WriteHistory(history, values, count, "Scene history");
}

void RestoreState::Enter(RoundFlow&)
{
    LogEnter();
    m_ReportedWaiting = false;
    WithPanel(&WheelBetPanel::ResetForRound);
}

// Clears the views to a neutral state and then builds up what the target phase expects. While the
// result is missing this whole method runs again on each frame, so the steps before the early
// return must bear repeating.
void RestoreState::Execute(RoundFlow& flow)
{
    GameCore::Log(std::string("Scene received: ") + (WheelRoundStatus::Instance().sceneReceived ? "yes" : "no"), kPhaseTag);
    SetWinFlag(false);
    StaggeredReveal::With([](StaggeredReveal& reveal) { reveal.HideChildren(); });
    SetMarker(false);
    AnimalRing::With([](AnimalRing& ring) {
        ring.StopSpin();
        ring.ResetRing();
    });
    ColorRing::With([](ColorRing& ring) { ring.ResetLayout(); });
    WheelPointer::With([](WheelPointer& pointer) {
        pointer.Stop();
        pointer.SetSlot(0);
    });
    WheelGameData::Instance().ShowAreaTotals();
    WithPanel(&WheelBetPanel::RefreshAreas);
    HistoryBoard::With([this](HistoryBoard& board) { board.Show(history, historyCount); });
    WithPanel(&WheelBetPanel::HidePanel);
    WheelPointer::With([](WheelPointer& pointer) { pointer.PlayBack(); });
    WheelCameraRig::With([](WheelCameraRig& rig) { rig.ResetPose(); });
    AwardPopup::With([](AwardPopup& popup) { popup.Hide(); });
    RoundFlow::ResetSpinIndex();

    // Betting needs no result, so only the tweens are opened. Any other target depends on the
    // result and waits for it.
    if (target == &BetState::Instance())
        OpenTweens();
    else
    {
        flow.TakeResult();
        // Holds its own share of the result, so the object stays alive for the rest of the method
        // whatever the flow does with its pointer.
        const std::shared_ptr<RoundResultInfo> result = flow.IsResultTaken() ? flow.GetResult() : nullptr;
        if (!result)
        {
            // Tried again every frame until the result is there; said once per wait.
            if (!m_ReportedWaiting)
                ReportMissingResult(Name());
            m_ReportedWaiting = true;
            return;
        }
        m_ReportedWaiting = false;
        result->SetHistoryItems(history, historyCount);
        kind = result->kind;
        CloseTweens();
        // These lines leave the state that BetState's Exit would have left, since a player who
        // joins later never went through that phase.
        flow.bettingOpen = false;
        WheelRoundStatus::Instance().nextRound = false;
        SetCountdown(0);
        RoundFlow::PlayKindMusic(kind);
        // Up to and including the spin, the wheel has yet to turn and the round's kind is
        // introduced. For a later target the spin is over, so the wheel is put where it stopped.
        if (target == &RoundIntroState::Instance() || target == &ExtraSpinState::Instance() ||
            target == &SpinPauseState::Instance() || target == &SpinState::Instance())
            flow.ShowKindIntro(kind);
        else
            PlaceWheelAfterSpin(flow, *result);
    }
    if (target)
        target->SetDuration(remaining);
    DelayState& delay = DelayState::Instance();
    delay.next = target;
    delay.SetDuration(1.0f);
    flow.JumpTo(&delay);
}

void RestoreState::PlaceWheelAfterSpin(RoundFlow&, const RoundResultInfo& result)
{
    const int32_t spin = RoundFlow::GetSpinIndex();
    const int32_t ringSlot = result.ringSlots[size_t(spin)];
    const int32_t shownSlot = result.pointerSlots[size_t(spin)];
    AnimalRing::With([ringSlot](AnimalRing& ring) { ring.SnapTo(ringSlot); });
    WheelPointer::With([shownSlot](WheelPointer& pointer) { pointer.SetSlot(shownSlot); });
    // Counts the spin as made, as SpinState does on exit, so the later check for remaining spins
    // comes out right.
    RoundFlow::NextSpin();
    const bool extraSpins = kind == kExtraSpinKind;
    if (!extraSpins)
        WheelPointer::With([](WheelPointer& pointer) { pointer.Play(); });
    // Writes the slot into the target phase, the way the phase before it would have done.
    if (target == &WinFocusState::Instance())
        WinFocusState::Instance().slot = shownSlot;
    else if (target == &WinnerLeapState::Instance())
    {
        // The turn of the camera belongs to the focus phase, which was skipped, so the camera is
        // set to the slot at once.
        WheelCameraRig::With([shownSlot](WheelCameraRig& rig) { rig.SnapToSlot(shownSlot); });
        WinnerLeapState::Instance().slot = shownSlot;
    }
    else if (target == &WinnerShowState::Instance())
    {
        if (!extraSpins)
        {
            const int32_t winner = winnerSlot;
            SetWinFlag(true);
            WheelPointer::With([](WheelPointer& pointer) { pointer.Play(); });
            AnimalRing::With([winner](AnimalRing& ring) { ring.PlaceAt(winner); });
            WheelCameraRig::With([winner](WheelCameraRig& rig) { rig.SnapToSlot(winner); });
        }
        WinnerShowState::Instance().slot = shownSlot;
    }
}

void DelayState::Execute(RoundFlow& flow)
{
    // The target's enter runs on the frame after the restore; the second given is not waited for.
    m_Duration -= FrameSeconds();
    // A plain switch rather than HandOver, because RestoreState has already given the target its
    // remaining time.
    flow.ChangeTo(next);
}
} // namespace AnimalWheel
