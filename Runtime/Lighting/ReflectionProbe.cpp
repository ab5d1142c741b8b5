/*
 * Keeps a probe's settings and its side of the capture cycle; the rendering itself is the
 * manager's work. Listing, awakening and explicit requests lead to RequestFullUpdate, which queues
 * one full update, while ScheduleRender can queue the same work as a series of steps. The manager,
 * a friend class, writes its results back into m_RealtimeTexture and m_RealtimeTextureValid, and
 * GetProbeTexture reads these to choose what is shown. On removal the manager must let go of the
 * probe before ReleaseTextures clears the fields they share.
 */
#include "Runtime/Lighting/ReflectionProbe.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Behaviours/TimeClocks.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lighting/ReflectionProbeCapture.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Serialize/ObjectModel/BehaviourTransfer.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureDecodeValues.h"

namespace
{
constexpr int32_t kStoredVersion = 2;
// Before version 2 the intensity was stored in linear space.
constexpr int32_t kLastVersionWithLinearIntensity = 1;
constexpr uint32_t kProbeTextureHideFlags = 61;
constexpr int32_t kTextureDimension2D = 2;
constexpr int32_t kTextureDimensionCube = 4;
constexpr int32_t kFilterTrilinear = 2;
// Shader levels above this sample chosen mip levels.
constexpr int32_t kShaderLevelWithTextureLOD = 20;

bool DeviceSupportsHDRRenderTextures()
{
    const int32_t format = GetGfxDevice().GetDefaultHDRRTFormat();
    // The range test has to come first because the format indexes the caps table; a format outside
    // it counts as unsupported.
    return format >= 0 && format < kRenderTextureFormatCount && GetGraphicsCaps().renderTextureFormatSupported[format];
}
} // namespace

bool ReflectionProbeTexturesUseMipMaps()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // OpenGL ES 2.0 answers by its texture LOD capability instead of the shader level. Elsewhere
    // the comparison is strict: level 20 gives no mip levels, 25 does.
    if (IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererOpenGLES20)
        return caps.gles.hasShaderTextureLOD;
    return caps.shaderLevel > kShaderLevelWithTextureLOD;
}

ShaderVector4 GetProbeTextureDecodeValues(const Texture* texture, float intensity)
{
    // Baked and custom probes may have no texture, so null is a normal input here; the intensity
    // is then left out of the result.
    if (!texture)
        return GetTextureDecodeValues(0, false);
    const bool linear = IsActiveColorSpaceLinear() && texture->GetStoredColorSpace() != 0;
    return DecodeTextureValue(texture->GetUsageMode(), linear, intensity);
}

// Destroys no texture: the real-time one goes in ReleaseTextures when the probe leaves the
// manager, and the capture record belongs to the manager's pool.
ReflectionProbe::~ReflectionProbe() = default;

template <class TransferFunction>
void ReflectionProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    // A remap concerns object references alone, so it visits the two texture references and skips
    // the plain values. A new PPtr field that is stored must be added to both branches.
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_CustomBakedTexture, "m_CustomBakedTexture");
        transfer.Transfer(m_BakedTexture, "m_BakedTexture");
        return;
    }
    else
    {
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Mode, "m_Mode");
        transfer.Transfer(m_RefreshMode, "m_RefreshMode");
        transfer.Transfer(m_TimeSlicingMode, "m_TimeSlicingMode");
        transfer.Transfer(m_Resolution, "m_Resolution");
        transfer.Transfer(m_UpdateFrequency, "m_UpdateFrequency");
        transfer.Transfer(m_Importance, "m_Importance");
        transfer.Transfer(m_BoxSize, "m_BoxSize");
        transfer.Transfer(m_BoxOffset, "m_BoxOffset");
        transfer.Transfer(m_NearClip, "m_NearClip");
        transfer.Transfer(m_FarClip, "m_FarClip");
        transfer.Transfer(m_ShadowDistance, "m_ShadowDistance");
        transfer.Transfer(m_ClearFlags, "m_ClearFlags");
        transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
        transfer.Transfer(m_CullingMask, "m_CullingMask");
        transfer.Transfer(m_IntensityMultiplier, "m_IntensityMultiplier");
        transfer.Transfer(m_BlendDistance, "m_BlendDistance");
        transfer.Transfer(m_HDR, "m_HDR");
        transfer.Transfer(m_BoxProjection, "m_BoxProjection");
        transfer.Transfer(m_RenderDynamicObjects, "m_RenderDynamicObjects");
        transfer.Transfer(m_UseOcclusionCulling, "m_UseOcclusionCulling");
        // Pads after the four bools so that the references start at an aligned position; a bool
        // added to the run belongs before this call.
        transfer.Align();
        transfer.Transfer(m_CustomBakedTexture, "m_CustomBakedTexture");
        transfer.Transfer(m_BakedTexture, "m_BakedTexture");
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        {
            // Converts once, on reading: data written afterwards carries version 2 and is taken as
            // it stands. An intensity of 1 is the same in both spaces, so default probes keep
            // their look.
            if (transfer.IsVersionAtMost(kLastVersionWithLinearIntensity))
                m_IntensityMultiplier = LinearToGammaSpace(m_IntensityMultiplier);
        }
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(ReflectionProbe)

