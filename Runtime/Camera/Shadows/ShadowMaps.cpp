/*
 * Decides whether a light gets shadows, which shader keywords and cascade splits it uses, and how
 * large and in what format its map is. ShadowEnvironment::Current gathers the player's settings
 * and device capabilities, and the other functions take these as arguments, so they can be run
 * against made-up ones. A layout is chosen in a fixed order: a size from the light's extent on
 * screen, then a format and shape, then halving until the map fits the memory budget. Each later
 * step reads what the one before it wrote.
 */
#include "Runtime/Camera/Shadows/ShadowMaps.h"

#include <algorithm>
#include <limits>

#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// What ClearShadowKeywords switches off. SetShadowKeywords manages all of these but the last,
// which it leaves as it finds it.
constexpr int32_t kShadowKeywords[] = {
    kKeywordShadowsOff,          kKeywordShadowsDepth,  kKeywordShadowsScreen, kKeywordShadowsCube,
    kKeywordShadowsSoft,         kKeywordShadowsSplitSpheres, kKeywordShadowsNative,
    kKeywordShadowsSingleCascade,
};

// Machines with less video memory than this get maps of half the side.
constexpr float kBigVideoMemoryMB = 480.0f;
// The share of the video memory still free that one map may take.
constexpr double kShadowMapMemoryShare = 0.3;
// Keeps the split values past the last cascade rising, so no two are equal.
constexpr float kSplitGrowth = 1.01f;
} // namespace

ShadowEnvironment ShadowEnvironment::Current()
{
    // Stands in when there are no quality settings; being static, it stays valid after the return.
    static const QualitySetting kDefaultLevel;
    const QualitySettings* quality = GetQualitySettingsPtr();
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    return ShadowEnvironment{quality ? quality->GetCurrent() : kDefaultLevel,
                             graphics ? graphics->useScreenSpaceShadows : false, GetGraphicsCaps()};
}

// One missing capability rules out shadows for all light types, so even a spot light needs
// rendering to cube maps.
bool DeviceSupportsShadows(const GraphicsCaps& caps)
{
    return caps.hasRenderToTexture && caps.hasShadows && caps.hasRenderToCubemap && caps.npotRenderTextureSupport != 0;
}

// Without requireDistance a shadow distance of zero still counts as active; only the device and
// the quality level decide.
bool ShadowsActive(const ShadowEnvironment& environment, bool requireDistance)
{
    if (!DeviceSupportsShadows(environment.caps) || environment.quality.shadows == 0)
        return false;
    return !requireDistance || environment.quality.shadowDistance > 0.0f;
}

// Tests only what is particular to soft shadows; device support is left to ShadowsActive.
bool SoftShadowsActive(const ShadowEnvironment& environment)
{
    if (environment.caps.softShadowsUnavailable)
        return false;
    return environment.quality.shadows >= 2 && environment.quality.shadowDistance > 0.0f;
}

void ClearShadowKeywords(ShaderKeywordSet& keywords)
{
    // The off keyword is in the list too, so it must be enabled after the loop, not before.
    for (int32_t keyword : kShadowKeywords)
        keywords.Disable(keyword);
    keywords.Enable(kKeywordShadowsOff);
}

// Sets or clears every keyword it manages, so the result does not depend on the light drawn
// before. A soft point light on a device with native shadow maps ends up with the soft and cube
// keywords but not the native one.
void SetShadowKeywords(ShaderKeywordSet& keywords, int32_t lightType, int32_t shadowType, bool screenSpace,
                       bool softAllowed, const ShadowEnvironment& environment)
{
    keywords.Disable(kKeywordShadowsOff);
    keywords.Disable(kKeywordShadowsSoft);
    keywords.Disable(kKeywordShadowsNative);
    if (shadowType == 2 && softAllowed)
        keywords.Enable(kKeywordShadowsSoft);

    // Matches the set-up job, which fits cascade spheres only for a directional light with
    // projection 1.
    if (lightType == kLightDirectional && shadowType != 0 && environment.quality.shadowProjection == 1)
        keywords.Enable(kKeywordShadowsSplitSpheres);
    else
        keywords.Disable(kKeywordShadowsSplitSpheres);

    keywords.Disable(kKeywordShadowsDepth);
    keywords.Disable(kKeywordShadowsScreen);
    keywords.Disable(kKeywordShadowsCube);
    const bool native = environment.caps.hasNativeShadowMap;
    if (screenSpace)
    {
        keywords.Enable(kKeywordShadowsScreen);
        // The screen-space mask is sampled as colour once collection runs; only a light pass
        // that samples the map itself compares natively.
        if (native && !environment.useScreenSpaceShadows)
            keywords.Enable(kKeywordShadowsNative);
    }
    else if (lightType == kLightPoint)
    {
        // No native comparison here: ChooseShadowMapFormat gives point lights a colour format.
        keywords.Enable(kKeywordShadowsCube);
    }
    else
    {
        keywords.Enable(kKeywordShadowsDepth);
        if (native)
            keywords.Enable(kKeywordShadowsNative);
    }
}

