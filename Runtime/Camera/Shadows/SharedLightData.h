#pragma once
// The light's settings as the render code reads them: the stored fields of the light component,
// the values derived from them and the light's placement. The light owns one and shares it by
// reference count with whoever renders this frame; render jobs read it while holding a reference,
// only the main thread writes it.
#include <cstdint>

#include "Runtime/Camera/CommandBuffers/CommandBufferEventLists.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"

class Transform;

enum LightType : int32_t
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3,
};

struct ShadowSettings
{
    static const char* GetTypeString() { return "ShadowSettings"; }
    // Defined with the light's stored form.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t m_Type = 0;
    // -1: the current quality level's resolution.
    int32_t m_Resolution = -1;
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_NormalBias = 0.4f;
    float m_NearPlane = 0.2f;
};

// What vertex lighting reads of a light: 15 floats and the record's kind (the light type).
struct VertexLightRecord
{
    // Where each value starts in values: position or direction (4 floats), spot direction (4),
    // colour (4), range, attenuation factor, spot angle.
    enum Slot : int32_t
    {
        kPosition = 0,
        kSpotDirection = 4,
        kColor = 8,
        kRange = 12,
        kAttenuation = 13,
        kSpotAngle = 14,
    };
    float values[15] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0};
    int32_t kind = 1;
};

class SharedLightData : public ThreadSharedObject
{
public:
    static constexpr float kMinSpotAngle = 1.0f;
    static constexpr float kMaxSpotAngle = 179.0f;

    // Made with KV_NEW under the renderer label (see ReleaseReference); the four light events'
    // command buffer lists start empty.
    SharedLightData();
    // A copy for the light that stops sharing: one reference, every value of the source and new
    // copies of its command buffers.
    SharedLightData(const SharedLightData& other);

    // The reset values; the owner, the cookie and flare references, the baked flag, the vertex
    // record and the matrices keep theirs.
    void Reset();
    // Clamps the settings into their ranges and drops a cookie of the wrong kind.
    void Validate();
    // The derived values: cookie flag, linear colour, spot cotangent and inverse cosine, then
    // the render data.
    void Precalc();
    // The vertex record from the type, the placement, the colour and the range; an area light or
    // an unknown type (logged) gets only its type, colour and range.
    void ComputeRenderData();
    // The light's world rotation and position without scale, and its inverse.
    void SetTransform(const Transform& transform);

    // Drops one reference; the last one frees the record.
    void ReleaseReference() { Release(kMemRenderer); }
    // Every light event's buffers dropped (the light's clean-up).
    void ReleaseLightCommandBuffers() { m_CommandBuffers.RemoveAll(); }

    // The settings start a cache line after the reference count: the thread that takes and drops
    // the render loop's references writes that line every frame, and the cull jobs read the settings
    // on other processors, which would otherwise miss on every light.
    alignas(64) int32_t m_OwnerInstanceID = 0;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    int32_t m_Type = kLightPoint;
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    float m_SpotAngle = 30.0f;
    float m_CookieSize = 10.0f;
    float m_SpotCotangent = 3.7320508f;
    float m_SpotInverseCosine = 1.0352762f;
    int32_t m_RenderMode = 0;
    // Exactly one of 1, 2 and 4.
    int32_t m_Lightmapping = 4;
    bool m_HasCookie = false;
    bool m_DrawHalo = false;
    bool m_ActuallyLightmapped = false;
    int32_t m_Flare = 0;
    int32_t m_Cookie = 0;
    ShadowSettings m_Shadows;
    VertexLightRecord m_VertexLight;
    // Colour times intensity in linear space; alpha times intensity, never converted.
    ColorRGBAf m_LinearColor{1.0f, 1.0f, 1.0f, 1.0f};
    Matrix4x4f m_LocalToWorld = Matrix4x4f::identity;
    Matrix4x4f m_WorldToLocal = Matrix4x4f::identity;
    CommandBufferEventLists m_CommandBuffers;

private:
    // The lists' references go with the record.
    ~SharedLightData() override;
};
