// A gem play against the scripted game server, lock-step: the client acknowledges each finished
// step with 90 and the server sends the next one; then the bonus. Events in order, one a frame;
// every request byte-exact.
#include "Game/Games/Testing/GameTableFixture.h"

#include "Game/Games/GemBoard/GameController.h"
#include "Game/Games/GemBoard/GemEvents.h"
#include "Game/Games/GemBoard/Testing/GemScript.h"

namespace GemBoard
{
namespace
{
using namespace GameTables::Testing;
using Testing::ExpectEmpty;

constexpr int32_t kOwnChair = 3;

class GemTableTest : public GameTableFixture
{
protected:
    GemTableTest() { RecordGameEvents<GemEventId>(kGemEventCount); }
    ~GemTableTest() override { GameController::get_Instance()->Exit(); }
};

TEST_F(GemTableTest, PlaysAStageAndItsBonusAgainstTheScriptedServer)
{
    const std::string steps = Steps({
        ExpectRecord(80, "PlayRequestRecord", JsonObject({{"first", "1"}, {"second", "1"}, {"betCount", "2"}, {"stake", "50"}})),
        SendRecord(51, "BoardRecord", JsonObject({{"stageType", "1"}, {"kinds", "[2,3,4]"}, {"gold", "1000"}})),
        ExpectEmpty(90),
        SendRecord(53, "MatchGroupRecord", JsonObject({{"kind", "2"}, {"win", "30"}, {"cellCount", "2"}, {"cells", "[0,6]"}})),
        SendRecord(52, "MarkTableRecord", JsonObject({{"cell", "12"}, {"marks", "[1]"}})),
        SendRecord(54, "FlagRecord", JsonObject({{"flag", "1"}})),
        ExpectEmpty(90),
        SendRecord(55, "FillRecord", JsonObject({{"fill", "[5,5,5]"}})),
        ExpectEmpty(90),
        SendRecord(56, "StageEndRecord", JsonObject({{"stageType", "4"}, {"gold", "1030"}, {"path", "[0,1,0,1,1]"}})),
        ExpectRecord(84, "BonusRecord", JsonObject({{"flag", "1"}})),
        SendRecord(64, "BonusRecord", JsonObject({{"path", "[1,1,0,0,1]"}, {"prize", "500"}})),
        ExpectEmpty(100),
        SendRecord(100, "BonusPayoutRecord", JsonObject({{"total", "1530"}, {"amount", "500"}})),
    });
    PeerProcess peer(TableScript(steps.substr(1, steps.size() - 2), kOwnChair, KOLVI_GEM_RECORDS));
    const sr::Ref<GameController> game = GameController::get_Instance();
    std::vector<int32_t> groupCells;
    onEvent = [&](GameCore::GameEvent& event) {
        if (sr::As<BoardDealEvent>(&event) || sr::As<ClearStartEvent>(&event) || sr::As<RefillEvent>(&event))
            game->SendAnimationDone();
        else if (const auto* group = sr::As<MatchGroupEvent>(&event))
            groupCells = group->cells;
        else if (sr::As<StageEndEvent>(&event))
            game->SendBonusStart();
        else if (sr::As<BonusResultEvent>(&event))
            game->SendBonusDone();
    };
    ASSERT_TRUE(SeatAndEnter(peer, *game, 8, kOwnChair));
    game->SendPlay(2, 50);
    const std::vector<int32_t> expected{2, 4, 3, 5, 6, 7, 12, 16};
    ASSERT_TRUE(RunFramesUntil([&] { return delivered.size() >= expected.size(); })) << ::testing::PrintToString(DeliveredKeys());
    EXPECT_EQ(DeliveredKeys(), expected);
    EXPECT_EQ(groupCells, (std::vector<int32_t>{0, 6}));

    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    const std::string zeros20(40, '0');
    const std::vector<std::pair<int32_t, std::string>> sent{{80, "01010232000000"}, {90, "-"}, {90, "-"}, {90, "-"},
                                                            {84, "01" + zeros20 + "00000000"}, {100, "-"}};
    EXPECT_EQ(GameRequests(headers), sent) << "one 90 a step";
}

TEST_F(GemTableTest, EveryRequestLeavesWithItsWireBytes)
{
    const std::string steps = Steps({ExpectEmpty(100)});
    PeerProcess peer(TableScript(steps.substr(1, steps.size() - 2), kOwnChair, KOLVI_GEM_RECORDS));
    const sr::Ref<GameController> game = GameController::get_Instance();
    ASSERT_TRUE(SeatAndEnter(peer, *game, 8, kOwnChair));
    game->SendPlay(5, 1000);
    game->SendBetCount(0x104);
    game->SendBetStake(7);
    game->SendAutoPlay(true);
    game->SendAutoPlay(false);
    game->SendBonusStart();
    game->SendFlagRequest();
    game->SendAnimationDone();
    game->SendAdminValueQuery();
    game->SendAdminValue(0x0102030405);
    game->SendAdminSetup(9, 14, 3);
    game->SendAdminRecord(77, 1, -2, 12);
    game->SendAdminNumber(513);
    game->SendPlayerListRequest();
    game->SendBonusDone();
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    const std::string chair = "03";
    const std::vector<std::pair<int32_t, std::string>> sent{
        {80, "010105e8030000"},
        {81, "0400000000"},
        {82, "0700000000"},
        {83, "01"},
        {83, "00"},
        {84, "01" + std::string(48, '0')},
        {85, "01"},
        {90, "-"},
        {91, chair + "00" + "0000000000000000"},
        {91, chair + "01" + "0504030201000000"},
        {92, "09030e"},
        {93, "01" "0c000000" "feffffffffffffff" "4d000000"},
        {94, "01020000"},
        {95, "-"},
        {100, "-"}};
    EXPECT_EQ(GameRequests(headers), sent);
}
} // namespace
} // namespace GemBoard
