#pragma once
// The small countdown beside a seat while its player decides whether to show the hand; at the end
// it reports the chair it was started for (-1 for a clock that only shows the time). The
// show-hand panel owns one per seat.
#include "Game/Games/Landlord/CountdownClock.h"

namespace Landlord
{
class ClockPanel final : public CountdownClock
{
    KV_CLASS(ClockPanel, CountdownClock)
public:
    static constexpr const char* kTimeout = "ShowHandTimeout";

protected:
    const char* OwnerName() const override { return "Decision clock"; }
    std::string_view TimeoutNotice() const override { return kTimeout; }
};

// The table's second countdown: the same clock, reporting its chair as a byte under its own
// notice.
class TableClockPanel final : public CountdownClock
{
    KV_CLASS(TableClockPanel, CountdownClock)
public:
    static constexpr const char* kTimeout = "TableClockTimeout";

protected:
    const char* OwnerName() const override { return "Table clock"; }
    std::string_view TimeoutNotice() const override { return kTimeout; }
    sr::Ref<sr::Object> TimeoutArgument() const override;
};

// The call panel's clock by a seat: counts for a chair and, at zero or when stopped, reports it.
class CallClock final : public CountdownClock
{
    KV_CLASS(CallClock, CountdownClock)
public:
    static constexpr const char* kTimeout = "CallClockOut";

    void Start(int32_t seconds, int32_t chair) { Show(seconds, chair); }
    // Reports the stored chair and hides, whether or not the clock ran.
    void Stop() { Timeout(); }

protected:
    const char* OwnerName() const override { return "Call clock"; }
    std::string_view TimeoutNotice() const override { return kTimeout; }
};

// The ready and choice clock; its end reports whether it was started with no time at all.
class TurnClock final : public CountdownClock
{
    KV_CLASS(TurnClock, CountdownClock)
public:
    static constexpr const char* kPanelName = "TurnClock";
    static constexpr const char* kTimeout = "TurnClockOut";

    // The seconds of the last start, and whether they were none.
    int32_t Value = 0;
    bool Flag = false;

    std::string GetPanelName() override { return kPanelName; }
    int32_t get_Value() const { return Value; }
    void Start(int32_t seconds);

protected:
    const char* OwnerName() const override { return "Ready clock"; }
    std::string_view TimeoutNotice() const override { return kTimeout; }
    sr::Ref<sr::Object> TimeoutArgument() const override;
};
} // namespace Landlord
