/*
 * Turns a scene's renderer lists and lights into what one camera draws: visible indices, render
 * nodes, active lights, shadow casters and per-object light lists. CullScene chains occlusion,
 * scene culling and node preparation through fences kept in CullResults, culls lights meanwhile,
 * then runs callbacks, copies placements and starts the light lists. Jobs hold pointers into the
 * results and the parameters, so neither may move or die while they run. PrepareOcclusion has to
 * come before AllocateVisibleLists, which keeps the first list if a visibility object was built on
 * it.
 */
#include "Runtime/Camera/Culling/CullResults.h"

#include <algorithm>
#include <bit>
#include <new>

#include "Runtime/Camera/Occlusion/IOcclusionCulling.h"
#include "Runtime/Camera/Occlusion/OcclusionQueryJobs.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/Jobs/JobBatches.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/SceneCullingJobs.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/QualitySettings.h"

namespace
{
constexpr uint64_t kMinNodesPerRenderNodeBatch = 500;

// The render-node preparation of one cull. Each batch of a list writes its own range of the render
// nodes and its own output of the visible indices that need a callback.
struct PrepareRenderNodesJob
{
    struct Batch
    {
        PrepareRenderNodesJob* job;
        int32_t list;
        JobBatchRecord range;
        // Holds positions in the list's visible indices, not node indices, so reading a node back
        // takes two lookups.
        IndexList callbacks;
    };

