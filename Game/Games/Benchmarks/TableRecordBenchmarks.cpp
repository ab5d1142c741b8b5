// The baccarat and third fishing tables' message paths: 100,000 notifications (baccarat's bet,
// betting start and round end; the fishing burst and multi catch) and 10,000 baccarat scenes of the
// dealing status, through the controller, posted and drained, against copying the same payloads
// into their packed records.
#include <benchmark/benchmark.h>

#include <cstring>

#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/GameController.h"
#include "Game/Games/FishingThird/FishEvents.h"
#include "Game/Games/FishingThird/GameController.h"
#include "Game/Games/Benchmarks/ControllerBenchmark.h"

namespace GameTables
{
namespace
{
constexpr int kNotifications = 100'000;
constexpr int kScenes = 10'000;

// The peer: each payload copied into its record.
template<class... Records>
void ByMemcpy(benchmark::State& state, const std::vector<TableMessage>& messages, int count)
{
    // The records in the order of the messages, which cycle.
    static_assert(sizeof...(Records) > 0);
    std::tuple<Records...> records;
    for (auto _ : state)
    {
        size_t next = 0;
        while (next < size_t(count))
            std::apply([&](auto&... record) { ((std::memcpy(&record, messages[next++ % messages.size()].payload.data(), sizeof record), void()), ...); },
                       records);
        benchmark::DoNotOptimize(records);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

std::vector<TableMessage> BaccaratNotifications()
{
    return {{93, std::vector<uint8_t>(sizeof(Baccarat::BaccaratBetPlaced), 1)},
            {101, std::vector<uint8_t>(sizeof(Baccarat::BaccaratBetStart), 2)},
            {105, std::vector<uint8_t>(sizeof(Baccarat::BaccaratRoundEnd), 3)}};
}

std::vector<TableMessage> ThirdFishRecords()
{
    return {{102, std::vector<uint8_t>(sizeof(FishingThird::FishGroup250), 1)},
            {109, std::vector<uint8_t>(sizeof(FishingThird::FishPairList200), 2)}};
}

void BM_BaccaratNotificationsThroughTheController(benchmark::State& state)
{
    ThroughTheController<Baccarat::BaccaratEvent>(state, Baccarat::kBaccaratEventCount, BaccaratNotifications(), kNotifications,
                                                  [](const TableMessage& m) { Baccarat::GameController::OnMessage(m.payload, m.subId); });
}

void BM_BaccaratNotificationsByMemcpy(benchmark::State& state)
{
    ByMemcpy<Baccarat::BaccaratBetPlaced, Baccarat::BaccaratBetStart, Baccarat::BaccaratRoundEnd>(state, BaccaratNotifications(),
                                                                                                  kNotifications);
}

void BM_BaccaratScenesThroughTheController(benchmark::State& state)
{
    const sr::Ref<Baccarat::GameController> game = Baccarat::GameController::get_Instance();
    game->OnFrameMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, 1, 0, 0}, std::vector<uint8_t>{21}));
    ThroughTheController<Baccarat::BaccaratEvent>(state, Baccarat::kBaccaratEventCount,
                                                  {{0, std::vector<uint8_t>(sizeof(Baccarat::BaccaratScene21), 4)}}, kScenes,
                                                  [&game](const TableMessage& m) { game->OnGameScene(m.payload); });
    game->Exit();
}

void BM_BaccaratScenesByMemcpy(benchmark::State& state)
{
    ByMemcpy<Baccarat::BaccaratScene21>(state, {{0, std::vector<uint8_t>(sizeof(Baccarat::BaccaratScene21), 4)}}, kScenes);
}

void BM_ThirdFishRecordsThroughTheController(benchmark::State& state)
{
    // The burst's trace line is formatted as in the product and dropped.
    const GamePlatform::LogSink previous =
        GamePlatform::SetLogSink([](GamePlatform::LogLevel, std::string_view, std::string_view) {});
    const sr::Ref<FishingThird::GameController> game = FishingThird::GameController::get_Instance();
    ThroughTheController<FishingThird::FishEventKind>(state, FishingThird::kFishEventKindCount, ThirdFishRecords(), kNotifications,
                                                      [&game](const TableMessage& m) { game->OnMessage(m.payload, m.subId); });
    game->Exit();
    GamePlatform::SetLogSink(previous);
}

void BM_ThirdFishRecordsByMemcpy(benchmark::State& state)
{
    ByMemcpy<FishingThird::FishGroup250, FishingThird::FishPairList200>(state, ThirdFishRecords(), kNotifications);
}
} // namespace

BENCHMARK(BM_BaccaratNotificationsThroughTheController)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaccaratNotificationsByMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaccaratScenesThroughTheController)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaccaratScenesByMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThirdFishRecordsThroughTheController)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThirdFishRecordsByMemcpy)->Unit(benchmark::kMillisecond);
} // namespace GameTables
