/*
 * Keeps the scene's reflection probes in flat arrays, refreshes realtime ones and picks up to two
 * cube probes to light each renderer. Each Update requests every-frame captures, rebuilds the
 * arrays, then runs queued steps that render a probe's faces, convolve them and publish the
 * result. Captures go through a pool of render records which a probe holds from its first rendered
 * face until it is published. Renderers read the arrays through SelectReflectionProbes, and
 * ApplyReflectionProbes writes the choice into the device's shader values. A probe's m_Index is a
 * position in the cube or card arrays, so it holds only until the next rebuild.
 */
#include "Runtime/Lighting/ReflectionProbes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CubemapFilters.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Core/Behaviours/TimeClocks.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Hashing/Hash128.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbeCapture.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"

namespace
{
// The single instance, created by InitializeReflectionProbes and deleted by
// CleanupReflectionProbes. It is null outside that span, so callers of GetReflectionProbes have to
// test it.
ReflectionProbes* s_ReflectionProbes = nullptr;
int32_t s_CaptureCount = 0;

// Floor shared by renderer volumes and overlap volumes. A flat quad lying inside a probe has zero
// volume on both sides; with the floor the ratio is 0.00001 / 0.00001 = 1 instead of 0 / 0.
constexpr float kMinVolume = 0.00001f;
constexpr uint32_t kProbesCameraHideFlags = 61;

// A cube probe considered for one renderer. The index points into m_CubeBounds and m_CubeData, not
// into m_Probes, and the weight is the overlap volume rather than a fraction.
struct ProbeCandidate
{
    int32_t index;
    float weight;
    int32_t importance;
};

float Volume(const AABB& box)
{
    // Extents are half sizes, hence the doubling: extents of (1, 1, 1) give a volume of 8.
    return std::max((2.0f * box.m_Extent.x) * (2.0f * box.m_Extent.y) * (2.0f * box.m_Extent.z), kMinVolume);
}

float SquaredDistance(const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// Every side of inner within or on outer's sides.
bool BoxInside(const AABB& inner, const AABB& outer)
{
    const Vector3f innerMin = inner.GetMin(), innerMax = inner.GetMax();
    const Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
    return innerMin.x >= outerMin.x && innerMin.y >= outerMin.y && innerMin.z >= outerMin.z &&
           innerMax.x <= outerMax.x && innerMax.y <= outerMax.y && innerMax.z <= outerMax.z;
}

// Grows the slot's box just enough to hold the point. On one axis, center 0 and extent 1 with a
// point at 3 give the range -1 to 3, so the new center is 1 and the new extent 2.
void Encapsulate(ReflectionProbeSlot& slot, const Vector3f& point)
{
    const Vector3f oldMin = slot.boxCenter - slot.boxExtents;
    const Vector3f oldMax = slot.boxCenter + slot.boxExtents;
    const Vector3f newMin(std::min(oldMin.x, point.x), std::min(oldMin.y, point.y), std::min(oldMin.z, point.z));
    const Vector3f newMax(std::max(oldMax.x, point.x), std::max(oldMax.y, point.y), std::max(oldMax.z, point.z));
    slot.boxCenter = (newMin + newMax) * 0.5f;
    slot.boxExtents = (newMax - newMin) * 0.5f;
}

// Returns the share of the first slot; the second slot gets the remainder. Overlap volumes become
// fractions by dividing by the renderer's volume, so that volume must be above zero, which Volume
// ensures.
float CalculateProbeBlendWeight(const ProbeCandidate& first, const ProbeCandidate* second, const AABB& box0,
                                const AABB& box1, float rendererVolume, int32_t usage)
{
    if (second && second->weight > 0.0f)
    {
        // The more important probe takes all of the volume it covers and the other one fills the
        // rest. With a renderer volume of 8 and an overlap of 6, the first probe gets 0.75.
        if (first.importance > second->importance)
            return first.weight / rendererVolume;
        if (second->importance > first.importance)
            return 1.0f - second->weight / rendererVolume;
        // At equal importance a nested box acts as the more important one, so a small probe inside
        // a large one is not drowned out by the larger overlap. Identical boxes pass this test
        // too, which favours the first candidate.
        if (BoxInside(box0, box1))
            return first.weight / rendererVolume;
        // Here the second probe is the nested one: with a renderer volume of 8 and an overlap of 2
        // it keeps 0.25 and the first gets 0.75.
        if (BoxInside(box1, box0))
            return 1.0f - second->weight / rendererVolume;
        // Neither probe dominates, so the overlaps are weighed against each other and the
        // renderer's volume drops out: overlaps of 6 and 2 give 6 / 8 = 0.75.
        return first.weight / (first.weight + second->weight);
    }
    // With a lone probe the second slot holds the default reflection, so the uncovered part of the
    // renderer fades to it: an overlap of 2 in a volume of 8 gives 0.25. Other usages show the
    // lone probe at full strength.
    if (usage == kReflectionProbesBlendWithDefault)
        return std::clamp(first.weight / rendererVolume, 0.0f, 1.0f);
    return 1.0f;
}
// Registered as a global callback, so it can't take the instance as an argument and looks it up,
// doing nothing when there is none.
void EmptyPoolOnActiveSceneChange(int32_t, int32_t)
{
    if (ReflectionProbes* probes = GetReflectionProbes())
        probes->EmptyRenderDataPool();
}

// Number of passes in a full update. Without render settings it falls back to 1, which also
// selects the single-bounce handling in RenderProbeFaces.
int32_t ReflectionBounces()
{
    const RenderSettings* settings = GetRenderSettings();
    return settings ? settings->m_ReflectionBounces : 1;
}

bool RealtimeProbesEnabled()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality && quality->GetCurrent().realtimeReflectionProbes;
}
} // namespace

