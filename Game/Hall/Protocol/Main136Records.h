#pragma once
// The records of the hall's main 136 about the player's own account state: the request tied to a
// game kind and its reply, the short note and its reply, the two number lists, the two server
// messages with the panels' amount request on their ids, and the list reply. Packed, little-endian, laid out as `ProtocolRecords.h` describes.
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

// 136/6 and 136/7 from the hall's panels: the amount the player typed.
struct MSG_GP_C_AMOUNT_REQ
{
    int32_t UserId;
    int64_t Amount;
};

// 136/8, the list reply (the request is a `MSG_GP_C_USER_REQ`).
struct MSG_GP_S_LIST_RES
{
    static constexpr int32_t kNameCount = 4;
    static constexpr int32_t kNameLength = 50;
    uint32_t First;
    int8_t Text[20];
    int8_t Names[kNameCount][kNameLength];
    int32_t Numbers[4];
    // A Windows file time: 100-nanosecond units since 1601-01-01, UTC.
    int64_t FileTime;
};
#pragma pack(pop)

static_assert(sizeof(MSG_GP_C_KIND_REQ) == 23 && offsetof(MSG_GP_C_KIND_REQ, KindName) == 8);
static_assert(sizeof(MSG_GP_S_KIND_RES) == 48 && offsetof(MSG_GP_S_KIND_RES, Text) == 16 &&
              offsetof(MSG_GP_S_KIND_RES, Amount) == 40 && offsetof(MSG_GP_S_KIND_RES, Third) == 44);
static_assert(sizeof(MSG_GP_C_NOTE_REQ) == 28 && offsetof(MSG_GP_C_NOTE_REQ, Text) == 8);
static_assert(sizeof(MSG_GP_S_NOTE_RES) == 16 && sizeof(MSG_GP_C_USER_REQ) == 4);
static_assert(sizeof(MSG_GP_S_NUMBER_LISTS_RES) == 44 && offsetof(MSG_GP_S_NUMBER_LISTS_RES, Second) == 24);
static_assert(sizeof(MSG_GP_S_PUSH_SIX) == 16 && sizeof(MSG_GP_S_PUSH_SEVEN) == 20);
static_assert(sizeof(MSG_GP_C_AMOUNT_REQ) == 12 && offsetof(MSG_GP_C_AMOUNT_REQ, Amount) == 4);
static_assert(sizeof(MSG_GP_S_LIST_RES) == 248 && offsetof(MSG_GP_S_LIST_RES, Names) == 24 &&
              offsetof(MSG_GP_S_LIST_RES, Numbers) == 224 && offsetof(MSG_GP_S_LIST_RES, FileTime) == 240);
} // namespace GameHall
