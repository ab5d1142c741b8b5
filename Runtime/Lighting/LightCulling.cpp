#include "Runtime/Lighting/LightCulling.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include "Runtime/Camera/SceneCullingParameters.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ExtendedAtomicOps.h"
#include "Runtime/Core/Threads/IdleSpin.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Lighting/Light.h"

namespace
{
constexpr float kMinUsableIntensity = 0.001f;
constexpr float kMinPointRange = 1e-8f;
constexpr float kMinSpotRangeAndAngle = 0.001f;
// About a microsecond of culling: small enough that the last batches, taken by whichever thread
// is free, end close together, large enough that taking one costs little beside it.
constexpr int32_t kMinLightCullBatchSize = 16;
static_assert(kMinLightCullBatchSize * sizeof(LightCullResult) % 64 == 0, "batches' results on lines of their own");
// Fewer lights than this for each worker cost more to hand out than to cull: a worker for each
// so many lights, and none for so few.
constexpr int32_t kLightsPerCullWorker = 64;
constexpr float kMinRectangleSize = 1e-5f;
constexpr float kMinClipW = 1e-7f;
constexpr float kMainLightShadowFactor = 16.0f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

LightManager* s_LightManager = nullptr;

bool IsUsableLight(const SharedLightData& light, uint32_t cameraCullingMask)
{
    if (light.m_Type == kLightArea || (light.m_ActuallyLightmapped && light.m_Lightmapping != 1) ||
        (light.m_CullingMask & cameraCullingMask) == 0 || !(light.m_Intensity >= kMinUsableIntensity))
        return false;
    if (light.m_Type == kLightPoint)
        return light.m_Range >= kMinPointRange;
    if (light.m_Type == kLightSpot)
        return light.m_Range >= kMinSpotRangeAndAngle && light.m_SpotAngle >= kMinSpotRangeAndAngle;
    return true;
}

float MainLightValue(const SharedLightData& light)
{
    const float luminance = LightLuminance(light);
    return light.m_Shadows.m_Type != 0 ? luminance * kMainLightShadowFactor : luminance;
}

// The index of the main light among the given ones, -1 for none.
template <class DataAt>
int32_t FindMainLight(int32_t count, DataAt dataAt)
{
    int32_t best = -1;
    float bestValue = -1.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const SharedLightData& light = dataAt(i);
        const float value = MainLightValue(light);
        if (value > bestValue && light.m_RenderMode != kLightRenderModeNotImportant)
        {
            best = i;
            bestValue = value;
        }
    }
    return best;
}

// The record's fields every kind of light shares, without the reference it holds once appended.
void SetSharedActiveLightFields(const SharedLightData& data, ActiveLight& record)
{
    // The reference count is all a reader of the light data changes.
    SharedLightData& light = const_cast<SharedLightData&>(data);
    record.light = &light;
    record.lightmapKind = light.m_ActuallyLightmapped && light.m_Lightmapping == 1 ? kLightmapKindMixed
                                                                                  : kLightmapKindRealtime;
    record.cullingMask = light.m_CullingMask;
    record.hasCookie = light.m_HasCookie;
    record.renderMode = light.m_RenderMode;
    record.type = light.m_Type;
    record.luminance = LightLuminance(light);
}

void AppendDirectionalActiveLight(const SharedLightData& light, ActiveLights& active)
{
    ActiveLight& record = *active.lights.emplace_back();
    SetSharedActiveLightFields(light, record);
    record.light->Retain();
    record.inShadowRange = true;
    record.visible = true;
    record.bounds = AABB{Vector3f::zero, Vector3f(kInfinity, kInfinity, kInfinity)};
    record.screenRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
}

float DistanceOutsidePlanes(const Vector3f& point, const Plane* planes, int32_t count)
{
    float outside = 0.0f;
    for (int32_t i = 0; i < count; ++i)
        outside = std::max(outside, -planes[i].GetDistanceToPoint(point));
    return outside;
}

// The record maker waits this long at most for a batch another thread culls, without one
// finishing meanwhile; then the list building makes that batch's records.
constexpr int64_t kRecordWaitNanoseconds = 50000;

void FillLocalActiveLight(ActiveLight& record, const SharedLightData& light, const Vector4f& sphere,
                          const SceneCullingParameters& parameters);

int32_t LightBatchStart(const LightCullingOutput& output, int32_t batch)
{
    return batch * output.batchSize;
}

