// The roulette records against the scripted server's catalogue, the controller's defaults, the
// scene it applies and the snapshot it posts, and its switch on its own.
#include <gtest/gtest.h>

#include "Game/Games/Roulette/GameController.h"
#include "Game/Games/Roulette/RouletteEvents.h"
#include "Game/Games/Testing/GameTableFixture.h"

namespace Roulette
{
namespace
{
using GamePlatform::MessageSerializer::StructToBytes;

// Compares the compiled size of each record with the size the catalogue gives, so a changed field
// or padding shows up here.
TEST(RouletteRecordsTest, EveryRecordHasTheCataloguesSize)
{
    const std::map<std::string, size_t> sizes = GameTables::Testing::CatalogueRecordSizes(KOLVI_ROULETTE_RECORDS);
    const std::pair<const char*, size_t> records[] = {
        {"TableSceneRecord", sizeof(TableSceneRecord)}, {"BetRequestRecord", sizeof(BetRequestRecord)},
        {"BetPlacedRecord", sizeof(BetPlacedRecord)}, {"SettlementRecord", sizeof(SettlementRecord)},
        {"TwoByteRecord", sizeof(TwoByteRecord)}};
    for (const auto& [name, size] : records)
    {
        // Stops at a missing name, because at() would throw on it.
        ASSERT_TRUE(sizes.contains(name)) << name;
        EXPECT_EQ(sizes.at(name), size) << name;
    }
}

class RouletteControllerTest : public GameTables::Testing::GameBusTest<RouletteEventId>
{
protected:
    RouletteControllerTest() : GameBusTest(kRouletteEventCount) {}
    // The controller, session and user are shared between tests, so whatever a test set up is
    // undone here; otherwise the next one would begin inside a table with a link or user left
    // over.
    ~RouletteControllerTest() override
    {
        game->Exit();
        GameHall::GameSession::get_Instance()->set_Connection(nullptr);
        GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
    }

    // Enters the table of a room without a link, the player on the chair (255: none yet).
    void EnterAt(int32_t chair)
    {
        GameTables::Testing::SeatInRoomWithoutLink(7, uint8_t(chair));
        game->Enter();
        // Taken after entering, so MessageErrors counts only what the messages themselves cause.
        errorsBeforeMessages = Errors();
    }
    size_t MessageErrors() const { return Errors() - errorsBeforeMessages; }

    size_t errorsBeforeMessages = 0;

    // The payload is the single status byte. It goes through OnFrameMessage like the scene,
    // whereas the table's other messages are handed to OnMessage directly.
    void SetStatus(uint8_t status)
    {
        game->OnFrameMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, 1, 0, 0}, std::vector<uint8_t>{status}));
    }
    void SendScene(std::span<const uint8_t> payload)
    {
        game->OnFrameMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, 2, 0, 0}, payload));
    }

    sr::Ref<GameController> game = GameController::get_Instance();
};

TEST(RouletteDefaultsTest, AControllerStartsWithTheTablesDefaults)
{
    // A controller of its own: the shared one lives for the process and takes every scene.
    const sr::Ref<GameController> game = GameCore::GameBase::Create<GameController>();
    EXPECT_EQ(game->MinAreaBet, 1);
    // The largest signed 32-bit value; MaxPlayerBet below starts at the largest signed 64-bit one.
    EXPECT_EQ(game->MaxAreaBet, 2147483647);
    EXPECT_EQ(game->MaxPlayerBet, 9223372036854775807);
    EXPECT_EQ(game->MaxTableBet, 2147483647);
    EXPECT_EQ(game->TableLimit, 1000000);
    EXPECT_EQ(game->SettleSeconds, 5.0f);
    EXPECT_EQ(game->BetSeconds, 30.0f);
    EXPECT_EQ(game->SpinSeconds, 15.0f);
    EXPECT_EQ(game->ChipPileCap, 15);
    EXPECT_EQ(game->ChipValues.size(), kChipCount);
}

