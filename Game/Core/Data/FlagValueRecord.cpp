#include "Game/Core/Data/FlagValueRecord.h"

#include "Game/Core/Common/GameAssembly.h"

namespace GameCore
{
KV_ENUM(LandlordEventId, "Kolvi.Game.Landlord", "LandlordEventId", kGameAssembly)
{
    e.Member("FlagValue", LandlordEventId::FlagValue);
    e.Member("SecondFlagValue", LandlordEventId::SecondFlagValue);
    e.Member("ThirdFlagValue", LandlordEventId::ThirdFlagValue);
}
KV_REFLECT(FlagValueEvent, "Kolvi.Game.Landlord", "FlagValueEvent", kGameAssembly) {}
} // namespace GameCore
