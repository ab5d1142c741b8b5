/*
 * Collects one-job groups in a linked chain without handing them to the queue, then starts the
 * chain in the order it was built. Each group stays held until it is started, so its record cannot
 * be recycled while it waits here.
 */
#include "Runtime/Core/Jobs/JobBatchDispatcher.h"

#include <algorithm>

JobBatchDispatcher::JobBatchDispatcher(int32_t flags, int32_t maxGroupsPerStart, JobQueue& queue)
    : m_Queue(queue), m_Flags(flags),
      m_MaxGroupsPerStart(maxGroupsPerStart == -2 ? std::max<int32_t>(1, int32_t(queue.GetWorkerCount()))
                                                  : maxGroupsPerStart)
{
}

void JobBatchDispatcher::ScheduleJob(JobFence& slot, JobFunction function, void* userData, JobFence dependency)
{
    SyncFence(slot);
    const JobListEntry entry{function, userData};
    JobGroup* group =
        m_Queue.CreateGroupOrRunInline(1, JobQueue::JobSource{&entry, nullptr, nullptr}, nullptr, dependency);
    // Null means the job has already run inline, so the slot keeps its empty fence.
    if (!group)
        return;
    slot = m_Queue.GetFence(group);
    m_Queue.ChainUnstarted(m_Last, group);
    if (!m_First)
        m_First = group;
    m_Last = group;
    // The count climbs from 1, so a limit of -1 is not met.
    if (++m_GroupsAdded == m_MaxGroupsPerStart)
        KickJobs();
}

void JobBatchDispatcher::KickJobs()
{
    for (JobGroup* group = m_First; group;)
    {
        // Read before the start: a started group may complete and be reused at once.
        JobGroup* next = m_Queue.NextUnstarted(group);
        m_Queue.ScheduleGroup(group, m_Flags);
        group = next;
    }
    m_First = nullptr;
    m_Last = nullptr;
    m_GroupsAdded = 0;
}