int32_t LightBatchEnd(const LightCullingOutput& output, int32_t batch)
{
    return std::min(output.count, (batch + 1) * output.batchSize);
}

// What each light of the batch is, with its rectangle or fade, and how many of each kind.
void ClassifyLightBatch(LightCullingOutput& output, int32_t batch)
{
    const int32_t first = LightBatchStart(output, batch);
    const int32_t end = LightBatchEnd(output, batch);
    const SharedLightData* const* lights = output.lights;
    // The settings line and the placement's position line of each light, fetched all at once: a
    // light last read on another processor then misses once for the batch, not light after light.
    for (int32_t i = first; i < end; ++i)
    {
        __builtin_prefetch(&lights[i]->m_Type);
        __builtin_prefetch(&lights[i]->m_LocalToWorld.m_Data[12]);
    }
    // The planes and the arrays in locals: the byte stores below may alias anything, so members
    // read through the output would be read again for every light.
    const SceneCullingParameters& parameters = *output.parameters;
    const int32_t planeCount = parameters.cullingPlaneCount;
    Plane planes[SceneCullingParameters::kMaxCullingPlanes];
    std::copy_n(parameters.cullingPlanes, planeCount, planes);
    const Vector4f* spheres = output.spheres;
    LightCullResult* results = output.results;
    LightCullBatch& state = output.batches[batch];
    // Counted here and stored once.
    int32_t runCounts[kLightCullKindCount] = {};
    for (int32_t i = first; i < end; ++i)
    {
        const Vector4f& sphere = spheres[i];
        const float radius = sphere.w;
        const float outsideBy = DistanceOutsidePlanes(Vector3f(sphere.x, sphere.y, sphere.z), planes, planeCount);
        const bool spot = lights[i]->m_Type == kLightSpot;
        uint8_t kind = kLightCullDropped;
        if (outsideBy < radius)
        {
            const LightRectangle rect = ComputeLightRectangle(*lights[i], parameters);
            results[i].screenRect = Rectf(rect.x, rect.y, rect.width, rect.height);
            if (!rect.hasRectangle)
                kind = spot ? kLightCullUnprojectedSpot : kLightCullUnprojectedPoint;
            else if (rect.width > kMinRectangleSize && rect.height > kMinRectangleSize)
                kind = spot ? kLightCullInViewSpot : kLightCullInViewPoint;
        }
        else if (outsideBy < 2.0f * radius)
        {
            results[i].fade = 1.0f - (outsideBy - radius) / radius;
            kind = spot ? kLightCullOutsideSpot : kLightCullOutsidePoint;
        }
        results[i].kind = kind;
        if (kind != kLightCullDropped)
            ++runCounts[kind];
    }
    std::copy_n(runCounts, int32_t(kLightCullKindCount), state.runCounts);
    state.culled.store(1, std::memory_order_release);
}

// Takes the next batch nobody has taken and culls it; false when none is left.
bool CullNextLightBatch(LightCullingOutput& output)
{
    // Looked at first, so that a thread finding none left does not take the counter's line from
    // the threads still counting.
    if (output.nextBatch.load(std::memory_order_relaxed) >= output.batchCount)
        return false;
    const int32_t batch = output.nextBatch.fetch_add(1, std::memory_order_relaxed);
    if (batch >= output.batchCount)
        return false;
    ClassifyLightBatch(output, batch);
    return true;
}

// The records of a culled batch's listed lights in its kinds' runs of its slice, each taking its
// light's reference.
void MakeBatchRecords(LightCullingOutput& output, int32_t batch)
{
    const int32_t first = LightBatchStart(output, batch);
    const int32_t end = LightBatchEnd(output, batch);
    const SharedLightData* const* lights = output.lights;
    const Vector4f* spheres = output.spheres;
    const SceneCullingParameters& parameters = *output.parameters;
    const LightCullResult* results = output.results;
    LightCullBatch& state = output.batches[batch];
    ActiveLight* next[kLightCullKindCount];
    for (int32_t kind = 0, start = first; kind < kLightCullKindCount; start += state.runCounts[kind++])
        next[kind] = output.records + start;
    for (int32_t i = first; i < end; ++i)
    {
        const LightCullResult& result = results[i];
        const uint8_t kind = result.kind;
        if (kind == kLightCullDropped)
            continue;
        const bool inView = kind == kLightCullInViewSpot || kind == kLightCullInViewPoint;
        const bool faded = kind == kLightCullOutsideSpot || kind == kLightCullOutsidePoint;
        const SharedLightData& light = *lights[i];
        // Not cleared first: every field is stored below, and clearing cost a string store per light.
        ActiveLight& record = *next[kind]++;
        record.shadowedLight = nullptr;
        SetSharedActiveLightFields(light, record);
        record.lightIndex = i;
        record.visible = inView;
        record.offScreen = !inView;
        record.screenRect = inView ? result.screenRect : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
        record.fade = faded ? result.fade : 1.0f;
        FillLocalActiveLight(record, light, spheres[i], parameters);
    }
    // After the records: each reference waits for the stores before it.
    for (int32_t i = first; i < end; ++i)
        if (results[i].kind != kLightCullDropped)
            const_cast<SharedLightData*>(lights[i])->Retain();
    state.recordsMade = true;
}

