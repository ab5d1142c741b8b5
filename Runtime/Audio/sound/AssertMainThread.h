#pragma once
// The sound manager, its handles and channels are the main thread's: any of their operations
// called from another thread logs the error naming the operation and aborts the process.
#include "Runtime/Core/Threads/ThreadIdentity.h"

// Logs the error naming the operation by its full signature, and aborts.
[[noreturn]] void AbortOffMainThread(const char* signature);

// Inline: the 3D update makes this check for every play in every frame.
inline void AssertMainThread(const char* signature)
{
    if (!CurrentThreadIsMainThread()) [[unlikely]]
        AbortOffMainThread(signature);
}

#define KV_AUDIO_MAIN_THREAD_ONLY() AssertMainThread(__PRETTY_FUNCTION__)
