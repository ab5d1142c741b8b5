/*
 * Registers the landlord game's event keys and its flag-and-value event with the script reflection
 * under the game's assembly. Each key is entered as a pair of name and value, and the name is what
 * the event's log text shows: FlagValueEvent describes itself as "FlagValue".
 */
#include "Game/Core/Data/FlagValueRecord.h"

#include "Game/Core/Common/GameAssembly.h"

namespace GameCore
{
// The pairs have to follow the enumeration in the header: a key added there needs a line here,
// since the names are written out by hand. The free keys 2 and 33 are entered too, so the table
// covers 1 to 34 without a gap.
KV_ENUM(LandlordEventId, "Kolvi.Game.Landlord", "LandlordEventId", kGameAssembly)
{
    e.Member("HandStart", LandlordEventId::HandStart);
    e.Member("Reserved2", LandlordEventId::Reserved2);
    e.Member("Deal", LandlordEventId::Deal);
    e.Member("AllHands", LandlordEventId::AllHands);
    e.Member("CallTurn", LandlordEventId::CallTurn);
    e.Member("CallAnswer", LandlordEventId::CallAnswer);
    e.Member("CallEnd", LandlordEventId::CallEnd);
    e.Member("BottomCards", LandlordEventId::BottomCards);
    e.Member("FlagValue", LandlordEventId::FlagValue);
    e.Member("SecondFlagValue", LandlordEventId::SecondFlagValue);
    e.Member("ThirdFlagValue", LandlordEventId::ThirdFlagValue);
    e.Member("HandShown", LandlordEventId::HandShown);
    e.Member("SecondHandShown", LandlordEventId::SecondHandShown);
    e.Member("ThirdHandShown", LandlordEventId::ThirdHandShown);
    e.Member("Lead", LandlordEventId::Lead);
    e.Member("TurnPassed", LandlordEventId::TurnPassed);
    e.Member("Played", LandlordEventId::Played);
    e.Member("ShowHands", LandlordEventId::ShowHands);
    e.Member("RoomOption", LandlordEventId::RoomOption);
    e.Member("NewLead", LandlordEventId::NewLead);
    e.Member("Doubled", LandlordEventId::Doubled);
    e.Member("HandResult", LandlordEventId::HandResult);
    e.Member("SecondHandResult", LandlordEventId::SecondHandResult);
    e.Member("ThirdHandResult", LandlordEventId::ThirdHandResult);
    e.Member("Notice", LandlordEventId::Notice);
    e.Member("SecondNotice", LandlordEventId::SecondNotice);
    e.Member("ThirdNotice", LandlordEventId::ThirdNotice);
    e.Member("AutoPlay", LandlordEventId::AutoPlay);
    e.Member("IdleScene", LandlordEventId::IdleScene);
    e.Member("CallingScene", LandlordEventId::CallingScene);
    e.Member("PlayingScene", LandlordEventId::PlayingScene);
    e.Member("RulesScene", LandlordEventId::RulesScene);
    e.Member("Reserved33", LandlordEventId::Reserved33);
    e.Member("RoomSummary", LandlordEventId::RoomSummary);
}
// Record is plain data without script references, and no member is registered for it.
KV_REFLECT(FlagValueEvent, "Kolvi.Game.Landlord", "FlagValueEvent", kGameAssembly) {}
} // namespace GameCore
