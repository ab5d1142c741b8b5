// The banker table: 10^4 bet answers through the bet model and the area texts (no chip layer, so
// nothing flies) against a plain loop that sums the same records and writes the four totals into
// the same texts; and the 72-row history's window, scrolled back three rows, shown 10^5 times
// against a plain scan of the same bytes, and the same with the window moving a row each show.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/BankerAreas/BetViews.h"
#include "Game/Games/BankerAreas/History.h"
#include "Game/Games/BankerAreas/Testing/BankerSceneTest.h"
#include "Game/Games/BankerAreas/Testing/HistoryGridScene.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"

namespace BankerAreas
{
namespace BankerBenchmarks
{
// Two comparisons share this code: bet answers against plain sums, and history shows against plain
// scans. BetScene prepares all answer records up front, so the timed loops only replay them.
// HistoryScene loads the rounds and scrolls back before timing starts, and then shows either a
// fixed window or one that steps back and forth. The views work on the shared instances of
// BetDisplayModel, TableData and HistoryData, so a scene has to set these up before its loop runs.
constexpr int kAnswers = 10'000;
constexpr int kShows = 100'000;
constexpr int kScrolledBack = 3;

// Each cell's sign counted over the window ending at the shown row.
void ScanWindow(const std::array<int8_t, kHistoryLength>& bytes, int32_t shown, std::array<int32_t, 3>& signs)
{
    // Walks from the shown row towards older ones and stops after kColumns rows or at row 0, so a
    // shown row near the start just yields a shorter window.
    int32_t row = shown;
    for (int32_t column = HistoryData::kColumns - 1; column >= 0 && row >= 0; --column, --row)
        for (size_t area = 0; area < kAreaCount; ++area)
        {
            const int8_t value = bytes[size_t(row) * kAreaCount + area];
            // Slot 0 counts positive values, slot 1 negative ones and slot 2 zeros. The counts are
            // added to what signs already holds; clearing is left to the caller.
            ++signs[size_t(value > 0 ? 0 : value < 0 ? 1 : 2)];
        }
}

class BetScene final : public Testing::BankerSceneTest
{
public:
    BetScene()
    {
        // Installs a fresh model, so each BetScene starts without state from an earlier
        // benchmark's model.
        BetDisplayModel::StoreInstance(std::make_unique<BetDisplayModel>());
        KolviEngine::GameObject* textsObject = NewObject("AreaTexts");
        for (size_t area = 0; area < kAreaCount; ++area)
        {
            KolviEngine::GameObject* areaObject = Child(textsObject, ("Area" + std::to_string(area)).c_str());
            NewGraphic<KolviEngine::UI::Text>("Value", Child(areaObject, "Own"));
            NewGraphic<KolviEngine::UI::Text>("Value", Child(areaObject, "Total"));
        }
        texts = Add<AreaBetTexts>(textsObject);
        texts->Start();
        TableData::get_Instance().phase = 21;
        // Every chair in turn, the own one among them; each answer carries the running sums.
        std::array<int64_t, kAreaCount + 1> own{};
        std::array<int64_t, kAreaCount> all{};
        answers.resize(kAnswers);
        for (int i = 0; i < kAnswers; ++i)
        {
            PlaceBetRecord& record = answers[size_t(i)];
            // The area changes with every answer and the chip kind with every fourth, so all
            // pairings come round in twelve answers. Answer 13 has area 1, kind 0 and chair 5. As
            // 8 is a multiple of the four areas, a chair meets the same area each time, and the
            // own chair's stakes gather in one area.
            const int32_t area = i % int32_t(kAreaCount);
            const int32_t kind = (i / 4) % 3;
            record.chair = uint8_t(i % 8);
            record.area = area;
            record.chipIndex = kind;
            record.chipAmount = kChipAmounts[size_t(kind)];
            // The sums are raised before they are copied below, so each record already includes
            // its own bet.
            all[size_t(area)] += record.chipAmount;
            if (record.chair == kOwnChair)
            {
                own[size_t(area)] += record.chipAmount;
                own[kAreaCount] += record.chipAmount;
            }
            // The bound is inclusive because the extra last element holds the own total over all
            // areas.
            for (size_t a = 0; a <= kAreaCount; ++a)
                record.areaSums[a] = own[a];
            for (size_t a = 0; a < kAreaCount; ++a)
                record.areaValuesA[a] = all[a];
        }
    }
    void TestBody() override {}

    void Answers()
    {
        BetDisplayModel& model = BetDisplayModel::get_Instance();
        // Each pass replays the same records. Their sums are stored values, so they start low
        // again with every pass.
        for (const PlaceBetRecord& record : answers)
            model.OnPlaceBet(record);
    }
    void PlainSums()
    {
        std::array<int64_t, kAreaCount> totals{};
        for (const PlaceBetRecord& record : answers)
        {
            const int32_t area = record.area;
            totals[size_t(area)] += record.chipAmount;
            // All four texts are written after every record, though only one total changed, which
            // makes 40,000 writes per pass.
            for (size_t a = 0; a < kAreaCount; ++a)
                GameCore::ShowText(texts->totalText[a].Get(), std::to_string(totals[a]));
        }
    }

