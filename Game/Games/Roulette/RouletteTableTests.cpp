// A roulette round against the scripted game server: the snapshot of the betting status, the
// betting start, the phase time, the own two bets (byte-exact), the bets placed, the winning
// number and the settlement, in order, one a frame; then a designate request. And the server's
// mark of the own chair reaching the chip panel's confirm button through the table.
#include "Game/Games/Testing/GameTableFixture.h"

#include "Game/Games/Roulette/GameController.h"
#include "Game/Games/Roulette/RouletteEvents.h"
#include "Game/Games/Roulette/RoundStates.h"
#include "Game/Games/Roulette/TablePanels.h"
#include "Game/Games/Roulette/TableUi.h"
#include "Game/Games/Roulette/Testing/TableSceneFixture.h"

namespace Roulette
{
namespace
{
using namespace GameTables::Testing;

// These tests drive the real controller against a scripted peer process: the script sends the
// server's messages and waits for the client's requests, while frames are run until the expected
// events or state arrive. The first fixture records the controller's events and compares the
// requests byte for byte. The second puts a table and a chip panel in a scene, so that a server
// message can be followed through the controller and the table to a button. Both leave the game in
// their destructors, because the controller outlives the test.
constexpr int32_t kOwnChair = 3;

class RouletteTableTest : public GameTableFixture
{
protected:
    RouletteTableTest() { RecordGameEvents<RouletteEventId>(kRouletteEventCount); }
    ~RouletteTableTest() override { GameController::get_Instance()->Exit(); }
};

TEST_F(RouletteTableTest, PlaysARoundAgainstTheScriptedServer)
{
    const std::string chair = std::to_string(kOwnChair);
    const std::string scene = "{\"scene\":{\"record\":\"TableSceneRecord\",\"values\":" +
                              JsonObject({{"betSeconds", "20"}, {"secondsLeft", "18"}, {"history", "[3,255,255,255,255,255,255,255,255,255]"},
                                          {"seatAreaBets", "[0,0,5]"}, {"chipValues", "[10,50,100,500,1000]"}}) +
                              "}}";
    // The script is strictly ordered: after the phase time it waits for both bets before it
    // reports them as placed, and after the settlement it waits for the designate request.
    const std::string steps = Steps({
        "{\"status\":21}", scene,
        "{\"send\":[{\"main\":180,\"sub\":52}]}",
        SendRecord(51, "TwoByteRecord", JsonObject({{"byte1", "20"}})),
        ExpectRecord(54, "BetRequestRecord", JsonObject({{"chair", chair}, {"area", "17"}, {"amount", "100"}})),
        ExpectRecord(54, "BetRequestRecord", JsonObject({{"chair", chair}, {"area", "37"}, {"amount", "50"}})),
        SendRecord(55, "BetPlacedRecord", JsonObject({{"chair", chair}, {"area", "17"}, {"amount", "100"}, {"seatBetTotal", "100"}})),
        SendRecord(55, "BetPlacedRecord", JsonObject({{"chair", chair}, {"area", "37"}, {"amount", "50"}, {"seatBetTotal", "150"}})),
        SendRecord(53, "TwoByteRecord", JsonObject({{"byte1", "17"}})),
        SendRecord(56, "SettlementRecord", JsonObject({{"seatWin", "[0,0,0,3500]"}})),
        ExpectRecord(65, "TwoByteRecord", JsonObject({{"byte0", chair}, {"byte1", "37"}})),
    });
    // The first and last characters of the list are cut off, so that TableScript gets the bare
    // steps to put among its own.
    PeerProcess peer(TableScript(steps.substr(1, steps.size() - 2), kOwnChair, KOLVI_ROULETTE_RECORDS));
    const sr::Ref<GameController> game = GameController::get_Instance();
    const SeatBet bets[] = {{kOwnChair, 100, 17}, {kOwnChair, 50, 37}};
    sr::Vector<sr::Ref<GameCore::GameEvent>> events;
    // Requests are sent from inside the event handler, at the points where the script waits for
    // them. The events are kept by reference, so their values can still be checked after the
    // round.
    onEvent = [&](GameCore::GameEvent& event) {
        events.emplace_back(&event);
        if (sr::As<PhaseTimeEvent>(&event))
            game->SendBets(bets);
        else if (sr::As<SettlementEvent>(&event))
            game->SendDesignateNumber(37);
    };
    ASSERT_TRUE(SeatAndEnter(peer, *game, 6, kOwnChair));
    // Event ids in the order of arrival: the betting start (2) comes before the phase time (1),
    // and 3 appears twice for the two bets placed.
    const std::vector<int32_t> expected{0, 2, 1, 3, 3, 4, 5};
    ASSERT_TRUE(RunFramesUntil([&] { return delivered.size() >= expected.size(); })) << ::testing::PrintToString(DeliveredKeys());
    EXPECT_EQ(DeliveredKeys(), expected);
    const TableSnapshot& snapshot = GameCore::ExpectEvent<TableSnapshotEvent>(events[0]).Value;
    EXPECT_EQ(snapshot.status, 21);
    EXPECT_EQ(snapshot.secondsLeft, 18);
    // The flat list 0, 0, 5 fills the first seat's areas from area 0, so the 5 lands on area 2.
    EXPECT_EQ(snapshot.seatAreaBets[0][2], 5);
    EXPECT_EQ(game->BetSeconds, 20.0f);
    EXPECT_EQ(game->ChipValues, (std::array<int64_t, kChipCount>{10, 50, 100, 500, 1000}));
    // Index 4 is the second bet placed, whose total is 100 + 50.
    EXPECT_EQ(GameCore::ExpectEvent<BetPlacedEvent>(events[4]).Value.seatBetTotal, 150);
    EXPECT_EQ(GameCore::ExpectEvent<WinningNumberEvent>(events[5]).Value.number, 17);
    EXPECT_EQ(GameCore::ExpectEvent<SettlementEvent>(events[6]).Value.seatWin[3], 3500);

    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    // A bet goes out as chair, area and an eight-byte amount, lowest byte first: 03 is the chair,
    // 11 is area 17 in hex and 64 is 100. SeatBet lists the amount before the area, so the order
    // changes on the way. The designate request is just the chair and the number 37, hex 25.
    const std::vector<std::pair<int32_t, std::string>> sent{
        {54, "0311" "6400000000000000"}, {54, "0325" "3200000000000000"}, {65, "0325"}};
    EXPECT_EQ(GameRequests(headers), sent);
}
TEST_F(RouletteTableTest, BetsLeaveOneRequestEachInListOrder)
{
    const std::string steps = Steps({"{\"expect_message\":{\"main\":180,\"sub\":54}}", "{\"expect_message\":{\"main\":180,\"sub\":54}}",
                                     "{\"expect_message\":{\"main\":180,\"sub\":54}}"});
    PeerProcess peer(TableScript(steps.substr(1, steps.size() - 2), kOwnChair, KOLVI_ROULETTE_RECORDS));
    const sr::Ref<GameController> game = GameController::get_Instance();
    ASSERT_TRUE(SeatAndEnter(peer, *game, 6, kOwnChair));
    // The last amount has eight different bytes, so a swapped or cut-off byte would show in the
    // comparison. Areas 0 and 49 are the two ends of the table.
    const SeatBet bets[] = {{kOwnChair, 1, 0}, {kOwnChair, -5, 49}, {kOwnChair, 0x0102030405060708, 37}};
    game->SendBets(bets);
    game->SendBets({});
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    // -5 leaves as its two's complement, fb followed by seven ff.
    const std::vector<std::pair<int32_t, std::string>> sent{
        {54, "0300" "0100000000000000"}, {54, "0331" "fbffffffffffffff"}, {54, "0325" "0807060504030201"}};
    EXPECT_EQ(GameRequests(headers), sent) << "negative amounts as they are; no list sends nothing";
}

// The empty TestBody makes the hall fixture a type that can be created as a plain member. The mark
// test needs this because it already derives from the table scene. As a member, only its
// constructor and destructor run; the test framework calls no SetUp on it.
struct RouletteHallScope final : HallFixture
{
    void TestBody() override {}
};

// The table's scene with the interface root holding a chip panel of just its confirm button.
class RouletteTableMarkTest : public Testing::TableSceneTest
{
protected:
    RouletteTableMarkTest()
    {
        table = Start(MakeScene());
        ui = NewObject("Ui")->AddComponent<TableUi>();
        KolviEngine::GameObject* panelObject = NewObject("ChipPanel");
        // The button is in place under its expected name before the panel component is added to
        // the object.
        Add<KolviEngine::UI::Button>(Child(panelObject, ChipPanel::kConfirmName));
        ui->chipPanel = Add<ChipPanel>(panelObject);
        RunFrames(1);
    }
    // This body runs before the members are destroyed, so the session and the hall still exist
    // while the controller exits.
    ~RouletteTableMarkTest() override
    {
        GameController::get_Instance()->Exit();
        // The controller lives for the process: the snapshot's chip values go with this scene.
        GameController::get_Instance()->ChipValues = savedValues;
        ui->OnDestroy();
    }
    // Reads the button's own active flag, so a hidden parent would not change the answer.
    bool ConfirmShown() const { return ui->chipPanel->confirmButton->get_gameObject()->get_activeSelf(); }
    void JoinBettingAfterMarkOf(int32_t markedChair);