// The records of the batches culled so far; whether any batch is still being culled.
bool MakeRecordsOfCulledBatches(LightCullingOutput& output, int32_t& firstUnmade, bool& made)
{
    // The culled batches' results were written on other processors: asked for all at once, they
    // come over together instead of batch after batch.
    int32_t culled[kMaxLightCullBatches];
    int32_t culledCount = 0;
    bool culling = false;
    for (int32_t batch = firstUnmade; batch < output.batchCount; ++batch)
    {
        if (output.batches[batch].recordsMade)
            continue;
        if (output.batches[batch].culled.load(std::memory_order_acquire))
        {
            culled[culledCount++] = batch;
            const char* start = reinterpret_cast<const char*>(output.results + LightBatchStart(output, batch));
            const size_t bytes = size_t(LightBatchEnd(output, batch) - LightBatchStart(output, batch)) *
                                 sizeof(*output.results);
            for (size_t offset = 0; offset < bytes; offset += 64)
                __builtin_prefetch(start + offset);
        }
        else
            culling = true;
        if (!culling)
            firstUnmade = batch + 1;
    }
    for (int32_t i = 0; i < culledCount; ++i)
        MakeBatchRecords(output, culled[i]);
    made = culledCount > 0;
    return culling;
}

// The record maker's share while it waits on the cull: every batch's records as soon as the batch
// is culled, culling itself the batches nobody has taken when it has none to make. Leaves to the
// list building a batch still culled elsewhere after a short spin.
void MakeRecordsAsBatchesFinish(LightCullingOutput& output)
{
    output.recordMakerStarted = true;
    IdleSpin spin(kRecordWaitNanoseconds);
    int32_t firstUnmade = 0;
    for (;;)
    {
        bool made = false;
        const bool culling = MakeRecordsOfCulledBatches(output, firstUnmade, made);
        if (made || CullNextLightBatch(output))
        {
            spin.Start();
            continue;
        }
        if (!culling || !spin.GoesOn())
            return;
        SpinPause();
    }
}

// Batches until none is left, for whichever thread takes a share of the cull; on the record
// maker, its records as well.
void CullLightBatches(void* userData, unsigned)
{
    LightCullingOutput& output = *static_cast<LightCullingOutput*>(userData);
    // Only the record maker reads its flag: the id first.
    if (std::this_thread::get_id() == output.recordMaker && !output.recordMakerStarted)
        MakeRecordsAsBatchesFinish(output);
    else
        while (CullNextLightBatch(output))
        {
        }
}

float ViewDepth(const Vector3f& point, const SceneCullingParameters& parameters)
{
    return Dot(parameters.viewForward, point) - Dot(parameters.viewForward, parameters.position);
}

// The spot light's pyramid: its apex, then the far square's corners.
void GetSpotPyramid(const SharedLightData& light, Vector3f (&points)[5])
{
    const Matrix4x4f& placement = light.m_LocalToWorld;
    const Vector3f apex = placement.GetPosition();
    const float range = light.m_Range;
    const float halfSize = range / light.m_SpotCotangent;
    const Vector3f centre = apex + placement.GetAxisZ() * range;
    const Vector3f right = placement.GetAxisX() * halfSize;
    const Vector3f up = placement.GetAxisY() * halfSize;
    points[0] = apex;
    points[1] = centre - right - up;
    points[2] = centre + right - up;
    points[3] = centre + right + up;
    points[4] = centre - right + up;
}

struct ClipExtents
{
    float minX = kInfinity;
    float minY = kInfinity;
    float maxX = -kInfinity;
    float maxY = -kInfinity;
};

