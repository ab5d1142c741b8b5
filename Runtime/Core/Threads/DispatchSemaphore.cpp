#include "Runtime/Core/Threads/DispatchSemaphore.h"

#include <cerrno>

#include "Runtime/Core/Memory/MemoryManager.h"

void DispatchSemaphore::Create(DispatchSemaphore*& slot)
{
    slot = KV_NEW(DispatchSemaphore, kMemThread);
    // A process-private semaphore with count 0 cannot be refused.
    if (slot)
        sem_init(&slot->m_Semaphore, 0, 0);
}

void DispatchSemaphore::Destroy(DispatchSemaphore*& slot)
{
    if (!slot)
        return;
    sem_destroy(&slot->m_Semaphore);
    KV_DELETE(slot, kMemThread);
    slot = nullptr;
}

void DispatchSemaphore::Wait(DispatchSemaphore* semaphore)
{
    // A signal handler interrupting the wait does not end it.
    while (sem_wait(&semaphore->m_Semaphore) != 0 && errno == EINTR)
    {
    }
}

bool DispatchSemaphore::TryWait(DispatchSemaphore* semaphore)
{
    while (sem_trywait(&semaphore->m_Semaphore) != 0)
    {
        if (errno != EINTR)
            return false;
    }
    return true;
}

void DispatchSemaphore::Signal(DispatchSemaphore* semaphore)
{
    sem_post(&semaphore->m_Semaphore);
}
