// The road to the Bet15 table in the real player on the hall's own bundle against the demo's
// servers (test_peer.py's demo, the table's demo round paced by the road's clock) and a content
// server offering the hall's content: a finger from the guest's login through the carousel, the
// room and its chairs to chair 0 of table 0. There, in betting, the finger places the first chip
// on area 0, picks the second chip, places it on area 4 and applies for the banker seat; the
// answers show in the table's state; the back button then shows only the busy notice, which its
// button hides, and the round goes on through its show to the reveal. Then, the table's feature
// being on (the demo's SubId 65, at which the table's spawner placed the extras holding the value
// panel), the info button opens the value panel over the info panel, where the finger chooses area
// 14 and sends it. In the next free time the back button brings the hall's question, whose confirm
// goes back to the lobby. The screens are read on this side, the wire on the servers' side.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Bet15TableTestSupport.h"
#include "Classes/FingerRoadTestSupport.h"
#include "Classes/LauncherRunTestSupport.h"
#include "Content/Games/Bet15TableContent.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Games/Bet15/AreaDesignatePanel.h"
#include "Game/Games/Bet15/GameController.h"
#include "Game/Games/Bet15/Bet15State.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/Lobby/HallView.h"
#include "Game/Hall/UI/MessageBox.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "ScriptAPI/Application.h"

namespace playerbet15roadtest
{
using namespace fingerroad;

constexpr int32_t kGameId = GamesContent::kBet15GameId;
constexpr int32_t kOwnTable = 0;
constexpr int32_t kOwnChair = 0;

class Bet15Road final : public PhasedTableRoad
{
public:
    Bet15Road() : PhasedTableRoad(kGameId, kOwnTable, kOwnChair, &bet15tabletest::Bet15Phase, "bet15") {}

private:
    const std::vector<std::function<bool()>>& Stages() override { return m_Stages; }
    const std::vector<std::function<bool()>> m_Stages = FromTheLoginToTheChairThen({
        [this] { return EnterTheTable(); },
        [this] { return BetByTaps(); },
        [this] { return BackDuringTheRound(); },
        [this] { return SeeOnlyTheBusyNotice(); },
        [this] { return SeeTheNoticeHidden(); },
        [this] { return SeeTheReveal(); },
        [this] { return TapOnce(kInfoButton, "info button"); },
        [this] { return ChooseTheLastArea(); },
        [this] { return TapOnce(kSendButton, "value panel's send"); },
        [this] { return LetTheChoiceLeave(); },
        [this] { return BackInTheFreeTime(); },
        [this] { return ConfirmTheLeave(); },
        [this] { return ReachTheLobbyAgain(); },
    });

    static constexpr const char* kInfoButton = "Bet15Table/InfoButton";
    static constexpr const char* kBackButton = "Bet15Table/BackButton";
    static constexpr const char* kBusyNotice = "Bet15Table/BusyNotice";
    static constexpr const char* kBusyNoticeButton = "Bet15Table/BusyNotice/Close";
    // The extras the spawner placed under itself at the feature notice.
    static constexpr const char* kLastAreaButton = "Bet15Table/Extras/Bet15Extras/ValuePanel/Designate/Value14";
    static constexpr const char* kSendButton = "Bet15Table/Extras/Bet15Extras/ValuePanel/Designate/Send";

    bool TapOnce(const char* widget, const char* what)
    {
        const std::optional<uikit::Point> centre = m_Fingers->WidgetCentre(widget);
        if (!centre)
        {
            Fail(std::string("no ") + what + " on the screen");
            return false;
        }
        std::fprintf(stderr, "tap: %s\n", widget);
        m_Fingers->Tap(*centre);
        return true;
    }

    // Stages start once the finger is up: the send's click is in; a second more for its message
    // to leave before the road ends.
    bool LetTheChoiceLeave()
    {
        if (!m_SendLanded)
        {
            m_SendLanded = true;
            Pause(1.0f);
            return false;
        }
        return true;
    }

