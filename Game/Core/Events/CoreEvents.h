#pragma once
// The core events that the game core posts and listens to, each class with its own key. Fields
// are public and set by the producer; listeners cast the event to the class of its key.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "Game/Core/Events/GameEvent.h"
#include "Game/Hall/Services/HallRules.h"

namespace GameCore
{
// A core event without fields.
#define GAME_FIELDLESS_EVENT(Name_, Key_)                                                                         \
    class Name_ final : public KeyedEvent<EventId, EventId::Key_>                                                 \
    {                                                                                                             \
        KV_CLASS(Name_, GameEvent)                                                                                \
    };
// A core outcome event: `Success` and `Message` of `ResultEventBase`, its own key.
#define GAME_RESULT_EVENT(Name_, Key_)                                                                            \
    class Name_ final : public ResultEvent<EventId::Key_>                                                         \
    {                                                                                                             \
        KV_CLASS(Name_, ResultEventBase)                                                                          \
    public:                                                                                                       \
        using ResultEvent::ResultEvent;                                                                           \
    };

GAME_FIELDLESS_EVENT(LeaveGameEvent, LeaveGame)
GAME_FIELDLESS_EVENT(GameStartedEvent, GameStarted)
GAME_FIELDLESS_EVENT(GameEndedEvent, GameEnded)
GAME_FIELDLESS_EVENT(GameListReadyEvent, GameListReady)
GAME_FIELDLESS_EVENT(RoomListReadyEvent, RoomListReady)
GAME_FIELDLESS_EVENT(RoomNoticeAEvent, RoomNoticeA)
GAME_FIELDLESS_EVENT(RoomNoticeBEvent, RoomNoticeB)
GAME_FIELDLESS_EVENT(RoomNoticeCEvent, RoomNoticeC)

GAME_RESULT_EVENT(ServerAddressEvent, ServerAddressChanged)
GAME_RESULT_EVENT(HallStatusResultEvent, HallStatusResult)
GAME_RESULT_EVENT(RoomUserUpdatedEvent, RoomUserUpdated)
GAME_RESULT_EVENT(RoomMessageEvent, RoomMessage)
GAME_RESULT_EVENT(FeatureResultAEvent, FeatureResultA)
GAME_RESULT_EVENT(FeatureResultBEvent, FeatureResultB)
GAME_RESULT_EVENT(FeatureResultCEvent, FeatureResultC)
GAME_RESULT_EVENT(FeatureResultDEvent, FeatureResultD)
GAME_RESULT_EVENT(HallResultEvent, HallResult)
GAME_RESULT_EVENT(VersionCheckedEvent, VersionChecked)
// 0x80000019: the outcome of a hall request, success or the reason it failed.
GAME_RESULT_EVENT(HallStatusMessageEvent, HallStatusMessage)

// 0x80000000 and 0x80000001: a network client's connection closed, or a connection attempt
// ended; `Success` is the flag reported with it, `Kind` the client.
template<EventId Key>
class ConnectionEvent : public KeyedEvent<EventId, Key>
{
public:
    bool Success = false;
    GameHall::ClientKind Kind = GameHall::ClientKind::Entry;

protected:
    std::string DescribeFields() override
    {
        return std::string(Success ? "True" : "False") + " " + EnumName(Kind);
    }
};
class ConnectionClosedEvent final : public ConnectionEvent<EventId::ConnectionClosed>
{
    KV_CLASS(ConnectionClosedEvent, GameEvent)
};
class ConnectionResultEvent final : public ConnectionEvent<EventId::ConnectionResult>
{
    KV_CLASS(ConnectionResultEvent, GameEvent)
};

// The bytes of a record as hexadecimal digits, two a byte.
std::string HexText(std::span<const uint8_t> bytes);

// An event carrying a reply record of `Size` bytes copied whole.
template<EventId Key, size_t Size>
class RecordEvent : public KeyedEvent<EventId, Key>
{
public:
    static constexpr size_t kRecordSize = Size;
    std::array<uint8_t, Size> Record{};

protected:
    std::string DescribeFields() override { return HexText(Record); }
};

// 0x8000000E: the hall reply's 28-byte record.
class FirstNoticeEvent final : public RecordEvent<EventId::FirstNotice, 28>
{
    KV_CLASS(FirstNoticeEvent, GameEvent)
};

// 0x8000000F and 0x80000010: a number, a one-byte flag (1 is on) and a 64-bit value.
template<EventId Key>
class FlagNoticeEvent : public KeyedEvent<EventId, Key>
{
public:
    int32_t Number = 0;
    uint8_t Flag = 0;
    int64_t Value = 0;

protected:
    std::string DescribeFields() override
    {
        return SpacedNumbers(Number, Flag, Value);
    }
};
class SecondNoticeEvent final : public FlagNoticeEvent<EventId::SecondNotice>
{
    KV_CLASS(SecondNoticeEvent, GameEvent)
};
class ThirdNoticeEvent final : public FlagNoticeEvent<EventId::ThirdNotice>
{
    KV_CLASS(ThirdNoticeEvent, GameEvent)
};

// 0x8000001E and 0x80000021: a user sat down or stood up (user id, table, chair, the notice's
// fourth value).
template<EventId Key>
class SeatEvent : public KeyedEvent<EventId, Key>
{
public:
    int32_t UserId = 0;
    int32_t TableId = 0;
    int32_t Chair = 0;
    int32_t Extra = 0;

