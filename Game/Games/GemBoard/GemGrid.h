#pragma once
// The gem board: up to 6 x 6 pooled pieces in six column containers, a waiting piece above each
// column, and the server's three steps shown in turn: the deal of a board, the explosion of the
// listed cells and the refill of the columns, each reported with 90 once it ended (the refill
// only when the board checks out), and the pieces flying off at a stage's end. It computes no game
// logic: every kind comes from the server's board and fill table, which are checked when they
// arrive (a kind outside 0 to 16 is one line and an empty cell). Main thread.
#include <cstdint>
#include <deque>
#include <vector>

#include "Game/Core/Common/EnumDisplayTexts.h"
#include "Game/Games/GemBoard/GemPiece.h"
#include "Game/Games/GemBoard/GemRecords.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GemBoard
{
struct MatchSummary
{
    GameCore::GemKind kind{};
    int32_t cellCount = 0;
    int32_t win = 0;
};

constexpr int32_t kRows = int32_t(kBoardWidth);
constexpr int32_t kColumns = int32_t(kBoardWidth);
constexpr int32_t kLastKind = 16;

using KindBoard = int32_t[kBoardWidth][kBoardWidth];
using FillTable = int32_t[kFillRows][kBoardWidth];

class GemGrid final : public KolviEngine::UserBehaviour
{
    KV_CLASS(GemGrid, KolviEngine::UserBehaviour)
public:
    static constexpr float kDealPieceSeconds = 0.05f;
    static constexpr float kSettleSeconds = 2.0f;
    static constexpr float kColumnEndSeconds = 0.5f;
    static constexpr float kFillStepSeconds = 0.02f;

    // Copies of the server's tables; a kind outside 0 to 16 is one line and stored as 0.
    void SetKinds(const KindBoard& board);
    void SetFill(const FillTable& table);
    void StartDeal();
    void SetCell(int32_t row, int32_t column, GemPiece* piece);
    GemPiece* GetCell(int32_t row, int32_t column) const;
    // Null (one line) for a kind without a prefab or a missing column or pool.
    GemPiece* SpawnPiece(int32_t kind, int32_t column, int32_t targetRow, bool slow);
    // A cell outside 0 to 35 or one listed already is one line and not added.
    void AddClearCell(int32_t cell);
    void AddClearCells(const std::vector<int32_t>& list);
    void QueueSummary(const MatchSummary& summary);
    void StartClear();
    void StartRefill();
    void FlyAwayAll();
    void ClearAll();
    // Every cell of the active area holds an active piece of a kind, named by its cell index.
    bool Verify() const;

    void OnPieceCleared();
    void OnPieceFlown();

    sr::Ref<sr::List<sr::Ref<KolviEngine::Transform>>> columns = sr::New<sr::List<sr::Ref<KolviEngine::Transform>>>();
    // Element kind - 1 for kinds 1 to 16.
    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> prefabs = sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();
    // Traced containers of a fixed size: the collector sees every piece the board holds.
    sr::Vector<sr::Ref<GemPiece>> cells = sr::Vector<sr::Ref<GemPiece>>(kBoardCells);
    sr::Vector<sr::Ref<GemPiece>> pending = sr::Vector<sr::Ref<GemPiece>>(kBoardWidth);
    std::vector<int32_t> clearList;
    std::deque<MatchSummary> summaries;
    int32_t pendingExplosions = 0;
    int32_t rowMax = 0;
    int32_t rowMin = kRows;
    int32_t colMin = kColumns;
    int32_t colMax = -1;
    KindBoard kinds = {};
    FillTable fill = {};
    bool busy = false;
    int32_t finishedColumns = 0;
    int32_t flyingCount = 0;
    // The routines started by the last refill, for tests and the log.
    int32_t columnRoutines = 0;

private:
    sr::Enumerator DealRoutine();
    sr::Enumerator ColumnFillRoutine(int32_t column);
    void RefillPending(int32_t column);
    // The first non-zero kind of the column's fill rows 5 to 0, its slot emptied; 0 for none.
    int32_t TakeFill(int32_t column);
    void ColumnDone();
    void CheckAndReport();
    void ReportDone();
    void ShowSummary(const MatchSummary& summary);
};
} // namespace GemBoard