// Returns the overlap volume, or -1 when the boxes are apart. Boxes that merely touch have a zero
// side and return the floor of 0.00001, so a caller testing for a weight above zero still counts
// them.
float CalculateIntersectionVolume(const AABB& a, const AABB& b)
{
    const Vector3f aMin = a.GetMin(), aMax = a.GetMax();
    const Vector3f bMin = b.GetMin(), bMax = b.GetMax();
    const float dx = std::min(aMax.x, bMax.x) - std::max(aMin.x, bMin.x);
    const float dy = std::min(aMax.y, bMax.y) - std::max(aMin.y, bMin.y);
    const float dz = std::min(aMax.z, bMax.z) - std::max(aMin.z, bMin.z);
    // Each axis is tested before multiplying, because two negative sides would give a positive
    // product and make separate boxes look as if they overlapped.
    if (dx < 0.0f || dy < 0.0f || dz < 0.0f)
        return -1.0f;
    return std::max(dx * dy * dz, kMinVolume);
}

void ReflectionProbes::SetDefaultReflection(int32_t texture, float intensity)
{
    m_DefaultReflection = texture;
    m_DefaultReflectionIntensity = intensity;
    // Rebuilds at once so that m_DefaultBlendData, which renderers copy, holds the new texture and
    // intensity without waiting for the next Update.
    UpdateProbeData();
}

Texture* ReflectionProbes::GetDefaultReflectionTexture() const
{
    // The default is stored as an instance ID and resolved on each call, so one that no longer
    // resolves turns into the black cube instead of leaving a dangling pointer.
    if (Texture* texture = PPtr<Texture>(m_DefaultReflection).Dereference())
        return texture;
    return GetBlackCubeTexture();
}

ShaderVector4 ReflectionProbes::GetDefaultReflectionDecodeValues() const
{
    return GetProbeTextureDecodeValues(GetDefaultReflectionTexture(), m_DefaultReflectionIntensity);
}

void ReflectionProbes::AddProbe(ReflectionProbe& probe)
{
    // The list holds plain pointers and does not own the probes, so a probe must be removed before
    // it is destroyed. Its place in the cube or card arrays is assigned by the next
    // UpdateProbeData.
    m_Probes.push_back(&probe);
}

void ReflectionProbes::RemoveProbe(ReflectionProbe& probe)
{
    // Marks the probe as having no array entry; FillProbeData and UpdateProbeTexture both turn
    // away an index of -1.
    probe.m_Index = -1;
    auto it = std::find(m_Probes.begin(), m_Probes.end(), &probe);
    if (it == m_Probes.end())
        return;
    *it = m_Probes.back();
    // The last probe has been moved into the gap, so removal doesn't shift the list but does
    // change its order. That is fine because indices are handed out afresh on each rebuild.
    m_Probes.pop_back();
    // Queued steps hold a raw pointer to the probe and would reach it after its removal.
    DropQueuedSteps(probe);
    // Hands the record back to the pool in case the probe leaves halfway through a time-sliced
    // capture; otherwise no other probe could reuse it.
    if (probe.m_RenderData && !probe.m_RenderData->free)
        probe.m_RenderData->free = true;
    probe.m_RenderData = nullptr;
}

