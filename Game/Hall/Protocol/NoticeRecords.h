#pragma once
// The records of the hall's two small push handlers: the offer replies of 143/0 and 143/1 read by
// the offer query handler, and the value notices of 132/1 and 132/2. Packed, little-endian, laid
// out as `ProtocolRecords.h` describes.
#include <cstddef>
#include <cstdint>

namespace GameHall
{
#pragma pack(push, 1)
// 143/0 and 143/1: 1 at offset 4 means available.
struct MSG_GP_S_OFFER_RES
{
    int32_t unread0;
    int32_t Available;
    int64_t First;
    int64_t Second;
};

// 132/1 and 132/2.
struct MSG_GP_S_VALUE_NOTICE
{
    int32_t unread0;
    int32_t unread4;
    int32_t First;
    int32_t Second;
};
#pragma pack(pop)

static_assert(sizeof(MSG_GP_S_OFFER_RES) == 24 && offsetof(MSG_GP_S_OFFER_RES, First) == 8 &&
              offsetof(MSG_GP_S_OFFER_RES, Second) == 16);
static_assert(sizeof(MSG_GP_S_VALUE_NOTICE) == 16 && offsetof(MSG_GP_S_VALUE_NOTICE, First) == 8);
} // namespace GameHall
