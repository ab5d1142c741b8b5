// The road to the roulette table in the real player on the hall's own bundle against the demo's
// servers (test_peer.py's demo, the table's demo round paced by the road's frames) and a content
// server offering the hall's content: a finger from the guest's login through the carousel, the
// room and its tables to the first chair of table 0, beside the demo's other player on chair 1.
// There the roulette scene seats both players with their chips and fills the rack. The screens
// are read on this side, the wire on the servers' side.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Classes/FingerRoadTestSupport.h"
#include "Classes/LauncherRunTestSupport.h"
#include "Content/Games/RouletteTableContent.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Games/Roulette/ChipColumn.h"
#include "Game/Games/Roulette/ChipManager.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/RouletteWheelOrder.h"
#include "Game/Games/Roulette/TableSeat.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/Lobby/RoomEntryView.h"
#include "Game/Hall/UI/Lobby/RoomView.h"
#include "Game/Hall/UI/Lobby/TableListView.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "ScriptAPI/Application.h"

namespace playerrouletteroadtest
{
using namespace fingerroad;

constexpr int32_t kOwnChair = 0;
constexpr int32_t kOtherChair = 1;

class RouletteRoad final : public LobbyToTableRoad
{
public:
    RouletteRoad() : LobbyToTableRoad(GamesContent::kRouletteGameId, 0, kOwnChair) {}

private:
    const std::vector<std::function<bool()>>& Stages() override { return m_Stages; }
    const std::vector<std::function<bool()>> m_Stages = FromTheLoginToTheChairThen({
        [this] { return EnterTheTable(); },
        [this] { return SeeBothPlayersSeated(); },
    });

    bool EnterTheTable()
    {
        if (!Roulette::RouletteTable::get_Instance() || AppRoot::GetState() != AppState::InGame)
            return NotYet(1800, "no roulette table after the seat");
        const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
        std::fprintf(stderr, "table: scene \"%s\", guest at table %d chair %d\n",
                     KolviEngine::Application::get_loadedLevelName()->ToUtf8().c_str(), me->get_TableId(), me->get_ChairId());
        return true;
    }

    // Within 10 s of the scene: the own seat shows chair 0 and the next seat chair 1, both with
    // chips on their stands, the other four seats empty, and the rack's five columns full.
    bool SeeBothPlayersSeated()
    {
        const Roulette::RouletteTable* table = Roulette::RouletteTable::get_Instance();
        std::string seated;
        for (int32_t view = 0; view < Roulette::RouletteTable::kSeatSlots; ++view)
        {
            const Roulette::TableSeat* seat = table->SeatAt(view);
            if (seat && !seat->isEmpty && seat->view && seat->view->column && seat->view->column->Count() > 0)
                seated += std::to_string(view) + ":" + std::to_string(seat->chair) + " ";
        }
        int32_t fullColumns = 0;
        for (const int32_t id : Roulette::RouletteWheelOrder::ChipIds())
            if (table->chipManager && table->chipManager->RackColumn(id)->CountOfKind(id) == Roulette::ChipManager::kColumnCapacity)
                ++fullColumns;
        const std::string expected = "0:" + std::to_string(kOwnChair) + " 1:" + std::to_string(kOtherChair) + " ";
        if (seated != expected || fullColumns != 5)
        {
            if (Now() > m_StageStartTime + 10)
                Fail("within 10 s the seats with chips were \"" + seated + "\" and " + std::to_string(fullColumns) + " rack columns full");
            return false;
        }
        std::fprintf(stderr, "seated: %s, 5 rack columns full\n", seated.c_str());
        return true;
    }

};

TEST(KolviPlayerRouletteRoadDeathTest, TheGuestSeatedAtTheRouletteTableSeesBothPlayersChipsAndTheFullRack)
{
    GamePlatform::PeerProcess hall(GamePlatform::PacedDemoScript());
    ASSERT_NE(hall.Port("entry"), 0);
    ASSERT_NE(hall.Port("room"), 0);
    TemporaryFolder folder("player-roulette-road");
    HttpTestPeer content(KOLVI_PYTHON, KOLVI_CONTENT_PEER, {ContentFolderScript(folder.Path(), KOLVI_HALL_CONTENT_PATH)});
    ASSERT_NE(content.Port(), 0);
    const std::string game = std::to_string(GamesContent::kRouletteGameId);
    EXPECT_EXIT(
        {
            RouletteRoad road;
            std::_Exit(RunRoad(road, hall.Port("entry"), content.Url("/"), folder.Path()));
        },
        testing::ExitedWithCode(0),
        "carousel: game " + game + " at the centre\n(.|\n)*"
        "room: \"Roulette Hall\" of game " + game + "\n(.|\n)*"
        "table: scene \"" + game + "\", guest at table 0 chair 0\n(.|\n)*"
        "seated: 0:0 1:1 , 5 rack columns full\n(.|\n)*"
        "road: done");
    const std::vector<GamePlatform::PeerProcess::Header>& headers = hall.Finish();
    // One sit-down, for table 0 chair 0.
    const auto sits = Received(headers, "room", 102, 2);
    ASSERT_EQ(sits.size(), 1u);
    EXPECT_EQ(sits.front().payloadHex, "0000" + HexText("", 61));
}
} // namespace playerrouletteroadtest
