#pragma once
// A small pool of low-priority threads for bundle work that must leave the main thread and does
// not belong to the loading thread, plus a list of callbacks that the player loop runs on the
// main thread once a frame. The pool is one job queue of its own ("Background Workers", threads
// "BackgroundWorker"), apart from the general job workers.
#include <atomic>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Threads/Mutex.h"

constexpr const char* kBackgroundWorkersQueueName = "Background Workers";
constexpr const char* kBackgroundWorkerThreadName = "BackgroundWorker";

class BackgroundWorkers
{
public:
    using MainThreadCallback = void (*)(void* userData);

    BackgroundWorkers() = default;
    ~BackgroundWorkers() { Stop(); }
    BackgroundWorkers(const BackgroundWorkers&) = delete;
    BackgroundWorkers& operator=(const BackgroundWorkers&) = delete;

    // One worker per processor at the lowest priority; false when already started.
    bool Start();
    // Joins the workers (jobs already queued still run); nothing when not started.
    void Stop();
    bool IsStarted() const { return m_Started.load(); }
    // 0 while stopped.
    uint32_t GetWorkerCount();

    // Runs function(userData) on one of the workers; dropped without notice while stopped.
    void ScheduleJob(JobFunction function, void* userData);

    // From any thread: runs at the next ExecuteMainThreadCallbacks, in the order added.
    void AddMainThreadCallback(MainThreadCallback callback, void* userData);
    // Main thread, once a frame. Callbacks added while these run wait for the next frame.
    void ExecuteMainThreadCallbacks();

private:
    struct PendingCallback
    {
        MainThreadCallback callback;
        void* userData;
    };

    // Guards the queue pointer against Stop while a job is being scheduled.
    Mutex m_QueueLock;
    JobQueue* m_JobQueue = nullptr;
    dynamic_array<PendingCallback> m_MainThreadCallbacks{kMemDynamicArray};
    Mutex m_Lock;
    std::atomic<bool> m_Started{false};
};

// The process-wide pool, created and started on first use and destroyed (stopped first) by the
// runtime's clean-up.
BackgroundWorkers& GetBackgroundWorkers();
// The player loop's per-frame step: the process-wide pool's main-thread callbacks, when the
// pool has been made (it is not made for this).
void ExecuteBackgroundWorkerCallbacks();
