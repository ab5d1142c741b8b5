// The road to the landlord table in the real player on the hall's own bundle against the demo's
// servers (test_peer.py's demo, the table's demo round paced by the road's clock) and a content
// server offering the hall's content: a finger from the guest's login through the carousel, the
// room and its tables to chair 0 of table 0, beside the demo's other player on chair 1. There the
// finger answers the own call, and in the own lead picks the two fives from the dealt hand: a
// tap raises one and a second tap lowers it, then a slide from the other five onto it raises
// both, and the play button plays them. The screens are read on this side, the wire on the
// servers' side.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Classes/FingerRoadTestSupport.h"
#include "Classes/LandlordTableTestSupport.h"
#include "Classes/LauncherRunTestSupport.h"
#include "Content/Games/LandlordTable.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Games/Landlord/CallPanel.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/PlayControlPanel.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "ScriptAPI/Application.h"

namespace playerlandlordroadtest
{
using namespace fingerroad;
using namespace landlordtabletest;

constexpr int32_t kOwnTable = 0;
constexpr int32_t kOwnChair = 0;
// Frames a slide takes from one five's strip to the other's.
constexpr int kSlideMoves = 6;

class LandlordRoad final : public PhasedTableRoad
{
public:
    LandlordRoad() : PhasedTableRoad(GamesContent::kLandlordGameId, kOwnTable, kOwnChair, &LandlordPhase, "landlord") {}

private:
    const std::vector<std::function<bool()>>& Stages() override { return m_Stages; }
    const std::vector<std::function<bool()>> m_Stages = FromTheLoginToTheChairThen({
        [this] { return EnterTheTable(); },
        [this] { return AnswerTheCall(); },
        [this] { return TapAFive(); },
        [this] { return SeeOneRaised(); },
        [this] { return TapAFive(); },
        [this] { return SeeNoneRaised(); },
        [this] { return SlideFromFiveToFive(); },
        [this] { return SeeThePairAndPlayIt(); },
        [this] { return SeeTheFiguresAndThePlayedPair(); },
    });

    bool EnterTheTable()
    {
        if (m_Phase.empty() || AppRoot::GetState() != AppState::InGame)
            return NotYet(1800, "no landlord table after the seat");
        const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
        std::fprintf(stderr, "table: scene \"%s\", guest at table %d chair %d\n",
                     KolviEngine::Application::get_loadedLevelName()->ToUtf8().c_str(), me->get_TableId(), me->get_ChairId());
        return true;
    }

    // The own call's answer buttons, half a second after they show: the accepting answer (the
    // demo server takes only a call of 1 from the own chair).
    bool AnswerTheCall()
    {
        if (m_Phase != "Call")
            return NotYet(60 * 20, "no own call within 20 s of the table");
        if (m_Frame < m_PhaseStart + 30)
            return false;
        const sr::Ref<Landlord::LandlordCallPanel> call = KolviEngine::Object::FindObjectOfType<Landlord::LandlordCallPanel>();
        if (!Tap(call && call->AnswerButtonA ? call->AnswerButtonA->get_transform().Get() : nullptr, "call button"))
            return false;
        std::fprintf(stderr, "call: answered\n");
        return true;
    }

    // In the own lead, the hand checked once, a tap on the first five's strip.
    bool TapAFive()
    {
        if (m_Phase != "Turn")
            return NotYet(60 * 20, "no own lead within 20 s of the call");
        if (m_Frame < m_PhaseStart + 20)
            return false;
        if (!m_HandSeen)
        {
            if (const std::string error = CheckLandlordHand(); !error.empty())
                return Failed(error);
            std::fprintf(stderr, "hand: %zu cards, high to low\n", kLandlordHand);
            m_HandSeen = true;
        }
        const std::optional<uikit::Point> strip = LandlordCardStrip(kLandlordTapped[0]);
        if (!strip)
            return Failed("no first five on the screen");
        m_Fingers->Tap(*strip);
        Pause(0.3f);
        return true;
    }

    bool SeeOneRaised()
    {
        const Landlord::CardView* five = LandlordHandView(kLandlordTapped[0]);
        if (!five || !five->IsSelected() || Landlord::CardLogic::get_Instance().SelectedCount() != 1)
            return Failed("the tap did not raise the five alone");
        std::fprintf(stderr, "tap: one five raised\n");
        return true;
    }

    bool SeeNoneRaised()
    {
        const Landlord::CardView* five = LandlordHandView(kLandlordTapped[0]);
        if (!five || five->IsSelected() || Landlord::CardLogic::get_Instance().SelectedCount() != 0)
            return Failed("the second tap did not lower the five");
        std::fprintf(stderr, "tap: the five lowered again\n");
        return true;
    }

