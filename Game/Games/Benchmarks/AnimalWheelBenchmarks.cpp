// The wheel table's paths: a whole round (50 s at 60 frames a second) of the round flow with
// recording views against the same frames of an empty state machine, and the same round through
// the scene's real views in the engine's frames (no drawing) against the recording views' round; 100,000 chips through the
// bet book (the record built and sent through the room client to the scripted server) against
// copying 64 bytes; 100,000 play scenes decoded against copying them.
#include <benchmark/benchmark.h>

#include <cstring>

#include "Game/Core/Common/PayloadRecords.h"
#include "Game/Games/AnimalWheel/Testing/WheelTableScene.h"
#include "Game/Games/AnimalWheel/Testing/WheelTestSupport.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"

namespace AnimalWheel
{
namespace
{
using namespace AnimalWheel::Testing;

constexpr int kRoundFrames = 50 * 60; // a round with the table's default times takes 2,968 frames
constexpr int kChips = 100'000;
constexpr int kScenes = 100'000;

using GameTables::Testing::QuietLog;

void BM_WheelRoundThroughTheFlow(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const QuietLog quiet;
    InstallFrameCalls(kFrameSeconds);
    RecordingWheelViews views;
    int64_t rounds = 0;
    for (auto _ : state)
    {
        ReleaseWheelStores();
        views.calls.clear();
        views.countdowns.clear();
        RoundFlow flow;
        flow.Awake();
        rounds += PlayRound(flow, kRoundFrames, RoundResult(1, 1), RoundLayout(), [] {}) ? 1 : 0;
        flow.OnDestroy();
    }
    state.SetItemsProcessed(state.iterations() * kRoundFrames);
    state.counters["back_to_betting"] = benchmark::Counter(double(rounds), benchmark::Counter::kAvgIterations);
}

// The wheel table's scene in the engine, for the round through its views.
class WheelTableScene final : public WheelTableSceneTest
{
public:
    void TestBody() override {}
    // One round from betting; whether it came back to betting.
    bool PlayOneRound()
    {
        flow.OnDestroy();
        flow.Awake();
        views.calls.clear();
        views.countdowns.clear();
        return PlayRound(flow, kRoundFrames, RoundResult(1, 1), RoundLayout(), [this] { RunFrames(1); });
    }
};

// The same round, its frames the engine's with every view of the scene on them: the rings, the
// rotators, the pointer, the camera rig, the lamps and the chaser, the panels and fifteen buttons.
// Its peer is BM_WheelRoundThroughTheFlow.
void BM_WheelRoundThroughTheViews(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const QuietLog quiet;
    WheelTableScene scene;
    int64_t rounds = 0;
    for (auto _ : state)
        rounds += scene.PlayOneRound() ? 1 : 0;
    state.SetItemsProcessed(state.iterations() * kRoundFrames);
    state.counters["back_to_betting"] = benchmark::Counter(double(rounds), benchmark::Counter::kAvgIterations);
}

// The peer: the same frames of a machine without states.
void BM_EmptyMachineFrames(benchmark::State& state)
{
    RoundFlow owner;
    GamePlatform::StateMachine<RoundFlow> machine(owner);
    for (auto _ : state)
        for (int frame = 0; frame < kRoundFrames; ++frame)
        {
            machine.Update();
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * kRoundFrames);
}

void BM_ChipsThroughTheBetBook(benchmark::State& state)
{
    using namespace GameTables::Testing;
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const QuietLog quiet;
    GameHall::Testing::EventLog events;
    TableSession table;
    PeerProcess peer(TableSession::TableScript("", 2, KOLVI_ANIMAL_WHEEL_RECORDS));
    const sr::Ref<GameController> game = GameController::get_Instance();
    if (!table.Seat(peer, 4, 2))
    {
        state.SkipWithError("the room did not seat the player");
        TableSession::LeaveRoom();
        return;
    }
    game->Enter();
    ReleaseWheelStores();
    BetBook& book = BetBook::Instance();
    for (auto _ : state)
        for (int i = 0; i < kChips; ++i)
            book.AddBet(i % int32_t(kAreaCount), 10);
    const size_t received = peer.Finish().size();
    state.counters["received"] = double(received);
    game->Exit();
    ReleaseWheelStores();
    TableSession::LeaveRoom();
    state.SetItemsProcessed(state.iterations() * kChips);
}

// The peer: 64 bytes copied per chip.
void BM_BetListByMemcpyLowerBound(benchmark::State& state)
{
    BetArray bets{};
    uint8_t wire[sizeof(WheelPlaceBets)];
    for (auto _ : state)
        for (int i = 0; i < kChips; ++i)
        {
            bets[size_t(i) % kAreaCount] += 10;
            std::memcpy(wire, bets.data(), sizeof wire);
            benchmark::DoNotOptimize(wire);
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * kChips);
}

std::vector<uint8_t> PlaySceneBytes()
{
    WheelPlayScene scene{};
    scene.table = BetScene(12);
    scene.result = RoundResult(1, 1);
    return Bytes(scene);
}

void BM_PlaySceneDecodes(benchmark::State& state)
{
    const std::vector<uint8_t> payload = PlaySceneBytes();
    for (auto _ : state)
        for (int i = 0; i < kScenes; ++i)
        {
            auto scene = GameCore::ReadPayloadRecord<WheelPlayScene>(payload, "Wheel play scene");
            benchmark::DoNotOptimize(scene);
        }
    state.SetItemsProcessed(state.iterations() * kScenes);
}

// The peer: the payload copied into the record.
void BM_PlaySceneByMemcpyLowerBound(benchmark::State& state)
{
    const std::vector<uint8_t> payload = PlaySceneBytes();
    WheelPlayScene scene;
    for (auto _ : state)
        for (int i = 0; i < kScenes; ++i)
        {
            std::memcpy(&scene, payload.data(), sizeof scene);
            benchmark::DoNotOptimize(scene);
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * kScenes);
}
} // namespace
} // namespace AnimalWheel

BENCHMARK(AnimalWheel::BM_WheelRoundThroughTheFlow)->Unit(benchmark::kMillisecond);
BENCHMARK(AnimalWheel::BM_WheelRoundThroughTheViews)->Unit(benchmark::kMillisecond);
BENCHMARK(AnimalWheel::BM_EmptyMachineFrames)->Unit(benchmark::kMillisecond);
// One seat per run: the room client seats a player once per process.
BENCHMARK(AnimalWheel::BM_ChipsThroughTheBetBook)->Iterations(5)->Repetitions(1)->Unit(benchmark::kMillisecond);
BENCHMARK(AnimalWheel::BM_BetListByMemcpyLowerBound)->Unit(benchmark::kMillisecond);
BENCHMARK(AnimalWheel::BM_PlaySceneDecodes)->Unit(benchmark::kMillisecond);
BENCHMARK(AnimalWheel::BM_PlaySceneByMemcpyLowerBound)->Unit(benchmark::kMillisecond);
