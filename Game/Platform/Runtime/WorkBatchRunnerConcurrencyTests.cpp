// Work batches in the running engine: items on pool threads with a bounded number at once, the
// callbacks on the main thread from the runner's poll routine, and the coroutine mode.
#include "Game/Platform/Runtime/WorkBatchRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Game/Platform/TestSupport/PlatformEngineTest.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Behaviours/TimeClocks.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Testing/FrameDriver.h"

namespace GamePlatform {
namespace {

// The fixture registers this as the script-side time getter, so code that asks the engine for the
// time gets the value of the engine's clock object.
float BatchEngineTime()
{
    return static_cast<float>(GetTimeClocks().GetCurTime());
}

// What the items of one test share: how many run at once (and the most seen), and a gate they
// wait at until the test opens it.
struct BatchProbe
{
    // Guards every counter below and each item's abort flag; items, test and aborting thread all
    // take it.
    std::mutex lock;
    std::condition_variable changed;
    int running = 0;
    int peak = 0;
    int started = 0;
    // A running total, never lowered. An item leaves once the total exceeds its ticket: after
    // Release(1) twice, tickets 0 and 1 may go and ticket 2 still waits.
    int released = 0; // how many items may leave
    int aborts = 0;

    // Waits until `condition` holds, for at most 10 s.
    template <class C>
    bool WaitFor(C condition)
    {
        // The condition runs with the lock held, so it may read the counters directly but must not
        // lock again. On a timeout the result is what the condition says at that moment.
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(10), condition);
    }
    void Release(int count)
    {
        std::lock_guard guard(lock);
        released += count;
        changed.notify_all();
    }
};

// A work item that reports its start, waits at the probe's gate and then reports its end, so a
// test can hold a batch at an exact state. It keeps only a reference to the probe, which must
// outlive every item's run.
class ProbeItem : public IWorkItem
{
public:
    ProbeItem(BatchProbe& probe, bool fails = false) : m_Probe(probe), m_Fails(fails) {}

    void Execute() override
    {
        std::unique_lock guard(m_Probe.lock);
        // Tickets follow the order in which the threads get here, which with several seats need
        // not be the slot order.
        const int ticket = m_Probe.started++;
        m_Probe.peak = std::max(m_Probe.peak, ++m_Probe.running);
        m_Probe.changed.notify_all();
        // Waiting gives up the lock, so other items can start and Abort can get in. Because the
        // total is tested first, an item whose release came before its start passes without
        // sleeping.
        m_Probe.changed.wait(guard, [&] { return m_Probe.released > ticket || m_Aborted; });
        --m_Probe.running;
        executedOn = std::this_thread::get_id();
        m_Probe.changed.notify_all();
        // Thrown only after the counters are updated, so a failing item still looks finished to
        // the probe; unwinding frees the lock.
        if (m_Fails)
            throw std::runtime_error("the probe failed");
    }
    // Lets the item leave without a release. The flag changes under the lock, so an item about to
    // sleep can't miss it.
    void Abort() override
    {
        std::lock_guard guard(m_Probe.lock);
        m_Aborted = true;
        ++m_Probe.aborts;
        m_Probe.changed.notify_all();
    }

    std::thread::id executedOn;

private:
    BatchProbe& m_Probe;
    bool m_Fails;
    bool m_Aborted = false;
};

class WorkBatchRunnerTest : public PlatformEngineTest
{
protected:
    WorkBatchRunnerTest()
    {
        sr::RegisterInternalCall("KolviEngine.Time::get_time", &BatchEngineTime);
        const sr::Ref<KolviEngine::GameObject> host = KolviEngine::GameObject::Create(Text("Batches"));
        m_Runner = host->AddComponent<WorkBatchRunner>();
    }
    // A test that ended early may leave items at the gate. The abort asks them to leave while
    // m_Probe, which they refer to, still exists.
    ~WorkBatchRunnerTest() override
    {
        SetProcessorCountOverride(0);
        if (m_Runner)
            m_Runner->Abort();
        GetDelayedCallManager().ClearQueue();
    }

    static sr::String* Text(const char* text) { return sr::Autorelease(sr::String::FromUtf8(text)); }

    WorkItems MakeItems(int count)
    {
        WorkItems items;
        for (int i = 0; i < count; ++i)
            items.push_back(std::make_shared<ProbeItem>(m_Probe));
        return items;
    }

    // Runs frames (and the shared dispatcher) until `condition` holds, for at most 10 s.
    template <class C>
    bool RunFramesUntil(C condition)
    {
        // The limit is in real time because the pool threads work in real time, while engine time
        // moves 20 ms with each frame.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            m_Frames.RunFrame(0.02);
            MainThreadDispatcher::Shared().Pump();
            // Gives the pool threads a turn between frames, which otherwise follow each other
            // without a pause.
            std::this_thread::yield();
        }
        return true;
    }

