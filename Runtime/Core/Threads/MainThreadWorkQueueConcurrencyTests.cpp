#include "Runtime/Core/Threads/MainThreadWorkQueue.h"
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
#if defined(__SANITIZE_THREAD__)
constexpr int kItemsPerProducer = 2000;
#else
constexpr int kItemsPerProducer = 20000;
#endif
constexpr int kProducers = 4;

struct Ledger
{
    std::vector<int> performed = std::vector<int>(kProducers * kItemsPerProducer, 0);
    std::vector<int> lastSequence = std::vector<int>(kProducers, -1);
    int outOfOrder = 0;
    int destroyed = 0;
};

// Made on a producer thread, run and destroyed on the main thread: its fields reach the main
// thread only through the queue's ordering.
class SequencedItem : public MainThreadWorkItem
{
public:
    SequencedItem(Ledger& ledger, int producer, int sequence) : m_Ledger(ledger), m_Producer(producer), m_Sequence(sequence)
    {
    }
    ~SequencedItem() override { ++m_Ledger.destroyed; }
    void Perform() override
    {
        ++m_Ledger.performed[m_Producer * kItemsPerProducer + m_Sequence];
        if (m_Sequence <= m_Ledger.lastSequence[m_Producer])
            ++m_Ledger.outOfOrder;
        m_Ledger.lastSequence[m_Producer] = m_Sequence;
    }

private:
    Ledger& m_Ledger;
    int m_Producer;
    int m_Sequence;
};

struct Producer
{
    Thread thread;
    MainThreadWorkQueue* queue = nullptr;
    Ledger* ledger = nullptr;
    int index = 0;
    std::atomic<bool>* done = nullptr;

    static void* Body(void* self)
    {
        Producer* p = static_cast<Producer*>(self);
        for (int sequence = 0; sequence < kItemsPerProducer; ++sequence)
            p->queue->Enqueue(KV_NEW(SequencedItem, kMemMessageLoop, *p->ledger, p->index, sequence));
        p->done->store(true);
        return nullptr;
    }
};
} // namespace

TEST(MainThreadWorkQueueConcurrencyTest, ItemsFromManyThreadsRunOnceEachInTheirOrder)
{
    MainThreadWorkQueue queue;
    Ledger ledger;
    Producer producers[kProducers];
    std::atomic<bool> done[kProducers] = {};
    for (int i = 0; i < kProducers; ++i)
    {
        producers[i].queue = &queue;
        producers[i].ledger = &ledger;
        producers[i].index = i;
        producers[i].done = &done[i];
        producers[i].thread.Run(&Producer::Body, &producers[i]);
    }
    auto allDone = [&] {
        for (std::atomic<bool>& flag : done)
            if (!flag.load())
                return false;
        return true;
    };
    // Drain like the player loop, frame after frame, until the producers have finished and
    // one last drain has taken what they left.
    for (bool finished = false; !finished;)
    {
        finished = allDone();
        queue.Drain();
        if (!finished)
            std::this_thread::yield();
    }
    for (Producer& producer : producers)
        producer.thread.WaitForExit();

    int missingOrRepeated = 0;
    for (int count : ledger.performed)
        missingOrRepeated += count != 1;
    EXPECT_EQ(0, missingOrRepeated);
    EXPECT_EQ(0, ledger.outOfOrder);
    EXPECT_EQ(kProducers * kItemsPerProducer, ledger.destroyed);
    EXPECT_TRUE(queue.IsEmpty());
}
