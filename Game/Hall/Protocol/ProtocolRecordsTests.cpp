// The protocol's records: a text that fills its field exactly goes out whole, a longer one stops
// the request, and the handshake's tag rule.
#include <gtest/gtest.h>

#include "Game/Hall/Protocol/ProtocolRecords.h"
#include "Game/Hall/Protocol/ServerClient.h"

namespace GameHall
{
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
    EXPECT_EQ(ClientTagOf(HallWire::kProtocolVersion + 3 * 1000 + 2, HallWire::kProtocolVersion), 1000);
    // Below the version the difference wraps as an unsigned value.
    EXPECT_EQ(ClientTagOf(HallWire::kProtocolVersion - 1, HallWire::kProtocolVersion),
              static_cast<int32_t>(0xFFFFFFFFu / HallWire::kHandshakeDivisor));
}
} // namespace GameHall