void ReflectionProbes::DropQueuedSteps(const ReflectionProbe& probe)
{
    const auto ofProbe = [&](const PendingProbeUpdate& step) { return step.probe == &probe; };
    m_ImmediateQueue.erase(std::remove_if(m_ImmediateQueue.begin(), m_ImmediateQueue.end(), ofProbe),
                           m_ImmediateQueue.end());
    m_TimeSlicedQueue.erase(std::remove_if(m_TimeSlicedQueue.begin(), m_TimeSlicedQueue.end(), ofProbe),
                            m_TimeSlicedQueue.end());
}

ReflectionProbes::ReflectionProbes() = default;

ReflectionProbes::~ReflectionProbes() = default;

// The order matters. Requests come first so they can run in this same call, and the arrays are
// rebuilt before the steps because rendering and publishing patch entries through m_Index.
void ReflectionProbes::Update()
{
    ScheduleEveryFrameProbes();
    UpdateProbeData();
    ProcessPendingUpdates();
}

void ReflectionProbes::ScheduleEveryFrameProbes()
{
    for (ReflectionProbe* probe : m_Probes)
        if (probe->m_RefreshMode == ReflectionProbe::kRefreshEveryFrame &&
            probe->m_Mode == ReflectionProbe::kModeRealtime)
            probe->ScheduleRender(probe->m_TimeSlicingMode);
}

bool ReflectionProbes::IsListed(const ReflectionProbe& probe) const
{
    return std::find(m_Probes.begin(), m_Probes.end(), &probe) != m_Probes.end();
}

// Accepts work only for listed probes, since RemoveProbe is what later clears their steps. Full
// updates go to the immediate queue and partial steps to the time-sliced one, where they run in
// the order they were added.
void ReflectionProbes::Enqueue(int32_t kind, ReflectionProbe& probe, uint32_t faceMask)
{
    if (!IsListed(probe))
        return;
    if (kind != kProbeUpdateFull)
    {
        m_TimeSlicedQueue.push_back({&probe, faceMask, kind});
        return;
    }
    // One waiting full update per probe is enough. This also keeps a probe that refreshes every
    // frame from piling up entries while the queue is not being drained.
    for (const PendingProbeUpdate& step : m_ImmediateQueue)
        if (step.probe == &probe && step.kind == kProbeUpdateFull)
            return;
    m_ImmediateQueue.push_back({&probe, faceMask, kind});
    probe.m_Scheduled = true;
}

void ReflectionProbes::ProcessPendingUpdates()
{
    // Without a device nothing can render: the steps wait as they do with the setting off.
    if (!RealtimeProbesEnabled() || !IsGfxDevice())
        return;
    // A step may queue more (a probe enabled by a render): run what was queued when this began.
    std::vector<PendingProbeUpdate> immediate;
    // Steps queued during the loop land in the emptied member and run on the next call, so a
    // render that requests another render can't keep this loop going forever or disturb its
    // iteration.
    immediate.swap(m_ImmediateQueue);
    for (const PendingProbeUpdate& step : immediate)
        ExecuteUpdateStep(step);
    // One time-sliced step per call spreads a capture over several frames. The step is copied and
    // popped before it runs, because running it may change the queue.
    if (!m_TimeSlicedQueue.empty())
    {
        const PendingProbeUpdate step = m_TimeSlicedQueue.front();
        m_TimeSlicedQueue.pop_front();
        ExecuteUpdateStep(step);
    }
}

void ReflectionProbes::ExecuteUpdateStep(const PendingProbeUpdate& step)
{
    ReflectionProbe& probe = *step.probe;
    switch (step.kind)
    {
    case kProbeUpdateRenderFaces: RenderProbeFaces(probe, step.faceMask); break;
    case kProbeUpdateConvolveFirstLevel: ConvolveProbe(probe, false); break;
    case kProbeUpdateConvolveAndPublish: ConvolveProbe(probe, true); break;
    case kProbeUpdateFull:
        // Each bounce is a complete render, convolve and publish. Publishing inside the loop lets
        // the next bounce see the result of the one before; it also releases the record, so each
        // bounce acquires one again.
        for (int32_t bounce = 0, bounces = ReflectionBounces(); bounce < bounces; ++bounce)
        {
            RenderProbeFaces(probe, kAllProbeFaces);
            ConvolveProbe(probe, false);
            ConvolveProbe(probe, true);
        }
        break;
    default: break;
    }
}

