/*
 * Turns the server's tables into falling pieces. The tables are stored first; the deal then spawns
 * the pieces and fixes the active area, the smallest rectangle of rows and columns around the
 * dealt kinds, which the refill and the final check go by. Cells to clear and the summary must be
 * queued before StartClear, and a new fill table stored before StartRefill. Columns refill side by
 * side as coroutines, and a counter finds the last one. Explosions and fly-offs are counted down
 * by callbacks, with one extra count held by the method that starts them. Rows are numbered
 * downward, so pieces fall towards higher rows.
 */
#include "Game/Games/GemBoard/GemGrid.h"

#include <algorithm>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/GemBoard/GameController.h"
#include "Game/Games/GemBoard/GemEffects.h"
#include "Game/Games/GemBoard/GemViewUtil.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"

namespace GemBoard
{
namespace
{
constexpr const char* kGridTag = "GemGrid";

sr::Ref<KolviEngine::WaitForSeconds> Wait(float seconds) { return sr::New<KolviEngine::WaitForSeconds>(seconds); }

// A kind of 17 or -1 is logged with its place and becomes 0, which the deal skips and TakeFill
// reads as an empty slot. Checking on arrival lets the routines use the tables without checking
// again.
int32_t Bounded(int32_t kind, const char* table, int32_t row, int32_t column)
{
    if (kind >= 0 && kind <= kLastKind)
        return kind;
    GameCore::Log(std::string("The ") + table + " has kind " + std::to_string(kind) + " at row " + std::to_string(row) +
                      ", column " + std::to_string(column) + ": left empty",
                  kGridTag);
    return 0;
}
} // namespace

KV_REFLECT(GemGrid, "Kolvi.Game.GemBoard", "GemGrid", GameCore::kGameAssembly)
{
    KV_F(columns);
    KV_F(prefabs);
    // The two vectors hold script references and are traced, not registered as fields. The tables,
    // the clear list and the summaries hold plain numbers and need no entry here.
    b.Trace(&GemGrid::cells);
    b.Trace(&GemGrid::pending);
    KV_F(pendingExplosions);
    KV_F(rowMax);
    KV_F(rowMin);
    KV_F(colMin);
    KV_F(colMax);
    KV_F(busy);
    KV_F(finishedColumns);
    KV_F(flyingCount);
}

void GemGrid::SetKinds(const KindBoard& board)
{
    for (int32_t r = 0; r < kRows; ++r)
        for (int32_t c = 0; c < kColumns; ++c)
            kinds[r][c] = Bounded(board[r][c], "board", r, c);
}

void GemGrid::SetFill(const FillTable& table)
{
    for (int32_t r = 0; r < int32_t(kFillRows); ++r)
        for (int32_t c = 0; c < kColumns; ++c)
            fill[r][c] = Bounded(table[r][c], "fill table", r, c);
}

void GemGrid::StartDeal()
{
    // The area starts inside out, with minimums of 6 and a colMax of -1, so the first piece dealt
    // sets the bounds and later ones widen them.
    rowMax = 0;
    rowMin = kRows;
    colMin = kColumns;
    colMax = -1;
    busy = true;
    StartCoroutine(DealRoutine());
}

// Puts a piece in a cell, or empties the cell when the piece is null. It does not look for the
// piece's old cell: a caller that moves a piece has to empty that one itself.
void GemGrid::SetCell(int32_t row, int32_t column, GemPiece* piece)
{
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns)
    {
        GameCore::Log("No cell at row " + std::to_string(row) + ", column " + std::to_string(column), kGridTag);
        return;
    }
    const int32_t index = row * kColumns + column;
    cells[size_t(index)] = sr::Ref<GemPiece>(piece);
    if (!piece)
        return;
    piece->row = row;
    piece->column = column;
    // The name is the cell index, so row 5, column 1 gives "31". ColumnFillRoutine and Verify
    // compare it to find a piece whose cell and name disagree.
    piece->get_gameObject()->set_name(sr::Autorelease(sr::String::FromUtf8(std::to_string(index))));
}

GemPiece* GemGrid::GetCell(int32_t row, int32_t column) const
{
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns)
        return nullptr;
    return cells[size_t(row * kColumns + column)].Get();
}