    // Pressed on the second five, slid onto the first and lifted there: the first toggles as the
    // finger enters it, the second as it lifts, so the selection holds them in the order the
    // demo server takes.
    bool SlideFromFiveToFive()
    {
        const std::optional<uikit::Point> from = LandlordCardStrip(kLandlordTapped[1]);
        const std::optional<uikit::Point> to = LandlordCardStrip(kLandlordTapped[0]);
        if (!from || !to)
            return Failed("no fives on the screen to slide over");
        m_Fingers->Drag(*from, *to, kSlideMoves);
        Pause(0.3f);
        return true;
    }

    bool SeeThePairAndPlayIt()
    {
        if (const std::string error = CheckLandlordSelection(); !error.empty())
            return Failed("after the slide " + error);
        const Landlord::CardLogic& logic = Landlord::CardLogic::get_Instance();
        if (logic.SelectedCards[0] != kLandlordTapped[0] || logic.SelectedCards[1] != kLandlordTapped[1])
            return Failed("the slide selected the fives out of order");
        std::fprintf(stderr, "slide: both fives raised\n");
        const sr::Ref<Landlord::PlayControlPanel> controls = KolviEngine::Object::FindObjectOfType<Landlord::PlayControlPanel>();
        if (!controls || !controls->PlayButton || !controls->PlayButton->get_activeSelf())
            return Failed("the play button is off with a pair selected on a free lead");
        return Tap(controls->PlayButton->get_transform().Get(), "play button");
    }

    // The play shown and the turn passed on: the figures seated and the pair in the own slots.
    bool SeeTheFiguresAndThePlayedPair()
    {
        if (m_Phase != "Played")
            return NotYet(60 * 10, "the pair was not played within 10 s of the tap");
        if (m_Frame < m_PhaseStart + 40)
            return false;
        if (const std::string error = CheckLandlordFigures(); !error.empty())
            return Failed(error);
        std::fprintf(stderr, "played: two figures seated, the pair in the own slots\n");
        return true;
    }

    bool Failed(const std::string& what)
    {
        Fail(what);
        return false;
    }

    bool m_HandSeen = false;
};

TEST(KolviPlayerLandlordRoadDeathTest, TheGuestSeatedAtTheLandlordTableCallsPicksAPairByTapsAndASlideAndPlaysIt)
{
    GamePlatform::PeerProcess hall(GamePlatform::PacedDemoScript());
    ASSERT_NE(hall.Port("entry"), 0);
    ASSERT_NE(hall.Port("room"), 0);
    TemporaryFolder folder("player-landlord-road");
    HttpTestPeer content(KOLVI_PYTHON, KOLVI_CONTENT_PEER, {ContentFolderScript(folder.Path(), KOLVI_HALL_CONTENT_PATH)});
    ASSERT_NE(content.Port(), 0);
    const std::string game = std::to_string(GamesContent::kLandlordGameId);
    EXPECT_EXIT(
        {
            LandlordRoad road;
            std::_Exit(RunRoad(road, hall.Port("entry"), content.Url("/"), folder.Path()));
        },
        testing::ExitedWithCode(0),
        "carousel: game " + game + " at the centre\n(.|\n)*"
        "table: scene \"" + game + "\", guest at table 0 chair 0\n(.|\n)*"
        "landlord: Call\n(.|\n)*"
        "call: answered\n(.|\n)*"
        "landlord: Turn\n(.|\n)*"
        "hand: 17 cards, high to low\n"
        "tap: one five raised\n"
        "tap: the five lowered again\n"
        "slide: both fives raised\n(.|\n)*"
        "landlord: Played\n(.|\n)*"
        "played: two figures seated, the pair in the own slots\n(.|\n)*"
        "road: done");
    const std::vector<GamePlatform::PeerProcess::Header>& headers = hall.Finish();
    // One sit-down, for table 0 chair 0.
    const auto sits = Received(headers, "room", 102, 2);
    ASSERT_EQ(sits.size(), 1u);
    EXPECT_EQ(sits.front().payloadHex, "0000" + HexText("", 61));
    // The own call (chair, kind, value 1) and the pair (count, then the 45 card bytes in the
    // order selected), byte for byte as the table's records lay them.
    const std::vector<GameRequest> expected = {
        {61, "0000" + HexI32(1)},
        {77, HexI32(2) + Hex(std::string{char(kLandlordTapped[0]), char(kLandlordTapped[1])} + std::string(43, '\0'))},
    };
    EXPECT_EQ(GameRequestsAtTheRoom(headers), expected);
}
} // namespace playerlandlordroadtest