// Widens the extents by the points' projections.
void AddProjectedPoints(const Vector3f* points, int32_t count, const SceneCullingParameters& parameters,
                        ClipExtents& extents)
{
    const Matrix4x4f& m = parameters.worldToClipMatrix;
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector3f& p = points[i];
        const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
        const Vector3f projected = m.MultiplyPoint3(p);
        const float inverseW = std::fabs(w) <= kMinClipW ? 0.0f : 1.0f / w;
        const float x = std::clamp(projected.x * inverseW, -1.0f, 1.0f);
        const float y = std::clamp(projected.y * inverseW, -1.0f, 1.0f);
        extents.minX = std::min(extents.minX, x);
        extents.maxX = std::max(extents.maxX, x);
        extents.minY = std::min(extents.minY, y);
        extents.maxY = std::max(extents.maxY, y);
    }
}

// Clips the convex face to the front of the near plane (depth >= nearDepth) and widens the
// extents by its projected points.
void AddClippedFace(const Vector3f* face, int32_t count, float nearDepth, const SceneCullingParameters& parameters,
                    ClipExtents& extents)
{
    constexpr int32_t kMaxClipped = 8;
    Vector3f clipped[kMaxClipped];
    int32_t clippedCount = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector3f& a = face[i];
        const Vector3f& b = face[(i + 1) % count];
        const float da = ViewDepth(a, parameters) - nearDepth;
        const float db = ViewDepth(b, parameters) - nearDepth;
        if (da >= 0.0f)
            clipped[clippedCount++] = a;
        if ((da >= 0.0f) != (db >= 0.0f))
            clipped[clippedCount++] = a + (b - a) * (da / (da - db));
    }
    AddProjectedPoints(clipped, clippedCount, parameters, extents);
}

bool AllInFrontOf(const Vector3f* points, int32_t count, float nearDepth, const SceneCullingParameters& parameters)
{
    for (int32_t i = 0; i < count; ++i)
        if (ViewDepth(points[i], parameters) < nearDepth)
            return false;
    return true;
}

