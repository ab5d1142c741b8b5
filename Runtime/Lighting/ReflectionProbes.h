#pragma once
// The reflection probes manager, made by the render settings' class start-up and freed by their
// clean-up. It keeps the default reflection the render settings hand over (the built-in black cube
// standing in for a texture that does not resolve), the enabled probes, and flat arrays of their
// render data rebuilt each frame, over which each renderer's two probes and blend weight are
// chosen without touching the probe objects. Real-time probes update through two queues: full
// updates all run in the next update, time-sliced steps one per update; each update renders into
// a pooled capture record and publishes into the probe's own texture. Main thread.
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class Camera;
class GfxDevice;
class ReflectionProbe;
class Texture;
struct ReflectionProbeRenderData;

// One probe as a renderer samples it.
struct ReflectionProbeSlot
{
    Vector3f boxCenter;
    Vector3f boxExtents;
    TextureID textureID = 0;
    ShaderVector4 decodeValues;
    Vector3f probePosition;
    float boxProjection = 0.0f;
};

// The two probes of a renderer; the first weighs blendWeight, the second the rest.
struct ReflectionProbeBlendData
{
    // All bytes zero, so that two records compare byte for byte.
    void Clear() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

    ReflectionProbeSlot slots[2];
    float blendWeight = 0.0f;
};

// A cube probe's render data, in the order of the cube bounds.
struct CubeProbeData
{
    TextureID textureID = 0;
    ShaderVector4 decodeValues;
    Vector3f probePosition;
    float boxProjection = 0.0f;
    int32_t importance = 0;
};

struct CardProbeBounds
{
    Vector3f position;
    Vector3f facing;
};

struct CardProbeData
{
    // Axes over the probe's (at least 0.01) lossy scale.
    Vector3f xAxisOverWidth;
    Vector3f yAxisOverHeight;
    TextureID textureID = 0;
    ShaderVector4 decodeValues;
};

// Probe usage of a renderer.
enum ReflectionProbeUsage : int32_t
{
    kReflectionProbesOff = 0,
    kReflectionProbesBlend = 1,
    kReflectionProbesBlendWithDefault = 2,
    kReflectionProbesSimple = 3,
};

// A face mask of every cube face.
inline constexpr uint32_t kAllProbeFaces = 63;
// Card probes' lossy scale is taken as at least this.
inline constexpr float kMinProbeCardScale = 0.01f;

// Kinds of a queued update step.
enum ReflectionProbeUpdateKind : int32_t
{
    kProbeUpdateRenderFaces = 0,
    kProbeUpdateConvolveFirstLevel = 1,
    // Convolves the remaining levels and publishes.
    kProbeUpdateConvolveAndPublish = 2,
    kProbeUpdateFull = 3,
};

struct PendingProbeUpdate
{
    ReflectionProbe* probe = nullptr;
    // Bit i: cube face i.
    uint32_t faceMask = 63;
    int32_t kind = kProbeUpdateFull;
};

class ReflectionProbes
{
public:
    ReflectionProbes();
    // Frees the capture records; the object registry destroys their textures.
    ~ReflectionProbes();
    ReflectionProbes(const ReflectionProbes&) = delete;
    ReflectionProbes& operator=(const ReflectionProbes&) = delete;

    // Before each display's cameras: schedules the every-frame probes, rebuilds the render data
    // and runs the pending steps.
    void Update();
    void ScheduleEveryFrameProbes();
    // Nothing while the quality level turns real-time probes off (the queues wait); else every
    // full update, then the front time-sliced step.
    void ProcessPendingUpdates();
    // Nothing for a probe that is not listed. Kind 3 is queued once per probe.
    void Enqueue(int32_t kind, ReflectionProbe& probe, uint32_t faceMask);
    void ExecuteUpdateStep(const PendingProbeUpdate& step);
    // The probe's free capture record of the same settings, or a new one.
    ReflectionProbeRenderData& AcquireRenderData(ReflectionProbe& probe);
    // The hidden, disabled camera probes render with, made on first use.
    Camera& GetProbesCamera();
    // Destroys the owned textures of every record and empties the pool; a probe whose update was
    // in flight drops its steps and waits for a new request.
    void EmptyRenderDataPool();
    size_t GetRenderDataPoolSize() const { return m_RenderDataPool.size(); }
    const std::vector<PendingProbeUpdate>& GetImmediateQueue() const { return m_ImmediateQueue; }
    const std::deque<PendingProbeUpdate>& GetTimeSlicedQueue() const { return m_TimeSlicedQueue; }

