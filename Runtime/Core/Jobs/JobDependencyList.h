#pragma once
// One fence that completes after many: parallel jobs are scheduled through the list, which keeps
// their fences; Complete schedules one job that syncs them all and frees the list, and its fence
// stands for the whole set. The list lives in job-temporary memory, so it must be completed
// within a few frames.
#include <cstdint>

#include "Runtime/Core/Jobs/JobQueue.h"

class JobDependencyList
{
public:
    // Syncs the slot first; null when the memory could not be had.
    static JobDependencyList* Create(JobFence& slot, int32_t capacity, JobQueue& queue = *GetJobQueue());

    // Schedules a parallel job (as JobQueue::ScheduleParallelJobDepends) and keeps its fence. A
    // list already full syncs the new fence at once instead, so nothing is left unwaited.
    void ScheduleParallel(JobForEachFunction function, void* userData, int32_t count, JobFence dependency,
                          JobFunction combine, int32_t flags = kJobStartByWorker);

    // Schedules the job that syncs every kept fence and then frees the list; its fence goes into the
    // slot (which is synced first). The list must not be used afterwards.
    void Complete(JobFence& slot, int32_t flags = kJobStartByWorker);

    int32_t GetFenceCount() const { return m_Count; }

private:
    JobDependencyList(JobQueue& queue, int32_t capacity) : m_Queue(queue), m_Capacity(capacity) {}
    JobFence* Fences() { return reinterpret_cast<JobFence*>(this + 1); }
    static void SyncAllAndFree(void* list);
    void Free();

    JobQueue& m_Queue;
    int32_t m_Capacity;
    int32_t m_Count = 0;
};