// A resolution of -1 on the light means that the quality level decides.
int32_t GetShadowResolutionSetting(const SharedLightData& light, const QualitySetting& quality)
{
    return light.m_Shadows.m_Resolution != -1 ? light.m_Shadows.m_Resolution : quality.shadowResolution;
}

// Splits the range from the near plane to the shadow distance. With near 1, distance 41 and a
// two-cascade split of 0.25, the distances are 1, 1 + 40 * 0.25 = 11 and 41, followed by fillers
// of 41.41 and about 41.82.
ShadowCascadeSplits ComputeShadowCascadeSplits(int32_t lightType, bool orthographicCamera, float nearClip,
                                               float shadowDistance, const ShadowEnvironment& environment)
{
    ShadowCascadeSplits splits;
    int32_t count = 1;
    // More than one cascade needs a directional light, a perspective camera and screen-space
    // shadows; otherwise one cascade covers the whole range.
    if (lightType == kLightDirectional && !orthographicCamera && environment.useScreenSpaceShadows)
        count = std::clamp(environment.quality.shadowCascades, 1, kMaxShadowCascades);
    splits.cascadeCount = count;
    splits.distances[0] = nearClip;
    splits.fractions[0] = 0.0f;
    splits.distances[count] = shadowDistance;
    splits.fractions[count] = 1.0f;
    if (count == 4)
    {
        splits.fractions[1] = environment.quality.shadowCascade4Split.x;
        splits.fractions[2] = environment.quality.shadowCascade4Split.y;
        splits.fractions[3] = environment.quality.shadowCascade4Split.z;
    }
    else if (count == 2)
    {
        splits.fractions[1] = environment.quality.shadowCascade2Split;
    }
    for (int32_t i = 1; i < count; ++i)
        splits.distances[i] = nearClip + (shadowDistance - nearClip) * splits.fractions[i];
    for (int32_t i = count + 1; i <= kMaxShadowCascades; ++i)
    {
        splits.distances[i] = splits.distances[i - 1] * kSplitGrowth;
        splits.fractions[i] = splits.fractions[i - 1] * kSplitGrowth;
    }
    return splits;
}

int32_t ShadowMapNextPowerOfTwo(int32_t x)
{
    if (x <= 0)
        return 0;
    // Subtracting 1 first keeps exact powers unchanged: 1024 stays 1024 and 1000 becomes 1024. The
    // shifts copy the top bit into all lower ones, so adding 1 gives the next power.
    uint32_t v = uint32_t(x) - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    // Capped because the next power after 2^30 does not fit an int32_t; a larger input therefore
    // gets a result below itself.
    return int32_t(std::min<uint32_t>(v + 1, uint32_t(1) << 30));
}

// Sizes a map from the pixels the light covers; each resolution step below 3 halves the side. A
// directional light uses the viewport instead: 1920 * 3.8 is about 7296, rounded up to 8192, and
// setting 2 halves that to 4096.
int32_t ComputeShadowMapSize(int32_t lightType, int32_t resolutionSetting, const Vector2f& viewportSize,
                             const Vector2f& screenExtent, const GraphicsCaps& caps)
{
    // A stored resolution outside 0..3 is held to it so the shift stays defined.
    const int32_t shift = 3 - std::clamp(resolutionSetting, 0, 3);
    const bool big = caps.videoMemoryMB >= kBigVideoMemoryMB;
    // The extent is a fraction of the viewport on each axis, and the longer side in pixels counts.
    const float extentPixels = std::max(screenExtent.x * viewportSize.x, screenExtent.y * viewportSize.y);
    int32_t maximum = 0;
    int32_t raw = 0;
    int32_t minimum = 0;
    switch (lightType)
    {
    case kLightSpot:
        maximum = std::min(big ? 2048 : 1024, caps.maxRenderTextureSize);
        raw = ShadowMapNextPowerOfTwo(int32_t(2.0f * extentPixels)) >> shift;
        minimum = 16;
        break;
    case kLightDirectional:
        maximum = std::min(big ? 4096 : 2048, caps.maxRenderTextureSize);
        raw = ShadowMapNextPowerOfTwo(int32_t(float(int32_t(std::max(viewportSize.x, viewportSize.y))) * 3.8f)) >>
              shift;
        minimum = 32;
        break;
    case kLightPoint:
        maximum = std::min(big ? 1024 : 512, caps.maxCubemapSize);
        raw = ShadowMapNextPowerOfTwo(int32_t(extentPixels)) >> shift;
        minimum = 16;
        break;
    default:
        return 128;
    }
    // The minimum is applied last and wins over the device's limit. A spot light with no extent on
    // screen has a raw size of 0 and gets 16.
    return raw < minimum ? minimum : std::min(raw, maximum);
}

