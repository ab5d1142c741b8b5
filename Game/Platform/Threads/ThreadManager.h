#pragma once
// The registry of the game's own threads, so that they can all be stopped when the application
// quits, and `ThreadUtil`, the facade game code calls for everything thread-related.
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Game/Platform/Threads/ManagedThread.h"

#include <any>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace GamePlatform
{
class ThreadManager
{
public:
    using ParameterBody = std::function<void(const std::any& parameter)>;
    static constexpr std::chrono::milliseconds kJoinLimit{100};

    explicit ThreadManager(MainThreadDispatcher& dispatcher);
    static ThreadManager& Shared();

    // With catchExceptions a failure of the body is handed to the main thread as a log line
    // (an interruption as an information line, anything else as an error line).
    std::shared_ptr<ManagedThread> StartThread(ThreadAction body, ThreadPriority priority, bool catchExceptions);
    std::shared_ptr<ManagedThread> StartThreadWithParam(ParameterBody body, std::any parameter, ThreadPriority priority,
                                                        bool catchExceptions);
    // Forgets threads that have ended or never started.
    void RemoveDeadThreads();
    // Interrupts every listed thread in start order and waits at most 100 ms for each; threads
    // still running then are forgotten. Returns how many ended within their limit.
    size_t AbortAll();
    size_t ThreadCount() const;

private:
    std::shared_ptr<ManagedThread> Launch(std::function<void()> body, ThreadPriority priority);
    ThreadAction Guard(ThreadAction body);

    MainThreadDispatcher& m_Dispatcher;
    mutable std::mutex m_Mutex;
    std::vector<std::shared_ptr<ManagedThread>> m_Threads;
};

// Milliseconds a worker sleep of `seconds` waits per step: rounded to the nearest, halves to
// even, and at least 1.
int32_t WorkerSleepMilliseconds(float seconds);

namespace ThreadUtil
{
std::shared_ptr<ManagedThread> StartThread(ThreadAction body, ThreadPriority priority, bool catchExceptions);
std::shared_ptr<ManagedThread> StartThreadWithParam(ThreadManager::ParameterBody body, std::any parameter,
                                                    ThreadPriority priority, bool catchExceptions);
void AbortAllThreads();
// On a worker: sleeps, then goes on sleeping in 5 ms steps while the gate is closed; after quit
// it returns at once. On the main thread it only logs. An interruption ends it with
// `ThreadInterrupted`.
void Sleep(float seconds);
void RunOnMainThreadAndWait(ThreadAction action, bool wait = true, bool catchExceptions = false);
void QueueOnMainThread(ThreadAction action);
bool CanRun();
// Called once on the main thread at start-up, in the running engine: records the main thread and
// makes the dispatcher's and the gate's hosts.
void Initialize();
} // namespace ThreadUtil
} // namespace GamePlatform
