#include <benchmark/benchmark.h>

#include "Host/GIKit/KitTestSupport.h"

// One solve and commit of a system of n points (argument 0) on a group of t threads (argument
// 1): the gather is quadratic in n; 4 threads are compared with 1. At 1,000 points a solve is
// about a millisecond, which the wake-ups of five threads on a loaded machine rival; 4,000 points
// give the threads work that dwarfs them.
namespace
{
using gikit::testing::RingScene;

void BM_GIKitSolve(benchmark::State& state)
{
    gikit::AnsiAllocator allocator;
    gikit::SetGlobalAllocator(&allocator);
    {
        const int32_t points = int32_t(state.range(0));
        RingScene scene(points, points, 1);
        RingScene::Solver solver(scene, int32_t(state.range(1)));
        solver.SolveAndCommit();
        // The kit solves only after new input: each iteration queues some, runs it, and times the
        // update that commits the last solve and starts the next, and that solve.
        for (auto _ : state)
        {
            solver.QueueEnvironmentUpdate();
            solver.manager->FlushAndWait();
            solver.manager->Update();
            solver.manager->FlushAndWait();
        }
        state.SetComplexityN(points);
    }
    gikit::SetGlobalAllocator(nullptr);
}
BENCHMARK(BM_GIKitSolve)
    ->ArgNames({"points", "threads"})
    ->Args({250, 4})
    ->Args({500, 4})
    ->Args({1000, 4})
    ->Args({4000, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The peer: the same solves on one thread.
void BM_GIKitSolvePeer_OneThread(benchmark::State& state)
{
    BM_GIKitSolve(state);
}
BENCHMARK(BM_GIKitSolvePeer_OneThread)
    ->ArgNames({"points", "threads"})
    ->Args({250, 1})
    ->Args({500, 1})
    ->Args({1000, 1})
    ->Args({4000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
} // namespace
