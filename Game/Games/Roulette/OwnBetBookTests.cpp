// The own seat's bets: the checks against the limits and the gold, undo, cancel in the table's
// area order and repeat; the requests they make reach the scripted server as 54s.
#include <gtest/gtest.h>

#include "Game/Games/Roulette/GameController.h"
#include "Game/Games/Roulette/OwnBetBook.h"
#include "Game/Games/Testing/GameTableFixture.h"

namespace Roulette
{
namespace
{
// In order: area minimum 100, area maximum 1000, player maximum 5000, table maximum 3000. The last
// two differ, so a single bet and a group reach their round limits at different totals.
constexpr BetLimits kLimits{100, 1000, 5000, 3000};

TEST(OwnBetBookTest, ChecksOfOneArea)
{
    // The two cases at the player's limit sit on either side of it: after 4600 only 400 of the
    // 5000 is left for a bet of 500, after 4500 exactly 500, which is enough. Taking all back
    // brings the area to 0, which the minimum lets through, but the room is then min(800, -200) =
    // -200, so the answer is `AreaFull`.
    const struct
    {
        const char* name;
        int64_t minArea, gold, onArea, amount, roundTotal;
        BetError error;
        int64_t allowed;
    } cases[] = {
        {"cut to the area's room", 100, 10000, 900, 500, 0, BetError::Accepted, 100},
        {"below the area minimum", 100, 10000, 0, 50, 0, BetError::BelowAreaMinimum, 0},
        {"the area is full", 100, 10000, 1000, 100, 0, BetError::AreaFull, 0},
        {"not enough gold", 1, 40, 0, 50, 0, BetError::NotEnoughGold, 0},
        {"over the player's limit", 100, 10000, 0, 500, 4600, BetError::OverRoundLimit, 0},
        {"up to the player's limit", 100, 10000, 0, 500, 4500, BetError::Accepted, 500},
        {"taking all back", 100, 10000, 200, -200, 0, BetError::AreaFull, 0},
    };
    for (const auto& c : cases)
    {
        OwnBetBook book;
        book.gold = c.gold;
        book.roundTotal = c.roundTotal;
        if (c.onArea)
            book.Record({0, c.onArea, 17});
        // `CheckBet` never sets `NoChip`, so a case in which it left the error unwritten would
        // fail the comparison.
        BetError error = BetError::NoChip;
        BetLimits limits = kLimits;
        // The gold case needs a minimum of 1, since its bet of 50 would otherwise be refused as
        // below 100 before the gold is looked at.
        limits.minArea = c.minArea;
        EXPECT_EQ(book.CheckBet(17, c.amount, error, limits), c.allowed) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST(OwnBetBookTest, ChecksOfAGroupOfAreas)
{
    OwnBetBook book;
    book.gold = 10000;
    book.Record({0, 1000, 5});
    const int32_t full[] = {5, 5};
    // Area 5 already holds its maximum of 1000, so naming it twice adds min(0, 200) = 0.
    EXPECT_EQ(book.CheckMultiBet(full, 100, kLimits), BetError::NothingToAdd);
    const int32_t split[] = {5, 6, 6};
    EXPECT_EQ(book.CheckMultiBet(split, 100, kLimits), BetError::Accepted); // 0 + 200
    // Leaves 100 of the table's 3000, too little for the group's 200.
    book.roundTotal = 2900;
    EXPECT_EQ(book.CheckMultiBet(split, 100, kLimits), BetError::OverRoundLimit);
    // The round total has to go back to 0 first, because the group check would report the round
    // limit before it came to the gold.
    book.roundTotal = 0;
    book.gold = 150;
    EXPECT_EQ(book.CheckMultiBet(split, 100, kLimits), BetError::NotEnoughGold);
}

TEST(OwnBetBookTest, UndoCancelAndRepeat)
{
    OwnBetBook book;
    book.chair = 3;
    book.gold = 10000;
    EXPECT_TRUE(book.UndoLast().empty());
    for (const SeatBet bet : {SeatBet{3, 100, 17}, SeatBet{3, 50, 40}, SeatBet{3, 150, 40}, SeatBet{3, -20, 9}})
        book.Record(bet);
    EXPECT_EQ(book.bets.size(), 3u) << "a negative report is no bet of the round";
    const std::vector<SeatBet> undo = book.UndoLast();
    ASSERT_EQ(undo.size(), 1u);
    EXPECT_EQ(undo[0].amount, -150);
    EXPECT_EQ(undo[0].area, 40);

    // Replaces the list directly so that area 17 holds two bets, which cancel must merge into one
    // request of -300. `KeepRoundBets` comes before `CancelAll`, or there would be nothing left to
    // repeat.
    book.bets = {{3, 200, 40}, {3, 100, 17}, {3, 200, 17}};
    book.roundTotal = 500;
    book.KeepRoundBets();
    // The requests follow this order and not the order of betting; the areas without bets yield
    // none.
    const int32_t order[] = {38, 39, 40, 41, 0, 17, 36};
    const std::vector<SeatBet> cancel = book.CancelAll(order);
    ASSERT_EQ(cancel.size(), 2u);
    EXPECT_EQ(cancel[0].amount, -200);
    EXPECT_EQ(cancel[0].area, 40);
    EXPECT_EQ(cancel[1].amount, -300);
    EXPECT_EQ(cancel[1].area, 17);
    EXPECT_TRUE(book.bets.empty());
    EXPECT_EQ(book.roundTotal, 0);

    EXPECT_TRUE(book.CanRepeat());
    EXPECT_EQ(book.Repeat(kLimits).size(), 3u);
    // Each kept bet alone would be covered by 400, but together they come to 500, so the whole
    // repeat is refused.
    book.gold = 400;
    EXPECT_FALSE(book.CanRepeat());
    EXPECT_TRUE(book.Repeat(kLimits).empty());
}

TEST(SeatViewModeTest, FiveIdleSecondsInTheBettingViewReturnToTheWheel)
{
    const struct
    {
        int32_t mode;
        bool keep;
        float idle;
        bool back;
    } cases[] = {{3, false, 5.1f, true}, {3, false, 5.0f, false}, {3, true, 9.0f, false}, {0, false, 9.0f, false}, {2, false, 9.0f, false}};
    // `Act` stamps the action at 10, so the tick's time minus 10 is the idle time under test. The
    // pair 5.1 and 5.0 pins down that the limit itself does not yet switch the view.
    for (const auto& c : cases)
    {
        SeatViewMode view;
        view.mode = c.mode;
        view.now = 10;
        view.Act();
        EXPECT_EQ(view.Tick(10 + c.idle, c.keep), c.back) << c.mode << " " << c.keep << " " << c.idle;
        EXPECT_EQ(view.mode, c.back ? SeatViewMode::kWheel : c.mode);
    }
    SeatViewMode view;
    view.mode = SeatViewMode::kBetting;
    // `Act` takes no time of its own but copies that of the last tick, so this tick has to come
    // first. At 8 the idle time is 4 seconds, at 9.5 it is 5.5.
    view.Tick(4, false);
    view.Act(); // an action at 4 s restarts the idle time
    EXPECT_FALSE(view.Tick(8, false));
    EXPECT_TRUE(view.Tick(9.5f, false));
}

TEST(OwnBetBookTest, TheLimitsAreTheControllers)
{
    const sr::Ref<GameController> game = GameController::get_Instance();
    // The controller is shared by the whole process, so its limits are put back at the end, or
    // later tests would run with these. The checks between are `EXPECT`s, which do not leave the
    // test early.
    const int64_t saved[] = {game->MinAreaBet, game->MaxAreaBet, game->MaxPlayerBet, game->MaxTableBet};
    game->MinAreaBet = 7;
    game->MaxAreaBet = 70;
    game->MaxPlayerBet = 700;
    game->MaxTableBet = 7000;
    const BetLimits limits = BetLimits::FromController();
    EXPECT_EQ(limits.minArea, 7);
    EXPECT_EQ(limits.maxArea, 70);
    EXPECT_EQ(limits.maxPlayer, 700);
    EXPECT_EQ(limits.maxTable, 7000);
    game->MinAreaBet = saved[0];
    game->MaxAreaBet = saved[1];
    game->MaxPlayerBet = saved[2];
    game->MaxTableBet = saved[3];
}

class OwnBetBookTableTest : public GameTables::Testing::GameTableFixture
{
protected:
    // Leaves the room in the destructor, which also runs when an `ASSERT` ends the test early, so
    // the shared controller does not stay in the room for the next test.
    ~OwnBetBookTableTest() override { GameController::get_Instance()->Exit(); }
};

TEST_F(OwnBetBookTableTest, TheBooksRequestsReachTheServer)
{
    using namespace GameTables::Testing;
    constexpr int32_t kChair = 2;
    const std::string expect = "{\"expect_message\":{\"main\":180,\"sub\":54}}";
    // One expected message for each request: the bet, the undo, and the two that cancel makes.
    const std::string steps = Steps({expect, expect, expect, expect});
    PeerProcess peer(TableScript(steps.substr(1, steps.size() - 2), kChair, KOLVI_ROULETTE_RECORDS));
    const sr::Ref<GameController> game = GameController::get_Instance();
    ASSERT_TRUE(SeatAndEnter(peer, *game, 6, kChair));
    const BetLimits limits{1, 1000, 1000000, 1000000};
    OwnBetBook book;
    book.chair = kChair;
    book.gold = 10000;
    book.Record({kChair, 900, 17});
    BetError error = BetError::NoChip;
    // With 900 of 1000 already on the area, the wish for 500 is cut to 100.
    const int64_t allowed = book.CheckBet(17, 500, error, limits);
    ASSERT_EQ(error, BetError::Accepted);
    const SeatBet bet{kChair, allowed, 17};
    // The bet is sent but not recorded in the book, as no report of it is played back here. The
    // cancel below therefore takes back 900 from area 17, not 1000.
    game->SendBets({&bet, 1});
    book.Record({kChair, 200, 40});
    game->SendBets(book.UndoLast());
    // The undo has already removed this bet from the book, so it is recorded anew to give cancel
    // something on area 40.
    book.Record({kChair, 200, 40});
    const int32_t order[] = {40, 17};
    game->SendBets(book.CancelAll(order));
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    // Each payload is the chair, the area and the amount as eight bytes, lowest first: 02 is chair
    // 2, 11 is area 17 and 64 is 100.
    const std::vector<std::pair<int32_t, std::string>> sent{{54, "0211" "6400000000000000"},
                                                            {54, "0228" "38ffffffffffffff"},
                                                            {54, "0228" "38ffffffffffffff"},
                                                            {54, "0211" "7cfcffffffffffff"}};
    EXPECT_EQ(GameRequests(headers), sent) << "100 on 17; -200 on 40 twice; -900 on 17";
}
} // namespace
} // namespace Roulette
