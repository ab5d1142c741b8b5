#include "Runtime/Core/Threads/DispatchSemaphore.h"

#include <algorithm>
#include <bit>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Futex.h"

namespace
{
constexpr uint64_t kCountMask = 0xffffffffu;
constexpr uint64_t kOneSleeper = uint64_t(1) << 32;

uint32_t CountOf(uint64_t state)
{
    return uint32_t(state & kCountMask);
}

uint32_t SleepersOf(uint64_t state)
{
    return uint32_t(state >> 32);
}

// The futex is the state's low half, where the count lives.
uint32_t* CountWord(std::atomic<uint64_t>& state)
{
    static_assert(std::endian::native == std::endian::little, "the count must be the state's first word");
    static_assert(sizeof(std::atomic<uint64_t>) == sizeof(uint64_t));
    return reinterpret_cast<uint32_t*>(&state);
}
} // namespace

void DispatchSemaphore::Create(DispatchSemaphore*& slot)
{
    slot = KV_NEW(DispatchSemaphore, kMemThread);
}

void DispatchSemaphore::Destroy(DispatchSemaphore*& slot)
{
    if (!slot)
        return;
    KV_DELETE(slot, kMemThread);
    slot = nullptr;
}

void DispatchSemaphore::Wait(DispatchSemaphore* semaphore)
{
    if (TryWait(semaphore))
        return;
    std::atomic<uint64_t>& state = semaphore->m_State;
    // Registered as a sleeper in the same word as the count: a signal either comes first, and
    // the registration sees its count, or sees the sleeper and wakes it (a futex wait on a count
    // that is no longer 0 returns at once).
    uint64_t seen = state.fetch_add(kOneSleeper, std::memory_order_relaxed) + kOneSleeper;
    for (;;)
    {
        if (CountOf(seen) == 0)
        {
            // Woken, interrupted by a signal handler or spuriously: the count decides.
            FutexWait(CountWord(state), 0);
            seen = state.load(std::memory_order_relaxed);
            continue;
        }
        if (state.compare_exchange_weak(seen, seen - 1 - kOneSleeper, std::memory_order_acquire,
                                        std::memory_order_relaxed))
            return;
    }
}

bool DispatchSemaphore::TryWait(DispatchSemaphore* semaphore)
{
    uint64_t seen = semaphore->m_State.load(std::memory_order_relaxed);
    while (CountOf(seen) > 0)
    {
        if (semaphore->m_State.compare_exchange_weak(seen, seen - 1, std::memory_order_acquire,
                                                     std::memory_order_relaxed))
            return true;
    }
    return false;
}

void DispatchSemaphore::Signal(DispatchSemaphore* semaphore, uint32_t count)
{
    std::atomic<uint64_t>& state = semaphore->m_State;
    uint64_t seen = state.load(std::memory_order_relaxed);
    uint32_t added;
    do
    {
        added = std::min(count, kMaxCount - CountOf(seen));
        if (added == 0)
            return;
    } while (!state.compare_exchange_weak(seen, seen + added, std::memory_order_release, std::memory_order_relaxed));
    // More wakes than sleepers are harmless, fewer would strand units while threads sleep.
    const uint32_t waking = std::min(added, SleepersOf(seen));
    if (waking > 0)
        FutexWake(CountWord(state), waking);
}
