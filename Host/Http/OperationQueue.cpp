#include "Host/Http/OperationQueue.h"

#include <pthread.h>

#include <algorithm>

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
        m_AllFinished.wait(lock, [this] { return m_Pending.empty() && m_Running == 0; });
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
        if (int(m_Pending.size()) > m_Idle && int(m_Workers.size()) < m_MaxConcurrent)
        {
            ++m_Idle;
            m_Workers.emplace_back([this] { Work(); });
            return;
        }
    }
    m_WorkAvailable.notify_one();
}

void OperationQueue::WaitUntilAllOperationsAreFinished()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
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
        std::function<void()> operation = std::move(m_Pending.front());
        m_Pending.pop_front();
        --m_Idle;
        ++m_Running;
        lock.unlock();
        operation();
        operation = nullptr;
        lock.lock();
        --m_Running;
        ++m_Idle;
        if (m_Pending.empty() && m_Running == 0)
            m_AllFinished.notify_all();
    }
}
} // namespace http
