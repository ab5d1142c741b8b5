// Allocation/free pairs per memory label against the C library's malloc, on one and two
// threads: label 1 (the thread's temporary stack), label 2 (job temporaries), label 5 (the
// default heap with its ownership table; small blocks, and blocks of 8 and 64 KiB that it takes
// from the system). Runs on the process-wide manager, set up for the main thread by the
// benchmark programs' main as the runtime start-up does; benchmark threads initialise their own
// stacks.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadIdentity.h"

namespace
{
constexpr int kBatch = 32;

// Sizes of 16 to 515 bytes, computed once so the loops measure the allocators only.
struct BatchSizes
{
    BatchSizes()
    {
        for (int i = 0; i < kBatch; ++i)
            sizes[i] = uint64_t(16 + (i * 37) % 500);
    }
    uint64_t sizes[kBatch];
} const g_BatchSizes;

uint64_t BatchSize(int i)
{
    return g_BatchSizes.sizes[i];
}

// Engine threads run ThreadInitialize as they start and ThreadCleanup as they end.
struct EngineThreadScope
{
    EngineThreadScope() { GetMemoryManager().ThreadInitialize(0); }
    ~EngineThreadScope()
    {
        if (!CurrentThreadIsMainThread())
            GetMemoryManager().ThreadCleanup();
    }
};

void BM_MallocPair(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    for (auto _ : state)
    {
        void* block = std::malloc(size);
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
}

template <MemoryLabel Label>
void BM_LabelPair(benchmark::State& state)
{
    EngineThreadScope scope;
    const uint64_t size = uint64_t(state.range(0));
    for (auto _ : state)
    {
        void* block = AllocateMemory(size, 16, Label, kAllocateOptionNone, "", __LINE__);
        benchmark::DoNotOptimize(block);
        FreeMemory(block, Label);
    }
}

void BM_MallocBatch(benchmark::State& state)
{
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = std::malloc(size_t(BatchSize(i)));
        benchmark::DoNotOptimize(blocks);
        for (int i = kBatch - 1; i >= 0; --i)
            std::free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

template <MemoryLabel Label>
void BM_LabelBatch(benchmark::State& state)
{
    EngineThreadScope scope;
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = AllocateMemory(BatchSize(i), 16, Label, kAllocateOptionNone, "", __LINE__);
        benchmark::DoNotOptimize(blocks);
        for (int i = kBatch - 1; i >= 0; --i)
            FreeMemory(blocks[i], Label);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
}

BENCHMARK(BM_MallocPair)->Arg(64)->Threads(1)->Threads(2);
// Blocks of the default label above the thread caches' sizes come from the system.
BENCHMARK(BM_MallocPair)->Arg(8192)->Arg(65536)->Threads(1)->Threads(2);
BENCHMARK_TEMPLATE(BM_LabelPair, kMemDefault)->Arg(8192)->Arg(65536)->Threads(1)->Threads(2);
BENCHMARK_TEMPLATE(BM_LabelPair, kMemTempAlloc)->Arg(64)->Threads(1)->Threads(2);
BENCHMARK_TEMPLATE(BM_LabelPair, kMemTempJobAlloc)->Arg(64)->Threads(1)->Threads(2);
BENCHMARK_TEMPLATE(BM_LabelPair, kMemDefault)->Arg(64)->Threads(1)->Threads(2);
BENCHMARK(BM_MallocBatch)->Threads(1)->Threads(2);
BENCHMARK_TEMPLATE(BM_LabelBatch, kMemTempAlloc)->Threads(1)->Threads(2);
BENCHMARK_TEMPLATE(BM_LabelBatch, kMemTempJobAlloc)->Threads(1)->Threads(2);
BENCHMARK_TEMPLATE(BM_LabelBatch, kMemDefault)->Threads(1)->Threads(2);