    void Set(int32_t userId, int32_t tableId, int32_t chair, int32_t extra)
    {
        UserId = userId;
        TableId = tableId;
        Chair = chair;
        Extra = extra;
    }

protected:
    std::string DescribeFields() override
    {
        return SpacedNumbers(UserId, TableId, Chair, Extra);
    }
};
class UserSatEvent final : public SeatEvent<EventId::UserSat>
{
    KV_CLASS(UserSatEvent, GameEvent)
};
class UserStoodEvent final : public SeatEvent<EventId::UserStood>
{
    KV_CLASS(UserStoodEvent, GameEvent)
};

// 0x80000020: `GameBase::PostTableEvent`'s three values.
class TableNoticeEvent final : public KeyedEvent<EventId, EventId::TableNotice>
{
    KV_CLASS(TableNoticeEvent, GameEvent)
public:
    int32_t First = 0;
    int32_t Second = 0;
    bool Flag = false;

protected:
    std::string DescribeFields() override;
};

// 0x80000023: a user's chair at the game's table (the given user id, the table, the chair).
class UserChairEvent final : public KeyedEvent<EventId, EventId::UserChair>
{
    KV_CLASS(UserChairEvent, GameEvent)
public:
    int32_t UserId = 0;
    int32_t TableId = 0;
    int32_t Chair = 0;

protected:
    std::string DescribeFields() override;
};

// 0x80000044: the rounds played at a private table.
class PlayedRoundsEvent final : public KeyedEvent<EventId, EventId::PlayedRounds>
{
    KV_CLASS(PlayedRoundsEvent, GameEvent)
public:
    int32_t Count = 0;

protected:
    std::string DescribeFields() override { return std::to_string(Count); }
};

// 0x80000012: a hall reply's result byte (1 is success) and the user id it names.
class HallByteNumberEvent final : public KeyedEvent<EventId, EventId::HallByteNumber>
{
    KV_CLASS(HallByteNumberEvent, GameEvent)
public:
    uint8_t Result = 0;
    uint32_t UserId = 0;

protected:
    std::string DescribeFields() override { return std::to_string(Result) + " " + std::to_string(UserId); }
};

// 0x80000013: a hall reply's result byte (1 is success).
class HallByteEvent final : public KeyedEvent<EventId, EventId::HallByte>
{
    KV_CLASS(HallByteEvent, GameEvent)
public:
    uint8_t Result = 0;

protected:
    std::string DescribeFields() override { return std::to_string(Result); }
};

// 0x8000001A: the outcome of a hall request that changes the user's data, with the reply's
// sender id, colour code, sender name and text (a fixed message and nothing else on failure).
class UserDataChangedEvent final : public ResultEvent<EventId::UserDataChanged>
{
    KV_CLASS(UserDataChangedEvent, ResultEventBase)
public:
    using ResultEvent::ResultEvent;
    int32_t SenderId = 0;
    uint32_t Colour = 0;
    sr::Ref<sr::String> SenderName;
    sr::Ref<sr::String> Text;
    std::string Describe() override;
    void Dispose() override;
};

// 0x80000025: the scene loader's request to load the named scene; `Target` stays none.
class SceneRequestEvent final : public KeyedEvent<EventId, EventId::SceneRequest>
{
    KV_CLASS(SceneRequestEvent, GameEvent)
public:
    sr::Ref<sr::Object> Target;
    sr::Ref<sr::String> SceneName;
    void Dispose() override
    {
        Target = nullptr;
        SceneName = nullptr;
    }

protected:
    std::string DescribeFields() override;
};

// 0x80000033: the outcome of a hall look-up: found, the text found and its number.
class HallResultValueEvent final : public ResultEvent<EventId::HallResultValue>
{
    KV_CLASS(HallResultValueEvent, ResultEventBase)
public:
    using ResultEvent::ResultEvent;
    int32_t Number = 0;
    std::string Describe() override { return ResultEvent::Describe() + " " + std::to_string(Number); }
};
} // namespace GameCore