    // The callbacks write plain members without a lock. That holds only as long as they run on the
    // test's own thread, which is why the thread ids are recorded and checked.
    void StartRecorded(WorkItems items, int32_t maximumRunning, bool catchExceptions = true)
    {
        m_Runner->StartBatch(
            std::move(items),
            [this](const WorkItems& all) {
                m_Completed = all;
                m_CompletionThread = std::this_thread::get_id();
                ++m_Completions;
            },
            [this](const WorkItemPtr& item) {
                m_Delivered.push_back(item);
                m_ItemThreads.push_back(std::this_thread::get_id());
            },
            maximumRunning, catchExceptions);
    }

    FrameDriver m_Frames;
    BatchProbe m_Probe;
    sr::Ref<WorkBatchRunner> m_Runner;
    WorkItems m_Completed;
    WorkItems m_Delivered;
    std::vector<std::thread::id> m_ItemThreads;
    std::thread::id m_CompletionThread;
    int m_Completions = 0;
};

// Four processors less one give three seats, so three of the seven items start and the other four
// wait for a seat.
TEST_F(WorkBatchRunnerTest, MaximumZeroRunsOneLessThanTheProcessorsAtOnceAndCallsBackOnTheMainThread)
{
    SetProcessorCountOverride(4);
    const WorkItems items = MakeItems(7);
    StartRecorded(items, 0);
    ASSERT_TRUE(m_Probe.WaitFor([&] { return m_Probe.running == 3; }));
    EXPECT_TRUE(m_Runner->get_IsBusy());
    // One at a time, so each finished item lets exactly one more start.
    for (int i = 1; i <= 7; ++i)
    {
        m_Probe.Release(1);
        // After i releases, i items have left and up to i more have started. For i = 1 that is 4
        // started and 3 running; from i = 4 on all 7 have started, so i = 5 leaves 2 running and i
        // = 7 none.
        const int started = std::min(7, 3 + i);
        ASSERT_TRUE(m_Probe.WaitFor([&] { return m_Probe.started == started && m_Probe.running == started - i; }))
            << "after " << i << " finished items";
    }
    ASSERT_TRUE(RunFramesUntil([&] { return m_Completions == 1; }));
    EXPECT_EQ(m_Probe.peak, 3);
    // Compares pointers, so these must be the very same item objects in the order they were
    // passed.
    EXPECT_EQ(m_Completed, items) << "the completion gets every item, in order";
    EXPECT_EQ(m_CompletionThread, std::this_thread::get_id());
    for (const WorkItemPtr& item : items)
        EXPECT_NE(static_cast<ProbeItem&>(*item).executedOn, std::this_thread::get_id());
    EXPECT_FALSE(m_Runner->get_IsBusy());
    EXPECT_EQ(m_Runner->GetProgress(), 1.0f);
}

TEST_F(WorkBatchRunnerTest, AMaximumAboveTheItemCountStartsEveryItem)
{
    StartRecorded(MakeItems(4), 10);
    ASSERT_TRUE(m_Probe.WaitFor([&] { return m_Probe.running == 4; }));
    // All four items wait at the gate, so 0 of 4 are done.
    EXPECT_EQ(m_Runner->GetProgress(), 0.0f);
    m_Probe.Release(4);
    ASSERT_TRUE(RunFramesUntil([&] { return m_Completions == 1; }));
    EXPECT_EQ(m_Probe.peak, 4);
    // Only an upper bound: items already finished when the poll sees the whole batch done go to
    // the completion alone.
    EXPECT_LE(m_Delivered.size(), 4u);
    EXPECT_EQ(m_Completed.size(), 4u);
}

TEST_F(WorkBatchRunnerTest, AnItemFinishedBeforeThePollOnlyReachesTheCompletion)
{
    StartRecorded(MakeItems(1), 1);
    m_Probe.Release(1);
    // No frame is run until the item has passed the gate, so the poll has no frame in which to see
    // it finish ahead of the batch.
    ASSERT_TRUE(m_Probe.WaitFor([&] { return m_Probe.started == 1 && m_Probe.running == 0; }));
    ASSERT_TRUE(RunFramesUntil([&] { return m_Completions == 1; }));
    EXPECT_TRUE(m_Delivered.empty());
    EXPECT_EQ(m_Completed.size(), 1u);
}

TEST_F(WorkBatchRunnerTest, ItemsFinishedBetweenPollsAreDeliveredOnceEach)
{
    StartRecorded(MakeItems(3), 1);
    ASSERT_TRUE(m_Probe.WaitFor([&] { return m_Probe.running == 1; }));
    m_Probe.Release(1);
    // With a single seat, a second start proves that the first item has given its seat back.
    ASSERT_TRUE(m_Probe.WaitFor([&] { return m_Probe.started == 2; }));
    ASSERT_TRUE(RunFramesUntil([&] { return m_Delivered.size() == 1; }));
    m_Probe.Release(2);
    ASSERT_TRUE(RunFramesUntil([&] { return m_Completions == 1; }));
    // The first delivery was awaited above. Whether the other two are delivered one by one depends
    // on where the polls fall, hence a range instead of a fixed count.
    EXPECT_GE(m_Delivered.size(), 1u);
    EXPECT_LE(m_Delivered.size(), 3u);
    for (size_t i = 0; i < m_Delivered.size(); ++i)
        EXPECT_EQ(m_Delivered[i], m_Completed[i]) << "delivered in slot order";
    ASSERT_EQ(m_ItemThreads.size(), m_Delivered.size());
    for (const std::thread::id thread : m_ItemThreads)
        EXPECT_EQ(thread, std::this_thread::get_id()) << "each delivery runs on the main thread";
    for (const WorkItemPtr& item : m_Delivered)
        EXPECT_NE(static_cast<ProbeItem&>(*item).executedOn, std::this_thread::get_id())
            << "the item itself ran on a pool thread";
}