    ChipValueList savedValues = GameController::get_Instance()->ChipValues;
    RouletteHallScope hall;
    TableSession session;
    // The panels and banks this bare scene lacks are lines.
    GamePlatform::LogRecorder log;
    sr::Ref<RouletteTable> table;
    sr::Ref<TableUi> ui;
};

// The server marks `markedChair`, then the table joins a round while betting runs.
void RouletteTableMarkTest::JoinBettingAfterMarkOf(int32_t markedChair)
{
    // The mark comes before the status and the scene, so it has to be kept until betting begins.
    // Its first byte is the chair, its second is 1.
    const std::string steps = Steps({
        SendRecord(70, "TwoByteRecord", JsonObject({{"byte0", std::to_string(markedChair)}, {"byte1", "1"}})),
        "{\"status\":21}",
        "{\"scene\":{\"record\":\"TableSceneRecord\",\"values\":" + JsonObject({{"betSeconds", "20"}, {"secondsLeft", "18"}}) + "}}",
    });
    PeerProcess peer(TableSession::TableScript(steps.substr(1, steps.size() - 2), kOwnChair, KOLVI_ROULETTE_RECORDS));
    ASSERT_TRUE(session.SeatAndEnter(peer, *GameController::get_Instance(), 6, kOwnChair));
    // States are single shared instances, so comparing addresses is enough to tell that betting
    // has begun.
    ASSERT_TRUE(session.RunFramesUntil([&] { return table->CurrentState() == &BettingState::Instance(); }));
    peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
}

TEST_F(RouletteTableMarkTest, TheServersMarkOfTheOwnChairShowsTheConfirmButtonWhenBettingBegins)
{
    JoinBettingAfterMarkOf(kOwnChair);
    // The own chair 3 is shown at view 0, so that is the seat that carries the mark.
    EXPECT_TRUE(table->SeatAt(0)->isMarked);
    EXPECT_TRUE(ConfirmShown());
}

TEST_F(RouletteTableMarkTest, AMarkOfAnotherChairLeavesTheConfirmButtonHidden)
{
    JoinBettingAfterMarkOf(kOwnChair + 1);
    // All six views are checked, because the mark of chair 4 must not land on any seat, including
    // the one that shows that chair.
    for (int32_t view = 0; view < RouletteTable::kSeatSlots; ++view)
        EXPECT_FALSE(table->SeatAt(view)->isMarked) << view;
    EXPECT_FALSE(ConfirmShown());
}
} // namespace
} // namespace Roulette
