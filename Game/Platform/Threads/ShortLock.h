#pragma once
// A lock for short sections taken on a hot path (one per message sent; a section may still grow
// a buffer now and then, which a waiter rides out asleep),
// and the condition its waiters sleep on. Free, the lock costs one compare-and-swap to take and
// one exchange to give back, both inline, where a system mutex costs two calls of some thirty
// instructions each. A thread that finds it held spins a little, then sleeps on the lock's word
// (a futex) until the holder gives it back, so a holder preempted on a shared processor is not
// spun against for long. The condition wakes its sleepers with no lock held, so a woken thread
// never runs only to meet a lock still held and sleep again. Linux only, like the sockets above.
#include <atomic>
#include <cstdint>
#include <linux/futex.h>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

namespace GamePlatform
{
namespace Detail
{
// The platform layer includes only the script runtime and the script API, so it calls the kernel
// itself rather than through the engine's thread primitives.
// Sleeps while the word holds `expected` (returns at once when it does not); may wake spuriously.
inline void FutexWait(std::atomic<uint32_t>& word, uint32_t expected)
{
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}
inline void FutexWake(std::atomic<uint32_t>& word, int count)
{
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}
} // namespace Detail

class ShortLock
{
public:
    ShortLock() = default;
    ShortLock(const ShortLock&) = delete;
    ShortLock& operator=(const ShortLock&) = delete;

    void lock()
    {
        uint32_t seen = kFree;
        if (!m_State.compare_exchange_strong(seen, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            WaitToTake();
    }
    void unlock()
    {
        if (m_State.exchange(kFree, std::memory_order_release) == kContended)
            Detail::FutexWake(m_State, 1);
    }

private:
    static constexpr uint32_t kFree = 0;
    static constexpr uint32_t kHeld = 1;
    // Held, and a thread may sleep on it: the holder wakes one when it gives the lock back.
    static constexpr uint32_t kContended = 2;
    // Looks while spinning before sleeping: a holder on another processor is out within them.
    static constexpr int kSpins = 64;

    // Whoever takes the lock after sleeping leaves it marked contended, so its give-back wakes
    // any other sleeper.
    [[gnu::noinline]] void WaitToTake()
    {
        for (int spin = 0; spin < kSpins; ++spin)
        {
            uint32_t seen = kFree;
            if (m_State.load(std::memory_order_relaxed) == kFree &&
                m_State.compare_exchange_weak(seen, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
                return;
#if defined(__x86_64__)
            __builtin_ia32_pause();
#elif defined(__aarch64__)
            asm volatile("yield");
#endif
        }
        while (m_State.exchange(kContended, std::memory_order_acquire) != kFree)
            Detail::FutexWait(m_State, kContended);
    }

    std::atomic<uint32_t> m_State{kFree};
};

// Waiters hold the lock while they look at what they wait for; a notifier changes that under the
// lock and notifies afterwards (with or without the lock). Each notification moves a sequence
// number that a waiter read under the lock, so one that comes between the waiter's look and its
// sleep ends the sleep at once instead of being lost.
class ShortLockCondition
{
public:
    template<typename Ready>
    void Wait(std::unique_lock<ShortLock>& lock, Ready ready)
    {
        while (!ready())
        {
            const uint32_t seen = m_Sequence.load(std::memory_order_relaxed);
            lock.unlock();
            Detail::FutexWait(m_Sequence, seen);
            lock.lock();
        }
    }
    void NotifyAll()
    {
        m_Sequence.fetch_add(1, std::memory_order_relaxed);
        Detail::FutexWake(m_Sequence, INT32_MAX);
    }

private:
    std::atomic<uint32_t> m_Sequence{0};
};
} // namespace GamePlatform
