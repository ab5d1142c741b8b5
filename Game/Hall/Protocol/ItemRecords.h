#pragma once
// The records of the hall's items and broadcasts (main 140 on the hall, 160/8 on the room).
// Packed, little-endian, laid out as `ProtocolRecords.h` describes.
#include <cstddef>
#include <cstdint>

namespace GameHall
{
#pragma pack(push, 1)
// 140/1.
struct MSG_GP_C_USER_ID_REQ
{
    int32_t UserId;
};

// The replies of 140/1, 140/3 and 140/11: one item.
struct MSG_GP_ITEM
{
    int32_t Kept0;
    int32_t ItemId;
    int32_t Count;
    int8_t Name[50];
    uint8_t Kept62[8];
    int32_t State; // replaced by every update
    int32_t Price;
    int32_t SecondPrice;
};

// 140/3 (buy: the total, the count, 0) and 140/11 (use: 0, 1, 1).
struct MSG_GP_C_ITEM_REQ
{
    int32_t UserId;
    int32_t ItemId;
    int32_t Total;
    int32_t Count;
    uint8_t Use;
};

// 140/7 on the hall and 160/8 on the room, both ways.
struct MSG_GP_BROADCAST
{
    static constexpr int32_t kHallItem = 5;
    static constexpr int32_t kRoomItem = 4;
    int32_t ItemId;
    int32_t SenderId;
    int32_t Colour;
    int16_t Length; // of the text's code page 936 bytes
    int8_t SenderName[32];
    int8_t Text[256];
};
#pragma pack(pop)

static_assert(sizeof(MSG_GP_C_USER_ID_REQ) == 4);
static_assert(sizeof(MSG_GP_ITEM) == 82 && offsetof(MSG_GP_ITEM, Name) == 12 && offsetof(MSG_GP_ITEM, State) == 70 &&
              offsetof(MSG_GP_ITEM, SecondPrice) == 78);
static_assert(sizeof(MSG_GP_C_ITEM_REQ) == 17 && offsetof(MSG_GP_C_ITEM_REQ, Use) == 16);
static_assert(sizeof(MSG_GP_BROADCAST) == 302 && offsetof(MSG_GP_BROADCAST, Length) == 12 &&
              offsetof(MSG_GP_BROADCAST, SenderName) == 14 && offsetof(MSG_GP_BROADCAST, Text) == 46);
} // namespace GameHall
