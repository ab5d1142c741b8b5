/*
 * Destroys objects in two halves: the calling thread prepares a batch under the
 * instance-identifier lock, then a worker thread runs the destructors, or the caller does so
 * itself when no worker runs. EndDeleteBatch counts the batch as pending before writing it to the
 * stream; Run reads it, frees it, reports it to the observer and only then lowers the count that
 * WaitUntilFreed waits on. The free functions at the end forward to one process-wide deleter,
 * which is kept only if its thread started.
 */
#include "Runtime/Core/BatchDelete/BatchDeleteObjects.h"

#include <algorithm>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"

namespace
{
constexpr int32_t kPointerAlignment = 8;
constexpr int32_t kBatchDeleteThreadPriority = 1;

BatchDeleter* g_BatchDeleter = nullptr;

// The first half of destruction may destroy further objects (a clean-up that destroys what it
// owns); those go out in their own batches before this one.
void PrepareBatch(DeleteBatch& batch)
{
    MutexLock lock(GetInstanceIDLock());
    for (int32_t i = 0; i < batch.length; ++i)
        if (batch.objects[i])
            batch.objects[i]->PrepareForDestroy();
}

void FreePreparedObjects(Object* const* objects, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (objects[i])
            Object::DeletePrepared(objects[i]);
}

void ReleaseSlots(DeleteBatch& batch)
{
    KV_FREE(kMemGarbageCollector, batch.objects);
    batch = DeleteBatch();
}

template <class End>
void DeleteInBatches(const int32_t* instanceIDs, int32_t count, End end)
{
    for (int32_t done = 0; done < count;)
    {
        // 600 identifiers give batches of 256, 256 and 88. An identifier without a live object
        // still uses a slot, left null, and is part of the count.
        DeleteBatch batch = BeginDeleteBatch(count - done);
        for (; batch.length < batch.capacity && done < count; ++batch.length, ++done)
            batch.objects[batch.length] = LookUpLiveObjectLocked(instanceIDs[done]);
        end(batch);
    }
}
} // namespace

DeleteBatch BeginDeleteBatch(int32_t count)
{
    DeleteBatch batch;
    batch.capacity = std::clamp(count, 1, DeleteBatch::kMaxObjects);
    batch.objects = static_cast<Object**>(KV_MALLOC(kMemGarbageCollector, sizeof(Object*) * size_t(batch.capacity)));
    std::fill(batch.objects, batch.objects + batch.capacity, nullptr);
    return batch;
}

void BatchDeleter::Start(BatchObserver observer, void* observerData)
{
    if (m_Running)
        return;
    m_Observer = observer;
    m_ObserverData = observerData;
    m_Stream.Create(StreamBuffer::kModeThreaded, kStreamSize);
    m_Thread.SetName("BatchDeleteObjects");
    m_Thread.SetPriority(kBatchDeleteThreadPriority);
    // A thread the system refuses is logged by Run; batches are then freed where they end.
    if (!m_Thread.Run(&ThreadEntry, this))
    {
        m_Stream.Destroy();
        return;
    }
    m_Running = true;
}

void BatchDeleter::Stop()
{
    if (!m_Running)
        return;
    {
        MutexLock lock(m_WriterLock);
        m_Stream.WriteValue<int32_t>(0, kPointerAlignment);
        m_Stream.PublishWrites();
    }
    // The stop count lies behind the batches already written, so the thread frees those before it
    // exits; the stream can be released only after that.
    m_Thread.WaitForExit();
    m_Stream.Destroy();
    m_Running = false;
}

void BatchDeleter::EndDeleteBatch(DeleteBatch& batch)
{
    PrepareBatch(batch);
    if (!m_Running)
    {
        FreePreparedObjects(batch.objects, batch.length);
        ReleaseSlots(batch);
        return;
    }
    {
        // Counted before the batch is published; otherwise the thread could lower the count before
        // it was raised, and WaitUntilFreed could see 0 while a batch is still queued.
        MutexLock pending(m_PendingLock);
        ++m_Pending;
    }
    {
        MutexLock lock(m_WriterLock);
        // The capacity is sent, not the length: slots past the length are null and the reader
        // skips them. A capacity is at least 1, so it cannot be taken for the stop count.
        m_Stream.WriteValue<int32_t>(batch.capacity, kPointerAlignment);
        void* slots = m_Stream.Reserve(int32_t(sizeof(Object*)) * batch.capacity, kPointerAlignment);
        std::copy(batch.objects, batch.objects + batch.capacity, static_cast<Object**>(slots));
        m_Stream.PublishWrites();
    }
    ReleaseSlots(batch);
}

void BatchDeleter::DeleteObjects(const int32_t* instanceIDs, int32_t count)
{
    DeleteInBatches(instanceIDs, count, [this](DeleteBatch& batch) { EndDeleteBatch(batch); });
}

void BatchDeleter::WaitUntilFreed()
{
    {
        MutexLock lock(m_PendingLock);
        if (m_Pending == 0)
            return;
        // Registered under the same lock as the test for 0, so the thread's last decrement either
        // comes first or sees this waiter and signals it.
        ++m_Waiters;
    }
    m_Freed.WaitForSignal();
}

void* BatchDeleter::ThreadEntry(void* deleter)
{
    static_cast<BatchDeleter*>(deleter)->Run();
    return nullptr;
}

void BatchDeleter::Run()
{
    for (;;)
    {
        const int32_t count = m_Stream.ReadValue<int32_t>(kPointerAlignment);
        if (count <= 0)
            return;
        FreePreparedObjects(static_cast<Object* const*>(m_Stream.Take(int32_t(sizeof(Object*)) * count, kPointerAlignment)),
                            count);
        // A writer may reuse the slots once the reads are published, so the batch is freed first.
        m_Stream.PublishReads();
        if (m_Observer)
            m_Observer(m_ObserverData, count);
        MutexLock lock(m_PendingLock);
        if (--m_Pending == 0)
            for (; m_Waiters > 0; --m_Waiters)
                m_Freed.Signal();
    }
}

void StartBatchDeleteObjects(BatchDeleter::BatchObserver observer, void* observerData)
{
    if (g_BatchDeleter)
        return;
    g_BatchDeleter = KV_NEW(BatchDeleter, kMemGarbageCollector);
    g_BatchDeleter->Start(observer, observerData);
    // A refused thread leaves no deleter behind, so the global pointer alone tells whether the
    // thread runs.
    if (!g_BatchDeleter->IsRunning())
        StopBatchDeleteObjects();
}

void StopBatchDeleteObjects()
{
    // The destructor calls Stop, so queued batches are freed before the pointer is cleared.
    KV_DELETE(g_BatchDeleter, kMemGarbageCollector);
    g_BatchDeleter = nullptr;
}

bool IsBatchDeleteThreadRunning()
{
    return g_BatchDeleter != nullptr;
}

void EndDeleteBatch(DeleteBatch& batch)
{
    if (g_BatchDeleter)
    {
        g_BatchDeleter->EndDeleteBatch(batch);
        return;
    }
    PrepareBatch(batch);
    FreePreparedObjects(batch.objects, batch.length);
    ReleaseSlots(batch);
}

void BatchDeleteObjects(const int32_t* instanceIDs, int32_t count)
{
    DeleteInBatches(instanceIDs, count, [](DeleteBatch& batch) { EndDeleteBatch(batch); });
}

void WaitForBatchDeleteToFinish()
{
    if (g_BatchDeleter)
        g_BatchDeleter->WaitUntilFreed();
}
