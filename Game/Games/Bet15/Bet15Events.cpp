/*
 * Registers the table's event keys and event classes with the reflection system, under one
 * namespace name and the game assembly. The enum block pairs each key with a name string, and the
 * lines after it do the same for each event class. Nothing here creates or sends an event. The
 * keys, and the record each class carries, are declared in the header, and these lists are kept in
 * step with it by hand.
 */
#include "Game/Games/Bet15/Bet15Events.h"

#include "Game/Core/Common/GameAssembly.h"

namespace Bet15
{
namespace
{
// Shared by the enum and the event classes, so they can't end up registered under different
// namespace names.
constexpr const char* kBet15Namespace = "Kolvi.Game.Bet15";
} // namespace

// Each row gives the name twice, as a string and as a constant, and nothing here compares the two.
// The rows are written out one by one, so a key added to the enum needs its own row.
KV_ENUM(Bet15EventId, kBet15Namespace, "Bet15EventId", GameCore::kGameAssembly)
{
    e.Member("SceneIdle", Bet15EventId::SceneIdle);
    e.Member("SceneFree", Bet15EventId::SceneFree);
    e.Member("SceneBetting", Bet15EventId::SceneBetting);
    e.Member("SceneResult", Bet15EventId::SceneResult);
    e.Member("ListNotice", Bet15EventId::ListNotice);
    e.Member("FlagNotice", Bet15EventId::FlagNotice);
    e.Member("AreaAmounts", Bet15EventId::AreaAmounts);
    e.Member("FreeTime", Bet15EventId::FreeTime);
    e.Member("RoundStart", Bet15EventId::RoundStart);
    e.Member("ResultShow", Bet15EventId::ResultShow);
    e.Member("BankerApplyResult", Bet15EventId::BankerApplyResult);
    e.Member("BankerChanged", Bet15EventId::BankerChanged);
    e.Member("BetResult", Bet15EventId::BetResult);
    e.Member("RoundResult", Bet15EventId::RoundResult);
    e.Member("ResultReveal", Bet15EventId::ResultReveal);
    e.Member("BankerCleared", Bet15EventId::BankerCleared);
    e.Member("BetsCleared", Bet15EventId::BetsCleared);
    e.Member("BetsRepeated", Bet15EventId::BetsRepeated);
}

// The bodies are empty: they list no fields or methods, so the record an event carries is not
// registered as a field here.
KV_REFLECT(Bet15SceneIdleEvent, kBet15Namespace, "Bet15SceneIdleEvent", GameCore::kGameAssembly) {}
KV_REFLECT(Bet15SceneFreeEvent, kBet15Namespace, "Bet15SceneFreeEvent", GameCore::kGameAssembly) {}
KV_REFLECT(Bet15SceneBettingEvent, kBet15Namespace, "Bet15SceneBettingEvent", GameCore::kGameAssembly) {}
KV_REFLECT(Bet15SceneResultEvent, kBet15Namespace, "Bet15SceneResultEvent", GameCore::kGameAssembly) {}
KV_REFLECT(Bet15ListNoticeEvent, kBet15Namespace, "Bet15ListNoticeEvent", GameCore::kGameAssembly) {}
KV_REFLECT(Bet15FlagNoticeEvent, kBet15Namespace, "Bet15FlagNoticeEvent", GameCore::kGameAssembly) {}
KV_REFLECT(Bet15AreaAmountsEvent, kBet15Namespace, "Bet15AreaAmountsEvent", GameCore::kGameAssembly) {}
KV_REFLECT(Bet15FreeTimeEvent, kBet15Namespace, "Bet15FreeTimeEvent", GameCore::kGameAssembly) {}
KV_REFLECT(Bet15RoundStartEvent, kBet15Namespace, "Bet15RoundStartEvent", GameCore::kGameAssembly) {}
KV_REFLECT(Bet15ResultShowEvent, kBet15Namespace, "Bet15ResultShowEvent", GameCore::kGameAssembly) {}
KV_REFLECT(Bet15BankerApplyResultEvent, kBet15Namespace, "Bet15BankerApplyResultEvent", GameCore::kGameAssembly) {}
KV_REFLECT(Bet15BankerChangedEvent, kBet15Namespace, "Bet15BankerChangedEvent", GameCore::kGameAssembly) {}
KV_REFLECT(Bet15BetResultEvent, kBet15Namespace, "Bet15BetResultEvent", GameCore::kGameAssembly) {}
KV_REFLECT(Bet15RoundResultEvent, kBet15Namespace, "Bet15RoundResultEvent", GameCore::kGameAssembly) {}
// Registered like the rest although it carries no record; the difference lies in the macro that
// declares it.
KV_REFLECT(Bet15ResultRevealEvent, kBet15Namespace, "Bet15ResultRevealEvent", GameCore::kGameAssembly) {}
KV_REFLECT(Bet15BankerClearedEvent, kBet15Namespace, "Bet15BankerClearedEvent", GameCore::kGameAssembly) {}
KV_REFLECT(Bet15BetsClearedEvent, kBet15Namespace, "Bet15BetsClearedEvent", GameCore::kGameAssembly) {}
KV_REFLECT(Bet15BetsRepeatedEvent, kBet15Namespace, "Bet15BetsRepeatedEvent", GameCore::kGameAssembly) {}
} // namespace Bet15