void ReflectionProbe::Reset()
{
    // Repeats the member initialisers of the header, so a changed default has to be changed in
    // both places. The texture references and the capture state, apart from the last scheduled
    // frame, keep their values.
    Super::Reset();
    m_Type = kTypeCube;
    m_Mode = kModeBaked;
    m_RefreshMode = kRefreshOnAwake;
    m_TimeSlicingMode = kTimeSliceAllFacesAtOnce;
    m_Resolution = 128;
    m_UpdateFrequency = 0;
    m_Importance = 1;
    m_BoxSize = Vector3f(10.0f, 10.0f, 10.0f);
    m_BoxOffset = Vector3f(0.0f, 0.0f, 0.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_ShadowDistance = 100.0f;
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    m_ClearFlags = 1;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);
    m_IntensityMultiplier = 1.0f;
    m_BlendDistance = 1.0f;
    m_HDR = true;
    m_BoxProjection = false;
    m_RenderDynamicObjects = false;
    m_UseOcclusionCulling = true;
    m_LastScheduledFrame = -1;
}

// Clamps numbers but lets m_Mode and m_Type through: GetProbeTexture answers an unknown mode with
// an error and null, and RenderProbe draws nothing for an unknown type.
void ReflectionProbe::CheckConsistency()
{
    Super::CheckConsistency();
    m_Resolution = std::max(m_Resolution, 2);
    m_UpdateFrequency = std::max(m_UpdateFrequency, 0);
    m_NearClip = std::max(m_NearClip, 0.01f);
    m_ShadowDistance = std::max(m_ShadowDistance, 0.0f);
    // Must follow the near clamp, as it builds on its result: near -5 and far 0 become near 0.01
    // and far 0.01001, which keeps the far plane beyond the near one.
    m_FarClip = std::max(m_FarClip, m_NearClip + 0.00001f);
    m_IntensityMultiplier = std::max(m_IntensityMultiplier, 0.0f);
    m_BlendDistance = std::max(m_BlendDistance, 0.0f);
}

void ReflectionProbe::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A scripted probe is left alone on awakening; its first capture comes from AddToManager,
    // which does not look at the refresh mode.
    if (m_RefreshMode != kRefreshViaScripting)
        RequestFullUpdate();
    // Only real-time probes render into a texture of their own here, so baked and custom ones keep
    // their flag. The request above merely queues work, so the capture that follows already uses
    // the corrected value.
    if (m_Mode == kModeRealtime && m_HDR && IsGfxDevice() && !DeviceSupportsHDRRenderTextures())
    {
        KV_LOG_INFO("HDR Render Texture not supported, disabling HDR on reflection probe.");
        m_HDR = false;
    }
}

void ReflectionProbe::AddToManager()
{
    // Listing comes before the request because the full update is queued for a listed probe.
    if (ReflectionProbes* probes = GetReflectionProbes())
        probes->AddProbe(*this);
    RequestFullUpdate();
}

void ReflectionProbe::RequestFullUpdate()
{
    // Set for baked and custom probes too, although these return before anything is queued.
    m_NeedsUpdate = true;
    if (m_Mode != kModeRealtime)
        return;
    if (ReflectionProbes* probes = GetReflectionProbes())
        probes->Enqueue(kProbeUpdateFull, *this, kAllProbeFaces);
}

