// A slot session against the scripted game server: the scene under status 1, then bet, spin,
// double-up, dice and collect, each answered by the server. Events in order, one a frame; every
// request byte-exact.
#include "Game/Games/Testing/GameTableFixture.h"

#include "Game/Games/SlotMachine/GameController.h"
#include "Game/Games/SlotMachine/SlotData.h"
#include "Game/Games/SlotMachine/SlotEvents.h"

namespace SlotMachine
{
namespace
{
using namespace GameTables::Testing;

// Given both to the server's script and to SeatAndEnter. They must agree, because seating waits
// until the user's chair id equals this number.
constexpr int32_t kOwnChair = 3;

class SlotTableTest : public GameTableFixture
{
protected:
    SlotTableTest()
    {
        // SlotData is reached through one shared instance, so values of an earlier test would
        // otherwise still be there.
        SlotData::ResetRound();
        // Listening starts in the constructor, before a test enters the game, so the first event
        // is recorded too.
        RecordGameEvents<SlotEventId>(kSlotEventCount);
    }
    ~SlotTableTest() override
    {
        // The controller is a shared instance that outlives the test. It leaves the game here,
        // while the base fixture and its session still exist.
        GameController::get_Instance()->Exit();
        SlotData::ResetRound();
    }
};

// The session drives itself: each delivered event makes the handler send the next request, and the
// server's script answers that request with the next event.
TEST_F(SlotTableTest, PlaysASessionAgainstTheScriptedServer)
{
    const std::string steps = Steps({
        "{\"status\":1}",
        "{\"scene\":{\"record\":\"SlotSceneRecord\",\"values\":{\"adminFlag\":1,\"lineCount\":9}}}",
        ExpectRecord(81, "BetRecord", JsonObject({{"betStep", "1"}})),
        SendRecord(61, "BetRecord", JsonObject({{"betPerLine", "10"}, {"credits", "5000"}})),
        ExpectRecord(82, "ByteRequestRecord", JsonObject({{"value", "1"}})),
        SendRecord(62, "SpinResultRecord", JsonObject({{"credits", "4910"}, {"win", "40"}, {"cells", "[0,1,2,3,4,5,6,7,8,0,1,2,3,4,5]"}})),
        ExpectRecord(84, "ByteRequestRecord"),
        SendRecord(64, "DiceHistoryRecord", JsonObject({{"history", "[1,2,1,0,2]"}})),
        ExpectRecord(86, "DiceGuessRecord", JsonObject({{"guess", "2"}})),
        SendRecord(66, "DiceResultRecord", JsonObject({{"die1", "5"}, {"die2", "6"}, {"win", "80"}})),
        ExpectRecord(85, "CollectRequestRecord", JsonObject({{"fromDoubleUp", "1"}})),
        SendRecord(65, "CollectRecord", JsonObject({{"amount", "80"}})),
    });
    // TableScript splices the steps into an array of its own, so the first and last characters,
    // the list's brackets, are cut off. Left in, they would nest all the steps as one element.
    PeerProcess peer(TableScript(steps.substr(1, steps.size() - 2), kOwnChair, KOLVI_SLOT_RECORDS));
    const sr::Ref<GameController> game = GameController::get_Instance();
    sr::Vector<sr::Ref<GameCore::GameEvent>> events;
    // Runs after the key has been recorded, so events[i] belongs to delivered[i]. Set before the
    // game is entered, or the scene would pass unanswered and the chain would never start. A
    // CollectEvent matches no branch, which ends the chain.
    onEvent = [&](GameCore::GameEvent& event) {
        events.emplace_back(&event);
        if (sr::As<SceneEvent>(&event))
            game->SendBetStep();
        else if (sr::As<BetEvent>(&event))
            game->SendSpin();
        else if (sr::As<SpinResultEvent>(&event))
            game->SendDoubleUp();
        else if (sr::As<DiceHistoryEvent>(&event))
            game->SendDiceGuess(2);
        else if (sr::As<DiceResultEvent>(&event))
            game->SendCollect(true);
    };
    ASSERT_TRUE(SeatAndEnter(peer, *game, 8, kOwnChair));
    // Seven server messages give six events, as the status has none here. Positions 2, 3 and 5 are
    // the spin result, dice history and collect read below.
    const std::vector<int32_t> expected{1, 9, 2, 5, 7, 8};
    // Waits for the count only; the comparison after it checks keys and order. On a timeout the
    // keys that did arrive are printed.
    ASSERT_TRUE(RunFramesUntil([&] { return delivered.size() >= expected.size(); })) << ::testing::PrintToString(DeliveredKeys());
    EXPECT_EQ(DeliveredKeys(), expected);
    EXPECT_TRUE(SlotData::get_Instance().AdminFlag);
    const SpinResultRecord& spin = GameCore::ExpectEvent<SpinResultEvent>(events[2]).Value;
    // EXPECT_EQ binds its arguments by reference, so the values are copied to locals first. Cell 8
    // is the last of the rising run 0 to 8 in the script; cell 9 starts again at 0.
    const int32_t credits = spin.credits, win = spin.win, cell8 = spin.cells[8];
    EXPECT_EQ(std::vector<int32_t>({credits, win, cell8}), std::vector<int32_t>({4910, 40, 8}));
    const DiceHistoryRecord& history = GameCore::ExpectEvent<DiceHistoryEvent>(events[3]).Value;
    const int32_t second = history.history[1];
    EXPECT_EQ(second, 2);
    const CollectRecord& collected = GameCore::ExpectEvent<CollectEvent>(events[5]).Value;
    const int32_t amount = collected.amount;
    EXPECT_EQ(amount, 80);

    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    // Integers are little-endian: the guess 2 is 02000000, followed by four zero bytes. In request
    // 85 one byte comes before the four-byte double-up flag, here 1.
    const std::vector<std::pair<int32_t, std::string>> sent{
        {81, "0001" "0000000000000000"}, {82, "01"}, {84, "00"}, {86, "02000000" "00000000"}, {85, "00" "01000000"}};
    EXPECT_EQ(GameRequests(headers), sent);
}

TEST_F(SlotTableTest, EveryRequestLeavesWithItsWireBytes)
{
    // The script's only game step waits for request 89, the last one sent below. The requests
    // before it are checked through the recorded headers.
    const std::string steps = Steps({"{\"expect_message\":{\"main\":180,\"sub\":89,\"hex\":\"\"}}"});
    PeerProcess peer(TableScript(steps.substr(1, steps.size() - 2), kOwnChair, KOLVI_SLOT_RECORDS));
    const sr::Ref<GameController> game = GameController::get_Instance();
    ASSERT_TRUE(SeatAndEnter(peer, *game, 8, kOwnChair));
    // No frame runs between these calls, so the order of the calls alone decides the order
    // expected in `sent`.
    game->SendCredit(1);
    game->SendCredit(0);
    game->SendBetStep();
    game->SendSpin();
    game->SendBonusNext();
    game->SendDoubleUp();
    game->SendCollect(false);
    game->SendDiceGuess(1);
    // Four different values make swapped fields show. They take 1, 4, 8 and 4 bytes, 17 in all,
    // and the -1 of the next request becomes ffffffff.
    game->SendAdminRecord(AdminRecord{1, 2, 3, 4});
    game->SendAdminNumber(-1);
    game->SendPlayerListRequest();
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    const std::vector<std::pair<int32_t, std::string>> sent{
        {80, "01"}, {80, "00"}, {81, "00010000000000000000"}, {82, "01"}, {83, "00"}, {84, "00"}, {85, "0000000000"},
        {86, "0100000000000000"}, {87, "01" "02000000" "0300000000000000" "04000000"}, {88, "ffffffff"}, {89, "-"}};
    EXPECT_EQ(GameRequests(headers), sent);
}
} // namespace
} // namespace SlotMachine
