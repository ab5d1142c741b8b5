#include "Runtime/Core/Threads/Thread.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <pthread.h>
#include <sched.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace {
// The Thread whose entry runs on this thread, so that a thread changing its own priority uses
// pthread_self() rather than the handle its owner is storing at the same time.
thread_local const Thread* t_RunningThread = nullptr;
} // namespace

void* Thread::Entry(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    t_RunningThread = thread;
    GetMemoryManager().ThreadInitialize(0);
    // The thread applies the priority set before Run itself: its owner may not have its handle yet.
    if (thread->m_Priority.load() != kNormalPriority)
        thread->ApplyPriority(pthread_self());
    if (thread->m_Name)
    {
        char kernelName[kKernelThreadNameLength + 1];
        std::strncpy(kernelName, thread->m_Name, kKernelThreadNameLength);
        kernelName[kKernelThreadNameLength] = '\0';
        pthread_setname_np(pthread_self(), kernelName);
    }
    void* result = thread->m_Entry(thread->m_UserData);
    // The owner may destroy the Thread once it sees this: nothing below touches it.
    thread->m_Running.store(false);
    GetMemoryManager().ThreadCleanup();
    return result;
}

bool Thread::Run(EntryFunction entry, void* userData, uint32_t stackSize, int32_t processor)
{
    m_QuitRequested.store(false);
    m_Entry = entry;
    m_UserData = userData;
    m_Processor = processor;
    m_Running.store(true);
    // New threads inherit the creator's scheduling, so its priority is theirs at creation; read
    // here, before the thread exists, it needs no lock.
    int policy;
    sched_param parameters;
    m_CreationPriority = pthread_getschedparam(pthread_self(), &policy, &parameters) == 0 ? parameters.sched_priority : 0;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // A size the system refuses (below its minimum) leaves the default.
    if (stackSize != 0)
        pthread_attr_setstacksize(&attributes, stackSize);
    const int error = pthread_create(&m_Thread, &attributes, &Thread::Entry, this);
    pthread_attr_destroy(&attributes);
    if (error != 0)
    {
        m_Thread = {};
        m_Running.store(false);
        KV_LOG_ERROR(FormatString("Error creating thread '%s': %d", m_Name ? m_Name : "", error));
        return false;
    }
    return true;
}

void Thread::WaitForExit(int32_t options)
{
    if ((options & kThreadWaitSignalQuit) && IsRunning())
        SignalQuit();
    if (pthread_equal(m_Thread, pthread_self()))
    {
        // The join cannot succeed and is reported as failed without being tried, since some C
        // libraries hang on it. The handle stays so that the owner can still join the thread.
        KV_LOG_ERROR(FormatString("***Thread '%s' tried to join itself!***", m_Name ? m_Name : ""));
        KV_LOG_ERROR(FormatString("Error joining threads: %d", EDEADLK));
        return;
    }
    if (m_Thread != ThreadID{})
    {
        const int error = pthread_join(m_Thread, nullptr);
        if (error != 0)
            KV_LOG_ERROR(FormatString("Error joining threads: %d", error));
        m_Thread = {};
    }
    m_Running.store(false);
}

void Thread::SignalQuit()
{
    m_QuitRequested.store(true);
}

void Thread::SetPriority(int32_t priority)
{
    if (m_Priority.exchange(priority) == priority)
        return;
    if (t_RunningThread == this)
        ApplyPriority(pthread_self());
    else if (IsRunning())
        ApplyPriority(m_Thread);
}

void Thread::ApplyPriority(ThreadID handle) const
{
    int policy;
    sched_param parameters;
    if (pthread_getschedparam(handle, &policy, &parameters) != 0)
        return;
    const int target = GetSchedulingPriority(m_Priority, m_CreationPriority, sched_get_priority_min(policy),
                                             sched_get_priority_max(policy));
    if (target == parameters.sched_priority)
        return;
    parameters.sched_priority = target;
    pthread_setschedparam(handle, policy, &parameters);
}

int GetSchedulingPriority(int32_t priority, int creationPriority, int minimum, int maximum)
{
    switch (priority)
    {
    case kHighestPriority:
        return maximum;
    case kNormalPriority:
        return creationPriority;
    case kBelowNormalPriority:
        return minimum + (creationPriority - minimum) / 2;
    default:
        return minimum;
    }
}

timespec GetSleepInterval(double seconds)
{
    // Longer waits are cut to about 31 years so that the whole seconds fit any time_t.
    constexpr double kLongestSleepSeconds = 1e9;
    if (!(seconds > 0.0))
        return {0, 0};
    if (seconds > kLongestSleepSeconds)
        seconds = kLongestSleepSeconds;
    const double whole = std::floor(seconds);
    const long microseconds = long((seconds - whole) * 1000000.0);
    return {time_t(whole), microseconds * 1000};
}

void Thread::Sleep(double seconds)
{
    timespec remaining = GetSleepInterval(seconds);
    // A signal handler interrupting the sleep does not shorten it.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
    {
    }
}

bool CanContinueAfterFatalError()
{
    return false;
}
