// 10,000 roulette scenes (the int32[300] bets widened to int64[6,50]) and 100,000 gem boards (to
// [6,6] and [7,6]) through their controllers, posted and drained, with a log sink that takes
// every line (each post formats its text) and with none; against copying the payloads into their
// records plus the same widening loops.
#include <benchmark/benchmark.h>

#include <cstring>

#include "Game/Games/Benchmarks/ControllerBenchmark.h"
#include "Game/Games/GemBoard/GameController.h"
#include "Game/Games/GemBoard/GemEvents.h"
#include "Game/Games/Roulette/GameController.h"
#include "Game/Platform/Threads/PlatformLog.h"

namespace GameTables
{
namespace
{
constexpr int kRouletteScenes = 10'000;
constexpr int kGemBoards = 100'000;

// Byte i is (7i + 3) mod 256: 3, 10, 17, and at i = 37 the sum 262 wraps to 6. As 7 is odd, the
// values repeat only after 256 bytes. The result depends on the size alone, so both benchmarks of
// a pair read identical payloads.
std::vector<uint8_t> PatternBytes(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    return bytes;
}

// Argument 1: a sink that takes every line and drops it; 0: no sink.
class LogSinkSwitch
{
public:
    // SetLogSink hands back the sink it replaces, which m_Previous keeps; an empty LogSink stands
    // for logging with no sink.
    explicit LogSinkSwitch(bool on)
        : m_Previous(GamePlatform::SetLogSink(on ? GamePlatform::LogSink([](GamePlatform::LogLevel, std::string_view, std::string_view) {})
                                                 : GamePlatform::LogSink()))
    {
    }
    // Puts the earlier sink back, so the next benchmark does not inherit this one's choice.
    ~LogSinkSwitch() { GamePlatform::SetLogSink(std::move(m_Previous)); }

private:
    GamePlatform::LogSink m_Previous;
};

// range(0) is the 0 or 1 given by Arg at the registration below.
void BM_RouletteScenesThroughTheController(benchmark::State& state)
{
    // Declared first and so destroyed last: the chosen sink stays in place for the whole run.
    const LogSinkSwitch sink(state.range(0) != 0);
    // The handler lambda captures this reference by address, so it has to outlive the call below.
    const sr::Ref<Roulette::GameController> game = Roulette::GameController::get_Instance();
    // A single message with id 0 is used for every post. The handler passes on only the payload,
    // because OnGameScene takes no id.
    ThroughTheController<Roulette::RouletteEventId>(state, Roulette::kRouletteEventCount,
                                                    {{0, PatternBytes(sizeof(Roulette::TableSceneRecord))}}, kRouletteScenes,
                                                    [&game](const TableMessage& m) { game->OnGameScene(m.payload); });
}

void BM_RouletteScenesByMemcpyAndWideningLowerBound(benchmark::State& state)
{
    const std::vector<uint8_t> payload = PatternBytes(sizeof(Roulette::TableSceneRecord));
    // Record and widened array are reused by every round, so the loop measures copying and
    // widening with no allocation.
    Roulette::TableSceneRecord scene;
    int64_t bets[Roulette::kSeatCount][Roulette::kBetAreaCount];
    for (auto _ : state)
    {
        for (int i = 0; i < kRouletteScenes; ++i)
        {
            // Copying into a real record avoids reading the byte vector through a pointer of
            // another type.
            std::memcpy(&scene, payload.data(), sizeof scene);
            // The record's bets are one flat run; the quotient picks the seat and the remainder
            // the area. With 50 areas, j = 123 lands in bets[2][23].
            for (size_t j = 0; j < Roulette::kSeatCount * Roulette::kBetAreaCount; ++j)
                bets[j / Roulette::kBetAreaCount][j % Roulette::kBetAreaCount] = scene.seatAreaBets[j];
            // Nothing reads the bets afterwards, so without this the compiler could drop the copy
            // and the loop.
            benchmark::DoNotOptimize(bets);
        }
        benchmark::ClobberMemory();
    }
    // Counts scenes, not rounds, so that the reported rate is per scene.
    state.SetItemsProcessed(state.iterations() * kRouletteScenes);
}

void BM_GemBoardsThroughTheController(benchmark::State& state)
{
    const LogSinkSwitch sink(state.range(0) != 0);
    // The handler is static, so the lambda captures nothing, but here the id matters: OnMessage
    // receives 51 along with the payload.
    ThroughTheController<GemBoard::GemEventId>(state, GemBoard::kGemEventCount, {{51, PatternBytes(sizeof(GemBoard::BoardRecord))}},
                                               kGemBoards, [](const TableMessage& m) { GemBoard::GameController::OnMessage(m.payload, m.subId); });
}

void BM_GemBoardsByMemcpyAndWideningLowerBound(benchmark::State& state)
{
    const std::vector<uint8_t> payload = PatternBytes(sizeof(GemBoard::BoardRecord));
    GemBoard::BoardRecord board;
    GemBoard::BoardDeal deal;
    for (auto _ : state)
    {
        for (int i = 0; i < kGemBoards; ++i)
        {
            std::memcpy(&board, payload.data(), sizeof board);
            // Same split by row width: with 6 columns, j = 20 goes to kinds[3][2]. The fill cells
            // need their own loop because their count differs.
            for (size_t j = 0; j < GemBoard::kBoardCells; ++j)
                deal.kinds[j / GemBoard::kBoardWidth][j % GemBoard::kBoardWidth] = board.kinds[j];
            for (size_t j = 0; j < GemBoard::kFillCells; ++j)
                deal.fill[j / GemBoard::kBoardWidth][j % GemBoard::kBoardWidth] = board.fill[j];
            benchmark::DoNotOptimize(deal);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGemBoards);
}
} // namespace

// Each controller benchmark runs twice, without and with the sink, and needs an Arg because it
// reads range(0). The lower bounds write no log and take none.
BENCHMARK(BM_RouletteScenesThroughTheController)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouletteScenesByMemcpyAndWideningLowerBound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GemBoardsThroughTheController)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GemBoardsByMemcpyAndWideningLowerBound)->Unit(benchmark::kMillisecond);
} // namespace GameTables
