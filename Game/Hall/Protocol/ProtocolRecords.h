/*
 * Lays out the hall's messages so that a payload and a struct can be copied into each other whole.
 * SizedRecord turns a received payload into a record once its length matches, CopyText fills the
 * text fields of an outgoing one, and RestOfPayloadText reads a text without a fixed length. The
 * static_asserts pin the size of every struct declared here, so a changed member stops the build.
 * The aliases are shifted by a step: MSG_GP_S_GAME_TYPE is GameKindRecord, while
 * MSG_GP_S_GAME_KIND is GameEntryRecord.
 */
#pragma once
// The hall protocol's own records behind the 20-byte header: packed, little-endian, texts as
// zero-filled code page 936 byte arrays (their memory is their wire image, so `MessageSerializer`
// converts them). The records the game core already keeps (room, user, login reply, game type and
// game kind) are its own; the names below are theirs on this side of the wire.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Game/Core/Data/HallRecords.h"
#include "Game/Platform/Network/NetMessage.h"

namespace GameHall
{
using MSG_GP_S_GAME_TYPE = GameCore::GameKindRecord;
using MSG_GP_S_GAME_KIND = GameCore::GameEntryRecord;
using MSG_GP_S_ROOM_INFO = GameCore::RoomRecord;
using MSG_GP_S_ROOM_USER = GameCore::UserRecord;
using MSG_GP_S_LOGON_RES = GameCore::LoginReplyRecord;

#pragma pack(push, 1)
// The number in an unread member's name is its byte offset: 16 bytes, Number at 16, then unread20
// at 20, 24 in all. Such members hold the place of their bytes; dropping one would move everything
// behind it.
struct MSG_GP_S_HANDSHAKE
{
    int8_t unread0[16];
    int32_t Number;
    int8_t unread20[4];
};

struct MSG_GP_S_ENTRY_RES
{
    int32_t unread0;
    int8_t unread4[20];
    int8_t HallHost[20];
    int32_t HallPort;
    // Text2 lies before Text1 on the wire, at 48 and 176, so putting them in numerical order would
    // swap the two texts.
    int8_t Text2[128];
    int8_t Text1[128];
    int8_t unread304[128];
    int8_t unread432[128];
    int8_t DownloadBase[128];
    int8_t unread688[128];
    int8_t Text3[200];
    int32_t unread1016[6];
};

// The single byte at 298 leaves the members behind it at odd offsets, PlatformText at 299 and
// PanelNumber at 619, which works because the struct is packed.
struct MSG_GP_ACCOUNT
{
    uint8_t Marker;
    uint8_t Kind;
    int8_t DeviceId[64];
    int8_t Account[64];
    int8_t ExtraText[50];
    int8_t PasswordDigest[64];
    int32_t Reserved;
    int8_t PlatformName[50];
    uint8_t PlatformNumber;
    int8_t PlatformText[256];
    int8_t PlatformId[64];
    int32_t PanelNumber;
    int8_t PanelText[50];
};

struct MSG_GP_C_LOGON_REQ
{
    int32_t Four;
    int8_t Account[64];
    int8_t ClientText[128];
    // The digest field is 52 bytes here, 64 in MSG_GP_ACCOUNT and 50 in MSG_GP_C_ROOM_LOGIN_REQ,
    // so its length should come from the array and not from a shared constant.
    int8_t PasswordDigest[52];
    int8_t FixedText1[64];
    int8_t FixedText2[24];
    int8_t FixedText3[24];
    int8_t FixedText4[64];
    // Holds 8 bytes against the 64 of FixedText4: a text of nine single-byte characters fits
    // there, but CopyText refuses it here.
    int8_t FixedText4Again[8];
    int32_t Number;
    int32_t MinusOne;
};

struct MSG_GP_C_ROOM_LIST_REQ
{
    int32_t TypeId;
    int32_t KindId;
};

struct MSG_GP_S_ROOM_COUNT
{
    int32_t ListKey;
    int32_t FirstCount;
    int32_t SecondCount;
};

// Four numbers take 16 bytes and the digest 50, which gives the 66 checked below.
struct MSG_GP_C_ROOM_LOGIN_REQ
{
    int32_t RoomId;
    int32_t UserId;
    int32_t Zero8;
    int32_t Zero12;
    int8_t PasswordDigest[50];
};

struct MSG_GP_S_ROOM_LOGIN_FAIL
{
    int32_t unread0;
    int8_t Reason[61];
};

struct MSG_GP_C_ROOM_TEXT_REQ
{
    uint8_t KindBit2;
};

struct MSG_GP_S_ROOM_TEXT_HEAD
{
    uint8_t First;
    uint8_t Second;
    uint8_t Third;
    uint8_t unread3;
};

// The two-byte length puts SenderId at 6; natural alignment would move it to 8 and shift the text
// away from 18. The total is 18 + 501 = 519.
struct MSG_GP_CHAT
{
    int32_t Zero;
    int16_t TextLength;
    int32_t SenderId;
    int32_t First;
    int32_t Second;
    int8_t Text[501];
};

struct MSG_GP_VOICE
{
    int32_t First;
    int32_t Second;
};

struct MSG_GP_S_USER_LEFT
{
    int32_t UserId;
};

struct MSG_GP_S_USER_STATUS20
{
    int32_t UserId;
    int32_t unread4;
};

// Table, Chair and Status are single bytes at 5, 6 and 7, behind an unused byte at 4.
struct MSG_GP_S_SEAT_CHANGE
{
    int32_t UserId;
    uint8_t unused4;
    uint8_t Table;
    uint8_t Chair;
    uint8_t Status;
    int32_t unused8;
};

struct MSG_GP_C_SIT_REQ
{
    uint8_t Table;
    uint8_t Chair;
    // Counts toward the 63 bytes of the message, so it is sent along even though the request
    // carries just a table and a chair.
    int8_t Zero[61];
};

struct MSG_GP_C_ROOM_VALUE_REQ
{
    int32_t Value;
};

struct MSG_GP_C_MATCH_SIGNUP_REQ
{
    int32_t UserId;
    // 0 signs up, 1 cancels.
    int32_t Operation;
};

struct MSG_GP_S_READY_STATE
{
    uint8_t Table;
    uint8_t Chair;
    uint8_t Ready;
};

struct MSG_GP_S_GAME_SCORE
{
    int32_t UserId;
    int32_t AmountA;
    int32_t unread8;
    // 64 bits wide here, but the AmountB of MSG_GP_S_USER_SCORE has 32, so the two records cannot
    // stand in for each other.
    int64_t AmountB;
    int8_t unread20[8];
    uint8_t Counter1;
    uint8_t Counter2;
    uint8_t Counter3;
    uint8_t Counter4;
    int8_t unread32[37];
};

// Has 12 bytes, as do MSG_GP_S_USER_SCORE and MSG_GP_S_USER_VALUES_EF. The size check cannot tell
// them apart, so the handler must pick the record by the kind of message.
struct MSG_GP_S_USER_VALUE64
{
    int32_t UserId;
    int64_t Value;
};

struct MSG_GP_S_USER_SCORE
{
    int32_t UserId;
    int32_t AmountA;
    int32_t AmountB;
};

// 103/11 (an amount for value C), 103/18 (value D) and 103/15 (a user looked up, the id second).
struct MSG_GP_S_USER_VALUE
{
    int32_t UserId;
    int32_t Value;
};

struct MSG_GP_S_USER_LOOKUP
{
    int32_t unread0;
    int32_t UserId;
};

struct MSG_GP_S_TABLE_NOTICE
{
    int32_t UserId;
    int32_t N;
    int64_t X;
    int32_t A;
    int32_t B;
    int8_t Text[30];
};

struct MSG_GP_S_RESULT_VALUE
{
    int32_t Result;
    int32_t Value;
};

struct MSG_GP_S_USER_VALUES_EF
{
    int32_t UserId;
    int32_t ValueE;
    int32_t ValueF;
};

struct MSG_GP_S_TWO_SHORTS
{
    int16_t First;
    int16_t Second;
};

struct MSG_GP_NOTICE_PAIR
{
    uint8_t Flag;
    uint8_t First;
    int32_t Second;
};

// One layout serves both directions and a second name, so a change here changes all three
// messages.
struct MSG_GP_C_NOTICE_VALUE
{
    int32_t Value;
};
using MSG_GP_C_NOTICE_VALUE2 = MSG_GP_C_NOTICE_VALUE;
using MSG_GP_S_NOTICE_VALUE = MSG_GP_C_NOTICE_VALUE;

// The leading byte puts First at 1, Text at 5 and Second at 25.
struct MSG_GP_S_NOTICE_TEXT
{
    uint8_t unread0;
    int32_t First;
    int8_t Text[20];
    int32_t Second;
};

struct MSG_GP_S_NOTICE_STATE
{
    int32_t Value;
    uint8_t Flag;
};

// The player's seat flag: 1 for yes, 0 for no.
struct MSG_GP_C_SEAT_FLAG
{
    uint8_t Flag;
};

struct MSG_GP_S_DIRECT_ENTRY
{
    uint8_t unread0[3];
    int32_t unread3[3];
    // The game core's user record is embedded whole and spans 15 to 1046, 1031 bytes. A change to
    // its size would move every member behind it and break the checks below.
    MSG_GP_S_ROOM_USER User;
    int32_t unread1046[4];
    uint8_t unread1062[4];
    int8_t unread1066[31];
    int32_t ChairCount;
    int32_t ListKey;
    int32_t unread1105[2];
    int32_t Value8;
    int32_t RoomId;
    int8_t RoomName[61];
    int32_t Value152;
    int32_t Value148;
    int32_t unread1190[2];
    int64_t unread1198[2];
    int32_t unread1214;
    // 180 numbers of four bytes take 720 bytes, from 1218 up to 1938.
    int32_t unread1218[180];
    int8_t unread1938[61];
};
#pragma pack(pop)

// Offsets are checked beside sizes because swapping two members can leave the total unchanged.
static_assert(sizeof(MSG_GP_S_HANDSHAKE) == 24 && offsetof(MSG_GP_S_HANDSHAKE, Number) == 16);
static_assert(sizeof(MSG_GP_S_ENTRY_RES) == 1040 && offsetof(MSG_GP_S_ENTRY_RES, HallPort) == 44 &&
              offsetof(MSG_GP_S_ENTRY_RES, DownloadBase) == 560 && offsetof(MSG_GP_S_ENTRY_RES, Text3) == 816);
static_assert(sizeof(MSG_GP_ACCOUNT) == 673 && offsetof(MSG_GP_ACCOUNT, PasswordDigest) == 180 &&
              offsetof(MSG_GP_ACCOUNT, PlatformNumber) == 298 && offsetof(MSG_GP_ACCOUNT, PlatformId) == 555 &&
              offsetof(MSG_GP_ACCOUNT, PanelNumber) == 619 && offsetof(MSG_GP_ACCOUNT, PanelText) == 623);
static_assert(sizeof(MSG_GP_C_LOGON_REQ) == 440 && offsetof(MSG_GP_C_LOGON_REQ, PasswordDigest) == 196 &&
              offsetof(MSG_GP_C_LOGON_REQ, FixedText1) == 248 && offsetof(MSG_GP_C_LOGON_REQ, FixedText4) == 360 &&
              offsetof(MSG_GP_C_LOGON_REQ, FixedText4Again) == 424 && offsetof(MSG_GP_C_LOGON_REQ, Number) == 432);
static_assert(sizeof(MSG_GP_C_ROOM_LIST_REQ) == 8 && sizeof(MSG_GP_S_ROOM_COUNT) == 12);
static_assert(sizeof(MSG_GP_C_ROOM_LOGIN_REQ) == 66 && sizeof(MSG_GP_S_ROOM_LOGIN_FAIL) == 65);
static_assert(sizeof(MSG_GP_C_ROOM_TEXT_REQ) == 1 && sizeof(MSG_GP_S_ROOM_TEXT_HEAD) == 4);
static_assert(sizeof(MSG_GP_CHAT) == 519 && offsetof(MSG_GP_CHAT, SenderId) == 6 && offsetof(MSG_GP_CHAT, Text) == 18);
static_assert(sizeof(MSG_GP_VOICE) == 8 && sizeof(MSG_GP_S_USER_LEFT) == 4 && sizeof(MSG_GP_S_USER_STATUS20) == 8);
static_assert(sizeof(MSG_GP_S_SEAT_CHANGE) == 12 && offsetof(MSG_GP_S_SEAT_CHANGE, Status) == 7);
static_assert(sizeof(MSG_GP_C_SIT_REQ) == 63 && sizeof(MSG_GP_C_ROOM_VALUE_REQ) == 4 &&
              sizeof(MSG_GP_C_MATCH_SIGNUP_REQ) == 8);
static_assert(sizeof(MSG_GP_S_READY_STATE) == 3 && sizeof(MSG_GP_S_GAME_SCORE) == 69 &&
              offsetof(MSG_GP_S_GAME_SCORE, AmountB) == 12 && offsetof(MSG_GP_S_GAME_SCORE, Counter1) == 28);
static_assert(sizeof(MSG_GP_S_USER_VALUE64) == 12 && sizeof(MSG_GP_S_USER_SCORE) == 12 &&
              sizeof(MSG_GP_S_USER_VALUE) == 8 && sizeof(MSG_GP_S_USER_LOOKUP) == 8);
static_assert(sizeof(MSG_GP_S_TABLE_NOTICE) == 54 && offsetof(MSG_GP_S_TABLE_NOTICE, Text) == 24);
static_assert(sizeof(MSG_GP_S_RESULT_VALUE) == 8 && sizeof(MSG_GP_S_USER_VALUES_EF) == 12 &&
              sizeof(MSG_GP_S_TWO_SHORTS) == 4);
static_assert(sizeof(MSG_GP_NOTICE_PAIR) == 6 && sizeof(MSG_GP_C_NOTICE_VALUE) == 4 &&
              sizeof(MSG_GP_S_NOTICE_TEXT) == 29 && offsetof(MSG_GP_S_NOTICE_TEXT, Second) == 25 &&
              sizeof(MSG_GP_S_NOTICE_STATE) == 5 && sizeof(MSG_GP_C_SEAT_FLAG) == 1);
static_assert(sizeof(MSG_GP_S_DIRECT_ENTRY) == 1999 && offsetof(MSG_GP_S_DIRECT_ENTRY, User) == 15 &&
              offsetof(MSG_GP_S_DIRECT_ENTRY, ChairCount) == 1097 && offsetof(MSG_GP_S_DIRECT_ENTRY, RoomId) == 1117 &&
              offsetof(MSG_GP_S_DIRECT_ENTRY, RoomName) == 1121 && offsetof(MSG_GP_S_DIRECT_ENTRY, Value148) == 1186 &&
              offsetof(MSG_GP_S_DIRECT_ENTRY, unread1938) == 1938);

// Copies a text's code page 936 bytes into a record's zero-filled field; false (nothing copied)
// when they do not fit, so the request being built is not sent.
bool CopyText(int8_t* field, size_t length, std::u16string_view text);
// The message's record when the payload has exactly its size (otherwise the size check logs and
// there is none).
template<class T>
std::optional<T> SizedRecord(const GamePlatform::NetMessage& message)
{
    // Runs before the conversion, so BytesToStruct gets exactly sizeof(T) bytes; a payload that is
    // longer is refused just as a shorter one is.
    if (!GamePlatform::MessageSerializer::CheckMessageSize<T>(message.PayloadLength()))
        return std::nullopt;
    return GamePlatform::MessageSerializer::BytesToStruct<T>(message.Payload());
}

// A text that fills the rest of a payload: every byte belongs to it, a zero byte does not end it.
std::u16string RestOfPayloadText(std::span<const uint8_t> bytes);
// Takes the length from the array type, so it cannot disagree with the field; a plain pointer does
// not match this overload. The length counts bytes, not characters: a Chinese character takes two
// in code page 936, so a 20-byte field holds ten.
template<size_t N>
bool CopyText(int8_t (&field)[N], std::u16string_view text)
{
    return CopyText(field, N, text);
}
} // namespace GameHall
