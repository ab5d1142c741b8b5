/*
 * Turns bounding spheres into one state byte each and reports the bytes that changed. A cull first
 * copies what the batches need from every group into CullingGroupWork records, then slices the
 * spheres into items that CullGroupBatch hands to CullGroupRange, either inline or on queue
 * workers. Those functions write straight into each group's m_CurrentStates, so the batches must
 * have finished before SendEvents compares that array with m_PreviousStates. The list of groups
 * lives in one process-wide manager, which create and dispose keep up to date.
 */
#include "Runtime/Camera/CullingGroup.h"

#include <algorithm>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Occlusion/IOcclusionCulling.h"
#include "Runtime/Camera/SceneCullingParameters.h"
#include "Runtime/Core/Jobs/JobBatches.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Geometry/Intersection.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

namespace
{
// May be null. SendEvents then still brings the previous states up to date, so changes made
// without a hook are not reported later.
CullingGroupEventHook g_EventHook = nullptr;

constexpr uint64_t kMinSpheresPerBatch = 256;

// The values combine as bits: clearing kCullVisibility turns 3 into 2 and 1 into 0.
enum CullingGroupMode : uint8_t
{
    kCullNothing = 0,
    kCullVisibility = 1,
    kCullDistance = 2,
    kCullVisibilityAndDistance = 3,
};

// One group's inputs for one cull. The pointers refer to the group's own arrays and the caller's
// spheres, so neither may be resized or freed while batches run.
struct CullingGroupWork
{
    const Vector4f* spheres;
    uint8_t* states;
    uint8_t mode;
    bool forceBeyondLastBandInvisible;
    Vector3f reference;
    const Vector4f* thresholds;
    uint32_t bandCount;
};

// A run of one group's spheres.
struct CullingGroupBatchItem
{
    uint32_t group;
    uint32_t firstSphere;
    uint32_t count;
};

// Shared by all batches and only read by them. It points at locals of CullAndSendEvents, which
// therefore waits for the batches before it returns.
struct CullingGroupJob
{
    const SceneCullingParameters* parameters;
    // Null when the pass culls without occlusion.
    const OcclusionBuffer* occlusion;
    IOcclusionCulling* occlusionModule;
    const CullingGroupWork* groups;
    const CullingGroupBatchItem* items;
    // Batch b takes items [itemStarts[b], itemStarts[b + 1]).
    const uint32_t* itemStarts;
};

uint8_t DistanceBand(const CullingGroupWork& work, const Vector4f& sphere)
{
    const Vector3f centre(sphere.x, sphere.y, sphere.z);
    // Negative when the reference lies well inside the sphere. At distance 3 with radius 1 it is 9
    // - 1 = 8.
    const float value = SqrMagnitude(centre - work.reference) - sphere.w * sphere.w;
    uint32_t band = 0;
    // Every threshold is counted without an early exit, so the result does not depend on their
    // order. For a value of 8, thresholds 7.9 and 9 give band 1.
    for (uint32_t k = 0; k < work.bandCount; ++k)
        band += work.thresholds[k].x < value ? 1u : 0u;
    // The clamp to 127 keeps a large count from spilling into the visible bit.
    return uint8_t(std::min(band, uint32_t(kCullingGroupBandMask)));
}

// Batches may run this at the same time on one group, because their ranges do not overlap and each
// sphere has its own byte.
void CullGroupRange(const CullingGroupJob& job, const CullingGroupWork& work, uint32_t first, uint32_t end)
{
    uint8_t* states = work.states;
    if (work.mode == kCullNothing)
    {
        // Only the visible bit goes; the band bits keep their value.
        for (uint32_t i = first; i < end; ++i)
            states[i] &= uint8_t(~kCullingGroupVisibleBit);
        return;
    }
    // This assigns the whole byte, clearing the visible bit too, so it has to come before the
    // visibility step. In distance-only mode that is what makes the spheres invisible.
    if (work.mode & kCullDistance)
        for (uint32_t i = first; i < end; ++i)
            states[i] = DistanceBand(work, work.spheres[i]);
    if (work.mode & kCullVisibility)
    {
        const SceneCullingParameters& parameters = *job.parameters;
        for (uint32_t i = first; i < end; ++i)
        {
            const bool inside = IntersectSpherePlanesSIMD(work.spheres[i], parameters.packedCullingPlanes,
                                                          parameters.packedCullingPlaneCount);
            states[i] = inside ? uint8_t(states[i] | kCullingGroupVisibleBit)
                               : uint8_t(states[i] & ~kCullingGroupVisibleBit);
        }
        // Inside the planes, the occluders may still hide a sphere.
        if (job.occlusion != nullptr)
            job.occlusionModule->FlagVisibleSpheres(&work.spheres[0].x, job.occlusion, int32_t(first), int32_t(end),
                                                    states, kCullingGroupVisibleBit, true);
    }
    // Runs last, or the visibility step would set the bit again. With one threshold the only valid
    // band is 0, so a sphere in band 1 is hidden.
    if (work.forceBeyondLastBandInvisible)
        for (uint32_t i = first; i < end; ++i)
            if ((states[i] & kCullingGroupBandMask) >= work.bandCount)
                states[i] &= uint8_t(~kCullingGroupVisibleBit);
}

void CullGroupBatch(void* userData, unsigned batch)
{
    const CullingGroupJob& job = *static_cast<const CullingGroupJob*>(userData);
    for (uint32_t item = job.itemStarts[batch]; item < job.itemStarts[batch + 1]; ++item)
    {
        const CullingGroupBatchItem& range = job.items[item];
        CullGroupRange(job, job.groups[range.group], range.firstSphere, range.firstSphere + range.count);
    }
}
} // namespace