// Takes a piece from the pool and starts its fall, but does not enter it in the board: the caller
// stores the result in a cell or as the column's waiting piece.
GemPiece* GemGrid::SpawnPiece(int32_t kind, int32_t column, int32_t targetRow, bool slow)
{
    // The bounds come before the element is read. Kinds count from 1 and the list from 0, so kind
    // 3 uses element 2.
    if (kind < 1 || kind > kLastKind || kind > prefabs->Count() || !(*prefabs)[kind - 1])
    {
        GameCore::Log("No gem prefab for kind " + std::to_string(kind), kGridTag);
        return nullptr;
    }
    if (column < 0 || column >= columns->Count() || !(*columns)[column])
    {
        GameCore::Log("No container for column " + std::to_string(column), kGridTag);
        return nullptr;
    }
    KolviEngine::Transform* container = (*columns)[column].Get();
    const sr::Ref<KolviEngine::Transform> copy = SpawnFromPool((*prefabs)[kind - 1].Get(), container, kGridTag);
    const sr::Ref<GemPiece> piece = copy ? copy->GetComponent<GemPiece>() : nullptr;
    if (!piece)
    {
        GameCore::Log("The gem prefab of kind " + std::to_string(kind) + " gave no piece", kGridTag);
        // A copy without a GemPiece goes back to the pool; otherwise it would stay spawned with
        // nothing holding it.
        if (copy)
            DespawnToPool(copy.Get(), kGridTag);
        return nullptr;
    }
    piece->Init(container);
    piece->kind = kind;
    piece->Drop(targetRow, slow);
    return piece.Get();
}

void GemGrid::AddClearCell(int32_t cell)
{
    // StartClear and OnPieceCleared index the cells with these numbers and do not check them
    // again.
    if (cell < 0 || cell >= int32_t(kBoardCells))
    {
        GameCore::Log("No cell " + std::to_string(cell) + " to clear", kGridTag);
        return;
    }
    // A cell listed twice would be counted and exploded twice in StartClear.
    if (std::find(clearList.begin(), clearList.end(), cell) != clearList.end())
    {
        GameCore::Log("Cell " + std::to_string(cell) + " is listed already", kGridTag);
        return;
    }
    clearList.push_back(cell);
}

void GemGrid::AddClearCells(const std::vector<int32_t>& list)
{
    for (const int32_t cell : list)
        AddClearCell(cell);
}

void GemGrid::QueueSummary(const MatchSummary& summary) { summaries.push_back(summary); }

sr::Enumerator GemGrid::DealRoutine()
{
    rowMax = 0;
    co_yield Wait(0);
    // The bottom row is dealt first. Empty cells cost no time, but the wait after a row comes even
    // when the row is empty.
    for (int32_t r = kRows - 1; r >= 0; --r)
    {
        for (int32_t c = 0; c < kColumns; ++c)
        {
            if (kinds[r][c] < 1)
                continue;
            SetCell(r, c, SpawnPiece(kinds[r][c], c, r, true));
            rowMax = std::max(rowMax, r);
            rowMin = std::min(rowMin, r);
            colMin = std::min(colMin, c);
            colMax = std::max(colMax, c);
            co_yield Wait(kDealPieceSeconds);
        }
        // The pause grows towards the top: 0.05 s after row 5, 0.1 s after row 4, up to 0.3 s
        // after row 0.
        co_yield Wait(kDealPieceSeconds * float(kRows - r));
    }
    for (int32_t c = 0; c < kColumns; ++c)
    {
        if (fill[GemPiece::kWaitingSlot][c] <= 0)
            continue;
        GemPiece* piece = SpawnPiece(fill[GemPiece::kWaitingSlot][c], c, GemPiece::kWaitingSlot, true);
        pending[size_t(c)] = sr::Ref<GemPiece>(piece);
        if (piece)
        {
            // The waiting row marks the piece as not on the board yet; SetCell gives it a real row
            // when it drops in.
            piece->row = GemPiece::kWaitingRow;
            piece->column = c;
        }
    }
    co_yield Wait(kSettleSeconds);
    // Cleared before the report, so that a step started from within the report keeps the busy flag
    // it sets.
    busy = false;
    GameCore::Log("Dealt rows " + std::to_string(rowMin) + " to " + std::to_string(rowMax) + ", columns " +
                      std::to_string(colMin) + " to " + std::to_string(colMax),
                  kGridTag);
    ReportDone();
}

