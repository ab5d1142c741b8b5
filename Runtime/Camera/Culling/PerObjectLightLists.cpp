/*
 * Turns a list of visible nodes and a list of visible lights into one sorted run of light pairs
 * per node. BuildPerObjectLightLists works on the calling thread: it boils the lights down to
 * PreparedLight records, marks the nodes that take forward lights and cuts the nodes into batches.
 * BuildLightListBatch then fills a private pair list per batch, with offsets counted from that
 * list's start, and CombineLightListBatches joins the lists and shifts the offsets. The state they
 * share is one heap-allocated LightListJob, which the combine step destroys, so it has to run last
 * and once.
 */
#include "Runtime/Camera/Culling/PerObjectLightLists.h"

#include <algorithm>
#include <new>

#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/Jobs/JobBatches.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Meshes/Geometry/Intersection.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"

namespace
{
// About this many node-light tests make one batch.
constexpr uint64_t kLightTestsPerBatch = 500;
// Only a first reservation: a node reached by more lights makes its batch's list grow.
constexpr uint32_t kReservedPairsPerNode = 5;
// Inclusive: a material at queue 2500 still counts as opaque, one at 2501 does not.
constexpr int32_t kLastOpaqueQueue = 2500;

enum LightTest : uint8_t
{
    kTestDirectional,
    kTestSpot,
    kTestPoint,
};

// What every node's tests read of one light, worked out once.
struct PreparedLight
{
    // Set from the light's group for directional lights and from its type for the others.
    LightTest test;
    bool secondGroup;
    bool bakedOnly;
    uint32_t cullingMask;
    // A pair's importance is brightness times the distance factor, plus bias. The bias is added
    // last, so distance does not weaken it.
    float brightness;
    float bias;
    // Filled for directional lights too, but their test and factor return before reading the
    // sphere or the box.
    Sphere sphere;
    AABB worldBounds;
    // Spot lights: the light's projection times its world-to-local matrix, z turned round.
    Matrix4x4f worldToClip;
};

// Everything the batches read and write. It is allocated in BuildPerObjectLightLists and freed at
// the end of CombineLightListBatches.
struct LightListJob
{
    // These three point at the caller's arrays, which must neither be resized nor destroyed while
    // batches run, since the batches write through raw data pointers.
    dynamic_array<VisibleRenderNode>* nodes;
    dynamic_array<LightImportancePair>* outPairs;
    dynamic_array<uint32_t>* outOffsets;
    LightListSettings settings;
    dynamic_array<PreparedLight> lights{kMemTempJobAlloc};
    // One bit per node, set when the node takes forward lights.
    dynamic_array<uint32_t> needsLights = dynamic_array<uint32_t>(kMemTempJobAlloc);
    uint32_t batchCount = 0;
    JobBatchRecord batches[kMaxJobBatches] = {};
    // Batch b appends to batchPairs[b] alone, so the batches need no lock.
    dynamic_array<LightImportancePair> batchPairs[kMaxJobBatches];
};

float ImportanceFactor(const PreparedLight& light, const Vector3f& nodeCenter)
{
    if (light.test == kTestDirectional)
        return 1.0f;
    const Vector3f d = nodeCenter - light.sphere.m_Center;
    // Takes the squared distance, which spares a square root. With range 10, a node centre 2 away
    // gives 1 / (1 + 25 * 4 / 100) = 0.5.
    return LightAttenuationAtDistance(d.x * d.x + d.y * d.y + d.z * d.z, light.sphere.m_Radius);
}

bool LightReachesNode(const PreparedLight& light, const TransformInfo& placement)
{
    switch (light.test)
    {
        case kTestDirectional:
            return true;
        case kTestSpot:
        {
            // The cheap box test comes first, so the planes are worked out only for nodes near the
            // light.
            if (!IntersectAABBAABB(light.worldBounds, placement.worldAABB))
                return false;
            Plane planes[kFrustumPlaneCount];
            // The node's matrix is applied first, then the light's, so the planes come out in the
            // node's local space and the local box can be tested without being transformed.
            ExtractProjectionPlanes(light.worldToClip * placement.worldMatrix, planes);
            return IntersectAABBFrustum(placement.localAABB, planes);
        }
        case kTestPoint:
            // The world box may be looser than the turned local box, so a node that passes the
            // first test can still fail the second.
            return IntersectAABBSphere(placement.worldAABB, light.sphere) &&
                   IntersectTransformedAABBSphere(placement.localAABB, placement.worldMatrix,
                                                  placement.transformType & 3, light.sphere);
    }
    return false;
}

bool TakesBakedLights(const BaseRenderer& renderer, const LightListSettings& settings)
{
    const bool lightmapped = renderer.GetLightmapIndex(0) < kNoLightmapIndexAlternate;
    // On path 0 the probe test is skipped, so there only a lightmap keeps baked-only lights off a
    // renderer.
    const bool probeLit = settings.renderingPath != 0 &&
                          renderer.UsesLightProbes(settings.probeLightingMode, settings.probeFlags);
    return !lightmapped && !probeLit;
}

void BuildLightListBatch(void* userData, unsigned batchIndex)
{
    LightListJob& job = *static_cast<LightListJob*>(userData);
    const JobBatchRecord& batch = job.batches[batchIndex];
    dynamic_array<LightImportancePair>& pairs = job.batchPairs[batchIndex];
    uint32_t* offsets = job.outOffsets->data();
    VisibleRenderNode* nodes = job.nodes->data();
    for (uint64_t k = batch.start; k < batch.start + batch.count; ++k)
    {
        VisibleRenderNode& node = nodes[k];
        const size_t first = pairs.size();
        // Counted from the start of this batch's list until the combine step adds the base. It is
        // written before the skip below, so that a node without lights still gets a valid, empty
        // range.
        offsets[k] = uint32_t(first);
        // Cleared before the skip as well, so a skipped node does not keep the flag it came with.
        node.litBySecondGroup = false;
        if ((job.needsLights[k / 32] >> (k % 32) & 1u) == 0)
            continue;
        const BaseRenderer& renderer = *node.renderer;
        // The mask keeps the shift below 32. Layer 3 gives bit value 8.
        const uint32_t layerBit = 1u << (uint32_t(renderer.GetLayer()) & 31u);
        const bool takesBaked = TakesBakedLights(renderer, job.settings);
        const TransformInfo& placement = node.transformInfo;
        bool secondGroup = false;
        for (size_t i = 0; i < job.lights.size(); ++i)
        {
            const PreparedLight& light = job.lights[i];
            if ((light.cullingMask & layerBit) == 0 || (light.bakedOnly && !takesBaked) ||
                !LightReachesNode(light, placement))
                continue;
            const float importance = light.brightness * ImportanceFactor(light, placement.worldAABB.m_Center) + light.bias;
            pairs.push_back(LightImportancePair{int32_t(i), importance});
            secondGroup |= light.secondGroup;
        }
        // Sorts from this node's first pair on; the pairs before it belong to earlier nodes of the
        // batch.
        std::sort(pairs.begin() + first, pairs.end(), [](const LightImportancePair& a, const LightImportancePair& b) {
            return a.importance > b.importance;
        });
        node.litBySecondGroup = secondGroup;
    }
}

void CombineLightListBatches(void* userData)
{
    LightListJob& job = *static_cast<LightListJob*>(userData);
    size_t total = 0;
    for (uint32_t b = 0; b < job.batchCount; ++b)
        total += job.batchPairs[b].size();
    dynamic_array<LightImportancePair>& out = *job.outPairs;
    out.clear();
    out.reserve(total);
    uint32_t* offsets = job.outOffsets->data();
    for (uint32_t b = 0; b < job.batchCount; ++b)
    {
        const JobBatchRecord& batch = job.batches[b];
        // The pairs already joined. If batch 0 left 5 pairs, local offsets 0 and 2 in batch 1
        // become 5 and 7.
        const uint32_t base = uint32_t(out.size());
        for (uint64_t k = batch.start; k < batch.start + batch.count; ++k)
            offsets[k] += base;
        for (const LightImportancePair& pair : job.batchPairs[b])
            out.push_back(pair);
    }
    // The closing entry gives the last node its end, so readers can use offsets[k + 1] for it too.
    offsets[job.nodes->size()] = uint32_t(out.size());
    // The job came from placement new, so its destructor is called by hand to release the arrays
    // it holds before the block is freed. Nothing may touch job afterwards.
    job.~LightListJob();
    KV_FREE(kMemTempJobAlloc, &job);
}

PreparedLight PrepareLight(const ActiveLight& active, LightTest test, bool secondGroup)
{
    const SharedLightData& data = *active.light;
    const Vector3f position = data.m_LocalToWorld.GetPosition();
    const float range = data.m_Range;
    PreparedLight light{};
    light.test = test;
    light.secondGroup = secondGroup;
    light.bakedOnly = active.lightmapKind == kLightmapKindMixed;
    light.cullingMask = active.cullingMask;
    light.bias = GetRenderModeImportanceBias(active.renderMode);
    light.sphere = Sphere{position, range};
    light.worldBounds = AABB{position, Vector3f(range, range, range)};
    // A shadowed directional light weighs 16 times its brightness.
    const bool shadowedDirectional = test == kTestDirectional && data.m_Shadows.m_Type != 0;
    light.brightness = shadowedDirectional ? active.luminance * 16.0f : active.luminance;
    if (test == kTestSpot)
    {
        Matrix4x4f projection;
        // The near plane grows with the range but stays at least 0.0001: range 50 gives 0.0005,
        // and ranges up to 10 give the minimum.
        projection.SetPerspectiveCotan(data.m_SpotCotangent, std::max(range * 0.00001f, 0.0001f), range);
        Matrix4x4f flipZ;
        flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        light.worldToClip = projection * flipZ * data.m_WorldToLocal;
    }
    return light;
}

// Keeps the order of groups.lights, so an index into out is also the index of the visible light
// that a pair reports. Counts 2, 2 and 2 make lights 0 and 1 directional, 2 and 3 first group, 4
// and 5 second group.
void PrepareLights(const VisibleLightGroups& groups, dynamic_array<PreparedLight>& out)
{
    const int32_t firstLocal = groups.directionalCount;
    const int32_t secondLocal = firstLocal + groups.firstGroupCount;
    const int32_t end = secondLocal + groups.secondGroupCount;
    out.reserve(size_t(end));
    for (int32_t i = 0; i < end; ++i)
    {
        const ActiveLight& active = groups.lights[i];
        const LightTest test = i < firstLocal                    ? kTestDirectional
                               : active.light->m_Type == kLightSpot ? kTestSpot
                                                                    : kTestPoint;
        out.push_back(PrepareLight(active, test, i >= secondLocal));
    }
}
} // namespace

