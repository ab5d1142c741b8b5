/*
 * Implements the lifetime and the coroutine hand-off of an operation. Memory comes from and
 * returns to the serialization label, and a stored callback is used up by one invoke or cleanup.
 */
#include "Runtime/Serialize/Persistent/AsyncOperation.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/PPtr.h"

void* AsyncOperation::operator new(size_t size)
{
    return KV_MALLOC(kMemSerialization, size);
}

void AsyncOperation::operator delete(void* block)
{
    KV_FREE(kMemSerialization, block);
}

void AsyncOperation::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference;
    // acquire-release ordering makes other holders' earlier writes visible to the destructor.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void AsyncOperation::SetCoroutineCallback(CoroutineCallback callback, Object* behaviour, void* userData,
                                          CoroutineCleanup cleanup)
{
    m_CoroutineCallback = callback;
    m_CoroutineBehaviour = behaviour ? behaviour->GetInstanceID() : 0;
    m_CoroutineUserData = userData;
    m_CoroutineCleanup = cleanup;
}

void AsyncOperation::InvokeCoroutine()
{
    if (!m_CoroutineCallback)
        return;
    // A failed lookup skips only the resume; the cleanup below still runs.
    if (Object* behaviour = DereferenceInstanceID(m_CoroutineBehaviour))
        m_CoroutineCallback(behaviour, m_CoroutineUserData);
    CleanupCoroutine();
}

void AsyncOperation::CleanupCoroutine()
{
    if (!m_CoroutineCallback)
        return;
    if (m_CoroutineCleanup)
        m_CoroutineCleanup(m_CoroutineUserData);
    m_CoroutineCallback = nullptr;
    m_CoroutineCleanup = nullptr;
    m_CoroutineUserData = nullptr;
    m_CoroutineBehaviour = 0;
}
