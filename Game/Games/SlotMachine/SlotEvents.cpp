/*
 * Registers the slot machine's event key enum and its event classes with the reflection system,
 * under one namespace string and the game assembly. The numeric keys and the record each event
 * carries are fixed by the header's macros; here they only get their reflected names.
 */
#include "Game/Games/SlotMachine/SlotEvents.h"

#include "Game/Core/Common/GameAssembly.h"

namespace SlotMachine
{
namespace
{
constexpr const char* kSlotNamespace = "Kolvi.Game.SlotMachine";
} // namespace

// Each name string repeats its enumerator, and the number comes from the enumerator itself, so
// Credit stays 6 whatever the order of these lines. A key added to the header needs its line here
// too. No name maps to 4.
KV_ENUM(SlotEventId, kSlotNamespace, "SlotEventId", GameCore::kGameAssembly)
{
    e.Member("Scene", SlotEventId::Scene);
    e.Member("SpinResult", SlotEventId::SpinResult);
    e.Member("Notice", SlotEventId::Notice);
    e.Member("DiceHistory", SlotEventId::DiceHistory);
    e.Member("Credit", SlotEventId::Credit);
    e.Member("DiceResult", SlotEventId::DiceResult);
    e.Member("Collect", SlotEventId::Collect);
    e.Member("Bet", SlotEventId::Bet);
    e.Member("BonusRound", SlotEventId::BonusRound);
    e.Member("PlayerEntryUpdate", SlotEventId::PlayerEntryUpdate);
    e.Member("AdminRecords", SlotEventId::AdminRecords);
    e.Member("PlayerListReady", SlotEventId::PlayerListReady);
}

// The empty bodies list no fields or methods, unlike a component such as `SlotScene`, which lists
// its own with `KV_F` and `KV_M`.
KV_REFLECT(SceneEvent, kSlotNamespace, "SceneEvent", GameCore::kGameAssembly) {}
KV_REFLECT(SpinResultEvent, kSlotNamespace, "SpinResultEvent", GameCore::kGameAssembly) {}
KV_REFLECT(NoticeEvent, kSlotNamespace, "NoticeEvent", GameCore::kGameAssembly) {}
KV_REFLECT(DiceHistoryEvent, kSlotNamespace, "DiceHistoryEvent", GameCore::kGameAssembly) {}
KV_REFLECT(CreditEvent, kSlotNamespace, "CreditEvent", GameCore::kGameAssembly) {}
KV_REFLECT(DiceResultEvent, kSlotNamespace, "DiceResultEvent", GameCore::kGameAssembly) {}
KV_REFLECT(CollectEvent, kSlotNamespace, "CollectEvent", GameCore::kGameAssembly) {}
KV_REFLECT(BetEvent, kSlotNamespace, "BetEvent", GameCore::kGameAssembly) {}
KV_REFLECT(BonusRoundEvent, kSlotNamespace, "BonusRoundEvent", GameCore::kGameAssembly) {}
KV_REFLECT(PlayerEntryUpdateEvent, kSlotNamespace, "PlayerEntryUpdateEvent", GameCore::kGameAssembly) {}
KV_REFLECT(AdminRecordsEvent, kSlotNamespace, "AdminRecordsEvent", GameCore::kGameAssembly) {}
KV_REFLECT(PlayerListReadyEvent, kSlotNamespace, "PlayerListReadyEvent", GameCore::kGameAssembly) {}
} // namespace SlotMachine