    // The texture by instance ID (0 for none) and its intensity; rebuilds the render data.
    void SetDefaultReflection(int32_t texture, float intensity);
    // The default reflection's texture when it resolves, else the built-in black cube (null
    // before the built-in textures exist).
    Texture* GetDefaultReflectionTexture() const;
    ShaderVector4 GetDefaultReflectionDecodeValues() const;
    int32_t GetDefaultReflectionID() const { return m_DefaultReflection; }
    float GetDefaultReflectionIntensity() const { return m_DefaultReflectionIntensity; }
    const ReflectionProbeBlendData& GetDefaultBlendData() const { return m_DefaultBlendData; }

    // Enabled probes in the order they joined; a removal moves the last one into the gap.
    const dynamic_array<ReflectionProbe*>& GetProbes() const { return m_Probes; }
    void AddProbe(ReflectionProbe& probe);
    bool IsListed(const ReflectionProbe& probe) const;
    // Unlists the probe and forgets its index.
    void RemoveProbe(ReflectionProbe& probe);

    // Rebuilds the default blend data and every probe's entry in the flat arrays.
    void UpdateProbeData();
    // Refreshes only the texture and decode values of the probe's entry (black for none).
    void UpdateProbeTexture(ReflectionProbe& probe, Texture* texture);

    // The two probes a renderer of the world box, anchor transform (instance ID, 0 for none) and
    // usage 1..3 samples, and their weight.
    void SelectProbesForRenderer(const AABB& rendererBounds, int32_t probeAnchor, int32_t usage,
                                 ReflectionProbeBlendData& out) const;

    const dynamic_array<AABB>& GetCubeBounds() const { return m_CubeBounds; }
    const dynamic_array<CubeProbeData>& GetCubeData() const { return m_CubeData; }
    const dynamic_array<CardProbeBounds>& GetCardBounds() const { return m_CardBounds; }
    const dynamic_array<CardProbeData>& GetCardData() const { return m_CardData; }

private:
    void FillProbeData(ReflectionProbe& probe, int32_t index);
    void RenderProbeFaces(ReflectionProbe& probe, uint32_t faceMask);
    void ConvolveProbe(ReflectionProbe& probe, bool publish);
    void FinishProbe(ReflectionProbe& probe);
    void DropQueuedSteps(const ReflectionProbe& probe);

    int32_t m_DefaultReflection = 0;
    float m_DefaultReflectionIntensity = 1.0f;
    // By instance ID: the camera is an object of the scene's registry.
    int32_t m_ProbesCamera = 0;
    std::vector<std::unique_ptr<ReflectionProbeRenderData>> m_RenderDataPool;
    std::vector<PendingProbeUpdate> m_ImmediateQueue;
    std::deque<PendingProbeUpdate> m_TimeSlicedQueue;
    dynamic_array<ReflectionProbe*> m_Probes;
    dynamic_array<AABB> m_CubeBounds;
    dynamic_array<CubeProbeData> m_CubeData;
    dynamic_array<CardProbeBounds> m_CardBounds;
    dynamic_array<CardProbeData> m_CardData;
    ReflectionProbeBlendData m_DefaultBlendData;
};

// The probes a renderer of the usage, world box and anchor (instance ID, 0 for none) samples: the
// manager's selection for a usage above 0, else its default data (an all-zero record without a
// manager).
void SelectReflectionProbes(uint32_t usage, const AABB& rendererBounds, int32_t probeAnchor,
                            ReflectionProbeBlendData& out);
// The record as the device's built-in probe values: "kolvi_SpecCube0" and "kolvi_SpecCube1" with
// their decode values, box corners (the first minimum's w the blend weight) and positions.
void ApplyReflectionProbes(GfxDevice& device, const ReflectionProbeBlendData& data);

// -1 when the boxes do not overlap (touching boxes do); else the volume they share, at least
// 0.00001.
float CalculateIntersectionVolume(const AABB& a, const AABB& b);

// Reflection-probe captures in progress: the skybox draws a black sun while one runs.
int32_t GetReflectionProbeCaptureCount();
// Counts a capture for its lifetime, so every way out of a capture lowers the count again.
class ReflectionProbeCaptureScope
{
public:
    ReflectionProbeCaptureScope();
    ~ReflectionProbeCaptureScope();
    ReflectionProbeCaptureScope(const ReflectionProbeCaptureScope&) = delete;
    ReflectionProbeCaptureScope& operator=(const ReflectionProbeCaptureScope&) = delete;
};

void InitializeReflectionProbes();
void CleanupReflectionProbes();
// Null outside the lighting classes' lifetime.
ReflectionProbes* GetReflectionProbes();
