/*
 * Gives the values of `EventId` the names under which they are reflected. `FixedKeyName` in the
 * event templates asks for such a name once per key and keeps it, and `Describe` puts it at the
 * front of an event's text, so these strings are what the bus's log lines show. The numbers
 * themselves are not set here but come from the enumeration's own declaration.
 */
#include "Game/Core/Events/EventId.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Host/ScriptRuntime/Core/Reflect.h"

namespace GameCore
{
// Each name is a plain string beside its enumerator, and the compiler does not check that the two
// agree. Renaming an enumerator means changing its string by hand, and a new one needs a line of
// its own here.
KV_ENUM(EventId, kCoreNamespace, "EventId", kGameAssembly)
{
    e.Member("ConnectionClosed", EventId::ConnectionClosed);
    e.Member("ConnectionResult", EventId::ConnectionResult);
    // Tests compare this text literally: an unset result event describes itself as
    // "ServerAddressChanged False" followed by a pair of quotes, so a changed string shows up
    // there.
    e.Member("ServerAddressChanged", EventId::ServerAddressChanged);
    e.Member("LeaveGame", EventId::LeaveGame);
    e.Member("LoginResult", EventId::LoginResult);
    e.Member("PlatformLoginResult", EventId::PlatformLoginResult);
    e.Member("BundleDownloaded", EventId::BundleDownloaded);
    e.Member("BundleLoaded", EventId::BundleLoaded);
    e.Member("HallValuePair", EventId::HallValuePair);
    e.Member("HallFlagPair", EventId::HallFlagPair);
    e.Member("HallNumberPair", EventId::HallNumberPair);
    e.Member("HallNumberTriple", EventId::HallNumberTriple);
    e.Member("FirstNotice", EventId::FirstNotice);
    e.Member("SecondNotice", EventId::SecondNotice);
    e.Member("ThirdNotice", EventId::ThirdNotice);
    e.Member("HallAmount", EventId::HallAmount);
    e.Member("HallByteNumber", EventId::HallByteNumber);
    e.Member("HallByte", EventId::HallByte);
    e.Member("HallStatusResult", EventId::HallStatusResult);
    e.Member("GameListReady", EventId::GameListReady);
    e.Member("RoomListReady", EventId::RoomListReady);
    e.Member("HallRecord", EventId::HallRecord);
    e.Member("HallStatusMessage", EventId::HallStatusMessage);
    e.Member("UserDataChanged", EventId::UserDataChanged);
    e.Member("RoomFlag", EventId::RoomFlag);
    e.Member("RoomLoginResult", EventId::RoomLoginResult);
    e.Member("RoomUserUpdated", EventId::RoomUserUpdated);
    // A game's enumeration may hold the same number as this value. The two stay apart because a
    // key is boxed as its enumeration type and matches by type and value.
    e.Member("UserSat", EventId::UserSat);
    e.Member("RoomMessage", EventId::RoomMessage);
    e.Member("TableNotice", EventId::TableNotice);
    e.Member("UserStood", EventId::UserStood);
    e.Member("UserChair", EventId::UserChair);
    e.Member("RoomRecords", EventId::RoomRecords);
    e.Member("SceneRequest", EventId::SceneRequest);
    e.Member("RoomObject", EventId::RoomObject);
    e.Member("RoomUserNotice", EventId::RoomUserNotice);
    e.Member("HallTimeNotice", EventId::HallTimeNotice);
    e.Member("HallTableNotice", EventId::HallTableNotice);
    e.Member("RoomFlagValue", EventId::RoomFlagValue);
    e.Member("RoomUserValues", EventId::RoomUserValues);
    e.Member("RoomNoticeA", EventId::RoomNoticeA);
    e.Member("RoomNoticeB", EventId::RoomNoticeB);
    e.Member("RoomNoticeC", EventId::RoomNoticeC);
    e.Member("FeatureResultA", EventId::FeatureResultA);
    e.Member("FeatureResultB", EventId::FeatureResultB);
    e.Member("FeatureResultC", EventId::FeatureResultC);
    e.Member("FeatureResultD", EventId::FeatureResultD);
    e.Member("HallResultValue", EventId::HallResultValue);
    e.Member("RankList", EventId::RankList);
    e.Member("HallResult", EventId::HallResult);
    e.Member("VersionChecked", EventId::VersionChecked);
    e.Member("RoomListChanged", EventId::RoomListChanged);
    e.Member("UserDetails", EventId::UserDetails);
    e.Member("HallResultPair", EventId::HallResultPair);
    e.Member("HallShortRecord", EventId::HallShortRecord);
    e.Member("HallValues", EventId::HallValues);
    e.Member("LandlordValue", EventId::LandlordValue);
    e.Member("LandlordText", EventId::LandlordText);
    e.Member("LandlordFlag", EventId::LandlordFlag);
    e.Member("LandlordTriple", EventId::LandlordTriple);
    e.Member("GameStarted", EventId::GameStarted);
    // For an event without fields this name is the whole log text.
    e.Member("GameEnded", EventId::GameEnded);
    e.Member("LandlordSeatText", EventId::LandlordSeatText);
    e.Member("VoiceNotice", EventId::VoiceNotice);
    e.Member("PlayedRounds", EventId::PlayedRounds);
}
} // namespace GameCore
