/*
 * Runs a roulette round as a chain of singleton states that act on one RouletteTable. From idle
 * the round goes to betting; a free spin leads into the recorded spin, then come the result, the
 * marker, the blinking winners, collecting, the rack, the payout and the marker's way home to
 * idle. Each state's own time is in elapsed, while wheel, ball and queued actions are timed on the
 * shared GameClock, which several states restart. A state's length must be set before it is
 * compared, either by its own Enter or by the state before it. BettingState does not end itself
 * when its time is up.
 */
#include "Game/Games/Roulette/RoundStates.h"

#include <algorithm>
#include <cmath>

#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Roulette/Chip.h"
#include "Game/Games/Roulette/ChipBreakdown.h"
#include "Game/Games/Roulette/ChipFlight.h"
#include "Game/Games/Roulette/ChipManager.h"
#include "Game/Games/Roulette/ChipPile.h"
#include "Game/Games/Roulette/BetChipStack.h"
#include "Game/Games/Roulette/RouletteWheelOrder.h"
#include "Game/Games/Roulette/GameController.h"
#include "Game/Games/Roulette/OwnSeat.h"
#include "Game/Games/Roulette/PayoutActions.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/TableCamera.h"
#include "Game/Games/Roulette/TableSeat.h"
#include "Game/Games/Roulette/TableUi.h"
#include "Game/Games/Roulette/TableVoice.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/Core/Services.h"

