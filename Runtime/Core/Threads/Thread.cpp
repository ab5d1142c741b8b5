#include "Runtime/Core/Threads/Thread.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <pthread.h>
#include <sched.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

void* Thread::Entry(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    GetMemoryManager().ThreadInitialize(0);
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

void Thread::Run(EntryFunction entry, void* userData, uint32_t stackSize, int32_t processor)
{
    m_QuitRequested.store(false);
    m_Entry = entry;
    m_UserData = userData;
    m_Processor = processor;
    m_Running.store(true);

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
        return;
    }

    int policy;
    sched_param parameters;
    m_CreationPriority = pthread_getschedparam(m_Thread, &policy, &parameters) == 0 ? parameters.sched_priority : 0;
    if (m_Priority != kNormalPriority)
        ApplyPriority();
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
    if (priority == m_Priority)
        return;
    m_Priority = priority;
    if (IsRunning())
        ApplyPriority();
}

void Thread::ApplyPriority()
{
    int policy;
    sched_param parameters;
    if (pthread_getschedparam(m_Thread, &policy, &parameters) != 0)
        return;
    const int target = GetSchedulingPriority(m_Priority, m_CreationPriority, sched_get_priority_min(policy),
                                             sched_get_priority_max(policy));
    if (target == parameters.sched_priority)
        return;
    parameters.sched_priority = target;
    pthread_setschedparam(m_Thread, policy, &parameters);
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
