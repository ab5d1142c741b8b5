/*
 * Registers the event key enum and one class per key with the reflection system, under one
 * namespace and the game's assembly. The names here are plain strings, apart from the C++
 * declarations in the header, so both places have to be changed together.
 */
#include "Game/Games/BankerAreas/BankerEvents.h"

#include "Game/Core/Common/GameAssembly.h"

namespace BankerAreas
{
namespace
{
// Shared by the enum and all the event classes, so that they land in the same reflected namespace.
constexpr const char* kBankerNamespace = "Kolvi.Game.BankerAreas";
} // namespace

// Each value is paired with its name by hand. A new key needs a line here besides its enumerator,
// its event class and a higher `kBankerEventCount`.
KV_ENUM(BankerEventId, kBankerNamespace, "BankerEventId", GameCore::kGameAssembly)
{
    e.Member("GameStart", BankerEventId::GameStart);
    e.Member("SendCards", BankerEventId::SendCards);
    e.Member("GameEnd", BankerEventId::GameEnd);
    e.Member("OpenRateTable", BankerEventId::OpenRateTable);
    e.Member("GameFree", BankerEventId::GameFree);
    e.Member("RepeatBetsResult", BankerEventId::RepeatBetsResult);
    e.Member("PlaceBet", BankerEventId::PlaceBet);
    e.Member("BankerRequest", BankerEventId::BankerRequest);
    e.Member("PlayerAmountNotice", BankerEventId::PlayerAmountNotice);
    e.Member("BankResult", BankerEventId::BankResult);
    e.Member("ServerNotice", BankerEventId::ServerNotice);
    e.Member("DealStart", BankerEventId::DealStart);
    e.Member("SceneFree", BankerEventId::SceneFree);
    e.Member("SceneBet", BankerEventId::SceneBet);
    e.Member("SceneDeal", BankerEventId::SceneDeal);
    e.Member("SceneEnd", BankerEventId::SceneEnd);
}

// The bodies stay empty because no field or method is exposed to reflection. The record in an
// event is reached from C++ through `Value`, as its packed layout is meant for the wire and not
// for reflected access.
KV_REFLECT(GameStartEvent, kBankerNamespace, "GameStartEvent", GameCore::kGameAssembly) {}
KV_REFLECT(SendCardsEvent, kBankerNamespace, "SendCardsEvent", GameCore::kGameAssembly) {}
KV_REFLECT(GameEndEvent, kBankerNamespace, "GameEndEvent", GameCore::kGameAssembly) {}
KV_REFLECT(OpenRateTableEvent, kBankerNamespace, "OpenRateTableEvent", GameCore::kGameAssembly) {}
KV_REFLECT(GameFreeEvent, kBankerNamespace, "GameFreeEvent", GameCore::kGameAssembly) {}
KV_REFLECT(RepeatBetsResultEvent, kBankerNamespace, "RepeatBetsResultEvent", GameCore::kGameAssembly) {}
KV_REFLECT(PlaceBetEvent, kBankerNamespace, "PlaceBetEvent", GameCore::kGameAssembly) {}
KV_REFLECT(BankerRequestEvent, kBankerNamespace, "BankerRequestEvent", GameCore::kGameAssembly) {}
KV_REFLECT(PlayerAmountNoticeEvent, kBankerNamespace, "PlayerAmountNoticeEvent", GameCore::kGameAssembly) {}
KV_REFLECT(BankResultEvent, kBankerNamespace, "BankResultEvent", GameCore::kGameAssembly) {}
KV_REFLECT(ServerNoticeEvent, kBankerNamespace, "ServerNoticeEvent", GameCore::kGameAssembly) {}
KV_REFLECT(DealStartEvent, kBankerNamespace, "DealStartEvent", GameCore::kGameAssembly) {}
KV_REFLECT(SceneFreeEvent, kBankerNamespace, "SceneFreeEvent", GameCore::kGameAssembly) {}
KV_REFLECT(SceneBetEvent, kBankerNamespace, "SceneBetEvent", GameCore::kGameAssembly) {}
KV_REFLECT(SceneDealEvent, kBankerNamespace, "SceneDealEvent", GameCore::kGameAssembly) {}
KV_REFLECT(SceneEndEvent, kBankerNamespace, "SceneEndEvent", GameCore::kGameAssembly) {}
} // namespace BankerAreas