    // The info button shows the value panel while the feature is on; its last area's button
    // chooses area 14.
    bool ChooseTheLastArea()
    {
        if (!Bet15::Bet15State::get_Instance().featureFlag)
        {
            Fail("the feature is off after the demo's notice");
            return false;
        }
        if (!m_Fingers->WidgetCentre(kLastAreaButton))
            return NotYet(300, "no value panel after the info button");
        std::fprintf(stderr, "value panel: shown\n");
        return TapOnce(kLastAreaButton, "value panel's area 14");
    }

    // The back button during the round, in betting or the show, which outlasts the notice's taps.
    bool BackDuringTheRound()
    {
        if (m_Phase != "Phase1" && m_Phase != "Phase2")
        {
            Fail("the bets were checked outside the round: " + m_Phase);
            return false;
        }
        return TapOnce(kBackButton, "back button during the round");
    }

    // The notice, no question, still at the table; its button hides it.
    bool SeeOnlyTheBusyNotice()
    {
        if (!m_Fingers->WidgetCentre(kBusyNoticeButton))
            return NotYet(120, "no busy notice after the back button during the round");
        const sr::Ref<MessageBox> box = MessageBox::get_instance();
        if ((box && box->IsShown()) || AppRoot::GetState() != AppState::InGame)
        {
            Fail("the back button during the round asked to leave");
            return false;
        }
        std::fprintf(stderr, "busy notice: shown in phase %d\n", int(Bet15::Bet15State::get_Instance().phase));
        return TapOnce(kBusyNoticeButton, "busy notice's button");
    }

    bool SeeTheNoticeHidden()
    {
        if (m_Fingers->WidgetCentre(kBusyNotice))
            return NotYet(120, "the busy notice stays after its button");
        std::fprintf(stderr, "busy notice: hidden\n");
        return true;
    }

    // The next free time (the demo's rounds come one after another): the back button.
    bool BackInTheFreeTime()
    {
        if (m_Phase != "Phase0")
            return NotYet(60 * 60, "no free time within a minute of the choice");
        std::fprintf(stderr, "free time: back\n");
        return TapOnce(kBackButton, "back button in the free time");
    }

    // The hall's question, answered yes once it has scaled in (it takes taps only then).
    bool ConfirmTheLeave()
    {
        const sr::Ref<MessageBox> box = MessageBox::get_instance();
        if (!box || !box->IsShown() || !box->okButton)
            return NotYet(600, "no question after the back button in the free time");
        if (!m_QuestionSeen)
        {
            m_QuestionSeen = true;
            std::fprintf(stderr, "leave: the hall's question shown\n");
            Pause(1);
            return false;
        }
        return Tap(box->okButton->get_transform().Get(), "question's ok button");
    }

    bool ReachTheLobbyAgain()
    {
        if (!HallView::get_Instance() || AppRoot::GetState() != AppState::LobbyHome)
            return NotYet(1200, "no lobby after the confirm");
        std::fprintf(stderr, "back in the lobby: the table's feature %s, phase %d\n",
                     Bet15::Bet15State::get_Instance().featureFlag ? "on" : "off", int(Bet15::Bet15State::get_Instance().phase));
        return true;
    }

    bool EnterTheTable()
    {
        if (m_Phase.empty() || AppRoot::GetState() != AppState::InGame)
            return NotYet(1800, "no Bet15 table after the seat");
        const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
        std::fprintf(stderr, "table: scene \"%s\", guest at table %d chair %d\n",
                     KolviEngine::Application::get_loadedLevelName()->ToUtf8().c_str(), me->get_TableId(), me->get_ChairId());
        return true;
    }

    // The betting phase's taps, each on the first frame the finger is free at or after its own
    // (a tap holds the finger a few frames); then the answers in the state, at the answered frame
    // or, where the machine draws too few frames to reach it, once betting is over.
    bool BetByTaps()
    {
        const bool tapped = m_Checked > bet15tabletest::kBet15LastTapFrame;
        if (m_Phase != "Phase1" && !tapped)
            return NotYet(60 * 20, "no betting within 20 s of the table");
        const int64_t framesIn = m_Phase == "Phase1" ? int64_t(m_Frame - m_PhaseStart) : bet15tabletest::kBet15AnsweredFrame;
        for (; m_Checked <= framesIn; ++m_Checked)
            if (const char* widget = bet15tabletest::Bet15TapDue(m_Checked))
            {
                TapOnce(widget, widget);
                ++m_Checked;
                return false;
            }
        if (framesIn < bet15tabletest::kBet15AnsweredFrame)
            return false;
        const std::string unanswered = bet15tabletest::Bet15Bets(*m_Fingers, bet15tabletest::kBet15AnsweredFrame);
        if (!unanswered.empty())
        {
            Fail(unanswered);
            return false;
        }
        std::fprintf(stderr, "bets: 1000 on area 0, 5000 on area 4, the guest first in the banker queue\n");
        return true;
    }

