#pragma once
// The phases of a wheel round, one state class each with one instance for the whole process (their
// fields keep their values between rounds): betting, waiting for the result, the intro, the
// extra-spin draw, the pause and the spin, the winner's focus, leap and show, waiting for the next
// round's layout and the settlement, and the restore and delay phases that bring a player who
// joins mid-round into the running phase with the time left. Every phase times itself with its
// duration and hands over with `HandOver` (the next phase's duration, then the switch).
#include <cstdint>
#include <span>

#include "Game/Games/AnimalWheel/RoundFlow.h"
#include "Game/Games/AnimalWheel/WheelGameData.h"

namespace AnimalWheel
{
class WheelAnimal;

class WheelPhase : public GamePlatform::TimedState<RoundFlow>
{
public:
    WheelPhase() : TimedState(0.0f) {}
    virtual const char* Name() const = 0;

protected:
    void LogEnter() const;
    // Takes the frame's time off the duration and gives what is left.
    float CountDown();
};

// Sets the phase's duration, then switches to it.
void HandOver(RoundFlow& flow, WheelPhase& phase, float duration);

template<class Phase>
class WheelPhaseOf : public WheelPhase
{
public:
    static Phase& Instance()
    {
        static Phase phase;
        return phase;
    }
};

class BetState final : public WheelPhaseOf<BetState>
{
public:
    static constexpr int32_t kRepeatKey = 282; // F1
    static constexpr int32_t kBetAllKey = 32;  // Space
    static constexpr int32_t kCancelKey = 27;  // Escape
    const char* Name() const override { return "BetState"; }
    void Enter(RoundFlow& flow) override;
    void Execute(RoundFlow& flow) override;
    void Exit(RoundFlow& flow) override;

    float tick = 0.0f;
};

class WaitResultState final : public WheelPhaseOf<WaitResultState>
{
public:
    const char* Name() const override { return "WaitResultState"; }
    void Enter(RoundFlow&) override { LogEnter(); }
    void Execute(RoundFlow& flow) override;
    void Exit(RoundFlow& flow) override;
};

class RoundIntroState final : public WheelPhaseOf<RoundIntroState>
{
public:
    const char* Name() const override { return "RoundIntroState"; }
    void Enter(RoundFlow& flow) override;
    void Execute(RoundFlow& flow) override;

    uint8_t kind = 1;
};

class ExtraSpinState final : public WheelPhaseOf<ExtraSpinState>
{
public:
    const char* Name() const override { return "ExtraSpinState"; }
    void Enter(RoundFlow& flow) override;
    void Execute(RoundFlow& flow) override;
    void Exit(RoundFlow& flow) override;

    int32_t slot = 0;
    bool isBonus = false;
};

class SpinPauseState final : public WheelPhaseOf<SpinPauseState>
{
public:
    const char* Name() const override { return "SpinPauseState"; }
    void Enter(RoundFlow& flow) override;
    void Execute(RoundFlow& flow) override;
};

class SpinState final : public WheelPhaseOf<SpinState>
{
public:
    const char* Name() const override { return "SpinState"; }
    void Enter(RoundFlow& flow) override;
    void Execute(RoundFlow& flow) override;
    void Exit(RoundFlow& flow) override;

    int32_t flipbookFrame = 0;
    int32_t ringSlot = 0;
    int32_t pointerSlot = 0;
    int32_t chaserStep = 0;
    uint8_t kind = 1;
    float chaserTimer = 0.0f;
    float numberTimer = 0.0f;

private:
    void ReadSpin(RoundFlow& flow);
    void StepRoundNumber();
    void StepAwardChaser();
};

class WinFocusState final : public WheelPhaseOf<WinFocusState>
{
public:
    const char* Name() const override { return "WinFocusState"; }
    void Enter(RoundFlow& flow) override;
    void Execute(RoundFlow& flow) override;
    void Exit(RoundFlow& flow) override;

    int32_t slot = 0;
};

class WinnerLeapState final : public WheelPhaseOf<WinnerLeapState>
{
public:
    const char* Name() const override { return "WinnerLeapState"; }
    void Enter(RoundFlow& flow) override;
    void Execute(RoundFlow& flow) override;

    int32_t slot = 0;
    WheelAnimal* animal = nullptr;
};

class WinnerShowState final : public WheelPhaseOf<WinnerShowState>
{
public:
    const char* Name() const override { return "WinnerShowState"; }
    void Enter(RoundFlow& flow) override;
    void Execute(RoundFlow& flow) override;
    void Exit(RoundFlow& flow) override;

    WheelAnimal* animal = nullptr;
    int32_t slot = 0;
    bool zoomed = false;
};

class WaitSettleState final : public WheelPhaseOf<WaitSettleState>
{
public:
    const char* Name() const override { return "WaitSettleState"; }
    void Enter(RoundFlow&) override { LogEnter(); }
    void Execute(RoundFlow& flow) override;
    void Exit(RoundFlow& flow) override;
};

class SettleState final : public WheelPhaseOf<SettleState>
{
public:
    const char* Name() const override { return "SettleState"; }
    void Enter(RoundFlow& flow) override;
    void Execute(RoundFlow& flow) override;
    void Exit(RoundFlow& flow) override;

    bool applied = false;
    float elapsed = 0.0f;
    // Set by the winning figure when it starts its leap, so that the settlement puts it back.
    WheelAnimal* movedAnimal = nullptr;

private:
    void Apply(RoundFlow& flow);
};

class RestoreState final : public WheelPhaseOf<RestoreState>
{
public:
    const char* Name() const override { return "RestoreState"; }
    void Enter(RoundFlow& flow) override;
    void Execute(RoundFlow& flow) override;
    // The scene's history (at most ten entries, with one line when the server gave more).
    void SetHistory(std::span<const int32_t> values, int32_t count);

    WheelPhase* target = nullptr;
    WheelHistory history;
    int32_t historyCount = 0;
    float remaining = 0.0f;
    uint8_t winnerSlot = 0;
    uint8_t kind = 0;

private:
    void PlaceWheelAfterSpin(RoundFlow& flow, const RoundResultInfo& result);
    bool m_ReportedWaiting = false;
};

class DelayState final : public WheelPhaseOf<DelayState>
{
public:
    const char* Name() const override { return "DelayState"; }
    void Execute(RoundFlow& flow) override;
    void Exit(RoundFlow&) override { m_Duration = 0.0f; }

    WheelPhase* next = nullptr;
};
} // namespace AnimalWheel
