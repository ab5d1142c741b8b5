// The road to the slot machine in the real player on the hall's own bundle against the demo's
// servers (test_peer.py's demo, the machine's demo round paced by the road's clock) and a content
// server offering the hall's content: a finger from the guest's login through the carousel, the
// room and its chairs to chair 0 of its one table (the demo's other player on chair 1). There the
// finger plays the machine's round through its controls: credit in, bet, a spin without a win, a
// two-line win collected, a one-line win staked on the dice, the guess and the collect; then the
// server's bonus round lights the ring and stops on its lamp. The screens are read on this side,
// the wire on the servers' side.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Classes/FingerRoadTestSupport.h"
#include "Classes/LauncherRunTestSupport.h"
#include "Classes/SlotTableTestSupport.h"
#include "Game/Games/SlotMachine/BonusRing.h"
#include "Game/Games/SlotMachine/SlotData.h"
#include "Content/Games/SlotTableContent.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Games/SlotMachine/GameController.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/Lobby/RoomEntryView.h"
#include "Game/Hall/UI/Lobby/RoomView.h"
#include "Game/Hall/UI/Lobby/TableListView.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "ScriptAPI/Application.h"

namespace playerslotroadtest
{
using namespace fingerroad;

constexpr int32_t kGameId = GamesContent::kSlotGameId;
// The demo's room of the machine has one table of 180 chairs, a list item a chair.
constexpr int32_t kOwnTable = 0;
constexpr int32_t kOwnChair = 0;
// The bonus light's stop of the demo round.
constexpr int32_t kBonusStopLamp = 12;

class SlotRoad final : public PhasedTableRoad
{
public:
    explicit SlotRoad(std::string notes) : PhasedTableRoad(kGameId, kOwnTable, kOwnChair, &slottabletest::SlotPhase, "machine"), m_NotesPath(std::move(notes)) {}


private:
    const std::vector<std::function<bool()>>& Stages() override { return m_Stages; }
    const std::vector<std::function<bool()>> m_Stages = FromTheLoginToTheChairThen({
        [this] { return EnterTheTable(); },
        [this] { return PlayTheRound(); },
        [this] { return SeeTheBonus(); },
    });

    // The machine's scene with its panels up.
    bool EnterTheTable()
    {
        const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
        if (m_Phase.empty() || AppRoot::GetState() != AppState::InGame)
        {
            if (m_Frame > m_StageStart + 1800)
                Fail("no slot machine with its panels after the seat (state " + std::to_string(int(AppRoot::GetState())) +
                     ", scene \"" + KolviEngine::Application::get_loadedLevelName()->ToUtf8() + "\", table " +
                     std::to_string(me ? me->get_TableId() : -1) + " chair " + std::to_string(me ? me->get_ChairId() : -1) + ")");
            return false;
        }
        std::fprintf(stderr, "table: scene \"%s\", guest at table %d chair %d\n",
                     KolviEngine::Application::get_loadedLevelName()->ToUtf8().c_str(), me->get_TableId(), me->get_ChairId());
        return true;
    }

    // The round's taps through the machine's controls, each once it can be used.
    bool PlayTheRound()
    {
        if (m_Taps.Done())
            return true;
        const std::optional<std::string> path = m_Taps.Due(m_Phase, int64_t(m_Frame - m_PhaseStart));
        if (!path)
            return NotYet(60 * 90, "the machine's round did not take every tap within 90 s");
        const std::optional<uikit::Point> centre = m_Fingers->WidgetCentre(*path);
        if (!centre && m_Taps.MayBeHidden())
            return false;
        if (!centre)
        {
            Fail("no " + *path + " on the screen");
            return false;
        }
        std::fprintf(stderr, "tap %zu: %s in %s\n", m_Taps.Next(), path->c_str(), m_Phase.c_str());
        m_Fingers->Tap(*centre);
        m_Taps.Tapped();
        return false;
    }

    // The server's bonus round lights the ring and stops on its lamp.
    bool SeeTheBonus()
    {
        SlotMachine::BonusRing* ring = SlotMachine::BonusRing::Instance();
        if (m_Phase != "Bonus" || !ring || ring->Running)
            return NotYet(60 * 20, "no bonus round stopped on its lamp within 20 s of the last tap");
        const SlotMachine::SlotData& data = SlotMachine::SlotData::get_Instance();
        std::ofstream(m_NotesPath) << "lamp " << ring->Lamp << "\ncredits " << data.Credits << "\n";
        std::fprintf(stderr, "bonus: stopped on lamp %d\n", ring->Lamp);
        return true;
    }

    const std::string m_NotesPath;
    slottabletest::SlotTaps m_Taps;
};

TEST(KolviPlayerSlotRoadDeathTest, TheGuestSeatedAtTheSlotMachinePlaysItsRoundByTheControlsAndSeesTheBonusStop)
{
    GamePlatform::PeerProcess hall(GamePlatform::PacedDemoScript());
    ASSERT_NE(hall.Port("entry"), 0);
    ASSERT_NE(hall.Port("room"), 0);
    TemporaryFolder folder("player-slot-road");
    HttpTestPeer content(KOLVI_PYTHON, KOLVI_CONTENT_PEER, {ContentFolderScript(folder.Path(), KOLVI_HALL_CONTENT_PATH)});
    ASSERT_NE(content.Port(), 0);
    const std::string notesPath = folder.Path() + "/road-notes.txt";
    const std::string game = std::to_string(kGameId);
    EXPECT_EXIT(
        {
            SlotRoad road(notesPath);
            std::_Exit(RunRoad(road, hall.Port("entry"), content.Url("/"), folder.Path()));
        },
        testing::ExitedWithCode(0),
        "carousel: game " + game + " at the centre\n(.|\n)*"
        "table: scene \"" + game + "\", guest at table 0 chair 0\n(.|\n)*"
        "machine: Dice\n(.|\n)*"
        "bonus: stopped on lamp 12\n(.|\n)*"
        "road: done");
    const std::vector<GamePlatform::PeerProcess::Header>& headers = hall.Finish();
    const std::vector<GameRequest> requests = GameRequestsAtTheRoom(headers);
    using Controller = SlotMachine::GameController;
    const std::string spin = "01";
    // Credit in; one bet step; three spins; the bet panel's collect; the double-up, its first
    // guess and the collect of the doubled win; byte for byte as the machine's records lay them.
    const std::vector<GameRequest> expected = {
        {Controller::kCreditSubId, "01"},
        {Controller::kBetSubId, "00010000000000000000"},
        {Controller::kSpinSubId, spin},
        {Controller::kSpinSubId, spin},
        {Controller::kCollectSubId, "0000000000"},
        {Controller::kSpinSubId, spin},
        {Controller::kDoubleUpSubId, "00"},
        {Controller::kDiceGuessSubId, "0100000000000000"},
    };
    ASSERT_GE(requests.size(), expected.size() + 1);
    EXPECT_EQ(std::vector<GameRequest>(requests.begin(), requests.begin() + std::ptrdiff_t(expected.size())), expected);
    EXPECT_EQ(requests[expected.size()].sub, Controller::kCollectSubId);
    std::ifstream notes(notesPath);
    std::string word;
    int32_t lamp = -1;
    while (notes >> word)
        if (word == "lamp")
            notes >> lamp;
    EXPECT_EQ(lamp, kBonusStopLamp);
}
} // namespace playerslotroadtest