int32_t ReflectionProbe::ScheduleRender(int32_t timeSlicingMode)
{
    // A second request during a running update adds no steps and returns the frame of the first
    // one.
    if (m_Scheduled)
        return m_LastScheduledFrame;
    m_Scheduled = false;
    // A record forgotten while still taken would never be reused.
    if (m_RenderData)
        m_RenderData->free = true;
    m_RenderData = nullptr;
    if (timeSlicingMode == kTimeSliceNone)
        RequestFullUpdate();
    else if (ReflectionProbes* probes = GetReflectionProbes(); probes && probes->IsListed(*this))
    {
        // Only a listed probe: an unlisted one would stay scheduled with no steps to finish it.
        if (timeSlicingMode == kTimeSliceIndividualFaces)
            for (int32_t face = 0; face < 6; ++face)
                probes->Enqueue(kProbeUpdateRenderFaces, *this, 1u << face);
        else
            probes->Enqueue(kProbeUpdateRenderFaces, *this, kAllProbeFaces);
        // The queue is worked in order, so both convolution steps must come after the faces they
        // blur. With all faces at once that makes 1 + 2 = 3 steps, with individual faces 6 + 2 =
        // 8.
        probes->Enqueue(kProbeUpdateConvolveFirstLevel, *this, kAllProbeFaces);
        probes->Enqueue(kProbeUpdateConvolveAndPublish, *this, kAllProbeFaces);
        m_Scheduled = true;
    }
    // Recorded even if the probe was unlisted and nothing was queued, so the returned frame does
    // not prove that an update is on its way; IsScheduled tells that.
    m_LastScheduledFrame = GetTimeClocks().GetFrameCount();
    return m_LastScheduledFrame;
}

RenderTexture* ReflectionProbe::CreateProbeTexture() const
{
    RenderTexture* texture = CreateObject<RenderTexture>(kMemBaseObject);
    texture->Reset();
    texture->SetHideFlags(kProbeTextureHideFlags);
    texture->SetName(GetName());
    texture->SetWidth(m_Resolution);
    texture->SetHeight(m_Resolution);
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    // Without a device the colour format stays as Reset left it.
    if (device)
        texture->SetColorFormat(m_HDR ? device->GetDefaultHDRRTFormat() : device->GetDefaultRTFormat());
    texture->SetDepthFormat(RenderTexture::kDepthFormatNone);
    texture->SetDimension(m_Type == kTypeCard ? kTextureDimension2D : kTextureDimensionCube);
    // An LDR target in a linear project needs the sRGB conversion on read and write; an HDR one
    // holds linear values directly.
    texture->SetSRGBReadWrite(IsActiveColorSpaceLinear() && !m_HDR);
    const bool mipmapped = ReflectionProbeTexturesUseMipMaps();
    texture->SetMipMap(mipmapped);
    // The lower levels are filled by the convolution with blurred images, which automatic
    // generation would replace with plain reductions.
    texture->SetGenerateMips(false);
    if (mipmapped)
        texture->SetFilterMode(kFilterTrilinear);
    texture->SetAnisoLevel(0);
    // Size, format, dimension and mip settings have to be complete by now, since Create makes the
    // device texture from them.
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->Create();
    return texture;
}

void ReflectionProbe::RemoveFromManager()
{
    // The manager goes first, while m_RenderData is still set, so that it can free the record.
    // ReleaseTextures just forgets the pointer, and in the opposite order the record would stay
    // taken.
    if (ReflectionProbes* probes = GetReflectionProbes())
        probes->RemoveProbe(*this);
    ReleaseTextures();
}

void ReflectionProbe::ReleaseTextures()
{
    if (RenderTexture* texture = m_RealtimeTexture.Dereference())
        Object::DestroySingle(texture);
    m_RealtimeTexture = PPtr<RenderTexture>();
    // From here GetProbeTexture falls back to the black cube until the manager publishes again.
    m_RealtimeTextureValid = false;
    m_RenderData = nullptr;
}

Texture* ReflectionProbe::GetProbeTexture() const
{
    switch (m_Mode)
    {
    case kModeCustom: return m_CustomBakedTexture.Dereference();
    case kModeRealtime:
        // A texture that exists but is not yet published must not be shown, hence the second
        // condition.
        if (RenderTexture* texture = m_RealtimeTexture.Dereference(); texture && m_RealtimeTextureValid)
            return texture;
        return GetBlackCubeTexture();
    case kModeBaked: return m_BakedTexture.Dereference();
    default: KV_LOG_ERROR(FormatString("Unknown probe mode: %d", m_Mode)); return nullptr;
    }
}

ShaderVector4 ReflectionProbe::GetDecodeValues() const
{
    return GetProbeTextureDecodeValues(GetProbeTexture(), m_IntensityMultiplier);
}

AABB ReflectionProbe::GetBounds() const
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject ? gameObject->QueryTransform() : nullptr;
    const Vector3f position = transform ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    // The second value is the half size, made positive so that a negative size still gives a
    // proper box: size (10, -4, 2) yields (5, 2, 1).
    return AABB{position + m_BoxOffset,
                Vector3f(std::fabs(m_BoxSize.x), std::fabs(m_BoxSize.y), std::fabs(m_BoxSize.z)) * 0.5f};
}
