#pragma once
// The administration records the gem game and the slot machine carry alike: a player list entry
// (with its update message), the list of twenty records and a record number. Packed, their
// memory is their wire image.
#include <cstddef>
#include <cstdint>

namespace GameTables
{
// Inline, so that a game's namespace takes them all with one using-directive.
inline namespace AdminWire
{
constexpr size_t kPlayerNameBytes = 61;
constexpr size_t kAdminRecordCount = 20;

#pragma pack(push, 1)
struct PlayerEntryRecord
{
    uint8_t entryFlag;
    int8_t name[kPlayerNameBytes]; // code page 936, up to the first zero byte
    int64_t amount;
    int32_t id;
};

struct PlayerEntryUpdateRecord
{
    uint8_t reset;
    PlayerEntryRecord entry;
};

struct AdminRecord
{
    uint8_t flag;
    int32_t number;
    int64_t value;
    int32_t id; // 0: an empty slot
};

struct AdminRecordListRecord
{
    AdminRecord records[kAdminRecordCount];
};

struct AdminNumberRecord
{
    int32_t number;
};
#pragma pack(pop)

static_assert(offsetof(PlayerEntryRecord, amount) == 62 && offsetof(PlayerEntryRecord, id) == 70);
static_assert(sizeof(PlayerEntryRecord) == 74 && sizeof(PlayerEntryUpdateRecord) == 75);
static_assert(offsetof(AdminRecord, value) == 5 && offsetof(AdminRecord, id) == 13 && sizeof(AdminRecord) == 17);
static_assert(sizeof(AdminRecordListRecord) == 340 && sizeof(AdminNumberRecord) == 4);
} // namespace AdminWire
} // namespace GameTables
