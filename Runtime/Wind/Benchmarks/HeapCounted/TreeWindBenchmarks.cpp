// The tree wind's per-frame work beside its raw peers, counting heap allocations: 10,000 winds
// advanced beside the test oracle advancing the same winds, and 1,000 trees queried and filled
// beside writing the same 61 floats into their sheets directly.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Wind/TreeWindTestOracle.h"
#include "Runtime/Wind/TreeWindTestSupport.h"

namespace
{
constexpr int32_t kWindCount = 10000;
constexpr int32_t kTreeCount = 1000;
constexpr double kFrameTime = 1.0 / 60.0;

// Winds with busy curves, each under way to a target of its own.
std::vector<TreeWind> MakeWinds()
{
    std::vector<TreeWind> winds(kWindCount);
    for (int32_t i = 0; i < kWindCount; ++i)
    {
        TreeWind& wind = winds[size_t(i)];
        // Treats the parameters as one run of floats, which holds only while SParams consists of
        // nothing but 4-byte floats.
        float* floats = reinterpret_cast<float*>(&wind.m_sParams);
        // The values run from 0.5 to 3.5 in steps of 0.25, shifted by the wind's index, so no
        // curve is zero and neighbouring winds differ.
        for (int32_t f = 0; f < int32_t(sizeof(SParams) / 4); ++f)
            floats[f] = 0.5f + float((f + i) % 13) * 0.25f;
        wind.m_fMaxBranchLevel1Length = 2.0f;
        wind.m_abOptions[kTreeWindBranchDirectional1] = (i & 1) != 0;
        // Set after the fill, which covers both response fields. A transition lasts between half
        // the response and all of it, so 1000 gives at least 500 seconds, or some 30,000 frames,
        // and the winds stay in motion for that long.
        wind.m_sParams.m_fStrengthResponse = 1000.0f;
        wind.m_sParams.m_fDirectionResponse = 1000.0f;
    }
    return winds;
}

// Sends the same targets either to the winds or, when oracles are given, to those alone.
void TargetAll(std::vector<TreeWind>& winds, std::vector<TreeWindTestOracle>* oracles)
{
    for (int32_t i = 0; i < kWindCount; ++i)
    {
        // Unit length, since 0.36 + 0.64 is 1; odd and even winds blow to opposite sides along z.
        const float direction[3] = {0.6f, 0.0f, (i & 1) ? 0.8f : -0.8f};
        // Ten strengths from 0 to 1: wind 3 gets 3/9, wind 9 gets 1 and wind 10 starts again at 0.
        const float strength = float(i % 10) / 9.0f;
        if (oracles)
            (*oracles)[size_t(i)].SetTarget(direction, strength);
        else
            winds[size_t(i)].SetDirectionAndStrength(Vector3f(direction[0], direction[1], direction[2]), strength);
    }
}

void BM_TreeWindAdvance(benchmark::State& state)
{
    std::vector<TreeWind> winds = MakeWinds();
    TargetAll(winds, nullptr);
    double time = 0.0;
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        time += kFrameTime;
        // Read right around the loop, so that allocations made by the harness are left out of the
        // count.
        const uint64_t before = GetHeapAllocationCount();
        for (TreeWind& wind : winds)
            wind.Advance(true, time);
        allocations += GetHeapAllocationCount() - before;
        // Uses a result, so the compiler cannot drop the work as unneeded.
        benchmark::DoNotOptimize(winds.back().GetShaderValues()[0]);
    }
    state.SetItemsProcessed(state.iterations() * kWindCount);
    state.counters["allocations per frame"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_TreeWindAdvance)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The peer: the test oracle advancing the same winds.
void BM_TreeWindAdvanceOracle(benchmark::State& state)
{
    std::vector<TreeWind> winds = MakeWinds();
    std::vector<TreeWindTestOracle> oracles;
    oracles.reserve(kWindCount);
    // Each oracle is built from a wind before any target is set, so both benchmarks start from
    // equal parameters.
    for (const TreeWind& wind : winds)
        oracles.emplace_back(wind);
    TargetAll(winds, &oracles);
    double time = 0.0;
    for (auto _ : state)
    {
        time += kFrameTime;
        for (TreeWindTestOracle& oracle : oracles)
            oracle.Advance(true, time);
        benchmark::DoNotOptimize(oracles.back().Table()[0]);
    }
    state.SetItemsProcessed(state.iterations() * kWindCount);
}
BENCHMARK(BM_TreeWindAdvanceOracle)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// What one tree carries from frame to frame: the accumulator and local wind go to the manager with
// the box, and the sheet takes the resulting values.
struct BenchmarkTree
{
    TreeWindAccumulator accumulator;
    LocalTreeWind* local = nullptr;
    AABB box;
    std::unique_ptr<ShaderPropertySheet> sheet;
};

std::vector<BenchmarkTree> MakeTrees()
{
    std::vector<BenchmarkTree> trees(kTreeCount);
    for (int32_t i = 0; i < kTreeCount; ++i)
    {
        BenchmarkTree& tree = trees[size_t(i)];
        // A grid 40 trees wide with a spacing of 5. Tree 85 has column 5 and row 2, so it stands
        // at x 25 and z 10.
        tree.box = AABB{Vector3f(float(i % 40) * 5.0f, 2.0f, float(i / 40) * 5.0f), Vector3f(1.0f, 2.0f, 1.0f)};
        tree.sheet = std::make_unique<ShaderPropertySheet>(kMemShader);
        // Lays out the wind properties once, before any frame writes values into the sheet.
        SetupTreeWindProperties(*tree.sheet, false);
    }
    return trees;
}

// 1,000 trees of one asset under a directional zone, a tenth of them reached by a spherical one.
void BM_TreeWindUpdateAndFill(benchmark::State& state)
{
    // Declared first and so destroyed last, after the trees that are used with it.
    TreeWindEnvironment environment;
    TreeWindAsset* asset = CreateObject<TreeWindAsset>(kMemBaseObject);
    asset->AwakeFromLoad(kDefaultAwakeFromLoad);
    TreeWindEnvironment::MakeZone(kWindZoneDirectional, Vector3f::zero).SetWindMain(0.5f);
    TreeWindEnvironment::MakeZone(kWindZoneSpherical, Vector3f(20.0f, 0.0f, 20.0f)).SetRadius(12.0f);
    std::vector<BenchmarkTree> trees = MakeTrees();
    TreeWindManager& manager = GetTreeWindManager();
    float time = 0.0f;
    // One frame updates the manager once and then queries and fills each tree. Time is captured by
    // reference, so it keeps rising over the calls.
    const auto frame = [&] {
        time += float(kFrameTime);
        manager.Update(time);
        for (BenchmarkTree& tree : trees)
        {
            const TreeWind* wind = manager.UpdateTreeWind(tree.accumulator, tree.local, tree.box, *asset);
            FillTreeWindProperties(*tree.sheet, false, wind, tree.accumulator);
        }
    };
    // A frame outside the timed loop, so that work done only the first time is neither timed nor
    // counted.
    frame();
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        const uint64_t before = GetHeapAllocationCount();
        frame();
        allocations += GetHeapAllocationCount() - before;
        benchmark::DoNotOptimize(trees.back().sheet->GetHash());
    }
    state.SetItemsProcessed(state.iterations() * kTreeCount);
    state.counters["allocations per frame"] = double(allocations) / double(state.iterations());
    state.counters["local winds"] = double(manager.GetLocalWindCount());
}
BENCHMARK(BM_TreeWindUpdateAndFill)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The peer: the same 61 floats written straight into each sheet, and its hash recomputed.
void BM_TreeWindSheetsWrittenDirectly(benchmark::State& state)
{
    TreeWindEnvironment environment;
    std::vector<BenchmarkTree> trees = MakeTrees();
    float values[61];
    for (int32_t i = 0; i < 61; ++i)
        values[i] = float(i) * 0.5f;
    for (auto _ : state)
    {
        // One value moves each frame, so the hash is not computed over identical data each time.
        values[5] += 0.01f;
        for (BenchmarkTree& tree : trees)
        {
            // Copies 244 bytes without a bounds check, so the sheet's layout must hold at least 61
            // floats in one block.
            std::memcpy(tree.sheet->GetValuesForWriting(), values, sizeof(values));
            // Writing through the raw pointer does not itself refresh the hash, so it is
            // recomputed here.
            tree.sheet->ComputeHash();
        }
        benchmark::DoNotOptimize(trees.back().sheet->GetHash());
    }
    state.SetItemsProcessed(state.iterations() * kTreeCount);
}
BENCHMARK(BM_TreeWindSheetsWrittenDirectly)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
} // namespace