    CullResults* results;
    const SceneCullingParameters* parameters;
    JobQueue* queue;
    // Taken once before the batches start, so the workers and the later merge agree on which
    // renderer types have hooks.
    bool hookFlags[kRendererTypeHookListCount];
    bool anyHook;
    // Where each list's nodes begin in the shared render node array, as a running sum of the
    // visible counts.
    int32_t listStarts[kRendererListCount];
    Batch batches[kRendererListCount * kMaxJobBatches];
    uint32_t batchCount;
};

// Runs on the workers to pick the few nodes the merge must look at again. It does not say which
// callback is due; a node may need both the message and a type hook, so PrepareRenderNodes tests
// the two separately.
bool NeedsCallback(const PrepareRenderNodesJob& job, const SceneNode& node)
{
    if (node.wantsWillRenderMessage)
        return true;
    // Without hooks the renderer itself is not read here.
    if (!job.anyHook)
        return false;
    const uint8_t type = node.renderer->GetRendererType();
    // A type beyond the hook lists has no flag to read, so the range test must come first.
    return type < kRendererTypeHookListCount && job.hookFlags[type];
}

// Returns 0, meaning no fade, for a node without a LOD mask and for indices outside the
// parameters' sets or groups. The bounds are tested here because ComputeLODFade indexes its arrays
// unchecked.
float NodeLODFade(const SceneCullingParameters& parameters, const SceneNode& node)
{
    if (node.lodMask == 0 || node.lodSetIndex >= parameters.lodSetCount)
        return 0.0f;
    const CullingLODSet& set = parameters.lodSets[node.lodSetIndex];
    if (node.lodGroupIndex >= set.groupCount || set.fadeValues == nullptr)
        return 0.0f;
    return ComputeLODFade(node.lodGroupIndex, node.lodMask, set.activeMasks, set.fadeValues);
}

void PrepareRenderNodeBatch(void* userData, unsigned batchIndex)
{
    PrepareRenderNodesJob& job = *static_cast<PrepareRenderNodesJob*>(userData);
    PrepareRenderNodesJob::Batch& batch = job.batches[batchIndex];
    CullResults& results = *job.results;
    const RendererList& list = results.rendererLists[batch.list];
    const VisibleNodeList& visible = results.visibleLists[batch.list];
    // With 300 visible nodes in the first list, k = 5 of the second list lands in render node 305.
    // Batches cover separate ranges of k, so they write without locks.
    VisibleRenderNode* renderNodes = results.renderNodes.data() + job.listStarts[batch.list];
    for (uint64_t k = batch.range.start; k < batch.range.start + batch.range.count; ++k)
    {
        const SceneNode& node = list.nodes[visible.indices[k]];
        // The callback list was allocated with room for the batch's whole range, so this append
        // cannot overflow even if every node needs one.
        if (NeedsCallback(job, node))
            batch.callbacks.indices[batch.callbacks.count++] = int32_t(k);
        VisibleRenderNode& renderNode = renderNodes[k];
        renderNode.renderer = node.renderer;
        renderNode.lodFade = NodeLODFade(*job.parameters, node);
        // Must be written although it is just a default: the array was resized without
        // initialising its elements.
        renderNode.litBySecondGroup = false;
    }
}

// Runs after the scene culling job because the visible counts that size the render nodes are final
// only then. It splits the work into batches, waits for them, merges their callbacks on one thread
// and finally frees its own job record.
void PrepareRenderNodes(void* userData)
{
    PrepareRenderNodesJob& job = *static_cast<PrepareRenderNodesJob*>(userData);
    CullResults& results = *job.results;
    int32_t total = 0;
    for (int32_t list = 0; list < kRendererListCount; ++list)
    {
        // Visible counts of 300 and 40 give starts 0 and 300 and a total of 340.
        job.listStarts[list] = total;
        total += results.visibleLists[list].count;
    }
    // Every field is written: the batches fill all but the placement, which CullScene copies.
    results.renderNodes.resize_uninitialized(size_t(total));
    job.anyHook = false;
    for (int32_t type = 0; type < kRendererTypeHookListCount; ++type)
    {
        job.hookFlags[type] = GlobalCallbacks::Get().rendererTypeHooks[type].GetCount() > 0;
        job.anyHook |= job.hookFlags[type];
    }

    job.batchCount = 0;
    const uint32_t workers = job.queue != nullptr ? job.queue->GetWorkerCount() : 0;
    for (int32_t list = 0; list < kRendererListCount; ++list)
    {
        JobBatchRecord ranges[kMaxJobBatches];
        const uint32_t count =
            BuildJobBatches(ranges, uint64_t(results.visibleLists[list].count), kMinNodesPerRenderNodeBatch, workers);
        for (uint32_t i = 0; i < count; ++i)
        {
            PrepareRenderNodesJob::Batch& batch = job.batches[job.batchCount++];
            // Assigning the whole record also clears the callback list left from the raw initial
            // state, before memory is attached to it.
            batch = {&job, list, ranges[i], {}};
            AllocateIndexList(batch.callbacks, int32_t(ranges[i].count));
        }
    }
    // A single batch is run in place, as is everything when there is no queue.
    if (job.queue != nullptr && job.batchCount > 1)
    {
        JobFence batches;
        job.queue->ScheduleParallelJob(batches, &PrepareRenderNodeBatch, &job, int32_t(job.batchCount), nullptr);
        // The batches write the render nodes and callback lists through this job, so the merge and
        // the free below must not start earlier.
        SyncFence(batches);
    }
    else
        for (uint32_t i = 0; i < job.batchCount; ++i)
            PrepareRenderNodeBatch(&job, i);

    // Only this job fills the callback lists, in list and node order.
    for (uint32_t i = 0; i < job.batchCount; ++i)
    {
        PrepareRenderNodesJob::Batch& batch = job.batches[i];
        const RendererList& list = results.rendererLists[batch.list];
        const VisibleNodeList& visible = results.visibleLists[batch.list];
        for (int32_t c = 0; c < batch.callbacks.count; ++c)
        {
            // Two steps lead back to the node: the callback entry gives the position in the
            // visible list, and that gives the node's index in the renderer list.
            const SceneNode& node = list.nodes[visible.indices[batch.callbacks.indices[c]]];
            if (node.wantsWillRenderMessage)
                results.willRenderRenderers.push_back(node.renderer);
            const uint8_t type = node.renderer->GetRendererType();
            if (type < kRendererTypeHookListCount && job.hookFlags[type])
                results.rendererTypeLists[type].push_back(node.renderer);
        }
        FreeIndexList(batch.callbacks);
    }
    // The record was built by placement new in raw job memory, so it is destroyed by hand and then
    // freed. Nothing may touch the job after this; the scheduler keeps just the fence.
    job.~PrepareRenderNodesJob();
    KV_FREE(kMemTempJobAlloc, &job);
}

void ScheduleRenderNodePreparation(CullResults& results, const SceneCullingParameters& parameters, JobQueue* queue)
{
    void* memory = KV_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(PrepareRenderNodesJob), 16);
    auto* job = new (memory) PrepareRenderNodesJob{&results, &parameters, queue, {}, false, {}, {}, 0};
    // Without a queue the preparation finishes before this returns, and the job has then already
    // freed itself.
    if (queue == nullptr)
        PrepareRenderNodes(job);
    else
        queue->ScheduleJobDepends(results.nodeFence, &PrepareRenderNodes, job, results.sceneCullFence);
}