// Renders the masked faces into the probe's record. A time-sliced capture comes through here with
// different masks and keeps the same record, so its faces gather in one texture until FinishProbe.
void ReflectionProbes::RenderProbeFaces(ReflectionProbe& probe, uint32_t faceMask)
{
    // A single bounce: no probe reflects another while this one renders.
    const bool singleBounce = ReflectionBounces() == 1;
    // Passing null swaps each probe's entry to a black texture for the duration of the render. The
    // UpdateProbeData call afterwards puts the real textures back.
    if (singleBounce)
        for (ReflectionProbe* listed : m_Probes)
            UpdateProbeTexture(*listed, nullptr);
    ReflectionProbeRenderData& record = probe.m_RenderData ? *probe.m_RenderData : AcquireRenderData(probe);
    probe.m_RenderData = &record;
    record.RenderProbe(probe, faceMask, probe.m_UseOcclusionCulling);
    if (singleBounce)
        UpdateProbeData();
}

// Convolution is split in two so that time slicing can spread it: the first call handles level 1,
// the publishing call handles level 2 upwards and then finishes the probe. Faces have to be
// rendered before either.
void ReflectionProbes::ConvolveProbe(ReflectionProbe& probe, bool publish)
{
    // A full update that ran in between already published the probe: a record taken now would hold
    // no capture of it.
    if (!probe.m_RenderData)
        return;
    ReflectionProbeRenderData& record = *probe.m_RenderData;
    if (!publish)
    {
        record.Convolve(true, kAllProbeFaces, 1, 1, false);
        return;
    }
    // Up to the capture texture's last level.
    const RenderTexture* capture = record.captureTexture.Dereference();
    // Levels count from 0, so a capture texture with 8 mipmaps ends at level 7 and the second part
    // covers 2 to 7.
    const int32_t lastLevel = capture ? capture->CountMipmaps() - 1 : 0;
    record.Convolve(true, kAllProbeFaces, 2, lastLevel, true);
    FinishProbe(probe);
}

// Copies the capture into the probe's own texture, refreshes its array entry and releases the
// record. The copy is what lets the pooled textures be reused by another probe straight away.
void ReflectionProbes::FinishProbe(ReflectionProbe& probe)
{
    ReflectionProbeRenderData* record = probe.m_RenderData;
    RenderTexture* published = probe.m_RealtimeTexture.Dereference();
    // The published texture is created on the first publish and overwritten by later ones while it
    // still exists.
    if (!published)
    {
        published = probe.CreateProbeTexture();
        probe.m_RealtimeTexture = PPtr<RenderTexture>(published);
    }
    if (RenderTexture* capture = record ? record->captureTexture.Dereference() : nullptr)
    {
        // A cube has to be copied face by face, so the capture is blended with itself into the
        // target; a card is flat and a plain blit will do.
        if (probe.m_Type == ReflectionProbe::kTypeCube)
            CubemapBlend(capture, capture, published, 1.0f);
        else
            Graphics::Blit(capture, published);
    }
    probe.m_RealtimeTextureValid = true;
    probe.m_Scheduled = false;
    probe.m_LastPublishedFrame = GetTimeClocks().GetFrameCount();
    FillProbeData(probe, probe.m_Index);
    probe.m_NeedsUpdate = false;
    // Once the record is free another probe may claim it, so this probe has to let go of its
    // pointer as well.
    if (record)
        record->free = true;
    probe.m_RenderData = nullptr;
}

// Finds a free record whose textures suit the probe, or adds one to the pool. Records sit behind
// unique_ptr, so the pointers that probes keep stay valid when the pool vector grows.
ReflectionProbeRenderData& ReflectionProbes::AcquireRenderData(ReflectionProbe& probe)
{
    // The device's render-texture key is 0 on the devices of this system.
    const uint64_t deviceKey = 0;
    const int32_t colorSpace = GetActiveColorSpace();
    const uint8_t hdr = probe.m_HDR ? 1 : 0;
    const uint8_t sRGB = IsActiveColorSpaceLinear() && !probe.m_HDR ? 1 : 0;
    // The seeds carry over from call to call, so the key depends on each field and on their order.
    // Two probes share records only if type, resolution, HDR, color space and sRGB all agree.
    uint64_t seed1 = 0, seed2 = 0;
    ComputeHash128(&deviceKey, sizeof(deviceKey), seed1, seed2);
    ComputeHash128(&probe.m_Type, sizeof(probe.m_Type), seed1, seed2);
    ComputeHash128(&probe.m_Resolution, sizeof(probe.m_Resolution), seed1, seed2);
    ComputeHash128(&hdr, sizeof(hdr), seed1, seed2);
    ComputeHash128(&colorSpace, sizeof(colorSpace), seed1, seed2);
    ComputeHash128(&sRGB, sizeof(sRGB), seed1, seed2);
    Hash128 key{};
    key.u64[0] = seed1;
    key.u64[1] = seed2;
    const auto makeTextures = [&](ReflectionProbeRenderData& record) {
        record.captureTexture = PPtr<RenderTexture>(probe.CreateProbeTexture());
        record.convolvedTexture = PPtr<RenderTexture>(probe.CreateProbeTexture());
        record.ownsTextures = true;
    };
    for (const std::unique_ptr<ReflectionProbeRenderData>& record : m_RenderDataPool)
        if (record->free && record->key == key)
        {
            record->free = false;
            // Textures destroyed behind the pool's back are made again.
            if (!record->captureTexture.Dereference() || !record->convolvedTexture.Dereference())
                makeTextures(*record);
            return *record;
        }
    auto record = std::make_unique<ReflectionProbeRenderData>();
    record->key = key;
    record->free = false;
    makeTextures(*record);
    m_RenderDataPool.push_back(std::move(record));
    return *m_RenderDataPool.back();
}

