// The own seat at a betting table in the engine: an armed chip on an area cut to what the area
// still takes, refusals by code with the gold tip, undo, cancel in the table's area order,
// repeat, and the betting view's fall back to the wheel. What reaches the controller is read
// from its sent lines (the bytes on the wire are the bet book's server test).
#include <gtest/gtest.h>

#include "Game/Games/Roulette/GameController.h"
#include "Game/Games/Roulette/OwnSeat.h"
#include "Game/Games/Roulette/Testing/TableSceneFixture.h"
#include "Game/Hall/Services/HallServices.h"

namespace Roulette
{
namespace
{
constexpr int32_t kOwnSeatRedArea = 40;

// Gives each test a betting table with the own seat on chair 2 holding 10000 gold. The limits live
// in the shared controller, so the constructor saves them and the destructor puts them back for
// later tests.
class OwnSeatTest : public Testing::TableSceneTest
{
protected:
    OwnSeatTest()
    {
        const sr::Ref<GameController> game = GameController::get_Instance();
        saved = {game->ChipValues, game->MinAreaBet, game->MaxAreaBet, game->MaxPlayerBet, game->MaxTableBet};
        // Chip ids count from 1 in this list: chip 2 is worth 50 and chip 4 is worth 500.
        game->ChipValues = {10, 50, 100, 500, 1000};
        game->MinAreaBet = 1;
        game->MaxAreaBet = 1000;
        game->MaxPlayerBet = 100000;
        game->MaxTableBet = 100000;
        // Red before 17, as the betting view lists them.
        std::vector<int32_t> order;
        for (int32_t area = 36; area < 50; ++area)
            order.push_back(area);
        // Areas 36 to 49 come before 0 to 35, so red (40) precedes 17. Ordering by id would give
        // the reverse, which lets the cancel test tell the two apart.
        for (int32_t area = 0; area < 36; ++area)
            order.push_back(area);
        table = Start(MakeScene(true, order));
        // Without this phase CanAct refuses and the betting tests would send nothing.
        table->phase = RouletteTable::kBettingPhase;
        seat = static_cast<OwnSeat*>(table->SeatAt(0));
        seat->isEmpty = false;
        seat->chair = 2;
        seat->gold = 10000;
    }
    ~OwnSeatTest() override
    {
        const sr::Ref<GameController> game = GameController::get_Instance();
        game->ChipValues = saved.values;
        game->MinAreaBet = saved.minArea;
        game->MaxAreaBet = saved.maxArea;
        game->MaxPlayerBet = saved.maxPlayer;
        game->MaxTableBet = saved.maxTable;
    }
    // The controller's "Bet sent" lines as {area, amount}.
    static std::vector<std::pair<int32_t, int64_t>> Sent(const GamePlatform::LogRecorder& log)
    {
        std::vector<std::pair<int32_t, int64_t>> sent;
        for (const GamePlatform::LogRecorder::Line& line : log.Lines())
        {
            int area = 0;
            long long amount = 0;
            // A result of 2 means both numbers were read; log lines of another form are skipped.
            if (std::sscanf(line.text.c_str(), "Bet sent: area %d, amount %lld", &area, &amount) == 2)
                sent.emplace_back(area, int64_t(amount));
        }
        return sent;
    }
    // Filled by position in the constructor, so the members must keep the order chip values, area
    // minimum, area maximum, player maximum, table maximum.
    struct Limits
    {
        ChipValueList values;
        int64_t minArea, maxArea, maxPlayer, maxTable;
    } saved{};
    sr::Ref<RouletteTable> table;
    OwnSeat* seat = nullptr;
};

TEST_F(OwnSeatTest, TheOwnPlaceIsTheOwnSeat)
{
    ASSERT_TRUE(seat);
    EXPECT_TRUE(sr::As<OwnSeat>(seat));
    EXPECT_FALSE(sr::As<OwnSeat>(table->SeatAt(1)));
    EXPECT_TRUE(seat->view) << "the own seat has its stand too";
}

// The area holds 900 of its 1000, so 100 of the 500 chip is sent and 400 is refused.
TEST_F(OwnSeatTest, AChipOverTheAreasLimitIsCutAndTheRestFliesBack)
{
    seat->PlaceBets(std::vector<SeatBet>{{2, 900, 17}});
    seat->SelectChip(4, false);
    GamePlatform::LogRecorder log;
    EXPECT_EQ(seat->BetOnArea(17), BetError::Accepted);
    EXPECT_EQ(Sent(log), (std::vector<std::pair<int32_t, int64_t>>{{17, 100}}));
    EXPECT_EQ(seat->refusedAmount, 400);
}

TEST_F(OwnSeatTest, RefusalsSendNothingAndOnlyShortGoldTips)
{
    // Row one has a minimum of 100 over a chip of 50, so the whole 50 is refused. Row two has 40
    // gold for a chip of 50, which shows the tip and leaves nothing refused. Row three has no chip
    // armed.
    const struct
    {
        int64_t minArea;
        int64_t gold;
        int32_t chip;
        BetError error;
        int64_t refused;
        int32_t tips;
    } cases[] = {
        {100, 10000, 2, BetError::BelowAreaMinimum, 50, 0},
        {1, 40, 2, BetError::NotEnoughGold, 0, 1},
        {1, 10000, 0, BetError::NoChip, 0, 0},
    };
    for (const auto& c : cases)
    {
        GameController::get_Instance()->MinAreaBet = c.minArea;
        seat->gold = c.gold;
        // Set directly instead of through SelectChip, so a row can start with no chip armed and no
        // view change.
        seat->selectedChip = c.chip;
        // The count runs on across rows, so only the difference is compared.
        const int32_t tipsBefore = GameHall::TipPanel::ShownCount();
        GamePlatform::LogRecorder log;
        EXPECT_EQ(seat->BetOnArea(5), c.error) << int32_t(c.error);
        EXPECT_TRUE(Sent(log).empty());
        EXPECT_EQ(seat->refusedAmount, c.refused);
        EXPECT_EQ(GameHall::TipPanel::ShownCount() - tipsBefore, c.tips);
        if (c.tips)
        {
            EXPECT_EQ(GameHall::TipPanel::Current().seconds, 3.0f);
        }
    }
}

TEST_F(OwnSeatTest, UndoCancelAndRepeatSendTheirRequests)
{
    seat->PlaceBets(std::vector<SeatBet>{{2, 100, 5}, {2, 50, 6}, {2, 10, 7}});
    {
        GamePlatform::LogRecorder log;
        seat->UndoLast();
        EXPECT_EQ(Sent(log), (std::vector<std::pair<int32_t, int64_t>>{{7, -10}})) << "the third only";
    }
    // Replaces the recorded bets directly. Area 17 appears twice, to show that cancelling sums an
    // area while repeating does not.
    seat->book.bets = {{2, 200, kOwnSeatRedArea}, {2, 100, 17}, {2, 200, 17}};
    // Matches the bets above: 200 + 100 + 200.
    seat->betTotal = 500;
    // Must run before CancelAll, while the book still holds the bets that Repeat is to bring back.
    seat->KeepRoundBets();
    {
        GamePlatform::LogRecorder log;
        seat->CancelAll();
        // The 100 and 200 on area 17 become one request of -300.
        EXPECT_EQ(Sent(log), (std::vector<std::pair<int32_t, int64_t>>{{kOwnSeatRedArea, -200}, {17, -300}})) << "in the table's area order";
        EXPECT_EQ(seat->betTotal, 0);
    }
    EXPECT_TRUE(seat->CanRepeat());
    {
        GamePlatform::LogRecorder log;
        seat->Repeat();
        // No negative amounts appear, because the earlier cancel left nothing to take back; the
        // two bets on 17 return separately.
        EXPECT_EQ(Sent(log), (std::vector<std::pair<int32_t, int64_t>>{{kOwnSeatRedArea, 200}, {17, 100}, {17, 200}}));
    }
    // One below the last round's 500, so Repeat stops before sending anything.
    seat->gold = 499;
    EXPECT_FALSE(seat->CanRepeat());
    GamePlatform::LogRecorder log;
    seat->Repeat();
    EXPECT_TRUE(Sent(log).empty());
}

TEST_F(OwnSeatTest, NothingHappensOutsideTheBettingPhase)
{
    table->phase = 0;
    seat->selectedChip = 2;
    // Reports are recorded even outside the betting phase, which is why one bet remains at the end
    // while the actions send nothing.
    seat->PlaceBets(std::vector<SeatBet>{{2, 100, 5}});
    GamePlatform::LogRecorder log;
    seat->BetOnArea(5);
    seat->UndoLast();
    seat->CancelAll();
    EXPECT_TRUE(Sent(log).empty());
    EXPECT_EQ(seat->book.bets.size(), 1u);
}

TEST_F(OwnSeatTest, FiveIdleSecondsInTheBettingViewReturnToTheWheel)
{
    // Sets the clock to 1 before the chip is chosen, so idleness is measured from 1: at 6 exactly
    // five seconds have passed, at 6.1 more than five.
    seat->Tick(1);
    seat->SelectChip(3, false);
    EXPECT_EQ(seat->viewMode.mode, SeatViewMode::kBetting);
    EXPECT_FALSE(table->chipFlag);
    seat->Tick(6);
    EXPECT_EQ(seat->viewMode.mode, SeatViewMode::kBetting) << "five seconds exactly are not idle yet";
    seat->Tick(6.1f);
    EXPECT_EQ(seat->viewMode.mode, SeatViewMode::kWheel);
    EXPECT_TRUE(table->chipFlag);

    table->keepBettingView = true;
    // A different chip from the 3 still armed; choosing 3 again without force would return early
    // and leave the wheel view.
    seat->SelectChip(2, false);
    seat->Tick(20);
    EXPECT_EQ(seat->viewMode.mode, SeatViewMode::kBetting) << "the table keeps the view";
}
} // namespace
} // namespace Roulette
