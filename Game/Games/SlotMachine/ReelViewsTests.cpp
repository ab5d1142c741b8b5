// The reels at 60 frames a second: wraps before a rolling symbol stops, the stop control, a symbol
// bound to no cell, the resting board 0.9 s after cell 15 with the phase it leaves, and auto-spin;
// then the line evaluation's runs from both ends with the wild, and the win display's phases, its
// banner and the banner's end; a spin result with a symbol outside 0 to 8.
#include "Game/Games/SlotMachine/BetPanel.h"
#include "Game/Games/SlotMachine/BonusRing.h"
#include "Game/Games/SlotMachine/SlotEvents.h"
#include "Game/Games/SlotMachine/Testing/ReelRig.h"

namespace SlotMachine
{
namespace
{
using Testing::MiddleRow;
using Testing::ReelRigTest;

// Each attempt to send logs this text, because the tests run without a room connection. Counting
// these lines is how the tests count sends, but the text is the same for a spin, a collect or a
// bonus round, so a test must tell from the phase which one was asked for.
constexpr const char* kNothingSent = "The game has no room connection: nothing sent";

class ReelViewsTest : public ReelRigTest
{
protected:
    // Hands the reels a finished result event directly, with no controller in between. The win
    // comes first here while Spin takes the credits first, and the default of 900 is what the
    // credits meter must show afterwards.
    void DeliverSpin(int32_t win, const std::array<int32_t, kCellCount>& cells, int32_t credits = 900)
    {
        Deliver(sr::New<SpinResultEvent>(Spin(credits, win, cells)));
    }
};

// Follows one symbol through its whole roll. With a limit of 8, eight passes of the bottom only
// count up, and the ninth parks the symbol and puts its cell in place.
TEST_F(ReelViewsTest, ARollingSymbolPassesTheBottomNineTimesWithTheDefaultLimit)
{
    ReelRoller& roller = *rollers[0];
    roller.WrapLimit = 8;
    DeliverSpin(0, MiddleRow({1, 2, 3, 4, 5}));
    EXPECT_EQ(Data().State, 3);
    EXPECT_TRUE(reels->SpinView->get_activeSelf());
    EXPECT_FALSE(reels->IdleView->get_activeSelf());
    int frames = 0;
    // The cap of 200 frames keeps a symbol that never stops from hanging the run; the pass count
    // below then fails instead.
    while (roller.Moving && frames < 200)
    {
        RunFrames(1);
        ++frames;
        // Passes stays at 8 for as long as the symbol needs to come round again, so this holds on
        // each of those frames and not only on the frame of the eighth wrap.
        if (roller.Passes == 8)
        {
            EXPECT_EQ(roller.Wraps, 8) << "eight wraps counted";
        }
    }
    EXPECT_EQ(roller.Passes, 9) << "the ninth stops it";
    EXPECT_EQ(roller.Wraps, 1);
    EXPECT_FALSE(roller.get_gameObject()->get_activeSelf());
    EXPECT_EQ(Y(roller.get_transform().Get()), 500.0f) << "parked";
    EXPECT_EQ(Y(EntryAt(reels->ResultCells.Get(), 0)), -50.0f) << "its cell is in its slot";
}

// A stop asked in the middle of the roll still lets the symbols finish their way down, so the spin
// view has to stay active until the last cell is in.
TEST_F(ReelViewsTest, TheStopControlBringsEveryCellInWithinOneColumnHeight)
{
    DeliverSpin(0, MiddleRow({1, 2, 3, 4, 5}));
    RunFrames(10);
    ASSERT_FALSE(AllParked());
    reels->StopRollers();
    EXPECT_TRUE(reels->SpinView->get_activeSelf()) << "the reels run until the cells are in";
    // 300 units of column at 50 a frame, and the frame of the wrap itself.
    EXPECT_LE(RunUntilParked(), 300 / 50 + 1);
    // Cells are numbered down each reel, three to a reel, so the remainder is the row: cell 4
    // gives 4 % 3 = 1 and rests at -150, cell 14 gives 2 and rests at -250.
    for (int32_t cell = 0; cell < int32_t(kCellCount); ++cell)
        EXPECT_EQ(Y(EntryAt(reels->ResultCells.Get(), cell)), -100.0f * float(cell % 3) - 50.0f) << cell;
}

// Here the rolling symbols are children of the spin view, so hiding that view at the stop would
// take them out of the active scene before they park. The test therefore checks that the view
// outlives the stop and that the spin still reaches its result.
TEST_F(ReelViewsTest, StoppingSymbolsThatRollInTheSpinViewStillEndsTheSpinOnTheResult)
{
    // As in the scene: the rolling symbols live under the spin view.
    for (const sr::Ref<ReelRoller>& roller : rollers)
        roller->get_transform()->SetParent(reels->SpinView->get_transform().Get(), false);
    const std::array<int32_t, kCellCount> cells = MiddleRow({1, 2, 3, 4, 5});
    DeliverSpin(0, cells);
    RunFrames(10);
    reels->StopRollers();
    EXPECT_TRUE(reels->SpinView->get_activeSelf());
    EXPECT_LE(RunUntilParked(), 300 / 50 + 1);
    EXPECT_EQ(Data().State, 3) << "still spinning until the board rests";
    // The rest of 0.9 s is about 54 frames; two more make sure the last step of the timer has
    // passed.
    RunFrames(int(ReelBoard::kRestSeconds * 60.0f) + 2);
    EXPECT_TRUE(reels->IdleView->get_activeSelf());
    EXPECT_FALSE(reels->SpinView->get_activeSelf());
    EXPECT_EQ(Data().State, 6) << "the spin ended without a win";
    for (int32_t cell = 0; cell < int32_t(kCellCount); ++cell)
        EXPECT_EQ(EntryAt(reels->BoardCells.Get(), cell)->get_sprite(), EntryAt(reels->BoardSprites.Get(), cells[cell])) << cell;
    for (const sr::Ref<ReelRoller>& roller : rollers)
        EXPECT_TRUE(roller->get_gameObject()->get_activeSelf()) << "ready for the next spin";
}

TEST_F(ReelViewsTest, ASymbolBoundToNoCellParksWithoutMovingOne)
{
    // A target of 0 means no cell, so targets count from 1 while the lists count from 0. The
    // symbol must still park at 500, and only the cell it would have brought in stays where it
    // was.
    rollers[0]->TargetCell = 0;
    DeliverSpin(0, MiddleRow({1, 2, 3, 4, 5}));
    RunUntilParked();
    EXPECT_EQ(Y(rollers[0]->get_transform().Get()), 500.0f);
    EXPECT_EQ(Y(EntryAt(reels->ResultCells.Get(), 0)), 0.0f) << "cell 0 stays at its reel's top";
    EXPECT_EQ(Y(EntryAt(reels->ResultCells.Get(), 1)), -150.0f);
}

// Checks both sides of the 0.9 s rest for each kind of win. A win of exactly 0 ends in phase 6,
// and a nonzero one, even -5, goes to the win display in phase 4. With auto-spin only the case
// without a win sends at this moment.
TEST_F(ReelViewsTest, TheSpinEndsWhenCellFifteenParksWithTheRestingBoardLater)
{
    const struct
    {
        int32_t win;
        bool autoSpin;
        int32_t state;
        size_t sends;
    } cases[] = {{0, false, 6, 0}, {0, true, 6, 1}, {30, false, 4, 0}, {-5, false, 4, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("win " + std::to_string(c.win) + (c.autoSpin ? " with auto-spin" : ""));
        Data().AutoSpin = c.autoSpin;
        const std::array<int32_t, kCellCount> cells = MiddleRow({7, 7, 2, 7, 7});
        // All cases use the same cells, so the previous round leaves cell 0 with the very sprite
        // this spin will give it. Emptying it lets the check at 0.85 s notice a board that was
        // filled too early.
        EntryAt(reels->BoardCells.Get(), 0)->set_sprite(nullptr);
        DeliverSpin(c.win, cells);
        EXPECT_EQ(Data().Credits, 900);
        while (rollers[14]->Moving)
            RunFrames(1);
        EXPECT_EQ(Y(EntryAt(reels->ResultCells.Get(), 14)), -250.0f);
        // Taken after the last symbol has parked, so that only what the end of the rest sends is
        // counted.
        const size_t sends = log.CountContaining(kNothingSent);
        RunFrames(51); // 0.85 s
        EXPECT_EQ(Data().State, 3);
        EXPECT_NE(EntryAt(reels->BoardCells.Get(), 0)->get_sprite().Get(), EntryAt(reels->BoardSprites.Get(), 8));
        // 51 + 4 = 55 frames are about 0.917 s, just past the rest of 0.9 s.
        RunFrames(4);
        EXPECT_EQ(Data().State, c.state);
        EXPECT_FALSE(Data().ButtonsFresh);
        EXPECT_EQ(log.CountContaining(kNothingSent), sends + c.sends) << "auto-spin asks for the next spin at once";
        for (int32_t cell = 0; cell < int32_t(kCellCount); ++cell)
        {
            EXPECT_EQ(EntryAt(reels->BoardCells.Get(), cell)->get_sprite().Get(), EntryAt(reels->BoardSprites.Get(), cells[size_t(cell)]));
            EXPECT_EQ(Y(EntryAt(reels->ResultCells.Get(), cell)), 0.0f) << "back at its reel's top";
        }
        for (const sr::Ref<ReelRoller>& roller : rollers)
            EXPECT_TRUE(roller->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(reels->IdleView->get_activeSelf());
        EXPECT_GE(Data().Win, 0) << "a negative win shows as none";
        // The rounds share one fixture, so the display of about 4 s and the banner's 15 s must be
        // over before the next result arrives.
        RunFrames(60 * 25); // the win display and the banner run out
        Data().AutoSpin = false;
    }
}

// One bad symbol must leave the whole state as it was: phase, meters, cells and reels. The values
// 9 and -1 lie just outside either end of the range.
TEST_F(ReelViewsTest, ASymbolOutsideTheSymbolsRefusesTheWholeSpin)
{
    for (const int32_t bad : {9, -1})
    {
        SCOPED_TRACE(bad);
        // These values differ from what the refused result carries (a win of 40, credits of 100),
        // so a partial update would show.
        Data().State = 6;
        Data().Credits = 500;
        Data().Win = 0;
        std::array<int32_t, kCellCount> cells = MiddleRow({1, 2, 3, 4, 5});
        const std::array<int32_t, kCellCount> before = Data().Cells;
        // Cell 7 is the middle cell of the third reel (7 / 3 = 2, 7 % 3 = 1), so the cells before
        // it are valid and a check that stopped early would miss it.
        cells[7] = bad;
        const size_t lines = log.CountContaining("outside 0 to 8: the spin is not shown");
        DeliverSpin(40, cells, 100);
        EXPECT_EQ(log.CountContaining("outside 0 to 8: the spin is not shown"), lines + 1);
        EXPECT_EQ(Data().State, 6);
        EXPECT_EQ(Data().Credits, 500);
        EXPECT_EQ(Data().Win, 0);
        EXPECT_EQ(Data().Cells, before);
        EXPECT_TRUE(AllParked());
        RunFrames(30);
        EXPECT_TRUE(AllParked()) << "the reels stay idle";
    }
    DeliverSpin(0, MiddleRow({1, 2, 3, 4, 5}));
    EXPECT_EQ(Data().State, 3) << "the machine stays playable";
}

// Auto-spin switched on during a roll sets phase 1 but sends nothing. The end of the rest then
// sets phase 6 and asks for the next spin, and after a win the send waits until the win display is
// over.
TEST_F(ReelViewsTest, AutoSpinStartedWhileTheReelsRunWaitsForThemAndCollectsEachWin)
{
    const sr::Ref<BetPanel> bets = Add<BetPanel>(NewObject("Bets"));
    DeliverSpin(0, MiddleRow({7, 7, 2, 7, 7}));
    const size_t sends = log.CountContaining(kNothingSent);
    bets->StartAuto();
    EXPECT_EQ(log.CountContaining(kNothingSent), sends) << "no spin while the reels run";
    EXPECT_TRUE(Data().AutoSpin);
    EXPECT_EQ(Data().State, 1);
    RunUntilParked();
    RunFrames(56);
    EXPECT_EQ(Data().State, 6) << "the stopping reels set the phase";
    EXPECT_EQ(log.CountContaining(kNothingSent), sends + 1) << "the next spin";

    DeliverSpin(30, MiddleRow({7, 7, 2, 7, 7}));
    RunUntilParked();
    RunFrames(56);
    EXPECT_EQ(Data().State, 4);
    const size_t beforeCollect = log.CountContaining(kNothingSent);
    // The result has no line, so the display goes straight to its total of 4 s; the two extra
    // frames let it finish and move from phase 4 to 5.
    RunFrames(60 * 4 + 2);
    EXPECT_EQ(Data().State, 5);
    EXPECT_EQ(log.CountContaining(kNothingSent), beforeCollect + 1) << "auto-spin collects the win";
    bets->OnDestroy();
}

// A bonus state of 0 means announced. It has to wait for the win display, then become 1, switch
// auto-spin off and send once.
TEST_F(ReelViewsTest, AnAnnouncedBonusStartsAfterTheWinDisplayAndEndsAutoSpin)
{
    const sr::Ref<BonusRing> ring = Add<BonusRing>(NewObject("Bonus"));
    ring->RoundsLeft = 2;
    Data().BonusState = 0;
    Data().AutoSpin = true;
    DeliverSpin(30, MiddleRow({7, 7, 2, 7, 7}));
    RunUntilParked();
    const size_t sends = log.CountContaining(kNothingSent);
    // Covers the rest (56 frames), the total's 4 s (240) and three frames of slack in one run. The
    // single send expected below thus also rules out a collect or a new spin in addition to the
    // bonus round.
    RunFrames(56 + 60 * 4 + 3);
    EXPECT_EQ(Data().State, 5);
    EXPECT_EQ(Data().BonusState, 1);
    EXPECT_FALSE(Data().AutoSpin);
    EXPECT_EQ(log.CountContaining(kNothingSent), sends + 1) << "the first bonus round is asked for";
    ring->OnDestroy();
}

// One middle row by reel, whether it wins, and the reels that must be marked (1) or left alone
// (0).
struct LineCase
{
    std::array<int32_t, kReelCount> symbols;
    bool wins;
    std::array<int32_t, kReelCount> marked;
};

// Symbol 0 is the wild, and a run needs at least three symbols counted from either end. In 0 0 4 4
// 2 the left run takes the wilds as 4 and covers four reels; in 5 5 0 6 6 the one wild serves both
// runs, 5 5 0 and 0 6 6, so all five reels are marked.
TEST(SlotLineEvaluationTest, RunsFromBothEndsWithTheWildMarkTheLineAndItsReels)
{
    const LineCase cases[] = {
        // Two equal symbols do not count.
        {{3, 3, 3, 5, 3}, true, {1, 1, 1, 0, 0}},  {{0, 0, 4, 4, 2}, true, {1, 1, 1, 1, 0}},
        {{4, 0, 6, 6, 6}, true, {0, 1, 1, 1, 1}},  {{6, 6, 6, 6, 6}, true, {1, 1, 1, 1, 1}},
        {{5, 5, 0, 6, 6}, true, {1, 1, 1, 1, 1}},  {{7, 7, 2, 7, 7}, false, {0, 0, 0, 0, 0}},
        {{1, 2, 1, 2, 1}, false, {0, 0, 0, 0, 0}}, {{0, 0, 0, 0, 0}, true, {1, 1, 1, 1, 1}},
        {{2, 2, 4, 3, 3}, false, {0, 0, 0, 0, 0}},  {{1, 3, 4, 4, 4}, true, {0, 0, 1, 1, 1}},
    };
    for (const LineCase& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.symbols));
        const std::array<int32_t, kCellCount> cells = Testing::MiddleRow(c.symbols);
        ReelBoard::LineTable hits{};
        std::array<int32_t, kLineCount> wins{};
        ReelBoard::EvaluateLines(cells.data(), SlotData::kLineCells, hits, wins);
        // A line counts once even when runs from both ends win on it, as with 5 5 0 6 6.
        EXPECT_EQ(wins[0], c.wins ? 1 : 0);
        for (size_t reel = 0; reel < kReelCount; ++reel)
            EXPECT_EQ(hits[0][reel], c.marked[reel]) << "reel " << reel;
        for (size_t line = 1; line < kLineCount; ++line)
            EXPECT_EQ(wins[line], 0) << "the fillers make no line " << line;
    }
}

// Walks the win display through its order: each winning line for a second, then the total with all
// winning cells, then the banner, checking cell states, clips and phase at each step.
TEST_F(ReelViewsTest, AWinShowsItsLinesOneBySecondThenAllItsCellsThenTheBanner)
{
    // Line 0 by the left run, line 1 (the top row) by the right run.
    std::array<int32_t, kCellCount> cells = MiddleRow({3, 3, 3, 5, 4});
    cells[6] = 2, cells[9] = 2, cells[12] = 2;
    DeliverSpin(70, cells);
    RunUntilParked();
    RunFrames(55);
    ASSERT_EQ(Data().State, 4);
    EXPECT_EQ(Data().LineWins[0], 1);
    EXPECT_EQ(Data().LineWins[1], 1);
    EXPECT_EQ(PlayingClips(), std::vector<std::string>{"line"});
    for (const int32_t cell : {1, 4, 7})
        EXPECT_EQ(board->CellState(cell), "3_line") << cell;
    EXPECT_EQ(Testing::g_AnimatorPlays, std::vector<std::string>(3, "3_line")) << "each cell's animator is asked";
    EXPECT_EQ(board->CellState(6), "") << "the second line waits a second";
    // One second and one frame, enough to move on to the next step; the same again brings the
    // total.
    RunFrames(61);
    for (const int32_t cell : {6, 9, 12})
        EXPECT_EQ(board->CellState(cell), "2_line") << cell;
    RunFrames(61);
    // Each cell keeps its own symbol in the state's name: cell 1 asks for "3_all" and cell 6 for
    // "2_all".
    for (const int32_t cell : {1, 4, 7, 6, 9, 12})
        EXPECT_EQ(board->CellState(cell), std::to_string(cells[size_t(cell)]) + "_all") << cell;
    EXPECT_EQ(board->CellState(0), "");
    EXPECT_EQ(PlayingClips(), std::vector<std::string>{"total"});
    EXPECT_EQ(Data().State, 4);
    RunFrames(60 * 4 + 2);
    EXPECT_TRUE(banner->Root->get_activeSelf());
    EXPECT_EQ(TextOf(banner->WinText.Get()), "70");
    EXPECT_EQ(Data().State, 5);
    EXPECT_EQ(Data().LineWins[0], 0) << "the marks are cleared";
    EXPECT_EQ(Data().CellHits[1], 0);
}

// The amount comes with the result and not from the lines, so 25 without a winning line still has
// to be shown.
TEST_F(ReelViewsTest, AWinWithNoLineStillPlaysTheTotalAndTheBannerWhichHidesFifteenSecondsLater)
{
    DeliverSpin(25, MiddleRow({7, 7, 2, 7, 7}));
    RunUntilParked();
    RunFrames(55);
    EXPECT_EQ(Data().State, 4);
    EXPECT_EQ(PlayingClips(), std::vector<std::string>{"total"}) << "no line, the total at once";
    for (int32_t cell = 0; cell < int32_t(kCellCount); ++cell)
        EXPECT_EQ(board->CellState(cell), "");
    RunFrames(60 * 4 + 2);
    EXPECT_TRUE(banner->Root->get_activeSelf());
    EXPECT_EQ(Data().State, 5);
    // 890 frames are just short of the banner's 15 s; the 12 after them make 902 and pass it.
    RunFrames(60 * 15 - 10);
    EXPECT_TRUE(banner->Root->get_activeSelf());
    RunFrames(12);
    EXPECT_FALSE(banner->Root->get_activeSelf());
}
} // namespace
} // namespace SlotMachine
