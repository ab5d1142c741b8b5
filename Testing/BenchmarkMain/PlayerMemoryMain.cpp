// The main of every benchmark program. The memory manager is set up for the main thread as the
// player's start-up does before anything runs, so the engine's allocations in a benchmark take
// the heaps a player frame takes, not the locked fallback heap of a process that never started.
#include <benchmark/benchmark.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadIdentity.h"

int main(int argc, char** argv)
{
    SetMainThreadID(GetCurrentThreadID());
    InitializeMemoryForMainThread();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
