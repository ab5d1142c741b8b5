// A graph of 1,000 playables, eight inputs a node, built and cleared every frame: the pooled
// nodes beside nodes whose ports are vectors of their own (as the director's first nodes kept
// them, each clear taking fresh port storage). Each reports its heap allocations a frame, counted
// after two frames of warming up.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Runtime/Animator/Director/Playable.h"
#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"

namespace
{
constexpr int32_t kNodeCount = 1000;
constexpr int32_t kFanOut = 8;

int32_t ParentOf(int32_t node)
{
    return (node - 1) / kFanOut;
}

// The peer: ports in vectors of the node's own.
struct VectorPortNode
{
    struct Input
    {
        float weight = 1.0f;
        VectorPortNode* node = nullptr;
    };
    struct Ports
    {
        std::vector<Input> inputs;
        std::vector<VectorPortNode*> outputs;
    };
    static Ports FreshPorts()
    {
        Ports ports;
        ports.outputs.assign(1, nullptr);
        return ports;
    }

    Ports ports = FreshPorts();

    static bool Connect(VectorPortNode& child, VectorPortNode& parent)
    {
        parent.ports.inputs.push_back(Input{1.0f, &child});
        if (child.ports.outputs[0])
            return false;
        child.ports.outputs[0] = &parent;
        return true;
    }
    void ClearInputs()
    {
        for (Input& input : ports.inputs)
        {
            if (input.node)
                input.node->ports.outputs[0] = nullptr;
            input.node = nullptr;
        }
        std::vector<VectorPortNode*> outputs = std::move(ports.outputs);
        ports = FreshPorts();
        ports.outputs = std::move(outputs);
    }
};

template <class Frame>
void RunFrames(benchmark::State& state, Frame frame)
{
    frame();
    frame();
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
        frame();
    state.counters["allocations"] = double(GetHeapAllocationCount() - before) / double(state.iterations());
}

void BM_PooledPlayableGraphBuiltAndCleared(benchmark::State& state)
{
    std::vector<std::unique_ptr<Playable>> nodes;
    for (int32_t i = 0; i < kNodeCount; ++i)
        nodes.push_back(std::make_unique<Playable>(nullptr));
    PlayableNodePool& pool = GetPlayableNodePool();
    RunFrames(state, [&] {
        pool.Replenish();
        for (int32_t i = 1; i < kNodeCount; ++i)
            if (!Playable::Connect(nodes[size_t(i)].get(), nodes[size_t(ParentOf(i))].get(), -1, -1))
                state.SkipWithError("a connection was refused");
        benchmark::DoNotOptimize(nodes[0]->GetInputCount());
        for (std::unique_ptr<Playable>& node : nodes)
            node->ClearInputs();
    });
}
BENCHMARK(BM_PooledPlayableGraphBuiltAndCleared);

void BM_VectorPortGraphBuiltAndCleared(benchmark::State& state)
{
    std::vector<VectorPortNode> nodes(kNodeCount);
    RunFrames(state, [&] {
        for (int32_t i = 1; i < kNodeCount; ++i)
            if (!VectorPortNode::Connect(nodes[size_t(i)], nodes[size_t(ParentOf(i))]))
                state.SkipWithError("a connection was refused");
        benchmark::DoNotOptimize(nodes[0].ports.inputs.size());
        for (VectorPortNode& node : nodes)
            node.ClearInputs();
    });
}
BENCHMARK(BM_VectorPortGraphBuiltAndCleared);
} // namespace
