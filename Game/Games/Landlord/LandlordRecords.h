#pragma once
// The landlord table's wire records: packed structures whose memory is their wire image, pinned by
// `static_assert`ed offsets. Each record is named by the sub id that carries it; the names the
// table's code uses are aliases. Card arrays hold card bytes (`CardLogic`), zero meaning no card.
#include <cstddef>
#include <cstdint>

#include "Game/Core/Data/FlagValueRecord.h"

namespace Landlord
{
inline constexpr size_t kMaxCards = 45;
inline constexpr size_t kChairs = 3;

#pragma pack(push, 1)
// The multiplier terms, nested in the result and in two of the scenes.
struct LandlordInnerRecord
{
    int32_t Base;
    int32_t Score;
    int32_t Exponent;
    int32_t Factor;
    int32_t Percent;
    uint8_t ShownFlags[3];
    uint8_t DoublingCounts[3];
    uint8_t ShowOnPlayFlags[3];
};

// 51, a deal starts.
struct LandlordRecord51
{
    uint8_t First;
    uint8_t Second;
    uint8_t ChairChoices[3];
    int32_t Value;
};

// 55, the deal: chair c's cards start at c times its count.
struct LandlordRecord55
{
    uint8_t ChairCounts[3];
    uint8_t Cards[108];
};

// 56, every hand: chair c's cards start at entry c x 45.
struct LandlordRecord56
{
    uint8_t First;
    uint8_t Bytes[12];
    uint8_t Counts[3];
    uint8_t Cards[135];
};

// 61, 62 and 65, and the 61 request.
struct LandlordRecord61
{
    uint8_t Chair;
    uint8_t Kind;
    int32_t Value;
};

// 67, the landlord and the bottom cards.
struct LandlordRecord67
{
    uint8_t LandlordChair;
    uint8_t BottomCount;
    uint8_t BottomCards[12];
    int32_t Value;
    uint8_t Score;
};

// 68, 69 and 71, and the 68 request: the core's record (chair, value).
using LandlordRecord68 = GameCore::FlagValueRecord;

// 72, 73 and 75, and the 72 request (no cards, the choice in `Shown`).
struct LandlordRecord72
{
    uint8_t Chair;
    uint8_t Cards[54];
    uint8_t Count;
    int32_t Shown;
    int32_t Value;
};

// 76, a chair leads.
struct LandlordRecord76
{
    uint8_t Chair;
};

// 77 and 78, a played hand.
struct LandlordRecord77
{
    int32_t NextChair;
    uint8_t Count;
    uint8_t Chair;
    uint8_t Cards[kMaxCards];
};

// 79: the second byte 1 shows every hand.
struct LandlordRecord79
{
    uint8_t First;
    uint8_t ShowAll;
};

struct LandlordRecord82
{
    uint8_t First;
    uint8_t Second;
};

struct LandlordRecord83
{
    uint8_t First;
    uint8_t Second;
    int32_t Value;
};

// 84, 85 and 86, the hand's result.
struct LandlordRecord84
{
    uint8_t First;
    uint8_t Second;
    uint8_t Bytes[3];
    uint8_t Cards[135];
    LandlordInnerRecord Multiplier;
    int64_t ChairResults[3];
    int64_t Values[8];
};

// 87, 88 and 90.
struct LandlordRecord87
{
    int32_t Head[4];
    int64_t Values[8];
    int64_t ChairValues[3];
};

// 91 both ways: a chair's auto play (1 on).
struct LandlordRecord91
{
    uint8_t Chair;
    uint8_t On;
};

// 98 is a run of these, one per player in chair order: the room summary.
struct LandlordRecord98
{
    uint8_t Flag;
    int32_t Values[4];
    int64_t Total;
};

// The 1 request: 1, the caller's value, the own chair, 0.
struct LandlordRequest1
{
    uint8_t One;
    uint8_t Value;
    uint8_t Chair;
    uint8_t Zero;
};

// The 77 request: the whole card array always travels; count 0 is a pass.
struct LandlordRequest77
{
    int32_t Count;
    uint8_t Cards[kMaxCards];
};

// Main id 150, sub id 4.
struct RoomTalkRecord
{
    int32_t First;
    uint16_t Kind;
    int32_t Values[3];
    uint8_t Text[501];
};

// The scene under game status 0 or 1.
struct TableSceneRecord0
{
    uint8_t Head[2];
    uint8_t ChairRules[3];
    uint8_t ReadySeconds;
    uint8_t RuleA;
    uint8_t Byte7;
    uint8_t CallSeconds;
    uint8_t RuleB;
    int32_t RuleC;
    int32_t Values[2];
    int64_t CardTypeMask; // rule value D
    int16_t Shorts[2];
    int64_t Tail;
};

// Under status 20 or 21: head bytes 3 (ready clock), 4 (rule A), 5 (call clock), 7 (rule B).
struct TableSceneRecord20
{
    uint8_t Head[11];
    int32_t Values[8]; // the sixth is rule value C
    uint8_t AutoPlay[3];
    uint8_t ChairBytesA[3];
    uint8_t ChairBytesB[3];
    int32_t ChairValuesA[3];
    int32_t ChairValuesB[3];
    uint8_t ChairBytesC[3];
    uint8_t Hands[195];
    uint8_t Bytes[12];
    uint8_t Byte286;
    int64_t Long287;
    LandlordInnerRecord Multiplier;
    int32_t Int324;
    uint8_t Byte328;
};

// Under status 22: head bytes 4 (ready clock), 5 (rule A), 6 (call clock), 8 (rule B).
struct TableSceneRecord22
{
    uint8_t Head[10];
    int32_t Values[13]; // the tenth is rule value C, the eleventh rule value D
    uint8_t ChairBytes[6][3]; // the fourth is the auto play per chair
    uint8_t Hands[195];
    uint8_t Byte275;
    uint8_t LastCards[kMaxCards];
    uint8_t ChairBytesA[3];
    uint8_t PlayedA[135];
    uint8_t ChairBytesB[3];
    uint8_t PlayedB[135];
    uint8_t ChairBytesC[3];
    uint8_t ChairBytesD[3];
    uint8_t Bytes[12];
    uint8_t Byte615;
    LandlordInnerRecord Multiplier;
    int32_t Int645;
    uint8_t Byte649;
};

// Under status 23, the rules only: head bytes 2 (ready clock), 3 (rule A), 4 (call clock), 6 (rule B).
struct TableSceneRecord23
{
    uint8_t Head[7];
    int32_t RuleC;
    int32_t Values[2];
    uint8_t Cards[kMaxCards];
    int64_t RuleD;
    int32_t Ints[2];
    int64_t Tail;
};

// The 99 payload: one int32 in network order.
struct NetworkInt32Record
{
    uint8_t Bytes[4];
};
#pragma pack(pop)

static_assert(sizeof(LandlordInnerRecord) == 29);
static_assert(sizeof(LandlordRecord51) == 9 && offsetof(LandlordRecord51, Value) == 5);
static_assert(sizeof(LandlordRecord55) == 111);
static_assert(sizeof(LandlordRecord56) == 151 && offsetof(LandlordRecord56, Counts) == 13 && offsetof(LandlordRecord56, Cards) == 16);
static_assert(sizeof(LandlordRecord61) == 6 && offsetof(LandlordRecord61, Value) == 2);
static_assert(sizeof(LandlordRecord67) == 19 && offsetof(LandlordRecord67, Value) == 14);
static_assert(sizeof(LandlordRecord68) == 5);
static_assert(sizeof(LandlordRecord72) == 64 && offsetof(LandlordRecord72, Count) == 55 && offsetof(LandlordRecord72, Value) == 60);
static_assert(sizeof(LandlordRecord76) == 1);
static_assert(sizeof(LandlordRecord77) == 51 && offsetof(LandlordRecord77, Cards) == 6);
static_assert(sizeof(LandlordRecord79) == 2 && sizeof(LandlordRecord82) == 2);
static_assert(sizeof(LandlordRecord83) == 6);
static_assert(sizeof(LandlordRecord84) == 257 && offsetof(LandlordRecord84, Multiplier) == 140 &&
              offsetof(LandlordRecord84, ChairResults) == 169 && offsetof(LandlordRecord84, Values) == 193);
static_assert(sizeof(LandlordRecord87) == 104 && offsetof(LandlordRecord87, ChairValues) == 80);
static_assert(sizeof(LandlordRecord91) == 2);
static_assert(sizeof(LandlordRecord98) == 25 && offsetof(LandlordRecord98, Total) == 17);
static_assert(sizeof(LandlordRequest1) == 4);
static_assert(sizeof(LandlordRequest77) == 49);
static_assert(sizeof(RoomTalkRecord) == 519 && offsetof(RoomTalkRecord, Text) == 18);
static_assert(sizeof(TableSceneRecord0) == 42 && offsetof(TableSceneRecord0, RuleC) == 10 &&
              offsetof(TableSceneRecord0, CardTypeMask) == 22 && offsetof(TableSceneRecord0, Tail) == 34);
static_assert(sizeof(TableSceneRecord20) == 329 && offsetof(TableSceneRecord20, AutoPlay) == 43 &&
              offsetof(TableSceneRecord20, Hands) == 79 && offsetof(TableSceneRecord20, Multiplier) == 295);
static_assert(sizeof(TableSceneRecord22) == 650 && offsetof(TableSceneRecord22, ChairBytes) == 62 &&
              offsetof(TableSceneRecord22, LastCards) == 276 && offsetof(TableSceneRecord22, PlayedB) == 462 &&
              offsetof(TableSceneRecord22, Multiplier) == 616);
static_assert(sizeof(TableSceneRecord23) == 88 && offsetof(TableSceneRecord23, Cards) == 19 &&
              offsetof(TableSceneRecord23, RuleD) == 64 && offsetof(TableSceneRecord23, Tail) == 80);

// The names the table's code knows the records by.
using MultiplierInfo = LandlordInnerRecord;
using HandStartInfo = LandlordRecord51;
using DealInfo = LandlordRecord55;
using AllHandsInfo = LandlordRecord56;
using LandlordMsg61 = LandlordRecord61;
using BottomCardsInfo = LandlordRecord67;
using LandlordMsg68 = LandlordRecord68;
using HandShownInfo = LandlordRecord72;
using LandlordMsg76 = LandlordRecord76;
using PlayInfo = LandlordRecord77;
using LandlordMsg79 = LandlordRecord79;
using LandlordMsg82 = LandlordRecord82;
using LandlordMsg83 = LandlordRecord83;
using HandResultInfo = LandlordRecord84;
using LandlordMsg87 = LandlordRecord87;
using AutoPlayRequest = LandlordRecord91;
using LandlordMsg98Entry = LandlordRecord98;
using LandlordMsg1 = LandlordRequest1;
using PlayCardsRequest = LandlordRequest77;
using LandlordScene0 = TableSceneRecord0;
using LandlordScene20 = TableSceneRecord20;
using LandlordScene22 = TableSceneRecord22;
using LandlordScene23 = TableSceneRecord23;
} // namespace Landlord
