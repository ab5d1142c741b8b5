// The Bet15 history bar's refresh over ten entries (each kind once at its latest place, written
// into the ten slots' texts and markers) against a plain loop that only finds each kind's last
// occurrence in the same ten entries; 10^5 of each per iteration.
#include <benchmark/benchmark.h>

#include <array>

#include "Game/Core/Common/SceneTestFixture.h"
#include "Game/Games/Bet15/Bet15HistoryBarView.h"
#include "Game/Games/Bet15/Bet15State.h"
#include "Game/Games/Testing/GameTableFixture.h"

namespace Bet15
{
namespace
{
constexpr int kRefreshes = 100'000;
// Ten entries with repeats, so the bar moves kinds to their latest place.
constexpr std::array<uint8_t, kHistoryLength> kKinds = {3, 5, 3, 14, 0, 5, 7, 255, 2, 7};

class HistoryScene final : public GameCore::SceneTest
{
public:
    void TestBody() override {}
    sr::Ref<Scene::Bet15HistoryBar> NewBar()
    {
        const sr::Ref<KolviEngine::GameObject> object = NewObject("History");
        const sr::Ref<Scene::Bet15HistoryBar> bar =
            sr::Cast<Scene::Bet15HistoryBar>(object->AddComponent(sr::TypeOf<Scene::Bet15HistoryBar>()));
        for (int32_t i = 0; i < Scene::Bet15HistoryBar::kSlotCount; ++i)
        {
            const sr::Ref<KolviEngine::GameObject> slot = NewChild(object.Get(), ("Slot" + std::to_string(i)).c_str());
            NewChild(slot.Get(), Scene::Bet15HistoryBar::kKindPath)->AddComponent(sr::TypeOf<KolviEngine::UI::Text>());
            NewChild(slot.Get(), Scene::Bet15HistoryBar::kValuePath)->AddComponent(sr::TypeOf<KolviEngine::UI::Text>());
            NewChild(slot.Get(), Scene::Bet15HistoryBar::kNewestPath);
            bar->slots->Add(slot);
        }
        return bar;
    }
};

void BM_Bet15HistoryBarRefresh(benchmark::State& state)
{
    const GameTables::Testing::QuietLog quiet;
    HistoryScene scene;
    Bet15State::get_Instance().historyKinds = kKinds;
    const sr::Ref<Scene::Bet15HistoryBar> bar = scene.NewBar();
    for (auto _ : state)
        for (int i = 0; i < kRefreshes; ++i)
            bar->Refresh();
    benchmark::DoNotOptimize(bar->shownKinds->Count());
    state.SetItemsProcessed(state.iterations() * kRefreshes);
    Bet15State::ReleaseInstance();
}
BENCHMARK(BM_Bet15HistoryBarRefresh)->Unit(benchmark::kMillisecond);

void BM_LastOccurrenceLoop(benchmark::State& state)
{
    std::array<uint8_t, kHistoryLength> kinds = kKinds;
    benchmark::DoNotOptimize(kinds);
    // One place per area and one for the empty kind.
    std::array<int32_t, kAreaCount + 1> last{};
    for (auto _ : state)
        for (int i = 0; i < kRefreshes; ++i)
        {
            last.fill(-1);
            for (size_t entry = 0; entry < kinds.size(); ++entry)
                last[kinds[entry] < kAreaCount ? kinds[entry] : kAreaCount] = int32_t(entry);
            benchmark::DoNotOptimize(last);
        }
    state.SetItemsProcessed(state.iterations() * kRefreshes);
}
BENCHMARK(BM_LastOccurrenceLoop)->Unit(benchmark::kMillisecond);
} // namespace
} // namespace Bet15
