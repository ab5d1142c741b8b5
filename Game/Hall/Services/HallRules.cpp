/*
 * Registers the four network client kinds with the script runtime, each under its own name, in the
 * game's assembly.
 */
#include "Game/Hall/Services/HallRules.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Host/ScriptRuntime/Core/Reflect.h"

namespace GameHall
{
KV_ENUM(ClientKind, "Kolvi.Game.Hall", "ClientKind", GameCore::kGameAssembly)
{
    e.Member("Entry", ClientKind::Entry);
    e.Member("Hall", ClientKind::Hall);
    e.Member("Room", ClientKind::Room);
    e.Member("Fourth", ClientKind::Fourth);
}
} // namespace GameHall