constexpr uint64_t kMinNodesPerPlacementBatch = 1000;

// The render nodes' placements, copied on the workers while the main thread waits and writes no
// renderer. A stale placement needs its renderer refreshed, which only the main thread may do, so a
// batch meeting one leaves it and says so.
struct PlacementCopyJob
{
    VisibleRenderNode* nodes;
    uint32_t batchCount;
    JobBatchRecord batches[kMaxJobBatches];
    // One flag per batch, so that workers do not write to a shared one.
    bool leftStale[kMaxJobBatches];
};

void CopyFreshPlacementBatch(void* userData, unsigned batchIndex)
{
    PlacementCopyJob& job = *static_cast<PlacementCopyJob*>(userData);
    const JobBatchRecord& batch = job.batches[batchIndex];
    // Renderers lie anywhere in memory: fetch well ahead, since a renderer's lines take longer to
    // arrive than copying a few dozen nodes (8 nodes ahead left the copy waiting on them).
    constexpr uint64_t kPrefetchDistance = 32;
    const uint64_t end = batch.start + batch.count;
    bool leftStale = false;
    for (uint64_t i = batch.start; i < end; ++i)
    {
        // Stops at the batch's own end, so the last 32 nodes of a batch are copied without a
        // fetch. The three fetches cover the addresses 0, 64 and 128 bytes into the renderer.
        if (i + kPrefetchDistance < end)
        {
            const char* ahead = reinterpret_cast<const char*>(job.nodes[i + kPrefetchDistance].renderer);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
            __builtin_prefetch(ahead + 128);
        }
        if (const TransformInfo* placement = job.nodes[i].renderer->GetFreshTransformInfo())
            job.nodes[i].transformInfo = *placement;
        else
            leftStale = true;
    }
    // Collected in a local and stored once, which keeps the loop from writing repeatedly beside
    // the other batches' flags.
    job.leftStale[batchIndex] = leftStale;
}

void CopyRenderNodePlacements(dynamic_array<VisibleRenderNode>& renderNodes, JobQueue* queue)
{
    // The job lives on the stack, which works because this function waits for the batches before
    // it goes on.
    PlacementCopyJob job{renderNodes.data(), 0, {}, {}};
    job.batchCount = BuildJobBatches(job.batches, renderNodes.size(), kMinNodesPerPlacementBatch,
                                     queue != nullptr ? queue->GetWorkerCount() : 0);
    if (queue != nullptr && job.batchCount > 1)
    {
        JobFence copied;
        queue->ScheduleParallelJob(copied, &CopyFreshPlacementBatch, &job, int32_t(job.batchCount), nullptr);
        SyncFence(copied);
    }
    else
        for (uint32_t i = 0; i < job.batchCount; ++i)
            CopyFreshPlacementBatch(&job, i);
    // Back on the calling thread, which may refresh renderers. Batches that met no stale placement
    // are skipped, so usually few nodes are visited twice.
    for (uint32_t b = 0; b < job.batchCount; ++b)
    {
        if (!job.leftStale[b])
            continue;
        for (uint64_t i = job.batches[b].start; i < job.batches[b].start + job.batches[b].count; ++i)
            if (BaseRenderer* renderer = job.nodes[i].renderer; renderer->GetFreshTransformInfo() == nullptr)
                job.nodes[i].transformInfo = renderer->GetTransformInfo();
    }
}

bool WantsShadowedLightRecord(const ActiveLight& light)
{
    return light.inShadowRange && light.visible && !light.offScreen && light.light->m_Shadows.m_Type != 0;
}

// Starts at the given index so that lights handled by an earlier call do not get a second record.
void AddShadowedLightRecords(CullResults& results, size_t first)
{
    dynamic_array<ActiveLight>& lights = results.visibleLights.lights;
    for (size_t i = first; i < lights.size(); ++i)
    {
        if (!WantsShadowedLightRecord(lights[i]))
            continue;
        // The light keeps a pointer to this element, so the array must not reallocate while
        // records are added; CullLightData reserves the room beforehand. The way back is an index,
        // which stays right even if the light array moves.
        ShadowedLightCullRecord& record = *results.shadowedLights.emplace_back();
        record.visibleLightIndex = int32_t(i);
        lights[i].shadowedLight = &record;
    }
}

