/*
 * Extends the shared countdown's display with a warning posted at certain seconds left.
 */
#include "Game/Games/Landlord/TurnClockPanel.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Games/Landlord/NotifyCenter.h"

namespace Landlord
{
KV_REFLECT(TurnClockPanel, "Kolvi.Game.Landlord", "TurnClockPanel", GameCore::kGameAssembly) {}

void TurnClockPanel::ShowSecond(int32_t left, int32_t total)
{
    // The shared display runs first, so warning listeners are called after it.
    CountdownClock::ShowSecond(left, total);
    if (left == 15 || left == 7 || left == 3)
        NotifyCenter::Post(kWarning, RecordNotice::Of(ClockWarningInfo{Chair, left}).Get());
}
} // namespace Landlord