void SetCullingGroupEventHook(CullingGroupEventHook hook)
{
    g_EventHook = hook;
}

// A null pointer counts as no spheres. Both state arrays are resized together because SendEvents
// indexes them with the same i.
void CullingGroup::SetBoundingSpheres(const Vector4f* spheres, uint32_t count)
{
    m_Spheres = spheres;
    m_SphereCount = spheres != nullptr ? count : 0;
    m_CurrentStates.resize(m_SphereCount, 0);
    m_PreviousStates.resize(m_SphereCount, 0);
}

void CullingGroup::SetBandThresholds(const float* thresholds, uint32_t count)
{
    m_BandThresholds.clear();
    for (uint32_t k = 0; thresholds != nullptr && k < count; ++k)
        m_BandThresholds.push_back(Vector4f(thresholds[k], thresholds[k], thresholds[k], thresholds[k]));
}

Vector3f CullingGroup::GetReferencePosition() const
{
    const Transform* transform = m_ReferenceTransform.Dereference();
    return transform != nullptr ? transform->GetPosition() : m_ReferencePoint;
}

void CullingGroup::SendEvents(CullingGroupEventHook hook, dynamic_array<CullingGroupEvent>& scratch)
{
    // The first pass copies each state it sends into m_PreviousStates, so the second finds those
    // spheres unchanged and sends only the rest. A sphere that stays visible but changes band goes
    // in the first pass.
    for (const bool visibleOnly : {true, false})
    {
        scratch.clear();
        for (uint32_t i = 0; i < m_SphereCount; ++i)
        {
            const uint8_t current = m_CurrentStates[i];
            if (current == m_PreviousStates[i] || (visibleOnly && (current & kCullingGroupVisibleBit) == 0))
                continue;
            scratch.push_back(CullingGroupEvent{int32_t(i), m_PreviousStates[i], current, {0, 0}});
            m_PreviousStates[i] = current;
        }
        // The events are in scratch, which the next pass clears, so a hook that needs them longer
        // must copy them.
        if (hook != nullptr)
            hook(m_ScriptObject, scratch.data(), int32_t(scratch.size()));
    }
}

void CullingGroupManager::AddGroup(CullingGroup& group)
{
    group.m_Index = int32_t(m_Groups.size());
    m_Groups.push_back(&group);
}

void CullingGroupManager::RemoveGroup(CullingGroup& group)
{
    // Makes a second removal harmless, such as disposing of a group that was already taken out.
    if (group.m_Index < 0)
        return;
    CullingGroup* last = m_Groups.back();
    m_Groups[size_t(group.m_Index)] = last;
    last->m_Index = group.m_Index;
    m_Groups.pop_back();
    // Must come after the index of the moved group is set: when the group is itself the last one,
    // both names mean the same object and it has to end at -1.
    group.m_Index = -1;
}

