/*
 * Moves work to the main thread through three stores: jobs a caller may wait for, plain actions,
 * and delayed actions with a due time. Other threads only add to them, and Pump takes items out
 * and runs them. A waiting caller sleeps on its own ThreadJob until Execute marks it done or the
 * run gate closes. Delayed actions are timed by a replaceable frame clock with a lock of its own.
 */
#include "Game/Platform/Threads/MainThreadDispatcher.h"

#include "Game/Platform/Threads/ManagedThread.h"
#include "Game/Platform/Threads/PlatformLog.h"
#include "Game/Platform/Threads/RunGate.h"

#include <chrono>

namespace GamePlatform
{
namespace
{
constexpr std::string_view kDispatcherTag = "MainThreadDispatcher";
}

ThreadJob::ThreadJob(ThreadAction action, bool catchExceptions) : m_Action(std::move(action)), m_CatchExceptions(catchExceptions) {}

void ThreadJob::Execute()
{
    if (m_CatchExceptions)
    {
        try
        {
            if (m_Action)
                m_Action();
        }
        catch (const std::exception& failure)
        {
            WriteLog(LogLevel::Error, kDispatcherTag, failure.what());
        }
        catch (...)
        {
            WriteLog(LogLevel::Error, kDispatcherTag, "a main-thread job failed with an unknown error");
        }
    }
    else if (m_Action)
    {
        m_Action();
    }
    // The flag changes under the mutex that the waiter holds between its check and its sleep, so
    // the notification cannot fall into that gap. An empty action reaches this point too and
    // counts as done.
    std::lock_guard lock(m_Mutex);
    m_Done.store(true, std::memory_order_release);
    m_DoneChanged.notify_all();
}

// Only Execute signals the condition variable; a closing gate does not. The wait is therefore cut
// into 5 ms slices, after each of which the gate is asked again. The mutex is released while
// sleeping, so Execute can finish.
void ThreadJob::WaitUntilDoneOrGateClosed(const RunGate& gate)
{
    std::unique_lock lock(m_Mutex);
    while (!IsDone() && gate.CanRun())
        m_DoneChanged.wait_for(lock, std::chrono::milliseconds(5));
}

MainThreadDispatcher::MainThreadDispatcher(RunGate& gate, FrameClock frameClock) : m_Gate(gate), m_FrameClock(std::move(frameClock)) {}

MainThreadDispatcher& MainThreadDispatcher::Shared()
{
    // Until the engine's frame clock is handed over, the time since the dispatcher was made.
    static const auto start = std::chrono::steady_clock::now();
    // The start time is initialized before the dispatcher, and being static it can be used by the
    // lambda without a capture.
    static MainThreadDispatcher dispatcher(RunGate::Shared(), [] {
        return std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
    });
    return dispatcher;
}

void MainThreadDispatcher::SetFrameClock(FrameClock frameClock)
{
    std::lock_guard lock(m_ClockMutex);
    m_FrameClock = std::move(frameClock);
}

float MainThreadDispatcher::FrameTime() const
{
    // The clock function runs while this lock is held, and the mutex is not recursive, so a clock
    // must not call SetFrameClock or FrameTime.
    std::lock_guard lock(m_ClockMutex);
    return m_FrameClock ? m_FrameClock() : 0.0f;
}

void MainThreadDispatcher::QueueOnMainThreadDelayed(ThreadAction action, float seconds)
{
    if (seconds == 0.0f)
    {
        m_Actions.Enqueue(std::move(action));
        return;
    }
    // At frame time 2.0 a delay of 0.5 gives 2.5. A negative delay gives a time already past, so
    // the item is due at the next pump.
    const float due = FrameTime() + seconds;
    std::lock_guard lock(m_DelayedMutex);
    m_Delayed.push_back({due, std::move(action)});
}

size_t MainThreadDispatcher::PendingDelayedCount() const
{
    std::lock_guard lock(m_DelayedMutex);
    return m_Delayed.size();
}

void MainThreadDispatcher::RunOnMainThreadAndWait(ThreadAction action, bool wait, bool catchExceptions)
{
    // Waiting here for a job would block the very thread that has to pump it.
    if (IsMainThread())
    {
        if (action)
            action();
        return;
    }
    // Ownership is shared between the queue and this call, so the job stays alive when the caller
    // does not wait or leaves early because the gate closed.
    auto job = std::make_shared<ThreadJob>(std::move(action), catchExceptions);
    m_Jobs.Enqueue(job);
    if (wait)
        job->WaitUntilDoneOrGateClosed(m_Gate);
}

void MainThreadDispatcher::Pump()
{
    // The item is out of the queue, and the queue's lock released, before it runs. It can thus
    // queue further work, and one that throws is not run again.
    if (auto job = m_Jobs.Dequeue(); job && !(*job)->IsDone())
        (*job)->Execute();
    if (auto action = m_Actions.Dequeue(); action && *action)
        (*action)();

    // Held until the function ends, so also while the due actions run. Another thread that adds a
    // delayed item meanwhile waits for them to finish.
    std::lock_guard lock(m_DelayedMutex);
    if (m_Delayed.empty())
        return;
    // Due items leave the list before any of them runs, so an action that queues a new delayed
    // item (on this thread, through the recursive lock) has it considered at a later pump.
    std::vector<DelayedItem> due;
    const float now = FrameTime();
    // Due items keep the order in which they were queued, not that of their due times. At time
    // 3.0, items due at 2.9, 2.5 and 3.1 lead to the first two running in that order, and the
    // third stays.
    for (auto it = m_Delayed.begin(); it != m_Delayed.end();)
    {
        if (it->dueTime <= now)
        {
            due.push_back(std::move(*it));
            it = m_Delayed.erase(it);
        }
        else
        {
            ++it;
        }
    }
    for (auto& item : due)
        if (item.action)
            item.action();
}

void MainThreadDispatcher::CaptureMainThread()
{
    if (m_MainThreadRecorded.load(std::memory_order_acquire))
        return;
    if (IsCurrentThreadWorker())
    {
        WriteLog(LogLevel::Info, kDispatcherTag, "a worker thread cannot be recorded as the main thread");
        return;
    }
    std::lock_guard lock(m_MainThreadMutex);
    // Checked again under the lock, since another thread may have recorded itself after the first
    // check. The id is written before the flag is released, so whoever sees the flag set also sees
    // the id.
    if (m_MainThreadRecorded.load(std::memory_order_relaxed))
        return;
    m_MainThread = std::this_thread::get_id();
    m_MainThreadRecorded.store(true, std::memory_order_release);
}

// Asking can also decide: while no main thread is recorded, the first caller that is not a worker
// becomes it. The flag is tested before the id, so a worker asking early gets false.
bool MainThreadDispatcher::IsMainThread()
{
    CaptureMainThread();
    return m_MainThreadRecorded.load(std::memory_order_acquire) && m_MainThread == std::this_thread::get_id();
}
} // namespace GamePlatform
