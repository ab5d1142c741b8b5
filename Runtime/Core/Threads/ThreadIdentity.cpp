#include "Runtime/Core/Threads/ThreadIdentity.h"

namespace
{
// Starts as the thread that runs static initialisation, which is the process's main thread.
ThreadID g_MainThread = pthread_self();
}

ThreadID GetCurrentThreadID()
{
    return pthread_self();
}

void SetMainThreadID(ThreadID id)
{
    g_MainThread = id;
}

ThreadID GetMainThreadID()
{
    return g_MainThread;
}

bool CurrentThreadIsMainThread()
{
    return pthread_equal(pthread_self(), g_MainThread) != 0;
}
