#pragma once
// The records of the hall's claims (mains 144 and 143): the offer query, a claim, the server's
// offers of three kinds and the two flag requests, whose replies come back in the same layout.
// Packed, little-endian, laid out as `ProtocolRecords.h` describes.
#include <cstddef>
#include <cstdint>

namespace GameHall
{
#pragma pack(push, 1)
// 144/0.
struct MSG_GP_C_CLAIM_QUERY_REQ
{
    int32_t UserId;
};

// 144/1: the amount is the last offer of the claim's kind.
struct MSG_GP_C_CLAIM_REQ
{
    int32_t UserId;
    int32_t Type;
    int64_t Amount;
};

// 144/2 and 144/3.
struct MSG_GP_S_CLAIM_OFFER_RES
{
    int32_t Number;
    uint8_t Available;
    int64_t Amount;
    int32_t Kind; // 1 or 2
};

// 143/1: the client reads the amount; the event carries the whole record.
struct MSG_GP_S_CLAIM_OFFER_EX_RES
{
    int32_t First;
    int32_t Second;
    int32_t Available; // 1 when the offer is available
    int32_t Third;
    int32_t Fourth;
    int64_t Amount;
};

// 144/4, both ways.
struct MSG_GP_CLAIM_FLAG
{
    int32_t UserId;
    uint8_t Flag;
};
#pragma pack(pop)

// 143/2, both ways, in the same layout.
using MSG_GP_CLAIM_FLAG_EX = MSG_GP_CLAIM_FLAG;

static_assert(sizeof(MSG_GP_C_CLAIM_QUERY_REQ) == 4);
static_assert(sizeof(MSG_GP_C_CLAIM_REQ) == 16 && offsetof(MSG_GP_C_CLAIM_REQ, Amount) == 8);
static_assert(sizeof(MSG_GP_S_CLAIM_OFFER_RES) == 17 && offsetof(MSG_GP_S_CLAIM_OFFER_RES, Amount) == 5 &&
              offsetof(MSG_GP_S_CLAIM_OFFER_RES, Kind) == 13);
static_assert(sizeof(MSG_GP_S_CLAIM_OFFER_EX_RES) == 28 && offsetof(MSG_GP_S_CLAIM_OFFER_EX_RES, Amount) == 20);
static_assert(sizeof(MSG_GP_CLAIM_FLAG) == 5);
} // namespace GameHall
