/*
 * Registers the four clocks with the reflection system and builds the notice arguments that differ
 * from the base's boxed chair. CountdownClock does the counting and calls TimeoutArgument when it
 * posts.
 */
#include "Game/Games/Landlord/ClockPanel.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Games/Landlord/NotifyCenter.h"

namespace Landlord
{
KV_REFLECT(ClockPanel, "Kolvi.Game.Landlord", "ClockPanel", GameCore::kGameAssembly) {}
KV_REFLECT(TableClockPanel, "Kolvi.Game.Landlord", "TableClockPanel", GameCore::kGameAssembly) {}
KV_REFLECT(CallClock, "Kolvi.Game.Landlord", "CallClock", GameCore::kGameAssembly) {}
KV_REFLECT(TurnClock, "Kolvi.Game.Landlord", "TurnClock", GameCore::kGameAssembly)
{
    KV_F(Value);
    KV_F(Flag);
}

sr::Ref<sr::Object> TableClockPanel::TimeoutArgument() const
{
    // A display-only clock (-1) reports 255, the byte of no chair.
    return BoxArgument<uint8_t>(uint8_t(Chair));
}

void TurnClock::Start(int32_t seconds)
{
    Value = seconds;
    // Set before Show, since with 0 seconds the notice is posted inside that call and carries this
    // flag.
    Flag = seconds == 0;
    Show(seconds, -1);
}

sr::Ref<sr::Object> TurnClock::TimeoutArgument() const
{
    return BoxArgument<bool>(Flag);
}
} // namespace Landlord
