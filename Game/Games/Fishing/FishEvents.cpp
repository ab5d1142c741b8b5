/*
 * Registers the table's event keys and event classes for reflection, all under one namespace name
 * and one assembly. The enum registration gives each key a text name, while each event class is
 * entered by name alone with an empty body. No game logic runs here: events are told apart in C++
 * by the key and class types of the header.
 */
#include "Game/Games/Fishing/FishEvents.h"

#include "Game/Core/Common/GameAssembly.h"

namespace Fishing
{
namespace
{
// The enum and its event classes take their namespace from this one constant, so they cannot end
// up registered under different names.
constexpr const char* kFishingNamespace = "Kolvi.Game.Fishing";
} // namespace

// Name and enumerator are paired by hand, and the number comes from the enum in the header.
// SpawnBatch is 0 and Notice is 18, so 19 lines cover the keys; a key added to the header needs a
// line here too.
KV_ENUM(FishEventId, kFishingNamespace, "FishEventId", GameCore::kGameAssembly)
{
    e.Member("SpawnBatch", FishEventId::SpawnBatch);
    e.Member("OtherShot", FishEventId::OtherShot);
    e.Member("Catch", FishEventId::Catch);
    e.Member("TideStart", FishEventId::TideStart);
    e.Member("TideEnd", FishEventId::TideEnd);
    e.Member("ChainCatch", FishEventId::ChainCatch);
    e.Member("MultiCatch", FishEventId::MultiCatch);
    e.Member("BurstSpawn", FishEventId::BurstSpawn);
    e.Member("Unfreeze", FishEventId::Unfreeze);
    e.Member("ToggleObject", FishEventId::ToggleObject);
    e.Member("PlayerRow", FishEventId::PlayerRow);
    e.Member("PanelNotice", FishEventId::PanelNotice);
    e.Member("PanelRights", FishEventId::PanelRights);
    e.Member("PanelBlock", FishEventId::PanelBlock);
    e.Member("GroupRow", FishEventId::GroupRow);
    e.Member("GroupsDone", FishEventId::GroupsDone);
    e.Member("PanelDone", FishEventId::PanelDone);
    e.Member("ResultRow", FishEventId::ResultRow);
    e.Member("Notice", FishEventId::Notice);
}

// With an empty body no field is entered: the Records of this class, for example, are not named
// here. The classes follow the order of the keys above, which makes a gap easy to spot.
KV_REFLECT(SpawnBatchEvent, kFishingNamespace, "SpawnBatchEvent", GameCore::kGameAssembly) {}
KV_REFLECT(OtherShotEvent, kFishingNamespace, "OtherShotEvent", GameCore::kGameAssembly) {}
KV_REFLECT(CatchEvent, kFishingNamespace, "CatchEvent", GameCore::kGameAssembly) {}
KV_REFLECT(TideStartEvent, kFishingNamespace, "TideStartEvent", GameCore::kGameAssembly) {}
KV_REFLECT(TideEndEvent, kFishingNamespace, "TideEndEvent", GameCore::kGameAssembly) {}
KV_REFLECT(ChainCatchEvent, kFishingNamespace, "ChainCatchEvent", GameCore::kGameAssembly) {}
KV_REFLECT(MultiCatchEvent, kFishingNamespace, "MultiCatchEvent", GameCore::kGameAssembly) {}
KV_REFLECT(BurstSpawnEvent, kFishingNamespace, "BurstSpawnEvent", GameCore::kGameAssembly) {}
KV_REFLECT(UnfreezeEvent, kFishingNamespace, "UnfreezeEvent", GameCore::kGameAssembly) {}
KV_REFLECT(ToggleObjectEvent, kFishingNamespace, "ToggleObjectEvent", GameCore::kGameAssembly) {}
KV_REFLECT(PlayerRowEvent, kFishingNamespace, "PlayerRowEvent", GameCore::kGameAssembly) {}
KV_REFLECT(PanelNoticeEvent, kFishingNamespace, "PanelNoticeEvent", GameCore::kGameAssembly) {}
KV_REFLECT(PanelRightsEvent, kFishingNamespace, "PanelRightsEvent", GameCore::kGameAssembly) {}
KV_REFLECT(PanelBlockEvent, kFishingNamespace, "PanelBlockEvent", GameCore::kGameAssembly) {}
KV_REFLECT(GroupRowEvent, kFishingNamespace, "GroupRowEvent", GameCore::kGameAssembly) {}
KV_REFLECT(GroupsDoneEvent, kFishingNamespace, "GroupsDoneEvent", GameCore::kGameAssembly) {}
KV_REFLECT(PanelDoneEvent, kFishingNamespace, "PanelDoneEvent", GameCore::kGameAssembly) {}
KV_REFLECT(ResultRowEvent, kFishingNamespace, "ResultRowEvent", GameCore::kGameAssembly) {}
KV_REFLECT(NoticeEvent, kFishingNamespace, "NoticeEvent", GameCore::kGameAssembly) {}
} // namespace Fishing
