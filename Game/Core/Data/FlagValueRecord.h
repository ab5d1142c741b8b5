#pragma once
// The landlord game's short reply: a one-byte flag and an unaligned 32-bit value, 5 bytes whose
// memory is their wire image, and the event its message switch posts with the record whole. The
// landlord game keys its events with an enumeration of its own.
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
    FlagValue = 9,
    SecondFlagValue = 10,
    ThirdFlagValue = 11,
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
