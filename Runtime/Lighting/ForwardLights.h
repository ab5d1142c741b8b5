#pragma once
// What the forward loop asks of the lights: each object's light block (its main light, the
// additional pixel lights, the vertex lights and the ambient coefficients the rest adds into),
// and the built-in values and keywords one block or one light sets up. Main thread.
#include <cstdint>

#include "Runtime/Camera/Culling/PerObjectLightLists.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Core/Memory/DynamicArray.h"

struct ActiveLight;
struct ActiveLights;
struct ShaderKeywordSet;
struct VisibleRenderNode;
class GfxDevice;

// Bits of the flag byte the block builder takes.
enum ForwardFlagBits : uint8_t
{
    kForwardFlagLightmapped = 1 << 0,
    kForwardFlagVertexLitSubShader = 1 << 1,
    kForwardFlagNoAdditiveLighting = 1 << 2,
};

struct ForwardFlags
{
    uint8_t bits = 0;
    int32_t pixelLightCount = 0;
    SphericalHarmonicsL2 ambient;
};

// Vertex lights a ForwardBase pass evaluates; the vertex-lit path takes up to eight.
constexpr int32_t kMaxForwardVertexLights = 4;
constexpr int32_t kMaxVertexLitLights = 8;

// The header of one object's block; its light pointers follow it in the block buffer, the
// additional pixel lights first, then the vertex lights.
struct ForwardLightBlock
{
    SphericalHarmonicsL2 ambient;
    const ActiveLight* mainLight = nullptr;
    int32_t additionalLightCount = 0;
    int32_t vertexLightCount = 0;
    float lastAdditionalLightFade = 1.0f;
    float lastVertexLightFade = 1.0f;

    const ActiveLight* const* GetLights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
    const ActiveLight* const* GetVertexLights() const { return GetLights() + additionalLightCount; }
};

// The blocks of all objects back to back, each at an offset its header's alignment allows.
using ForwardLightBlockBuffer = dynamic_array<uint8_t, alignof(ForwardLightBlock)>;
static_assert(sizeof(ForwardLightBlock) % alignof(ForwardLightBlock) == 0 &&
              alignof(ForwardLightBlock) % alignof(const ActiveLight*) == 0);

// Appends the block of a node whose lights are pairs[0 .. count), highest importance first.
void BuildForwardLightBlock(ForwardLightBlockBuffer& buffer, const LightImportancePair* pairs, int32_t count,
                            const ActiveLights& lights, int32_t layer, const ForwardFlags& flags);

// The light-type keyword ("SPOT", "DIRECTIONAL", "POINT", with "_COOKIE" for a cookie) and no other.
void SetLightKeywords(const ActiveLight* light, ShaderKeywordSet& keywords);
// The main light's "_WorldSpaceLightPos0" (towards the light for a directional one) and
// "_LightColor0" (black without a main light) and the block's vertex lights in the four-light
// values.
void SetupForwardBaseLights(GfxDevice& device, const ForwardLightBlock& block, ShaderKeywordSet& keywords);
// One additional light for an additive pass, its colour scaled by the fade.
void SetupAdditivePixelLight(GfxDevice& device, const ActiveLight& light, ShaderKeywordSet& keywords, float fade);
// Vertex lights 0 .. count of the vertex-lit passes, the others switched off.
void SetupVertexLights(GfxDevice& device, int32_t count, const ActiveLight* const* lights);
// The scissor to a local light's screen rectangle inside the camera's pixel rectangle.
void SetLightScissorRect(GfxDevice& device, const ActiveLight& light, const Rectf& cameraRect);
