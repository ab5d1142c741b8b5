#pragma once
// Whether real-time shadows are on, the shadow keywords, and the decisions a light's shadow map is
// made from before any GPU resource is asked for: cascade splits, size, format and the share of
// video memory it may take. Main thread; the quality level, the screen-space flag and the device's
// capabilities are read at each call, so a change applies from the next camera render.
//
// Whether shadows are on (DeviceSupportsShadows, ShadowsActive, SoftShadowsActive), the shadow
// keyword rule (SetShadowKeywords, ClearShadowKeywords) and the decisions a map is made from before
// any GPU request, all over a ShadowEnvironment (the quality level, the screen-space flag, the
// caps): cascade splits (one cascade unless screen-space shadows are on for a perspective camera;
// entries past the count grow by 1 %), the map's side by light type, viewport, screen extent and
// resolution (half the maximum below 480 MB of video memory), its format (point lights a cube of
// RGBA8 or the first float format; two cascades twice as wide as high) and the 30 % memory budget
// that halves it, or refuses it below 5 texels. ComputeShadowDataVector guards a zero distance.
#include <cstdint>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"

struct GraphicsCaps;
struct QualitySetting;
struct ShaderKeywordSet;
class SharedLightData;

constexpr int kMaxShadowCascades = 4;

// Render texture formats a shadow map can take.
enum ShadowMapFormat : int32_t
{
    kShadowMapFormatARGB32 = 0,
    kShadowMapFormatDepth = 1,
    kShadowMapFormatShadowMap = 3,
    kShadowMapFormatRGFloat = 12,
    kShadowMapFormatRFloat = 14,
    kShadowMapFormatRHalf = 15,
};

// What the shadow decisions read: the current quality level (the defaults before settings load),
// the graphics settings' screen-space flag and the device's capabilities.
struct ShadowEnvironment
{
    const QualitySetting& quality;
    bool useScreenSpaceShadows;
    const GraphicsCaps& caps;

    static ShadowEnvironment Current();
};

// Render textures, comparison sampling, cube targets and non-power-of-two render textures.
bool DeviceSupportsShadows(const GraphicsCaps& caps);
bool ShadowsActive(const ShadowEnvironment& environment, bool requireDistance);
bool SoftShadowsActive(const ShadowEnvironment& environment);

// Clears the eight shadow keywords and sets "SHADOWS_OFF".
void ClearShadowKeywords(ShaderKeywordSet& keywords);
// The keywords a pass of this light type and shadow type sees.
void SetShadowKeywords(ShaderKeywordSet& keywords, int32_t lightType, int32_t shadowType, bool screenSpace,
                       bool softAllowed, const ShadowEnvironment& environment);

// The light's own resolution unless it asks for the quality level's (-1).
int32_t GetShadowResolutionSetting(const SharedLightData& light, const QualitySetting& quality);

// Cascade split distances and fractions; entries past the cascade count keep growing by 1 %.
struct ShadowCascadeSplits
{
    int32_t cascadeCount = 1;
    float distances[kMaxShadowCascades + 1] = {};
    float fractions[kMaxShadowCascades + 1] = {};
};
ShadowCascadeSplits ComputeShadowCascadeSplits(int32_t lightType, bool orthographicCamera, float nearClip,
                                               float shadowDistance, const ShadowEnvironment& environment);

// x rounded up to a power of two (an exact power stays); 0 and below give 0.
int32_t ShadowMapNextPowerOfTwo(int32_t x);

// The square side of a light's map from the camera's pixel viewport and the light's screen extent
// (fractions of the viewport), shifted down by 3 - resolution and kept within the light type's
// minimum and its maximum for the device's memory and limits.
int32_t ComputeShadowMapSize(int32_t lightType, int32_t resolutionSetting, const Vector2f& viewportSize,
                             const Vector2f& screenExtent, const GraphicsCaps& caps);

struct ShadowMapLayout
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = kShadowMapFormatShadowMap;
    bool cube = false;
};

// Format and shape for a map of the given side: point lights a cube of the first format the device
// can render distances into, others a depth map (comparison-sampled where the device has it),
// twice as wide as high with two cascades. False when the light can have no map.
bool ChooseShadowMapFormat(int32_t lightType, int32_t cascadeCount, int32_t size, const GraphicsCaps& caps,
                           ShadowMapLayout& layout);

// Halves the map until it takes less than 30 % of the video memory the device has left, given the
// bytes render textures already use. False when it falls below 5 x 5 (no map for the light).
bool FitShadowMapIntoMemoryBudget(ShadowMapLayout& layout, const GraphicsCaps& caps, int64_t usedBytes);

// Size, format and budget in one: false when the light gets no map.
bool ChooseShadowMapLayout(int32_t lightType, int32_t resolutionSetting, int32_t cascadeCount,
                           const Vector2f& viewportSize, const Vector2f& screenExtent, const GraphicsCaps& caps,
                           int64_t usedBytes, ShadowMapLayout& layout);

// "_LightShadowData": (1 - strength, far / distance, and the fade's scale and offset over the last
// fifth of the distance up to fadeEnd; without a fade end +inf, 0 and 1).
Vector4f ComputeShadowDataVector(float cameraFar, float strength, float distance, float fadeEnd);
