#pragma once
// Schedules many one-job groups and starts them together, so the queues and the workers are
// touched once per batch instead of once per job.
#include <cstdint>

#include "Runtime/Core/Jobs/JobQueue.h"

class JobBatchDispatcher
{
public:
    // maxGroupsPerStart: the batch starts on its own after that many groups; -1 never starts on
    // its own; -2 means the queue's worker count (at least 1).
    explicit JobBatchDispatcher(int32_t flags = kJobStartByWorker, int32_t maxGroupsPerStart = -2,
                                JobQueue& queue = *GetJobQueue());
    // Starts whatever is still waiting.
    ~JobBatchDispatcher() { KickJobs(); }
    JobBatchDispatcher(const JobBatchDispatcher&) = delete;
    JobBatchDispatcher& operator=(const JobBatchDispatcher&) = delete;

    // Syncs the slot, makes a one-job group depending on the given fence and stores its fence in
    // the slot; the job starts with the batch.
    void ScheduleJob(JobFence& slot, JobFunction function, void* userData, JobFence dependency = JobFence());
    void KickJobs();

private:
    JobQueue& m_Queue;
    int32_t m_Flags;
    int32_t m_MaxGroupsPerStart;
    int32_t m_GroupsAdded = 0;
    JobGroup* m_First = nullptr;
    JobGroup* m_Last = nullptr;
};
