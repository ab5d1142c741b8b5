/*
 * Runs queued functions on worker threads that are started on demand. AddOperation queues under
 * the lock and either starts a worker or wakes one; a worker loops in Work and takes operations
 * through RunFirstPending, which lets go of the lock while the operation runs. The same mutex
 * guards the pending list, the workers and the counts. A waiter sleeps until nothing is pending or
 * running.
 */
#include "Host/Http/OperationQueue.h"

#include <pthread.h>

#include <algorithm>
#include <system_error>

namespace http
{
OperationQueue::OperationQueue(std::string name, int maxConcurrentOperationCount)
    : m_Name(std::move(name)), m_MaxConcurrent(std::max(1, maxConcurrentOperationCount))
{
}

OperationQueue::~OperationQueue()
{
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        RunPendingWithoutWorkers(lock);
        m_AllFinished.wait(lock, [this] { return m_Pending.empty() && m_Running == 0; });
        // Set under the lock, so a worker about to sleep cannot miss it; Work leaves its loop only
        // once nothing is pending.
        m_Stopping = true;
    }
    m_WorkAvailable.notify_all();
    for (std::thread& worker : m_Workers)
        worker.join();
}

void OperationQueue::AddOperation(std::function<void()> operation)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Pending.push_back(std::move(operation));
        // With one idle worker and a limit of 2, a first operation wakes that worker (1 > 1 is
        // false); a second one added before it wakes starts another (2 > 1).
        if (int(m_Pending.size()) > m_Idle && int(m_Workers.size()) < m_MaxConcurrent && StartWorker())
            return;
    }
    m_WorkAvailable.notify_one();
}

bool OperationQueue::StartWorker()
{
    // A worker the system refuses (its address space spent) leaves the operation to the workers
    // there are, or with none to whoever waits for the queue; the next operation tries again.
    try
    {
        m_Workers.emplace_back([this] { Work(); });
    }
    catch (const std::system_error&)
    {
        return false;
    }
    // Counted as idle from its creation, so the next AddOperation does not start a second worker
    // for the same operation.
    ++m_Idle;
    return true;
}

void OperationQueue::RunPendingWithoutWorkers(std::unique_lock<std::mutex>& lock)
{
    if (!m_Workers.empty())
        return;
    while (!m_Pending.empty())
        RunFirstPending(lock);
}

void OperationQueue::RunFirstPending(std::unique_lock<std::mutex>& lock)
{
    std::function<void()> operation = std::move(m_Pending.front());
    m_Pending.pop_front();
    ++m_Running;
    lock.unlock();
    operation();
    // What the operation captured is destroyed outside the lock and before m_Running falls, so no
    // waiter returns while it still exists.
    operation = nullptr;
    lock.lock();
    --m_Running;
    if (m_Pending.empty() && m_Running == 0)
        m_AllFinished.notify_all();
}

void OperationQueue::WaitUntilAllOperationsAreFinished()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    RunPendingWithoutWorkers(lock);
    m_AllFinished.wait(lock, [this] { return m_Pending.empty() && m_Running == 0; });
}

int OperationQueue::GetRunningOperationCount()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Running;
}

void OperationQueue::Work()
{
    // The kernel keeps 15 characters of a thread's name.
    pthread_setname_np(pthread_self(), m_Name.substr(0, 15).c_str());
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        m_WorkAvailable.wait(lock, [this] { return m_Stopping || !m_Pending.empty(); });
        if (m_Pending.empty())
            return;
        --m_Idle;
        RunFirstPending(lock);
        ++m_Idle;
    }
}
} // namespace http