// The bounds, plane flags and shadow range of a spot or point light's record.
void FillLocalActiveLight(ActiveLight& record, const SharedLightData& light, const Vector4f& sphere,
                          const SceneCullingParameters& parameters)
{
    const Vector3f centre(sphere.x, sphere.y, sphere.z);
    const float radius = sphere.w;
    const float near = parameters.nearPlaneDistance;
    const float far = parameters.farPlaneDistance;
    const float centreDepth = ViewDepth(centre, parameters);
    record.position = light.m_LocalToWorld.GetPosition();
    record.range = light.m_Range;
    float nearestDepth;
    if (light.m_Type == kLightSpot)
    {
        Vector3f pyramid[5];
        GetSpotPyramid(light, pyramid);
        float minDepth = kInfinity;
        float maxDepth = -kInfinity;
        Vector3f boxMin = pyramid[0];
        Vector3f boxMax = pyramid[0];
        for (const Vector3f& point : pyramid)
        {
            const float depth = ViewDepth(point, parameters);
            minDepth = std::min(minDepth, depth);
            maxDepth = std::max(maxDepth, depth);
            boxMin = Vector3f(std::min(boxMin.x, point.x), std::min(boxMin.y, point.y), std::min(boxMin.z, point.z));
            boxMax = Vector3f(std::max(boxMax.x, point.x), std::max(boxMax.y, point.y), std::max(boxMax.z, point.z));
        }
        record.crossesNearPlane = minDepth <= near * 1.001f;
        record.crossesFarPlane = maxDepth >= far * 0.999f;
        nearestDepth = std::max(minDepth, centreDepth - radius);
        if (nearestDepth > far)
        {
            record.visible = false;
            record.screenRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
        }
        record.bounds = AABB{(boxMin + boxMax) * 0.5f, (boxMax - boxMin) * 0.5f};
    }
    else
    {
        record.bounds = AABB{centre, Vector3f(radius, radius, radius)};
        nearestDepth = centreDepth - radius;
        record.crossesNearPlane = centreDepth - 1.27f * radius <= near * 1.001f;
        record.crossesFarPlane = centreDepth + 1.27f * radius >= far * 0.999f;
    }
    const float shadowDistance = parameters.shadowDistance;
    record.inShadowRange = nearestDepth < shadowDistance && shadowDistance > near;
    const Vector4f& cullSphere = parameters.shadowCullingSphere;
    if (record.inShadowRange && cullSphere.w > 0.0f &&
        Magnitude(centre - Vector3f(cullSphere.x, cullSphere.y, cullSphere.z)) > radius + cullSphere.w)
        record.inShadowRange = false;
    if (record.lightmapKind == kLightmapKindMixed && !record.inShadowRange)
    {
        // Its lighting is baked; only its shadows are drawn in real time.
        record.visible = false;
        record.screenRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

} // namespace

LightManager::~LightManager()
{
    while (!IsEmpty())
        m_Lights.GetNext()->Unlink();
}

void LightManager::AddLight(Light& light)
{
    NotePictureChange();
    light.m_ManagerNode.InsertBefore(m_Lights);
}

void LightManager::RemoveLight(Light& light)
{
    NotePictureChange();
    light.m_ManagerNode.Unlink();
}

dynamic_array<Light*> LightManager::GetLightsOfType(int32_t type, int32_t layer) const
{
    dynamic_array<Light*> lights(kMemTempAlloc);
    const uint32_t layerBit = layer >= 0 && layer < 32 ? 1u << layer : 0u;
    ForEachLight([&](Light& light) {
        const SharedLightData& data = light.GetLightData();
        if (data.m_Type == type && (data.m_CullingMask & layerBit) != 0)
            lights.push_back(&light);
    });
    return lights;
}

int32_t LightManager::GetCount() const
{
    int32_t count = 0;
    ForEachLight([&](Light&) { ++count; });
    return count;
}

LightManager* GetLightManagerPtr()
{
    return s_LightManager;
}

void InitializeLightManager()
{
    if (!s_LightManager)
        s_LightManager = KV_NEW(LightManager, kMemRenderer);
}

void CleanupLightManager()
{
    KV_DELETE(s_LightManager, kMemRenderer);
    s_LightManager = nullptr;
}

float LightLuminance(const SharedLightData& light)
{
    const ColorRGBAf& c = light.m_Color;
    return light.m_Intensity * (0.3f * c.r + 0.59f * c.g + 0.11f * c.b);
}

Light* FindBrightestDirectionalLight(bool usableOnly)
{
    const LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr)
        return nullptr;
    dynamic_array<Light*> candidates(kMemTempAlloc);
    manager->ForEachLight([&](Light& light) {
        const SharedLightData& data = light.GetLightData();
        if (data.m_Type == kLightDirectional && (!usableOnly || IsUsableLight(data, ~0u)))
            candidates.push_back(&light);
    });
    const int32_t main = FindMainLight(int32_t(candidates.size()),
                                       [&](int32_t i) -> const SharedLightData& { return candidates[size_t(i)]->GetLightData(); });
    return main >= 0 ? candidates[size_t(main)] : nullptr;
}

LightCullingOutput::~LightCullingOutput()
{
    ReleaseUnlistedRecords();
}

void LightCullingOutput::ReleaseUnlistedRecords()
{
    for (int32_t batch = 0; batch < batchCount; ++batch)
    {
        if (!batches[batch].recordsMade)
            continue;
        batches[batch].recordsMade = false;
        // Through the records' own pointers: the caller's light array may be gone by now.
        int32_t made = 0;
        for (const int32_t count : batches[batch].runCounts)
            made += count;
        for (const ActiveLight* record = records + LightBatchStart(*this, batch); made > 0; ++record, --made)
            record->light->ReleaseReference();
    }
}

void LightCullingOutput::Resize(int32_t lightCount)
{
    constexpr size_t kCacheLine = 64;
    static_assert(alignof(ActiveLight) >= alignof(LightCullResult));
    ReleaseUnlistedRecords();
    const size_t size = size_t(std::max(lightCount, 0));
    // Room to start the results on a cache line.
    const size_t resultBytes = size * sizeof(LightCullResult) + kCacheLine;
    count = 0;
    batchCount = 0;
    if (!block.resize_uninitialized(size + (resultBytes + sizeof(ActiveLight) - 1) / sizeof(ActiveLight)))
    {
        KV_LOG_ERROR("Out of memory for the culled lights' records");
        records = nullptr;
        results = nullptr;
        return;
    }
    records = block.data();
    const uintptr_t resultsStart = reinterpret_cast<uintptr_t>(records + size);
    results = reinterpret_cast<LightCullResult*>((resultsStart + kCacheLine - 1) & ~uintptr_t(kCacheLine - 1));
    count = int32_t(size);
}

