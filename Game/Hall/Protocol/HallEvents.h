#pragma once
// The hall protocol's events beside the core's (connection, entry result, list completion, seats,
// table states and sit failures are the core's classes): each class has its own key and public
// fields in the order the protocol gives them.
#include <cstdint>
#include <vector>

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

// An event of numbers, an optional text and a flag, for the room's small notices: the protocol
// names what each position holds (see the producers).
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
// 0x80000027 TableNoticeB: Values {n + 1}, Text.
HALL_ROOM_VALUES_EVENT(TableNoticeBEvent, RoomUserNotice)
// 0x8000002A TableNoticeD: Flag: result is 1, Values {value}.
HALL_ROOM_VALUES_EVENT(TableNoticeDEvent, RoomFlagValue)
// 0x8000002B TableNoticeE: Values {user id, value E}.
HALL_ROOM_VALUES_EVENT(TableNoticeEEvent, RoomUserValues)
// 0x8000003C RoomNoticeValue: Values {value}.
HALL_ROOM_VALUES_EVENT(RoomNoticeValueEvent, LandlordValue)
// 0x8000003D RoomNoticeText: Values {first, second}, Text.
HALL_ROOM_VALUES_EVENT(RoomNoticeTextEvent, LandlordText)
// 0x8000003E RoomNoticeState: Values {value}, Flag.
HALL_ROOM_VALUES_EVENT(RoomNoticeStateEvent, LandlordFlag)
// 0x8000003F RoomNoticePair: Flag, Values {first, second}.
HALL_ROOM_VALUES_EVENT(RoomNoticePairEvent, LandlordTriple)
#undef HALL_ROOM_VALUES_EVENT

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
