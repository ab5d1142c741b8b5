#include "Runtime/Lighting/SceneCullingJobs.h"

#include <algorithm>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Camera/Occlusion/IOcclusionCulling.h"
#include "Runtime/Core/Jobs/JobBatches.h"
#include "Runtime/Core/Jobs/JobDependencyList.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

namespace
{
constexpr uint64_t kMinNodesPerCullBatch = 256;

// One renderer list's cull: each batch fills the slice of the visible list that starts at its
// first node, so no batch needs memory of its own.
struct SceneCullListJob
{
    const SceneCullingParameters* parameters;
    RendererList list;
    // List 0 under occlusion: the buffer, used only while the record still has occlusion on when
    // the batch runs (a failed query turns it off after this job was scheduled).
    const OcclusionBuffer* occlusion;
    const OcclusionRecord* occlusionRecord;
    VisibleNodeList* visible;
    uint32_t batchCount;
    JobBatchRecord batches[kMaxJobBatches];
    int32_t batchVisibleCounts[kMaxJobBatches];
};

void CullRendererBatch(void* userData, unsigned batchIndex)
{
    SceneCullListJob& job = *static_cast<SceneCullListJob*>(userData);
    const JobBatchRecord& batch = job.batches[batchIndex];
    IndexList slice{job.visible->indices + batch.start, 0, int32_t(batch.count)};
    const bool occluded = job.occlusionRecord != nullptr && job.occlusionRecord->enabled;
    CullSceneNodeBatch(*job.parameters, job.list.nodes, job.list.bounds, int32_t(batch.start),
                       int32_t(batch.start + batch.count), occluded ? job.occlusion : nullptr, slice);
    job.batchVisibleCounts[batchIndex] = slice.count;
}

void CombineCulledBatches(void* userData)
{
    SceneCullListJob& job = *static_cast<SceneCullListJob*>(userData);
    int32_t count = 0;
    for (uint32_t i = 0; i < job.batchCount; ++i)
    {
        const int32_t* first = job.visible->indices + job.batches[i].start;
        std::copy(first, first + job.batchVisibleCounts[i], job.visible->indices + count);
        count += job.batchVisibleCounts[i];
    }
    job.visible->count = count;
    KV_FREE(kMemTempJobAlloc, &job);
}
} // namespace

int32_t CountNonEmptyRendererLists(const RendererList* lists)
{
    return int32_t(std::count_if(lists, lists + kRendererListCount, [](const RendererList& list) { return list.count > 0; }));
}

void ScheduleSceneCullingJobs(JobFence& outFence, JobFence dependency, const SceneCullingParameters& parameters,
                           CullResults& results, JobQueue* queue)
{
    outFence = JobFence();
    const int32_t listCount = CountNonEmptyRendererLists(results.rendererLists);
    JobDependencyList* group = queue != nullptr && listCount > 0 ? JobDependencyList::Create(outFence, listCount, *queue) : nullptr;
    // Whatever runs inline runs after the dependency.
    if (group == nullptr)
        SyncFence(dependency);
    IOcclusionCulling* occlusionModule = GetIOcclusionCulling();
    const uint32_t workers = queue != nullptr ? queue->GetWorkerCount() : 0;
    for (int32_t listIndex = 0; listIndex < kRendererListCount; ++listIndex)
    {
        const RendererList& list = results.rendererLists[listIndex];
        VisibleNodeList& visible = results.visibleLists[listIndex];
        visible.count = 0;
        if (list.count <= 0)
            continue;
        auto* job = static_cast<SceneCullListJob*>(KV_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(SceneCullListJob), 16));
        *job = SceneCullListJob{&parameters, list, nullptr, nullptr, &visible, 0, {}, {}};
        // A list larger than its visible list's room is cut to it.
        const uint64_t nodeCount = uint64_t(std::min(list.count, std::max(visible.capacity, 0)));
        // The occlusion query may still be running: its flag is read by the batch, never here.
        const bool occluded = listIndex == 0 && results.occlusion.visibility != nullptr && occlusionModule != nullptr;
        if (occluded)
        {
            job->occlusion = occlusionModule->GetOcclusionBuffer(results.occlusion.visibility);
            job->occlusionRecord = &results.occlusion;
            job->batches[0] = JobBatchRecord{0, nodeCount, 1};
            job->batchCount = nodeCount > 0 ? 1 : 0;
        }
        else
            job->batchCount = BuildJobBatches(job->batches, nodeCount, kMinNodesPerCullBatch, workers);
        if (job->batchCount == 0)
        {
            KV_FREE(kMemTempJobAlloc, job);
            continue;
        }
        if (group == nullptr)
        {
            for (uint32_t i = 0; i < job->batchCount; ++i)
                CullRendererBatch(job, i);
            CombineCulledBatches(job);
            continue;
        }
        group->ScheduleParallel(&CullRendererBatch, job, int32_t(job->batchCount), dependency, &CombineCulledBatches);
    }
    if (group != nullptr)
        group->Complete(outFence);
}