// With one seat, the null item must count as finished or the second item would never start. It
// takes no ticket, so the probe item gets ticket 0 and a single release is enough.
TEST_F(WorkBatchRunnerTest, ANullItemStillFinishesSoTheBatchCompletes)
{
    m_Probe.Release(1);
    StartRecorded({nullptr, std::make_shared<ProbeItem>(m_Probe)}, 1);
    ASSERT_TRUE(RunFramesUntil([&] { return m_Completions == 1; }));
    ASSERT_EQ(m_Completed.size(), 2u);
    EXPECT_EQ(m_Completed[0], nullptr);
    EXPECT_EQ(m_Probe.started, 1);
}

TEST_F(WorkBatchRunnerTest, ASecondStartWhileBusyAndAnEmptyBatchAreRefused)
{
    EXPECT_EQ(m_Runner->GetProgress(), 1.0f);
    m_Runner->StartBatch({}, nullptr, nullptr);
    EXPECT_EQ(Logged(WorkBatchRunner::kEmptyText), 1u);
    EXPECT_FALSE(m_Runner->get_IsBusy());

    StartRecorded(MakeItems(1), 1);
    // The first item is still held at the gate, so the runner is certainly busy here.
    StartRecorded(MakeItems(1), 1);
    EXPECT_EQ(Logged(WorkBatchRunner::kBusyText), 1u);
    m_Probe.Release(1);
    ASSERT_TRUE(RunFramesUntil([&] { return m_Completions == 1; }));
    // One start and one completion show that the refused batch was dropped, not kept for later.
    EXPECT_EQ(m_Probe.started, 1);
}

TEST_F(WorkBatchRunnerTest, AFailingItemIsLoggedOnTheMainThreadAndStillCountsAsDone)
{
    WorkItems items{std::make_shared<ProbeItem>(m_Probe, true), std::make_shared<ProbeItem>(m_Probe)};
    m_Probe.Release(2);
    StartRecorded(items, 2);
    ASSERT_TRUE(RunFramesUntil([&] { return m_Completions == 1; }));
    // The exception text arrives with the pool's suffix, and exactly once, although the item ran
    // on a pool thread.
    EXPECT_EQ(Logged(std::string("the probe failed") + WorkerThreadPool::kErrorSuffix), 1u);
    EXPECT_EQ(m_Completed.size(), 2u);
}

TEST_F(WorkBatchRunnerTest, AnAbortAsksRunningItemsToStopAndLeavesTheRunnerBusy)
{
    StartRecorded(MakeItems(5), 2);
    ASSERT_TRUE(m_Probe.WaitFor([&] { return m_Probe.running == 2; }));
    m_Runner->Abort();
    // Just the two items holding seats are asked to stop; the three that never started are not.
    EXPECT_EQ(m_Probe.aborts, 2);
    // Nothing was released in this test, so the items can leave only through their abort flag.
    ASSERT_TRUE(m_Probe.WaitFor([&] { return m_Probe.running == 0; }));
    // Twenty frames advance engine time by 0.4 s, far more than the poll interval, so a completion
    // that wrongly came would show up.
    for (int frame = 0; frame < 20; ++frame)
        m_Frames.RunFrame(0.02);
    EXPECT_EQ(m_Completions, 0) << "an aborted batch does not complete";
    EXPECT_EQ(m_Probe.started, 2);
    EXPECT_TRUE(m_Runner->get_IsBusy());
    StartRecorded(MakeItems(1), 1);
    EXPECT_EQ(Logged(WorkBatchRunner::kBusyText), 1u);
}

TEST_F(WorkBatchRunnerTest, CoroutineModeRunsTheItemsOnTheMainThreadAtTheEndOfAFrame)
{
    m_Runner->CoroutineMode = true;
    // The gate has to be open beforehand: the items run on this very thread, and one that waited
    // would block the only thread able to release it.
    m_Probe.Release(3);
    const WorkItems items = MakeItems(3);
    StartRecorded(items, 0);
    EXPECT_EQ(m_Probe.started, 0) << "nothing runs before the end of the frame";
    ASSERT_TRUE(RunFramesUntil([&] { return m_Completions == 1; }));
    // Here every item is delivered, in order, whereas in thread mode late ones may reach only the
    // completion.
    EXPECT_EQ(m_Delivered, items);
    for (const WorkItemPtr& item : items)
        EXPECT_EQ(static_cast<ProbeItem&>(*item).executedOn, std::this_thread::get_id());
    EXPECT_FALSE(m_Runner->get_IsBusy());
}

} // namespace
} // namespace GamePlatform
