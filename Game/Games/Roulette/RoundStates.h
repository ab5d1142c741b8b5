#pragma once
// The table's round: one state per phase of the table's machine, each a single instance made on
// first use. Idle (1) waits for betting to open; betting (2) runs its time; the spin (3) plays the
// chosen recording so the ball ends in the number's pocket; the result (4) holds the number until
// the settlement; collect (7), rack return (8) and payout (9) settle the chips, then idle again.
// Every state measures its time by `elapsed` and moves the one game clock, which the frame
// tests step at a fixed rate. Main thread.
#include <algorithm>
#include <cstdint>
#include <map>

#include "Game/Games/Roulette/TableTimeline.h"
#include "Game/Platform/Runtime/StateMachine.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Roulette
{
class Chip;
class RouletteTable;

// The round's one clock, in seconds: every timed step of the states reads it.
struct GameClock
{
    static inline float clock = 0;
};

class RoundState : public GamePlatform::State<RouletteTable>
{
public:
    // The frame's time to `elapsed` and the game clock.
    void Tick();
    void Tick(float seconds);

    float length = 0;
    float elapsed = 0;
};

// The machine's first state, current without being entered.
class InitialState final : public RoundState
{
public:
    static InitialState& Instance();
    void Enter(RouletteTable& table) override;
    void Execute(RouletteTable& table) override;
};

class IdleState final : public RoundState
{
public:
    static IdleState& Instance();
    void Enter(RouletteTable& table) override;
    // Ticks only, until betting opens (`proceed`): then betting for the controller's time.
    void Execute(RouletteTable& table) override;
};

// Runs the betting time: the three cues with their voice lines, the ball launched before betting
// closes, and the bets' chip flights and pile moves scheduled on the game clock, each in a queue
// of its own on the table (the single state outlives the scene and its chips).
class BettingState final : public RoundState
{
public:
    static constexpr float kTransitionTime = 0.7f;
    static constexpr float kLaunchLead = 8.0f;
    static constexpr float kLeadShare = 0.35f;
    static constexpr float kFinalCall = 0.5f;
    // Flights scheduled this soon after the start land at once (the table is being rebuilt).
    static constexpr float kInstantWindow = 0.5f;
    static constexpr float kIntroAfter = 0.1f;
    static constexpr float kCueMargin = 3.0f;
    static constexpr float kLaunchSeconds = 4.0f;
    static constexpr const char* kIntroMessage = "Place your bets";
    static constexpr const char* kLaunchMessage = "Bets closing soon";
    static constexpr const char* kFinalMessage = "No more bets";

    static BettingState& Instance();
    void Enter(RouletteTable& table) override;
    void Execute(RouletteTable& table) override;
    // A last step, then every animation finished at once and the chip display reset.
    void Exit(RouletteTable& table) override;
    void Tick(RouletteTable& table, float clock);
    void Reset(RouletteTable& table);
    // A number drawn here, for a betting time that starts without a recording.
    void StartLocalSpin(RouletteTable& table);
    // The ball's free spin of kLaunchSeconds from the clock.
    void LaunchBall(RouletteTable& table, float clock);
    void AddAction(RouletteTable& table, TimedAction* action, float clock);
    void ScheduleChipFlights(RouletteTable& table, float clock);
    void SchedulePileMove(RouletteTable& table, float clock);
    // How long before betting closes the ball is launched.
    float Lead() const { return std::max(length * kLeadShare, kLaunchLead); }

    float startClock = 0;
    float endClock = 0;
    std::map<int32_t, float> lastLandingBySource;
    bool cueIntroPending = true;
    bool cueLaunchPending = true;
    bool cueFinalPending = true;
    bool ballLaunched = false;
    // The table's chip flag as the chip display last followed it.
    bool chipDisplayMode = true;
    // The clock of the launch, for the log and the checks.
    float launchClock = -1;
};

// Phase 3 before the recording: the ball and the face spin freely for `length`, then the
// number's recording takes the ball (without one the table goes idle).
class FreeSpinState final : public RoundState
{
public:
    // A ball launched afresh spins down over this long.
    static constexpr float kIdleLaunchSeconds = 2.0f;
    static FreeSpinState& Instance();
    void Enter(RouletteTable& table) override;
    void Execute(RouletteTable& table) override;
};

class PathSpinState final : public RoundState
{
public:
    static PathSpinState& Instance();
    // With `length` set by the caller: a recording longer than it is joined late, so that the
    // ball rests as the phase ends; a ball on its free spin hands over to the recording without
    // a jump, and the phase lasts until the recording ends. No recording is one line and the
    // result follows at once.
    void Enter(RouletteTable& table) override;
    void Execute(RouletteTable& table) override;
    // The ball goes on in real time, on the wheel's recording.
    void Exit(RouletteTable& table) override;

private:
    static void PlaceBallAndWheel(RouletteTable& table);
};

// Phase 4: the number on the result panel and its voice half a second in; then the marker.
class ResultAnnounceState final : public RoundState
{
public:
    static constexpr float kLength = 5.0f;
    static ResultAnnounceState& Instance();
    void Enter(RouletteTable& table) override;
    // Leaves only once `elapsed` is past the length.
    void Execute(RouletteTable& table) override;
    void Exit(RouletteTable& table) override;

    float announceAt = 0.5f;
    bool announced = false;
};

// Phase 5: the marker onto the number, and the own seat told whether it won.
class MarkerToNumberState final : public RoundState
{
public:
    static constexpr const char* kWinMessage = "You win";
    static constexpr const char* kNoWinMessage = "Better luck next round";
    static MarkerToNumberState& Instance();
    void Enter(RouletteTable& table) override;
    void Execute(RouletteTable& table) override;
};

// Phase 6: the winning areas blink for a second on a clock of their own, fading over the last
// 0.2 s; the collection follows once the settlement has come (its chips pay from it).
class WinnersBlinkState final : public RoundState
{
public:
    static constexpr float kHalfPeriod = 0.2f;
    static WinnersBlinkState& Instance();
    void Enter(RouletteTable& table) override;
    void Execute(RouletteTable& table) override;
    void Exit(RouletteTable& table) override;
    // The lights' level at t seconds into the blink; negative once faded.
    float LevelAt(float t) const;
};

// Phase 10: the marker home after the payout, then idle.
class MarkerBackState final : public RoundState
{
public:
    static MarkerBackState& Instance();
    void Enter(RouletteTable& table) override;
    void Execute(RouletteTable& table) override;
    void Exit(RouletteTable& table) override;

    float moveDelay = 0.5f;
};

class CollectState final : public RoundState
{
public:
    static constexpr int32_t kBankPile = 20;
    static constexpr float kFlightSeconds = 1.0f;
    static constexpr float kMaxRise = 0.275f;
    // Chip i leaves after a random delay of up to i x 0.01 s, at most 0.5 s, so that every chip
    // lands while the state runs however many the areas held.
    static constexpr float kDelayStep = 0.01f;
    static constexpr float kLongestDelay = 0.5f;
    static constexpr float kIntoColumnSeconds = 0.5f;
    static constexpr float kIntoColumnDelay = 0.1f;
    static CollectState& Instance();
    // Every chip on the areas flies to a random place by the bank; only their count is kept here
    // (a single instance outlives the scene and its chips).
    void Enter(RouletteTable& table) override;
    void Execute(RouletteTable& table) override;
    // The first 20 chips that land go into their collection columns, the others to the pool.
    void OnChipLanded(Chip* chip);

    int32_t collected = 0;
    int32_t landed = 0;
    bool soundPlayed = false;
};

class RackReturnState final : public RoundState
{
public:
    static RackReturnState& Instance();
    void Enter(RouletteTable& table) override;
    void Execute(RouletteTable& table) override;

    bool soundPlayed = false;
};

class PayoutState final : public RoundState
{
public:
    // Each winner's block (drawn, carried, handed over, the pool column back) lasts at least this.
    static constexpr float kShortestBlock = 5.0f;
    static PayoutState& Instance();
    // The winners paid one after another on the game clock from 0, each by the table's payout
    // actions; without winners nothing is scheduled and the state leaves on its first tick.
    void Enter(RouletteTable& table) override;
    void Execute(RouletteTable& table) override;
    // What is left of the actions finished, the seats' gold as settled, the rack refilled and
    // the pool column emptied.
    void Exit(RouletteTable& table) override;

    // The chips the winners are paid in this round.
    int32_t paidChips = 0;
};
} // namespace Roulette
