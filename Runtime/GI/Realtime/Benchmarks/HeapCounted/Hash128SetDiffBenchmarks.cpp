#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/GI/Realtime/Hash128Set.h"

// Diff of two equal 10,000-key sets (the per-frame case) against one with a key changed and the
// standard symmetric difference of the same sorted keys; "allocations" counts heap blocks per diff.
namespace
{
constexpr int kKeyCount = 10000;

Hash128 Key(uint64_t i)
{
    Hash128 key;
    key.u64[0] = i * 0x9E3779B97F4A7C15ull;
    key.u64[1] = i;
    return key;
}

void FillSet(Hash128Set<>& set, uint64_t changedKey)
{
    for (uint64_t i = 0; i < kKeyCount; ++i)
        set.Append({Key(i == changedKey ? i + kKeyCount : i)});
}

void MeasureDiff(benchmark::State& state, uint64_t changedKey)
{
    Hash128Set<> current, target;
    FillSet(current, kKeyCount);
    FillSet(target, changedKey);
    std::vector<Hash128Set<>::Entry> added, removed;
    added.reserve(kKeyCount);
    removed.reserve(kKeyCount);
    // The first diff builds the content hashes; what a frame pays afterwards is measured.
    Hash128Set<>::Diff(current, target, added, removed);
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
    {
        added.clear();
        removed.clear();
        benchmark::DoNotOptimize(Hash128Set<>::Diff(current, target, added, removed));
    }
    state.counters["allocations"] = double(GetHeapAllocationCount() - before) / double(state.iterations());
}

void BM_Hash128SetDiffEqualSets(benchmark::State& state)
{
    MeasureDiff(state, kKeyCount);
}
BENCHMARK(BM_Hash128SetDiffEqualSets);

void BM_Hash128SetDiffOneKeyChanged(benchmark::State& state)
{
    MeasureDiff(state, kKeyCount / 2);
}
BENCHMARK(BM_Hash128SetDiffOneKeyChanged);

void BM_Hash128SetDiffPeer_SetSymmetricDifference(benchmark::State& state)
{
    std::vector<Hash128> current, target;
    for (uint64_t i = 0; i < kKeyCount; ++i)
    {
        current.push_back(Key(i));
        target.push_back(Key(i));
    }
    std::sort(current.begin(), current.end(), Hash128Less);
    std::sort(target.begin(), target.end(), Hash128Less);
    std::vector<Hash128> changes;
    changes.reserve(2 * kKeyCount);
    for (auto _ : state)
    {
        changes.clear();
        std::set_symmetric_difference(current.begin(), current.end(), target.begin(), target.end(),
                                      std::back_inserter(changes), Hash128Less);
        benchmark::DoNotOptimize(changes.data());
    }
}
BENCHMARK(BM_Hash128SetDiffPeer_SetSymmetricDifference);
} // namespace
