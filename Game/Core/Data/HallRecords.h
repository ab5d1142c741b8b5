/*
 * Lays out the hall server's records field by field in wire order and checks the layout at compile
 * time. One-byte packing leaves no gaps, so an offset is the sum of the sizes before it, and the
 * number in an `unread` name is that field's byte offset. UserRecord is also the tail of
 * UserTableRecord, so a change to it moves the size of both. Packing puts wide fields at odd
 * offsets, such as `extra3` at 183: copy such a field by value rather than keep a pointer or
 * reference to it.
 */
#pragma once
// The fixed-layout records of the hall's server behind the 20-byte message header: packed,
// little-endian, texts as zero-filled code page 936 byte arrays read up to their first zero byte.
// Their memory is their wire image, so `MessageSerializer` converts them both ways; fields no part
// of the game reads are carried under `unread` names.
#include <cstddef>
#include <cstdint>

namespace GameCore
{
#pragma pack(push, 1)
// The 61-byte name ends at 8 + 4 + 61 = 73, where the last int32 follows at once. With usual
// alignment it would move to 76 and the record would grow from 77 to 80 bytes.
struct GameKindRecord
{
    int64_t unread0;
    int32_t kindId;
    int8_t kindName[61];
    int32_t unread73;
};

struct GameEntryRecord
{
    int64_t unread0;
    int32_t kindId;
    int32_t gameId;
    int8_t gameName[61];
    int8_t secondText[61];
    int32_t extra;
    uint32_t version; // major in the high 16 bits, minor in the low 16 bits
};

// The tests take a room's capacity as `chairCount` times `tableCount`: 8 chairs at 50 tables give
// 400.
struct RoomRecord
{
    int64_t unread0;
    int32_t number1;
    int32_t number2;
    int32_t gameId;
    int32_t roomId;
    int32_t number5;
    int32_t number7;
    int32_t chairCount;
    int32_t tableCount;
    int32_t number11;
    int8_t text1[25];
    int8_t text2[61];
    int32_t number6;
    int32_t unread134[2];
    int32_t ruleFlags;
    uint8_t unread146;
    uint8_t privateFlag; // 1: a private room
    int32_t number13;
    int32_t number14;
    int32_t number15;
    int32_t number8;
    int64_t unread164;
    int64_t unread172;
    int32_t unread180;
    int64_t unread184;
    int64_t unread192;
    int32_t unread200;
    int8_t unread204[31];
    uint8_t unread235;
    int32_t number16;
};

// The two texts of the account details that stand apart from the others are `detailText1` before
// the credential and `detailText3` after the balances; the second is the credential itself, so
// there is no `detailText2`.
struct LoginReplyRecord
{
    int32_t userId;
    int32_t unread4[7];
    int32_t faceId;
    uint8_t portraitFlag;
    int8_t accountName[61];
    int8_t detailText1[128];
    int8_t credential[50]; // also the account details' second text
    int8_t nickName[32];
    int64_t balance;
    int64_t secondBalance;
    int32_t number16;
    int32_t number9;
    int32_t number5;
    int8_t detailText3[128];
    int8_t detailText4[20];
    int8_t detailText5[36];
    int8_t detailText6[50];
    int8_t detailText7[20];
    int8_t detailText8[50];
    int8_t detailText9[50];
    int8_t detailText10[50];
    int8_t detailText11[10];
    int8_t detailText12[50];
    int8_t detailText13[128];
    int8_t detailText14[20];
    int8_t detailText15[128];
    int8_t detailText16[20];
    int8_t detailText17[50];
    int8_t portraitUrl[256];
    int32_t unread1402;
    int32_t number6;
    int32_t unread1410[2];
    uint8_t unread1418;
    int32_t detailNumber1;
    int32_t detailNumber2;
    int32_t detailNumber3;
    int32_t loginValue;
};

// The same bytes must decode alike alone and inside UserTableRecord, so any change here has to fit
// both messages.
struct UserRecord
{
    int32_t userId;
    int32_t amount3; // widened with its sign
    int32_t extra1;
    int32_t extra2;
    int64_t balance;
    int64_t secondBalance;
    int32_t number16;
    int32_t number1;
    int32_t number2;
    int32_t number3;
    int32_t number4;
    int8_t accountName[61];
    int8_t unread113[61];
    int32_t faceId;
    uint8_t tableId;
    uint8_t chairId;
    uint8_t status;
    uint8_t extra4;
    uint8_t unread182;
    int32_t extra3;
    uint8_t portraitFlag;
    // All 61 bytes can be text with no zero among them, so a reader must stop at the field's end
    // or it runs into `unread249`.
    int8_t nickName[61];
    int32_t unread249;
    int32_t number5;
    int32_t unread257[3];
    int32_t stateValue;
    int32_t unread273;
    // Five texts of 61 bytes are 305 bytes, which leads from 277 to 582.
    int8_t unread277[5][61];
    uint8_t unread582;
    int8_t unread583[128];
    int32_t unread711[4];
    int32_t number11;
    int64_t amount4;
    int32_t number15;
    int32_t unread743[2];
    int32_t number12;
    int32_t unread755;
    int32_t number13;
    int32_t number14;
    int64_t amount5;
    int8_t portraitUrl[256];
};

// The part before the user is 16 + 180 * 4 + 16 + 8 + 8 = 768 bytes, and 768 + 1031 gives the
// whole 1799.
struct UserTableRecord
{
    int32_t unread0[4];
    int32_t numbers[180];
    int32_t unread736[4];
    int64_t unread752;
    int64_t unread760;
    UserRecord user;
};

// The two 8-byte records: a pair of int32, and one 8-byte value.
struct Int32PairRecord
{
    int32_t first;
    int32_t second;
};
struct Int64Record
{
    int64_t value;
};
#pragma pack(pop)

// These checks stop the build when a field is added, removed or resized without its neighbours
// making up for it. Swapping two fields of equal size passes unless one of them is named in a
// check.
static_assert(sizeof(GameKindRecord) == 77 && offsetof(GameKindRecord, unread73) == 73);
static_assert(sizeof(GameEntryRecord) == 146 && offsetof(GameEntryRecord, extra) == 138 &&
              offsetof(GameEntryRecord, version) == 142);
static_assert(sizeof(RoomRecord) == 240 && offsetof(RoomRecord, text1) == 44 && offsetof(RoomRecord, number6) == 130 &&
              offsetof(RoomRecord, ruleFlags) == 142 && offsetof(RoomRecord, privateFlag) == 147 &&
              offsetof(RoomRecord, number8) == 160 && offsetof(RoomRecord, unread204) == 204 &&
              offsetof(RoomRecord, number16) == 236);
static_assert(sizeof(LoginReplyRecord) == 1435 && offsetof(LoginReplyRecord, detailText1) == 98 &&
              offsetof(LoginReplyRecord, nickName) == 276 && offsetof(LoginReplyRecord, detailText3) == 336 &&
              offsetof(LoginReplyRecord, detailText17) == 1096 && offsetof(LoginReplyRecord, portraitUrl) == 1146 &&
              offsetof(LoginReplyRecord, number6) == 1406 && offsetof(LoginReplyRecord, detailNumber1) == 1419 &&
              offsetof(LoginReplyRecord, loginValue) == 1431);
static_assert(sizeof(UserRecord) == 1031 && offsetof(UserRecord, faceId) == 174 && offsetof(UserRecord, status) == 180 &&
              offsetof(UserRecord, extra3) == 183 && offsetof(UserRecord, nickName) == 188 &&
              offsetof(UserRecord, number5) == 253 && offsetof(UserRecord, stateValue) == 269 &&
              offsetof(UserRecord, number11) == 727 && offsetof(UserRecord, number12) == 751 &&
              offsetof(UserRecord, amount5) == 767 && offsetof(UserRecord, portraitUrl) == 775);
static_assert(sizeof(UserTableRecord) == 1799 && offsetof(UserTableRecord, user) == 768);
// Both records have 8 bytes, so the size alone cannot tell which of them a message holds.
static_assert(sizeof(Int32PairRecord) == 8 && sizeof(Int64Record) == 8);
} // namespace GameCore
