#pragma once
// The sound manager, its handles and channels are the main thread's: any of their operations
// called from another thread logs the error naming the operation and aborts the process.

// The operation's full signature names it in the error.
void AssertMainThread(const char* signature);

#define KV_AUDIO_MAIN_THREAD_ONLY() AssertMainThread(__PRETTY_FUNCTION__)
