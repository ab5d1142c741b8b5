#pragma once
// The lock of the system-heap allocators' statistics and ownership tables. It guards a few
// dozen instructions with no call that could come back into the allocator, so a spin lock
// (one atomic exchange to take it, a plain release store to give it back) costs less than the
// recursive Mutex on the allocation path.
#include <atomic>

class AllocatorSpinLock
{
public:
    void Lock()
    {
        while (m_Locked.exchange(true, std::memory_order_acquire))
        {
            while (m_Locked.load(std::memory_order_relaxed))
            {
#if defined(__x86_64__)
                __builtin_ia32_pause();
#elif defined(__aarch64__)
                asm volatile("yield");
#endif
            }
        }
    }
    void Unlock() { m_Locked.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_Locked{false};
};

class AllocatorSpinLockGuard
{
public:
    explicit AllocatorSpinLockGuard(AllocatorSpinLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
    ~AllocatorSpinLockGuard() { m_Lock.Unlock(); }
    AllocatorSpinLockGuard(const AllocatorSpinLockGuard&) = delete;
    AllocatorSpinLockGuard& operator=(const AllocatorSpinLockGuard&) = delete;

private:
    AllocatorSpinLock& m_Lock;
};
