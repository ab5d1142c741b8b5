// The protocol's records: a text that fills its field exactly goes out whole, a longer one stops
// the request, the handshake's tag rule, and the single bits of a room's kind word.
#include <gtest/gtest.h>

#include "Game/Hall/Protocol/ProtocolRecords.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Protocol/ServerClient.h"

namespace GameHall
{
// Each "a" is one byte in code page 936, so 50 of them use the whole digest field and leave no
// closing zero. The read back must therefore stop at the field's end. With 51 the copy fails, and
// the first byte still being 0 shows that no part was written.
TEST(HallProtocolRecords, TextsFillTheirFieldOrStopTheRequest)
{
    MSG_GP_C_ROOM_LOGIN_REQ record{};
    const std::u16string full(50, u'a');
    EXPECT_TRUE(CopyText(record.PasswordDigest, full));
    EXPECT_EQ(GamePlatform::MessageSerializer::BytesToString(record.PasswordDigest), full);
    MSG_GP_C_ROOM_LOGIN_REQ other{};
    EXPECT_FALSE(CopyText(other.PasswordDigest, full + u"b"));
    EXPECT_EQ(other.PasswordDigest[0], 0);
}

TEST(HallProtocolRecords, ClientTagIsTheUnsignedDifferenceDividedDown)
{
    // The difference is 3002, and a divisor of 3 gives 1000 with the remainder 2 dropped.
    EXPECT_EQ(ClientTagOf(HallWire::kProtocolVersion + 3 * 1000 + 2, HallWire::kProtocolVersion), 1000);
    // Below the version the difference wraps as an unsigned value.
    EXPECT_EQ(ClientTagOf(HallWire::kProtocolVersion - 1, HallWire::kProtocolVersion),
              static_cast<int32_t>(0xFFFFFFFFu / HallWire::kHandshakeDivisor));
}

// One room kind word and what each test of RoomKindTest must say about it. In the rows below,
// special goes with bit 23 or bit 20, either being enough.
struct KindWordCase
{
    uint32_t word;
    bool special, bit23, bit20, bit18, bit16, bit2;
};

class RoomKindTestTable : public ::testing::TestWithParam<KindWordCase>
{
};

TEST_P(RoomKindTestTable, ReadsOnlyItsOwnBit)
{
    const KindWordCase& c = GetParam();
    EXPECT_EQ(RoomKindTest::IsSpecial(c.word), c.special);
    EXPECT_EQ(RoomKindTest::HasBit23(c.word), c.bit23);
    EXPECT_EQ(RoomKindTest::HasBit20(c.word), c.bit20);
    EXPECT_EQ(RoomKindTest::HasBit18(c.word), c.bit18);
    EXPECT_EQ(RoomKindTest::HasBit16(c.word), c.bit16);
    EXPECT_EQ(RoomKindTest::HasBit2(c.word), c.bit2);
}

// The mask is 0x950004, so its complement in the rows below is 0xFF6AFFFB.
constexpr uint32_t kAllTestedBits = 0x800000u | 0x100000u | 0x40000u | 0x10000u | 0x4u;

INSTANTIATE_TEST_SUITE_P(
    Words, RoomKindTestTable,
    ::testing::Values(KindWordCase{0u, false, false, false, false, false, false},
                      // Bit 21 alone, and every bit but the tested ones, pass nothing.
                      KindWordCase{0x200000u, false, false, false, false, false, false},
                      KindWordCase{~kAllTestedBits, false, false, false, false, false, false},
                      KindWordCase{0x900000u, true, true, true, false, false, false},
                      KindWordCase{0x800000u, true, true, false, false, false, false},
                      KindWordCase{0x100000u, true, false, true, false, false, false},
                      KindWordCase{0x40000u, false, false, false, true, false, false},
                      KindWordCase{0x10000u, false, false, false, false, true, false},
                      KindWordCase{0x4u, false, false, false, false, false, true},
                      KindWordCase{0xFFFFFFFFu, true, true, true, true, true, true}),
    [](const ::testing::TestParamInfo<KindWordCase>& info) {
        // "Word" and eight hex digits need 13 bytes with the closing zero. GoogleTest wants unique
        // names of letters, digits and underscores, which distinct words give.
        char name[16];
        std::snprintf(name, sizeof name, "Word%08X", info.param.word);
        return std::string(name);
    });
} // namespace GameHall
