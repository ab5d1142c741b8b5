#pragma once
// The records of the hall's main 136 about the player's own account state: the request tied to a
// game kind and its reply, the short note and its reply, the two number lists and the two server
// messages. Packed, little-endian, laid out as `ProtocolRecords.h` describes.
#include <cstddef>
#include <cstdint>

namespace GameHall
{
#pragma pack(push, 1)
// 136/0.
struct MSG_GP_C_KIND_REQ
{
    int32_t UserId;
    int32_t Value;
    int8_t KindName[15];
};

// 136/1: result kinds 1 and 6 carry data; 1 also charges the amount.
struct MSG_GP_S_KIND_RES
{
    int32_t unread0;
    int32_t ResultKind;
    int32_t First;
    int32_t Second;
    int8_t Text[20];
    int32_t unread36;
    uint32_t Amount;
    int32_t Third;
};

// 136/2: the length is that of the text's code page 936 bytes.
struct MSG_GP_C_NOTE_REQ
{
    int32_t UserId;
    int32_t Length;
    int8_t Text[20];
};

// 136/3.
struct MSG_GP_S_NOTE_RES
{
    int32_t unread0;
    int32_t Code;
    int32_t First;
    int32_t Second;
};

// 136/4.
struct MSG_GP_C_USER_REQ
{
    int32_t UserId;
};

// 136/5.
struct MSG_GP_S_NUMBER_LISTS_RES
{
    static constexpr int32_t kLength = 5;
    int32_t UserId;
    int32_t First[kLength];
    int32_t Second[kLength];
};

// 136/6: the first value is a status (1: the others are valid).
struct MSG_GP_S_PUSH_SIX
{
    int32_t Values[4];
};

// 136/7.
struct MSG_GP_S_PUSH_SEVEN
{
    int32_t Values[5];
};
#pragma pack(pop)

static_assert(sizeof(MSG_GP_C_KIND_REQ) == 23 && offsetof(MSG_GP_C_KIND_REQ, KindName) == 8);
static_assert(sizeof(MSG_GP_S_KIND_RES) == 48 && offsetof(MSG_GP_S_KIND_RES, Text) == 16 &&
              offsetof(MSG_GP_S_KIND_RES, Amount) == 40 && offsetof(MSG_GP_S_KIND_RES, Third) == 44);
static_assert(sizeof(MSG_GP_C_NOTE_REQ) == 28 && offsetof(MSG_GP_C_NOTE_REQ, Text) == 8);
static_assert(sizeof(MSG_GP_S_NOTE_RES) == 16 && sizeof(MSG_GP_C_USER_REQ) == 4);
static_assert(sizeof(MSG_GP_S_NUMBER_LISTS_RES) == 44 && offsetof(MSG_GP_S_NUMBER_LISTS_RES, Second) == 24);
static_assert(sizeof(MSG_GP_S_PUSH_SIX) == 16 && sizeof(MSG_GP_S_PUSH_SEVEN) == 20);
} // namespace GameHall