Camera& ReflectionProbes::GetProbesCamera()
{
    // The camera is remembered by instance ID, so if it was destroyed in the meantime the lookup
    // fails and a new one is created.
    if (Camera* camera = PPtr<Camera>(m_ProbesCamera).Dereference())
        return *camera;
    Kolvi::GameObject& holder = CreateGameObject("Reflection Probes Camera", {"Transform", "Camera"});
    holder.SetHideFlags(kProbesCameraHideFlags);
    Camera& camera = *holder.QueryComponent<Camera>();
    // Disabled: the camera loop never renders it by itself.
    camera.SetEnabled(false);
    m_ProbesCamera = camera.GetInstanceID();
    return camera;
}

void ReflectionProbes::EmptyRenderDataPool()
{
    // Probes in the middle of a capture must let go first, since clearing the pool deletes the
    // records they point to. Their remaining steps are dropped because the faces rendered so far
    // are lost, and m_NeedsUpdate marks them for a new capture.
    for (ReflectionProbe* probe : m_Probes)
        if (probe->m_RenderData)
        {
            DropQueuedSteps(*probe);
            probe->m_Scheduled = false;
            probe->m_RenderData = nullptr;
            probe->m_NeedsUpdate = true;
        }
    for (const std::unique_ptr<ReflectionProbeRenderData>& record : m_RenderDataPool)
        if (record->ownsTextures)
        {
            for (const PPtr<RenderTexture>& texture : {record->captureTexture, record->convolvedTexture})
                if (RenderTexture* owned = texture.Dereference())
                    Object::DestroySingle(owned);
        }
    m_RenderDataPool.clear();
}

// Rebuilds all arrays from m_Probes and reassigns every m_Index. Clearing keeps the vectors'
// capacity, so frames with an unchanged probe count don't allocate for them.
void ReflectionProbes::UpdateProbeData()
{
    const size_t count = m_Probes.size();
    m_CubeBounds.reserve(count);
    m_CubeData.reserve(count);
    m_CardBounds.reserve(count);
    m_CardData.reserve(count);
    m_CubeBounds.clear();
    m_CubeData.clear();
    m_CardBounds.clear();
    m_CardData.clear();

    const Texture* defaultTexture = GetDefaultReflectionTexture();
    ReflectionProbeSlot defaultSlot;
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    defaultSlot.boxCenter = Vector3f(0.0f, 0.0f, 0.0f);
    // The default reflection has no edges, so its box is infinite. Its box projection stays 0,
    // which keeps selection from doing arithmetic on that infinite box.
    defaultSlot.boxExtents = Vector3f(kInfinity, kInfinity, kInfinity);
    defaultSlot.textureID = defaultTexture ? defaultTexture->GetTextureID() : GetBlackCubeTextureID();
    defaultSlot.decodeValues = GetProbeTextureDecodeValues(defaultTexture, m_DefaultReflectionIntensity);
    defaultSlot.probePosition = Vector3f(0.0f, 0.0f, 0.0f);
    defaultSlot.boxProjection = 0.0f;
    // Both slots hold the same default, so renderers without a probe get it whatever the blend
    // weight.
    m_DefaultBlendData.slots[0] = defaultSlot;
    m_DefaultBlendData.slots[1] = defaultSlot;
    m_DefaultBlendData.blendWeight = 0.0f;

    for (ReflectionProbe* probe : m_Probes)
    {
        // Cubes and cards are numbered separately: a cube, a card and another cube get 0, 0 and 1.
        // The entry is appended before it is filled, so a probe without a transform still takes up
        // its place and the numbering holds.
        int32_t index = 0;
        if (probe->m_Type == ReflectionProbe::kTypeCard)
        {
            index = static_cast<int32_t>(m_CardBounds.size());
            m_CardBounds.emplace_back();
            m_CardData.emplace_back();
        }
        else if (probe->m_Type == ReflectionProbe::kTypeCube)
        {
            index = static_cast<int32_t>(m_CubeBounds.size());
            m_CubeBounds.emplace_back();
            m_CubeData.emplace_back();
        }
        FillProbeData(*probe, index);
    }
}

