#pragma once
// The engine's threads: a named POSIX thread with a priority and a quit request, set up for
// the memory manager at entry and cleaned up at exit. The owner drives a Thread: it names it,
// runs it, signals quit and joins it; the thread's body polls IsQuitSignaled. The full name
// stays here; the kernel gets its first 15 characters, all a Linux thread name holds.
#include <atomic>
#include <cstdint>
#include <ctime>

#include "Runtime/Core/Threads/ThreadIdentity.h"

enum ThreadPriority : int32_t
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighestPriority = 4,
};

enum ThreadWaitOptions : int32_t
{
    kThreadWaitDefault = 0,
    // Signal quit before joining when the thread still runs.
    kThreadWaitSignalQuit = 1,
};

constexpr int kKernelThreadNameLength = 15;

class Thread
{
public:
    using EntryFunction = void* (*)(void* userData);

    Thread() = default;
    // Releases nothing: the owner joins first.
    ~Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // stackSize 0 takes the system default; processor (-1 = any) is kept but not applied. False,
    // with one error logged, when the system cannot create the thread: it then never runs.
    bool Run(EntryFunction entry, void* userData, uint32_t stackSize = 0, int32_t processor = -1);
    void WaitForExit(int32_t options = kThreadWaitDefault);
    void SignalQuit();
    bool IsQuitSignaled() const { return m_QuitRequested.load(); }
    bool IsRunning() const { return m_Running.load(); }

    // Applied at once when the thread runs; the thread itself may call it too (it then changes
    // only its own scheduling, never reading the handle its owner may still be writing).
    void SetPriority(int32_t priority);
    int32_t GetPriority() const { return m_Priority.load(); }

    // Not copied: the name must outlive the thread. Set before Run.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }

    ThreadID GetThreadID() const { return m_Thread; }
    int32_t GetProcessor() const { return m_Processor; }

    static void Sleep(double seconds);

private:
    static void* Entry(void* thread);
    void ApplyPriority(ThreadID handle) const;

    ThreadID m_Thread = {};
    int32_t m_CreationPriority = 0;
    int32_t m_Processor = -1;
    void* m_UserData = nullptr;
    EntryFunction m_Entry = nullptr;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_QuitRequested{false};
    std::atomic<int32_t> m_Priority{kNormalPriority};
    const char* m_Name = nullptr;
};

// The scheduling priority a ThreadPriority stands for, within the policy's range: highest ->
// the maximum, normal -> the priority the thread was created with, below normal -> halfway
// from the minimum to that, anything else -> the minimum.
int GetSchedulingPriority(int32_t priority, int creationPriority, int minimum, int maximum);

// The interval Thread::Sleep waits, to the microsecond; negative or not-a-number is no wait.
timespec GetSleepInterval(double seconds);

// Whether the process may go on after logging a fatal error; never on this platform, where
// such code then stops the process with a trap.
bool CanContinueAfterFatalError();