namespace Roulette
{
namespace RoundStateParts
{
constexpr const char* kStateTag = "RouletteRound";
// The chip the own seat holds when betting opens without one armed (the chip panel's first choice).
constexpr int32_t kFirstArmedChip = 3;
// Seconds that collecting and the rack return each last; both play their sound past the half, so
// after 1 s.
constexpr float kSettleStep = 2.0f;

// Brings an angle into the 0 to 360 range. floor rather than truncation makes negatives work: -90
// gives -90 + 360 = 270, and 725 gives 5.
float Wrapped(float degrees) { return degrees - std::floor(degrees / 360.0f) * 360.0f; }

// The game clock from 0 again; the wheel's start moves with it, so the wheel turns on unbroken.
void RestartClock(RouletteTable& table)
{
    // Has to read the clock before it is zeroed. At 12.5 s the rotor shifts by -12.5; in the other
    // order it would shift by 0 and the wheel would jump.
    table.rotor.ShiftClock(-GameClock::clock);
    GameClock::clock = 0;
}
} // namespace RoundStateParts

void RoundState::Tick() { Tick(KolviEngine::Time::get_deltaTime()); }

// Advances the state's time and the shared clock together. RestartClock resets only the clock, so
// the two agree only in a state that zeroes both on entry.
void RoundState::Tick(float seconds)
{
    elapsed += seconds;
    GameClock::clock += seconds;
}

// One object serves every round, as with the other states here, so whatever a round leaves in its
// fields stays until Enter or a caller overwrites it.
InitialState& InitialState::Instance()
{
    static InitialState state;
    return state;
}

void InitialState::Enter(RouletteTable& table) { table.phase = 0; }

void InitialState::Execute(RouletteTable&) { Tick(); }

IdleState& IdleState::Instance()
{
    static IdleState state;
    return state;
}

void IdleState::Enter(RouletteTable& table)
{
    elapsed = 0;
    table.phase = 1;
}

// Waits for table.proceed to become non-zero. BettingState::Enter clears it again, so one signal
// starts one round.
void IdleState::Execute(RouletteTable& table)
{
    Tick();
    if (table.proceed == 0)
        return;
    // Set before the change of state, because BettingState::Enter computes endClock from length.
    BettingState::Instance().length = GameController::get_Instance()->BetSeconds;
    table.ChangeState(&BettingState::Instance());
}

BettingState& BettingState::Instance()
{
    static BettingState state;
    return state;
}

// Besides the clock this drops everything timed on it: old landing times would hold back the first
// chips of the new round. The three cue flags are armed again so that each cue can come once.
void BettingState::Reset(RouletteTable& table)
{
    RoundStateParts::RestartClock(table);
    table.bettingActions.clear();
    table.viewSwitch = nullptr;
    lastLandingBySource.clear();
    ballLaunched = false;
    chipDisplayMode = true;
    launchClock = -1;
    cueIntroPending = true;
    cueLaunchPending = true;
    cueFinalPending = true;
}

void BettingState::Enter(RouletteTable& table)
{
    elapsed = 0;
    table.proceed = 0;
    Reset(table);
    // Read after Reset has restarted the clock, so betting starts at 0; a length of 20 puts
    // endClock at 20.
    startClock = GameClock::clock;
    endClock = startClock + length;
    GameCore::Log("betting from " + std::to_string(startClock) + " to " + std::to_string(endClock) + " s",
                  RoundStateParts::kStateTag);
    table.phase = RouletteTable::kBettingPhase;
    table.ClearAreas();
    table.SetChipFlag();
    table.ApplyPendingBets();
    if (TableUi* ui = TableUi::get_Instance())
    {
        if (BetInfoPanel* info = ui->get_BetInfoPanel())
            info->HideWin();
        ui->ShowBetPanel();
    }
    table.countdown.Start(length);
    table.ResetSeats();
    // Seat 0 is the player's own. The cast gives null for a missing seat or one of another type,
    // and a chip already selected stays selected.
    if (OwnSeat* own = dynamic_cast<OwnSeat*>(table.SeatAt(0)); own && !own->isEmpty && own->selectedChip <= 0)
        own->SelectChip(RoundStateParts::kFirstArmedChip, false);
    // With no recording to play, the number is drawn here and the ball starts at once instead of
    // at the launch cue.
    if (!table.recording)
        StartLocalSpin(table);
    if (TableUi* ui = TableUi::get_Instance())
        if (ChipPanel* chips = ui->get_ChipPanel())
            chips->ShowConfirm();
}

void BettingState::Execute(RouletteTable& table)
{
    RoundState::Tick();
    Tick(table, GameClock::clock);
}

// Takes the clock as x and handles one moment of betting. Cues come first, then new actions are
// queued, then the queues are updated, so an action added now is already updated at this x.
void BettingState::Tick(RouletteTable& table, float x)
{
    const float left = endClock - x;
    const float lead = Lead();
    table.countdown.SetElapsed(x - startClock);
    // The cues split the time left: the intro needs more than lead + kCueMargin, the launch lies
    // between kFinalCall + kCueMargin and lead, the final call below kFinalCall. Someone who
    // enters late misses the earlier windows, and those cues are skipped rather than made up for.
    if (left > lead + kCueMargin && cueIntroPending && x - startClock > kIntroAfter)
    {
        table.ShowTableMessage(kIntroMessage);
        if (TableVoice* voice = TableVoice::get_Instance())
            voice->PlayFixedB();
        cueIntroPending = false;
    }
    if (left < lead && left > kFinalCall + kCueMargin && cueLaunchPending)
    {
        table.ShowTableMessage(kLaunchMessage);
        cueLaunchPending = false;
        // StartLocalSpin may have launched the ball already; a second launch would restart its
        // run.
        if (!ballLaunched)
            LaunchBall(table, x);
        if (TableVoice* voice = TableVoice::get_Instance())
            voice->PlayFixedC();
    }
    if (left < kFinalCall && cueFinalPending)
    {
        table.ShowTableMessage(kFinalMessage);
        if (TableVoice* voice = TableVoice::get_Instance())
            voice->PlayFixedD();
        cueFinalPending = false;
    }
    if (OwnSeat* own = dynamic_cast<OwnSeat*>(table.SeatAt(0)); own && !own->isEmpty)
        own->Tick(x - startClock);
    // The chip display follows the flag (the own stacks while the player bets), one switch at a time.
    if (!table.viewSwitch && chipDisplayMode != table.chipFlag)
    {
        if (table.chipManager)
            table.chipManager->modeSwitch = true;
        // Records the mode being switched to. If the flag flips back during the transition, the
        // reverse switch waits until viewSwitch is free; if it flips twice, nothing further is
        // due.
        chipDisplayMode = table.chipFlag;
        table.viewSwitch = sr::New<AreaModeAction>(table.chipFlag, x, x + kTransitionTime);
        AddAction(table, table.viewSwitch.Get(), x);
    }
    SchedulePileMove(table, x);
    ScheduleChipFlights(table, x);
    for (const sr::Ref<ActionQueue>& queue : table.bettingActions)
        queue->Update(x);
    // Cleared only after the queues have been updated, and only once x is past endTime, so the
    // switch gets its last update before another can begin.
    if (table.viewSwitch && table.viewSwitch->endTime < x)
        table.viewSwitch = nullptr;
    table.rotor.PlaceAt(x);
    if (table.ballMotion.running)
        table.ballMotion.Tick(x);
}

// The order matters: the queued actions are timed on the current clock, so they get a last tick
// and are finished before the clock restarts. Finishing them also brings chips still in flight to
// their end before the manager is cleared.
void BettingState::Exit(RouletteTable& table)
{
    Tick(table, GameClock::clock);
    for (const sr::Ref<ActionQueue>& queue : table.bettingActions)
        queue->FinishAll();
    table.bettingActions.clear();
    table.viewSwitch = nullptr;
    RoundStateParts::RestartClock(table);
    table.chipFlag = true;
    if (!table.chipManager)
        return;
    ChipManager::SetAreaMode(true);
    table.ShowTableMessage(kFinalMessage);
    table.ClearSeats();
    if (TableUi* ui = TableUi::get_Instance())
    {
        ui->HideBetPanel();
        if (ChipPanel* chips = ui->get_ChipPanel())
            chips->HideConfirm();
    }
    table.chipManager->Clear();
}

// Fixes the winning number and shows it, then launches the ball. LaunchBall sets ballLaunched,
// which keeps the later launch cue to its message and voice.
void BettingState::StartLocalSpin(RouletteTable& table)
{
    const int32_t number = RouletteWheelOrder::RandomPocket();
    table.winningNumber = number;
    table.ShowResult(number);
    GameCore::Log("betting without a recording: the local number is " + std::to_string(number), RoundStateParts::kStateTag);
    LaunchBall(table, GameClock::clock);
}

void BettingState::LaunchBall(RouletteTable& table, float x)
{
    ballLaunched = true;
    launchClock = x;
    GameCore::Log("the ball is launched at " + std::to_string(x) + " s", RoundStateParts::kStateTag);
    table.ballMotion.Launch(nullptr, x, 0, kLaunchSeconds);
}

// Gives the action a queue of its own, so flights, landings and mode switches overlap instead of
// waiting for one another. Finished queues stay in bettingActions until Exit or Reset clears the
// list.
void BettingState::AddAction(RouletteTable& table, TimedAction* action, float clock)
{
    const sr::Ref<ActionQueue> queue = sr::New<ActionQueue>();
    queue->Add(action);
    queue->Advance(clock);
    table.bettingActions.push_back(queue);
}

// Takes flight requests until none is left and turns each into a flight and a landing. Landings of
// the same seat are kept at least the request's spacing apart, outside the instant window.
void BettingState::ScheduleChipFlights(RouletteTable& table, float x)
{
    ChipManager* manager = table.chipManager.Get();
    while (manager)
    {
        const sr::Ref<ChipMoveRequest> request = manager->NextFlight();
        if (!request)
            return;
        TableSeat* seat = request->source.Get();
        if (!seat || seat->isEmpty)
        {
            GameCore::LogWithStack(seat ? "a flight of the empty seat " + std::to_string(seat->viewIndex) : std::string("a flight without a seat"),
                                   RoundStateParts::kStateTag);
            // Ends the loop for this tick; any further requests are taken up on the next one.
            return;
        }
        const KolviEngine::Vector3 to = request->target ? request->target->get_transform()->get_position() : request->endPosition;
        const float distance = KolviEngine::Vector3::Distance(request->startPosition, to);
        // With a speedFactor of 1, a distance of 2 takes 0.5 s.
        const float duration = request->speedFactor * distance * 0.25f;
        // A seat without an earlier landing this round counts as having landed at 0.
        const float last = lastLandingBySource.try_emplace(seat->viewIndex, 0.0f).first->second;
        const float spacing = request->spacing;
        // Time from now to the earliest landing. With spacing 0.3, x = 5 and a last landing at
        // 5.5, it is 0.3 + 0.5 = 0.8; a flight of 0.5 s then starts at 5.3 and lands at 5.8. If
        // the last landing is long past, the delay is just the spacing.
        const float delay = x - last > spacing ? spacing : spacing - (x - last);
        const float start = x + std::max(0.0f, delay - duration);
        // Just after betting opens, flights take no time, so chips are put straight in place.
        const float end = x - startClock < kInstantWindow ? start : start + duration;
        AddAction(table, sr::New<ChipFlight>(request.Get(), start, end).Get(), x);
        // Begins and ends at the flight's end, so the value is handed to target and seat only once
        // the chip is there.
        AddAction(table, sr::New<ChipLandingAction>(request->target.Get(), seat, request->value, request->showOnLanding, end, end).Get(), x);
        // Stored at once, although the landing is still to come, because the next request in this
        // loop is spaced from it.
        lastLandingBySource[seat->viewIndex] = end;
    }
}

// Moves at most one pile a tick. A pile owned by another seat moves without a transition while
// chipFlag is off; the player's own piles and those without an owner take kTransitionTime.
void BettingState::SchedulePileMove(RouletteTable& table, float x)
{
    const sr::Ref<ChipPile> pile = table.chipManager ? table.chipManager->NextPile() : nullptr;
    if (!pile)
        return;
    const bool instant = pile->owner && pile->owner->viewIndex != 0 && !table.chipFlag;
    AddAction(table, sr::New<ChipPileMove>(pile.Get(), x, instant ? x : x + kTransitionTime).Get(), x);
}

PathSpinState& PathSpinState::Instance()
{
    static PathSpinState state;
    return state;
}

FreeSpinState& FreeSpinState::Instance()
{
    static FreeSpinState state;
    return state;
}

void FreeSpinState::Enter(RouletteTable& table)
{
    elapsed = 0;
    table.phase = 3;
    if (TableCamera* camera = TableCamera::get_Instance())
        camera->SetMode(TableCamera::kWheelView);
    RouletteBall& ball = table.ballMotion;
    const float clock = GameClock::clock;
    // A ball still running from betting keeps its spin duration; one that missed the launch cue
    // gets the idle default.
    ball.Launch(nullptr, clock, 0, ball.running ? ball.spinDuration : kIdleLaunchSeconds);
    // The face turns at the recording's speed until the recording takes over.
    if (table.recording && table.recording->path)
        table.rotor.Begin(table.recording->path, clock + length, 0, table.recording->wheelSpeed * RouletteBall::kDegreesPerRadian);
}

void FreeSpinState::Execute(RouletteTable& table)
{
    Tick();
    if (length <= elapsed)
    {
        if (!table.recording || !table.recording->path)
            return table.ChangeState(&IdleState::Instance());
        // PathSpinState::Enter compares and may extend length, so it needs the recording's
        // duration beforehand.
        PathSpinState::Instance().length = table.recording->path->Duration();
        return table.ChangeState(&PathSpinState::Instance());
    }
    table.rotor.PlaceAt(GameClock::clock);
    table.ballMotion.Tick(GameClock::clock);
}

// Joins wheel and ball to the recording in one of two ways: by taking over a ball already spinning
// freely, or by starting the recording directly with the face turned to the winning number.
void PathSpinState::Enter(RouletteTable& table)
{
    elapsed = 0;
    table.phase = 3;
    if (TableCamera* camera = TableCamera::get_Instance())
        camera->SetMode(TableCamera::kWheelView);
    if (!table.recording || !table.recording->path)
    {
        GameCore::LogWithStack("no recording to spin for " + std::to_string(table.winningNumber), RoundStateParts::kStateTag);
        // A zero length makes the first Execute go on to the result.
        length = 0;
        return;
    }
    const SpinRecording& recording = *table.recording;
    RouletteBall& ball = table.ballMotion;
    const float duration = recording.path->Duration();
    const float leadIn = recording.wheelSpeed * RouletteBall::kDegreesPerRadian;
    const float clock = GameClock::clock;
    if (ball.running && !ball.recording)
    {
        // The ball is on its free spin: the recording takes it where it is. The hand-over falls
        // where the ball, against a face turning on from its pose now, meets the recording's
        // start; face and recorded ball are turned together onto the ball's place there, so
        // neither jumps and the ball still rests in the recording's end pocket of the face.
        const KolviEngine::Vector3 start = recording.StartPosition();
        const float recordedStart = std::atan2(start.z, start.x) * RouletteBall::kDegreesPerRadian;
        // The ball's state is read here, before Launch below gives it a new hand-over time.
        const float spunFor = ball.lastTickTime - ball.handOverTime;
        // Winds the face back to where it stood when the free spin began: at 100 degrees now, with
        // 20 degrees a second and 3 s spun, it was at 40.
        const float faceAtLaunch = table.rotor.FaceYaw(clock) - leadIn * spunFor;
        // The ball's angle relative to the face, less the same relation at the recording's start.
        // A launch angle of 90, a face at 40, a recorded start of 30 and a wheel angle of 10 give
        // 90 - 40 - 20 = 30.
        const float target = RoundStateParts::Wrapped(ball.launchAngle - faceAtLaunch - (recordedStart - recording.path->WheelAngleAt(0)));
        ball.Launch(table.recording, clock, target, ball.spinDuration);
        // The phase ends as the recording does.
        length = std::max(length, ball.handOverTime - clock + duration);
        table.rotor.Begin(recording.path, ball.handOverTime, ball.AngleAt(ball.handOverTime) - recordedStart, leadIn);
    }
    else
    {
        const float pocket = table.PocketAngle().x;
        // A shift counted in pockets; times the angle of one pocket it turns the face so that the
        // recording ends on winningNumber.
        const int32_t offset = table.WheelOffset(recording.path.get(), table.winningNumber);
        // Joined late: the spin ends with the phase.
        if (duration > length)
            GameClock::clock += duration - length;
        ball.Launch(table.recording, clock, 0, ball.spinDuration);
        table.rotor.Begin(recording.path, clock, pocket * float(offset), leadIn);
    }
    // Sets the pose at once, so no frame shows the old one before the first Execute.
    PlaceBallAndWheel(table);
}

void PathSpinState::Execute(RouletteTable& table)
{
    Tick();
    if (elapsed >= length)
    {
        table.ChangeState(&ResultAnnounceState::Instance());
        return;
    }
    PlaceBallAndWheel(table);
}

// Places both a last time at the final clock, since the Execute that ends the spin does not. The
// states after this turn only the rotor.
void PathSpinState::Exit(RouletteTable& table)
{
    PlaceBallAndWheel(table);
    table.ballMotion.ResumeFrom(GameClock::clock);
}

void PathSpinState::PlaceBallAndWheel(RouletteTable& table)
{
    table.rotor.PlaceAt(GameClock::clock);
    table.ballMotion.Tick(GameClock::clock);
}

ResultAnnounceState& ResultAnnounceState::Instance()
{
    static ResultAnnounceState state;
    return state;
}

void ResultAnnounceState::Enter(RouletteTable& table)
{
    elapsed = 0;
    length = kLength;
    table.phase = 4;
    announced = false;
    GameCore::Log("the ball rests on " + std::to_string(table.winningNumber), RoundStateParts::kStateTag);
    if (TableUi* ui = TableUi::get_Instance())
        if (ResultPanel* result = ui->get_ResultPanel())
            result->Show();
}

void ResultAnnounceState::Execute(RouletteTable& table)
{
    Tick();
    table.rotor.PlaceAt(GameClock::clock);
    // The flag is set even when no voice is present, so the camera goes back to the overview only
    // once.
    if (elapsed >= announceAt && !announced)
    {
        // A scene without its voices says nothing.
        if (TableVoice::get_Instance())
            table.AnnounceNumber();
        if (TableCamera* camera = TableCamera::get_Instance())
            camera->SetMode(TableCamera::kOverview);
        announced = true;
    }
    if (elapsed > length)
        table.ChangeState(&MarkerToNumberState::Instance());
}

void ResultAnnounceState::Exit(RouletteTable& table)
{
    if (TableUi* ui = TableUi::get_Instance())
        if (ResultPanel* result = ui->get_ResultPanel())
            result->SlideOut();
    // The rotor's start shifts along, so the wheel keeps turning into the marker phase.
    RoundStateParts::RestartClock(table);
}

MarkerToNumberState& MarkerToNumberState::Instance()
{
    static MarkerToNumberState state;
    return state;
}

void MarkerToNumberState::Enter(RouletteTable& table)
{
    elapsed = 0;
    table.phase = 5;
    table.marker.MoveToWinner(table, nullptr, 0);
    length = ResultMarker::kMoveSeconds;
    const TableSeat* own = table.SeatAt(0);
    // A missing or empty own seat gets the no-win message too.
    if (own && !own->isEmpty && own->hasWinnings)
    {
        table.ShowTableMessage(kWinMessage);
        if (TableUi* ui = TableUi::get_Instance())
            if (BetInfoPanel* info = ui->get_BetInfoPanel())
                info->ShowWin(own->winnings);
    }
    else
        table.ShowTableMessage(kNoWinMessage);
    GameCore::Log("the marker moves for " + std::to_string(length) + " s", RoundStateParts::kStateTag);
}

void MarkerToNumberState::Execute(RouletteTable& table)
{
    Tick();
    table.rotor.PlaceAt(GameClock::clock);
    if (elapsed >= length)
        table.ChangeState(&WinnersBlinkState::Instance());
}

WinnersBlinkState& WinnersBlinkState::Instance()
{
    static WinnersBlinkState state;
    return state;
}

void WinnersBlinkState::Enter(RouletteTable& table)
{
    elapsed = 0;
    table.phase = 6;
    // LevelAt is fed from GameClock, so the clock must begin at 0 together with this phase.
    RoundStateParts::RestartClock(table);
    length = 1;
    GameCore::Log("the winners blink for " + std::to_string(length) + " s", RoundStateParts::kStateTag);
}

// Brightness at t seconds into the blink: a triangle that rises for one half period and falls for
// the next, then a last half period fading out. With kHalfPeriod 0.2 and length 1, t = 0.1 gives
// 0.5, t = 0.3 gives 2 - 1.5 = 0.5 and t = 0.9 gives 0.5. From t = 1 on it returns -1, which the
// caller takes as hidden.
float WinnersBlinkState::LevelAt(float t) const
{
    if (t >= length - kHalfPeriod)
    {
        const float fade = (length - t) / kHalfPeriod;
        return fade > 0 ? fade : -1;
    }
    const float w = std::fmod(t, 2 * kHalfPeriod) / kHalfPeriod;
    return w <= 1 ? w : 2 - w;
}

void WinnersBlinkState::Execute(RouletteTable& table)
{
    Tick();
    table.rotor.PlaceAt(GameClock::clock);
    if (elapsed >= length)
    {
        table.highlighter.Hide();
        // The blink can be over before the settlement is in. The phase then stays here with the
        // areas dark, because the payout reads its winnings and gold.
        if (table.settled)
            table.ChangeState(&CollectState::Instance());
        return;
    }
    if (const float level = LevelAt(GameClock::clock); level > 0)
        table.highlighter.ShowWinners(table, level);
    else
        table.highlighter.Hide();
}

void WinnersBlinkState::Exit(RouletteTable& table) { table.highlighter.Hide(); }

MarkerBackState& MarkerBackState::Instance()
{
    static MarkerBackState state;
    return state;
}

void MarkerBackState::Enter(RouletteTable& table)
{
    elapsed = 0;
    table.phase = 10;
    table.marker.MoveHome(table, nullptr, moveDelay);
    // The wait before the move, the move itself, and 1.5 s of rest before the table goes idle.
    length = moveDelay + ResultMarker::kMoveSeconds + 1.5f;
}

void MarkerBackState::Execute(RouletteTable& table)
{
    Tick();
    table.rotor.PlaceAt(GameClock::clock);
    if (elapsed >= length)
        table.ChangeState(&IdleState::Instance());
}

void MarkerBackState::Exit(RouletteTable&) { GameCore::Log("the marker is home", RoundStateParts::kStateTag); }

CollectState& CollectState::Instance()
{
    static CollectState state;
    return state;
}

// Sends all chips on the table flying to the bank with a random spread. The phase lasts a fixed
// time however many chips there are; it does not wait for them to land.
void CollectState::Enter(RouletteTable& table)
{
    elapsed = 0;
    soundPlayed = false;
    table.phase = 7;
    landed = 0;
    const sr::Vector<sr::Ref<Chip>> chips = table.CollectAllChips();
    collected = int32_t(chips.size());
    const ChipManager* manager = table.chipManager.Get();
    // Without a spare root the chips fly to the table's own position.
    const KolviEngine::Vector3 bank =
        manager && manager->spareRoot ? manager->spareRoot->get_position() : table.get_transform()->get_position();
    for (size_t i = 0; i < chips.size(); ++i)
    {
        const sr::Ref<Chip>& chip = chips[i];
        chip->HideLabel(true);
        // One draw a statement: a call's arguments are evaluated in whatever order the compiler
        // picks, and a replay must spread the chips alike whichever built it.
        const float across = KolviEngine::Random::Range(-1.0f, 1.0f);
        const float rise = KolviEngine::Random::Range(0.0f, kMaxRise);
        const float back = KolviEngine::Random::Range(-0.8f, 0.0f);
        const KolviEngine::Vector3 spread(across, rise, back);
        // The upper bound grows with the index up to kLongestDelay. Chip 0 has a range of 0 to 0
        // and leaves at once; later ones trickle after it.
        const float delay = KolviEngine::Random::Range(0.0f, std::min(kDelayStep * float(i), kLongestDelay));
        // The callback captures this reference, which keeps the chip object alive until its flight
        // completes, after the local list is gone.
        const sr::Ref<Chip> flown = chip;
        Tweening::DOMove(chip->get_transform().Get(), bank + spread, kFlightSeconds)
            ->SetDelay(delay)
            ->OnComplete(Tweening::TweenCallback::FromLambda([flown] { CollectState::Instance().OnChipLanded(flown.Get()); }));
    }
    length = RoundStateParts::kSettleStep;
    GameCore::Log("collecting " + std::to_string(chips.size()) + " chips for " + std::to_string(length) + " s", RoundStateParts::kStateTag);
}

// The first kBankPile chips to land go to the collection, the rest are despawned. A chip destroyed
// during its flight is ignored and does not count.
void CollectState::OnChipLanded(Chip* chip)
{
    if (!KolviEngine::Object::IsTruthy(chip))
        return;
    const RouletteTable* table = RouletteTable::get_Instance();
    ChipManager* manager = table ? table->chipManager.Get() : nullptr;
    if (manager && landed < kBankPile)
        manager->PutInCollection(chip, kIntoColumnSeconds, kIntoColumnDelay);
    else
        chip->Despawn();
    ++landed;
}

void CollectState::Execute(RouletteTable& table)
{
    Tick();
    table.rotor.PlaceAt(GameClock::clock);
    if (elapsed > length * 0.5f && !soundPlayed)
    {
        if (TableVoice* voice = TableVoice::get_Instance())
            voice->PlayChipsLanding(collected);
        soundPlayed = true;
    }
    if (length <= elapsed)
        table.ChangeState(&RackReturnState::Instance());
}

RackReturnState& RackReturnState::Instance()
{
    static RackReturnState state;
    return state;
}

// Follows collecting because it sends what the chip manager gathered there back to the rack.
// Without a manager the phase still runs its full time.
void RackReturnState::Enter(RouletteTable& table)
{
    elapsed = 0;
    soundPlayed = false;
    table.phase = 8;
    if (table.chipManager)
        table.chipManager->CollectToRack();
    length = RoundStateParts::kSettleStep;
}

void RackReturnState::Execute(RouletteTable& table)
{
    Tick();
    table.rotor.PlaceAt(GameClock::clock);
    if (elapsed > length * 0.5f && !soundPlayed)
    {
        if (TableVoice* voice = TableVoice::get_Instance())
            voice->PlayVoice6();
        soundPlayed = true;
    }
    if (length <= elapsed)
        table.ChangeState(&PayoutState::Instance());
}

PayoutState& PayoutState::Instance()
{
    static PayoutState state;
    return state;
}

// Lays out the whole payout in advance as one timed queue. Winning seats are paid one after
// another because they all use the same pool column. With no winners length stays 0 and the first
// Execute moves on.
void PayoutState::Enter(RouletteTable& table)
{
    elapsed = 0;
    paidChips = 0;
    table.phase = 9;
    // The blocks below are timed from 0, so the clock has to start there along with elapsed.
    RoundStateParts::RestartClock(table);
    table.payoutActions = sr::New<ActionQueue>();
    ActionQueue& actions = *table.payoutActions;
    ChipColumn* column = table.poolColumn.Get();
    float last = 0;
    for (int32_t i = 0; i < RouletteTable::kSeatSlots; ++i)
    {
        TableSeat* seat = table.SeatAt(i);
        if (!seat || seat->isEmpty || !seat->hasWinnings)
            continue;
        const float blockStart = last;
        GameCore::Log("paying seat " + std::to_string(seat->viewIndex) + " from " + std::to_string(blockStart), RoundStateParts::kStateTag);
        const sr::Ref<PayoutChipBuilder> chips = sr::New<PayoutChipBuilder>(seat, column, blockStart);
        paidChips += chips->chipCount;
        const float moveStart = chips->endTime + 1;
        const float handStart = moveStart + 1;
        const sr::Ref<ChipHandOverAction> handOver = sr::New<ChipHandOverAction>(column, seat, chips->chipCount, handStart);
        const float handedOver = handOver->ReportedEnd();
        // If building ends at 2, the stack moves at 3 and the hand-over starts at 4. Should that
        // end at 5 with a kShortestBlock of 6, the block still lasts until 6, and the next seat
        // starts there.
        const float blockEnd = std::max(handedOver, blockStart + kShortestBlock);
        actions.Add(chips.Get());
        actions.Add(sr::New<PayStackMoveAction>(column, seat, moveStart, handStart).Get());
        actions.Add(handOver.Get());
        // Resets the shared column between the hand-over and the block's end, so the next seat
        // finds it ready.
        actions.Add(sr::New<PayStackResetAction>(column, handedOver, blockEnd).Get());
        GameCore::Log("seat " + std::to_string(seat->viewIndex) + " paid by " + std::to_string(blockEnd) + ", " +
                          std::to_string(blockEnd - handedOver) + " s after its hand-over",
                      RoundStateParts::kStateTag);
        last = blockEnd;
    }
    length = last;
    actions.Advance(GameClock::clock);
    GameCore::Log("the payout lasts " + std::to_string(length) + " s", RoundStateParts::kStateTag);
}

void PayoutState::Execute(RouletteTable& table)
{
    Tick();
    table.rotor.PlaceAt(GameClock::clock);
    if (table.payoutActions)
        table.payoutActions->Update(GameClock::clock);
    if (length <= elapsed)
        table.ChangeState(&MarkerBackState::Instance());
}

void PayoutState::Exit(RouletteTable& table)
{
    // Takes the queue off the table into a local reference that keeps it alive while its remaining
    // actions are finished.
    if (const sr::Ref<ActionQueue> actions = std::move(table.payoutActions))
    {
        actions->Update(GameClock::clock);
        actions->FinishAll();
    }
    for (int32_t i = 0; i < RouletteTable::kSeatSlots; ++i)
    {
        TableSeat* seat = table.SeatAt(i);
        // chair indexes seatGold, so a seat without a valid chair is left out.
        if (!seat || seat->isEmpty || seat->chair < 0 || seat->chair >= int32_t(kSeatCount))
            continue;
        const int64_t gold = table.settlement.seatGold[size_t(seat->chair)];
        // Every occupied seat gets the settled amount, winner or not. It comes after FinishAll, so
        // it has the last word over amounts changed by the payout actions.
        seat->SetGold(gold);
        seat->hasWinnings = false;
    }
    // Makes the next round's WinnersBlinkState wait for its own settlement instead of passing on
    // this one.
    table.settled = false;
    if (table.chipManager)
        table.chipManager->RefillRack();
    if (table.poolColumn)
        table.poolColumn->Clear(false);
}
} // namespace Roulette
