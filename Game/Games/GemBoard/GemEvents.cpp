/*
 * Registers the gem game's event keys and event classes with the script runtime, under one script
 * namespace and the game's assembly. The enum block pairs each key's name with its value, and one
 * reflection entry follows for each event class. The two lists run in the order of the keys in the
 * header, 17 entries each, and have to be extended together with it.
 */
#include "Game/Games/GemBoard/GemEvents.h"

#include "Game/Core/Common/GameAssembly.h"

namespace GemBoard
{
namespace
{
// Shared by the enum and the classes, so that they cannot end up in different script namespaces.
constexpr const char* kGemNamespace = "Kolvi.Game.GemBoard";
} // namespace

KV_ENUM(GemEventId, kGemNamespace, "GemEventId", GameCore::kGameAssembly)
{
    // The names are written out as text, so renaming a key in the header does not change the name
    // registered here; both have to be edited.
    e.Member("BetLimits", GemEventId::BetLimits);
    e.Member("TableState", GemEventId::TableState);
    e.Member("BoardDeal", GemEventId::BoardDeal);
    e.Member("MarkTable", GemEventId::MarkTable);
    e.Member("MatchGroup", GemEventId::MatchGroup);
    e.Member("ClearStart", GemEventId::ClearStart);
    e.Member("Refill", GemEventId::Refill);
    e.Member("StageEnd", GemEventId::StageEnd);
    e.Member("NextStage", GemEventId::NextStage);
    e.Member("BetCount", GemEventId::BetCount);
    e.Member("BetStake", GemEventId::BetStake);
    e.Member("AutoPlay", GemEventId::AutoPlay);
    e.Member("BonusResult", GemEventId::BonusResult);
    e.Member("AdminValue", GemEventId::AdminValue);
    e.Member("AdminRecords", GemEventId::AdminRecords);
    e.Member("PlayerListReady", GemEventId::PlayerListReady);
    e.Member("BonusPayout", GemEventId::BonusPayout);
}

// The bodies are empty, so no field of an event is registered by name. The lists that the match
// group and admin record events hold are std::vector, not script objects.
KV_REFLECT(BetLimitsEvent, kGemNamespace, "BetLimitsEvent", GameCore::kGameAssembly) {}
KV_REFLECT(TableStateEvent, kGemNamespace, "TableStateEvent", GameCore::kGameAssembly) {}
KV_REFLECT(BoardDealEvent, kGemNamespace, "BoardDealEvent", GameCore::kGameAssembly) {}
KV_REFLECT(MarkTableEvent, kGemNamespace, "MarkTableEvent", GameCore::kGameAssembly) {}
KV_REFLECT(MatchGroupEvent, kGemNamespace, "MatchGroupEvent", GameCore::kGameAssembly) {}
KV_REFLECT(ClearStartEvent, kGemNamespace, "ClearStartEvent", GameCore::kGameAssembly) {}
KV_REFLECT(RefillEvent, kGemNamespace, "RefillEvent", GameCore::kGameAssembly) {}
KV_REFLECT(StageEndEvent, kGemNamespace, "StageEndEvent", GameCore::kGameAssembly) {}
KV_REFLECT(NextStageEvent, kGemNamespace, "NextStageEvent", GameCore::kGameAssembly) {}
KV_REFLECT(BetCountEvent, kGemNamespace, "BetCountEvent", GameCore::kGameAssembly) {}
KV_REFLECT(BetStakeEvent, kGemNamespace, "BetStakeEvent", GameCore::kGameAssembly) {}
KV_REFLECT(AutoPlayEvent, kGemNamespace, "AutoPlayEvent", GameCore::kGameAssembly) {}
KV_REFLECT(BonusResultEvent, kGemNamespace, "BonusResultEvent", GameCore::kGameAssembly) {}
KV_REFLECT(AdminValueEvent, kGemNamespace, "AdminValueEvent", GameCore::kGameAssembly) {}
KV_REFLECT(AdminRecordsEvent, kGemNamespace, "AdminRecordsEvent", GameCore::kGameAssembly) {}
KV_REFLECT(PlayerListReadyEvent, kGemNamespace, "PlayerListReadyEvent", GameCore::kGameAssembly) {}
KV_REFLECT(BonusPayoutEvent, kGemNamespace, "BonusPayoutEvent", GameCore::kGameAssembly) {}
} // namespace GemBoard