    sr::Ref<AreaBetTexts> texts;
    std::vector<PlaceBetRecord> answers;
};

// The history tests' grid and 72 full rounds, scrolled back three rows.
class HistoryScene final : public Testing::HistoryGridScene
{
public:
    HistoryScene()
    {
        bytes = Bytes();
        HistoryData& data = HistoryData::get_Instance();
        // The rows must be loaded before scrolling. Three steps back from the newest row, 71, lead
        // to row 68, the row the plain scans start from.
        data.SetRows(bytes.data());
        for (int i = 0; i < kScrolledBack; ++i)
            data.Scroll(-1);
    }
    // The rounds the scans read.
    static std::array<int8_t, kHistoryLength> Bytes() { return Rounds(HistoryData::kRows); }
    void TestBody() override {}

    void ScrolledShows()
    {
        HistoryData& data = HistoryData::get_Instance();
        for (int i = 0; i < kShows; ++i)
            data.Show();
    }
    // Back one row and forward again, so each show draws a moved window.
    void Shows()
    {
        HistoryData& data = HistoryData::get_Instance();
        // Even steps go back and odd ones forward, so the window alternates between rows 67 and
        // 68. kShows is even, so every pass ends on the row it began with.
        for (int i = 0; i < kShows; ++i)
            data.Scroll(i % 2 == 0 ? -1 : 1);
    }

    // Kept as a member so that the pointer given to SetRows stays valid as long as the scene.
    std::array<int8_t, kHistoryLength> bytes{};
};

// Its peer is BM_BankerBetSumsPlainLoop.
void BM_BankerPlaceBetAnswers(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const GameTables::Testing::QuietLog quiet;
    BetScene scene;
    for (auto _ : state)
        scene.Answers();
    benchmark::DoNotOptimize(TableData::get_Instance().ownBetSum);
    state.SetItemsProcessed(state.iterations() * kAnswers);
}
BENCHMARK(BM_BankerPlaceBetAnswers)->Unit(benchmark::kMillisecond);

void BM_BankerBetSumsPlainLoop(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const GameTables::Testing::QuietLog quiet;
    // Needed only for its records and texts; the bet model is not called in the timed loop.
    BetScene scene;
    for (auto _ : state)
        scene.PlainSums();
    state.SetItemsProcessed(state.iterations() * kAnswers);
}
BENCHMARK(BM_BankerBetSumsPlainLoop)->Unit(benchmark::kMillisecond);

// Its peer is BM_BankerHistoryPlainScan.
void BM_BankerHistoryShow(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const GameTables::Testing::QuietLog quiet;
    HistoryScene scene;
    for (auto _ : state)
        scene.ScrolledShows();
    benchmark::DoNotOptimize(HistoryData::get_Instance().shownRow);
    state.SetItemsProcessed(state.iterations() * kShows);
}
BENCHMARK(BM_BankerHistoryShow)->Unit(benchmark::kMillisecond);

void BM_BankerHistoryPlainScan(benchmark::State& state)
{
    // Bytes is static, so the scan gets the same rounds without building a grid.
    std::array<int8_t, kHistoryLength> bytes = HistoryScene::Bytes();
    // Makes the compiler treat the bytes as unknown, so it can't work out the counts in advance.
    // The call inside the loop likewise keeps each scan's result in use.
    benchmark::DoNotOptimize(bytes);
    std::array<int32_t, 3> signs{};
    for (auto _ : state)
        for (int i = 0; i < kShows; ++i)
        {
            ScanWindow(bytes, HistoryData::kRows - 1 - kScrolledBack, signs);
            benchmark::DoNotOptimize(signs);
        }
    state.SetItemsProcessed(state.iterations() * kShows);
}
BENCHMARK(BM_BankerHistoryPlainScan)->Unit(benchmark::kMillisecond);

// Its peer is BM_BankerHistoryMovingPlainScan.
void BM_BankerHistoryMovingShow(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const GameTables::Testing::QuietLog quiet;
    HistoryScene scene;
    for (auto _ : state)
        scene.Shows();
    benchmark::DoNotOptimize(HistoryData::get_Instance().shownRow);
    state.SetItemsProcessed(state.iterations() * kShows);
}
BENCHMARK(BM_BankerHistoryMovingShow)->Unit(benchmark::kMillisecond);

void BM_BankerHistoryMovingPlainScan(benchmark::State& state)
{
    std::array<int8_t, kHistoryLength> bytes = HistoryScene::Bytes();
    benchmark::DoNotOptimize(bytes);
    std::array<int32_t, 3> signs{};
    for (auto _ : state)
    {
        // Starts again from row 68 on each pass and then follows the same 67, 68 alternation as
        // the moving show.
        int32_t shown = HistoryData::kRows - 1 - kScrolledBack;
        for (int i = 0; i < kShows; ++i)
        {
            shown += i % 2 == 0 ? -1 : 1;
            ScanWindow(bytes, shown, signs);
            benchmark::DoNotOptimize(signs);
        }
    }
    state.SetItemsProcessed(state.iterations() * kShows);
}
BENCHMARK(BM_BankerHistoryMovingPlainScan)->Unit(benchmark::kMillisecond);
} // namespace BankerBenchmarks
} // namespace BankerAreas
