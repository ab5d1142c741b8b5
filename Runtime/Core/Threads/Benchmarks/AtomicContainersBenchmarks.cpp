// Push/pop and enqueue/dequeue pairs of the lock-free containers against the same work on a
// standard container behind the engine's mutex, on one thread and under contention.
#include <benchmark/benchmark.h>

#include <deque>
#include <vector>

#include "Runtime/Core/Threads/AtomicQueue.h"
#include "Runtime/Core/Threads/AtomicStack.h"
#include "Runtime/Core/Threads/Mutex.h"

namespace
{
constexpr int kNodesPerThread = 64;

AtomicStack g_Stack;
AtomicQueue g_Queue;
Mutex g_Mutex;
std::vector<AtomicNode*> g_LockedStack;
std::deque<AtomicNode*> g_LockedQueue;

// Each benchmark thread circulates nodes of its own through the shared container.
std::vector<AtomicNode*> MakeNodes()
{
    std::vector<AtomicNode*> nodes;
    for (int i = 0; i < kNodesPerThread; ++i)
        nodes.push_back(AllocateAtomicNode(kMemThread));
    return nodes;
}

void FreeNodes(const std::vector<AtomicNode*>& nodes)
{
    for (AtomicNode* node : nodes)
        FreeAtomicNode(node, kMemThread);
}

void AtomicStackPushPop(benchmark::State& state)
{
    std::vector<AtomicNode*> nodes = MakeNodes();
    for (AtomicNode* node : nodes)
        g_Stack.Push(node);
    for (auto _ : state)
    {
        AtomicNode* node = g_Stack.Pop();
        benchmark::DoNotOptimize(node);
        g_Stack.Push(node);
    }
    // Take back as many nodes as were given; which ones does not matter.
    for (AtomicNode*& node : nodes)
        while (!(node = g_Stack.Pop()))
            SpinPause();
    FreeNodes(nodes);
}

void AtomicQueueEnqueueDequeue(benchmark::State& state)
{
    std::vector<AtomicNode*> nodes = MakeNodes();
    for (AtomicNode* node : nodes)
        g_Queue.Enqueue(node);
    for (auto _ : state)
    {
        AtomicNode* node = g_Queue.Dequeue();
        // Another thread's enqueue may be halfway through: its entry is not visible yet.
        while (!node)
        {
            SpinPause();
            node = g_Queue.Dequeue();
        }
        g_Queue.Enqueue(node);
    }
    for (AtomicNode*& node : nodes)
        while (!(node = g_Queue.Dequeue()))
            SpinPause();
    FreeNodes(nodes);
}

AtomicNode* TakeFrom(std::vector<AtomicNode*>& stack)
{
    AtomicNode* node = stack.back();
    stack.pop_back();
    return node;
}

AtomicNode* TakeFrom(std::deque<AtomicNode*>& queue)
{
    AtomicNode* node = queue.front();
    queue.pop_front();
    return node;
}

template <class Container>
void LockedTakeAndPutBack(benchmark::State& state, Container& container)
{
    std::vector<AtomicNode*> nodes = MakeNodes();
    {
        MutexLock lock(g_Mutex);
        container.insert(container.end(), nodes.begin(), nodes.end());
    }
    for (auto _ : state)
    {
        AtomicNode* node;
        {
            MutexLock lock(g_Mutex);
            node = TakeFrom(container);
        }
        benchmark::DoNotOptimize(node);
        MutexLock lock(g_Mutex);
        container.push_back(node);
    }
    {
        MutexLock lock(g_Mutex);
        container.clear();
    }
    FreeNodes(nodes);
}

void LockedStackPushPop(benchmark::State& state)
{
    LockedTakeAndPutBack(state, g_LockedStack);
}

void LockedQueueEnqueueDequeue(benchmark::State& state)
{
    LockedTakeAndPutBack(state, g_LockedQueue);
}
} // namespace

BENCHMARK(AtomicStackPushPop)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();
BENCHMARK(LockedStackPushPop)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();
BENCHMARK(AtomicQueueEnqueueDequeue)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();
BENCHMARK(LockedQueueEnqueueDequeue)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();
