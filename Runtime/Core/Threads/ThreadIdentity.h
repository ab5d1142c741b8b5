#pragma once
// The main thread is recorded by the runtime start-up before anything else; every other
// thread is told from it by comparing handles.
#include <pthread.h>

using ThreadID = pthread_t;

ThreadID GetCurrentThreadID();
void SetMainThreadID(ThreadID id);
ThreadID GetMainThreadID();
bool CurrentThreadIsMainThread();
