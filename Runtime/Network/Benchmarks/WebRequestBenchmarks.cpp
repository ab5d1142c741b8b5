// The web request module's per-frame pass over an empty completion list (what every frame of this
// system runs) beside a call of an empty function through the same kind of hook pointer (the peer).
#include <benchmark/benchmark.h>

#include "Runtime/Network/WebRequest/WebRequestModule.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"

namespace
{
void EmptyHook()
{
    benchmark::ClobberMemory();
}

// Through a volatile slot, as the player loop reads its table, so neither call is inlined away.
void CallThroughSlot(benchmark::State& state, PlayerLoopHook hook)
{
    PlayerLoopHook volatile slot = hook;
    for (auto _ : state)
        slot();
}

void BM_UpdateWebRequestsOnAnEmptyList(benchmark::State& state)
{
    CallThroughSlot(state, &UpdateWebRequests);
}
BENCHMARK(BM_UpdateWebRequestsOnAnEmptyList);

void BM_EmptyFunctionPeer(benchmark::State& state)
{
    CallThroughSlot(state, &EmptyHook);
}
BENCHMARK(BM_EmptyFunctionPeer);
} // namespace
