#pragma once
// The records of the hall's account services: the password change (115/3), the look-up by name
// or number (115/10, both ways), the two text submissions (112/1, 117/1) and the two-form
// request (138/1). Packed, little-endian, laid out as `ProtocolRecords.h` describes.
#include <cstddef>
#include <cstdint>

namespace GameHall
{
#pragma pack(push, 1)
// 115/3: both passwords as their digests.
struct MSG_GP_C_PASSWORD_REQ
{
    int32_t UserId;
    int8_t ClientText[24];
    int8_t OldDigest[80];
    int8_t NewDigest[80];
};

// 115/10: form 1 looks up by name, 0 by number; in a reply, 1 means the number is the answer.
struct MSG_GP_LOOKUP
{
    int32_t Number;
    int8_t Name[61];
    uint8_t Form;
    uint8_t Zero;
};

// 112/1, the request.
struct MSG_GP_C_SUBMIT_REQ
{
    int32_t UserId;
    int32_t Value;
    int8_t Text[50];
};

// 112/1, the reply: the first value is the outcome (0 refused, else done).
struct MSG_GP_S_SUBMIT_RES
{
    int64_t First;
    int64_t Second;
};

// 117/1, both ways: the answer comes in the third text.
struct MSG_GP_TEXT_QUERY
{
    static constexpr int32_t kRequestValue = 4;
    int8_t First[61];
    int8_t Second[50];
    int8_t Answer[36];
    int32_t Value;
};

// 138/1: form 1 carries one text (in the second field), form 2 two.
struct MSG_GP_C_FORM_REQ
{
    int8_t First[64];
    int32_t Form;
    int8_t Second[100];
};
#pragma pack(pop)

static_assert(sizeof(MSG_GP_C_PASSWORD_REQ) == 188 && offsetof(MSG_GP_C_PASSWORD_REQ, OldDigest) == 28 &&
              offsetof(MSG_GP_C_PASSWORD_REQ, NewDigest) == 108);
static_assert(sizeof(MSG_GP_LOOKUP) == 67 && offsetof(MSG_GP_LOOKUP, Form) == 65);
static_assert(sizeof(MSG_GP_C_SUBMIT_REQ) == 58 && sizeof(MSG_GP_S_SUBMIT_RES) == 16);
static_assert(sizeof(MSG_GP_TEXT_QUERY) == 151 && offsetof(MSG_GP_TEXT_QUERY, Answer) == 111 &&
              offsetof(MSG_GP_TEXT_QUERY, Value) == 147);
static_assert(sizeof(MSG_GP_C_FORM_REQ) == 168 && offsetof(MSG_GP_C_FORM_REQ, Form) == 64 &&
              offsetof(MSG_GP_C_FORM_REQ, Second) == 68);
} // namespace GameHall
