/*
 * Registers the table's event classes with the reflection system, one KV_REFLECT line per class
 * that LandlordEvents.h defines. The header fixes each class's key and record, while these lines
 * tie the class to a namespace string, a name string and the game assembly. A class added in the
 * header needs its own line here too. FlagValueEvent has none, since the header only aliases the
 * core's class.
 */
#include "Game/Games/Landlord/LandlordEvents.h"

#include "Game/Core/Common/GameAssembly.h"

namespace Landlord
{
namespace
{
// Shared by all the lines below, so the events stay under one namespace string.
// LandlordTablePanel.cpp spells out the same string for its panel, so a change here alone would
// separate the two.
constexpr const char* kLandlordNamespace = "Kolvi.Game.Landlord";
} // namespace

// The braces are empty on each line: neither the record in Value nor the list in Records is
// described here. The class name appears twice, as a type and as a string, and a rename has to
// change both.
KV_REFLECT(HandStartEvent, kLandlordNamespace, "HandStartEvent", GameCore::kGameAssembly) {}
KV_REFLECT(DealEvent, kLandlordNamespace, "DealEvent", GameCore::kGameAssembly) {}
KV_REFLECT(AllHandsEvent, kLandlordNamespace, "AllHandsEvent", GameCore::kGameAssembly) {}
KV_REFLECT(CallTurnEvent, kLandlordNamespace, "CallTurnEvent", GameCore::kGameAssembly) {}
KV_REFLECT(CallAnswerEvent, kLandlordNamespace, "CallAnswerEvent", GameCore::kGameAssembly) {}
KV_REFLECT(CallEndEvent, kLandlordNamespace, "CallEndEvent", GameCore::kGameAssembly) {}
KV_REFLECT(BottomCardsEvent, kLandlordNamespace, "BottomCardsEvent", GameCore::kGameAssembly) {}
// Second and third of a group whose first member is the core's FlagValueEvent.
KV_REFLECT(SecondFlagValueEvent, kLandlordNamespace, "SecondFlagValueEvent", GameCore::kGameAssembly) {}
KV_REFLECT(ThirdFlagValueEvent, kLandlordNamespace, "ThirdFlagValueEvent", GameCore::kGameAssembly) {}
KV_REFLECT(HandShownEvent, kLandlordNamespace, "HandShownEvent", GameCore::kGameAssembly) {}
KV_REFLECT(SecondHandShownEvent, kLandlordNamespace, "SecondHandShownEvent", GameCore::kGameAssembly) {}
KV_REFLECT(ThirdHandShownEvent, kLandlordNamespace, "ThirdHandShownEvent", GameCore::kGameAssembly) {}
KV_REFLECT(LeadEvent, kLandlordNamespace, "LeadEvent", GameCore::kGameAssembly) {}
KV_REFLECT(TurnPassedEvent, kLandlordNamespace, "TurnPassedEvent", GameCore::kGameAssembly) {}
KV_REFLECT(PlayedEvent, kLandlordNamespace, "PlayedEvent", GameCore::kGameAssembly) {}
KV_REFLECT(ShowHandsEvent, kLandlordNamespace, "ShowHandsEvent", GameCore::kGameAssembly) {}
KV_REFLECT(NewLeadEvent, kLandlordNamespace, "NewLeadEvent", GameCore::kGameAssembly) {}
KV_REFLECT(DoubledEvent, kLandlordNamespace, "DoubledEvent", GameCore::kGameAssembly) {}
KV_REFLECT(HandResultEvent, kLandlordNamespace, "HandResultEvent", GameCore::kGameAssembly) {}
KV_REFLECT(SecondHandResultEvent, kLandlordNamespace, "SecondHandResultEvent", GameCore::kGameAssembly) {}
KV_REFLECT(ThirdHandResultEvent, kLandlordNamespace, "ThirdHandResultEvent", GameCore::kGameAssembly) {}
KV_REFLECT(NoticeEvent, kLandlordNamespace, "NoticeEvent", GameCore::kGameAssembly) {}
KV_REFLECT(SecondNoticeEvent, kLandlordNamespace, "SecondNoticeEvent", GameCore::kGameAssembly) {}
KV_REFLECT(ThirdNoticeEvent, kLandlordNamespace, "ThirdNoticeEvent", GameCore::kGameAssembly) {}
KV_REFLECT(AutoPlayEvent, kLandlordNamespace, "AutoPlayEvent", GameCore::kGameAssembly) {}
KV_REFLECT(IdleSceneEvent, kLandlordNamespace, "IdleSceneEvent", GameCore::kGameAssembly) {}
KV_REFLECT(CallingSceneEvent, kLandlordNamespace, "CallingSceneEvent", GameCore::kGameAssembly) {}
KV_REFLECT(PlayingSceneEvent, kLandlordNamespace, "PlayingSceneEvent", GameCore::kGameAssembly) {}
KV_REFLECT(RulesSceneEvent, kLandlordNamespace, "RulesSceneEvent", GameCore::kGameAssembly) {}
// This class and RoomSummaryEvent are written out by hand in the header, not made by its macro,
// but are registered the same way.
KV_REFLECT(RoomOptionEvent, kLandlordNamespace, "RoomOptionEvent", GameCore::kGameAssembly) {}
KV_REFLECT(RoomSummaryEvent, kLandlordNamespace, "RoomSummaryEvent", GameCore::kGameAssembly) {}
} // namespace Landlord
