#pragma once
// ReflectionProbe (class 215): a box of the scene whose surroundings are captured in a texture
// (a cube for cube probes, a 2D texture for card probes) that the renderers inside reflect. The
// texture is baked, given by the user or rendered at run time by the reflection probes manager
// into a render texture the probe owns. Main thread only.
#include <cstdint>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/BitField.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class RenderTexture;
class Texture;
struct ReflectionProbeRenderData;

class ReflectionProbe : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(ReflectionProbe, Behaviour)
    KV_DECLARE_OBJECT_TRANSFER
public:
    enum Type : int32_t
    {
        kTypeCube = 0,
        kTypeCard = 1,
    };
    enum Mode : int32_t
    {
        kModeBaked = 0,
        kModeRealtime = 1,
        kModeCustom = 2,
    };
    enum RefreshMode : int32_t
    {
        kRefreshOnAwake = 0,
        kRefreshEveryFrame = 1,
        kRefreshViaScripting = 2,
    };
    enum TimeSlicingMode : int32_t
    {
        kTimeSliceAllFacesAtOnce = 0,
        kTimeSliceIndividualFaces = 1,
        kTimeSliceNone = 2,
    };

    ReflectionProbe(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void CheckConsistency() override;

    // What the probe shows now: the custom, real-time (black cube until published) or baked
    // texture; none for an unknown mode.
    Texture* GetProbeTexture() const;
    ShaderVector4 GetDecodeValues() const;
    // Axis-aligned in world space: the transform's rotation and scale do not turn or grow it.
    AABB GetBounds() const;
    // Destroys the real-time texture and forgets the capture record.
    void ReleaseTextures();
    // Marks the probe for a full update, queued for a listed real-time probe.
    void RequestFullUpdate();
    // Queues the steps of a time-sliced update (mode 2: a full update) unless one is scheduled;
    // the frame of the last scheduling.
    int32_t ScheduleRender(int32_t timeSlicingMode);
    // A render texture of the probe's size, format and kind, without depth, mipmapped where the
    // device samples chosen levels in shaders; created.
    RenderTexture* CreateProbeTexture() const;

    bool IsScheduled() const { return m_Scheduled; }
    bool NeedsUpdate() const { return m_NeedsUpdate; }
    int32_t GetIndex() const { return m_Index; }
    int32_t GetLastPublishedFrame() const { return m_LastPublishedFrame; }
    int32_t GetLastScheduledFrame() const { return m_LastScheduledFrame; }
    RenderTexture* GetRealtimeTexture() const { return m_RealtimeTexture.Dereference(); }
    bool IsRealtimeTextureValid() const { return m_RealtimeTextureValid; }
    ReflectionProbeRenderData* GetRenderData() const { return m_RenderData; }

    int32_t m_Type = kTypeCube;
    int32_t m_Mode = kModeBaked;
    int32_t m_RefreshMode = kRefreshOnAwake;
    int32_t m_TimeSlicingMode = kTimeSliceAllFacesAtOnce;
    int32_t m_Resolution = 128;
    // Kept for the stored form only.
    int32_t m_UpdateFrequency = 0;
    int32_t m_Importance = 1;
    Vector3f m_BoxSize{10.0f, 10.0f, 10.0f};
    Vector3f m_BoxOffset{0.0f, 0.0f, 0.0f};
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    float m_ShadowDistance = 100.0f;
    BitField m_CullingMask{0xFFFFFFFFu};
    uint32_t m_ClearFlags = 1;
    ColorRGBAf m_BackGroundColor{49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f};
    PPtr<Texture> m_BakedTexture;
    PPtr<Texture> m_CustomBakedTexture;
    float m_IntensityMultiplier = 1.0f;
    float m_BlendDistance = 1.0f;
    bool m_HDR = true;
    bool m_BoxProjection = false;
    // Kept for the stored form only.
    bool m_RenderDynamicObjects = false;
    bool m_UseOcclusionCulling = true;

protected:
    ~ReflectionProbe() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    friend class ReflectionProbes;

    bool m_Scheduled = false;
    int32_t m_LastPublishedFrame = -9999;
    int32_t m_LastScheduledFrame = -1;
    int32_t m_Index = -1;
    bool m_NeedsUpdate = true;
    // By reference: the object registry may destroy the texture first (at shut-down).
    PPtr<RenderTexture> m_RealtimeTexture;
    ReflectionProbeRenderData* m_RenderData = nullptr;
    bool m_RealtimeTextureValid = false;
};

// Whether probe textures have mip levels on the current device.
bool ReflectionProbeTexturesUseMipMaps();

// The decode values of a probe texture with an intensity (DecodeTextureValue of its usage mode, linear only
// for a texture stored linear in a linear project): the plain ones of usage 0 for none.
ShaderVector4 GetProbeTextureDecodeValues(const Texture* texture, float intensity);