void GemGrid::StartClear()
{
    // The explosions may end while this runs (a piece without its animation): the list is
    // walked from a copy and the report waits for the last one.
    const std::vector<int32_t> listed = clearList;
    // One count belongs to this method and is given back by the OnPieceCleared call at the end.
    // With two gems listed the count reaches 3, and the two explosions and that call bring it to
    // 0. With an empty list the call alone ends the step and reports.
    ++pendingExplosions;
    for (const int32_t index : listed)
    {
        GemPiece* piece = cells[size_t(index)].Get();
        if (!piece)
            continue;
        ++pendingExplosions;
        // Set before Explode, because a piece without its animation calls back at once.
        piece->onCleared = [this] { OnPieceCleared(); };
        piece->Explode();
    }
    if (!summaries.empty())
    {
        // Copied before pop_front, which destroys the element that front() refers to. One summary
        // is shown per clear; further ones stay queued for later clears.
        const MatchSummary summary = summaries.front();
        summaries.pop_front();
        ShowSummary(summary);
    }
    OnPieceCleared();
}

void GemGrid::OnPieceCleared()
{
    if (--pendingExplosions > 0)
        return;
    pendingExplosions = 0;
    // The cells keep their pieces until the last explosion has ended. The list is emptied before
    // the report, so cells added for the next clear start from an empty list.
    for (const int32_t index : clearList)
        cells[size_t(index)] = nullptr;
    clearList.clear();
    ReportDone();
}

void GemGrid::StartRefill()
{
    finishedColumns = 0;
    busy = true;
    // Columns 1 to 4 give 4 routines. An empty area gives a negative number, which is raised to 0.
    columnRoutines = std::max(0, colMax - colMin + 1);
    for (int32_t c = colMin; c <= colMax; ++c)
        StartCoroutine(ColumnFillRoutine(c));
}

int32_t GemGrid::TakeFill(int32_t column)
{
    for (int32_t r = kRows - 1; r >= 0; --r)
        if (fill[r][column] != 0)
        {
            const int32_t kind = fill[r][column];
            // Emptying the slot makes the next call for this column go on to the next entry: with
            // 4 in row 5, 7 in row 4 and nothing above, the calls return 4, 7 and then 0.
            fill[r][column] = 0;
            return kind;
        }
    return 0;
}

// Works up from the bottom row and fills each hole from the nearest piece above, then the waiting
// piece, then the fill table. With rows 2 to 5 active and rows 4 and 5 empty, the piece of row 3
// drops to 5, that of row 2 to 4, the waiting piece to 3, and row 2 gets a new piece.
sr::Enumerator GemGrid::ColumnFillRoutine(int32_t column)
{
    int32_t row = rowMax;
    int32_t filled = 0;
    while (row >= rowMin)
    {
        GemPiece* here = GetCell(row, column);
        const std::string index = std::to_string(row * kColumns + column);
        if (here && here->kind != 0)
        {
            const std::string name = GameCore::Utf8(here->get_gameObject()->get_name().Get());
            if (name != index)
                GameCore::Log("Row " + std::to_string(row) + ", column " + std::to_string(column) + " holds " + name, kGridTag);
        }
        else
        {
            // Counts the holes met so far, so the waits grow by 0.02 s with each hole: 0.02, 0.04,
            // 0.06. Rows below the first hole add no delay.
            ++filled;
            bool moved = false;
            // The nearest piece is taken first, which keeps the order of the pieces in the column.
            for (int32_t above = row - 1; above >= rowMin && !moved; --above)
            {
                GemPiece* piece = GetCell(above, column);
                if (!piece || piece->kind == 0 || !piece->get_gameObject()->get_activeSelf())
                    continue;
                piece->Drop(row, false);
                SetCell(row, column, piece);
                // Emptied after the new cell holds the piece, so the board keeps a reference to it
                // throughout, and the next rows up find a hole here.
                SetCell(above, column, nullptr);
                moved = true;
            }
            if (!moved && pending[size_t(column)] && pending[size_t(column)]->kind != 0)
            {
                GemPiece* piece = pending[size_t(column)].Get();
                piece->Drop(row, false);
                SetCell(row, column, piece);
                pending[size_t(column)] = nullptr;
                fill[GemPiece::kWaitingSlot][column] = 0;
                moved = true;
            }
            if (!moved)
            {
                const int32_t kind = TakeFill(column);
                if (kind != 0)
                    SetCell(row, column, SpawnPiece(kind, column, row, true));
                else
                    GameCore::Log("No kind for row " + std::to_string(row) + ", column " + std::to_string(column), kGridTag);
            }
        }
        --row;
        if (row < rowMin)
            co_yield Wait(kColumnEndSeconds);
        else
            co_yield Wait(kFillStepSeconds * float(filled));
    }
    // After the loop, so that the board's own holes have first claim on the fill table, and before
    // the settle time, so that the new waiting piece can fall within it.
    RefillPending(column);
    co_yield Wait(kSettleSeconds);
    ColumnDone();
}

