// The reels and the bet panel in the engine against the scripted game server: a spin without a win
// under auto-spin asks for the next at once, and the next spin's win is collected when its display
// ends; every request byte-exact at the peer.
#include "Game/Games/SlotMachine/BetPanel.h"
#include "Game/Games/SlotMachine/Testing/ReelRig.h"
#include "Game/Games/SlotMachine/Testing/SlotTableSceneTest.h"

namespace SlotMachine
{
namespace
{
using namespace GameTables::Testing;

constexpr int32_t kReelChair = 4;

class ReelTableTest : public Testing::ReelRigOn<Testing::SlotTableSceneTest>
{
protected:
    // The panel has to exist for the collect request: AfterWinDisplay sends it only when BetPanel
    // has an instance.
    ReelTableTest() { bets = Add<BetPanel>(NewObject("Bets")); }
    ~ReelTableTest() override { bets->OnDestroy(); }

    sr::Ref<BetPanel> bets;
};

std::string CellsJson(const std::array<int32_t, kCellCount>& cells) { return JsonNumbers({cells.begin(), cells.end()}); }

TEST_F(ReelTableTest, AutoSpinAsksForTheNextSpinAtOnceAndCollectsAWinAfterItsDisplay)
{
    // The win amount steers the two spins. With win 0 the board goes to state 6 and asks again;
    // with win 40 the row 3, 3, 3, 5, 4 is displayed first and then collected.
    const std::string steps = Steps({
        "{\"status\":1}",
        "{\"scene\":{\"record\":\"SlotSceneRecord\",\"values\":{\"lineCount\":9}}}",
        ExpectRecord(82, "ByteRequestRecord", JsonObject({{"value", "1"}})),
        SendRecord(62, "SpinResultRecord",
                   JsonObject({{"credits", "910"}, {"win", "0"}, {"cells", CellsJson(Testing::MiddleRow({7, 7, 2, 7, 7}))}})),
        ExpectRecord(82, "ByteRequestRecord", JsonObject({{"value", "1"}})),
        SendRecord(62, "SpinResultRecord",
                   JsonObject({{"credits", "820"}, {"win", "40"}, {"cells", CellsJson(Testing::MiddleRow({3, 3, 3, 5, 4}))}})),
        ExpectRecord(85, "CollectRequestRecord", JsonObject({{"fromDoubleUp", "0"}})),
        SendRecord(65, "CollectRecord", JsonObject({{"amount", "40"}})),
        ExpectRecord(82, "ByteRequestRecord", JsonObject({{"value", "1"}})),
    });
    PeerProcess peer(TableSession::TableScript(steps.substr(1, steps.size() - 2), kReelChair, KOLVI_SLOT_RECORDS));
    const sr::Ref<GameController> game = GameController::get_Instance();
    ASSERT_TRUE(session.SeatAndEnter(peer, *game, 8, kReelChair));
    ASSERT_TRUE(RunUntil([&] { return Delivered(1) == 1; }));
    // State 6 is what a finished spin without a win leaves behind, so auto-spin starts as if from
    // there.
    Data().State = 6;
    bets->StartAuto();
    ASSERT_TRUE(RunUntil([&] { return Delivered(2) == 2; }));
    // OnSpinResult stores the credits before the rollers start, so the second result's 820 is
    // there without waiting for the reels.
    EXPECT_EQ(Data().Credits, 820);
    ASSERT_TRUE(RunUntil([&] { return Data().State == 5; }));
    // AfterWinDisplay clears the marks before it sets state 5, so they must be gone once that
    // state is seen.
    EXPECT_EQ(Data().LineWins, (std::array<int32_t, kLineCount>{})) << "cleared after the display";
    ASSERT_TRUE(RunUntil([&] { return Delivered(8) == 1 && Data().State == 6; }));
    // The second result's 820 plus the 40 collected.
    EXPECT_EQ(Data().Credits, 860);
    EXPECT_EQ(Data().Win, 0);

    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    // A spin is the single byte 01. The collect is five zero bytes, a request not made from the
    // double-up. The spins come from the start of auto-spin, from the stop without a win and after
    // the collect.
    const std::vector<std::pair<int32_t, std::string>> sent{{82, "01"}, {82, "01"}, {85, "0000000000"}, {82, "01"}};
    EXPECT_EQ(GameRequests(headers), sent);
}
} // namespace
} // namespace SlotMachine
