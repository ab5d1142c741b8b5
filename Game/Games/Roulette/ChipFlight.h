#pragma once
// A bet chip's move across the table (`ChipMoveRequest`: whose, how much, which kind, onto which
// bet-area stack, how fast) and the timed action that flies one chip from the seat's stand to its
// landing place on the stack (`ChipFlight`), easing out along a straight line on the game clock.
// Main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Games/Roulette/BetChipStack.h"
#include "Game/Games/Roulette/TableTimeline.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Roulette
{
class TableSeat;

class ChipMoveRequest final : public sr::Object
{
    KV_CLASS(ChipMoveRequest, sr::Object)
public:
    // The request for the log.
    std::string Describe() const;

    sr::Ref<TableSeat> source;
    int64_t value = 0;
    // 0: the kind of `value`.
    int32_t chipKind = 0;
    sr::Ref<BetChipStack> target;
    KolviEngine::Vector3 startPosition;
    bool aboveStack = false;
    // The least time between two landings of one seat.
    float spacing = 0;
    bool loggedFlag = false;
    float speedFactor = 0;
    bool showOnLanding = false;
    // After the flight the seat's chips on the stack worth at least this much are piled back.
    int64_t returnAmount = 0;
    KolviEngine::Vector3 endPosition;
    std::vector<int32_t> chipKinds;
};

class ChipFlight final : public ScheduledAction
{
    KV_CLASS(ChipFlight, ScheduledAction)
public:
    ChipFlight() = default;
    ChipFlight(ChipMoveRequest* request, float startTime, float endTime);

    void Finish() override;
    void UpdateAt(float time) override { Update(time); }

    // The chip of the request's kind spawned for the seat at its stand, bound for the stack.
    void Start() override;
    // The chip's place at the clock's time: the square root of the elapsed fraction along the line.
    void Update(float clock);
    // Once: the chip back to the pool and what the request returns piled back.
    void Complete();
    void Clear();
    // The flight's chip kind for a value: its chip's id, 1 when no chip has that value.
    static int32_t KindOf(int64_t value, int32_t chipKind);
    // The fraction of the line reached at the time.
    static float Progress(float startTime, float duration, float clock);

    sr::Ref<ChipMoveRequest> request;
    sr::Ref<Chip> chip;
    bool completed = false;
    float duration = 0;
    KolviEngine::Vector3 from;
    KolviEngine::Vector3 to;
};

// Completes a chip flight on its area at the landing time: the seat's chips appear on the stack
// (or are taken back for a negative amount) and the matching voice line plays.
class ChipLandingAction final : public ScheduledAction
{
    KV_CLASS(ChipLandingAction, ScheduledAction)
public:
    ChipLandingAction() = default;
    ChipLandingAction(BetChipStack* stack, TableSeat* seat, int64_t amount, bool showOnLanding, float startTime, float endTime);

    // The chips land when it finishes, at the flight's end.
    void Start() override {}
    void Finish() override;
    void UpdateAt(float) override {}

    // Once, for a seat still seated.
    void Land();
    void Clear();

    bool landed = false;
    sr::Ref<BetChipStack> stack;
    int64_t amount = 0;
    sr::Ref<TableSeat> seat;
    bool showOnLanding = false;
};

// The betting state's chip-display switch: the areas turned to the mode as it starts and while it
// runs (chips may land meanwhile), and the table's flag set to it at its end.
class AreaModeAction final : public ScheduledAction
{
    KV_CLASS(AreaModeAction, ScheduledAction)
public:
    AreaModeAction() = default;
    AreaModeAction(bool mode, float start, float end) : ScheduledAction(start, end), mode(mode), duration(end - start) {}

    void Start() override;
    void UpdateAt(float clock) override;
    void Finish() override;

    bool mode = true;
    float duration = 0;
};
} // namespace Roulette