// Writes one probe's entry, either during a rebuild or alone after a publish. The index must
// already exist in the array for the probe's type; -1 means the probe has no entry.
void ReflectionProbes::FillProbeData(ReflectionProbe& probe, int32_t index)
{
    if (index == -1)
        return;
    probe.m_Index = index;
    const Texture* texture = probe.GetProbeTexture();
    const TextureID textureID = texture ? texture->GetTextureID() : 0;
    const Kolvi::GameObject* gameObject = probe.GetGameObjectPtr();
    const Transform* transformPtr = gameObject ? gameObject->QueryTransform() : nullptr;
    if (!transformPtr)
        return;
    const Transform& transform = *transformPtr;
    if (probe.m_Type == ReflectionProbe::kTypeCube)
    {
        m_CubeBounds[index] = probe.GetBounds();
        CubeProbeData& data = m_CubeData[index];
        data.textureID = textureID != 0 ? textureID : GetBlackCubeTextureID();
        data.decodeValues = GetProbeTextureDecodeValues(texture, probe.m_IntensityMultiplier);
        data.probePosition = transform.GetPosition();
        data.boxProjection = probe.m_BoxProjection ? 1.0f : 0.0f;
        data.importance = probe.m_Importance;
    }
    else if (probe.m_Type == ReflectionProbe::kTypeCard)
    {
        const Vector3f scale = transform.GetLossyScale();
        m_CardBounds[index] = {transform.GetPosition(), transform.TransformDirection(Vector3f(0.0f, 0.0f, 1.0f))};
        CardProbeData& data = m_CardData[index];
        data.textureID = textureID != 0 ? textureID : GetBlackTextureID();
        data.decodeValues = GetProbeTextureDecodeValues(texture, probe.m_IntensityMultiplier);
        // Dividing the axis by the width lets a dot product give a position as a fraction of the
        // card: at scale 4 a unit axis becomes 0.25 long, and an offset of 2 along it yields 0.5.
        // The lower limit prevents division by zero on a collapsed card.
        data.xAxisOverWidth =
            transform.TransformDirection(Vector3f(1.0f, 0.0f, 0.0f)) / std::max(scale.x, kMinProbeCardScale);
        data.yAxisOverHeight =
            transform.TransformDirection(Vector3f(0.0f, 1.0f, 0.0f)) / std::max(scale.y, kMinProbeCardScale);
    }
}

// Replaces just the texture and its decode values, leaving bounds and position alone. The change
// is temporary, as the next rebuild overwrites it.
void ReflectionProbes::UpdateProbeTexture(ReflectionProbe& probe, Texture* texture)
{
    const int32_t index = probe.m_Index;
    if (index < 0)
        return;
    const TextureID textureID = texture ? texture->GetTextureID() : 0;
    const ShaderVector4 decode = GetProbeTextureDecodeValues(texture, probe.m_IntensityMultiplier);
    if (probe.m_Type == ReflectionProbe::kTypeCube && static_cast<size_t>(index) < m_CubeData.size())
    {
        m_CubeData[index].textureID = textureID != 0 ? textureID : GetBlackCubeTextureID();
        m_CubeData[index].decodeValues = decode;
    }
    else if (probe.m_Type == ReflectionProbe::kTypeCard && static_cast<size_t>(index) < m_CardData.size())
    {
        m_CardData[index].textureID = textureID != 0 ? textureID : GetBlackTextureID();
        m_CardData[index].decodeValues = decode;
    }
}

