/*
 * Registers the table's event keys and event classes with the reflection layer, and gives handlers
 * one way to reach the parts that several scene records share. The two accessors try the scene
 * classes in turn, so a handler bound to more than one scene key needs no branch of its own.
 */
#include "Game/Games/Baccarat/BaccaratEvents.h"

#include "Game/Core/Common/GameAssembly.h"

namespace Baccarat
{
namespace
{
constexpr const char* kBaccaratEventNamespace = "Kolvi.Game.Baccarat";
} // namespace

// The strings repeat the enumerator names; a new key needs a line here as well as in the enum and
// its count.
KV_ENUM(BaccaratEvent, kBaccaratEventNamespace, "BaccaratEvent", GameCore::kGameAssembly)
{
    e.Member("Scene23", BaccaratEvent::Scene23);
    e.Member("Scene20", BaccaratEvent::Scene20);
    e.Member("Scene21", BaccaratEvent::Scene21);
    e.Member("Scene22", BaccaratEvent::Scene22);
    e.Member("ChairFlag", BaccaratEvent::ChairFlag);
    e.Member("Options", BaccaratEvent::Options);
    e.Member("BankerList", BaccaratEvent::BankerList);
    e.Member("BetPlaced", BaccaratEvent::BetPlaced);
    e.Member("BankerInfo", BaccaratEvent::BankerInfo);
    e.Member("BetStart", BaccaratEvent::BetStart);
    e.Member("RoundResult", BaccaratEvent::RoundResult);
    e.Member("WinAreas", BaccaratEvent::WinAreas);
    e.Member("RoundEnd", BaccaratEvent::RoundEnd);
}

// The bodies are empty: these classes list no fields or methods, and handlers read the record
// through Value in C++.
KV_REFLECT(BaccaratScene23Event, kBaccaratEventNamespace, "BaccaratScene23Event", GameCore::kGameAssembly) {}
KV_REFLECT(BaccaratScene20Event, kBaccaratEventNamespace, "BaccaratScene20Event", GameCore::kGameAssembly) {}
KV_REFLECT(BaccaratScene21Event, kBaccaratEventNamespace, "BaccaratScene21Event", GameCore::kGameAssembly) {}
KV_REFLECT(BaccaratScene22Event, kBaccaratEventNamespace, "BaccaratScene22Event", GameCore::kGameAssembly) {}
// Named after its record, unlike its neighbours; its key is ChairFlag.
KV_REFLECT(BaccaratMsg78Event, kBaccaratEventNamespace, "BaccaratMsg78Event", GameCore::kGameAssembly) {}
KV_REFLECT(BaccaratOptionsEvent, kBaccaratEventNamespace, "BaccaratOptionsEvent", GameCore::kGameAssembly) {}
KV_REFLECT(BaccaratBankerListEvent, kBaccaratEventNamespace, "BaccaratBankerListEvent", GameCore::kGameAssembly) {}
KV_REFLECT(BaccaratBetPlacedEvent, kBaccaratEventNamespace, "BaccaratBetPlacedEvent", GameCore::kGameAssembly) {}
KV_REFLECT(BaccaratBankerInfoEvent, kBaccaratEventNamespace, "BaccaratBankerInfoEvent", GameCore::kGameAssembly) {}
KV_REFLECT(BaccaratBetStartEvent, kBaccaratEventNamespace, "BaccaratBetStartEvent", GameCore::kGameAssembly) {}
KV_REFLECT(BaccaratRoundResultEvent, kBaccaratEventNamespace, "BaccaratRoundResultEvent", GameCore::kGameAssembly) {}
KV_REFLECT(BaccaratWinAreasEvent, kBaccaratEventNamespace, "BaccaratWinAreasEvent", GameCore::kGameAssembly) {}
KV_REFLECT(BaccaratRoundEndEvent, kBaccaratEventNamespace, "BaccaratRoundEndEvent", GameCore::kGameAssembly) {}

// Returns a reference into the event's own record, so the caller must hold the event for as long
// as it uses the header.
const BaccaratSceneHeader& SceneHeaderOf(const sr::Ref<GameCore::GameEvent>& event)
{
    if (const auto* scene = sr::As<BaccaratScene23Event>(event.Get()))
        return scene->Value.Header;
    if (const auto* scene = sr::As<BaccaratScene20Event>(event.Get()))
        return scene->Value.Header;
    if (const auto* scene = sr::As<BaccaratScene21Event>(event.Get()))
        return scene->Value.Header;
    // The last candidate goes through ExpectEvent instead of a cast, so an event of no scene class
    // throws here and a reference is returned only for a real scene.
    return GameCore::ExpectEvent<BaccaratScene22Event>(event).Value.Header;
}

// Scene23 is not tried because it has no bets part; passing one ends in the throw below. The
// reference lives as long as the event, as with the header.
const BaccaratSceneBets& SceneBetsOf(const sr::Ref<GameCore::GameEvent>& event)
{
    if (const auto* scene = sr::As<BaccaratScene20Event>(event.Get()))
        return scene->Value.Bets;
    if (const auto* scene = sr::As<BaccaratScene21Event>(event.Get()))
        return scene->Value.Bets;
    return GameCore::ExpectEvent<BaccaratScene22Event>(event).Value.Bets;
}
} // namespace Baccarat
