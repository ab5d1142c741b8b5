/*
 * Runs one visibility query as a set of jobs that share a single temporary block, then folds their
 * results into the occlusion record. ScheduleOcclusionQueryJobs fills the block, RunOcclusionQuery
 * sets one failure flag per job, and CombineOcclusionQueries reads the flags once the jobs are
 * done and frees the block. The block holds plain pointers to the parameters and the record, so
 * both must stay alive until the fence completes.
 */
#include "Runtime/Camera/Occlusion/OcclusionQueryJobs.h"

#include <new>

#include "Runtime/Camera/Occlusion/IOcclusionCulling.h"
#include "Runtime/Camera/Occlusion/OcclusionRecords.h"
#include "Runtime/Camera/SceneCullingParameters.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

namespace
{
constexpr int32_t kSplitQueryJobs = 6;
constexpr uint32_t kWorkersForSplitQuery = 3;

struct OcclusionQueryJob
{
    IOcclusionCulling* occlusionModule;
    const SceneCullingParameters* parameters;
    OcclusionRecord* record;
    int32_t jobCount;
    Visibility* visibilities[kSplitQueryJobs];
    bool failed[kSplitQueryJobs];
};

void RunOcclusionQuery(void* userData, unsigned job)
{
    OcclusionQueryJob& data = *static_cast<OcclusionQueryJob*>(userData);
    // The query returns true on failure. Each job writes just its own slot, so the flags need no
    // lock.
    data.failed[job] = data.occlusionModule->QueryPortalVisibility(
        data.visibilities[job], *data.parameters, data.parameters->occlusionQueryFlags, int32_t(job), data.jobCount);
}

void CombineOcclusionQueries(void* userData)
{
    OcclusionQueryJob& data = *static_cast<OcclusionQueryJob*>(userData);
    bool failed = false;
    for (int32_t job = 0; job < data.jobCount; ++job)
        failed = failed || data.failed[job];
    if (failed)
        data.record->enabled = false;
    else
        data.occlusionModule->CombineVisibility(*data.record, data.parameters->occlusionData, data.visibilities,
                                                data.jobCount);
    // Starts at 1 because slot 0 is the record's own visibility, which must survive the query. It
    // runs after a failure too, or the extra ones would leak.
    for (int32_t job = 1; job < data.jobCount; ++job)
        data.occlusionModule->DestroyVisibility(data.visibilities[job], true, kMemTempJobAlloc);
    KV_FREE(kMemTempJobAlloc, &data);
}
} // namespace

void ScheduleOcclusionQueryJobs(JobFence& outFence, const SceneCullingParameters& parameters, OcclusionRecord& record,
                                JobQueue* queue)
{
    // Cleared first, so the early return and the inline path leave a default fence instead of a
    // stale one.
    outFence = JobFence();
    IOcclusionCulling* occlusionModule = GetIOcclusionCulling();
    if (occlusionModule == nullptr || !record.enabled || record.visibility == nullptr ||
        parameters.occlusionData == nullptr)
        return;
    const bool split = queue != nullptr && queue->GetWorkerCount() >= kWorkersForSplitQuery &&
                       parameters.occlusionObserver == nullptr;
    void* memory = KV_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(OcclusionQueryJob), 16);
    // The empty braces zero both arrays, so slots beyond jobCount stay null and false.
    OcclusionQueryJob* job = ::new (memory) OcclusionQueryJob{occlusionModule, &parameters, &record,
                                                              split ? kSplitQueryJobs : 1, {}, {}};
    job->visibilities[0] = record.visibility;
    for (int32_t k = 1; k < job->jobCount; ++k)
        job->visibilities[k] = occlusionModule->CreateVisibility(parameters.occlusionData, nullptr, kMemTempJobAlloc);
    if (queue == nullptr)
    {
        // A null queue rules out the split, so jobCount is 1 here and only job 0 runs.
        for (int32_t k = 0; k < job->jobCount; ++k)
            RunOcclusionQuery(job, unsigned(k));
        CombineOcclusionQueries(job);
        return;
    }
    // From here on the block belongs to the jobs; the combine step may already have freed it when
    // this call returns.
    queue->ScheduleParallelJob(outFence, &RunOcclusionQuery, job, job->jobCount, &CombineOcclusionQueries);
}
