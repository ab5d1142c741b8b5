#pragma once
// A thread of the platform library that can be interrupted: an interruption wakes the thread
// from an interruptible sleep (or reaches it at its next one) as a `ThreadInterrupted`
// exception, and others can wait for the thread's end with a time limit. The thread runs
// detached; its shared record outlives whichever of the thread and its owners ends last.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace GamePlatform
{
struct ThreadInterrupted : std::exception
{
    const char* what() const noexcept override { return "the thread was interrupted"; }
};

// 0 lowest, 1 below normal, 2 normal, 3 above normal, 4 highest.
enum class ThreadPriority : int32_t
{
    Lowest = 0,
    BelowNormal = 1,
    Normal = 2,
    AboveNormal = 3,
    Highest = 4,
};

class ManagedThread : public std::enable_shared_from_this<ManagedThread>
{
public:
    enum class State
    {
        Unstarted,
        Running,
        Stopped,
    };

    ManagedThread(std::string name, ThreadPriority priority);

    // Starts the body on a new thread; an exception leaving the body is logged, an interruption
    // only ends the thread. A thread the system refuses is logged and stopped, its body not run.
    void Start(std::function<void()> body);
    void Interrupt();
    // True when the thread has ended (or never started) within `limit`.
    bool JoinFor(std::chrono::milliseconds limit);
    void Join();

    State GetState() const;
    // Whether the system refused the thread at its start: its body never ran.
    bool WasRefused() const;
    const std::string& Name() const { return m_Name; }
    ThreadPriority Priority() const { return m_Priority; }

    // The managed thread the caller runs on, or null.
    static ManagedThread* Current();
    // Sleeps the calling thread; on a managed thread an interruption (pending or arriving)
    // ends the sleep with `ThreadInterrupted` and is consumed.
    static void SleepInterruptibly(std::chrono::milliseconds duration);

private:
    void Run(const std::function<void()>& body);

    const std::string m_Name;
    const ThreadPriority m_Priority;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    State m_State = State::Unstarted;
    bool m_InterruptPending = false;
    bool m_Refused = false;
};

// Marks the calling thread as one of the platform library's workers, which can never be
// recorded as the main thread.
void MarkCurrentThreadAsWorker();
bool IsCurrentThreadWorker();
// Gives the calling thread a kernel name (cut to the kernel's 15 characters).
void NameCurrentThread(const std::string& name);
} // namespace GamePlatform