// A scene whose timing fields all differ, so that two of them swapped in the controller would fail
// the test. Values not set here stay zero.
TableSceneRecord Scene()
{
    TableSceneRecord scene{};
    scene.settleSeconds = 6;
    scene.betSeconds = 25;
    scene.spinSeconds = 12;
    scene.secondsLeft = 9;
    scene.settleMark = 3;
    // One past number and the rest empty, which shows that the empty marks come through unchanged
    // as well.
    scene.history[0] = 3;
    for (size_t i = 1; i < kHistoryLength; ++i)
        scene.history[i] = kNoNumber;
    scene.tableLimit = 5000000;
    scene.ownBetTotal = 150;
    // Each entry holds its own flat index, so a mix-up of seats and areas is visible: seat 2, area
    // 7 must read 107. The last entry, 299, is negative to check that its sign survives the
    // widening to the snapshot's type.
    for (size_t i = 0; i < kSeatCount * kBetAreaCount; ++i)
        scene.seatAreaBets[i] = i == 299 ? -1 : int32_t(i);
    // Gold counts up from 1000 and winnings count down from 0, so each chair is told apart and
    // negative winnings are covered.
    for (size_t chair = 0; chair < kSeatCount; ++chair)
    {
        scene.seatGold[chair] = 1000 + int64_t(chair);
        scene.seatWin[chair] = -int64_t(chair);
    }
    scene.lastNumber = 37;
    const int64_t chips[kChipCount] = {10, 50, 100, 500, 1000};
    for (size_t i = 0; i < kChipCount; ++i)
        scene.chipValues[i] = chips[i];
    return scene;
}

TEST_F(RouletteControllerTest, TheSceneSetsTheTableAndPostsItsSnapshot)
{
    // Sent before the scene, which has no status set: the 21 expected in the snapshot can only
    // come from this message.
    SetStatus(21);
    SendScene(StructToBytes(Scene()));
    // One event for two messages: the status alone posts nothing.
    ASSERT_EQ(DeliveredKeys(), std::vector<int32_t>{0});
    EXPECT_EQ(game->ChipValues, (std::array<int64_t, kChipCount>{10, 50, 100, 500, 1000}));
    EXPECT_EQ(game->TableLimit, 5000000);
    EXPECT_EQ(game->SettleSeconds, 6.0f);
    EXPECT_EQ(game->BetSeconds, 25.0f);
    EXPECT_EQ(game->SpinSeconds, 12.0f);
    const TableSnapshot& snapshot = GameCore::ExpectEvent<TableSnapshotEvent>(delivered[0]).Value;
    EXPECT_EQ(snapshot.status, 21);
    EXPECT_EQ(snapshot.secondsLeft, 9);
    EXPECT_EQ(snapshot.settleMark, 3);
    EXPECT_EQ(snapshot.ownBetTotal, 150);
    EXPECT_EQ(snapshot.lastNumber, 37);
    // Widened to int so that the entries compare, and print on failure, as numbers.
    EXPECT_EQ(std::vector<int>(std::begin(snapshot.history), std::end(snapshot.history)),
              std::vector<int>({3, 255, 255, 255, 255, 255, 255, 255, 255, 255}));
    for (size_t chair = 0; chair < kSeatCount; ++chair)
    {
        EXPECT_EQ(snapshot.seatGold[chair], 1000 + int64_t(chair));
        EXPECT_EQ(snapshot.seatWin[chair], -int64_t(chair));
        for (size_t area = 0; area < kBetAreaCount; ++area)
        {
            if (chair * 50 + area == 299)
                continue; // the last entry carries a negative value, checked below
            EXPECT_EQ(snapshot.seatAreaBets[chair][area], int64_t(chair * 50 + area)) << chair << "," << area;
        }
    }
    EXPECT_EQ(snapshot.seatAreaBets[5][49], -1) << "widened with its sign";
}

