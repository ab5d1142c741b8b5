#pragma once
// The platform's counting semaphore, created with a count of 0: Signal raises the count, Wait
// blocks without a time limit until it can lower it, TryWait lowers it only when it is above 0.
// Built on a futex, so that one signal of n units wakes n sleepers in one system call.
#include <atomic>
#include <cstdint>

class DispatchSemaphore
{
public:
    // Creates the semaphore into the slot (null when its memory could not be had).
    static void Create(DispatchSemaphore*& slot);
    static void Destroy(DispatchSemaphore*& slot);
    static void Wait(DispatchSemaphore* semaphore);
    static bool TryWait(DispatchSemaphore* semaphore);
    // Raises the count by count units (none for 0; the count stops at kMaxCount) and wakes as
    // many sleepers as it added units, with one system call.
    static void Signal(DispatchSemaphore* semaphore, uint32_t count = 1);

    static constexpr uint32_t kMaxCount = 0x7fffffff;

private:
    // The count in the low half (the futex word), the threads registered to sleep in the high
    // half: a signal reads the sleepers in the same step as it raises the count, so it touches
    // the semaphore's memory no more after its waiter may have returned and destroyed it.
    std::atomic<uint64_t> m_State{0};
};
