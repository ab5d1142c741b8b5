#pragma once
// The payout of one winning seat as four timed actions on the game clock: the winnings taken out
// of the rack as chips and dropped into the table's pool column (the bank's hand), the column
// carried to the seat, its chips handed one by one onto the seat's stand, and the column put back
// empty. Each action knows its times when it is built, so the payout chains the seats. Main thread.
#include <cstdint>
#include <vector>

#include "Game/Games/Roulette/ChipColumn.h"
#include "Game/Games/Roulette/TableTimeline.h"

namespace Roulette
{
class TableSeat;

// The start delays of chips that leave one after another: half the last delay plus the chip's
// lead, each chip moving for `interval`.
class StaggeredDelays
{
public:
    explicit StaggeredDelays(float interval) : m_Interval(interval) {}
    float Next(float lead)
    {
        m_Delay = m_Delay * 0.5f + lead;
        const float delay = m_Delay;
        m_Delay += m_Interval;
        return delay;
    }
    // When the last chip given lands.
    float Total() const { return m_Delay; }

private:
    float m_Interval;
    float m_Delay = 0;
};

class PayoutChipBuilder final : public ScheduledAction
{
    KV_CLASS(PayoutChipBuilder, ScheduledAction)
public:
    static constexpr float kDropInterval = 0.03f;
    static constexpr float kDepthFactor = 0.001f;
    // Chips drawn for one seat at most: the winnings are the server's and may be any amount.
    static constexpr int32_t kMaxChips = 12;

    PayoutChipBuilder() = default;
    // The seat's winnings as chips off the rack, largest value first; a remainder no chip fits
    // is not drawn (one line). `chipCount` is what was taken.
    PayoutChipBuilder(TableSeat* seat, ChipColumn* column, float start, int32_t maxChips = kMaxChips);

    void Start() override;
    void UpdateAt(float clock) override;
    void Finish() override;

    int32_t chipCount = 0;
    sr::Ref<ChipColumn> column;
    sr::Ref<TableSeat> seat;
    sr::Vector<sr::Ref<Chip>> chips;
    bool soundPlayed = false;
};

class PayStackMoveAction final : public ScheduledAction
{
    KV_CLASS(PayStackMoveAction, ScheduledAction)
public:
    PayStackMoveAction() = default;
    PayStackMoveAction(ChipColumn* column, TableSeat* seat, float start, float end);

    // The column from its home to the seat's name anchor (none: a line, the column stays).
    void Start() override;
    void UpdateAt(float clock) override;
    void Finish() override;

    sr::Ref<ChipColumn> column;
    sr::Ref<TableSeat> seat;
    bool soundPlayed = false;
};

class ChipHandOverAction final : public ScheduledAction
{
    KV_CLASS(ChipHandOverAction, ScheduledAction)
public:
    static constexpr float kHandInterval = 0.15f;
    static constexpr float kHandStagger = 0.05f;
    // The time the hand-over reports past its own end.
    static constexpr float kSettleAfter = 1.0f;

    ChipHandOverAction() = default;
    ChipHandOverAction(ChipColumn* column, TableSeat* seat, int32_t count, float start);
    // When the seat's block may go on: the end + 1 s.
    float ReportedEnd() const { return endTime + kSettleAfter; }
    // How long handing over `count` chips takes.
    static float SpanOf(int32_t count);

    // Every chip of the column onto the seat's stand, top first; the seat's panels show the
    // winnings from here on.
    void Start() override;
    void UpdateAt(float clock) override;
    void Finish() override;

    int32_t count = 0;
    sr::Ref<ChipColumn> column;
    sr::Ref<TableSeat> seat;
    bool soundPlayed = false;
    // The start delays the last start gave its chips, in order.
    std::vector<float> delays;
};

class PayStackResetAction final : public ScheduledAction
{
    KV_CLASS(PayStackResetAction, ScheduledAction)
public:
    PayStackResetAction() = default;
    PayStackResetAction(ChipColumn* column, float start, float end);

    // The column home and emptied.
    void Start() override;
    void UpdateAt(float) override {}
    void Finish() override {}

    sr::Ref<ChipColumn> column;
};
} // namespace Roulette
