#pragma once
// The hall protocol's events beside the core's (connection, entry result, list completion, seats,
// table states and sit failures are the core's classes): each class has its own key and public
// fields in the order the protocol gives them.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Events/CoreEvents.h"

namespace GameHall
{
using GameCore::EventId;

// 0x80000004 LogonResult: `Success`, `Message`.
class LogonResultEvent final : public GameCore::ResultEvent<EventId::LoginResult>
{
    KV_CLASS(LogonResultEvent, GameCore::ResultEventBase)
public:
    using ResultEvent::ResultEvent;
};

// 0x80000005 AccountResult: `Success`, the account and password digest to log on with, `Message`.
// The digest never enters the log text.
class AccountResultEvent final : public GameCore::ResultEvent<EventId::PlatformLoginResult>
{
    KV_CLASS(AccountResultEvent, GameCore::ResultEventBase)
public:
    using ResultEvent::ResultEvent;
    sr::Ref<sr::String> Account = sr::String::Empty();
    sr::Ref<sr::String> PasswordDigest = sr::String::Empty();
    std::string Describe() override;
    void Dispose() override;
};

// 0x8000001C RoomLoginResult: `Success`, `Finished`, `Message`.
class RoomLoginResultEvent final : public GameCore::ResultEvent<EventId::RoomLoginResult>
{
    KV_CLASS(RoomLoginResultEvent, GameCore::ResultEventBase)
public:
    using ResultEvent::ResultEvent;
    bool Finished = false;
    std::string Describe() override;
};

// An event of numbers, an optional text and a flag, for the room's and the hall's small notices:
// the protocol names what each position holds (see the producers).
template<EventId Key>
class RoomValuesEvent : public GameCore::KeyedEvent<EventId, Key>
{
public:
    std::vector<int64_t> Values;
    sr::Ref<sr::String> Text;
    bool Flag = false;
    void Dispose() override { Text = nullptr; }

protected:
    std::string DescribeFields() override
    {
        std::string text;
        for (const int64_t value : Values)
            text += std::to_string(value) + " ";
        if (Text)
            text += Text->ToUtf8() + " ";
        return text + (Flag ? "True" : "False");
    }
};

#define HALL_ROOM_VALUES_EVENT(Name_, Key_)                                                                       \
    class Name_ final : public RoomValuesEvent<EventId::Key_>                                                      \
    {                                                                                                             \
        KV_CLASS(Name_, GameCore::GameEvent)                                                                      \
    };
// 0x80000024 TableSnapshotLoaded: Values {table}, Flag: the signed-in user sits at it.
HALL_ROOM_VALUES_EVENT(TableSnapshotEvent, RoomRecords)
// 0x80000042 RoomChatReceived: Values {sender, first, second}, Text, Flag: room-wide.
HALL_ROOM_VALUES_EVENT(RoomChatEvent, LandlordSeatText)
// 0x80000043 VoiceMessageReceived: Values {first, second}.
HALL_ROOM_VALUES_EVENT(VoiceMessageEvent, VoiceNotice)
// 0x80000026 TableNoticeA: Values {the nested record's bytes}.
HALL_ROOM_VALUES_EVENT(TableNoticeAEvent, RoomObject)
// 0x80000027 TableNoticeB: Values {n + 1, user id, seat value A, seat value B}, Text.
HALL_ROOM_VALUES_EVENT(TableNoticeBEvent, RoomUserNotice)
// 0x8000002A TableNoticeD: Flag: result is 1, Values {value}.
HALL_ROOM_VALUES_EVENT(TableNoticeDEvent, RoomFlagValue)
// 0x8000002B TableNoticeE: Values {user id, value E, value F} (a match room's state: F -1 closed).
HALL_ROOM_VALUES_EVENT(TableNoticeEEvent, RoomUserValues)
// 0x8000003C RoomNoticeValue: Values {value}.
HALL_ROOM_VALUES_EVENT(RoomNoticeValueEvent, LandlordValue)
// 0x8000003D RoomNoticeText: Values {first, second}, Text.
HALL_ROOM_VALUES_EVENT(RoomNoticeTextEvent, LandlordText)
// 0x8000003E RoomNoticeState: Values {value}, Flag.
HALL_ROOM_VALUES_EVENT(RoomNoticeStateEvent, LandlordFlag)
// 0x8000003F RoomNoticePair: Flag, Values {first, second}.
HALL_ROOM_VALUES_EVENT(RoomNoticePairEvent, LandlordTriple)
// 0x80000008 QueryTwoResult: Values {first, second}.
HALL_ROOM_VALUES_EVENT(QueryTwoEvent, HallValuePair)
// 0x80000009 QueryOneResult: Flag: the flag byte is 1, Values {value, second}.
HALL_ROOM_VALUES_EVENT(QueryOneEvent, HallFlagPair)
// 0x8000000A TimerEvent: Values {second, third}.
HALL_ROOM_VALUES_EVENT(TimerEvent, HallNumberPair)
// 0x8000000B TimerExEvent: Values {second, third, fourth}.
HALL_ROOM_VALUES_EVENT(TimerExEvent, HallNumberTriple)
// 0x80000029 RoomDetailInfo: Values {the eight values, then the two arrays of three}.
HALL_ROOM_VALUES_EVENT(RoomDetailEvent, HallTableNotice)
// 0x80000038 KindResult: Values {result kind, and for kinds 1 and 6: third, first, second,
// amount}, Text (kinds 1 and 6).
HALL_ROOM_VALUES_EVENT(KindResultEvent, UserDetails)
// 0x80000039 NoteResult: Flag: ok, Text: the message, Values {first, second}.
HALL_ROOM_VALUES_EVENT(NoteResultEvent, HallResultPair)
// 0x8000003A PushSevenEvent: Values {the five values}.
HALL_ROOM_VALUES_EVENT(PushSevenEvent, HallShortRecord)
// 0x8000003B PushSixEvent: Values {status, the three values}.
HALL_ROOM_VALUES_EVENT(PushSixEvent, HallValues)
// 0x80000012 ClaimFlagExEvent: Flag: the reply's flag is 1, Values {user id}.
HALL_ROOM_VALUES_EVENT(ClaimFlagExEvent, HallByteNumber)
// 0x80000013 ClaimFlagEvent: Flag: the reply's flag is 1.
HALL_ROOM_VALUES_EVENT(ClaimFlagEvent, HallByte)
#undef HALL_ROOM_VALUES_EVENT

// A date and time of the device's local time zone.
struct LocalDateTime
{
    int32_t Year = 1970, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
    bool operator==(const LocalDateTime&) const = default;
    // "yyyy-MM-dd HH:mm:ss".
    std::string Format() const;
    // 1970-01-01 00:00 taken into the local time zone, plus the seconds (the zone's offset of the
    // start of 1970 holds for the whole span).
    static LocalDateTime FromEpochSeconds(int64_t seconds);
};

// 0x80000028 RoomTimeInfo: the first and second value and the local date and time.
class RoomTimeEvent final : public GameCore::KeyedEvent<EventId, EventId::HallTimeNotice>
{
    KV_CLASS(RoomTimeEvent, GameCore::GameEvent)
public:
    int32_t First = 0;
    int32_t Second = 0;
    LocalDateTime Time;

protected:
    std::string DescribeFields() override;
};

// 0x80000034 NameValueList: `Ok` and the named values with their index from 0.
class NameValueListEvent final : public GameCore::KeyedEvent<EventId, EventId::RankList>
{
    KV_CLASS(NameValueListEvent, GameCore::GameEvent)
public:
    struct NameValueItem
    {
        std::u16string Name;
        int64_t Value = 0;
        int32_t Index = 0;
        bool operator==(const NameValueItem&) const = default;
    };
    bool Ok = false;
    std::vector<NameValueItem> Items;
    void Dispose() override { std::vector<NameValueItem>().swap(Items); }

protected:
    std::string DescribeFields() override;
};

// 0x80000037 CutRoomFound: the message, the room's id and the room put into the room list.
class CutRoomFoundEvent final : public GameCore::KeyedEvent<EventId, EventId::RoomListChanged>
{
    KV_CLASS(CutRoomFoundEvent, GameCore::GameEvent)
public:
    sr::Ref<sr::String> Message;
    int32_t RoomId = 0;
    sr::Ref<GameCore::IRoomInfo> Room;
    void Dispose() override
    {
        Message = nullptr;
        Room = nullptr;
    }

protected:
    std::string DescribeFields() override;
};

// Posts the event when the bus exists (it does not while the application quits).
void PostIfDispatcherExists(sr::Ref<GameCore::GameEvent> event);
template<class E>
void PostConnectionEvent(bool value, int32_t kind)
{
    sr::Ref<E> event = sr::New<E>();
    event->Success = value;
    event->Kind = static_cast<ClientKind>(kind);
    PostIfDispatcherExists(event);
}
// A result event (success and its text), posted when the bus exists.
template<class E>
void PostResult(bool ok, const std::u16string& text)
{
    PostIfDispatcherExists(sr::New<E>(ok, sr::String::New(text)));
}
template<class E>
void PostValues(std::vector<int64_t> values, sr::Ref<sr::String> text = nullptr, bool flag = false)
{
    sr::Ref<E> event = sr::New<E>();
    event->Values = std::move(values);
    event->Text = std::move(text);
    event->Flag = flag;
    PostIfDispatcherExists(event);
}
} // namespace GameHall
