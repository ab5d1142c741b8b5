// The baccarat table's result boards: 10,000 round ends (fifty-entry histories) through the road
// board's and the results board's refresh in the engine, against a plain loop writing the same 36
// markers and 24 texts.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Game/Games/Baccarat/BaccaratHistoryBoard.h"
#include "Game/Games/Baccarat/BaccaratRoadBoard.h"
#include "Game/Games/Baccarat/Testing/BaccaratSceneTest.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"

namespace Baccarat
{
namespace
{
// Both benchmarks feed the same sequence of round ends to the same pair of boards, once through
// the boards' own refresh methods and once by writing their markers and texts directly. The scene
// builds the child objects first, then the board components, then three histories that HistoryOf
// hands out in rotation. Only the last twelve of the fifty entries reach the screen in the loop
// version. Nothing is reset between passes, because each round end overwrites the state left by
// the one before.
constexpr int kRoundEnds = 10000;
constexpr int kHistories = 3;

// The two boards with all their children, and three full histories told apart by their outcomes
// and numbers, so every round end changes what is shown.
class BaccaratBoardScene final : public Testing::BaccaratSceneTest
{
public:
    BaccaratBoardScene()
    {
        KolviEngine::GameObject* roadObject = NewObject("Road");
        // Three rows of twelve columns give the 36 markers, each a child of its own cell object.
        // Columns are numbered from 0.
        for (const char* row : {"RowA", "RowB", "RowC"})
            for (int32_t column = 0; column < BaccaratRoadBoard::kColumnCount; ++column)
                Child(Child(roadObject, (row + std::to_string(column)).c_str()), BaccaratRoadBoard::kMarkerName);
        for (const char* name : {"CountA", "CountB", "CountC"})
            NewGraphic<KolviEngine::UI::Text>(name, roadObject);
        Child(roadObject, "BackEffect");
        Child(roadObject, "ForwardEffect");
        // The component is added once its children exist. ByLoop uses its marker lists, which this
        // scene does not fill itself.
        road = Add<BaccaratRoadBoard>(roadObject);

        KolviEngine::GameObject* historyObject = NewObject("History");
        for (const char* name : {"LimitA", "LimitB", "LimitC"})
            NewGraphic<KolviEngine::UI::Text>(name, historyObject);
        for (const char* column : {"ColumnA", "ColumnB"})
        {
            KolviEngine::GameObject* columnObject = Child(historyObject, column);
            // Rows are numbered from 1 here, unlike the road's columns.
            for (int32_t row = 1; row <= BaccaratHistoryBoard::kRowCount; ++row)
                NewGraphic<KolviEngine::UI::Text>(("Row" + std::to_string(row)).c_str(), columnObject);
        }
        history = Add<BaccaratHistoryBoard>(historyObject);

        // The offset h shifts all three fields, so the same entry differs in each history. Entry
        // 38 is {8, 4, 2} in the first, {9, 5, 0} in the second and {0, 6, 1} in the third. The
        // remainders keep values within 0 to 9 and outcomes within 0 to 2.
        for (int32_t h = 0; h < kHistories; ++h)
            for (int32_t entry = 0; entry < int32_t(kHistoryLength); ++entry)
                histories[h][entry] = {uint8_t((entry + h) % 10), uint8_t((entry * 3 + h) % 10), uint8_t((entry + h) % 3)};
    }
    void TestBody() override {}

    void ThroughTheBoards()
    {
        for (int end = 0; end < kRoundEnds; ++end)
        {
            const BaccaratRoadBoard::History& shown = HistoryOf(end);
            // Both boards get the same history, so one round end counts as one item although it
            // refreshes two components.
            road->ShowLatest(shown);
            history->ShowHistory(shown);
        }
    }
    // The same markers and texts written by hand.
    void ByLoop()
    {
        for (int end = 0; end < kRoundEnds; ++end)
        {
            const BaccaratRoadBoard::History& shown = HistoryOf(end);
            for (int32_t column = 0; column < BaccaratRoadBoard::kColumnCount; ++column)
            {
                // Columns 0 to 11 read entries 38 to 49, the end of the history. An outcome of 1
                // lights row A, 0 row B and 2 row C, so exactly one marker per column is on; the
                // other two must be switched off explicitly, since an earlier history may have lit
                // them.
                const uint8_t kind = shown[38 + column].Outcome;
                (*road->RowAMarkers)[column]->SetActive(kind == 1);
                (*road->RowBMarkers)[column]->SetActive(kind == 0);
                (*road->RowCMarkers)[column]->SetActive(kind == 2);
            }
            for (int32_t row = 0; row < BaccaratHistoryBoard::kRowCount; ++row)
            {
                // The texts use the same twelve entries as the markers, with the first value in
                // column A and the second in column B.
                const BaccaratHistoryEntry& entry = shown[38 + row];
                (*history->ColumnA)[row]->set_text(sr::Autorelease(sr::String::FromUtf8(std::to_string(entry.FirstValue))));
                (*history->ColumnB)[row]->set_text(sr::Autorelease(sr::String::FromUtf8(std::to_string(entry.SecondValue))));
            }
        }
    }

    sr::Ref<BaccaratRoadBoard> road;
    sr::Ref<BaccaratHistoryBoard> history;

private:
    // Returns a reference, so no fifty-entry copy enters the measured time. The index must not be
    // negative, as the remainder would be negative too.
    const BaccaratRoadBoard::History& HistoryOf(int end) const { return histories[end % kHistories]; }
    BaccaratRoadBoard::History histories[kHistories] = {};
};

// Its peer is BM_BaccaratBoardMarkersByLoop.
void BM_BaccaratRoundEndsThroughTheBoards(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const GameTables::Testing::QuietLog quiet;
    BaccaratBoardScene scene;
    for (auto _ : state)
        scene.ThroughTheBoards();
    state.SetItemsProcessed(state.iterations() * kRoundEnds);
}

void BM_BaccaratBoardMarkersByLoop(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const GameTables::Testing::QuietLog quiet;
    BaccaratBoardScene scene;
    for (auto _ : state)
        scene.ByLoop();
    state.SetItemsProcessed(state.iterations() * kRoundEnds);
}
} // namespace
} // namespace Baccarat

BENCHMARK(Baccarat::BM_BaccaratRoundEndsThroughTheBoards)->Unit(benchmark::kMillisecond);
BENCHMARK(Baccarat::BM_BaccaratBoardMarkersByLoop)->Unit(benchmark::kMillisecond);
