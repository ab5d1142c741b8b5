#pragma once
// The platform's counting semaphore, created with a count of 0: Signal raises the count, Wait
// blocks without a time limit until it can lower it, TryWait lowers it only when it is above 0.
// Built on a POSIX semaphore.
#include <semaphore.h>

class DispatchSemaphore
{
public:
    // Creates the semaphore into the slot (null when its memory could not be had).
    static void Create(DispatchSemaphore*& slot);
    static void Destroy(DispatchSemaphore*& slot);
    static void Wait(DispatchSemaphore* semaphore);
    static bool TryWait(DispatchSemaphore* semaphore);
    static void Signal(DispatchSemaphore* semaphore);

private:
    sem_t m_Semaphore;
};
