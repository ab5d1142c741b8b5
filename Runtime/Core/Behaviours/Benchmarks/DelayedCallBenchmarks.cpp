// A run of the delayed calls with one call due, beside 10^4 calls waiting (half of another mode
// and already due by the clock, half held for the next frame), against the same run with nothing
// waiting (its peer): a run costs the calls it makes, not the calls that wait.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Testing/FrameDriver.h"
#include "Testing/ObjectModelEnvironment.h"

namespace delayedcallbench
{
int64_t g_Made = 0;

void CountCall(Object*, void*)
{
    ++g_Made;
}

void BM_DelayedCallRunWithOneDue(benchmark::State& state)
{
    const int32_t waiting = int32_t(state.range(0));
    ObjectModelEnvironment environment;
    FrameDriver frames;
    frames.GetTime().frameTime = 1.0;
    DelayedCallManager& manager = GetDelayedCallManager();
    Kolvi::GameObject& owner = CreateGameObject("Owner", {});
    const int32_t id = owner.GetInstanceID();
    for (int32_t i = 0; i < waiting; ++i)
        manager.CallDelayed(&CountCall, id, nullptr, nullptr, i % 2 ? kCallInFixedStep : kCallInFrame | kCallNotBeforeNextFrame,
                            0.0f, 0.0f);
    g_Made = 0;
    for (auto _ : state)
    {
        manager.CallDelayed(&CountCall, id, nullptr, nullptr, kCallInFrame, 0.0f, 0.0f);
        manager.Update(kCallInFrame);
    }
    if (g_Made != int64_t(state.iterations()) || manager.GetQueuedCallCount() != size_t(waiting))
        state.SkipWithError("a run made other than its one call");
    manager.ClearQueue();
    DestroyGameObjectHierarchy(owner);
}
} // namespace delayedcallbench

// The argument is the number of calls waiting; 0 is the peer.
BENCHMARK(delayedcallbench::BM_DelayedCallRunWithOneDue)->Arg(0)->Arg(10'000);