// Fills out with the two best cube probes for a renderer, or with defaults where there are fewer.
// It reads the arrays and not the probes, so a moved probe counts from its new place only after a
// rebuild.
void ReflectionProbes::SelectProbesForRenderer(const AABB& rendererBounds, int32_t probeAnchor, int32_t usage,
                                               ReflectionProbeBlendData& out) const
{
    AABB bounds = rendererBounds;
    int32_t anchorIndex = -1;
    // An anchor that carries a usable cube probe forces that probe. Otherwise only the center
    // moves to the anchor while the renderer's size stays, so parts sharing one anchor are
    // measured from the same place.
    if (const Transform* anchor = PPtr<Transform>(probeAnchor).Dereference())
    {
        const Kolvi::GameObject* anchorObject = anchor->GetGameObjectPtr();
        const ReflectionProbe* anchorProbe = anchorObject ? anchorObject->QueryComponent<ReflectionProbe>() : nullptr;
        if (anchorProbe && anchorProbe->m_Type == ReflectionProbe::kTypeCube && anchorProbe->m_Index >= 0 &&
            static_cast<size_t>(anchorProbe->m_Index) < m_CubeData.size())
            anchorIndex = anchorProbe->m_Index;
        else
            bounds.m_Center = anchor->GetPosition();
    }
    if (m_CubeBounds.empty())
    {
        out = m_DefaultBlendData;
        return;
    }

    // At most two candidates matter; the rest are kept only to be sorted out.
    dynamic_array<ProbeCandidate> candidates(kMemTempAlloc);
    if (anchorIndex >= 0)
    {
        // The weight of 1 is a placeholder: switching to simple usage skips the weight calculation
        // and gives this sole candidate full strength.
        candidates.push_back({anchorIndex, 1.0f, m_CubeData[anchorIndex].importance});
        usage = kReflectionProbesSimple;
    }
    else
    {
        const size_t count = m_CubeBounds.size();
        for (size_t i = 0; i < count; ++i)
        {
            const float weight = CalculateIntersectionVolume(bounds, m_CubeBounds[i]);
            if (weight > 0.0f)
                candidates.push_back({static_cast<int32_t>(i), weight, m_CubeData[i].importance});
        }
        const Vector3f center = bounds.m_Center;
        // Importance decides first, then overlap, then the distance between centers.
        const auto goesFirst = [&](const ProbeCandidate& a, const ProbeCandidate& b) {
            if (a.importance != b.importance)
                return a.importance > b.importance;
            const float difference = a.weight - b.weight;
            // The difference is squared, so overlaps less than about 0.003 apart count as equal:
            // 0.002 squared is 0.000004 and falls through to distance, while 0.01 squared is
            // 0.0001 and the larger overlap wins.
            if (difference * difference > 0.00001f)
                return a.weight > b.weight;
            return SquaredDistance(center, m_CubeBounds[a.index].m_Center) <
                   SquaredDistance(center, m_CubeBounds[b.index].m_Center);
        };
        // Only the first two are read: a partial sort keeps selection linear in the probe count.
        const size_t sorted = std::min<size_t>(2, candidates.size());
        std::partial_sort(candidates.begin(), candidates.begin() + sorted, candidates.end(), goesFirst);
        if (candidates.empty())
        {
            out = m_DefaultBlendData;
            return;
        }
    }

    for (int k = 0; k < 2; ++k)
    {
        ReflectionProbeSlot& slot = out.slots[k];
        if (static_cast<size_t>(k) >= candidates.size())
        {
            // An unfilled second slot shows the default reflection, which is what a lone probe
            // fades to under kReflectionProbesBlendWithDefault.
            slot = m_DefaultBlendData.slots[1];
            continue;
        }
        const AABB& box = m_CubeBounds[candidates[k].index];
        const CubeProbeData& data = m_CubeData[candidates[k].index];
        slot.boxCenter = box.m_Center;
        slot.boxExtents = box.m_Extent;
        slot.textureID = data.textureID;
        slot.decodeValues = data.decodeValues;
        slot.probePosition = data.probePosition;
        slot.boxProjection = data.boxProjection;
    }

    if (usage == kReflectionProbesSimple)
        out.blendWeight = 1.0f;
    else
    {
        const ProbeCandidate* second = candidates.size() > 1 ? &candidates[1] : nullptr;
        const AABB& box0 = m_CubeBounds[candidates[0].index];
        const AABB& box1 = second ? m_CubeBounds[second->index] : box0;
        out.blendWeight = CalculateProbeBlendWeight(candidates[0], second, box0, box1, Volume(bounds), usage);
    }

    // Box projection needs the renderer to lie within the box, so the box is stretched to take in
    // both corners of the bounds. Only the copy in out grows; the shared m_CubeBounds stay as they
    // are for other renderers.
    for (ReflectionProbeSlot& slot : out.slots)
    {
        if (slot.boxProjection > 0.0f)
        {
            Encapsulate(slot, bounds.GetMin());
            Encapsulate(slot, bounds.GetMax());
        }
    }
}

