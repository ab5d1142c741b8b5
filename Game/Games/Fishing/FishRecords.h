/*
 * Lays the table's messages out so that a struct's bytes can go to or come from the wire as they
 * stand. One-byte packing leaves many wider fields unaligned, so they are read and written by
 * value and no reference or pointer is bound to them. The asserts behind the packed block stop the
 * build when a field is added, dropped or moved, before the fields after it shift. Two small
 * helpers convert shot angles between degrees and the wire's unit, and MakeChainKillRequest turns
 * a list of fish into a request of fixed length.
 */
#pragma once
// The fishing table's wire records: packed structures whose memory is their wire image, pinned by
// `static_assert`ed offsets. The records of the two variants differ only in the length of the
// scene's per-kind tables and of the panel block, which are template arguments.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace Fishing
{
#pragma pack(push, 1)
struct FishPathPoint
{
    float X;
    float Y;
};

// 101, a list of these.
struct FishSpawnRecord
{
    FishPathPoint Points[5];
    int32_t FishId;
    int32_t Kind;
    int32_t SubKinds[5];
    int32_t Reserved1;
    int32_t Reserved2;
};

// The arrays have a fixed length, so the record takes 2025 bytes whatever Count says: 1 + 4 + 1000
// bytes up to SubKinds at 1005, 20 more up to FishIds at 1025, then another 1000.
struct BurstSpawnRecord
{
    uint8_t Flag;
    int32_t Count;
    int32_t Kinds[250];
    int32_t SubKinds[5];
    int32_t FishIds[250];
};

// 104, another player's shot.
struct FireRecord
{
    // Picks the bullet's prefab when the shot is replayed: 5 gives bullet5, while 9 falls back to
    // bullet0. It is not the bullet's id, which follows in BulletId.
    int32_t BulletCount;
    int32_t BulletId;
    int16_t Chair;
    int16_t Reserved;
    float Angle; // degrees / -57.3
    int32_t Level;
    int32_t LockedFishId;
    int64_t Coins;
    uint8_t Locked;
};

struct CatchRecord
{
    int16_t Chair;
    int32_t FishId;
    int32_t Number;
    uint8_t Flag;
    int64_t Won;
    int64_t Coins;
};

struct ChainCatchRecord
{
    uint8_t Flag;
    int16_t Chair;
    int32_t FishId;
    int64_t Won;
};

// FishIds and FishCoins are parallel arrays of 200 entries. They fill the bytes 10 to 1610, and
// the two 64-bit amounts stand behind them at 1610 and 1618.
struct MultiCatchRecord
{
    int16_t Chair;
    int32_t MainFishId;
    int32_t Count;
    int32_t FishIds[200];
    int32_t FishCoins[200];
    int64_t MainCoins;
    int64_t Coins;
};

// The reserved block parts the two arrays: FishIds ends at 992, ten reserved integers follow, and
// Kinds starts at 1032. Dropping the block because nothing reads it would move Kinds by 40 bytes.
struct TideRecord
{
    int32_t Formation;
    int32_t SceneIndex;
    int32_t Count;
    int32_t FishIds[245];
    int32_t Reserved[10];
    int32_t Kinds[245];
};

struct PanelNoticeRecord
{
    uint8_t Flag;
    int64_t Value;
};

struct NoticeRecord
{
    int8_t Title[61];
    int32_t Reserved1;
    int32_t Reserved2;
    int32_t Number;
    int8_t Name[61];
    int32_t Reserved3;
    int64_t Amount;
    int8_t Text[260];
};

// 121 (a list of these) and request 12.
struct TableSettingRecord
{
    uint8_t Flag;
    int32_t First;
    int32_t Second;
    int64_t Amount;
};

struct GroupEntryRecord
{
    uint8_t Flag;
    int32_t First;
    int32_t Second;
};

// 123, a list of these.
struct GroupRecord
{
    GroupEntryRecord Entries[4];
    int32_t Key;
};

// 125, a list of these.
struct PlayerRowRecord
{
    uint8_t Flag;
    int8_t Name[61];
    int32_t PlayerId;
    int64_t Amount;
};

struct PanelRightsRecord
{
    uint8_t RightB;
    uint8_t RightA;
};

// 129 and the one-byte requests.
struct FlagRecord
{
    uint8_t Value;
};

// 128: the panel block, whole.
template<size_t Bytes>
struct PanelBlockRecord
{
    uint8_t Block[Bytes];
};

struct SceneSeatsRecord
{
    int32_t Reserved;
    int32_t SceneIndex;
    int32_t ChairValues[8];
    int64_t ChairAmountsA[8];
    int64_t ChairAmountsB[8];
};

// Six tables have one entry per kind: the odds, the speeds and the three of KindTables. Each
// further kind therefore adds 24 bytes, which is why 27 kinds take 740 bytes and 25 take 692, and
// why the chair tables start at 676 or at 628.
template<size_t Kinds>
struct SceneRulesRecord
{
    int32_t Reserved1[3];
    int32_t LevelStep;
    int32_t MaxLevel;
    int32_t Reserved2[2];
    int32_t LowOdds[Kinds];
    int32_t HighOdds[Kinds];
    int32_t Speeds[Kinds];
    int32_t KindTables[3][Kinds];
    int32_t ChairTableA[8];
    int32_t ChairTableB[8];
};

// The table scene (180/2).
template<size_t Kinds>
struct SceneRecord
{
    uint8_t Reserved[3];
    SceneSeatsRecord Seats;
    SceneRulesRecord<Kinds> Rules;
    uint8_t Block[260];
};

// Requests.
struct ShotRequest
{
    int32_t BulletKind;
    float Angle; // degrees / -57.3
    int32_t Level;
    int32_t LockedFishId;
    int32_t BulletId;
    uint8_t Zero;
};

struct HitRequest
{
    int16_t Chair;
    int32_t FishId;
    int32_t BulletKind;
    int32_t BulletId;
    int32_t Multiple;
};

// Both the array length of the request and the limit to which MakeChainKillRequest cuts its list,
// so the two cannot drift apart.
inline constexpr size_t kChainKillIds = 300;
struct ChainKillRequest
{
    int16_t Chair;
    int32_t StartFishId;
    int32_t Count;
    int32_t FishIds[kChainKillIds];
};

struct ResultChoiceRequest
{
    int32_t ResultId;
};

struct GroupRequest
{
    uint8_t Kind;
    int32_t First;
    int32_t Second;
    int32_t Third;
};

struct EntryChoiceRequest
{
    int32_t Group;
    int32_t Entry;
};
#pragma pack(pop)

static_assert(sizeof(FishSpawnRecord) == 76 && offsetof(FishSpawnRecord, FishId) == 40 && offsetof(FishSpawnRecord, SubKinds) == 48);
static_assert(sizeof(BurstSpawnRecord) == 2025 && offsetof(BurstSpawnRecord, SubKinds) == 1005 &&
              offsetof(BurstSpawnRecord, FishIds) == 1025);
static_assert(sizeof(FireRecord) == 33 && offsetof(FireRecord, Angle) == 12 && offsetof(FireRecord, Coins) == 24 &&
              offsetof(FireRecord, Locked) == 32);
static_assert(sizeof(CatchRecord) == 27 && offsetof(CatchRecord, Flag) == 10 && offsetof(CatchRecord, Coins) == 19);
static_assert(sizeof(ChainCatchRecord) == 15 && offsetof(ChainCatchRecord, Won) == 7);
static_assert(sizeof(MultiCatchRecord) == 1626 && offsetof(MultiCatchRecord, FishCoins) == 810 &&
              offsetof(MultiCatchRecord, MainCoins) == 1610);
static_assert(sizeof(TideRecord) == 2012 && offsetof(TideRecord, Reserved) == 992 && offsetof(TideRecord, Kinds) == 1032);
static_assert(sizeof(PanelNoticeRecord) == 9);
static_assert(sizeof(NoticeRecord) == 406 && offsetof(NoticeRecord, Number) == 69 && offsetof(NoticeRecord, Name) == 73 &&
              offsetof(NoticeRecord, Amount) == 138 && offsetof(NoticeRecord, Text) == 146);
static_assert(sizeof(TableSettingRecord) == 17 && offsetof(TableSettingRecord, Amount) == 9);
static_assert(sizeof(GroupEntryRecord) == 9 && sizeof(GroupRecord) == 40 && offsetof(GroupRecord, Key) == 36);
static_assert(sizeof(PlayerRowRecord) == 74 && offsetof(PlayerRowRecord, PlayerId) == 62 && offsetof(PlayerRowRecord, Amount) == 66);
static_assert(sizeof(PanelRightsRecord) == 2 && sizeof(FlagRecord) == 1);
static_assert(sizeof(SceneSeatsRecord) == 168 && offsetof(SceneSeatsRecord, SceneIndex) == 4 &&
              offsetof(SceneSeatsRecord, ChairAmountsA) == 40 && offsetof(SceneSeatsRecord, ChairAmountsB) == 104);
// The offsets behind the first per-kind table depend on the template argument, so both table
// lengths in use are pinned separately.
static_assert(sizeof(SceneRulesRecord<27>) == 740 && offsetof(SceneRulesRecord<27>, LevelStep) == 12 &&
              offsetof(SceneRulesRecord<27>, LowOdds) == 28 && offsetof(SceneRulesRecord<27>, HighOdds) == 136 &&
              offsetof(SceneRulesRecord<27>, Speeds) == 244 && offsetof(SceneRulesRecord<27>, ChairTableA) == 676);
static_assert(sizeof(SceneRulesRecord<25>) == 692 && offsetof(SceneRulesRecord<25>, HighOdds) == 128 &&
              offsetof(SceneRulesRecord<25>, Speeds) == 228 && offsetof(SceneRulesRecord<25>, ChairTableA) == 628);
static_assert(sizeof(SceneRecord<27>) == 1171 && offsetof(SceneRecord<27>, Rules) == 171 && offsetof(SceneRecord<27>, Block) == 911);
static_assert(sizeof(SceneRecord<25>) == 1123 && offsetof(SceneRecord<25>, Block) == 863);
static_assert(sizeof(ShotRequest) == 21 && offsetof(ShotRequest, Zero) == 20);
static_assert(sizeof(HitRequest) == 18 && offsetof(HitRequest, Multiple) == 14);
static_assert(sizeof(ChainKillRequest) == 1210 && offsetof(ChainKillRequest, FishIds) == 10);
static_assert(sizeof(ResultChoiceRequest) == 4 && sizeof(GroupRequest) == 13 && sizeof(EntryChoiceRequest) == 8);

// Shot angles are degrees in the game and degrees / -57.3 on the wire.
inline constexpr float kWireAngleDivisor = -57.3f;
// The divisor is negative, so the sign turns over as well: 20 degrees travel as about -0.349, and
// 0 degrees travel as -0, whose bytes differ from those of 0.
inline float WireAngleToDegrees(float wire) { return wire * kWireAngleDivisor; }
inline float DegreesToWireAngle(float degrees) { return degrees / kWireAngleDivisor; }

// A chain request of the listed fish: more than 300 are cut, the rest of the list is zero.
inline ChainKillRequest MakeChainKillRequest(int16_t chair, int32_t startFishId, std::span<const int32_t> fishIds)
{
    // The braces zero the whole request, so a short list leaves no stray bytes in what is sent.
    ChainKillRequest request{};
    request.Chair = chair;
    request.StartFishId = startFishId;
    // Element by element: a packed field's array cannot be bound to a reference.
    const size_t count = std::min(fishIds.size(), kChainKillIds);
    // Count is the cut number and not the length of the list: 302 fish give 300 here and 300 ids
    // below, and an empty list gives 0. The cast cannot overflow, since count is at most 300.
    request.Count = static_cast<int32_t>(count);
    for (size_t i = 0; i < count; ++i)
        request.FishIds[i] = fishIds[i];
    return request;
}
} // namespace Fishing
