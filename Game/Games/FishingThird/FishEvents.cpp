/*
 * Registers the third table's event kinds and event classes with the engine's reflection, under
 * one namespace and the game assembly. It holds no behaviour: the payloads and the link from class
 * to kind are in the header. A new event therefore needs its enum member and its class registered
 * here as well as declared there.
 */
#include "Game/Games/FishingThird/FishEvents.h"

#include "Game/Core/Common/GameAssembly.h"

namespace FishingThird
{
namespace
{
// Shared by the enum and the event classes, so that they can't end up in different namespaces.
constexpr const char* kFishingThirdEventNamespace = "Kolvi.Game.Fishing3";
} // namespace

// Each member is given as a name and a value, and the name is plain text that the compiler doesn't
// compare with the enumerator. Renaming one means changing both by hand.
KV_ENUM(FishEventKind, kFishingThirdEventNamespace, "FishEventKind", GameCore::kGameAssembly)
{
    e.Member("SpawnList", FishEventKind::SpawnList);
    e.Member("Shot", FishEventKind::Shot);
    e.Member("Catch", FishEventKind::Catch);
    e.Member("Tide", FishEventKind::Tide);
    e.Member("TideEnd", FishEventKind::TideEnd);
    e.Member("Bomb", FishEventKind::Bomb);
    e.Member("MultiCatch", FishEventKind::MultiCatch);
    e.Member("Burst", FishEventKind::Burst);
    e.Member("Unfreeze", FishEventKind::Unfreeze);
    e.Member("PanelSwitch", FishEventKind::PanelSwitch);
    e.Member("MemberRow", FishEventKind::MemberRow);
    e.Member("Amount", FishEventKind::Amount);
    e.Member("PanelRights", FishEventKind::PanelRights);
    e.Member("ChoiceBase", FishEventKind::ChoiceBase);
    e.Member("TableList", FishEventKind::TableList);
    e.Member("Message127", FishEventKind::Message127);
    e.Member("RecordList", FishEventKind::RecordList);
    e.Member("Notice", FishEventKind::Notice);
}

// The bodies are empty, so the classes are known to reflection by name only and their payload
// fields are not listed. Code that needs a payload has to use the C++ type.
KV_REFLECT(FishSpawnEvent, kFishingThirdEventNamespace, "FishSpawnEvent", GameCore::kGameAssembly) {}
KV_REFLECT(FishShotEvent, kFishingThirdEventNamespace, "FishShotEvent", GameCore::kGameAssembly) {}
KV_REFLECT(FishCatchEvent, kFishingThirdEventNamespace, "FishCatchEvent", GameCore::kGameAssembly) {}
KV_REFLECT(FishTideEvent, kFishingThirdEventNamespace, "FishTideEvent", GameCore::kGameAssembly) {}
KV_REFLECT(FishTideEndEvent, kFishingThirdEventNamespace, "FishTideEndEvent", GameCore::kGameAssembly) {}
KV_REFLECT(FishBombEvent, kFishingThirdEventNamespace, "FishBombEvent", GameCore::kGameAssembly) {}
KV_REFLECT(FishMultiCatchEvent, kFishingThirdEventNamespace, "FishMultiCatchEvent", GameCore::kGameAssembly) {}
KV_REFLECT(FishBurstEvent, kFishingThirdEventNamespace, "FishBurstEvent", GameCore::kGameAssembly) {}
KV_REFLECT(FishUnfreezeEvent, kFishingThirdEventNamespace, "FishUnfreezeEvent", GameCore::kGameAssembly) {}
KV_REFLECT(FishPanelSwitchEvent, kFishingThirdEventNamespace, "FishPanelSwitchEvent", GameCore::kGameAssembly) {}
KV_REFLECT(FishMemberRowEvent, kFishingThirdEventNamespace, "FishMemberRowEvent", GameCore::kGameAssembly) {}
KV_REFLECT(FishAmountEvent, kFishingThirdEventNamespace, "FishAmountEvent", GameCore::kGameAssembly) {}
KV_REFLECT(FishPanelRightsEvent, kFishingThirdEventNamespace, "FishPanelRightsEvent", GameCore::kGameAssembly) {}
KV_REFLECT(FishChoiceBaseEvent, kFishingThirdEventNamespace, "FishChoiceBaseEvent", GameCore::kGameAssembly) {}
KV_REFLECT(FishTableListEvent, kFishingThirdEventNamespace, "FishTableListEvent", GameCore::kGameAssembly) {}
KV_REFLECT(FishMessage127Event, kFishingThirdEventNamespace, "FishMessage127Event", GameCore::kGameAssembly) {}
KV_REFLECT(FishRecordListEvent, kFishingThirdEventNamespace, "FishRecordListEvent", GameCore::kGameAssembly) {}
// This class carries the kind Notice, the one registered above under that name; class and kind are
// named differently here.
KV_REFLECT(FishAnnouncementEvent, kFishingThirdEventNamespace, "FishAnnouncementEvent", GameCore::kGameAssembly) {}
} // namespace FishingThird
