#include "Runtime/Core/Threads/AtomicNodePool.h"
#include "Runtime/Core/Threads/MainThreadWorkQueue.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
// Records its number when run; counts the live items so that destruction can be checked.
class RecordingItem : public MainThreadWorkItem
{
public:
    RecordingItem(std::vector<int>& log, int& live, int number) : m_Log(log), m_Live(live), m_Number(number) { ++m_Live; }
    ~RecordingItem() override { --m_Live; }
    void Perform() override { m_Log.push_back(m_Number); }

protected:
    std::vector<int>& m_Log;
    int& m_Live;
    int m_Number;
};

// Queues a follow-up item when it runs.
class ChainingItem : public RecordingItem
{
public:
    ChainingItem(MainThreadWorkQueue& queue, std::vector<int>& log, int& live, int number)
        : RecordingItem(log, live, number), m_Queue(queue)
    {
    }
    void Perform() override
    {
        RecordingItem::Perform();
        m_Queue.Enqueue(KV_NEW(RecordingItem, kMemMessageLoop, m_Log, m_Live, m_Number + 1));
    }

private:
    MainThreadWorkQueue& m_Queue;
};

class MainThreadWorkQueueTest : public ::testing::Test
{
protected:
    void Enqueue(int number) { EXPECT_TRUE(queue.Enqueue(KV_NEW(RecordingItem, kMemMessageLoop, log, live, number))); }

    MainThreadWorkQueue queue;
    std::vector<int> log;
    int live = 0;
};
} // namespace

TEST_F(MainThreadWorkQueueTest, DrainRunsItemsInOrderAndDestroysThem)
{
    EXPECT_TRUE(queue.IsEmpty());
    // More items than nodes made in advance: the pool grows.
    for (int i = 0; i < MainThreadWorkQueue::kNodesMadeInAdvance + 3; ++i)
        Enqueue(i);
    EXPECT_FALSE(queue.IsEmpty());
    EXPECT_TRUE(log.empty());
    queue.Drain();
    std::vector<int> expected;
    for (int i = 0; i < MainThreadWorkQueue::kNodesMadeInAdvance + 3; ++i)
        expected.push_back(i);
    EXPECT_EQ(expected, log);
    EXPECT_EQ(0, live);
    EXPECT_TRUE(queue.IsEmpty());
    queue.Drain();
    EXPECT_EQ(expected.size(), log.size());
}

TEST_F(MainThreadWorkQueueTest, ItemsQueuedWhileDrainingRunInTheSameDrain)
{
    Enqueue(1);
    EXPECT_TRUE(queue.Enqueue(KV_NEW(ChainingItem, kMemMessageLoop, queue, log, live, 10)));
    Enqueue(2);
    queue.Drain();
    EXPECT_EQ((std::vector<int>{1, 10, 2, 11}), log);
    EXPECT_EQ(0, live);
}

TEST_F(MainThreadWorkQueueTest, QueueDestroyedWithPendingItemsDestroysThemUnrun)
{
    {
        MainThreadWorkQueue doomed;
        for (int i = 0; i < 3; ++i)
            doomed.Enqueue(KV_NEW(RecordingItem, kMemMessageLoop, log, live, i));
        EXPECT_EQ(3, live);
    }
    EXPECT_EQ(0, live);
    EXPECT_TRUE(log.empty());
}

TEST(MainThreadWorkQueueGlobalTest, ProcessQueueIsOneObjectThatDrains)
{
    MainThreadWorkQueue& queue = GetMainThreadWorkQueue();
    EXPECT_EQ(&queue, &GetMainThreadWorkQueue());
    std::vector<int> log;
    int live = 0;
    queue.Enqueue(KV_NEW(RecordingItem, kMemMessageLoop, log, live, 5));
    queue.Drain();
    EXPECT_EQ(std::vector<int>{5}, log);
    EXPECT_EQ(0, live);
}

TEST(AtomicNodePoolTest, HandsOutPooledNodesFirstThenMakesNewOnes)
{
    AtomicNodePool pool(2, kMemThread);
    EXPECT_EQ(kMemThread, pool.GetLabel());
    std::set<AtomicNode*> taken;
    for (int i = 0; i < 3; ++i)
    {
        AtomicNode* node = pool.Take();
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(node) % 16);
        taken.insert(node);
    }
    EXPECT_EQ(3u, taken.size());
    for (AtomicNode* node : taken)
        pool.GiveBack(node);
    // Given back, they are handed out again before any new node is made.
    std::set<AtomicNode*> again;
    for (int i = 0; i < 3; ++i)
        again.insert(pool.Take());
    EXPECT_EQ(taken, again);
    for (AtomicNode* node : again)
        pool.GiveBack(node);
}
