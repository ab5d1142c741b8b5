#pragma once
// What the forward loop asks of the lights: each object's light block (its main light, the
// per-pixel lights, the vertex lights and the spherical harmonics the rest folds into), and the
// built-in values, light keywords and light texture one block or one light sets up. Main thread.
#include <cstdint>

#include "Runtime/Camera/Culling/PerObjectLightLists.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"

struct ActiveLight;
struct ActiveLights;
struct GfxRect;
struct PassApplyContext;
class GfxDevice;
class Matrix4x4f;
class SharedLightData;

// Bits of ForwardLightSettings::flags.
enum ForwardLightFlagBits : uint8_t
{
    kForwardLightLightmapped = 1 << 0,
    kForwardLightVertexLit = 1 << 1,
    kForwardLightNoAdditivePass = 1 << 2,
    kForwardLightBlendedProbes = 1 << 3,
    kForwardLightSingleProbe = 1 << 4,
};

// One render pass's part of the light assignment.
struct ForwardLightSettings
{
    uint8_t flags = 0;
    int32_t maxPixelLights = 0;
    SphericalHarmonicsL2 ambientSH;
};

// What the assignment reads of the object being lit.
struct ForwardLitObject
{
    int32_t layer = 0;
    AABB bounds = AABB::zero;
    // 0 none, 1 blended probes, 2 a single probe.
    int32_t probeMode = 0;
    // The probe lighting at the object, null when it cannot be had.
    const SphericalHarmonicsL2* probeSH = nullptr;
    // The object's list holds lights just outside the view.
    bool listHasOffScreenLights = false;
};

// Vertex lights a ForwardBase pass evaluates; the vertex-lit path takes up to eight.
constexpr int32_t kMaxForwardVertexLights = 4;
constexpr int32_t kMaxVertexLitLights = 8;

// The header of one object's block; its light pointers follow it in the block buffer, the
// per-pixel lights first, then the vertex lights.
struct ForwardLightsBlock
{
    SphericalHarmonicsL2 sh;
    const ActiveLight* mainLight = nullptr;
    int32_t pixelLightCount = 0;
    int32_t vertexLightCount = 0;
    float lastPixelLightFade = 1.0f;
    float lastVertexLightFade = 1.0f;

    const ActiveLight* const* GetLights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
    const ActiveLight* const* GetVertexLights() const { return GetLights() + pixelLightCount; }
};

// The blocks of all objects back to back, each at an offset its header's alignment allows.
using ForwardLightsBlockBuffer = dynamic_array<uint8_t, alignof(ForwardLightsBlock)>;
static_assert(sizeof(ForwardLightsBlock) % alignof(ForwardLightsBlock) == 0 &&
              alignof(ForwardLightsBlock) % alignof(const ActiveLight*) == 0);

// The block of object i, at offsets[i] in the buffer; null where the object has none (-1).
inline const ForwardLightsBlock* ForwardLightsBlockAt(const ForwardLightsBlockBuffer& buffer,
                                                      const dynamic_array<int32_t>& offsets, size_t i)
{
    const int32_t offset = offsets[i];
    return offset < 0 ? nullptr : reinterpret_cast<const ForwardLightsBlock*>(buffer.data() + offset);
}

// Appends the block of an object whose lights are lights[0 .. count), highest importance first
// (indices outside the active lights are skipped). The buffer grows only past its reserve.
void BuildForwardLightsBlock(ForwardLightsBlockBuffer& out, const LightImportancePair* lights, int32_t count,
                             const ActiveLights& activeLights, const ForwardLitObject& object,
                             const ForwardLightSettings& settings);
// One light folded into the SH as a directional light seen from the object, times the weight.
void AddLightToSH(const ForwardLitObject& object, const SharedLightData& light, SphericalHarmonicsL2& sh,
                  float weight);

// The light-type keyword of the five ("SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT",
// "POINT_COOKIE"); none for an area light.
void SetLightKeywords(const SharedLightData& light, PassApplyContext& context);
// "_LightColor0" = the light's colour times the fade, and "_LightTexture0": the cookie, else the
// attenuation texture (point) or the render settings' spot cookie (spot).
void SetLightColorAndTexture(GfxDevice& device, const SharedLightData& light, PassApplyContext& context, float fade);
// The light-space matrix of the light's texture; false (nothing written) for a directional light
// without cookie and an area light.
bool SetLightMatrix(const SharedLightData& light, Matrix4x4f& out);
// Everything an additive pass reads of its light.
void SetupForwardLight(GfxDevice& device, const SharedLightData& light, PassApplyContext& context, float fade);
// The main light's two built-in vectors without a light behind them: "_WorldSpaceLightPos0" the
// direction (w 0) and "_LightColor0" the colour.
void SetMainLightValues(GfxDevice& device, const Vector3f& direction, const Vector4Values& color);
// The vertex lights and the main light of a base pass.
void SetupForwardBaseLights(GfxDevice& device, const ForwardLightsBlock& block, PassApplyContext& context);
// The eight view-space vertex lights of the vertex-lit passes; the count is clamped to 0..8 and
// the slots past it are switched off.
void SetupVertexLitLights(GfxDevice& device, int32_t count, const ActiveLight* const* lights,
                          PassApplyContext& context);
// A light's screen rectangle (viewport units) as the scissor, in the viewport's pixels; the
// viewport's origin is added unless the rectangle is already relative to it.
void SetLightScissorRect(const Rectf& screenRect, const Rectf& viewport, bool originRelative, GfxDevice& device);
void SetLightScissor(bool enable, const GfxRect& rect, GfxDevice& device);

// The attenuation curve itself is LightAttenuationCurve (Runtime/Textures/BuiltinTextures.h),
// which the attenuation texture samples.
// 1 / (1 + 25 x squared distance / range^2).
float LightAttenuationAtDistance(float squaredDistance, float range);
// What the render mode adds to a light's importance: 0, +1000 (always per pixel), -1000 (never).
float GetRenderModeImportanceBias(int32_t renderMode);