void GemGrid::RefillPending(int32_t column)
{
    // A waiting piece that no hole used stays, and the fill table is left untouched.
    if (pending[size_t(column)] && pending[size_t(column)]->kind != 0)
        return;
    const int32_t kind = TakeFill(column);
    if (kind == 0)
        return;
    GemPiece* piece = SpawnPiece(kind, column, GemPiece::kWaitingSlot, true);
    pending[size_t(column)] = sr::Ref<GemPiece>(piece);
    if (piece)
    {
        piece->row = GemPiece::kWaitingRow;
        piece->column = column;
    }
}

void GemGrid::ColumnDone()
{
    // Each column routine calls this once at its end; for columns 1 to 4 the fourth call goes on
    // to the check.
    if (++finishedColumns < colMax - colMin + 1)
        return;
    finishedColumns = 0;
    CheckAndReport();
}

void GemGrid::CheckAndReport()
{
    // A board that fails the check sends no report and stays busy; the line Verify logged names
    // the cell.
    if (!Verify())
        return;
    busy = false;
    ReportDone();
}

// Looks at the active area alone and stops at the first cell that fails, so a failed check logs
// one line.
bool GemGrid::Verify() const
{
    for (int32_t r = rowMax; r >= rowMin; --r)
        for (int32_t c = colMin; c <= colMax; ++c)
        {
            const GemPiece* piece = GetCell(r, c);
            const std::string at = "row " + std::to_string(r) + ", column " + std::to_string(c);
            if (!piece || piece->kind == 0 || !const_cast<GemPiece*>(piece)->get_gameObject()->get_activeSelf())
            {
                GameCore::Log("The board has no gem at " + at, kGridTag);
                return false;
            }
            const std::string name = GameCore::Utf8(const_cast<GemPiece*>(piece)->get_gameObject()->get_name().Get());
            if (name != std::to_string(r * kColumns + c))
            {
                GameCore::Log("The gem at " + at + " is named " + name, kGridTag);
                return false;
            }
        }
    return true;
}

void GemGrid::FlyAwayAll()
{
    busy = true;
    // Counted before any flies, so that a piece landing at once does not end the fly-off early.
    ++flyingCount;
    const auto fly = [this](GemPiece* piece) {
        ++flyingCount;
        piece->onFlownAway = [this] { OnPieceFlown(); };
        piece->FlyAway();
    };
    for (int32_t index = 0; index < int32_t(kBoardCells); ++index)
        if (GemPiece* piece = cells[size_t(index)].Get())
        {
            // An inactive gem is logged but still counted and sent off like the others.
            if (!piece->get_gameObject()->get_activeSelf())
                GameCore::Log("The gem at cell " + std::to_string(index) + " is inactive", kGridTag);
            fly(piece);
        }
    for (const sr::Ref<GemPiece>& piece : pending)
        if (piece)
            fly(piece.Get());
    // Gives back the count taken at the start; with no pieces at all, this call ends the fly-off.
    OnPieceFlown();
}

void GemGrid::OnPieceFlown()
{
    if (--flyingCount > 0)
        return;
    // The board is emptied before busy is cleared, so code that waits for busy to end does not
    // find the old pieces. Unlike the other steps, a fly-off sends no report.
    ClearAll();
    busy = false;
    flyingCount = 0;
}

// Drops the references only: it does not return pieces to the pool and leaves the kinds, the fill
// table and the clear list as they are.
void GemGrid::ClearAll()
{
    for (sr::Ref<GemPiece>& cell : cells)
        cell = nullptr;
    for (sr::Ref<GemPiece>& piece : pending)
        piece = nullptr;
}

void GemGrid::ReportDone() { GameController::get_Instance()->SendAnimationDone(); }

// The summary has left the queue by now, so without a spawner its popup is not shown later; the
// clear itself goes on.
void GemGrid::ShowSummary(const MatchSummary& summary)
{
    if (EffectSpawner* spawner = EffectSpawner::Instance())
    {
        spawner->ShowScore(summary);
        return;
    }
    GameCore::Log("No effect spawner for the match of kind " + std::to_string(int32_t(summary.kind)), kGridTag);
}
} // namespace GemBoard