// Entry point for renderers that also covers a missing system, where the result is cleared, and
// the off setting, where the default reflection is used instead of no reflection at all.
void SelectReflectionProbes(uint32_t usage, const AABB& rendererBounds, int32_t probeAnchor,
                            ReflectionProbeBlendData& out)
{
    const ReflectionProbes* probes = GetReflectionProbes();
    if (!probes)
    {
        out.Clear();
        return;
    }
    if (usage == kReflectionProbesOff)
        out = probes->GetDefaultBlendData();
    else
        probes->SelectProbesForRenderer(rendererBounds, probeAnchor, int32_t(usage), out);
}

void ApplyReflectionProbes(GfxDevice& device, const ReflectionProbeBlendData& data)
{
    struct ProbeSlotNames
    {
        int32_t texture = 0, decode = 0, boxMin = 0, boxMax = 0, position = 0;
    };
    // Parameter positions are looked up by name once, on the first call, and reused from then on.
    // The builtin names have to be initialized before the lookups below can find them.
    static const auto kSlots = [] {
        InitializeBuiltinShaderParamNames();
        std::array<ProbeSlotNames, 2> slots;
        const char* prefixes[2] = {"kolvi_SpecCube0", "kolvi_SpecCube1"};
        for (size_t i = 0; i < slots.size(); ++i)
        {
            const std::string prefix = prefixes[i];
            FindBuiltinTexture(prefix.c_str(), slots[i].texture);
            FindBuiltinVector((prefix + "_HDR").c_str(), slots[i].decode);
            FindBuiltinVector((prefix + "_BoxMin").c_str(), slots[i].boxMin);
            FindBuiltinVector((prefix + "_BoxMax").c_str(), slots[i].boxMax);
            FindBuiltinVector((prefix + "_ProbePosition").c_str(), slots[i].position);
        }
        return slots;
    }();
    BuiltinValuesBlock& values = device.GetBuiltinValues();
    for (size_t i = 0; i < kSlots.size(); ++i)
    {
        const ReflectionProbeSlot& slot = data.slots[i];
        const ProbeSlotNames& names = kSlots[i];
        const Vector3f boxMin = slot.boxCenter - slot.boxExtents, boxMax = slot.boxCenter + slot.boxExtents;
        values.textures[names.texture].texture = slot.textureID;
        values.textures[names.texture].textureDimension = kTexDimCube;
        values.vectors[names.decode] = slot.decodeValues;
        // The spare fourth components carry scalars: the blend weight travels with the first
        // cube's box minimum, and the box projection switch with each probe position.
        values.vectors[names.boxMin] = {boxMin.x, boxMin.y, boxMin.z, i == 0 ? data.blendWeight : 1.0f};
        values.vectors[names.boxMax] = {boxMax.x, boxMax.y, boxMax.z, 1.0f};
        values.vectors[names.position] = {slot.probePosition.x, slot.probePosition.y, slot.probePosition.z,
                                          slot.boxProjection};
    }
}

int32_t GetReflectionProbeCaptureCount()
{
    return s_CaptureCount;
}

// Counts a capture for as long as the object lives. A counter rather than a flag lets scopes nest:
// leaving an inner one drops the count from 2 to 1, so the outer capture still shows.
ReflectionProbeCaptureScope::ReflectionProbeCaptureScope()
{
    ++s_CaptureCount;
}

ReflectionProbeCaptureScope::~ReflectionProbeCaptureScope()
{
    --s_CaptureCount;
}

// Repeated calls do nothing, which also keeps the scene callback from being registered twice.
void InitializeReflectionProbes()
{
    if (s_ReflectionProbes)
        return;
    s_ReflectionProbes = KV_NEW(ReflectionProbes, kMemRenderer);
    GlobalCallbacks::Get().activeSceneChanged.Register(&EmptyPoolOnActiveSceneChange);
}

void CleanupReflectionProbes()
{
    // Unregistered only if the system exists, matching the registration made along with its
    // creation.
    if (s_ReflectionProbes)
        GlobalCallbacks::Get().activeSceneChanged.Unregister(&EmptyPoolOnActiveSceneChange);
    KV_DELETE(s_ReflectionProbes, kMemRenderer);
    s_ReflectionProbes = nullptr;
}

ReflectionProbes* GetReflectionProbes()
{
    return s_ReflectionProbes;
}
