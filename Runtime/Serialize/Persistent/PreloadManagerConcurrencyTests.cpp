/*
 * Drives a PreloadManager with operations that record what happens to them, once with its loading
 * thread and once with thread creation refused. Operations are performed on the loading thread, or
 * on the main thread without it, and are integrated by the thread that calls the manager. The
 * recordings meet in one OperationLog, which the tests compare with the expected order, thread
 * names and budgets. Later tests run real LoadOperations against a written file, and the last one
 * passes numbers through an IntegrationQueue between two threads.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Serialize/Persistent/IntegrationQueue.h"
#include "Runtime/Serialize/Persistent/LoadOperation.h"
#include "Runtime/Serialize/Persistent/PersistentTestSupport.h"
#include "Runtime/Serialize/Persistent/PreloadManager.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/LogCapture.h"
#include "Testing/ThreadCreationRefused.h"

namespace
{
// Stands in for the manager's sleep and ignores the duration, so waiting costs no fixed time but
// still lets the loading thread run.
void Yield(double)
{
    std::this_thread::yield();
}

std::string CurrentThreadName()
{
    // Linux requires room for at least 16 bytes here. The zeroed buffer gives an empty name if the
    // call fails.
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

// What the operations of one test did, in order.
struct OperationLog
{
    // Guards the two vectors written while performing, which may happen on the loading thread. The
    // integrated list is written without it, by the thread that drives the manager.
    std::mutex mutex;
    std::vector<int32_t> performed;
    std::vector<std::string> performingThreads;
    std::vector<int32_t> integrated;
};

// Reference counted with a protected destructor, so it must be created with new and let go through
// Release. The public fields steer it and are set before the update that first lets the manager
// perform it.
class RecordingOperation : public PreloadManagerOperation
{
public:
    RecordingOperation(OperationLog& log, int32_t name, int32_t priority = 0) : m_Log(log), m_Name(name)
    {
        SetPriority(priority);
    }

    void Perform() override
    {
        // One lock covers both additions, so entry i of the thread names belongs to entry i of the
        // performed list.
        std::lock_guard<std::mutex> lock(m_Log.mutex);
        m_Log.performed.push_back(m_Name);
        m_Log.performingThreads.push_back(CurrentThreadName());
    }
    // False makes the manager ask again in a later step. True is not yet the end: with activation
    // held back the operation is asked again each frame, and each of those calls adds a budget.
    bool IntegrateTimeSliced(int32_t budgetMilliseconds) override
    {
        if (!ready)
            return false;
        budgets.push_back(budgetMilliseconds);
        if (clock)
            clock->Advance(0.001);
        return true;
    }
    void IntegrateMainThread() override
    {
        m_Log.integrated.push_back(m_Name);
        // Read during integration because the manager may raise its priority only for the duration
        // of a frame.
        if (manager)
            priorityAtIntegration = manager->GetThreadPriority();
    }
    bool GetAllowSceneActivation() const override { return allowActivation; }
    void SetAllowSceneActivation(bool allow) override { allowActivation = allow; }
    bool MustCompleteNextFrame() const override { return mustCompleteNextFrame; }
    // The field is the inverse of the answer: when it is set, the next queued operation is not
    // performed until this one has been integrated.
    bool CanThreadContinue() const override { return !takerWaitsForIntegration; }

    // While false the operation is never integrated and records nothing.
    bool ready = true;
    std::vector<int32_t> budgets;
    FakeClock* clock = nullptr;
    PreloadManager* manager = nullptr;
    int32_t priorityAtIntegration = -1;
    bool allowActivation = true;
    bool mustCompleteNextFrame = false;
    bool takerWaitsForIntegration = false;
    // Points to a flag outside the operation, since the operation itself cannot be read after its
    // deletion.
    bool* destroyed = nullptr;

protected:
    ~RecordingOperation() override
    {
        if (destroyed)
            *destroyed = true;
    }

private:
    OperationLog& m_Log;
    int32_t m_Name;
};

class PreloadManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Manager.SetSleepFunction(&Yield); }
    void TearDown() override
    {
        // Stop must come before the releases and before the members go: it can still integrate
        // operations, which write to m_Log, and m_Log is destroyed before m_Manager.
        m_Manager.Stop();
        for (RecordingOperation* operation : m_Operations)
            operation->Release();
    }

    // The reference from new stays with the fixture and the manager holds its own, so tests can
    // still read an operation after the manager has let it go.
    RecordingOperation& Queue(int32_t name, int32_t priority = 0)
    {
        RecordingOperation* operation = new RecordingOperation(m_Log, name, priority);
        m_Operations.push_back(operation);
        m_Manager.AddToQueue(*operation);
        return *operation;
    }
    // Starts the thread and waits until it has performed every queued operation; nothing is
    // integrated meanwhile.
    void PerformAll()
    {
        // Cleared before the step below, which could otherwise integrate an operation that the
        // thread finishes quickly.
        for (RecordingOperation* operation : m_Operations)
            operation->ready = false;
        m_Manager.UpdatePreloadingSingleStep(0, 0);
        for (RecordingOperation* operation : m_Operations)
        {
            // There is no time-out, so this needs the real thread. With the thread refused, a step
            // performs at most one operation and a second one would stay waiting forever.
            while (operation->GetStatus() == kPreloadOperationWaiting)
                std::this_thread::yield();
            operation->ready = true;
        }
    }

    PreloadManager m_Manager;
    OperationLog m_Log;
    std::vector<RecordingOperation*> m_Operations;
};
} // namespace

// Queued as 1, 2, 3 with priorities 0, 5, 5, they run as 2, 3, 1: higher priority first, equal
// priorities in queue order. The result is fixed because the thread starts only after all three
// are queued.
TEST_F(PreloadManagerTest, HigherPriorityRunsFirstOnTheLoadingThread)
{
    Queue(1, 0);
    Queue(2, 5);
    Queue(3, 5);
    PerformAll();

    EXPECT_EQ(m_Log.performed, (std::vector<int32_t>{2, 3, 1}));
    EXPECT_EQ(m_Log.performingThreads, std::vector<std::string>(3, "KolviPreload"));
    m_Manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(m_Log.integrated, (std::vector<int32_t>{2, 3, 1}));
    for (RecordingOperation* operation : m_Operations)
        EXPECT_TRUE(operation->IsDone());
    EXPECT_FALSE(m_Manager.IsLoadingOrQueued());
}

// The message carries the error number, not its name; on Linux EAGAIN is 11, so the text ends in
// ": 11".
const std::string kPreloadThreadRefused = "Error creating thread 'KolviPreload': " + std::to_string(EAGAIN);

TEST_F(PreloadManagerTest, WithoutItsThreadTheMainThreadPerformsOneOperationAStepInPriorityOrder)
{
    LogCapture log;
    const std::string mainThread = CurrentThreadName();
    // Has to exist before the first update, which is when the manager asks for its thread.
    ThreadCreationRefused refused;
    Queue(1, 0);
    Queue(2, 5);
    Queue(3, 5);

    // Even with an unlimited budget one step performs and integrates a single operation, here 2,
    // and leaves 3 and 1 queued.
    EXPECT_TRUE(m_Manager.UpdatePreloadingSingleStep(0, PreloadManager::kUnlimitedBudget));
    EXPECT_EQ(m_Log.performed, std::vector<int32_t>{2});
    EXPECT_EQ(m_Log.integrated, std::vector<int32_t>{2});
    EXPECT_TRUE(m_Manager.IsLoadingOrQueued());

    m_Manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(m_Log.performed, (std::vector<int32_t>{2, 3, 1}));
    EXPECT_EQ(m_Log.performingThreads, std::vector<std::string>(3, mainThread));
    EXPECT_EQ(m_Log.integrated, (std::vector<int32_t>{2, 3, 1}));
    for (RecordingOperation* operation : m_Operations)
        EXPECT_TRUE(operation->IsDone());
    EXPECT_FALSE(m_Manager.IsLoadingOrQueued());

    // A later load neither asks for the thread again nor logs again.
    Queue(4);
    m_Manager.UpdatePreloading();
    EXPECT_TRUE(m_Operations.back()->IsDone());
    EXPECT_EQ(log.CountMessage(kPreloadThreadRefused), 1u);
    // Together with the count above this shows that the refusal is the only message of the whole
    // test.
    EXPECT_EQ(log.GetMessages().size(), 1u);
}

TEST_F(PreloadManagerTest, WithoutItsThreadAnOperationThatHoldsTheTakerIsIntegratedBeforeTheNextIsPerformed)
{
    LogCapture log;
    ThreadCreationRefused refused;
    RecordingOperation& holding = Queue(1);
    holding.takerWaitsForIntegration = true;
    holding.allowActivation = false;
    Queue(2);

    // The first frame performs 1, which can then not be integrated. As it also holds the taker, 2
    // stays unperformed however many frames pass.
    for (int frame = 0; frame < 3; ++frame)
        m_Manager.UpdatePreloading();
    EXPECT_EQ(m_Log.performed, std::vector<int32_t>{1});
    EXPECT_TRUE(m_Log.integrated.empty());

    holding.allowActivation = true;
    // Two frames are enough to integrate 1 and then perform and integrate 2.
    m_Manager.UpdatePreloading();
    m_Manager.UpdatePreloading();
    EXPECT_EQ(m_Log.performed, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(m_Log.integrated, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(log.CountMessage(kPreloadThreadRefused), 1u);
}

TEST_F(PreloadManagerTest, WithoutItsThreadStopReleasesWhatWasNeverPerformed)
{
    LogCapture log;
    ThreadCreationRefused refused;
    Queue(1);
    Queue(2);
    m_Manager.UpdatePreloadingSingleStep(0, PreloadManager::kUnlimitedBudget);

    // Operation 1 was finished by the step above. Stop drops 2 without performing it, so 2 never
    // becomes done, yet it can still be read through the fixture's reference.
    m_Manager.Stop();
    EXPECT_EQ(m_Log.performed, std::vector<int32_t>{1});
    EXPECT_TRUE(m_Operations[0]->IsDone());
    EXPECT_FALSE(m_Operations[1]->IsDone());
    EXPECT_FALSE(m_Manager.IsLoadingOrQueued());
}

// The callback is a plain function without a data argument, so it finds its log here. Set this
// before registering the callback.
OperationLog* g_StepLog = nullptr;
// A loading-thread step is logged as performing "operation" -1.
void LogLoadingThreadStep()
{
    // Writes to the same vectors under the same mutex as Perform, which makes the order between
    // steps and operations visible.
    std::lock_guard<std::mutex> lock(g_StepLog->mutex);
    g_StepLog->performed.push_back(-1);
    g_StepLog->performingThreads.push_back(CurrentThreadName());
}

TEST_F(PreloadManagerTest, TheLoadingThreadRunsItsStepListAtEachWakeUpBeforeTheOperation)
{
    g_StepLog = &m_Log;
    // Registered before PerformAll starts the thread, so the first wake-up is logged too.
    GlobalCallbacks::Get().loadingThreadStep.Register(&LogLoadingThreadStep);
    Queue(1);
    Queue(2);
    PerformAll();
    m_Manager.WaitForAllAsyncOperationsToComplete();
    // The callback list is global; left registered, the function would write into this test's log
    // from later tests.
    GlobalCallbacks::Get().loadingThreadStep.Unregister(&LogLoadingThreadStep);
    // Each wake-up runs the step list once and then performs one operation, hence -1 before both 1
    // and 2.
    EXPECT_EQ(m_Log.performed, (std::vector<int32_t>{-1, 1, -1, 2}));
    EXPECT_EQ(m_Log.performingThreads, std::vector<std::string>(4, "KolviPreload"));
}

struct BudgetCase
{
    int32_t threadPriority;
    int32_t budgetMilliseconds;
};

// Runs the same frame once per pair of thread priority and expected budget.
class PreloadManagerBudget : public PreloadManagerTest, public ::testing::WithParamInterface<BudgetCase>
{
protected:
    // Outlives the test body: the manager's stop in TearDown integrates the operations left.
    FakeClock m_Clock;
};

TEST_P(PreloadManagerBudget, OneFrameIntegratesWithinThePriorityBudget)
{
    // The budget is measured on m_Clock, which the operations advance themselves, so the counts do
    // not depend on the machine's speed.
    FakeMachineClock machineClock(m_Clock);
    m_Manager.SetThreadPriority(GetParam().threadPriority);
    // Each integration takes one millisecond of the fake clock.
    for (int32_t i = 0; i < 60; ++i)
        Queue(i).clock = &m_Clock;
    // All 60 are performed beforehand, and 60 exceeds the largest budget of 50, so the frame ends
    // because of the budget and not for lack of operations.
    PerformAll();

    m_Manager.UpdatePreloading();

    // With priority 0 the budget is 2 ms: the first operation is offered 2, the second 1, and then
    // the frame stops with two integrated.
    EXPECT_EQ(int32_t(m_Log.integrated.size()), GetParam().budgetMilliseconds);
    EXPECT_EQ(m_Operations[0]->budgets, std::vector<int32_t>{GetParam().budgetMilliseconds});
    EXPECT_EQ(m_Operations[1]->budgets, std::vector<int32_t>{GetParam().budgetMilliseconds - 1});
}

// The budget does not simply grow with the priority: 3 and 7 both give the same 4 ms as 1.
INSTANTIATE_TEST_SUITE_P(Priorities, PreloadManagerBudget,
                         ::testing::Values(BudgetCase{0, 2}, BudgetCase{1, 4}, BudgetCase{2, 10}, BudgetCase{3, 4},
                                           BudgetCase{4, 50}, BudgetCase{7, 4}));

TEST_F(PreloadManagerTest, HeldBackActivationBlocksTheOperationsAfterItUntilAllAreWaitedFor)
{
    RecordingOperation& held = Queue(1);
    held.allowActivation = false;
    RecordingOperation& later = Queue(2);
    PerformAll();

    for (int frame = 0; frame < 3; ++frame)
        m_Manager.UpdatePreloading();

    // Each frame offers the held operation a time slice but stops short of its main-thread
    // integration. The later one, though already performed, is not even asked.
    EXPECT_EQ(held.budgets.size(), 3u);
    EXPECT_TRUE(later.budgets.empty());
    EXPECT_FALSE(held.IsDone());
    EXPECT_FALSE(later.IsDone());
    EXPECT_TRUE(m_Log.integrated.empty());

    // Activation is still disallowed here; waiting for everything overrides that and keeps the
    // order 1, 2.
    m_Manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(m_Log.integrated, (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(later.IsDone());
}

TEST_F(PreloadManagerTest, AnOperationThatMustCompleteMakesTheFrameWaitAtHighestPriority)
{
    RecordingOperation& urgent = Queue(1);
    urgent.mustCompleteNextFrame = true;
    urgent.manager = &m_Manager;
    // Precondition of the test: the normal priority must differ from the highest, or the raise
    // during integration would not show.
    ASSERT_EQ(m_Manager.GetThreadPriority(), kBelowNormalPriority);

    // Nothing has been performed yet, so this one frame has to wait for the operation to be
    // performed and then integrate it.
    m_Manager.UpdatePreloading();

    EXPECT_TRUE(urgent.IsDone());
    EXPECT_EQ(urgent.priorityAtIntegration, kHighestPriority);
    EXPECT_EQ(m_Manager.GetThreadPriority(), kBelowNormalPriority);
}

TEST_F(PreloadManagerTest, StopReleasesQueuedOperationsWithoutPerformingThem)
{
    struct Coroutine
    {
        bool resumed = false;
        bool cleanedUp = false;
    } coroutine;
    bool destroyed = false;
    RecordingOperation& queued = Queue(1);
    queued.destroyed = &destroyed;
    // The lambdas capture nothing and reach the local flags through the data pointer, so the
    // manager must be finished with the callback before the test returns.
    queued.SetCoroutineCallback([](Object*, void* data) { static_cast<Coroutine*>(data)->resumed = true; }, nullptr,
                                &coroutine, [](void* data) { static_cast<Coroutine*>(data)->cleanedUp = true; });

    m_Manager.Stop();

    EXPECT_TRUE(m_Log.performed.empty());
    // A coroutine waiting on a dropped operation is cleaned up but not resumed.
    EXPECT_TRUE(coroutine.cleanedUp);
    EXPECT_FALSE(coroutine.resumed);
    EXPECT_FALSE(m_Manager.IsLoadingOrQueued());
    // Only the creator's reference is left.
    EXPECT_FALSE(destroyed);
    // Takes the operation out of TearDown's reach, because the Release below gives up the last
    // reference and a second one would touch freed memory.
    m_Operations.clear();
    queued.Release();
    EXPECT_TRUE(destroyed);
}

class LoadOperationTest : public PersistentManagerTest
{
protected:
    void SetUp() override
    {
        PersistentManagerTest::SetUp();
        m_Manager.SetSleepFunction(&Yield);
    }
    void TearDown() override
    {
        // The loading thread works through the persistent manager of the base fixture, so it is
        // stopped before that fixture is torn down.
        m_Manager.Stop();
        PersistentManagerTest::TearDown();
    }

    PreloadManager m_Manager;
};

// Only objects 1 and 2 are requested, yet 3 must become live as well; the record of 1 names it in
// its last field.
TEST_F(LoadOperationTest, ObjectsLoadOnTheThreadAndBecomeLiveOnTheMainThread)
{
    const std::string path = WriteTestFile("sharedassets0.assets", {{1, 10, 0, 0, 0, 3}, {2, 20}, {3, 30}});
    std::vector<int32_t> ids = {Manager().GetInstanceIDFromPathAndFileID(path, 1),
                                Manager().GetInstanceIDFromPathAndFileID(path, 2)};
    LoadOperation* operation = new LoadOperation(ids);
    m_Manager.AddToQueue(*operation);

    while (!operation->IsDone())
        m_Manager.UpdatePreloading();

    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    for (int64_t local : {1, 2, 3})
    {
        PersistentTestObject* object = Live(Manager().GetInstanceIDFromPathAndFileID(path, local));
        ASSERT_NE(object, nullptr) << local;
        EXPECT_EQ(object->m_Value, 10 * local);
        EXPECT_EQ(object->lastAwakeMode, kDidLoadFromDiskAwakeFromLoad);
    }
    // Once live, an object is no longer found among those awaiting integration.
    EXPECT_EQ(Manager().FindIntegrationObject(Manager().GetInstanceIDFromPathAndFileID(path, 3)), nullptr);
    operation->Release();
}

TEST_F(LoadOperationTest, WithoutTheLoadingThreadObjectsLoadOnTheMainThreadAndBecomeLive)
{
    const std::string path = WriteTestFile("sharedassets0.assets", {{1, 10}, {2, 20}});
    LogCapture log;
    ThreadCreationRefused refused;
    LoadOperation* operation = new LoadOperation({Manager().GetInstanceIDFromPathAndFileID(path, 1),
                                                  Manager().GetInstanceIDFromPathAndFileID(path, 2)});
    m_Manager.AddToQueue(*operation);

    // The frame limit turns an operation that never finishes into a failed check instead of a
    // hanging test.
    for (int frame = 0; frame < 100 && !operation->IsDone(); ++frame)
        m_Manager.UpdatePreloading();

    EXPECT_TRUE(operation->IsDone());
    for (int64_t local : {1, 2})
    {
        PersistentTestObject* object = Live(Manager().GetInstanceIDFromPathAndFileID(path, local));
        ASSERT_NE(object, nullptr) << local;
        EXPECT_EQ(object->m_Value, 10 * local);
    }
    EXPECT_EQ(log.CountMessage(kPreloadThreadRefused), 1u);
    operation->Release();
}

// One thread pushes 0 to 19999 while this one pops, so each popped value must equal the number of
// values popped before it.
TEST(IntegrationQueueConcurrency, TheConsumerSeesEveryElementInOrder)
{
    constexpr int32_t kCount = 20000;
    IntegrationQueue<int32_t> queue(16);
    std::thread producer([&] {
        for (int32_t i = 0; i < kCount; ++i)
            queue.Push(i);
    });
    int32_t expected = 0;
    int32_t mismatches = 0;
    while (expected < kCount)
    {
        // Never pushed, so a Pop that reports success without writing a value counts as a
        // mismatch.
        int32_t value = -1;
        if (!queue.Pop(value))
        {
            std::this_thread::yield();
            continue;
        }
        // Adds 1 for a wrong value. Counting avoids a fatal assertion inside the loop, which would
        // return with the producer unjoined and so terminate the process.
        mismatches += value != expected;
        ++expected;
    }
    producer.join();
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(queue.IsEmpty());
}
