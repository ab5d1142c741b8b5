/*
 * Gathers the fences of several parallel jobs in one allocation, with the fence array directly
 * behind the object. Create, any number of ScheduleParallel calls and one Complete form its life;
 * the final job, or Complete itself when no fence was kept, frees it.
 */
#include "Runtime/Core/Jobs/JobDependencyList.h"

#include <new>

// Keeps the first fence, placed at this + 1, correctly aligned.
static_assert(sizeof(JobDependencyList) % alignof(JobFence) == 0);

JobDependencyList* JobDependencyList::Create(JobFence& slot, int32_t capacity, JobQueue& queue)
{
    SyncFence(slot);
    const int32_t fences = capacity > 0 ? capacity : 0;
    void* memory = KV_MALLOC(kMemTempJobAlloc, sizeof(JobDependencyList) + sizeof(JobFence) * size_t(fences));
    if (!memory)
        return nullptr;
    JobDependencyList* list = new (memory) JobDependencyList(queue, fences);
    for (int32_t i = 0; i < fences; ++i)
        new (&list->Fences()[i]) JobFence();
    return list;
}

void JobDependencyList::ScheduleParallel(JobForEachFunction function, void* userData, int32_t count,
                                         JobFence dependency, JobFunction combine, int32_t flags)
{
    JobFence fence;
    m_Queue.ScheduleParallelJobDepends(fence, function, userData, count, combine, dependency, flags);
    // No group means there were no items or they ran inline, so nothing needs waiting for.
    if (!fence.group)
        return;
    if (m_Count == m_Capacity)
        SyncFence(fence);
    else
        Fences()[m_Count++] = fence;
}

void JobDependencyList::Complete(JobFence& slot, int32_t flags)
{
    SyncFence(slot);
    if (m_Count == 0)
    {
        Free();
        return;
    }
    // Depending on the first fence keeps this job from occupying a worker before that one is done;
    // the rest are synced inside it.
    m_Queue.ScheduleJobDepends(slot, &SyncAllAndFree, this, Fences()[0], flags);
}

void JobDependencyList::SyncAllAndFree(void* data)
{
    JobDependencyList* list = static_cast<JobDependencyList*>(data);
    for (int32_t i = 0; i < list->m_Count; ++i)
        SyncFence(list->Fences()[i]);
    list->Free();
}

void JobDependencyList::Free()
{
    this->~JobDependencyList();
    KV_FREE(kMemTempJobAlloc, this);
}