// Each shadowed light's casters, per non-empty renderer list, on the workers: all of a list's
// renderers, visible or not, may shadow what the camera sees.
void ScheduleShadowCasterCulling(const SceneCullingParameters& parameters, CullResults& results, size_t firstRecord,
                                 JobQueue* queue)
{
    // Without the prepared shadow data the records stay, but with no caster lists and no jobs.
    if (!results.shadowCullPrepared)
        return;
    for (size_t r = firstRecord; r < results.shadowedLights.size(); ++r)
    {
        ShadowedLightCullRecord& record = results.shadowedLights[r];
        const SharedLightData& light = *results.visibleLights.lights[size_t(record.visibleLightIndex)].light;
        // Each record gets its own copy, because the setup fills it for this light and the jobs
        // keep a pointer to it.
        record.casterParameters = parameters;
        SetupLightCasterCull(light.m_Type, light.m_LocalToWorld.GetPosition(), light.m_LocalToWorld.GetAxisZ(),
                             results.shadowCullInfo, record.casterParameters);
        // A caster must pass both masks: a light mask of 0110 and a camera mask of 0011 leave
        // 0010.
        record.casterParameters.cullingMask = light.m_CullingMask & parameters.cullingMask;
        SetupLocalLightReach(light.m_Type, light.m_Range, light.m_SpotCotangent, light.m_LocalToWorld.GetPosition(),
                             light.m_WorldToLocal, record.reach);
        for (int32_t list = 0; list < kRendererListCount; ++list)
        {
            const RendererList& renderers = results.rendererLists[list];
            if (renderers.count == 0)
                continue;
            // Sized for the whole renderer list, since in the worst case all of it casts into the
            // light.
            AllocateIndexList(record.casterLists[list], renderers.count);
            ShadowCasterListCull& cull = record.listCulls[list];
            // The job's inputs and output are members of the record, so the record must stay where
            // it is until its caster fences have passed.
            cull.parameters = &record.casterParameters;
            cull.nodes = renderers.nodes;
            cull.bounds = renderers.bounds;
            cull.reach = &record.reach;
            cull.count = renderers.count;
            cull.out = &record.casterLists[list];
            ScheduleShadowCasterListCull(cull, queue, record.casterFences[list]);
        }
    }
}

// Missing quality settings count as shadows off.
bool QualityAllowsShadows()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && quality->GetCurrent().shadows != 0;
}
} // namespace

// Overwrites the list without freeing what it held, so a list in use must go through FreeIndexList
// first. Zero or a negative capacity gives a null pointer and capacity 0. The contents are not
// initialised.
void AllocateIndexList(IndexList& list, int32_t capacity)
{
    capacity = std::max(capacity, 0);
    list.indices = capacity > 0 ? static_cast<int32_t*>(KV_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(int32_t) * size_t(capacity), 16))
                                : nullptr;
    list.count = 0;
    list.capacity = capacity;
}

// Resets the list as well, so freeing it again finds a null pointer and does nothing.
void FreeIndexList(IndexList& list)
{
    if (list.indices != nullptr)
        KV_FREE(kMemTempJobAlloc, list.indices);
    list = IndexList();
}

CullResults::CullResults()
{
    for (dynamic_array<BaseRenderer*>& list : rendererTypeLists)
        list.set_memory_label(kMemTempJobAlloc);
    // Points into this same object, so a CullResults that was copied or moved bytewise would still
    // refer to the old one's list.
    occlusion.visibleObjects = &visibleLists[0];
}

CullResults::~CullResults()
{
    // Comes first because running jobs may still write to the lists freed below.
    WaitForJobs();
    // The visibility object was created on the first visible list's memory, so it goes before that
    // list is freed.
    if (occlusion.visibility != nullptr)
        if (IOcclusionCulling* occlusionModule = GetIOcclusionCulling())
            occlusionModule->DestroyVisibility(occlusion.visibility, false, kMemTempJobAlloc);
    for (ShadowedLightCullRecord& record : shadowedLights)
        for (IndexList& casters : record.casterLists)
            FreeIndexList(casters);
    for (VisibleNodeList& list : visibleLists)
        FreeIndexList(list);
    for (ActiveLight& light : visibleLights.lights)
        light.light->ReleaseReference();
}