void CollectLightData(const LightManager& manager, dynamic_array<const SharedLightData*>& out)
{
    manager.ForEachLight([&](Light& light) { out.push_back(&light.GetLightData()); });
}

void GatherLights(const SharedLightData* const* lights, int32_t count, uint32_t cameraCullingMask,
                  GatheredLights& out)
{
    bool reportedUnsupported = false;
    for (int32_t i = 0; i < count; ++i)
    {
        const SharedLightData& light = *lights[i];
        if (!IsUsableLight(light, cameraCullingMask))
            continue;
        switch (light.m_Type)
        {
            case kLightDirectional:
                out.directional.push_back(&light);
                break;
            case kLightSpot:
            case kLightPoint:
            {
                const Vector3f position = light.m_LocalToWorld.GetPosition();
                // A spot light's cone fits in the sphere through its far square's corners.
                const float radius = light.m_Type == kLightSpot ? light.m_Range * light.m_SpotInverseCosine : light.m_Range;
                out.local.push_back(&light);
                out.localSpheres.push_back(Vector4f(position.x, position.y, position.z, radius));
                out.localShadows.push_back(light.m_Shadows.m_Type != 0 ? 1 : 0);
                break;
            }
            default:
                if (!reportedUnsupported)
                    KV_LOG_ERROR("Unsupported light type");
                reportedUnsupported = true;
                break;
        }
    }
}

void AddDirectionalActiveLights(const SharedLightData* const* lights, int32_t count, ActiveLights& active)
{
    const int32_t main = FindMainLight(count, [&](int32_t i) -> const SharedLightData& { return *lights[i]; });
    if (main >= 0)
        AppendDirectionalActiveLight(*lights[main], active);
    active.hasMainLight = main >= 0;
    for (int32_t i = 0; i < count; ++i)
    {
        active.hasDirectionalShadows |= lights[i]->m_Shadows.m_Type != 0;
        if (i != main)
            AppendDirectionalActiveLight(*lights[i], active);
    }
    active.directionalCount = std::max(count, 0);
}

void ScheduleLightCulling(JobFence& outFence, JobFence dependency, const SceneCullingParameters& parameters,
                          const SharedLightData* const* lights, const Vector4f* spheres, int32_t count,
                          LightCullingOutput& output, JobQueue* queue)
{
    outFence = JobFence();
    output.Resize(count);
    count = output.count;
    if (count <= 0)
        return;
    output.parameters = &parameters;
    output.lights = lights;
    output.spheres = spheres;
    const int32_t workers = queue != nullptr ? int32_t(queue->GetWorkerCount()) : 0;
    const int32_t helpers =
        count > kLightsPerCullWorker ? std::min(workers, (count + kLightsPerCullWorker - 1) / kLightsPerCullWorker) : 0;
    // On the calling thread alone, one batch: split, it measured slower. Shared, a whole number of
    // minimum batches, so that every batch's results start on a cache line.
    const int32_t perBatch = (count + kMaxLightCullBatches - 1) / kMaxLightCullBatches;
    output.batchSize = helpers == 0 ? count
                                    : std::max(kMinLightCullBatchSize, (perBatch + kMinLightCullBatchSize - 1) /
                                                                           kMinLightCullBatchSize * kMinLightCullBatchSize);
    output.batchCount = (count + output.batchSize - 1) / output.batchSize;
    output.nextBatch.store(0, std::memory_order_relaxed);
    output.recordMaker = std::this_thread::get_id();
    output.recordMakerStarted = false;
    for (int32_t b = 0; b < output.batchCount; ++b)
    {
        output.batches[b].culled.store(0, std::memory_order_relaxed);
        output.batches[b].recordsMade = false;
    }
    if (helpers == 0)
    {
        SyncFence(dependency);
        MakeRecordsAsBatchesFinish(output);
        return;
    }
    // A share for each helping worker and one more, all in one shared entry opened at once, where
    // spinning workers look every round (the queue of groups to start is looked at only every so
    // many rounds): one publication and one wake-up, not a ready job each popped one after another.
    // The scheduling thread makes records only if it takes a share while it waits on the fence;
    // when the workers took them all, AddLocalActiveLights makes every record.
    queue->ScheduleParallelJobDepends(outFence, &CullLightBatches, &output, helpers + 1, nullptr, dependency,
                                      kJobStartImmediately | kJobSharedEntry);
}

