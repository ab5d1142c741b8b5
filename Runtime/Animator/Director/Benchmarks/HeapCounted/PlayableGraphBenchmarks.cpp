// A graph of 1,000 playables, eight inputs a node, built and cleared every frame: the pooled
// nodes beside nodes whose ports are vectors of their own (as the director's first nodes kept
// them, each clear taking fresh port storage). Each reports its C library allocations and the
// engine's allocations a frame (EngineAllocationCounter; label-1 blocks served in place by the
// main thread's temporary stack aside), counted after two frames of warming up; the pooled graph
// also reports the nodes its pool made meanwhile (only a new node or a grown top-class node
// allocates port arrays).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Runtime/Animation/Clip/Benchmarks/HeapCounted/EngineAllocationCounter.h"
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

// The peer: the director's first nodes, ports in vectors of their own, set through the same
// virtual operations with the same checks, and fresh port storage at every clear.
class VectorPortNode
{
public:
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

    virtual ~VectorPortNode() = default;
    virtual bool SetInput(VectorPortNode* child, int32_t port)
    {
        if (port == -1)
        {
            m_Ports.inputs.push_back(Input{1.0f, child});
            return true;
        }
        if (port < 0 || port >= int32_t(m_Ports.inputs.size()))
            return false;
        m_Ports.inputs[size_t(port)].node = child;
        return true;
    }
    virtual bool SetOutput(VectorPortNode* parent, int32_t port)
    {
        if (port == -1)
            port = 0;
        if (port < 0 || port >= int32_t(m_Ports.outputs.size()) || m_Ports.outputs[size_t(port)])
            return false;
        m_Ports.outputs[size_t(port)] = parent;
        return true;
    }
    static bool Connect(VectorPortNode* source, VectorPortNode* target, int32_t sourcePort, int32_t targetPort)
    {
        if (target && !target->SetInput(source, targetPort))
            return false;
        return !source || source->SetOutput(target, sourcePort);
    }
    static void Disconnect(VectorPortNode* target, int32_t port)
    {
        if (!target || port < 0 || port >= int32_t(target->m_Ports.inputs.size()))
            return;
        Input& input = target->m_Ports.inputs[size_t(port)];
        if (input.node && !input.node->m_Ports.outputs.empty())
            input.node->m_Ports.outputs[0] = nullptr;
        input.node = nullptr;
    }
    void ClearInputs()
    {
        for (int32_t port = 0; port < int32_t(m_Ports.inputs.size()); ++port)
            Disconnect(this, port);
        std::vector<VectorPortNode*> outputs = std::move(m_Ports.outputs);
        m_Ports = FreshPorts();
        m_Ports.outputs = std::move(outputs);
    }
    size_t GetInputCount() const { return m_Ports.inputs.size(); }

private:
    static Ports FreshPorts()
    {
        Ports ports;
        ports.outputs.assign(1, nullptr);
        return ports;
    }

    Ports m_Ports = FreshPorts();
};

// Two frames of warming up, then the measured frames; afterWarmUp, called between them, gives
// what reports on the measured frames.
template <class Frame, class AfterWarmUp>
void RunFrames(benchmark::State& state, Frame frame, AfterWarmUp afterWarmUp)
{
    frame();
    frame();
    auto report = afterWarmUp();
    const uint64_t before = GetHeapAllocationCount();
    const uint64_t engineBefore = GetEngineAllocationCount();
    for (auto _ : state)
        frame();
    // Both read before the counters are written: their map allocates through the engine's new.
    const uint64_t made = GetHeapAllocationCount() - before;
    const uint64_t engineMade = GetEngineAllocationCount() - engineBefore;
    state.counters["allocations"] = double(made) / double(state.iterations());
    state.counters["engine_allocations"] = double(engineMade) / double(state.iterations());
    report();
}

// One frame's graph: every node connected to its parent, then every node's inputs cleared.
template <class Node>
void BuildAndClearGraph(benchmark::State& state, std::vector<std::unique_ptr<Node>>& nodes)
{
    for (int32_t i = 1; i < kNodeCount; ++i)
        if (!Node::Connect(nodes[size_t(i)].get(), nodes[size_t(ParentOf(i))].get(), -1, -1))
            state.SkipWithError("a connection was refused");
    benchmark::DoNotOptimize(nodes[0]->GetInputCount());
    for (std::unique_ptr<Node>& node : nodes)
        node->ClearInputs();
}

int32_t NodesCreated(const PlayableNodePool& pool)
{
    int32_t created = 0;
    for (int32_t sizeClass = 0; sizeClass < PlayableNodePool::kSizeClassCount; ++sizeClass)
        created += pool.GetCreatedCount(sizeClass);
    return created;
}

void BM_PooledPlayableGraphBuiltAndCleared(benchmark::State& state)
{
    std::vector<std::unique_ptr<Playable>> nodes;
    for (int32_t i = 0; i < kNodeCount; ++i)
        nodes.push_back(std::make_unique<Playable>(nullptr));
    PlayableNodePool& pool = GetPlayableNodePool();
    auto frame = [&] {
        pool.Replenish();
        BuildAndClearGraph(state, nodes);
    };
    RunFrames(state, frame, [&] {
        const int32_t createdBefore = NodesCreated(pool);
        return [&state, &pool, createdBefore] {
            state.counters["nodes_created"] = double(NodesCreated(pool) - createdBefore);
        };
    });
}
BENCHMARK(BM_PooledPlayableGraphBuiltAndCleared);

void BM_VectorPortGraphBuiltAndCleared(benchmark::State& state)
{
    std::vector<std::unique_ptr<VectorPortNode>> nodes;
    for (int32_t i = 0; i < kNodeCount; ++i)
        nodes.push_back(std::make_unique<VectorPortNode>());
    RunFrames(state, [&] { BuildAndClearGraph(state, nodes); }, [] { return [] {}; });
}
BENCHMARK(BM_VectorPortGraphBuiltAndCleared);
} // namespace