    // The show runs to its end and the reveal brings the round's result into the history.
    bool SeeTheReveal()
    {
        if (m_Phase != "Phase3")
            return NotYet(60 * 40, "no reveal within 40 s of the bets");
        std::fprintf(stderr, "revealed: newest kind %d\n", int(Bet15::Bet15State::get_Instance().historyKinds[0]));
        return true;
    }

    int64_t m_Checked = 0;
    bool m_SendLanded = false;
    bool m_QuestionSeen = false;
};

TEST(KolviPlayerBet15RoadDeathTest, TheGuestSeatedAtTheBet15TableBetsAndAppliesForTheBankByTapsAndSeesTheReveal)
{
    GamePlatform::PeerProcess hall(GamePlatform::PacedDemoScript());
    ASSERT_NE(hall.Port("entry"), 0);
    ASSERT_NE(hall.Port("room"), 0);
    TemporaryFolder folder("player-bet15-road");
    HttpTestPeer content(KOLVI_PYTHON, KOLVI_CONTENT_PEER, {ContentFolderScript(folder.Path(), KOLVI_HALL_CONTENT_PATH)});
    ASSERT_NE(content.Port(), 0);
    const std::string game = std::to_string(kGameId);
    // On a slow machine the bets are checked once betting is over, after the next phase's line:
    // the bets' line only follows betting's.
    const std::string bets = "bets: 1000 on area 0, 5000 on area 4, the guest first in the banker queue";
    EXPECT_EXIT(
        {
            Bet15Road road;
            std::_Exit(RunRoad(road, hall.Port("entry"), content.Url("/"), folder.Path()));
        },
        testing::ExitedWithCode(0),
        "carousel: game " + game + " at the centre\n(.|\n)*"
        "table: scene \"" + game + "\", guest at table 0 chair 0\n(.|\n)*"
        "bet15: Phase1\n(.|\n)*"
        + bets + "\n(.|\n)*"
        "busy notice: shown in phase [12]\n(.|\n)*"
        "busy notice: hidden\n(.|\n)*"
        "revealed: newest kind 7\n(.|\n)*"
        "value panel: shown\n(.|\n)*"
        "tap: Bet15Table/Extras/Bet15Extras/ValuePanel/Designate/Send\n(.|\n)*"
        "free time: back\n(.|\n)*"
        "leave: the hall's question shown\n(.|\n)*"
        "back in the lobby: the table's feature off, phase 0\n(.|\n)*"
        "road: done");
    const std::vector<GamePlatform::PeerProcess::Header>& headers = hall.Finish();
    using Controller = Bet15::GameController;
    // The two bets (chair, area, chip) and the banker application (chair), byte for byte as the
    // table's records lay them, in the order tapped.
    std::vector<GameRequest> requests;
    for (const GameRequest& request : GameRequestsAtTheRoom(headers))
        if (request.sub == Controller::kBetSubId || request.sub == Controller::kApplyBankerSubId)
            requests.push_back(request);
    const std::vector<GameRequest> expected = {
        {Controller::kBetSubId, "000000"},
        {Controller::kBetSubId, "000401"},
        {Controller::kApplyBankerSubId, "00"},
    };
    EXPECT_EQ(requests, expected);
    // The value panel's choice: the own chair and area 14.
    std::vector<GameRequest> designated;
    for (const GameRequest& request : GameRequestsAtTheRoom(headers))
        if (request.sub == Bet15::AreaDesignatePanel::kDesignateSubId)
            designated.push_back(request);
    EXPECT_EQ(designated, (std::vector<GameRequest>{{Bet15::AreaDesignatePanel::kDesignateSubId, "000e"}}));
}
} // namespace playerbet15roadtest
