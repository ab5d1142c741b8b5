#pragma once
// The records of the hall's small notices and queries (hall number, the two 134 queries, the
// twenty named values, the timers) and of the room queries (a room's time and details, the room
// a cut connection left): packed, little-endian, laid out as `ProtocolRecords.h` describes.
#include <cstddef>
#include <cstdint>

#include "Game/Hall/Protocol/HallWire.h"
#include "Game/Hall/Protocol/ProtocolRecords.h"

namespace GameHall
{
#pragma pack(push, 1)
// 119/1: a number the client only logs.
struct MSG_GP_S_HALL_NUMBER
{
    int32_t Number;
};

// 134/1.
struct MSG_GP_S_QUERY_ONE_RES
{
    int32_t unread0;
    uint8_t Flag; // 1 means yes
    int32_t Value;
    uint8_t Second;
};

// 134/2.
struct MSG_GP_S_QUERY_TWO_RES
{
    int32_t unread0;
    uint8_t First;
    int32_t Second;
};

// 133/0 request: how many named values are wanted.
struct MSG_GP_C_NAME_VALUE_LIST_REQ
{
    int32_t Count;
    int32_t Zero;
};

struct MSG_GP_NAME_VALUE
{
    int8_t Name[64];
    int64_t Value;
};

// 133/0 reply.
struct MSG_GP_S_NAME_VALUE_LIST_RES
{
    static constexpr int32_t kCount = 20;
    MSG_GP_NAME_VALUE Entries[kCount];
};

// 135/1: the client reads the second and third value.
struct MSG_GP_S_TIMER_RES
{
    int32_t unread0;
    int32_t Second;
    int32_t Third;
};

// 135/2: the client reads the second, third and fourth value.
struct MSG_GP_S_TIMER_EX_RES
{
    int32_t unread0;
    int32_t Second;
    int32_t Third;
    int32_t Fourth;
};

// 52/1 and 51/0 request.
struct MSG_GP_C_ROOM_QUERY_REQ
{
    int32_t UserId;
    int32_t RoomId;
    int32_t Value160;
    int32_t Value28;
};

// 52/1 reply.
struct MSG_GP_S_ROOM_TIME_RES
{
    int32_t First;
    int32_t Second;
    int64_t Seconds; // since 1970-01-01
};

// 51/0 reply.
struct MSG_GP_S_ROOM_DETAIL_RES
{
    int32_t Values[8];
    int32_t FirstArray[3];
    int32_t SecondArray[3];
};

// 139/0 request.
struct MSG_GP_C_CUT_ROOM_REQ
{
    int32_t UserId;
    int32_t RoomId;
};

// 139/0 reply; the text's length is agreed with the hall server.
struct MSG_GP_S_GET_CUTNETROOMINFO_RES
{
    uint8_t Found; // 1 when the room was found
    int8_t Message[HallWire::kCutRoomTextLength];
    MSG_GP_S_ROOM_INFO tCutNetRoomInfo;
};
#pragma pack(pop)

static_assert(sizeof(MSG_GP_S_HALL_NUMBER) == 4);
static_assert(sizeof(MSG_GP_S_QUERY_ONE_RES) == 10 && offsetof(MSG_GP_S_QUERY_ONE_RES, Value) == 5 &&
              offsetof(MSG_GP_S_QUERY_ONE_RES, Second) == 9);
static_assert(sizeof(MSG_GP_S_QUERY_TWO_RES) == 9 && offsetof(MSG_GP_S_QUERY_TWO_RES, Second) == 5);
static_assert(sizeof(MSG_GP_C_NAME_VALUE_LIST_REQ) == 8);
static_assert(sizeof(MSG_GP_NAME_VALUE) == 72 && offsetof(MSG_GP_NAME_VALUE, Value) == 64);
static_assert(sizeof(MSG_GP_S_NAME_VALUE_LIST_RES) == 1440);
static_assert(sizeof(MSG_GP_S_TIMER_RES) == 12 && sizeof(MSG_GP_S_TIMER_EX_RES) == 16);
static_assert(sizeof(MSG_GP_C_ROOM_QUERY_REQ) == 16 && sizeof(MSG_GP_S_ROOM_TIME_RES) == 16 &&
              offsetof(MSG_GP_S_ROOM_TIME_RES, Seconds) == 8);
static_assert(sizeof(MSG_GP_S_ROOM_DETAIL_RES) == 56 && offsetof(MSG_GP_S_ROOM_DETAIL_RES, FirstArray) == 32 &&
              offsetof(MSG_GP_S_ROOM_DETAIL_RES, SecondArray) == 44);
static_assert(sizeof(MSG_GP_C_CUT_ROOM_REQ) == 8);
static_assert(sizeof(MSG_GP_S_GET_CUTNETROOMINFO_RES) == 1 + HallWire::kCutRoomTextLength + 240 &&
              offsetof(MSG_GP_S_GET_CUTNETROOMINFO_RES, tCutNetRoomInfo) == 1 + HallWire::kCutRoomTextLength);
} // namespace GameHall
