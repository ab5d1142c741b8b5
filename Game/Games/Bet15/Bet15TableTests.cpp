// A Bet15 round against the scripted game server through the real room client: the betting
// scene, the round start, an own bet (byte-exact), a banker application and a repeat of the last
// bets with their answers, the result show, the settlement and the reveal, in order,
// with the state following them.
#include "Game/Games/Testing/GameTableFixture.h"

#include "Game/Games/Bet15/AreaDesignatePanel.h"
#include "Game/Games/Bet15/Bet15Events.h"
#include "Game/Games/Bet15/Bet15RoundLogic.h"
#include "Game/Games/Bet15/Bet15State.h"
#include "Game/Games/Bet15/Bet15TablePresenter.h"
#include "Game/Games/Bet15/GameController.h"
#include "Game/Games/Bet15/Testing/Bet15RecordingViews.h"

namespace Bet15
{
namespace
{
using namespace GameTables::Testing;

// Seen again as the leading byte 03 in the requests that carry a chair.
constexpr int32_t kSeatedChair = 3;

// The state is a singleton that outlives a test, so the destructor releases it; otherwise phase,
// bets and history of one test would leak into the next.
class Bet15TableTest : public GameTableFixture
{
protected:
    Bet15TableTest() { RecordGameEvents<Bet15EventId>(kBet15KeyLimit); }
    ~Bet15TableTest() override { Bet15State::ReleaseInstance(); }
};

TEST_F(Bet15TableTest, PlaysARoundAgainstTheScriptedServer)
{
    const std::string chair = std::to_string(kSeatedChair);
    // The server's side of the round in order. Each expected request is answered by the record
    // after it, and the client sends it in reaction to the record before it: the round start
    // brings the bet, the bet's answer the banker application, and that answer the repeat.
    const std::string steps = Steps({
        "{\"status\":21}",
        "{\"scene\":{\"record\":\"Bet15SceneRecord\",\"values\":" +
            JsonObject({{"betSeconds", "18"}, {"countdown", "11"}, {"bankerChair", "255"}, {"historyKinds", "[1,2,255]"}}) + "}}",
        SendRecord(54, "Bet15RoundStart", JsonObject({{"bankerChair", "255"}, {"bankerRounds", "0"}})),
        ExpectRecord(61, "Bet15BetRequest", JsonObject({{"chair", chair}, {"area", "14"}, {"chipIndex", "4"}})),
        SendRecord(62, "Bet15BetResult", JsonObject({{"code", "0"}, {"chair", chair}, {"areaTotals", "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,100000]"}})),
        ExpectRecord(57, "Bet15ChairRequest", JsonObject({{"chair", chair}})),
        SendRecord(58, "Bet15BankerApplyResult",
                   JsonObject({{"applicantChair", chair}, {"bankerChair", "255"}, {"bankerQueue", "[" + chair + ",255]"}})),
        ExpectRecord(84, "NoPayload"),
        SendRecord(85, "Bet15BetsRepeated", JsonObject({{"chair", chair}, {"amounts", "[0,0,5000]"}})),
        SendRecord(55, "Bet15ResultShow", JsonObject({{"pieceNumbers", "33"}, {"resultSlots", "[1,2,3,4,5,6]"}})),
        SendRecord(63, "Bet15RoundResult", JsonObject({{"historyKinds", "[1,2,7]"}, {"pairB", "[40,41]"}})),
        SendRecord(69, "NoPayload"),
    });
    PeerProcess peer(TableScript(steps.substr(1, steps.size() - 2), kSeatedChair, KOLVI_BET15_RECORDS));
    const sr::Ref<GameController> game = GameController::get_Instance();
    Testing::RecordingViews views;
    // Logic and presenter are made without a scene, so the test calls their life-cycle methods by
    // hand. Their listeners have to be bound before SeatAndEnter, or the betting scene could
    // arrive unheard. The presenter's Start is left out, as no widget is needed here.
    const sr::Ref<Bet15RoundLogic> logic = sr::New<Bet15RoundLogic>();
    const sr::Ref<Bet15TablePresenter> presenter = sr::New<Bet15TablePresenter>();
    logic->Awake();
    logic->OnEnable();
    presenter->OnEnable();
    const Bet15State& state = Bet15State::get_Instance();
    // Drives the client's half of the script: every request waits for the event that should
    // precede it, which keeps the order of messages fixed without timing. The chip is selected
    // before the bet because the request carries its index.
    onEvent = [&](GameCore::GameEvent& event) {
        if (sr::As<Bet15RoundStartEvent>(&event))
        {
            logic->SelectChip(4);
            logic->PlaceBet(14);
        }
        else if (sr::As<Bet15BetResultEvent>(&event))
            logic->ApplyBanker();
        else if (sr::As<Bet15BankerApplyResultEvent>(&event))
            logic->RepeatBets();
    };
    ASSERT_TRUE(SeatAndEnter(peer, *game, 8, kSeatedChair));
    // One key for each of the eight records the server sends, in script order: the betting scene
    // gives 3, the round start 9, and the closing settlement and reveal 14 and 15.
    const std::vector<int32_t> expected{3, 9, 13, 11, 18, 10, 14, 15};
    ASSERT_TRUE(RunFramesUntil([&] { return delivered.size() >= expected.size(); })) << ::testing::PrintToString(DeliveredKeys());
    EXPECT_EQ(DeliveredKeys(), expected);

    // The state follows: the betting scene's phase and lengths, the queue of the application's
    // answer, the own repeated bets, the settlement's history and figures, the reveal's phase.
    EXPECT_EQ(state.betSeconds, 18);
    EXPECT_EQ(state.chipIndex, 4);
    EXPECT_EQ(state.bankerQueue[0], kSeatedChair);
    // The repeated amounts 0, 0, 5000 put 5000 on area 2, both as the own bet and in the area's
    // total.
    EXPECT_EQ(state.myBets[2], 5000);
    EXPECT_EQ(state.areaTotals[2], 5000);
    EXPECT_EQ(state.historyKinds[2], 7);
    EXPECT_EQ(state.resultB1, 40);
    EXPECT_EQ(state.resultB2, 41);
    // The betting scene had set phase 1 and the presenter's reveal handler moved it to 3, so this
    // also shows that the last event reached the presenter.
    EXPECT_EQ(state.phase, 3);
    EXPECT_FALSE(state.isBanker);

    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    // The payloads byte by byte: the bet is chair 03, area 0e (14) and chip index 04; the
    // application is the chair alone; the repeat has no payload, written as a dash.
    const std::vector<std::pair<int32_t, std::string>> sent{{61, "030e04"}, {57, "03"}, {84, "-"}};
    EXPECT_EQ(GameRequests(headers), sent);
    // The listeners are removed while both objects are still alive, before the game is left.
    presenter->OnDisable();
    logic->OnDisable();
    logic->OnDestroy();
    game->Exit();
}
// Neither logic nor presenter takes part: the panel alone sends the choice, so the request checked
// at the end can come from nowhere else.
TEST_F(Bet15TableTest, TheDesignatedAreaReachesTheServerWithTheOwnChair)
{
    const std::string steps = Steps({
        "{\"status\":21}",
        "{\"scene\":{\"record\":\"Bet15SceneRecord\",\"values\":" + JsonObject({{"bankerChair", "255"}}) + "}}",
        SendRecord(54, "Bet15RoundStart", JsonObject({{"bankerChair", "255"}})),
        ExpectRecord(AreaDesignatePanel::kDesignateSubId, "Bet15ChairValueRequest",
                     JsonObject({{"chair", std::to_string(kSeatedChair)}, {"value", "14"}})),
        SendRecord(69, "NoPayload"),
    });
    PeerProcess peer(TableScript(steps.substr(1, steps.size() - 2), kSeatedChair, KOLVI_BET15_RECORDS));
    const sr::Ref<GameController> game = GameController::get_Instance();
    const sr::Ref<AreaDesignatePanel> panel = sr::New<AreaDesignatePanel>();
    onEvent = [&](GameCore::GameEvent& event) {
        if (sr::As<Bet15RoundStartEvent>(&event))
        {
            // The selection has to be set first, since SendSelected takes no area of its own.
            panel->SetSelected(14);
            panel->SendSelected();
        }
    };
    ASSERT_TRUE(SeatAndEnter(peer, *game, 8, kSeatedChair));
    // Three events are due: scene, round start and reveal. The reveal stands after the expected
    // request in the script, so waiting for it also covers the panel's message.
    ASSERT_TRUE(RunFramesUntil([&] { return delivered.size() >= 3; })) << ::testing::PrintToString(DeliveredKeys());
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    // Two single bytes, chair 03 and then area 0e, which is 14.
    const std::vector<std::pair<int32_t, std::string>> sent{{AreaDesignatePanel::kDesignateSubId, "030e"}};
    EXPECT_EQ(GameRequests(headers), sent);
    game->Exit();
}
} // namespace
} // namespace Bet15