bool ChooseShadowMapFormat(int32_t lightType, int32_t cascadeCount, int32_t size, const GraphicsCaps& caps,
                           ShadowMapLayout& layout)
{
    layout.width = size;
    layout.height = size;
    layout.cube = false;
    if (lightType == kLightPoint)
    {
        if (!caps.hasRenderToCubemap)
            return false;
        layout.cube = true;
        // Where the device asks for it, the packed colour format goes before the float formats;
        // otherwise the first supported one in the list is taken. With none, the light gets no
        // map.
        if (caps.pointShadowDistancesInRGBA8 && caps.renderTextureFormatSupported[kShadowMapFormatARGB32])
        {
            layout.format = kShadowMapFormatARGB32;
            return true;
        }
        for (int32_t format : {kShadowMapFormatRFloat, kShadowMapFormatRGFloat, kShadowMapFormatRHalf})
        {
            if (caps.renderTextureFormatSupported[format])
            {
                layout.format = format;
                return true;
            }
        }
        return false;
    }
    // Halving the height keeps both tiles square: 2048x1024 splits into two of 1024x1024.
    if (cascadeCount == 2)
        layout.height = layout.width / 2;
    layout.format = caps.hasNativeShadowMap ? kShadowMapFormatShadowMap : kShadowMapFormatDepth;
    return true;
}

// Halves both sides, which cuts the memory to about a quarter, until the map is under budget. With
// 512 MB of video memory and 112 MB used, the budget is 0.3 * 400, about 120 MB. The layout stays
// shrunk even when the result is false.
bool FitShadowMapIntoMemoryBudget(ShadowMapLayout& layout, const GraphicsCaps& caps, int64_t usedBytes)
{
    const int64_t budgetKB =
        int64_t(double(int64_t(caps.videoMemoryMB * 1024.0f) - usedBytes / 1024) * kShadowMapMemoryShare);
    for (;;)
    {
        const int64_t kb = CalculateRenderTextureMemorySize(layout.width, layout.height, 1, layout.format,
                                                            RenderTexture::kDepthFormat16,
                                                            layout.cube ? kTexDimCube : kTexDim2D, false) /
                           1024;
        if (kb < budgetKB)
            break;
        const int32_t oldWidth = layout.width;
        const int32_t oldHeight = layout.height;
        layout.width /= 2;
        layout.height /= 2;
        // Also ends the loop when the budget is zero or negative. A side below 10 has just been
        // halved to 4 or less, so leaving here always fails the check below.
        if (oldHeight < 10 || oldWidth <= 9)
            break;
    }
    return layout.width >= 5 && layout.height > 4;
}

bool ChooseShadowMapLayout(int32_t lightType, int32_t resolutionSetting, int32_t cascadeCount,
                           const Vector2f& viewportSize, const Vector2f& screenExtent, const GraphicsCaps& caps,
                           int64_t usedBytes, ShadowMapLayout& layout)
{
    const int32_t size = ComputeShadowMapSize(lightType, resolutionSetting, viewportSize, screenExtent, caps);
    // The order matters: the memory estimate needs the format and cube flag chosen first, and is
    // skipped if no format was found.
    return ChooseShadowMapFormat(lightType, cascadeCount, size, caps, layout) &&
           FitShadowMapIntoMemoryBudget(layout, caps, usedBytes);
}

// Packs the light left in full shadow, the ratio of camera range to shadow distance, and a linear
// fade as scale and offset. With distance and fade end both 50, the fade starts at 40 with scale
// 0.1 and offset -4, so depth 45 gives 4.5 - 4 = 0.5.
Vector4f ComputeShadowDataVector(float cameraFar, float strength, float distance, float fadeEnd)
{
    // A zero distance has no fade band to divide by.
    if (fadeEnd <= 0.0f || distance <= 0.0f)
        return Vector4f(1.0f - strength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
    const float fadeStart = fadeEnd - 0.2f * distance;
    const float scale = 1.0f / (fadeEnd - fadeStart);
    return Vector4f(1.0f - strength, cameraFar / distance, scale, -fadeStart * scale);
}