// Ten messages give eight events. The mark for another chair and the bet request at the end post
// nothing, and neither counts as an error.
TEST_F(RouletteControllerTest, EachMessageOfItsSizePostsItsKey)
{
    EnterAt(3);
    const int32_t own = game->get_MyChair();
    ASSERT_EQ(own, 3);
    // The same instance as game, so its event joins the others in the delivered list.
    GameController::get_Instance()->OnMessage(StructToBytes(PhaseTimeRecord{0, 12}), 51);
    game->OnMessage({}, 52);
    game->OnMessage(StructToBytes(WinningNumberRecord{0, 17}), 53);
    // Zeroed payloads of the right length are enough here; BetsAndSettlementsAreCarried checks
    // what the fields of these two messages carry.
    game->OnMessage(std::vector<uint8_t>(426, 0), 55);
    game->OnMessage(std::vector<uint8_t>(148, 0), 56);
    // The same message carries both answers: kNoNumber is a refusal, any number such as the 7
    // below an acceptance.
    game->OnMessage(StructToBytes(DesignateNumberRecord{uint8_t(own), kNoNumber}), 64);
    game->OnMessage(StructToBytes(DesignateNumberRecord{uint8_t(own), 7}), 64);
    game->OnMessage(StructToBytes(OwnSeatMarkRecord{uint8_t(own), 1}), 70);
    // Addressed to chair 4 while the player sits on 3, so it must not reach the views.
    game->OnMessage(StructToBytes(OwnSeatMarkRecord{uint8_t(own + 1), 1}), 70);
    game->OnMessage(StructToBytes(BetRequestRecord{0, 1, 2}), 54);
    // Keys follow the order of sending, not the message numbers: 53 posts key 4 and 55 posts key
    // 3.
    ASSERT_EQ(DeliveredKeys(), (std::vector<int32_t>{1, 2, 4, 3, 5, 7, 7, 6}));
    EXPECT_EQ(MessageErrors(), 0u);
    EXPECT_EQ(GameCore::ExpectEvent<PhaseTimeEvent>(delivered[0]).Value.seconds, 12.0f);
    EXPECT_EQ(GameCore::ExpectEvent<WinningNumberEvent>(delivered[2]).Value.number, 17);
    const DesignateAnswer& refused = GameCore::ExpectEvent<DesignateAnswerEvent>(delivered[5]).Value;
    EXPECT_FALSE(refused.accepted);
    // A refusal reports 51 and not the kNoNumber that came in the record, so a view must look at
    // accepted before it uses the number.
    EXPECT_EQ(refused.number, 51);
    const DesignateAnswer& accepted = GameCore::ExpectEvent<DesignateAnswerEvent>(delivered[6]).Value;
    EXPECT_TRUE(accepted.accepted);
    EXPECT_EQ(accepted.number, 7);
    EXPECT_TRUE(GameCore::ExpectEvent<OwnSeatMarkEvent>(delivered[7]).Value.marked);
}

// Nobody enters the table here: bets and settlements are posted without a seated player. The odd
// amounts and the unknown area check that the controller passes values on without correcting them.
TEST_F(RouletteControllerTest, BetsAndSettlementsAreCarried)
{
    BetPlacedRecord bet{};
    bet.chair = 4;
    bet.area = 60; // no area of the table: carried, the views check
    bet.amount = -20;
    bet.seatBetTotal = 300;
    bet.seatGold = 9000;
    // The last area's total, so a list cut short or shifted by one entry would be noticed.
    bet.areaTotals[49] = 77;
    SettlementRecord settlement{};
    settlement.seatWin[5] = -100;
    settlement.seatGold[0] = 42;
    settlement.resultByteA = 8;
    settlement.resultByteB = 9;
    game->OnMessage(StructToBytes(bet), 55);
    game->OnMessage(StructToBytes(settlement), 56);
    ASSERT_EQ(DeliveredKeys(), (std::vector<int32_t>{3, 5}));
    const BetPlaced& placed = GameCore::ExpectEvent<BetPlacedEvent>(delivered[0]).Value;
    // Gathered into one list so that a failure shows all the fields together; both lists must keep
    // the same order.
    EXPECT_EQ(std::vector<int64_t>({placed.bet.chair, placed.bet.area, placed.bet.amount, placed.seatBetTotal, placed.seatGold,
                                    placed.areaTotals[49]}),
              std::vector<int64_t>({4, 60, -20, 300, 9000, 77}));
    const Settlement& settled = GameCore::ExpectEvent<SettlementEvent>(delivered[1]).Value;
    EXPECT_EQ(std::vector<int64_t>({settled.seatWin[5], settled.seatGold[0], settled.resultByteA, settled.resultByteB}),
              std::vector<int64_t>({-100, 42, 8, 9}));
}

TEST_F(RouletteControllerTest, AnswersAddressedToChair255AreNobodysWhileThePlayerHasNoChair)
{
    // The player's chair now equals the address in both messages, so comparing the two alone would
    // accept them; the missing chair has to be ruled out as well.
    EnterAt(GameCore::kNoChair);
    ASSERT_EQ(game->get_MyChair(), GameCore::kNoChair);
    game->OnMessage(StructToBytes(DesignateNumberRecord{uint8_t(GameCore::kNoChair), 7}), 64);
    game->OnMessage(StructToBytes(OwnSeatMarkRecord{uint8_t(GameCore::kNoChair), 1}), 70);
    EXPECT_TRUE(DeliveredKeys().empty());
    // Dropped quietly: an answer for nobody is not an error.
    EXPECT_EQ(MessageErrors(), 0u);
}

// Other code may hold the shared controller across tables, so leaving must not replace it. The
// fixture's destructor calls Exit once more, which means a second Exit in a row has to work too.
TEST_F(RouletteControllerTest, ExitKeepsTheInstance)
{
    const sr::Ref<GameController> first = GameController::get_Instance();
    first->Exit();
    EXPECT_EQ(GameController::get_Instance().Get(), first.Get());
    EXPECT_FALSE(first->IsSingleChair());
}
} // namespace
} // namespace Roulette