// One slot that qualifies is enough for the whole node. A renderer without material slots returns
// false.
bool NeedsForwardLights(const BaseRenderer& renderer, int32_t renderingPath)
{
    const int32_t passType = renderingPath == 2 ? ShaderLang::kPassTypeLightPrePass : ShaderLang::kPassTypeDeferred;
    for (int32_t slot = 0; slot < renderer.GetMaterialCount(); ++slot)
    {
        const Material* material = PPtr<Material>(renderer.GetMaterialID(slot)).Dereference();
        if (material == nullptr)
            material = Material::GetDefaultMaterial();
        if (material == nullptr || material->GetActualRenderQueue() > kLastOpaqueQueue)
            return true;
        const Shader* shader = material->GetShader();
        const ShaderLang::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr || runtime->GetPathSubShaderIndex(passType) < 0)
            return true;
    }
    return false;
}

void BuildPerObjectLightLists(JobFence& outFence, const LightListSettings& settings,
                              dynamic_array<VisibleRenderNode>& nodes, const VisibleLightGroups& lights,
                              dynamic_array<LightImportancePair>& outPairs, dynamic_array<uint32_t>& outOffsets,
                              JobQueue* queue)
{
    // Reset before the early return, so the caller does not go on to wait for an older job through
    // this fence.
    outFence = JobFence();
    const int32_t lightCount = lights.directionalCount + lights.firstGroupCount + lights.secondGroupCount;
    const uint64_t nodeCount = nodes.size();
    if (nodeCount == 0 || lightCount <= 0 || lights.lights == nullptr)
        return;

    auto* job = new (KV_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(LightListJob), alignof(LightListJob))) LightListJob;
    job->nodes = &nodes;
    job->outPairs = &outPairs;
    job->outOffsets = &outOffsets;
    job->settings = settings;
    PrepareLights(lights, job->lights);

    // Rounded up to whole words: 200 nodes take 7. Node 37 is bit 5 of word 1. Below path 2 all
    // bits start set and no material is looked at.
    job->needsLights.resize((nodeCount + 31) / 32, settings.renderingPath < 2 ? ~0u : 0u);
    if (settings.renderingPath >= 2)
        for (uint64_t k = 0; k < nodeCount; ++k)
            if (NeedsForwardLights(*nodes[k].renderer, settings.renderingPath))
                job->needsLights[k / 32] |= 1u << (k % 32);

    // Rounded up: 6 lights and 200 nodes are 1200 tests, so 3 jobs of 66 nodes each are asked for.
    // With more jobs than nodes the division gives 0, which the max below lifts to 1.
    const uint64_t jobsWanted = (uint64_t(lightCount) * nodeCount + kLightTestsPerBatch - 1) / kLightTestsPerBatch;
    const uint64_t nodesPerBatch = jobsWanted > 0 ? nodeCount / jobsWanted : 0;
    job->batchCount = BuildJobBatches(job->batches, nodeCount, std::max<uint64_t>(nodesPerBatch, 1),
                                      queue != nullptr ? queue->GetWorkerCount() : 0);
    for (uint32_t b = 0; b < job->batchCount; ++b)
    {
        // The label is set before reserve makes the list's first allocation.
        job->batchPairs[b].set_memory_label(kMemTempJobAlloc);
        job->batchPairs[b].reserve(job->batches[b].count * kReservedPairsPerNode);
    }
    outOffsets.clear();
    // Sized before any batch starts, because the batches write their entries through a plain
    // pointer.
    outOffsets.resize(nodeCount + 1, 0u);

    if (queue == nullptr)
    {
        for (uint32_t b = 0; b < job->batchCount; ++b)
            BuildLightListBatch(job, b);
        // Frees job, so it must stay the last use of it on this path.
        CombineLightListBatches(job);
        return;
    }
    // From here on the job belongs to the workers and the combine step, and this function may not
    // read it again.
    queue->ScheduleParallelJob(outFence, &BuildLightListBatch, job, int32_t(job->batchCount), &CombineLightListBatches);
}
