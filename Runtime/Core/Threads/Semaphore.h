#pragma once
// Counting semaphore that starts at 0, over one platform dispatch semaphore. WaitForSignal
// blocks without a time limit until a Signal (earlier or later) is left to take; TryWait takes
// one only when one is already left.
#include "Runtime/Core/Threads/DispatchSemaphore.h"

class Semaphore
{
public:
    Semaphore() { DispatchSemaphore::Create(m_Semaphore); }
    ~Semaphore() { DispatchSemaphore::Destroy(m_Semaphore); }
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void WaitForSignal() { DispatchSemaphore::Wait(m_Semaphore); }
    bool TryWait() { return DispatchSemaphore::TryWait(m_Semaphore); }
    // Leaves count signals (none for 0), waking that many sleepers at once.
    void Signal(uint32_t count = 1) { DispatchSemaphore::Signal(m_Semaphore, count); }

private:
    DispatchSemaphore* m_Semaphore = nullptr;
};
