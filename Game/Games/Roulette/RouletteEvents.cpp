/*
 * Registers the roulette's event keys and event classes with the engine's reflection, all in one
 * namespace and one assembly. The enum's member names are written out by hand, so a new key in the
 * header needs its line here, and its event class needs a line of its own in the second list.
 */
#include "Game/Games/Roulette/RouletteEvents.h"

#include "Game/Core/Common/GameAssembly.h"

namespace Roulette
{
namespace
{
constexpr const char* kRouletteNamespace = "Kolvi.Game.Roulette";
} // namespace

KV_ENUM(RouletteEventId, kRouletteNamespace, "RouletteEventId", GameCore::kGameAssembly)
{
    e.Member("TableSnapshot", RouletteEventId::TableSnapshot);
    e.Member("PhaseTime", RouletteEventId::PhaseTime);
    e.Member("BettingOpen", RouletteEventId::BettingOpen);
    e.Member("BetPlaced", RouletteEventId::BetPlaced);
    e.Member("WinningNumber", RouletteEventId::WinningNumber);
    e.Member("Settlement", RouletteEventId::Settlement);
    e.Member("OwnSeatMark", RouletteEventId::OwnSeatMark);
    e.Member("DesignateAnswer", RouletteEventId::DesignateAnswer);
}

// The bodies are empty because just the class names are registered here; the fields of the record
// an event carries are not listed.
KV_REFLECT(TableSnapshotEvent, kRouletteNamespace, "TableSnapshotEvent", GameCore::kGameAssembly) {}
KV_REFLECT(PhaseTimeEvent, kRouletteNamespace, "PhaseTimeEvent", GameCore::kGameAssembly) {}
KV_REFLECT(BettingOpenEvent, kRouletteNamespace, "BettingOpenEvent", GameCore::kGameAssembly) {}
KV_REFLECT(BetPlacedEvent, kRouletteNamespace, "BetPlacedEvent", GameCore::kGameAssembly) {}
KV_REFLECT(WinningNumberEvent, kRouletteNamespace, "WinningNumberEvent", GameCore::kGameAssembly) {}
KV_REFLECT(SettlementEvent, kRouletteNamespace, "SettlementEvent", GameCore::kGameAssembly) {}
KV_REFLECT(OwnSeatMarkEvent, kRouletteNamespace, "OwnSeatMarkEvent", GameCore::kGameAssembly) {}
KV_REFLECT(DesignateAnswerEvent, kRouletteNamespace, "DesignateAnswerEvent", GameCore::kGameAssembly) {}
} // namespace Roulette
