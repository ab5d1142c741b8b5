// The baccarat and third fishing tables' message paths: 100,000 notifications (baccarat's bet,
// betting start and round end; the fishing burst and multi catch) and 10,000 baccarat scenes of the
// dealing status, through the controller, posted and drained, against copying the same payloads
// into their packed records (a lower bound, not a decoding peer). The same for 100,000 banker
// (start, bet, end scene) and Bet15 (bet answer) messages; and 1,000 Bet15 bet answers posted in
// one frame and delivered by the bus's frames, against a fan-out of std::function calls.
#include <benchmark/benchmark.h>

#include <cstring>

#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/GameController.h"
#include "Game/Games/BankerAreas/BankerEvents.h"
#include "Game/Games/BankerAreas/GameController.h"
#include "Game/Games/Bet15/Bet15Events.h"
#include "Game/Games/Bet15/GameController.h"
#include "Game/Games/FishingThird/FishEvents.h"
#include "Game/Games/FishingThird/GameController.h"
#include "Game/Games/Benchmarks/ControllerBenchmark.h"

namespace GameTables
{
namespace
{
constexpr int kNotifications = 100'000;
constexpr int kScenes = 10'000;

// The lower bound: each payload copied into its record, without the decoding and checks the
// controllers do.
template<class... Records>
void CopiedLowerBound(benchmark::State& state, const std::vector<TableMessage>& messages, int count)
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

void BM_BaccaratNotificationsByMemcpyLowerBound(benchmark::State& state)
{
    CopiedLowerBound<Baccarat::BaccaratBetPlaced, Baccarat::BaccaratBetStart, Baccarat::BaccaratRoundEnd>(state, BaccaratNotifications(),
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

void BM_BaccaratScenesByMemcpyLowerBound(benchmark::State& state)
{
    CopiedLowerBound<Baccarat::BaccaratScene21>(state, {{0, std::vector<uint8_t>(sizeof(Baccarat::BaccaratScene21), 4)}}, kScenes);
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

void BM_ThirdFishRecordsByMemcpyLowerBound(benchmark::State& state)
{
    CopiedLowerBound<FishingThird::FishGroup250, FishingThird::FishPairList200>(state, ThirdFishRecords(), kNotifications);
}

// The banker table's start, bet answer and end-of-round scene, and the Bet15 table's bet answer.
std::vector<TableMessage> BankerAndBet15Messages()
{
    return {{111, std::vector<uint8_t>(sizeof(BankerAreas::GameStartRecord), 1)},
            {130, std::vector<uint8_t>(sizeof(BankerAreas::PlaceBetRecord), 2)},
            {GameCore::GameBase::kSceneSubId, std::vector<uint8_t>(sizeof(BankerAreas::SceneEndRecord), 3)},
            {62, std::vector<uint8_t>(sizeof(Bet15::Bet15BetResult), 4)}};
}

void BM_BankerAndBet15MessagesThroughTheControllers(benchmark::State& state)
{
    // The banker scene's size line is formatted as in the product and dropped.
    const GamePlatform::LogSink previous =
        GamePlatform::SetLogSink([](GamePlatform::LogLevel, std::string_view, std::string_view) {});
    const sr::Ref<BankerAreas::GameController> banker = BankerAreas::GameController::get_Instance();
    banker->OnFrameMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, 1, 0, 0}, std::vector<uint8_t>{23}));
    // The Bet15 answers are posted and drained too; the listeners count the banker's events.
    ThroughTheController<BankerAreas::BankerEventId>(state, BankerAreas::kBankerEventCount, BankerAndBet15Messages(), kNotifications,
                                                     [&banker](const TableMessage& m) {
                                                         if (m.subId == 62)
                                                             Bet15::GameController::OnMessage(m.payload, m.subId);
                                                         else if (m.subId == GameCore::GameBase::kSceneSubId)
                                                             banker->OnGameScene(m.payload);
                                                         else
                                                             BankerAreas::GameController::OnMessage(m.payload, m.subId);
                                                     });
    banker->Exit();
    GamePlatform::SetLogSink(previous);
}

void BM_BankerAndBet15MessagesByMemcpyLowerBound(benchmark::State& state)
{
    CopiedLowerBound<BankerAreas::GameStartRecord, BankerAreas::PlaceBetRecord, BankerAreas::SceneEndRecord, Bet15::Bet15BetResult>(
        state, BankerAndBet15Messages(), kNotifications);
}

constexpr int kFanOutEvents = 1'000;

// 1,000 bet answers posted in one frame, then delivered by the bus's per-frame update (as many
// frames as its budget needs) to the table view's one listener.
void BM_Bet15BetAnswersPostedAndDeliveredByTheFrames(benchmark::State& state)
{
    const sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus);
    int64_t delivered = 0;
    const sr::Ref<GameCore::EventCallback> listener =
        GameCore::EventCallback::FromLambda([&delivered](sr::Ref<GameCore::GameEvent>) { ++delivered; });
    bus->AddPersistentListener(GameCore::EventKey(Bet15::Bet15EventId::BetResult).Get(), listener.Get());
    const Bet15::Bet15BetResult answer{};
    for (auto _ : state)
    {
        for (int i = 0; i < kFanOutEvents; ++i)
            bus->Post(sr::New<Bet15::Bet15BetResultEvent>(answer));
        while (bus->QueuedCount() > 0)
            bus->Update();
    }
    GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
    state.SetItemsProcessed(state.iterations() * kFanOutEvents);
    state.counters["delivered"] = double(delivered);
}

// The peer: the same answers queued as plain calls and run through one std::function each.
void BM_Bet15BetAnswersThroughAFunctionFanOut(benchmark::State& state)
{
    int64_t delivered = 0;
    const Bet15::Bet15BetResult answer{};
    std::vector<std::function<void()>> queue;
    queue.reserve(kFanOutEvents);
    for (auto _ : state)
    {
        for (int i = 0; i < kFanOutEvents; ++i)
            queue.emplace_back([&delivered, answer] {
                benchmark::DoNotOptimize(answer);
                ++delivered;
            });
        for (const std::function<void()>& call : queue)
            call();
        queue.clear();
    }
    state.SetItemsProcessed(state.iterations() * kFanOutEvents);
    state.counters["delivered"] = double(delivered);
}
} // namespace

BENCHMARK(BM_BaccaratNotificationsThroughTheController)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaccaratNotificationsByMemcpyLowerBound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaccaratScenesThroughTheController)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaccaratScenesByMemcpyLowerBound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThirdFishRecordsThroughTheController)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThirdFishRecordsByMemcpyLowerBound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BankerAndBet15MessagesThroughTheControllers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BankerAndBet15MessagesByMemcpyLowerBound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bet15BetAnswersPostedAndDeliveredByTheFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bet15BetAnswersThroughAFunctionFanOut)->Unit(benchmark::kMicrosecond);
} // namespace GameTables
