/*
 * Registers the hall protocol's event classes with the reflection layer, builds the log texts of
 * those that have more to show than a plain list of values, and hands events to the dispatcher.
 * The macro-made value events register only their text here, since their numbers are plain
 * vectors. The result events put their own part after the text of the base class. Time values are
 * shifted into the local zone before an event prints them. The posting helpers of the header end
 * in `PostIfDispatcherExists`, which checks for the bus before it asks for it.
 */
#include "Game/Hall/Protocol/HallEvents.h"

#include <cstdio>
#include <ctime>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace GameHall
{
KV_REFLECT(LogonResultEvent, "Kolvi.Game.Hall", "LogonResultEvent", GameCore::kGameAssembly) {}
KV_REFLECT(AccountResultEvent, "Kolvi.Game.Hall", "AccountResultEvent", GameCore::kGameAssembly)
{
    KV_F(Account);
    KV_F(PasswordDigest);
}
KV_REFLECT(RoomLoginResultEvent, "Kolvi.Game.Hall", "RoomLoginResultEvent", GameCore::kGameAssembly) {}
KV_REFLECT(TableSnapshotEvent, "Kolvi.Game.Hall", "TableSnapshotEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(RoomChatEvent, "Kolvi.Game.Hall", "RoomChatEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(VoiceMessageEvent, "Kolvi.Game.Hall", "VoiceMessageEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(TableNoticeAEvent, "Kolvi.Game.Hall", "TableNoticeAEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(TableNoticeBEvent, "Kolvi.Game.Hall", "TableNoticeBEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(TableNoticeDEvent, "Kolvi.Game.Hall", "TableNoticeDEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(TableNoticeEEvent, "Kolvi.Game.Hall", "TableNoticeEEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(RoomNoticeValueEvent, "Kolvi.Game.Hall", "RoomNoticeValueEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(RoomNoticeTextEvent, "Kolvi.Game.Hall", "RoomNoticeTextEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(RoomNoticeStateEvent, "Kolvi.Game.Hall", "RoomNoticeStateEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(RoomNoticePairEvent, "Kolvi.Game.Hall", "RoomNoticePairEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(QueryTwoEvent, "Kolvi.Game.Hall", "QueryTwoEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(QueryOneEvent, "Kolvi.Game.Hall", "QueryOneEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(TimerEvent, "Kolvi.Game.Hall", "TimerEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(TimerExEvent, "Kolvi.Game.Hall", "TimerExEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(KindResultEvent, "Kolvi.Game.Hall", "KindResultEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(NoteResultEvent, "Kolvi.Game.Hall", "NoteResultEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(PushSevenEvent, "Kolvi.Game.Hall", "PushSevenEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(PushSixEvent, "Kolvi.Game.Hall", "PushSixEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(RoomDetailEvent, "Kolvi.Game.Hall", "RoomDetailEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(ClaimFlagExEvent, "Kolvi.Game.Hall", "ClaimFlagExEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(ClaimFlagEvent, "Kolvi.Game.Hall", "ClaimFlagEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(RoomTimeEvent, "Kolvi.Game.Hall", "RoomTimeEvent", GameCore::kGameAssembly) {}
KV_REFLECT(NameValueListEvent, "Kolvi.Game.Hall", "NameValueListEvent", GameCore::kGameAssembly) {}
KV_REFLECT(CutRoomFoundEvent, "Kolvi.Game.Hall", "CutRoomFoundEvent", GameCore::kGameAssembly)
{
    KV_F(Message);
    KV_F(Room);
}

std::string LocalDateTime::Format() const
{
    // The usual text takes 19 characters and the terminator. `snprintf` cuts a longer one, such as
    // one with a very large year, at the buffer's end.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", Year, Month, Day, Hour, Minute, Second);
    return text;
}

// The zone's offset is added to the seconds and the sum is split with the UTC function, so that no
// second zone shift takes place. With an offset of 28800 seconds, 0 gives 1970-01-01 08:00:00 and
// 86400 gives 1970-01-02 08:00:00.
LocalDateTime LocalDateTime::FromEpochSeconds(int64_t seconds)
{
    const time_t start = 0;
    std::tm local{};
    ::localtime_r(&start, &local);
    const time_t shifted = static_cast<time_t>(seconds + local.tm_gmtoff);
    std::tm fields{};
    ::gmtime_r(&shifted, &fields);
    // `tm_year` counts from 1900 and `tm_mon` from 0, so 70 and 0 become 1970 and 1. The day and
    // the clock fields need no change.
    return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec};
}

std::string RoomTimeEvent::DescribeFields()
{
    return std::to_string(First) + " " + std::to_string(Second) + " " + Time.Format();
}

std::string NameValueListEvent::DescribeFields()
{
    // Only the number of items is logged, not their names: three items of a good reply give "True
    // 3".
    return std::string(Ok ? "True " : "False ") + std::to_string(Items.size());
}

std::string CutRoomFoundEvent::DescribeFields()
{
    // A null message leaves out its separating space too, so room 61 without a message is logged
    // as "61".
    return (Message ? Message->ToUtf8() + " " : std::string()) + std::to_string(RoomId);
}

std::string AccountResultEvent::Describe()
{
    // The digest is a credential: only the account goes into the log text.
    return ResultEvent::Describe() + " " + (Account ? Account->ToUtf8() : std::string());
}

// The account is null afterwards; `Describe` allows for that and prints an empty text in its
// place.
void AccountResultEvent::Dispose()
{
    ResultEvent::Dispose();
    Account = nullptr;
    PasswordDigest = nullptr;
}

std::string RoomLoginResultEvent::Describe()
{
    // The word is added only for a finished login; otherwise the text is that of the base class.
    return ResultEvent::Describe() + (Finished ? " finished" : "");
}

void PostIfDispatcherExists(sr::Ref<GameCore::GameEvent> event)
{
    using Bus = GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>;
    // `Exists` is asked first so that posting does not request an instance during shutdown.
    // Without a bus the event is dropped and the caller is not told.
    if (Bus::Exists())
        Bus::get_Instance()->Post(std::move(event));
}
} // namespace GameHall
