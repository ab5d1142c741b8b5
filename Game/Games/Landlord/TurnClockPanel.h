#pragma once
// The countdown at the seat whose turn it is; besides the shared countdown it warns at 15, 7 and 3
// seconds left. One per seat inside the play controls, which start it with the turn's length.
#include <cstdint>

#include "Game/Games/Landlord/CountdownClock.h"

namespace Landlord
{
// The argument of `TurnClockWarning`.
struct ClockWarningInfo
{
    int32_t Chair;
    int32_t SecondsLeft;
};

class TurnClockPanel final : public CountdownClock
{
    KV_CLASS(TurnClockPanel, CountdownClock)
public:
    static constexpr const char* kTimeout = "TurnTimeout";
    static constexpr const char* kWarning = "TurnClockWarning";

protected:
    const char* OwnerName() const override { return "Turn clock"; }
    std::string_view TimeoutNotice() const override { return kTimeout; }
    void ShowSecond(int32_t left, int32_t total) override;
};
} // namespace Landlord
