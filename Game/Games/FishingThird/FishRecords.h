#pragma once
// The third fishing table's wire records: packed structures whose memory is their wire image,
// pinned by `static_assert`ed offsets. Lists are fixed arrays, so a request always carries its
// whole array. Shot angles are degrees / -57.3 on the wire.
#include <cstddef>
#include <cstdint>

namespace FishingThird
{
constexpr size_t kFishKindCount = 32;

#pragma pack(push, 1)
struct FishPoint
{
    float X; // design space, 1400 x 900, y downwards
    float Y;
};

// 101, a list of these.
struct FishSpawnRecord
{
    FishPoint Points[5];
    int32_t Reserved1;
    int32_t Kind;
    int32_t SubKinds[5];
    int32_t FishId;
    int32_t Reserved2;
};

struct FishSeatTotals
{
    int32_t Reserved;
    int32_t SceneIndex;
    int32_t ChairValues[8];
    int64_t ChairAmountsA[8];
    int64_t ChairAmountsB[8];
};

struct FishTableConfig
{
    int32_t Reserved1[3];
    int32_t MultipleStep;
    int32_t LargestMultiple;
    int32_t Reserved2[2];
    int32_t Odds[kFishKindCount];
    int32_t Speeds[kFishKindCount];
    int32_t KindTables[3][kFishKindCount];
    int32_t ChairTableA[8];
    int32_t ChairTableB[8];
};

// The table scene under game status 0.
struct FishSceneRecord
{
    uint8_t Reserved[3];
    FishSeatTotals Seats;
    FishTableConfig Config;
    uint8_t Block[260];
};

// 102, a burst of fish.
struct FishGroup250
{
    uint8_t Flag;
    int32_t Count;
    int32_t Kinds[250];
    int32_t SubKinds[5];
    int32_t FishIds[250];
};

// 104, a shot of a seat.
struct FishRecord33
{
    int32_t ReportValue;
    int32_t BulletId;
    int16_t Chair;
    int16_t Reserved;
    float Angle; // radians, as the server sends it
    int32_t Multiple;
    int32_t LockedFishId;
    int64_t Gold;
    uint8_t Mirrored;
};

// 105, one catch.
struct FishRecord27
{
    int16_t Chair;
    int32_t FishId;
    int32_t Value;
    uint8_t Flag;
    int64_t Score;
    int64_t Total;
};

// 108, a bomb fish was caught.
struct FishRecord15
{
    uint8_t Flag;
    int16_t Chair;
    int32_t FishId;
    int64_t Value;
};

// 109, several catches at once.
struct FishPairList200
{
    int16_t Chair;
    int32_t MainFishId;
    int32_t Count;
    int32_t FishIds[200];
    int32_t Scores[200];
    int64_t MainScore;
    int64_t Total;
};

// 111, a tide.
struct FishGroup245
{
    int32_t Formation;
    int32_t SceneIndex;
    int32_t Value;
    int32_t FishIds[245];
    int32_t Reserved[10];
    int32_t Kinds[245];
};

// 115, a notice; texts are code page 936 up to the first zero.
struct FishTextRecord
{
    uint8_t Title[61];
    int32_t Reserved1;
    int32_t Reserved2;
    int32_t Number; // shown plus 1
    uint8_t Name[61];
    int32_t Reserved3;
    int64_t Amount;
    uint8_t Text[260];
};

// 112.
struct FishByteLongRecord
{
    uint8_t Reserved;
    int64_t Amount;
};

// A row of 121, and request 12.
struct FishRecord17
{
    uint8_t Flag;
    int32_t Id; // 0: an empty slot
    int32_t Value;
    int64_t Amount;
};

struct FishRecord17List40
{
    FishRecord17 Rows[40];
};

struct FishRecord9
{
    uint8_t Flag;
    int32_t First;
    int32_t Second;
};

// A row of 122.
struct FishRecord40
{
    FishRecord9 Seats[4];
    int32_t TableId; // 0: an empty slot
};

struct FishRecord40List20
{
    FishRecord40 Rows[20];
};

struct FishRecord70
{
    uint8_t Level;
    uint8_t Name[61];
    int32_t Value;
    int32_t MemberId;
};

// 123.
struct FishRecord71
{
    uint8_t Reserved;
    FishRecord70 Member;
};

// 124.
struct FishRecord2
{
    uint8_t RightB;
    uint8_t RightA;
};

// 125.
struct FishRecord1041
{
    uint8_t Base;
    uint8_t Reserved[1040];
};

// 126, and the one-byte switches 16 and 17.
struct FishBoolRecord
{
    uint8_t Value;
};

// Request 2, an own shot.
struct FishRecord21
{
    int32_t CannonKind;
    float Angle; // degrees / -57.3
    int32_t Multiple;
    int32_t LockedFishId; // 0: none
    int32_t BulletId;
    uint8_t Zero;
};

// Request 3, a bullet hit.
struct FishRecord18
{
    int16_t Chair;
    int32_t FishId;
    int32_t BulletKind;
    int32_t BulletId;
    int32_t Multiple;
};

// Request 4, the fish a bomb takes (the first Count ids).
struct FishIdList300
{
    int16_t Chair;
    int32_t BombFishId;
    int32_t Count;
    int32_t FishIds[300];
};

// Request 14.
struct FishRecord13
{
    uint8_t Kind;
    int32_t First;
    int32_t Second;
    int32_t Third;
};

// Requests 6 and 13.
struct FishIntRecord
{
    int32_t Value;
};

// Request 15.
struct FishIntPairRecord
{
    int32_t TableId;
    int32_t SeatId;
};
#pragma pack(pop)

// The wire's angle unit: the server's sign and scale.
constexpr float kWireAngleDivisor = -57.3f;
constexpr float DegreesToWireAngle(float degrees) { return degrees / kWireAngleDivisor; }

static_assert(sizeof(FishSpawnRecord) == 76 && offsetof(FishSpawnRecord, Kind) == 44 && offsetof(FishSpawnRecord, FishId) == 68);
static_assert(sizeof(FishSeatTotals) == 168 && sizeof(FishTableConfig) == 732);
static_assert(offsetof(FishTableConfig, MultipleStep) == 12 && offsetof(FishTableConfig, LargestMultiple) == 16);
static_assert(offsetof(FishTableConfig, Odds) == 28 && offsetof(FishTableConfig, Speeds) == 156);
static_assert(offsetof(FishTableConfig, ChairTableA) == 668 && offsetof(FishTableConfig, ChairTableB) == 700);
static_assert(sizeof(FishSceneRecord) == 1163 && offsetof(FishSceneRecord, Config) == 171 && offsetof(FishSceneRecord, Block) == 903);
static_assert(sizeof(FishGroup250) == 2025 && offsetof(FishGroup250, SubKinds) == 1005 && offsetof(FishGroup250, FishIds) == 1025);
static_assert(sizeof(FishRecord33) == 33 && offsetof(FishRecord33, Angle) == 12 && offsetof(FishRecord33, Gold) == 24);
static_assert(sizeof(FishRecord27) == 27 && offsetof(FishRecord27, Score) == 11);
static_assert(sizeof(FishRecord15) == 15 && offsetof(FishRecord15, Value) == 7);
static_assert(sizeof(FishPairList200) == 1626 && offsetof(FishPairList200, Scores) == 810 && offsetof(FishPairList200, Total) == 1618);
static_assert(sizeof(FishGroup245) == 2012 && offsetof(FishGroup245, Reserved) == 992 && offsetof(FishGroup245, Kinds) == 1032);
static_assert(sizeof(FishTextRecord) == 406 && offsetof(FishTextRecord, Name) == 73 && offsetof(FishTextRecord, Text) == 146);
static_assert(sizeof(FishByteLongRecord) == 9 && sizeof(FishRecord17) == 17 && sizeof(FishRecord17List40) == 680);
static_assert(sizeof(FishRecord9) == 9 && sizeof(FishRecord40) == 40 && sizeof(FishRecord40List20) == 800);
static_assert(sizeof(FishRecord70) == 70 && sizeof(FishRecord71) == 71 && offsetof(FishRecord70, MemberId) == 66);
static_assert(sizeof(FishRecord2) == 2 && sizeof(FishRecord1041) == 1041 && sizeof(FishBoolRecord) == 1);
static_assert(sizeof(FishRecord21) == 21 && sizeof(FishRecord18) == 18 && sizeof(FishIdList300) == 1210);
static_assert(sizeof(FishRecord13) == 13 && sizeof(FishIntRecord) == 4 && sizeof(FishIntPairRecord) == 8);
} // namespace FishingThird
