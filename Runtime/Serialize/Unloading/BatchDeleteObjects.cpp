/*
 * Splits the deletion of objects between the caller and a low-priority thread. BatchDeleteObjects
 * fills batches, EndDeleteBatch prepares their objects under the instance-identifier lock and
 * queues them, and RunBatchDeleter frees them in the order they came. The queue and both counters
 * are guarded by the deleter's mutex, while the semaphore queued counts the batches to take.
 * g_Deleter itself has no lock, so starting and stopping must not overlap with other calls.
 */
#include "Runtime/Serialize/Unloading/BatchDeleteObjects.h"

#include <algorithm>
#include <deque>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
// The deleting thread and the batches waiting for it. A batch without objects (capacity 0)
// tells the thread to stop.
struct BatchDeleter
{
    Thread thread;
    Semaphore queued;
    Semaphore drained;
    Mutex mutex;
    std::deque<DeleteBatch> batches;
    // Batches handed over and not yet freed.
    int32_t pending = 0;
    // Callers blocked on drained; each one is owed exactly one signal.
    int32_t waitingForDrain = 0;
};

BatchDeleter* g_Deleter = nullptr;

void FreeBatch(const DeleteBatch& batch)
{
    // Runs over the capacity, not the length: slots that were not filled are null and are passed
    // over.
    for (int32_t index = 0; index < batch.capacity; ++index)
        if (batch.objects[index])
            Object::DeletePrepared(batch.objects[index]);
    KV_FREE(kMemGarbageCollector, batch.objects);
}

void* RunBatchDeleter(void* userData)
{
    BatchDeleter& deleter = *static_cast<BatchDeleter*>(userData);
    for (;;)
    {
        // One signal comes per queued batch, so the deque holds at least one entry after the wait.
        deleter.queued.WaitForSignal();
        DeleteBatch batch;
        {
            MutexLock lock(deleter.mutex);
            batch = deleter.batches.front();
            deleter.batches.pop_front();
        }
        if (batch.capacity == 0)
            return nullptr;
        // Freed outside the mutex, so that callers can go on queuing while destructors run.
        FreeBatch(batch);
        MutexLock lock(deleter.mutex);
        // Counted down after the freeing, so zero means that the memory is really gone and not
        // just that the queue is empty.
        if (--deleter.pending == 0)
            for (; deleter.waitingForDrain > 0; --deleter.waitingForDrain)
                deleter.drained.Signal();
    }
}

void Enqueue(BatchDeleter& deleter, const DeleteBatch& batch)
{
    {
        // The stop batch is left out of pending, since the thread returns on it without counting
        // down.
        MutexLock lock(deleter.mutex);
        deleter.batches.push_back(batch);
        if (batch.capacity != 0)
            ++deleter.pending;
    }
    deleter.queued.Signal();
}
} // namespace

void StartBatchDeleteObjects()
{
    if (g_Deleter)
        return;
    g_Deleter = KV_NEW(BatchDeleter, kMemGarbageCollector);
    g_Deleter->thread.SetName("BatchDeleteObjects");
    g_Deleter->thread.SetPriority(kBelowNormalPriority);
    g_Deleter->thread.Run(&RunBatchDeleter, g_Deleter);
}

void StopBatchDeleteObjects()
{
    if (!g_Deleter)
        return;
    // The queue is first in, first out, so the thread frees the earlier batches before it meets
    // this one and ends.
    Enqueue(*g_Deleter, DeleteBatch{});
    g_Deleter->thread.WaitForExit();
    KV_DELETE(g_Deleter, kMemGarbageCollector);
    g_Deleter = nullptr;
}

bool IsBatchDeleteThreadRunning()
{
    return g_Deleter != nullptr;
}

DeleteBatch BeginDeleteBatch(int32_t count)
{
    DeleteBatch batch;
    // At least one slot even for a count of zero or less, because a capacity of 0 would tell the
    // thread to stop.
    batch.capacity = std::clamp(count, 1, DeleteBatch::kMaxObjects);
    batch.objects = static_cast<Object**>(KV_MALLOC(kMemGarbageCollector, sizeof(Object*) * size_t(batch.capacity)));
    std::fill(batch.objects, batch.objects + batch.capacity, nullptr);
    return batch;
}

void EndDeleteBatch(DeleteBatch& batch)
{
    {
        // One lock for the whole batch. Objects must lie below length: a slot filled beyond it
        // would be freed without having been prepared.
        MutexLock lock(GetInstanceIDLock());
        for (int32_t index = 0; index < batch.length; ++index)
            if (batch.objects[index])
                batch.objects[index]->PrepareForDestroy();
    }
    if (g_Deleter)
        Enqueue(*g_Deleter, batch);
    else
        FreeBatch(batch);
    // The array now belongs to the thread or is already freed, so the caller's copy is cleared.
    batch = DeleteBatch{};
}

void BatchDeleteObjects(const int32_t* instanceIDs, int32_t count)
{
    for (int32_t done = 0; done < count;)
    {
        // 600 identifiers give batches of 256, 256 and 88.
        DeleteBatch batch = BeginDeleteBatch(count - done);
        for (; batch.length < batch.capacity; ++batch.length, ++done)
            batch.objects[batch.length] = InstanceIDToObject(instanceIDs[done], kInstanceIDLookupLocked);
        EndDeleteBatch(batch);
    }
}

void WaitForBatchDeleteToFinish()
{
    if (!g_Deleter)
        return;
    {
        // The test and the registration share one lock; otherwise the last batch could finish
        // between them and the signal would not come.
        MutexLock lock(g_Deleter->mutex);
        if (g_Deleter->pending == 0)
            return;
        ++g_Deleter->waitingForDrain;
    }
    g_Deleter->drained.WaitForSignal();
}