// Waits for caster jobs and all four fences. The light list fence matters most after CullScene,
// which returns without waiting for it.
void CullResults::WaitForJobs()
{
    for (ShadowedLightCullRecord& record : shadowedLights)
        record.WaitForCasters();
    SyncFence(occlusionFence);
    SyncFence(sceneCullFence);
    SyncFence(nodeFence);
    SyncFence(lightListFence);
}

// Sizes the first visible list by the baked static objects and hands its memory to the visibility
// object. Without data or the module nothing changes, and AllocateVisibleLists later allocates
// that list by renderer count. The list must be empty on entry, as its pointer is overwritten.
void CullResults::PrepareOcclusion(const OcclusionData* occlusionData)
{
    IOcclusionCulling* occlusionModule = GetIOcclusionCulling();
    if (occlusionData == nullptr || occlusionModule == nullptr)
        return;
    AllocateIndexList(visibleLists[0], occlusionModule->GetStaticObjectCount(occlusionData));
    occlusion.visibility = occlusionModule->CreateVisibility(occlusionData, visibleLists[0].indices, kMemTempJobAlloc);
    occlusion.enabled = occlusion.visibility != nullptr;
}

void CullResults::AllocateVisibleLists()
{
    // With a visibility object the first list is left alone, because that object was given its
    // memory; freeing it here would leave the object with a dangling pointer. If creating it
    // failed, the list is released and sized anew.
    for (int32_t list = occlusion.visibility != nullptr ? 1 : 0; list < kRendererListCount; ++list)
    {
        FreeIndexList(visibleLists[list]);
        AllocateIndexList(visibleLists[list], rendererLists[list].count);
    }
}

// Gives a node's fade from its group's active levels. One active level yields zero or a negative
// value, two yield a value strictly between 0 and 1, and 0 means no fade, so the sign tells the
// two kinds of fade apart.
float ComputeLODFade(uint16_t groupIndex, uint32_t lodMask, const uint8_t* activeMasks, const float* fadeValues)
{
    if (lodMask == 0)
        return 0.0f;
    const uint32_t state = activeMasks[groupIndex];
    const float fade = fadeValues[groupIndex];
    const int levels = std::popcount(state);
    // A lone level with fade 0.3 returns -0.3; a negative stored fade returns 0.
    if (levels == 1)
        return fade < 0.0f ? 0.0f : -fade;
    // No fade either when the node belongs to both active levels: with state 011 and mask 011 it
    // is drawn throughout the transition.
    if (levels != 2 || (state & lodMask) == state)
        return 0.0f;
    // Isolates the lowest set bit: state 0110 gives 0010.
    const uint32_t closerLevel = state & (~state + 1);
    // The two levels get complementary values: a fade of 0.3 gives 0.3 to the lower bit's nodes
    // and 0.7 to the other's.
    const float value = (lodMask & closerLevel) != 0 ? fade : 1.0f - fade;
    // Keeps the result off 0, 0.5 and 1. A fade of 0 becomes 0.0001, so it is not mistaken for no
    // fade, and exactly 0.5 becomes 0.4999.
    return value <= 0.5f ? std::clamp(value, 0.0001f, 0.4999f) : std::clamp(value, 0.5001f, 0.9999f);
}

void CullLightData(const SharedLightData* const* lights, int32_t count, const SceneCullingParameters& parameters,
                   CullResults& results, JobQueue* queue)
{
    if (count <= 0)
        return;
    GatheredLights gathered;
    GatherLights(lights, count, parameters.cullingMask, gathered);
    // Records are pointed at by their lights, so their array never grows past this.
    results.shadowedLights.reserve(size_t(count));
    results.visibleLights.lights.reserve(results.visibleLights.lights.size() + size_t(count));

    AddDirectionalActiveLights(gathered.directional.data(), int32_t(gathered.directional.size()), results.visibleLights);
    // Taken before any record is added, so the caster culling at the end covers directional and
    // local lights alike.
    const size_t firstRecord = results.shadowedLights.size();
    AddShadowedLightRecords(results, 0);

    LightCullingOutput culled;
    JobFence localCull;
    ScheduleLightCulling(localCull, results.occlusionFence, parameters, gathered.local.data(),
                         gathered.localSpheres.data(), int32_t(gathered.local.size()), culled, queue);
    // The culling output and gathered lights are locals the jobs use, and the local lights below
    // are built from that output.
    SyncFence(localCull);
    // With two directional lights already in the array this is 2, and the second pass adds records
    // for local lights alone.
    const size_t firstLocal = results.visibleLights.lights.size();
    AddLocalActiveLights(parameters, gathered, culled, results.visibleLights);
    if (QualityAllowsShadows() && parameters.renderingPath != 0)
        AddShadowedLightRecords(results, firstLocal);
    ScheduleShadowCasterCulling(parameters, results, firstRecord, queue);
}

