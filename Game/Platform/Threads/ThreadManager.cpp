/*
 * Starts worker threads, keeps a list of them and stops them together. Each start passes through
 * Launch, which first drops ended threads from the list, then records the new one and starts it.
 * With catching on, the body is wrapped so that its failures are logged on the main thread through
 * the dispatcher. The ThreadUtil functions apply the same operations to the shared manager,
 * dispatcher and gate.
 */
#include "Game/Platform/Threads/ThreadManager.h"

#include "Game/Platform/Threads/PlatformLog.h"
#include "Game/Platform/Threads/RunGate.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace GamePlatform
{
namespace
{
constexpr std::string_view kThreadsTag = "Threads";
constexpr const char* kGuardedLineSuffix = " (in a platform thread)";
} // namespace

ThreadManager::ThreadManager(MainThreadDispatcher& dispatcher) : m_Dispatcher(dispatcher) {}

ThreadManager& ThreadManager::Shared()
{
    static ThreadManager manager(MainThreadDispatcher::Shared());
    return manager;
}

ThreadAction ThreadManager::Guard(ThreadAction body)
{
    // The wrapper keeps a pointer to this manager, so the manager must outlive the threads it
    // guards. Something thrown that is not a std::exception passes through and is logged by
    // ManagedThread::Run on the worker.
    return [this, body = std::move(body)] {
        auto handToMainThread = [this](LogLevel level, std::string line) {
            m_Dispatcher.RunOnMainThreadAndWait([level, line = std::move(line)] { WriteLog(level, kThreadsTag, line); },
                                                true, true);
        };
        try
        {
            body();
        }
        catch (const ThreadInterrupted& interrupted)
        {
            // The interruption stays pending for whatever the thread does next.
            ManagedThread::Current()->Interrupt();
            handToMainThread(LogLevel::Info, interrupted.what() + std::string(kGuardedLineSuffix));
        }
        catch (const std::exception& failure)
        {
            handToMainThread(LogLevel::Error, failure.what() + std::string(kGuardedLineSuffix));
        }
    };
}

std::shared_ptr<ManagedThread> ThreadManager::Launch(std::function<void()> body, ThreadPriority priority)
{
    RemoveDeadThreads();
    m_Dispatcher.CaptureMainThread();
    auto thread = std::make_shared<ManagedThread>("KolviPlatform", priority);
    {
        std::lock_guard lock(m_Mutex);
        m_Threads.push_back(thread);
    }
    thread->Start(std::move(body));
    // Returned even when the system refused the thread, which the caller can learn from
    // WasRefused. The stopped entry stays listed until the next removal.
    return thread;
}

std::shared_ptr<ManagedThread> ThreadManager::StartThread(ThreadAction body, ThreadPriority priority, bool catchExceptions)
{
    // Without the guard an exception still does not end the process: ManagedThread::Run logs it,
    // but on the worker itself.
    return Launch(catchExceptions ? Guard(std::move(body)) : std::move(body), priority);
}

std::shared_ptr<ManagedThread> ThreadManager::StartThreadWithParam(ParameterBody body, std::any parameter,
                                                                   ThreadPriority priority, bool catchExceptions)
{
    return StartThread([body = std::move(body), parameter = std::move(parameter)] { body(parameter); }, priority,
                       catchExceptions);
}

void ThreadManager::RemoveDeadThreads()
{
    std::lock_guard lock(m_Mutex);
    // Only the list's share of the record is released; a handle the caller kept stays valid.
    std::erase_if(m_Threads, [](const auto& thread) { return thread->GetState() != ManagedThread::State::Running; });
}

size_t ThreadManager::AbortAll()
{
    RemoveDeadThreads();
    std::vector<std::shared_ptr<ManagedThread>> threads;
    {
        std::lock_guard lock(m_Mutex);
        // Taking the whole list out lets the joins below run without m_Mutex, so other threads can
        // start or count threads meanwhile. Threads that miss the limit are no longer tracked.
        threads.swap(m_Threads);
    }
    WriteLog(LogLevel::Info, kThreadsTag, "Stopping platform threads: " + std::to_string(threads.size()));
    size_t ended = 0;
    // Threads are stopped one after another, each with its own limit, so three that do not react
    // cost three times kJoinLimit. An interruption is noticed only in an interruptible sleep; a
    // thread busy elsewhere may miss the limit and is then not counted.
    for (const auto& thread : threads)
    {
        thread->Interrupt();
        ended += thread->JoinFor(kJoinLimit) ? 1 : 0;
    }
    return ended;
}

size_t ThreadManager::ThreadCount() const
{
    std::lock_guard lock(m_Mutex);
    // May include threads that have ended since the last removal.
    return m_Threads.size();
}

// The floor of 1 keeps zero and negative times from becoming an empty sleep. A time of 0.0625 s is
// 62.5 ms and gives 62, while 0.1875 s is 187.5 ms and gives 188. The milliseconds must fit an
// int32_t.
int32_t WorkerSleepMilliseconds(float seconds)
{
    // nearbyint rounds halves to even in the default rounding mode.
    return std::max<int32_t>(1, static_cast<int32_t>(std::nearbyint(static_cast<double>(seconds) * 1000.0)));
}

namespace ThreadUtil
{
std::shared_ptr<ManagedThread> StartThread(ThreadAction body, ThreadPriority priority, bool catchExceptions)
{
    return ThreadManager::Shared().StartThread(std::move(body), priority, catchExceptions);
}

std::shared_ptr<ManagedThread> StartThreadWithParam(ThreadManager::ParameterBody body, std::any parameter,
                                                    ThreadPriority priority, bool catchExceptions)
{
    return ThreadManager::Shared().StartThreadWithParam(std::move(body), std::move(parameter), priority, catchExceptions);
}

void AbortAllThreads() { ThreadManager::Shared().AbortAll(); }

void Sleep(float seconds)
{
    if (MainThreadDispatcher::Shared().IsMainThread())
    {
        WriteLog(LogLevel::Info, kThreadsTag, "ThreadUtil::Sleep does not sleep on the main thread");
        return;
    }
    const RunGate& gate = RunGate::Shared();
    if (!gate.IsRunning())
        return;
    auto step = std::chrono::milliseconds(WorkerSleepMilliseconds(seconds));
    for (;;)
    {
        ManagedThread::SleepInterruptibly(step);
        if (gate.CanRun())
            return;
        // The full time has passed but work may not go on yet, so look again every 5 ms. A pause
        // is not added to the sleep: 0.25 s begun in a pause that lasts 1 s ends shortly after
        // that second.
        step = std::chrono::milliseconds(5);
    }
}

void RunOnMainThreadAndWait(ThreadAction action, bool wait, bool catchExceptions)
{
    MainThreadDispatcher::Shared().RunOnMainThreadAndWait(std::move(action), wait, catchExceptions);
}

void QueueOnMainThread(ThreadAction action) { MainThreadDispatcher::Shared().QueueOnMainThread(std::move(action)); }

bool CanRun() { return RunGate::Shared().CanRun(); }

// Call it on the main thread: the calling thread is the one recorded, and the gate's host has to
// be made there.
void Initialize()
{
    ThreadManager::Shared().RemoveDeadThreads();
    MainThreadDispatcher::Shared().CaptureMainThread();
    MainThreadDispatcher::Shared().EnsureHost();
    RunGate::Shared().EnsureHost();
}
} // namespace ThreadUtil
} // namespace GamePlatform
