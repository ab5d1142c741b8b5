// The gem board in the engine against the scripted game server: the deal of the server's board
// into its active area, the explosion of listed cells, the column refills from the waiting pieces
// and the fill table, each step's 90 only once it ended (and the refill's only when the board
// checks out), the pieces' fall table, their flight off the board, and bad server values.
#include <cmath>
#include <set>

#include "Game/Games/GemBoard/Testing/GemSceneTest.h"
#include "Host/ScriptRuntime/Core/Collector.h"
#include "Host/ScriptRuntime/Core/Heap.h"
#include "ScriptAPI/Core/Services.h"

namespace GemBoard
{
namespace
{
using namespace Testing;

// The constructor gives each test a new grid, and board and fill start as all zeros, so a test
// writes only the cells and slots it needs. Zero stands for an empty cell or an empty slot.
class GemGridTest : public GemSceneTest
{
protected:
    GemGridTest() { grid = NewGrid(); }
    // Frames until the board is idle (a generous bound of frame time).
    bool RunUntilIdle(double limitSeconds = 10.0)
    {
        // At 60 frames a second the default limit is 600 frames. A board that never goes idle
        // makes this return false, so the test fails instead of hanging.
        for (int frame = 0; frame < int(limitSeconds * 60.0) && grid->busy; ++frame)
            RunTableFrames(1);
        return !grid->busy;
    }
    // The engine's accessors are not const, so the cast is there only to read through a const
    // piece; neither helper changes it.
    float LocalY(const GemPiece* piece) const { return const_cast<GemPiece*>(piece)->get_transform()->get_localPosition().y; }
    std::string Name(const GemPiece* piece) const { return GameCore::Utf8(const_cast<GemPiece*>(piece)->get_gameObject()->get_name().Get()); }

