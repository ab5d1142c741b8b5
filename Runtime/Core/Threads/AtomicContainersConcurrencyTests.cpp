#include "Runtime/Core/Threads/AtomicQueue.h"
#include "Runtime/Core/Threads/AtomicStack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace
{
#if defined(__SANITIZE_THREAD__)
constexpr int kContainerRounds = 10000;
#else
constexpr int kContainerRounds = 40000;
#endif
constexpr int kContainerThreads = 4;
// A pop that overtakes another needs two pops and a push inside its small window: many rounds.
constexpr int kStackRounds = 10 * kContainerRounds;

template <class Body>
void RunOnThreads(int count, Body body)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back(body, i);
    for (std::thread& thread : threads)
        thread.join();
}

void WaitForOtherThreads()
{
    SpinPause();
    std::this_thread::yield();
}
} // namespace

// Every thread pops a node and pushes it back, many times over. With more nodes than threads
// the stack is never empty, so a pop that answers null, or a node that two threads hold at
// once, shows a broken swap.
TEST(AtomicStackConcurrencyTest, NodesCirculatingBetweenThreadsAreNeverHeldTwice)
{
    constexpr int kNodes = kContainerThreads + 2;
    std::vector<AtomicNode> nodes(kNodes);
    std::unique_ptr<std::atomic<int>[]> holders(new std::atomic<int>[kNodes]);
    AtomicStack stack;
    for (int i = 0; i < kNodes; ++i)
    {
        holders[i] = 0;
        nodes[i].SetData(0, reinterpret_cast<void*>(intptr_t(i)));
        stack.Push(&nodes[i]);
    }
    std::atomic<int> emptyPops{0};
    std::atomic<int> doubleHolds{0};

    RunOnThreads(kContainerThreads, [&](int) {
        for (int round = 0; round < kStackRounds; ++round)
        {
            AtomicNode* node = stack.Pop();
            if (!node)
            {
                emptyPops.fetch_add(1);
                continue;
            }
            const intptr_t index = reinterpret_cast<intptr_t>(node->GetData(0));
            if (holders[index].fetch_add(1) != 0)
                doubleHolds.fetch_add(1);
            holders[index].fetch_sub(1);
            stack.Push(node);
        }
    });

    EXPECT_EQ(0, emptyPops.load());
    EXPECT_EQ(0, doubleHolds.load());
    std::vector<bool> seen(kNodes, false);
    int count = 0;
    // Bounded walk: a broken stack may have linked its nodes into a cycle.
    for (AtomicNode* node = stack.PopAll(); node && count <= kNodes; node = node->GetNext(), ++count)
    {
        const intptr_t index = reinterpret_cast<intptr_t>(node->GetData(0));
        ASSERT_FALSE(seen[index]);
        seen[index] = true;
    }
    EXPECT_EQ(kNodes, count);
}

// Producers enqueue numbered entries on nodes recycled through a free stack; consumers take
// them and give the nodes back. Every entry arrives exactly once, and each consumer sees the
// entries of one producer in the order they were sent.
TEST(AtomicQueueConcurrencyTest, EveryEntryArrivesOnceAndInEachProducersOrder)
{
    constexpr int kProducers = kContainerThreads;
    constexpr int kConsumers = kContainerThreads;
    constexpr int kTotal = kProducers * kContainerRounds;
    AtomicQueue queue;
    AtomicStack freeNodes;
    std::unique_ptr<std::atomic<uint8_t>[]> arrivals(new std::atomic<uint8_t>[kTotal]);
    for (int i = 0; i < kTotal; ++i)
        arrivals[i] = 0;
    std::atomic<int> consumed{0};
    std::atomic<int> duplicates{0};
    std::atomic<int> outOfOrder{0};
    std::atomic<int> allocatedNodes{0};
    std::atomic<bool> producersDone{false};

    std::thread producersThread([&] {
        RunOnThreads(kProducers, [&](int producer) {
            for (int sequence = 0; sequence < kContainerRounds; ++sequence)
            {
                AtomicNode* node = freeNodes.Pop();
                if (!node)
                {
                    node = AllocateAtomicNode(kMemThread);
                    allocatedNodes.fetch_add(1);
                }
                node->SetData(0, reinterpret_cast<void*>(intptr_t(producer)));
                node->SetData(1, reinterpret_cast<void*>(intptr_t(sequence)));
                queue.Enqueue(node);
            }
        });
        producersDone.store(true);
    });
    RunOnThreads(kConsumers, [&](int) {
        std::vector<int> lastSequence(kProducers, -1);
        while (consumed.load() < kTotal)
        {
            AtomicNode* node = queue.Dequeue();
            if (!node)
            {
                // Nothing more can come once the producers are done: a lost entry ends the wait.
                if (producersDone.load() && queue.IsEmpty())
                    break;
                WaitForOtherThreads();
                continue;
            }
            const int producer = int(reinterpret_cast<intptr_t>(node->GetData(0)));
            const int sequence = int(reinterpret_cast<intptr_t>(node->GetData(1)));
            freeNodes.Push(node);
            if (arrivals[producer * kContainerRounds + sequence].exchange(1) != 0)
                duplicates.fetch_add(1);
            if (sequence <= lastSequence[producer])
                outOfOrder.fetch_add(1);
            lastSequence[producer] = sequence;
            consumed.fetch_add(1);
        }
    });
    producersThread.join();

    EXPECT_EQ(kTotal, consumed.load());
    EXPECT_EQ(0, duplicates.load());
    EXPECT_EQ(0, outOfOrder.load());
    EXPECT_TRUE(queue.IsEmpty());
    // Every node made is back on the free stack except the one that is the queue's dummy now,
    // and the queue's own first dummy has joined them.
    int freed = 0;
    for (AtomicNode* node = freeNodes.PopAll(); node && freed <= allocatedNodes.load();)
    {
        AtomicNode* next = node->GetNext();
        FreeAtomicNode(node, kMemThread);
        node = next;
        ++freed;
    }
    EXPECT_EQ(allocatedNodes.load(), freed);
}
