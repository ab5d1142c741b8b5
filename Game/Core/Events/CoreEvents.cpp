/*
 * Registers the core event classes with the script runtime and builds the log texts of those whose
 * fields need more than a line in the header. Plain events supply only their fields through
 * DescribeFields, while UserDataChangedEvent, a result event, extends the whole Describe text. The
 * registrations have empty bodies, so they list no fields or methods.
 */
#include "Game/Core/Events/CoreEvents.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"

namespace GameCore
{
KV_REFLECT(LeaveGameEvent, kCoreNamespace, "LeaveGameEvent", kGameAssembly) {}
KV_REFLECT(GameStartedEvent, kCoreNamespace, "GameStartedEvent", kGameAssembly) {}
KV_REFLECT(GameEndedEvent, kCoreNamespace, "GameEndedEvent", kGameAssembly) {}
KV_REFLECT(GameListReadyEvent, kCoreNamespace, "GameListReadyEvent", kGameAssembly) {}
KV_REFLECT(RoomListReadyEvent, kCoreNamespace, "RoomListReadyEvent", kGameAssembly) {}
KV_REFLECT(RoomNoticeAEvent, kCoreNamespace, "RoomNoticeAEvent", kGameAssembly) {}
KV_REFLECT(RoomNoticeBEvent, kCoreNamespace, "RoomNoticeBEvent", kGameAssembly) {}
KV_REFLECT(RoomNoticeCEvent, kCoreNamespace, "RoomNoticeCEvent", kGameAssembly) {}
KV_REFLECT(ServerAddressEvent, kCoreNamespace, "ServerAddressEvent", kGameAssembly) {}
KV_REFLECT(HallStatusResultEvent, kCoreNamespace, "HallStatusResultEvent", kGameAssembly) {}
KV_REFLECT(RoomUserUpdatedEvent, kCoreNamespace, "RoomUserUpdatedEvent", kGameAssembly) {}
KV_REFLECT(RoomMessageEvent, kCoreNamespace, "RoomMessageEvent", kGameAssembly) {}
KV_REFLECT(FeatureResultAEvent, kCoreNamespace, "FeatureResultAEvent", kGameAssembly) {}
KV_REFLECT(FeatureResultBEvent, kCoreNamespace, "FeatureResultBEvent", kGameAssembly) {}
KV_REFLECT(FeatureResultCEvent, kCoreNamespace, "FeatureResultCEvent", kGameAssembly) {}
KV_REFLECT(FeatureResultDEvent, kCoreNamespace, "FeatureResultDEvent", kGameAssembly) {}
KV_REFLECT(HallResultEvent, kCoreNamespace, "HallResultEvent", kGameAssembly) {}
KV_REFLECT(VersionCheckedEvent, kCoreNamespace, "VersionCheckedEvent", kGameAssembly) {}
KV_REFLECT(ConnectionClosedEvent, kCoreNamespace, "ConnectionClosedEvent", kGameAssembly) {}
KV_REFLECT(ConnectionResultEvent, kCoreNamespace, "ConnectionResultEvent", kGameAssembly) {}
KV_REFLECT(FirstNoticeEvent, kCoreNamespace, "FirstNoticeEvent", kGameAssembly) {}
KV_REFLECT(SecondNoticeEvent, kCoreNamespace, "SecondNoticeEvent", kGameAssembly) {}
KV_REFLECT(ThirdNoticeEvent, kCoreNamespace, "ThirdNoticeEvent", kGameAssembly) {}
KV_REFLECT(UserSatEvent, kCoreNamespace, "UserSatEvent", kGameAssembly) {}
KV_REFLECT(UserStoodEvent, kCoreNamespace, "UserStoodEvent", kGameAssembly) {}
KV_REFLECT(TableNoticeEvent, kCoreNamespace, "TableNoticeEvent", kGameAssembly) {}
KV_REFLECT(UserChairEvent, kCoreNamespace, "UserChairEvent", kGameAssembly) {}
KV_REFLECT(PlayedRoundsEvent, kCoreNamespace, "PlayedRoundsEvent", kGameAssembly) {}
KV_REFLECT(HallStatusMessageEvent, kCoreNamespace, "HallStatusMessageEvent", kGameAssembly) {}
KV_REFLECT(HallByteNumberEvent, kCoreNamespace, "HallByteNumberEvent", kGameAssembly) {}
KV_REFLECT(HallByteEvent, kCoreNamespace, "HallByteEvent", kGameAssembly) {}
KV_REFLECT(UserDataChangedEvent, kCoreNamespace, "UserDataChangedEvent", kGameAssembly) {}
KV_REFLECT(SceneRequestEvent, kCoreNamespace, "SceneRequestEvent", kGameAssembly) {}
KV_REFLECT(HallResultValueEvent, kCoreNamespace, "HallResultValueEvent", kGameAssembly) {}

// The high half of each byte comes first, and a small byte keeps its leading zero: the bytes 0x0A
// and 0xFF give "0AFF". No bytes give an empty text.
std::string HexText(std::span<const uint8_t> bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const uint8_t byte : bytes)
    {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// The base text with the outcome and message comes first, then the numbers and the two quoted
// texts. After Dispose the texts read as empty but the numbers stay, as in: UserDataChanged True
// "" 42 3 "" "".
std::string UserDataChangedEvent::Describe()
{
    return ResultEvent::Describe() + " " + std::to_string(SenderId) + " " + std::to_string(Colour) + " \"" +
           Utf8(SenderName.Get()) + "\" \"" + Utf8(Text.Get()) + "\"";
}

void UserDataChangedEvent::Dispose()
{
    // The base releases Message, which this class does not clear itself; leaving the call out
    // would keep that text referenced. SenderId and Colour are left alone so that the event can
    // still be described.
    ResultEvent::Dispose();
    SenderName = nullptr;
    Text = nullptr;
}

// Target is left out of the text. The quotes keep an empty or released scene name visible in the
// log.
std::string SceneRequestEvent::DescribeFields()
{
    return "\"" + Utf8(SceneName.Get()) + "\"";
}

std::string TableNoticeEvent::DescribeFields()
{
    // The flag is written as a word because std::to_string would print a bool as 1 or 0; the
    // values 3, 5 and true give "3 5 True".
    return std::to_string(First) + " " + std::to_string(Second) + " " + (Flag ? "True" : "False");
}

std::string UserChairEvent::DescribeFields()
{
    return std::to_string(UserId) + " " + std::to_string(TableId) + " " + std::to_string(Chair);
}
} // namespace GameCore
