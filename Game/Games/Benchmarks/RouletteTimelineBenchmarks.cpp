// The roulette's timeline: an `ActionQueue` of 500 timed actions (each 0.02 s, one after another)
// advanced and updated over 600 frames at 60 fps (the frames timed, not making the actions), against a plain vector of the same actions
// making the same begin, update and finish calls in the same order.
#include <benchmark/benchmark.h>

#include <vector>

#include "Game/Core/Common/SceneTestFixture.h"
#include "Game/Games/Roulette/TableTimeline.h"

namespace Roulette
{
namespace
{
constexpr int kActions = 500;
constexpr int kFrames = 600;
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr float kSpacing = 0.02f;

float StartOf(int i) { return float(i) * kSpacing; }

// What an action does on each call: a count, as a flight's position step would.
class CountingAction final : public TimedAction
{
    KV_CLASS(CountingAction, TimedAction)
public:
    bool HasBegun() const override { return begun; }
    void Begin() override { begun = true; }
    float StartTime() const override { return start; }
    float EndTime() const override { return end; }
    void Finish() override { ++*calls; }
    void UpdateAt(float time) override { *calls += time > start ? 1 : 0; }

    float start = 0;
    float end = 0;
    bool begun = false;
    long* calls = nullptr;
};
KV_REFLECT(CountingAction, "Kolvi.Game.Roulette.Benchmarks", "CountingAction", GameCore::kGameAssembly) {}

struct PlainAction
{
    float start = 0;
    float end = 0;
    bool begun = false;
};

class TimelineScene final : public GameCore::SceneTest
{
public:
    void TestBody() override {}
};

void BM_RouletteActionQueueFrames(benchmark::State& state)
{
    const TimelineScene scene;
    long calls = 0;
    for (auto _ : state)
    {
        // Only the frames are timed: making the actions is not the queue's work.
        state.PauseTiming();
        const sr::Ref<ActionQueue> queue = sr::New<ActionQueue>();
        for (int i = 0; i < kActions; ++i)
        {
            const sr::Ref<CountingAction> action = sr::New<CountingAction>();
            action->start = StartOf(i);
            action->end = StartOf(i) + kSpacing;
            action->calls = &calls;
            queue->Add(action.Get());
        }
        state.ResumeTiming();
        for (int frame = 1; frame <= kFrames; ++frame)
            queue->Update(float(frame) * kFrameSeconds);
        benchmark::DoNotOptimize(queue->Count());
    }
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_RouletteActionQueueFrames)->Unit(benchmark::kMicrosecond);

void BM_RoulettePlainActionVectorFrames(benchmark::State& state)
{
    long calls = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<PlainAction> actions;
        for (int i = 0; i < kActions; ++i)
            actions.push_back({StartOf(i), StartOf(i) + kSpacing, false});
        state.ResumeTiming();
        for (int frame = 1; frame <= kFrames; ++frame)
        {
            const float t = float(frame) * kFrameSeconds;
            while (!actions.empty())
            {
                PlainAction& first = actions.front();
                if (t >= first.start && !first.begun)
                    first.begun = true;
                if (t < first.end)
                    break;
                ++calls;
                actions.erase(actions.begin());
            }
            if (!actions.empty() && actions.front().begun)
                calls += t > actions.front().start ? 1 : 0;
        }
        benchmark::DoNotOptimize(actions.size());
    }
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_RoulettePlainActionVectorFrames)->Unit(benchmark::kMicrosecond);
} // namespace
} // namespace Roulette
