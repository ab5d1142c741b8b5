// The slot machine's board: `ReelBoard::EvaluateLines` over 100,000 spins of fifteen cells (drawn
// once from a fixed seed and kept) against a plain loop evaluating the same nine lines by the same
// rule; and one spin from the result to the resting board in the engine (rolling symbols moved
// every frame, no drawing) against the same engine frames moving the same fifteen symbol
// transforms by the same rule in a plain loop.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "Game/Games/SlotMachine/SlotEvents.h"
#include "Game/Games/SlotMachine/Testing/ReelRig.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Testing/PlainAllocator.h"

namespace SlotMachine
{
namespace
{
constexpr int kSpins = 100'000;
using Cells = std::array<int32_t, kCellCount>;

// Symbols 0 to 8 from a fixed linear congruential seed, the same for both rows.
const std::vector<Cells, PlainAllocator<Cells>>& RecordedSpins()
{
    static const std::vector<Cells, PlainAllocator<Cells>> spins = [] {
        std::vector<Cells, PlainAllocator<Cells>> made(kSpins);
        uint32_t seed = 20270101u;
        for (Cells& cells : made)
            for (int32_t& cell : cells)
            {
                seed = seed * 1664525u + 1013904223u;
                cell = int32_t((seed >> 16) % 9u);
            }
        return made;
    }();
    return spins;
}

void BM_SlotEvaluateLines(benchmark::State& state)
{
    const auto& spins = RecordedSpins();
    int64_t marks = 0;
    for (auto _ : state)
        for (const Cells& cells : spins)
        {
            ReelBoard::LineTable hits{};
            std::array<int32_t, kLineCount> wins{};
            ReelBoard::EvaluateLines(cells.data(), SlotData::kLineCells, hits, wins);
            for (const int32_t win : wins)
                marks += win;
            marks += hits[4][2];
        }
    benchmark::DoNotOptimize(marks);
    state.SetItemsProcessed(state.iterations() * kSpins);
}

// The run from one end: equal symbols count, a wild counts and takes the symbol before it.
int32_t PlainRun(int32_t a0, const int32_t* rest, int32_t count)
{
    int32_t previous = a0, run = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t next = rest[i];
        if (previous != 0 && next != 0 && previous != next)
            break;
        if (next != 0)
            previous = next;
        ++run;
    }
    return run;
}

void BM_SlotLinesByPlainLoop(benchmark::State& state)
{
    const auto& spins = RecordedSpins();
    int64_t marks = 0;
    for (auto _ : state)
        for (const Cells& cells : spins)
        {
            int32_t hits[kLineCount][kReelCount] = {};
            int32_t wins[kLineCount] = {};
            for (size_t line = 0; line < kLineCount; ++line)
            {
                int32_t forward[kReelCount], backward[kReelCount];
                for (size_t reel = 0; reel < kReelCount; ++reel)
                {
                    forward[reel] = cells[size_t(SlotData::kLineCells[line][reel])];
                    backward[kReelCount - 1 - reel] = forward[reel];
                }
                const int32_t k = PlainRun(forward[0], forward + 1, int32_t(kReelCount) - 1);
                if (k >= 2)
                {
                    for (int32_t reel = 0; reel <= k; ++reel)
                        hits[line][reel] = 1;
                    wins[line] = 1;
                }
                const int32_t m = PlainRun(backward[0], backward + 1, int32_t(kReelCount) - 1);
                if (m == 2 || m == 3)
                {
                    for (int32_t reel = 4 - m; reel < int32_t(kReelCount); ++reel)
                        hits[line][reel] = 1;
                    wins[line] = 1;
                }
            }
            for (const int32_t win : wins)
                marks += win;
            marks += hits[4][2];
        }
    benchmark::DoNotOptimize(marks);
    state.SetItemsProcessed(state.iterations() * kSpins);
}

class SlotSpinScene final : public Testing::ReelRigTest
{
public:
    void TestBody() override {}
    // The spin result of no win, then frames until the resting board; the frames run.
    int RunSpin()
    {
        Deliver(sr::New<SpinResultEvent>(Spin(900, 0, Testing::MiddleRow({7, 7, 2, 7, 7}))));
        int frames = 0;
        while (Data().State == 3 && frames < 1000)
        {
            RunFrames(1);
            ++frames;
        }
        return frames;
    }
    // The same symbols' transforms without their behaviours, and the same frames.
    int MovePlain(int frames)
    {
        std::array<KolviEngine::Transform*, kCellCount> symbols{};
        std::array<int32_t, kCellCount> wraps{}, limits{};
        std::array<bool, kCellCount> moving{};
        for (size_t roller = 0; roller < kCellCount; ++roller)
        {
            symbols[roller] = rollers[int32_t(roller)]->get_transform().Get();
            limits[roller] = rollers[int32_t(roller)]->WrapLimit;
            moving[roller] = true;
            rollers[int32_t(roller)]->set_enabled(false);
            // Where a spin leaves them, as the engine's spins start.
            At(symbols[roller]->get_gameObject().Get(), 100.0f * float(roller / 3), 500.0f);
        }
        const float bottom = EntryAt(reels->ReelBounds.Get(), 1)->get_localPosition().y;
        for (int frame = 0; frame < frames; ++frame)
        {
            for (size_t roller = 0; roller < kCellCount; ++roller)
            {
                KolviEngine::Transform* symbol = symbols[roller];
                KolviEngine::Vector3 position = symbol->get_localPosition();
                if (position.y <= bottom && moving[roller])
                {
                    position = EntryAt(reels->ReelTops.Get(), int32_t(roller / 3))->get_localPosition();
                    if (wraps[roller] < limits[roller])
                        ++wraps[roller];
                    else
                        moving[roller] = false;
                }
                if (moving[roller])
                    position.y -= 50.0f;
                symbol->set_localPosition(position);
            }
            RunFrames(1);
        }
        for (const sr::Ref<ReelRoller>& roller : rollers)
            roller->set_enabled(true);
        return frames;
    }
};

void BM_SlotSpinToRestingBoard(benchmark::State& state)
{
    const GameTables::Testing::QuietLog quiet;
    SlotSpinScene scene;
    int frames = 0;
    for (auto _ : state)
        frames = scene.RunSpin();
    state.counters["frames"] = frames;
}

void BM_SlotSpinFramesByPlainLoop(benchmark::State& state)
{
    const GameTables::Testing::QuietLog quiet;
    SlotSpinScene scene;
    scene.RunSpin();
    // The frames of a spin from the parked symbols, as every spin but the rig's first.
    const int frames = scene.RunSpin();
    for (auto _ : state)
        scene.MovePlain(frames);
    state.counters["frames"] = frames;
}
} // namespace
} // namespace SlotMachine

BENCHMARK(SlotMachine::BM_SlotEvaluateLines)->Unit(benchmark::kMillisecond);
BENCHMARK(SlotMachine::BM_SlotLinesByPlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(SlotMachine::BM_SlotSpinToRestingBoard)->Unit(benchmark::kMillisecond);
BENCHMARK(SlotMachine::BM_SlotSpinFramesByPlainLoop)->Unit(benchmark::kMillisecond);