LightRectangle ComputeLightRectangle(const SharedLightData& light, const SceneCullingParameters& parameters)
{
    const float nearDepth = parameters.nearPlaneDistance +
                            1e-4f * (light.m_Range + std::fabs(parameters.nearPlaneDistance));
    ClipExtents extents;
    // A volume wholly in front of the near plane projects to the extents of its corners.
    if (light.m_Type == kLightSpot)
    {
        Vector3f pyramid[5];
        GetSpotPyramid(light, pyramid);
        if (AllInFrontOf(pyramid, 5, nearDepth, parameters))
            AddProjectedPoints(pyramid, 5, parameters, extents);
        else
        {
            AddClippedFace(pyramid + 1, 4, nearDepth, parameters, extents);
            for (int32_t side = 0; side < 4; ++side)
            {
                const Vector3f triangle[3] = {pyramid[0], pyramid[1 + side], pyramid[1 + (side + 1) % 4]};
                AddClippedFace(triangle, 3, nearDepth, parameters, extents);
            }
        }
    }
    else
    {
        const float range = light.m_Range;
        Vector3f corners[8];
        AABB{light.m_LocalToWorld.GetPosition(), Vector3f(range, range, range)}.GetVertices(corners);
        if (AllInFrontOf(corners, 8, nearDepth, parameters))
            AddProjectedPoints(corners, 8, parameters, extents);
        else
        {
            // Corner k has bit 0, 1, 2 set on the +x, +y, +z side.
            constexpr int32_t kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                              {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
            for (const auto& face : kFaces)
            {
                const Vector3f quad[4] = {corners[face[0]], corners[face[1]], corners[face[2]], corners[face[3]]};
                AddClippedFace(quad, 4, nearDepth, parameters, extents);
            }
        }
    }
    const bool hasRectangle = extents.maxX > extents.minX || extents.maxY > extents.minY;
    if (!hasRectangle)
        return LightRectangle{0.0f, 0.0f, 0.0f, 0.0f, 0};
    return LightRectangle{(extents.minX + 1.0f) * 0.5f, (extents.minY + 1.0f) * 0.5f,
                          (extents.maxX - extents.minX) * 0.5f, (extents.maxY - extents.minY) * 0.5f, 1};
}

void AddLocalActiveLights(const SceneCullingParameters&, const GatheredLights&, LightCullingOutput& output,
                          ActiveLights& active)
{
    for (int32_t b = 0; b < output.batchCount; ++b)
        if (!output.batches[b].recordsMade)
            MakeBatchRecords(output, b);
    int32_t counts[kLightCullKindCount] = {};
    for (int32_t b = 0; b < output.batchCount; ++b)
        for (int32_t kind = 0; kind < kLightCullKindCount; ++kind)
            counts[kind] += output.batches[b].runCounts[kind];
    int32_t listed = 0;
    for (const int32_t count : counts)
        listed += count;
    // The records are copied in runs (each kind's run of each batch, kind after kind) into room
    // made once; each batch's next run starts where its last one ended. Their references go with
    // them to the list.
    const size_t at = active.lights.size();
    // Without room nothing is appended; the records keep their references until the output
    // releases them.
    if (!active.lights.resize_uninitialized(at + size_t(listed)))
    {
        KV_LOG_ERROR(FormatString("Could not make room for %d culled lights", listed));
        return;
    }
    active.visibleSpotCount = counts[kLightCullInViewSpot];
    active.visiblePointCount = counts[kLightCullInViewPoint];
    active.offScreenSpotCount = counts[kLightCullOutsideSpot] + counts[kLightCullUnprojectedSpot];
    active.offScreenPointCount = counts[kLightCullOutsidePoint] + counts[kLightCullUnprojectedPoint];
    ActiveLight* out = active.lights.data() + at;
    const ActiveLight* runs[kMaxLightCullBatches];
    for (int32_t b = 0; b < output.batchCount; ++b)
    {
        runs[b] = output.records + LightBatchStart(output, b);
        output.batches[b].recordsMade = false;
    }
    for (int32_t kind = 0; kind < kLightCullKindCount; ++kind)
    {
        for (int32_t b = 0; b < output.batchCount; ++b)
        {
            const int32_t count = output.batches[b].runCounts[kind];
            out = std::copy_n(runs[b], count, out);
            runs[b] += count;
        }
    }
}