void CullingGroupManager::CullAndSendEvents(const SceneCullingParameters& parameters, int32_t cameraInstanceID,
                                            const CullResults& results, JobFence dependency, JobQueue* queue)
{
    if (m_Groups.empty())
        return;
    dynamic_array<CullingGroupWork> groups(kMemTempJobAlloc);
    groups.reserve(m_Groups.size());
    uint64_t total = 0;
    for (CullingGroup* group : m_Groups)
    {
        const bool target = group->m_TargetCamera == cameraInstanceID;
        const bool banded = !group->m_BandThresholds.empty();
        uint8_t mode = banded ? kCullVisibilityAndDistance : kCullVisibility;
        if (!target)
            mode &= uint8_t(~kCullVisibility);
        CullingGroupWork work{group->m_Spheres, group->m_CurrentStates.data(), mode, false, Vector3f::zero, nullptr, 0};
        if (banded)
        {
            // Resolved here, before any batch is scheduled, so workers read a plain position and
            // never touch the Transform.
            work.reference = group->GetReferencePosition();
            work.thresholds = group->m_BandThresholds.data();
            work.bandCount = uint32_t(group->m_BandThresholds.size());
            work.forceBeyondLastBandInvisible = !group->m_KeepBeyondLastBand;
        }
        groups.push_back(work);
        total += group->m_SphereCount;
    }
    // With no spheres at all the hook is not called. A target group without spheres still gets its
    // two empty calls if another group has some.
    if (total == 0)
        return;

    JobBatchRecord batches[kMaxJobBatches];
    const uint32_t batchCount =
        BuildJobBatches(batches, total, kMinSpheresPerBatch, queue != nullptr ? queue->GetWorkerCount() : 0);
    // Each group's spheres are dealt out in order, a batch taking its share of the total.
    dynamic_array<CullingGroupBatchItem> items(kMemTempJobAlloc);
    uint32_t itemStarts[kMaxJobBatches + 1] = {};
    uint32_t groupIndex = 0;
    uint32_t sphere = 0;
    // For groups of 100, 0 and 500 spheres and two batches of 300, batch 0 gets group 0 whole and
    // spheres 0-199 of group 2, batch 1 gets spheres 200-499 of group 2, and itemStarts becomes 0,
    // 2, 3.
    for (uint32_t b = 0; b < batchCount; ++b)
    {
        itemStarts[b] = uint32_t(items.size());
        uint64_t room = batches[b].count;
        while (room > 0 && groupIndex < m_Groups.size())
        {
            const uint32_t left = m_Groups[groupIndex]->m_SphereCount - sphere;
            const uint32_t take = uint32_t(std::min<uint64_t>(room, left));
            if (take > 0)
                items.push_back(CullingGroupBatchItem{groupIndex, sphere, take});
            sphere += take;
            room -= take;
            // Also true at once for an empty group, which is stepped over without an item;
            // otherwise the loop would never use up its room.
            if (sphere == m_Groups[groupIndex]->m_SphereCount)
            {
                ++groupIndex;
                sphere = 0;
            }
        }
    }
    itemStarts[batchCount] = uint32_t(items.size());

    IOcclusionCulling* occlusionModule = GetIOcclusionCulling();
    const bool occluded = results.occlusion.enabled && results.occlusion.visibility != nullptr && occlusionModule != nullptr;
    // The occlusion buffer is complete once the dependency (the occlusion query) is done.
    SyncFence(dependency);
    CullingGroupJob job{&parameters, nullptr, occlusionModule, groups.data(), items.data(), itemStarts};
    if (occluded)
        job.occlusion = occlusionModule->GetOcclusionBuffer(results.occlusion.visibility);
    if (queue == nullptr)
    {
        for (uint32_t b = 0; b < batchCount; ++b)
            CullGroupBatch(&job, b);
    }
    else
    {
        JobFence fence;
        queue->ScheduleParallelJob(fence, &CullGroupBatch, &job, int32_t(batchCount), nullptr);
        // The states must be complete before events are built from them, and the job data on this
        // stack must outlive the workers.
        SyncFence(fence);
    }

    dynamic_array<CullingGroupEvent> events(kMemTempAlloc);
    // Groups of other cameras keep their previous states, so their next comparison is still with
    // what their own camera last reported.
    for (CullingGroup* group : m_Groups)
        if (group->m_TargetCamera == cameraInstanceID)
            group->SendEvents(g_EventHook, events);
}

CullingGroupManager& GetCullingGroupManager()
{
    static CullingGroupManager manager;
    return manager;
}

CullingGroup* CreateCullingGroup(ScriptingObjectPtr scriptObject)
{
    CullingGroup* group = KV_NEW(CullingGroup, kMemCulling, scriptObject);
    GetCullingGroupManager().AddGroup(*group);
    return group;
}

void DisposeCullingGroup(CullingGroup* group)
{
    if (!group)
        return;
    // Removal comes before the free so that the manager's list never holds a dangling pointer.
    GetCullingGroupManager().RemoveGroup(*group);
    KV_DELETE(group, kMemCulling);
}
