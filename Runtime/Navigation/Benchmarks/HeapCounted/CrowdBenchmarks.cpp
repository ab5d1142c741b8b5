// The crowd's frame with 1,000 agents over 16 x 16 tiles on 3 job workers beside the same frame
// on the calling thread alone, with the heap allocations of a frame once the pools have grown
// ("allocations_per_frame"); and velocity sampling at quality 3 for 500 agents beside a plain
// loop scoring the same 45 candidates of a fixed pattern against the same neighbours.
#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/Navigation/Crowd/CrowdTestSupport.h"

namespace
{
constexpr int CrowdAgents = 1000;
constexpr int WarmUpFrames = 60;
constexpr float Frame = 1.0f / 30.0f;

void BM_CrowdUpdateThousandAgents(benchmark::State& state)
{
    const int workers = int(state.range(0));
    ScopedCrowdJobQueue jobs(workers);
    CrowdOnGrid field(WriteTiledGrid(16, 8, [](int x, int z) { return x % 16 == 5 && z % 8 < 5; }), 8.0f);
    CrowdSimulation& crowd = field.Crowd();
    std::mt19937 random(77);
    std::uniform_real_distribution<float> across(0.5f, 127.5f);
    std::vector<int32_t> slots;
    for (int k = 0; k < CrowdAgents; ++k)
    {
        int32_t slot = -1;
        if (crowd.AddAgent(Vector3f(across(random), 0, across(random)), CrowdAgentParams {}, &slot))
            slots.push_back(slot);
    }
    for (int32_t slot : slots)
        crowd.RequestMoveTarget(slot, Vector3f(across(random), 0, across(random)));
    // The pools grow while every agent gets its first path: at 100 search iterations a frame the
    // thousand first searches would take some twenty thousand frames, so the warm-up serves them
    // with no limit, then walks on at the crowd's own budget.
    crowd.SetPathSearchBudget(std::numeric_limits<int>::max());
    for (int frame = 0; frame < WarmUpFrames; ++frame)
        crowd.Update(Frame);
    crowd.SetPathSearchBudget(100);
    for (int frame = 0; frame < WarmUpFrames; ++frame)
        crowd.Update(Frame);

    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
        crowd.Update(Frame);
    const uint64_t allocations = GetHeapAllocationCount() - before;
    state.counters["allocations_per_frame"] = double(allocations) / double(state.iterations());
    state.counters["batches"] = crowd.LastBatchCount();
}
BENCHMARK(BM_CrowdUpdateThousandAgents)->ArgName("workers")->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// 500 agents, each with 6 neighbour circles and 2 walls about it.
struct AvoidanceScene
{
    struct Agent
    {
        AvoidanceVector position, desired, current;
        AvoidanceVector others[6], otherVelocities[6];
        AvoidanceVector wallStart[2], wallEnd[2];
    };
    std::vector<Agent> agents;

    AvoidanceScene()
    {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (int k = 0; k < 500; ++k)
        {
            Agent agent;
            agent.position = {unit(random) * 50.0f, unit(random) * 50.0f};
            agent.desired = {unit(random) * 2.5f, unit(random) * 2.5f};
            agent.current = agent.desired * 0.8f;
            for (int n = 0; n < 6; ++n)
            {
                agent.others[n] = agent.position + AvoidanceVector {unit(random) * 3.0f, unit(random) * 3.0f};
                agent.otherVelocities[n] = {unit(random), unit(random)};
            }
            for (int w = 0; w < 2; ++w)
            {
                agent.wallStart[w] = agent.position + AvoidanceVector {unit(random) * 2.0f, 2.0f + unit(random)};
                agent.wallEnd[w] = agent.wallStart[w] + AvoidanceVector {3.0f, 0.5f * unit(random)};
            }
            agents.push_back(agent);
        }
    }

    void Fill(const Agent& agent, ObstacleAvoidanceQuery& query) const
    {
        query.Reset(agent.position);
        for (int n = 0; n < 6; ++n)
            query.AddCircle(agent.others[n], agent.otherVelocities[n], 1.0f, 0.5f);
        for (int w = 0; w < 2; ++w)
            query.AddWallSegment(agent.wallStart[w], agent.wallEnd[w], false);
    }
};

ObstacleAvoidanceParams QualityThree()
{
    ObstacleAvoidanceParams row;
    row.divisions = 7;
    row.rings = 2;
    row.depth = 3;
    return row;
}

void BM_AvoidanceQualityThreeAdaptive(benchmark::State& state)
{
    const AvoidanceScene scene;
    ObstacleAvoidanceQuery query;
    const ObstacleAvoidanceParams row = QualityThree();
    int64_t samples = 0;
    for (auto _ : state)
        for (const AvoidanceScene::Agent& agent : scene.agents)
        {
            scene.Fill(agent, query);
            benchmark::DoNotOptimize(query.SampleVelocity(row, agent.desired, agent.current, 3.5f, 2.0f));
            samples += query.GetSampleCount();
        }
    state.counters["samples_per_agent"] = double(samples) / double(state.iterations() * 500);
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_AvoidanceQualityThreeAdaptive)->Unit(benchmark::kMicrosecond);

// The peer: 45 candidates of one fixed pattern round the desired velocity (three rings of 15 and
// no refinement), each scored, the best kept.
void BM_AvoidanceFixedFortyFiveCandidates(benchmark::State& state)
{
    const AvoidanceScene scene;
    ObstacleAvoidanceQuery query;
    const ObstacleAvoidanceParams row = QualityThree();
    AvoidanceVector pattern[45];
    for (int k = 0; k < 45; ++k)
    {
        const float angle = float(k % 15) * 2.0f * 3.14159265f / 15.0f;
        const float radius = float(1 + k / 15) / 3.0f;
        pattern[k] = {std::cos(angle) * radius, std::sin(angle) * radius};
    }
    for (auto _ : state)
        for (const AvoidanceScene::Agent& agent : scene.agents)
        {
            scene.Fill(agent, query);
            query.BeginScoring(row, 3.5f, 2.0f);
            float best = 3.4e38f;
            AvoidanceVector chosen {};
            for (const AvoidanceVector& offset : pattern)
            {
                const AvoidanceVector candidate = agent.desired + offset * (0.3f * 3.5f);
                const float penalty = query.Penalty(candidate, agent.desired, agent.current);
                if (penalty < best)
                {
                    best = penalty;
                    chosen = candidate;
                }
            }
            benchmark::DoNotOptimize(chosen);
        }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_AvoidanceFixedFortyFiveCandidates)->Unit(benchmark::kMicrosecond);
} // namespace
