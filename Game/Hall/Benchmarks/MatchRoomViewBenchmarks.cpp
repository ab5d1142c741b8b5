// The match view's countdown tick (every 0.5 s while a scheduled room shows): the local clock
// read, one format of the hours, minutes and seconds left, and the text set. Each iteration's
// frame runs outside the timing.
#include <benchmark/benchmark.h>

#include "Game/Hall/UI/Lobby/MatchRoomViewTestFixture.h"

namespace GameHall::UI
{
namespace
{
class MatchScene final : public MatchRoomViewFixture
{
public:
    void TestBody() override {}
    sr::Ref<MatchRoomView> Make()
    {
        StoreSettings({3, 1, 2, 3, 4}, {500, 200, 100}, {1, 0, 0});
        const sr::Ref<MatchRoomView> match = ShowMatch(AddRoom({.ruleFlags = kScheduledFlags}), Now() + 26 * 3600);
        RunFrames(2);
        return match;
    }
    void EndFrame(benchmark::State& state)
    {
        state.PauseTiming();
        RunFrames(1);
        state.ResumeTiming();
    }
};

void BM_MatchCountdownTick(benchmark::State& state)
{
    MatchScene scene;
    const sr::Ref<MatchRoomView> match = scene.Make();
    for (auto _ : state)
    {
        match->CountdownTick();
        scene.EndFrame(state);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatchCountdownTick);
} // namespace
} // namespace GameHall::UI
