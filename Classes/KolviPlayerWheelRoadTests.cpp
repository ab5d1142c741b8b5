// The road to the animal wheel in the real player on the hall's own bundle against the demo's
// servers (test_peer.py's demo: entry, hall and room servers, the wheel's demo round paced by the
// road's frames) and a content server offering the hall's content as the build wrote it: every
// step a finger on the drawn widget, from the guest's login through the carousel, the room and
// the chairs to a chip on an area of the wheel. The screens are read on this side, the wire on
// the servers' side.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/LauncherRunTestSupport.h"
#include "Classes/WheelRoadTestSupport.h"
#include "Game/Games/AnimalWheel/GameController.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Hall/UI/Lobby/RoomView.h"
#include "Host/Http/Testing/HttpTestPeer.h"

namespace playerwheelroadtest
{
using namespace fingerroad;

// The demo's guest and the wheel's bet list (test_peer.py's demo, the wheel's records).
constexpr int32_t kGuestId = 10001;
constexpr int32_t kGuestTypeId = 1;
constexpr const char* kGuestDigest = "00000000000000000000000000000000";
constexpr size_t kBetListBytes = 64;

TEST(KolviPlayerWheelRoadDeathTest, TapsLeadFromTheLobbyThroughTheWheelsRoomAndChairsToABetTheServerEchoes)
{
    GamePlatform::PeerProcess hall(GamePlatform::PacedDemoScript());
    ASSERT_NE(hall.Port("entry"), 0);
    ASSERT_NE(hall.Port("room"), 0);
    TemporaryFolder folder("player-wheel-road");
    HttpTestPeer content(KOLVI_PYTHON, KOLVI_CONTENT_PEER, {ContentFolderScript(folder.Path(), KOLVI_HALL_CONTENT_PATH)});
    ASSERT_NE(content.Port(), 0);
    const std::string game = std::to_string(WheelRoad::kGameId);
    EXPECT_EXIT(
        {
            WheelRoad road;
            std::_Exit(RunRoad(road, hall.Port("entry"), content.Url("/"), folder.Path()));
        },
        testing::ExitedWithCode(0),
        "lobby: state 2, game 101 at the centre\n(.|\n)*"
        "carousel: game " + game + " at the centre after [1-9] taps\n(.|\n)*"
        "room mode: state 3, room \"Animal Wheel Hall\" of game " + game + "\n(.|\n)*"
        "chairs: state 4, room logged in, 2 players, 180 chairs, 8 a page\n(.|\n)*"
        "taken chair: tip " + Names::kTableSeatTakenTip + "\n(.|\n)*"
        "seated: tip " + Names::kTableEnteringTip + ", guest at table 0 chair 0\n(.|\n)*"
        "wheel scene: \"AnimalWheel\", state 6, after 2 s, connection the room client\n(.|\n)*"
        "bet accepted: area 3 stake 100, the server's total 100\n(.|\n)*"
        "road: done");
    const std::vector<GamePlatform::PeerProcess::Header>& headers = hall.Finish();
    // The icon asks the hall for the wheel's rooms by its type and id.
    const auto lists = Received(headers, "hall", 101, 3);
    ASSERT_FALSE(lists.empty());
    EXPECT_EQ(lists.back().payloadHex, HexI32(kGuestTypeId) + HexI32(WheelRoad::kGameId));
    // One room login with the wheel's id, the guest and its digest; the taken chair's tap asked
    // for nothing, the one sit-down for table 0, chair 0 (the first item of the chairs).
    const auto logins = Received(headers, "room", 100, 5);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins.front().payloadHex,
              HexI32(WheelRoad::kGameId) + HexI32(kGuestId) + HexI32(0) + HexI32(0) + HexText(kGuestDigest, 50));
    const auto sits = Received(headers, "room", 102, 2);
    ASSERT_EQ(sits.size(), 1u);
    EXPECT_EQ(sits.front().payloadHex, "0000" + HexText("", 61));
    // The chip went out as the bet list, the area's stake in its slot.
    const auto bets =
        Received(headers, "room", GameHall::IGameConnection::kGameMainId, AnimalWheel::GameController::kPlaceBetsSubId);
    ASSERT_FALSE(bets.empty());
    EXPECT_EQ(bets.front().payloadHex.size(), 2 * kBetListBytes);
    EXPECT_EQ(bets.front().payloadHex.substr(8 * WheelRoad::kBetArea, 8), HexI32(100));
}
} // namespace playerwheelroadtest