    sr::Ref<GemGrid> grid;
    KindBoard board = {};
    FillTable fill = {};
};

TEST_F(GemGridTest, TheRowTablePlacesEveryRowAndAnythingElseAtZero)
{
    // Rows 0 to 5 step down by 50 from 60, so row 4 is 60 - 4 * 50 = -140. Rows 6 and 7 do not
    // follow that step, and -1 and 8 stand for rows outside the table.
    const std::pair<int32_t, float> rows[] = {{0, 60}, {1, 10}, {2, -40}, {3, -90}, {4, -140}, {5, -190},
                                              {6, 180}, {7, -400}, {-1, 0}, {8, 0}};
    for (const auto& [row, y] : rows)
        EXPECT_EQ(GemPiece::RowY(row), y) << row;
}

TEST_F(GemGridTest, ADealFillsTheActiveAreaAndAClearAndRefillReportOnceEachWhenDone)
{
    PeerProcess peer(GemScript({}));
    ASSERT_TRUE(Seat(peer));
    // Kinds in rows 2 to 5 and columns 1 to 4 only.
    int32_t kind = 1;
    // The kinds run 1 to 16 row by row, so (2, 1) is 1, (2, 4) is 4, (3, 4) is 8 and (5, 4) is 16.
    // With all of them different, a gem that lands in the wrong cell shows up by its kind.
    for (int32_t r = 2; r <= 5; ++r)
        for (int32_t c = 1; c <= 4; ++c)
            board[r][c] = kind++;
    // Slot 6 feeds the waiting pieces. Column 1 is left at 0 so that it has none, which later
    // forces its refill to come from the fill table alone.
    for (int32_t c = 0; c < kColumns; ++c)
        fill[6][c] = c == 1 ? 0 : 3;
    grid->SetKinds(board);
    grid->SetFill(fill);
    grid->StartDeal();
    EXPECT_TRUE(grid->busy);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(grid->rowMax, 5);
    EXPECT_EQ(grid->rowMin, 2);
    EXPECT_EQ(grid->colMin, 1);
    EXPECT_EQ(grid->colMax, 4);
    EXPECT_EQ(Spawned(), 16u + 5u) << "the board and five waiting pieces";
    for (int32_t r = 0; r < kRows; ++r)
        for (int32_t c = 0; c < kColumns; ++c)
        {
            const GemPiece* piece = grid->GetCell(r, c);
            ASSERT_EQ(piece != nullptr, board[r][c] != 0) << r << "," << c;
            if (!piece)
                continue;
            EXPECT_EQ(piece->kind, board[r][c]);
            // A piece is named by its cell index, row * 6 + column, so the gem at (2, 1) is "13".
            EXPECT_EQ(Name(piece), std::to_string(r * 6 + c));
            EXPECT_NEAR(LocalY(piece), GemPiece::RowY(r), 1e-3f);
            EXPECT_EQ(const_cast<GemPiece*>(piece)->get_transform()->get_parent().Get(), (*grid->columns)[c].Get());
        }
    // The waiting pieces came last and may still be falling.
    RunSeconds(0.5);
    for (int32_t c = 0; c < kColumns; ++c)
    {
        ASSERT_EQ(grid->pending[c] != nullptr, c != 1) << c;
        if (!grid->pending[c])
            continue;
        EXPECT_EQ(grid->pending[c]->row, GemPiece::kWaitingRow);
        EXPECT_NEAR(LocalY(grid->pending[c].Get()), 180.0f, 1e-3f);
    }
    EXPECT_TRUE(grid->Verify());

    // Cell (2, 1) and (5, 4) explode.
    const int32_t fallingKinds[] = {board[2][4], board[3][4], board[4][4]};
    // These are cell indexes 13 and 34: the top gem of column 1 and the bottom gem of column 4.
    // The first leaves nothing above it to fall, the second makes a whole column move.
    grid->AddClearCells({2 * 6 + 1, 5 * 6 + 4});
    grid->StartClear();
    EXPECT_EQ(grid->pendingExplosions, 2);
    RunTableFrames(10);
    EXPECT_EQ(grid->pendingExplosions, 0);
    EXPECT_TRUE(grid->clearList.empty());
    EXPECT_EQ(grid->GetCell(2, 1), nullptr);
    EXPECT_EQ(grid->GetCell(5, 4), nullptr);
    // Two gems went back to the pool, and the clear leaves the five waiting pieces alone.
    EXPECT_EQ(Spawned(), 14u + 5u);

    // Column 1 has no waiting piece: its new gem comes from the fill table; column 4's gems fall
    // one row and its waiting piece takes the top, and a new one waits.
    fill[5][1] = 7;
    fill[5][4] = 0;
    fill[3][4] = 9;
    grid->SetFill(fill);
    grid->StartRefill();
    // Only two columns have a gap, yet the count is four, the width of the active area from column
    // 1 to column 4.
    EXPECT_EQ(grid->columnRoutines, 4);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_TRUE(grid->Verify());
    EXPECT_EQ(grid->GetCell(2, 1)->kind, 7);
    EXPECT_EQ(grid->fill[5][1], 0) << "a used slot is emptied";
    // Column 4 read from the bottom is now 12, 8, 4 and then 3: each gem moved down one row and
    // the former waiting piece closed the gap at row 2.
    EXPECT_EQ(grid->GetCell(5, 4)->kind, fallingKinds[2]);
    EXPECT_EQ(grid->GetCell(4, 4)->kind, fallingKinds[1]);
    EXPECT_EQ(grid->GetCell(3, 4)->kind, fallingKinds[0]);
    EXPECT_EQ(grid->GetCell(2, 4)->kind, 3) << "the waiting piece";
    ASSERT_NE(grid->pending[4], nullptr);
    EXPECT_EQ(grid->pending[4]->kind, 9);
    EXPECT_EQ(grid->fill[3][4], 0);
    EXPECT_NEAR(LocalY(grid->GetCell(5, 4)), GemPiece::RowY(5), 1e-3f);
    // From the 19 pieces left after the clear, one was added for column 1's gap and one as column
    // 4's new waiting piece, which makes 21 again.
    EXPECT_EQ(Spawned(), 16u + 5u);

    // One 90 each for the deal, the clear and the refill, and no other request. Comparing the
    // whole list also catches a repeated report.
    const auto requests = Requests(peer);
    EXPECT_EQ(requests, (std::vector<std::pair<int32_t, std::string>>{{90, "-"}, {90, "-"}, {90, "-"}}));
}

TEST_F(GemGridTest, ABoardOfZerosSpawnsNothingAndReportsWhenTheDealRoutineEnds)
{
    PeerProcess peer(GemScript({}));
    ASSERT_TRUE(Seat(peer));
    grid->SetKinds(board);
    grid->SetFill(fill);
    grid->StartDeal();
    // 1.05 s of row waits and 2 s, each wait ending on the frame that passes it.
    int frames = 0;
    // The frames are counted here instead of using RunUntilIdle because the length itself is
    // checked: 3.05 s is 183 frames, and the tolerance of 0.15 s allows 9 frames either way.
    while (grid->busy && frames < 600)
    {
        RunTableFrames(1);
        ++frames;
    }
    EXPECT_FALSE(grid->busy);
    EXPECT_NEAR(frames / 60.0, 3.05, 0.15);
    EXPECT_EQ(Spawned(), 0u);
    // With no gem to narrow them, the bounds stay inverted at 6 and -1, so a loop from colMin to
    // colMax has no steps.
    EXPECT_LT(grid->colMax, grid->colMin);
    EXPECT_EQ(grid->colMax, -1);
    EXPECT_EQ(grid->colMin, 6);
    EXPECT_EQ(Count(Requests(peer), 90), 1u);
}

TEST_F(GemGridTest, AColumnWithoutFillKindsLeavesAHoleTheCheckFailsAndNothingIsSent)
{
    PeerProcess peer(GemScript({}));
    ASSERT_TRUE(Seat(peer));
    // Column 0 holds kinds 2 to 7 from the top down, and the fill table stays all zero, so nothing
    // can replace the gem that is cleared.
    for (int32_t r = 0; r < kRows; ++r)
        board[r][0] = 2 + r;
    grid->SetKinds(board);
    grid->SetFill(fill);
    grid->StartDeal();
    ASSERT_TRUE(RunUntilIdle());
    grid->AddClearCell(5 * 6);
    grid->StartClear();
    RunTableFrames(10);
    grid->StartRefill();
    // A fixed time is run because this board is expected never to go idle. Five seconds give the
    // gems time to fall and a wrong 90 time to arrive.
    RunSeconds(5.0);
    EXPECT_TRUE(grid->busy) << "stays busy";
    EXPECT_EQ(grid->GetCell(0, 0), nullptr);
    // The cleared gem was kind 7 in row 5; kind 6 from row 4 takes its place, and the hole ends up
    // at row 0.
    EXPECT_EQ(grid->GetCell(5, 0)->kind, 2 + 4) << "the gems above fell";
    EXPECT_FALSE(grid->Verify());
    EXPECT_EQ(log.CountContaining("No kind for row 0, column 0"), 1u);
    EXPECT_EQ(Count(Requests(peer), 90), 2u) << "the deal's and the clear's";
}

TEST_F(GemGridTest, ASecondDropWhileOneRunsIsOneLine)
{
    GemPiece* piece = grid->SpawnPiece(5, 2, 3, true);
    ASSERT_NE(piece, nullptr);
    EXPECT_TRUE(piece->dropping);
    // The second drop asks for row 0 while the first is on its way to row 3. It must be refused
    // without touching targetRow, or the piece would end in the wrong row.
    piece->Drop(0, false);
    EXPECT_EQ(log.CountContaining("A drop is running"), 1u);
    EXPECT_EQ(piece->targetRow, 3);
    RunSeconds(2.5);
    EXPECT_FALSE(piece->dropping);
    EXPECT_NEAR(LocalY(piece), GemPiece::RowY(3), 1e-3f);
    // The count still being 1 shows that this drop was accepted: once the first has ended, the
    // same call starts a new one and adds no line.
    piece->Drop(0, false);
    EXPECT_EQ(log.CountContaining("A drop is running"), 1u);
    EXPECT_TRUE(piece->dropping);
}

TEST_F(GemGridTest, TheFlightsDirectionLiesInItsRangesBeforeNormalising)
{
    // The y values fit 5 + b % 10: 9 gives 14, 10 wraps round to 5 and 19 gives 14 again. The last
    // row tries large inputs, with x at 7 - 9 = -2.
    const struct
    {
        int32_t a, b;
        float x, y;
    } cases[] = {{0, 0, 0, 5}, {6, 9, 6, 14}, {7, 10, 0, 5}, {14, 19, -7, 14}, {999999999, 9999999, 7 - 9, 14}};
    for (const auto& c : cases)
    {
        const KolviEngine::Vector2 d = GemPiece::FlyDirection(c.a, c.b);
        EXPECT_EQ(d.x, c.x) << c.a;
        EXPECT_EQ(d.y, c.y) << c.b;
    }
    KolviEngine::Random::Range(0, 1);
    // Random inputs check the limits over a wide spread: x from -7 to 6 and y from 5 to 14.
    // Because y is at least 5, the direction is never zero and can be normalised.
    for (int i = 0; i < 2000; ++i)
    {
        const KolviEngine::Vector2 d =
            GemPiece::FlyDirection(KolviEngine::Random::Range(0, 1000000000), KolviEngine::Random::Range(0, 10000000));
        ASSERT_GE(d.x, -7);
        ASSERT_LE(d.x, 6);
        ASSERT_GE(d.y, 5);
        ASSERT_LE(d.y, 14);
    }
}

TEST_F(GemGridTest, AFlightWithoutSpeedFallsStraightDownAndGivesThePieceBack)
{
    GemPiece* piece = grid->SpawnPiece(4, 1, 0, true);
    // The spawn starts a drop, and it has to finish first so that only the flight moves the piece.
    RunSeconds(2.5);
    int flown = 0;
    piece->onFlownAway = [&] { ++flown; };
    piece->FlyWith(KolviEngine::Vector3(0, 0, 0));
    const float x = piece->get_transform()->get_localPosition().x;
    float lastY = LocalY(piece);
    int frames = 0;
    while (piece->flying && frames++ < 600)
    {
        RunTableFrames(1);
        // On the frame that ends the flight the piece has already gone back to the pool, so its
        // position is not read again. lastY therefore keeps the last height seen while it was
        // flying.
        if (!piece->flying)
            break;
        EXPECT_EQ(piece->get_transform()->get_localPosition().x, x);
        EXPECT_LT(LocalY(piece), lastY) << frames;
        lastY = LocalY(piece);
    }
    EXPECT_FALSE(piece->flying);
    // The last height in flight is already below the limit, so the flight ends on a frame after
    // the one that crosses the line.
    EXPECT_LT(lastY, GemPiece::kOffBoardY);
    EXPECT_EQ(flown, 1);
    EXPECT_FALSE(pool->IsSpawned(piece->get_transform().Get()));
    EXPECT_EQ(piece->row, -1);
    // Further frames must not report the same flight again.
    RunTableFrames(5);
    EXPECT_EQ(flown, 1);
}

TEST_F(GemGridTest, FlyingAllOffEmptiesTheBoardAndEndsBusy)
{
    board[5][0] = 2;
    board[5][5] = 16;
    fill[6][3] = 4;
    grid->SetKinds(board);
    grid->SetFill(fill);
    grid->StartDeal();
    ASSERT_TRUE(RunUntilIdle());
    // Two gems on the board and one waiting piece in column 3. The waiting piece flies too, so
    // flyingCount starts at 3.
    ASSERT_EQ(Spawned(), 3u);
    grid->FlyAwayAll();
    EXPECT_TRUE(grid->busy);
    EXPECT_EQ(grid->flyingCount, 3);
    ASSERT_TRUE(RunUntilIdle(30.0));
    EXPECT_EQ(Spawned(), 0u);
    EXPECT_EQ(grid->GetCell(5, 0), nullptr);
    EXPECT_EQ(grid->pending[3], nullptr);
    EXPECT_EQ(grid->flyingCount, 0);

    // An empty board flies off at once.
    grid->FlyAwayAll();
    // No flight will end here to clear the flag, so the call itself must leave the board idle.
    EXPECT_FALSE(grid->busy);
}

TEST_F(GemGridTest, BadKindsAndCellsAreOneLineEachAndSpawnNothing)
{
    board[0][0] = 17;
    board[1][1] = 255;
    board[2][2] = -3;
    board[5][5] = 2;
    fill[6][0] = 40;
    grid->SetKinds(board);
    grid->SetFill(fill);
    // The four bad kinds are 17, 255 and -3 on the board and 40 in the fill table. Each is stored
    // as 0, so the deal treats it as an empty cell or slot.
    EXPECT_EQ(log.CountContaining("has kind"), 4u);
    EXPECT_EQ(grid->kinds[0][0], 0);
    EXPECT_EQ(grid->kinds[1][1], 0);
    EXPECT_EQ(grid->fill[6][0], 0);
    // Valid indexes are 0 to 35, so 36 and -1 are refused. The second 35 is refused as a
    // duplicate, which keeps one cell from being cleared twice.
    grid->AddClearCells({36, -1, 35, 35});
    EXPECT_EQ(log.CountContaining("to clear"), 2u);
    EXPECT_EQ(log.CountContaining("listed already"), 1u);
    EXPECT_EQ(grid->clearList, std::vector<int32_t>{35});
    grid->StartDeal();
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(Spawned(), 1u);
    // The rejected cells do not widen the active area: it is the single cell (5, 5).
    EXPECT_EQ(grid->rowMin, 5);
    EXPECT_EQ(grid->colMin, 5);
    EXPECT_EQ(grid->SpawnPiece(17, 0, 0, true), nullptr);
    EXPECT_EQ(grid->SpawnPiece(0, 0, 0, true), nullptr);
    EXPECT_EQ(Spawned(), 1u);
}
// The failure handler below captures nothing, so its messages go to this static list. The list
// outlives a test, which is why it is cleared before use.
std::vector<std::string>& GemGridCoverageFailures()
{
    static std::vector<std::string> failures;
    return failures;
}

// What the collector sees an object hold.
struct GemGridChildren final : sr::Visitor
{
    // Only the child itself is noted and its own children are not followed, so the set holds what
    // the traced object reports directly.
    void Visit(sr::Object* child) override { seen.insert(child); }
    std::set<sr::Object*> seen;
};

// The board's cells and waiting pieces are traced: a new board passes the coverage check, the
// tracer reaches every piece, and a full collection leaves the dealt board as it was.
TEST_F(GemGridTest, TheBoardsPiecesAreTracedAndSurviveACollection)
{
    // The fixture's own grid was made before this, so the flag is reset to have the coverage check
    // run again for the next new grid, now with the handler in place.
    GemGrid::Class().coverageChecked.store(false);
    GemGridCoverageFailures().clear();
    sr::SetCheckFailureHandler([](const char* check, const std::string& message) {
        if (std::string_view(check) == "trace coverage")
            GemGridCoverageFailures().push_back(message);
    });
    const sr::Ref<GemGrid> checked = NewGrid();
    sr::SetCheckFailureHandler(nullptr);
    EXPECT_EQ(GemGridCoverageFailures(), std::vector<std::string>{});
    // An empty failure list alone would also result if the check had not run; the flag shows that
    // it did.
    ASSERT_TRUE(GemGrid::Class().coverageChecked.load());

    // The kinds cycle through 1 to 16, so cell 15 has kind 16 and cell 16 starts again at 1. The
    // waiting pieces get 16 down to 11.
    for (int32_t r = 0; r < kRows; ++r)
        for (int32_t c = 0; c < kColumns; ++c)
            board[r][c] = 1 + (r * kColumns + c) % kLastKind;
    for (int32_t c = 0; c < kColumns; ++c)
        fill[GemPiece::kWaitingSlot][c] = 16 - c;
    grid->SetKinds(board);
    grid->SetFill(fill);
    grid->StartDeal();
    ASSERT_TRUE(RunUntilIdle(30.0));
    ASSERT_EQ(Spawned(), kBoardCells + kBoardWidth);

    // The cells come first and the waiting pieces after them, so index kBoardCells + c is column
    // c's waiting piece. The checks after the collection rely on this order.
    std::vector<GemPiece*> held;
    for (const sr::Ref<GemPiece>& piece : grid->cells)
        held.push_back(piece.Get());
    for (const sr::Ref<GemPiece>& piece : grid->pending)
        held.push_back(piece.Get());
    GemGridChildren children;
    sr::TraceObject(grid.Get(), children);
    for (size_t i = 0; i < held.size(); ++i)
    {
        ASSERT_NE(held[i], nullptr) << i;
        EXPECT_EQ(children.seen.count(held[i]), 1u) << "piece " << i << " is traced";
    }

    // The pointers are compared first and then kind and name are read through them, so a piece
    // that was freed, replaced or altered by the collection would show.
    sr::CollectGarbage();
    for (int32_t r = 0; r < kRows; ++r)
        for (int32_t c = 0; c < kColumns; ++c)
        {
            GemPiece* piece = grid->GetCell(r, c);
            ASSERT_EQ(piece, held[size_t(r * kColumns + c)]) << r << "," << c;
            EXPECT_EQ(piece->kind, board[r][c]);
            EXPECT_EQ(Name(piece), std::to_string(r * kColumns + c));
        }
    for (int32_t c = 0; c < kColumns; ++c)
    {
        ASSERT_EQ(grid->pending[size_t(c)].Get(), held[kBoardCells + size_t(c)]) << c;
        EXPECT_EQ(grid->pending[size_t(c)]->kind, 16 - c);
    }
    EXPECT_TRUE(grid->Verify());
    EXPECT_EQ(Spawned(), kBoardCells + kBoardWidth);
}
} // namespace
} // namespace GemBoard
