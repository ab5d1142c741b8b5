#include "Runtime/Files/Bundles/BackgroundWorkers.h"

#include <utility>

#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"

bool BackgroundWorkers::Start()
{
    MutexLock hold(m_QueueLock);
    if (m_JobQueue)
        return false;
    m_JobQueue = KV_NEW(JobQueue, kMemJobScheduler, uint32_t(GetProcessorCount()), kBackgroundWorkersQueueName,
                        kBackgroundWorkerThreadName);
    if (!m_JobQueue)
        return false;
    m_JobQueue->SetWorkerPriority(kLowPriority);
    m_Started.store(true);
    return true;
}

void BackgroundWorkers::Stop()
{
    JobQueue* queue;
    {
        MutexLock hold(m_QueueLock);
        queue = std::exchange(m_JobQueue, nullptr);
        m_Started.store(false);
    }
    // Outside the lock: a job that schedules more while the workers wind down sees the pool
    // stopped instead of waiting for the lock.
    if (!queue)
        return;
    queue->Shutdown();
    KV_DELETE(queue, kMemJobScheduler);
}

uint32_t BackgroundWorkers::GetWorkerCount()
{
    MutexLock hold(m_QueueLock);
    return m_JobQueue ? m_JobQueue->GetWorkerCount() : 0;
}

void BackgroundWorkers::ScheduleJob(JobFunction function, void* userData)
{
    MutexLock hold(m_QueueLock);
    if (!m_JobQueue)
        return;
    // Nobody waits for these jobs, so each gets a fence of its own that is dropped at once.
    JobFence fence;
    m_JobQueue->ScheduleJob(fence, function, userData);
}

void BackgroundWorkers::AddMainThreadCallback(MainThreadCallback callback, void* userData)
{
    MutexLock hold(m_Lock);
    m_MainThreadCallbacks.push_back(PendingCallback{callback, userData});
}

void BackgroundWorkers::ExecuteMainThreadCallbacks()
{
    if (!m_Started.load())
        return;
    dynamic_array<PendingCallback> due(kMemDynamicArray);
    {
        MutexLock hold(m_Lock);
        if (m_MainThreadCallbacks.empty())
            return;
        due.swap(m_MainThreadCallbacks);
    }
    for (const PendingCallback& pending : due)
        pending.callback(pending.userData);
}

namespace
{
constinit RuntimeStatic<BackgroundWorkers> g_BackgroundWorkers(kMemJobScheduler, 16);
[[maybe_unused]] const bool g_BackgroundWorkersListed =
    (g_BackgroundWorkers.Initialize("Files", "BackgroundWorkers", kRuntimeStaticConstructOnFirstAccess, 0), true);

// Bundle loads may make the first call from several threads at once.
Mutex& CreationMutex()
{
    static Mutex creation;
    return creation;
}
} // namespace

BackgroundWorkers& GetBackgroundWorkers()
{
    MutexLock hold(CreationMutex());
    if (!g_BackgroundWorkers.Exists())
        g_BackgroundWorkers.Get()->Start();
    return *g_BackgroundWorkers.Get();
}

void ExecuteBackgroundWorkerCallbacks()
{
    BackgroundWorkers* workers;
    {
        MutexLock hold(CreationMutex());
        workers = g_BackgroundWorkers.GetIfExists();
    }
    if (workers)
        workers->ExecuteMainThreadCallbacks();
}
