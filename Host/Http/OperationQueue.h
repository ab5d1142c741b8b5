#pragma once
// A queue of operations run on worker threads of its own, at most a set number at a time;
// further operations wait in the order they were added. Workers start as they are needed and
// stay for the queue's life; while the system refuses every one, the operations run on the
// thread that waits for them.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace http
{
class OperationQueue
{
public:
    // The name is given to the worker threads (cut to what the kernel keeps).
    OperationQueue(std::string name, int maxConcurrentOperationCount);
    // Waits for every queued operation.
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    const std::string& GetName() const { return m_Name; }
    int GetMaxConcurrentOperationCount() const { return m_MaxConcurrent; }
    void AddOperation(std::function<void()> operation);
    void WaitUntilAllOperationsAreFinished();
    // Operations running at this moment.
    int GetRunningOperationCount();

private:
    void Work();
    // Under the lock: false when the system refuses the thread.
    bool StartWorker();
    // With no worker at all (none could start) the waiting thread runs what is pending itself.
    void RunPendingWithoutWorkers(std::unique_lock<std::mutex>& lock);
    // Under the lock: takes the first pending operation and runs it with the lock let go.
    void RunFirstPending(std::unique_lock<std::mutex>& lock);

    const std::string m_Name;
    const int m_MaxConcurrent;
    std::mutex m_Mutex;
    std::condition_variable m_WorkAvailable;
    std::condition_variable m_AllFinished;
    std::deque<std::function<void()>> m_Pending;
    std::vector<std::thread> m_Workers;
    int m_Idle = 0;
    int m_Running = 0;
    bool m_Stopping = false;
};
} // namespace http
