#include "Runtime/Lighting/ReflectionProbe.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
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
} // namespace

ShaderVector4 GetProbeTextureDecodeValues(const Texture* texture, float intensity)
{
    if (!texture)
        return GetTextureDecodeValues(0, false);
    const bool linear = IsActiveColorSpaceLinear() && texture->GetStoredColorSpace() != 0;
    return DecodeTextureValue(texture->GetUsageMode(), linear, intensity);
}

ReflectionProbe::~ReflectionProbe() = default;

template <class TransferFunction>
void ReflectionProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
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
        transfer.Align();
        transfer.Transfer(m_CustomBakedTexture, "m_CustomBakedTexture");
        transfer.Transfer(m_BakedTexture, "m_BakedTexture");
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        {
            if (transfer.IsVersionAtMost(kLastVersionWithLinearIntensity))
                m_IntensityMultiplier = LinearToGammaSpace(m_IntensityMultiplier);
        }
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(ReflectionProbe)

void ReflectionProbe::Reset()
{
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

void ReflectionProbe::CheckConsistency()
{
    Super::CheckConsistency();
    m_Resolution = std::max(m_Resolution, 2);
    m_UpdateFrequency = std::max(m_UpdateFrequency, 0);
    m_NearClip = std::max(m_NearClip, 0.01f);
    m_ShadowDistance = std::max(m_ShadowDistance, 0.0f);
    m_FarClip = std::max(m_FarClip, m_NearClip + 0.00001f);
    m_IntensityMultiplier = std::max(m_IntensityMultiplier, 0.0f);
    m_BlendDistance = std::max(m_BlendDistance, 0.0f);
}

void ReflectionProbe::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
}

void ReflectionProbe::AddToManager()
{
    if (ReflectionProbes* probes = GetReflectionProbes())
        probes->AddProbe(*this);
}

void ReflectionProbe::RemoveFromManager()
{
    if (ReflectionProbes* probes = GetReflectionProbes())
        probes->RemoveProbe(*this);
    ReleaseTextures();
}

void ReflectionProbe::ReleaseTextures()
{
    if (m_RealtimeTexture)
        Object::DestroySingle(m_RealtimeTexture);
    m_RealtimeTexture = nullptr;
    m_RealtimeTextureValid = false;
    m_RenderData = nullptr;
}

Texture* ReflectionProbe::GetProbeTexture() const
{
    switch (m_Mode)
    {
    case kModeCustom: return m_CustomBakedTexture.Dereference();
    case kModeRealtime:
        if (m_RealtimeTexture && m_RealtimeTextureValid)
            return m_RealtimeTexture;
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
    return AABB{position + m_BoxOffset,
                Vector3f(std::fabs(m_BoxSize.x), std::fabs(m_BoxSize.y), std::fabs(m_BoxSize.z)) * 0.5f};
}
