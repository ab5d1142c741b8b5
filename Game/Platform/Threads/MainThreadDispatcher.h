#pragma once
// Hands work from any thread to the main thread. Each pump (run by the dispatcher's host
// behaviour on the main thread, at least once a frame) runs at most one waiting job, at most one
// queued action and every delayed action that is due, in that order.
#include "Game/Platform/Threads/LockedQueue.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace GamePlatform
{
class RunGate;

using ThreadAction = std::function<void()>;

// One action handed to the main thread by a worker that may wait for it.
class ThreadJob
{
public:
    ThreadJob(ThreadAction action, bool catchExceptions);

    // Runs the action; with catch exceptions a failure is logged and the job still counts as
    // done, without it the failure propagates and the job stays not done.
    void Execute();
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    // Blocks until the job is done or the gate closes (the job then stays queued).
    void WaitUntilDoneOrGateClosed(const RunGate& gate);

private:
    ThreadAction m_Action;
    bool m_CatchExceptions;
    std::atomic<bool> m_Done{false};
    std::mutex m_Mutex;
    std::condition_variable m_DoneChanged;
};

class MainThreadDispatcher
{
public:
    using FrameClock = std::function<float()>;

    // `frameClock` gives the engine's frame time in seconds, read for delayed actions.
    MainThreadDispatcher(RunGate& gate, FrameClock frameClock);
    static MainThreadDispatcher& Shared();

    void QueueOnMainThread(ThreadAction action) { QueueOnMainThreadDelayed(std::move(action), 0.0f); }
    // A delay of exactly 0 queues the action for the next pump; any other delay (a negative one
    // too) makes a delayed item due at frame time + seconds.
    void QueueOnMainThreadDelayed(ThreadAction action, float seconds);
    // On the main thread the action runs at once; elsewhere it becomes a job that the caller
    // waits for when `wait` is set.
    void RunOnMainThreadAndWait(ThreadAction action, bool wait, bool catchExceptions);

    void Pump();

    // Records the calling thread as the main thread, unless one is recorded already or the caller
    // is one of the platform library's workers.
    void CaptureMainThread();
    bool IsMainThread();
    void SetFrameClock(FrameClock frameClock);

    // Main thread, once per dispatcher: a hidden scene object that survives scene loads, with the
    // host behaviour whose Update pumps this dispatcher every frame (HostBehaviours.h).
    void EnsureHost();
    bool HasHost() const { return m_HostCreated.load(std::memory_order_acquire); }
    // The host's start: records the main thread, makes the gate's host and hands the engine's
    // frame clock to the delayed actions.
    void OnHostStart();

    size_t PendingActionCount() const { return m_Actions.Count(); }
    size_t PendingDelayedCount() const;

private:
    struct DelayedItem
    {
        float dueTime;
        ThreadAction action;
    };

    float FrameTime() const;

    RunGate& m_Gate;
    mutable std::mutex m_ClockMutex;
    FrameClock m_FrameClock;
    LockedQueue<ThreadAction> m_Actions;
    LockedQueue<std::shared_ptr<ThreadJob>> m_Jobs;
    // Recursive: a due action may queue another delayed item on the pump's own thread.
    mutable std::recursive_mutex m_DelayedMutex;
    std::vector<DelayedItem> m_Delayed;
    std::atomic<bool> m_MainThreadRecorded{false};
    std::thread::id m_MainThread;
    std::mutex m_MainThreadMutex;
    std::atomic<bool> m_HostCreated{false};
};
} // namespace GamePlatform
