// The road to the gem table in the real player on the hall's own bundle against the demo's
// servers (test_peer.py's demo, the table's demo round paced by the road's clock) and a content
// server offering the hall's content: a finger from the guest's login through the carousel, the
// room and its chairs to chair 0 of table 0. There the finger switches auto-play on (the server's
// answer plays the bet panel's lines), the board deals, clears a group and refills, the stage's
// end opens the bonus, the finger starts the drop and the ball rolls down the pegs to the payout.
// The screens are read on this side, the wire on the servers' side.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "Classes/FingerRoadTestSupport.h"
#include "Classes/GemTableTestSupport.h"
#include "Classes/LauncherRunTestSupport.h"
#include "Content/Games/GemTableContent.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Games/GemBoard/GameController.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/Lobby/RoomEntryView.h"
#include "Game/Hall/UI/Lobby/RoomView.h"
#include "Game/Hall/UI/Lobby/TableListView.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "ScriptAPI/Application.h"

namespace playergemroadtest
{
using namespace fingerroad;

constexpr int32_t kGameId = GamesContent::kGemGameId;
constexpr int32_t kOwnTable = 0;
constexpr int32_t kOwnChair = 0;

class GemRoad final : public PhasedTableRoad
{
public:
    GemRoad() : PhasedTableRoad(kGameId, kOwnTable, kOwnChair, &gemtabletest::GemPhase, "gem") {}


private:
    const std::vector<std::function<bool()>>& Stages() override { return m_Stages; }
    const std::vector<std::function<bool()>> m_Stages = FromTheLoginToTheChairThen({
        [this] { return EnterTheTable(); },
        [this] { return PlayTheRound(); },
        [this] { return SeeThePayout(); },
    });

    bool EnterTheTable()
    {
        if (m_Phase.empty() || AppRoot::GetState() != AppState::InGame)
            return NotYet(1800, "no gem table after the seat");
        const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
        std::fprintf(stderr, "table: scene \"%s\", guest at table %d chair %d\n",
                     KolviEngine::Application::get_loadedLevelName()->ToUtf8().c_str(), me->get_TableId(), me->get_ChairId());
        return true;
    }

    // Auto-play's start and the bonus panel's start, each once it can be used.
    bool PlayTheRound()
    {
        if (m_Taps.Done())
            return true;
        KolviEngine::Transform* control = m_Taps.Due(m_Phase, int64_t(m_Frame - m_PhaseStart));
        if (!control)
            return NotYet(60 * 60, "the gem round did not reach its bonus within 60 s");
        const std::optional<uikit::Point> centre = m_Fingers->WidgetCentre(PathOf(control));
        if (!centre)
        {
            Fail("no " + PathOf(control) + " on the screen");
            return false;
        }
        std::fprintf(stderr, "tap: %s in %s\n", PathOf(control).c_str(), m_Phase.c_str());
        m_Fingers->Tap(*centre);
        return false;
    }

    // The ball's 10.8 s drop, then the server's payout on the panel.
    bool SeeThePayout()
    {
        if (m_Phase != "Payout")
            return NotYet(60 * 20, "no payout within 20 s of the drop's start");
        const sr::Ref<GemBoard::GemTableView> view = KolviEngine::Object::FindObjectOfType<GemBoard::GemTableView>();
        GemBoard::BonusPanel& bonus = *view->bonusPanel;
        std::fprintf(stderr, "payout: amount %lld, total %lld\n", (long long)bonus.firstValue, (long long)bonus.secondValue);
        return true;
    }

    gemtabletest::GemTaps m_Taps;
};

TEST(KolviPlayerGemRoadDeathTest, TheGuestSeatedAtTheGemTablePlaysByAutoPlayAndDropsTheBonusBallToThePayout)
{
    GamePlatform::PeerProcess hall(GamePlatform::PacedDemoScript());
    ASSERT_NE(hall.Port("entry"), 0);
    ASSERT_NE(hall.Port("room"), 0);
    TemporaryFolder folder("player-gem-road");
    HttpTestPeer content(KOLVI_PYTHON, KOLVI_CONTENT_PEER, {ContentFolderScript(folder.Path(), KOLVI_HALL_CONTENT_PATH)});
    ASSERT_NE(content.Port(), 0);
    const std::string game = std::to_string(kGameId);
    EXPECT_EXIT(
        {
            GemRoad road;
            std::_Exit(RunRoad(road, hall.Port("entry"), content.Url("/"), folder.Path()));
        },
        testing::ExitedWithCode(0),
        "carousel: game " + game + " at the centre\n(.|\n)*"
        "table: scene \"" + game + "\", guest at table 0 chair 0\n(.|\n)*"
        "gem: Refill\n(.|\n)*"
        "gem: Drop\n(.|\n)*"
        "payout: amount 500, total 100280\n(.|\n)*"
        "road: done");
    const std::vector<GamePlatform::PeerProcess::Header>& headers = hall.Finish();
    const std::vector<GameRequest> requests = GameRequestsAtTheRoom(headers);
    using Controller = GemBoard::GameController;
    // Auto-play on; the play of five lines at 50; the deal's, the clear's and the refill's
    // acknowledgements, each after its step; the bonus's start (flag 1, no path, no prize) and
    // the drop's end; byte for byte as the table's records lay them ("-": no payload).
    const std::vector<GameRequest> expected = {
        {Controller::kAutoPlaySubId, "01"},
        {Controller::kPlaySubId, "01010532000000"},
        {Controller::kAnimationDoneSubId, "-"},
        {Controller::kAnimationDoneSubId, "-"},
        {Controller::kAnimationDoneSubId, "-"},
        {Controller::kBonusStartSubId, "01" + std::string(48, '0')},
        {Controller::kBonusDoneSubId, "-"},
    };
    EXPECT_EQ(requests, expected);
}
} // namespace playergemroadtest
