#pragma once
// The records of the hall's bank (main 121): the bank's opening reply, a move between carried
// gold and the bank, a transfer to another player, the password change and the bank's record
// list. Packed, little-endian, laid out as `ProtocolRecords.h` describes.
#include <cstddef>
#include <cstdint>

#include "Game/Hall/Protocol/HallWire.h"

namespace GameHall
{
#pragma pack(push, 1)
// 121/21 reply.
struct MSG_GP_S_BANK_INFO_RES
{
    static constexpr size_t kTokenLength = 50;
    int32_t unread0;
    int64_t BankGold;
    int64_t Gold;
    int8_t Token[kTokenLength];
    int32_t Value;
};

// 121/23, both ways: kind 1 withdraws, 2 deposits.
struct MSG_GP_BANK_MOVE
{
    int32_t Kind;
    int32_t UserId;
    int32_t Zero;
    int8_t Secret[MSG_GP_S_BANK_INFO_RES::kTokenLength]; // the password's digest, or the bank token
    int64_t Amount;
};

// 121/24, both ways.
struct MSG_GP_BANK_TRANSFER
{
    int32_t SenderId;
    int32_t TargetId;
    int64_t Amount;
    int64_t Figure; // 0 in the request; the replies' texts show it
    int32_t unread24;
    int8_t PasswordDigest[50];
    int8_t SenderName[50];
    int8_t TargetName[50];
    uint8_t ById;
    int32_t unread179;
};

// 121/28.
struct MSG_GP_C_BANK_PASSWORD_REQ
{
    int32_t UserId;
    int8_t OldDigest[50];
    int8_t NewDigest[50];
};

// One element of the 121/25 reply; the client reads none of its fields.
struct MSG_GP_S_BANK_RECORD
{
    int8_t unread0[HallWire::kBankRecordSize];
};
#pragma pack(pop)

static_assert(sizeof(MSG_GP_S_BANK_INFO_RES) == 74 && offsetof(MSG_GP_S_BANK_INFO_RES, Gold) == 12 &&
              offsetof(MSG_GP_S_BANK_INFO_RES, Token) == 20 && offsetof(MSG_GP_S_BANK_INFO_RES, Value) == 70);
static_assert(sizeof(MSG_GP_BANK_MOVE) == 70 && offsetof(MSG_GP_BANK_MOVE, Secret) == 12 &&
              offsetof(MSG_GP_BANK_MOVE, Amount) == 62);
static_assert(sizeof(MSG_GP_BANK_TRANSFER) == 183 && offsetof(MSG_GP_BANK_TRANSFER, Figure) == 16 &&
              offsetof(MSG_GP_BANK_TRANSFER, PasswordDigest) == 28 && offsetof(MSG_GP_BANK_TRANSFER, SenderName) == 78 &&
              offsetof(MSG_GP_BANK_TRANSFER, TargetName) == 128 && offsetof(MSG_GP_BANK_TRANSFER, ById) == 178);
static_assert(sizeof(MSG_GP_C_BANK_PASSWORD_REQ) == 104 && offsetof(MSG_GP_C_BANK_PASSWORD_REQ, NewDigest) == 54);
static_assert(sizeof(MSG_GP_S_BANK_RECORD) == HallWire::kBankRecordSize);
} // namespace GameHall
