#pragma once
// The landlord game's short reply: a one-byte flag and an unaligned 32-bit value, 5 bytes whose
// memory is their wire image, and the event its message switch posts with the record whole. The
// landlord game keys its events with an enumeration of its own, one key per message it posts
// (2 and 33 are kept free: nothing posts them).
#include <cstdint>

#include "Game/Core/Events/GameEvent.h"

namespace GameCore
{
#pragma pack(push, 1)
struct FlagValueRecord
{
    uint8_t Flag = 0;
    int32_t Value = 0;
};
#pragma pack(pop)
static_assert(sizeof(FlagValueRecord) == 5);

enum class LandlordEventId : int32_t
{
    HandStart = 1,
    Reserved2 = 2,
    Deal = 3,
    AllHands = 4,
    CallTurn = 5,
    CallAnswer = 6,
    CallEnd = 7,
    BottomCards = 8,
    FlagValue = 9,
    SecondFlagValue = 10,
    ThirdFlagValue = 11,
    HandShown = 12,
    SecondHandShown = 13,
    ThirdHandShown = 14,
    Lead = 15,
    TurnPassed = 16,
    Played = 17,
    ShowHands = 18,
    RoomOption = 19,
    NewLead = 20,
    Doubled = 21,
    HandResult = 22,
    SecondHandResult = 23,
    ThirdHandResult = 24,
    Notice = 25,
    SecondNotice = 26,
    ThirdNotice = 27,
    AutoPlay = 28,
    IdleScene = 29,
    CallingScene = 30,
    PlayingScene = 31,
    RulesScene = 32,
    Reserved33 = 33,
    RoomSummary = 34,
};
KV_ENUM_DECL(LandlordEventId);

// Its log text is the key's name alone; releasing it does nothing.
class FlagValueEvent final : public KeyedEvent<LandlordEventId, LandlordEventId::FlagValue>
{
    KV_CLASS(FlagValueEvent, GameEvent)
public:
    FlagValueEvent() = default;
    explicit FlagValueEvent(const FlagValueRecord& record) : Record(record) {}
    FlagValueRecord Record;
};
} // namespace GameCore
