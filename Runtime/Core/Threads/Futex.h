#pragma once
// The kernel's wait-on-a-word primitive for the threads' own sleeping primitives (the dispatch
// semaphore, short locks): a thread sleeps while a 32-bit word holds the value it saw, and a
// waker wakes up to n sleepers of that word in one system call. Process-private. Linux only.
#include <climits>
#include <cstdint>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

// Sleeps while *word holds `expected` (returns at once when it does not); may return early on a
// signal handler or spuriously, so the caller looks at its state again.
inline void FutexWait(const uint32_t* word, uint32_t expected)
{
    ::syscall(SYS_futex, word, FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

// Wakes up to `count` threads sleeping on the word. The word's memory is not read, so a sleeper
// that has returned may already have freed it.
inline void FutexWake(const uint32_t* word, uint32_t count)
{
    ::syscall(SYS_futex, word, FUTEX_WAKE_PRIVATE, int(count < uint32_t(INT_MAX) ? count : uint32_t(INT_MAX)), nullptr,
              nullptr, 0);
}