void CullLights(const SceneCullingParameters& parameters, CullResults& results, JobQueue* queue)
{
    const LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr)
        return;
    dynamic_array<const SharedLightData*> lights(kMemTempJobAlloc);
    CollectLightData(*manager, lights);
    CullLightData(lights.data(), int32_t(lights.size()), parameters, results, queue);
}

// Must run on the main thread, since it sends messages and refreshes renderers. The visible lists
// must be allocated beforehand. On return the render nodes and caster lists are complete, while
// the light lists may still be in work behind lightListFence.
void CullScene(const SceneCullingParameters& parameters, Camera& camera, CullResults& results, JobQueue* queue)
{
    RendererScene* scene = GetRendererScenePtr();
    // Jobs read the scene's nodes until the render nodes are copied.
    if (scene != nullptr)
        scene->SetLocked(true);
    ScheduleOcclusionQueryJobs(results.occlusionFence, parameters, results.occlusion, queue);
    ScheduleSceneCullingJobs(results.sceneCullFence, results.occlusionFence, parameters, results, queue);
    ScheduleRenderNodePreparation(results, parameters, queue);
    // Runs on this thread while the workers cull the scene.
    if (parameters.cullLights)
        CullLights(parameters, results, queue);

    // The callback reads the visible indices, so scene culling must be finished; the render nodes
    // may still be in preparation.
    SyncFence(results.sceneCullFence);
    const VisibleNodeList& staticVisible = results.visibleLists[0];
    const VisibleNodeList& dynamicVisible = results.visibleLists[1];
    GlobalCallbacks::Get().afterSceneCull.Invoke(staticVisible.indices, size_t(staticVisible.count),
                                                 dynamicVisible.indices, size_t(dynamicVisible.count));
    // The node job fills the message and hook lists read below.
    SyncFence(results.nodeFence);

    MessageData noData;
    for (BaseRenderer* renderer : results.willRenderRenderers)
        if (auto* component = dynamic_cast<Kolvi::Component*>(renderer))
        {
            NotePictureChangeFromDrawing();
            component->SendMessage(kOnWillRenderObject, noData);
        }

    for (int32_t type = 0; type < kRendererTypeHookListCount; ++type)
    {
        const dynamic_array<BaseRenderer*>& renderers = results.rendererTypeLists[type];
        // One call per type with all its visible renderers; the lists hold entries just for types
        // that had a hook when the nodes were prepared.
        if (!renderers.empty())
            GlobalCallbacks::Get().rendererTypeHooks[type].Invoke(renderers.data(), int32_t(renderers.size()), camera);
    }

    // Done after the callbacks, so a renderer moved by one of them is copied with its new
    // placement.
    CopyRenderNodePlacements(results.renderNodes, queue);
    // Caster jobs read the scene's nodes too.
    for (ShadowedLightCullRecord& record : results.shadowedLights)
        record.WaitForCasters();
    if (scene != nullptr)
        scene->SetLocked(false);

    if (parameters.cullLights)
    {
        LightListSettings settings;
        settings.renderingPath = parameters.renderingPath;
        const ActiveLights& active = results.visibleLights;
        const VisibleLightGroups lights{active.lights.data(), active.directionalCount, active.GetLocalInViewCount(),
                                        active.GetLocalOutsideCount()};
        // Started last because it reads the finished render nodes and active lights. Neither array
        // may change until the fence has passed.
        BuildPerObjectLightLists(results.lightListFence, settings, results.renderNodes, lights,
                                 results.objectLightPairs, results.objectLightOffsets, queue);
    }
}
