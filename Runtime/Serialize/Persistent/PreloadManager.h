#pragma once
// The one loading queue: every long-running load runs its Perform on the thread "KolviPreload",
// one operation per wake-up, the highest priority first (the earliest queued among equals), and
// is integrated on the main thread in the order the thread took the operations, within a
// per-frame budget set by the thread's priority. An operation that holds back its scene's
// activation holds back every operation taken after it. When the system refuses the thread, the
// main thread performs the operations itself, one a step, in the same order.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Serialize/Persistent/AsyncOperation.h"

enum PreloadStepFlags : int32_t
{
    // The thread is not started, and operations are integrated even when their activation is held back.
    kPreloadStepShutdown = 1,
    // Waiting for everything: integrated even when activation is held back.
    kPreloadStepWaitForAll = 2,
};

class PreloadManager
{
public:
    static constexpr uint32_t kThreadStackSize = 131072;
    static constexpr uint64_t kThreadTempAllocatorSize = 262144;
    static constexpr int32_t kUnlimitedBudget = 2147483647;

    using SleepFunction = void (*)(double seconds);

    PreloadManager();
    // Stops the thread first.
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    void AddToQueue(PreloadManagerOperation& operation);
    // The per-frame step.
    void UpdatePreloading();
    // True when an operation was integrated.
    bool UpdatePreloadingSingleStep(int32_t flags, int32_t budgetMilliseconds);
    void WaitForAllAsyncOperationsToComplete();
    bool IsLoadingOrQueued();
    void SetThreadPriority(int32_t priority) { m_Thread.SetPriority(priority); }
    int32_t GetThreadPriority() const { return m_Thread.GetPriority(); }
    // Integrates what is in progress, ends the thread and releases what was never performed.
    void Stop();

    // The pause between the polls of the blocking waits; tests replace it so nothing sleeps.
    void SetSleepFunction(SleepFunction sleep) { m_Sleep = sleep; }

    // The main-thread budget of a frame for a loading-thread priority.
    static int32_t GetIntegrationBudget(int32_t threadPriority);

private:
    static void* ThreadEntry(void* manager);
    void Run();
    void StartThreadIfNeeded();
    PreloadManagerOperation* TakeNextOperation();
    // Performs and marks performed; false when the taker must wait for the integration.
    bool PerformOperation(PreloadManagerOperation& operation);
    // The loading thread's step done by the main thread when the thread could not start.
    void PerformNextOnCaller();

    Thread m_Thread;
    // Main thread only: set once the system refused the thread.
    bool m_ThreadRefused = false;
    Semaphore m_Wake;
    Semaphore m_IntegrationDone;
    Mutex m_QueueMutex;
    std::vector<PreloadManagerOperation*> m_Queued;
    std::vector<PreloadManagerOperation*> m_InProgress;
    SleepFunction m_Sleep;
};

// The process-wide queue, created on first use; DestroyPreloadManager at engine shutdown.
PreloadManager& GetPreloadManager();
void DestroyPreloadManager();
