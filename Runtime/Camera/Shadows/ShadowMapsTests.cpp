// Shadow decisions made before any GPU work: keywords, cascade splits, map size, format and the
// video-memory budget.
#include "Runtime/Camera/Shadows/ShadowMaps.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// A device able to cast shadows, with room for the largest maps.
GraphicsCaps ShadowCapableCaps()
{
    GraphicsCaps caps;
    // DeviceSupportsShadows wants several capabilities at once. Starting with them all set lets a
    // test take away a single one and know that it alone caused the refusal.
    caps.hasRenderToTexture = true;
    caps.hasShadows = true;
    caps.hasRenderToCubemap = true;
    caps.npotRenderTextureSupport = 2;
    caps.hasNativeShadowMap = true;
    // Both limits lie above 4096, the largest side expected in this file, so they cut nothing
    // until a test lowers them.
    caps.maxRenderTextureSize = 8192;
    caps.maxCubemapSize = 8192;
    // Well above the 480 MB mark under which the largest map side is halved. Tests of small
    // devices overwrite it.
    caps.videoMemoryMB = 2048.0f;
    return caps;
}

// Puts the process-wide capabilities back, for the helpers that read them.
struct GlobalCapsRestorer
{
    // The copy is taken when the object is constructed, so it has to be declared before a test
    // changes the global capabilities. The destructor also runs when a failed ASSERT leaves the
    // test early, so a change can't leak into the next test.
    GraphicsCaps saved = GetGraphicsCaps();
    ~GlobalCapsRestorer() { GetGraphicsCaps() = saved; }
};

TEST(ShadowMaps, ShadowsNeedTheDeviceAndAQualityLevelWithShadowsAndDistance)
{
    QualitySetting quality;
    quality.shadows = 1;
    quality.shadowDistance = 50.0f;
    GraphicsCaps caps = ShadowCapableCaps();
    EXPECT_TRUE(ShadowsActive({quality, false, caps}, true));

    // The distance isn't required here and the quality level still allows shadows, so the false
    // can only come from the missing cube targets.
    caps.hasRenderToCubemap = false;
    EXPECT_FALSE(ShadowsActive({quality, false, caps}, false));
    // Starts again from the full set, so that the lost cube targets above can't explain the next
    // refusal.
    caps = ShadowCapableCaps();
    caps.npotRenderTextureSupport = 0;
    EXPECT_FALSE(DeviceSupportsShadows(caps));

    caps = ShadowCapableCaps();
    // A zero distance counts only for callers that pass requireDistance as true. The same
    // environment gives true without it and false with it.
    quality.shadowDistance = 0.0f;
    EXPECT_TRUE(ShadowsActive({quality, false, caps}, false));
    EXPECT_FALSE(ShadowsActive({quality, false, caps}, true));
    // Level 0 turns shadows off even on a capable device and with the distance check left out.
    quality.shadows = 0;
    EXPECT_FALSE(ShadowsActive({quality, false, caps}, false));
}

TEST(ShadowMaps, SoftShadowsNeedLevelTwoDistanceAndADeviceThatAllowsThem)
{
    QualitySetting quality;
    quality.shadows = 2;
    quality.shadowDistance = 10.0f;
    GraphicsCaps caps = ShadowCapableCaps();
    EXPECT_TRUE(SoftShadowsActive({quality, false, caps}));
    // Each condition is broken alone and put back before the next: first the device's veto at
    // level 2, then level 1 on a device that allows soft shadows.
    caps.softShadowsUnavailable = true;
    EXPECT_FALSE(SoftShadowsActive({quality, false, caps}));
    caps.softShadowsUnavailable = false;
    quality.shadows = 1;
    EXPECT_FALSE(SoftShadowsActive({quality, false, caps}));
}

// Lists the enabled shadow keywords by walking eight consecutive ids from kKeywordShadowsOff. The
// names come out in id order, and vectors compare element by element, so an expected list has to
// keep that order too.
std::vector<std::string> ShadowKeywordNames(const ShaderKeywordSet& keywords)
{
    // Entry i names the keyword kKeywordShadowsOff + i, so this order has to follow the numbering
    // of the keywords.
    static const char* kNames[] = {"SHADOWS_OFF",           "SHADOWS_DEPTH",  "SHADOWS_SCREEN",
                                   "SHADOWS_CUBE",          "SHADOWS_SOFT",   "SHADOWS_SPLIT_SPHERES",
                                   "SHADOWS_NATIVE",        "SHADOWS_SINGLE_CASCADE"};
    std::vector<std::string> names;
    for (int32_t i = 0; i < 8; ++i)
        if (keywords.IsEnabled(kKeywordShadowsOff + i))
            names.push_back(kNames[i]);
    return names;
}

// One row of inputs to SetShadowKeywords with the names it should leave enabled.
// SHADOWS_SINGLE_CASCADE isn't listed in the rows, because the test enables it itself and appends
// it to each list.
struct KeywordCase
{
    int32_t lightType;
    int32_t shadowType;
    bool screenSpace;
    bool softAllowed;
    // Value 1 adds SHADOWS_SPLIT_SPHERES for a directional light that casts shadows. The point and
    // spot rows also carry 1 and don't get the keyword.
    int32_t projection;
    bool nativeCompare;
    // Separate from screenSpace, which describes the pass. Rows three and four both give
    // SHADOWS_SCREEN on a comparing device, but only row four, with this flag off, also gets
    // SHADOWS_NATIVE.
    bool useScreenSpaceShadows;
    std::vector<std::string> expected;
};

TEST(ShadowMaps, KeywordRuleSetsExactlyOneSamplingModeAndItsCompanions)
{
    // Soft sampling needs both shadowType 2 and softAllowed: row five has the type without the
    // permission, row six the permission without the type, and neither gets SHADOWS_SOFT. Row six
    // also shows that shadow type 0 still selects SHADOWS_DEPTH. The point row has a comparing
    // device but no SHADOWS_NATIVE, since it samples a cube.
    const KeywordCase cases[] = {
        {kLightDirectional, 1, false, false, 1, true, false, {"SHADOWS_DEPTH", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"}},
        {kLightDirectional, 1, false, false, 0, false, false, {"SHADOWS_DEPTH"}},
        {kLightDirectional, 2, true, true, 1, true, true, {"SHADOWS_SCREEN", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES"}},
        {kLightDirectional, 2, true, true, 0, true, false, {"SHADOWS_SCREEN", "SHADOWS_SOFT", "SHADOWS_NATIVE"}},
        {kLightDirectional, 2, false, false, 0, false, false, {"SHADOWS_DEPTH"}},
        {kLightDirectional, 0, false, true, 1, false, false, {"SHADOWS_DEPTH"}},
        {kLightPoint, 2, false, true, 1, true, false, {"SHADOWS_CUBE", "SHADOWS_SOFT"}},
        {kLightSpot, 1, false, false, 1, true, false, {"SHADOWS_DEPTH", "SHADOWS_NATIVE"}},
        {kLightSpot, 2, false, true, 1, false, false, {"SHADOWS_DEPTH", "SHADOWS_SOFT"}},
    };
    for (const KeywordCase& c : cases)
    {
        QualitySetting quality;
        quality.shadowProjection = c.projection;
        GraphicsCaps caps = ShadowCapableCaps();
        caps.hasNativeShadowMap = c.nativeCompare;
        ShaderKeywordSet keywords;
        // Leaves SHADOWS_OFF enabled. No expected list holds that name, so each row also checks
        // that the rule switches it off.
        ClearShadowKeywords(keywords);
        // Keywords outside the shadow group are left alone; the cascade keyword is not this rule's.
        keywords.Enable(kKeywordShadowsSingleCascade);
        keywords.Enable(3);
        SetShadowKeywords(keywords, c.lightType, c.shadowType, c.screenSpace, c.softAllowed,
                          {quality, c.useScreenSpaceShadows, caps});
        std::vector<std::string> expected = c.expected;
        // Goes last because it is the last name in kNames.
        expected.push_back("SHADOWS_SINGLE_CASCADE");
        EXPECT_EQ(ShadowKeywordNames(keywords), expected) << "light " << c.lightType << " shadow " << c.shadowType
                                                          << " screen " << c.screenSpace;
        EXPECT_TRUE(keywords.IsEnabled(3));
    }
}

TEST(ShadowMaps, ClearingLeavesOnlyShadowsOffOfTheGroup)
{
    ShaderKeywordSet keywords;
    // Enables eight consecutive ids, as many as the group has, so that clearing has something to
    // remove. Id 13, just past them, has to survive.
    for (int32_t i = 5; i <= 12; ++i)
        keywords.Enable(i);
    keywords.Enable(13);
    ClearShadowKeywords(keywords);
    EXPECT_EQ(ShadowKeywordNames(keywords), std::vector<std::string>{"SHADOWS_OFF"});
    EXPECT_TRUE(keywords.IsEnabled(13));
}

TEST(ShadowMaps, CascadeCountComesFromQualityOnlyWithScreenSpaceShadowsAndAPerspectiveCamera)
{
    QualitySetting quality;
    quality.shadowCascades = 4;
    GraphicsCaps caps = ShadowCapableCaps();
    // The quality level asks for four cascades in all these calls. The second call meets every
    // condition; the others each fail one: the screen-space flag is off, the camera is
    // orthographic, or the light is a spot.
    EXPECT_EQ(ComputeShadowCascadeSplits(kLightDirectional, false, 0.3f, 50.0f, {quality, false, caps}).cascadeCount, 1);
    EXPECT_EQ(ComputeShadowCascadeSplits(kLightDirectional, false, 0.3f, 50.0f, {quality, true, caps}).cascadeCount, 4);
    EXPECT_EQ(ComputeShadowCascadeSplits(kLightDirectional, true, 0.3f, 50.0f, {quality, true, caps}).cascadeCount, 1);
    EXPECT_EQ(ComputeShadowCascadeSplits(kLightSpot, false, 0.3f, 50.0f, {quality, true, caps}).cascadeCount, 1);
}

TEST(ShadowMaps, SplitsOfOneCascadeGrowByOnePercentPastTheShadowDistance)
{
    QualitySetting quality;
    GraphicsCaps caps = ShadowCapableCaps();
    // A point light gets one cascade even with the screen-space flag on, which leaves three
    // entries past the count to check.
    const ShadowCascadeSplits splits = ComputeShadowCascadeSplits(kLightPoint, false, 0.3f, 50.0f, {quality, true, caps});
    // The near plane, then the shadow distance, then growth by 1 % of the entry before: 50 x 1.01
    // = 50.5, 50.5 x 1.01 = 51.005, 51.005 x 1.01 = 51.51505.
    const float distances[] = {0.3f, 50.0f, 50.5f, 51.005f, 51.51505f};
    const float fractions[] = {0.0f, 1.0f, 1.01f, 1.0201f, 1.030301f};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(splits.distances[i], distances[i], 1e-4f) << i;
        EXPECT_NEAR(splits.fractions[i], fractions[i], 1e-6f) << i;
    }
}

TEST(ShadowMaps, FourCascadesPlaceTheirSplitsAtTheQualityFractions)
{
    QualitySetting quality;
    quality.shadowCascades = 4;
    quality.shadowCascade4Split = Vector3f(0.1f, 0.25f, 0.5f);
    GraphicsCaps caps = ShadowCapableCaps();
    const ShadowCascadeSplits splits =
        ComputeShadowCascadeSplits(kLightDirectional, false, 1.0f, 101.0f, {quality, true, caps});
    // Near 1 and distance 101 leave a range of 100, so a split is 1 + fraction x 100: 0.1 gives
    // 11, 0.25 gives 26 and 0.5 gives 51.
    const float distances[] = {1.0f, 11.0f, 26.0f, 51.0f, 101.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(splits.distances[i], distances[i], 1e-4f) << i;
    // Four cascades use all five entries, so the last one is the shadow distance itself and no 1 %
    // growth takes place.
    EXPECT_FLOAT_EQ(splits.fractions[4], 1.0f);
}

TEST(ShadowMaps, NextPowerOfTwoKeepsExactPowers)
{
    // 4316 is the side a 1136-pixel viewport gives a directional light before rounding.
    EXPECT_EQ(ShadowMapNextPowerOfTwo(4316), 8192);
    EXPECT_EQ(ShadowMapNextPowerOfTwo(4096), 4096);
    EXPECT_EQ(ShadowMapNextPowerOfTwo(1), 1);
    // Zero stays zero and isn't raised to 1, the smallest power.
    EXPECT_EQ(ShadowMapNextPowerOfTwo(0), 0);
}

struct SizeCase
{
    int32_t lightType;
    // Works as a right shift of 3 - resolution: 3 keeps the rounded side, 2 halves it and 0
    // divides it by eight.
    int32_t resolution;
    Vector2f viewport;
    Vector2f extent;
    // The rows use 479 to fall just under the 480 MB mark, and 2048 to stay clear of it.
    float videoMemoryMB;
    int32_t expected;
};

TEST(ShadowMaps, SizeFollowsViewportExtentResolutionAndMemory)
{
    // The small spot rows trace the order of steps: 20 rounds up to 32, resolution 2 shifts it to
    // 16, and resolution 0 shifts it to 4, which the minimum raises to 16. The full-screen spot
    // starts from 2 x 1000 = 2000, rounds to 2048 and is cut to 1024 on the small device.
    const SizeCase cases[] = {
        // 1136 x 3.8 = 4316 -> 8192, held to 4096 on a big machine and 2048 below 480 MB.
        {kLightDirectional, 3, {1136, 640}, {1, 1}, 2048.0f, 4096},
        {kLightDirectional, 3, {1136, 640}, {1, 1}, 479.0f, 2048},
        {kLightDirectional, 0, {1136, 640}, {1, 1}, 2048.0f, 1024},
        // 1 % of a 1000-pixel side: 2 x 10 -> 32, shifted down, never below 16.
        {kLightSpot, 3, {1000, 500}, {0.01f, 0.01f}, 2048.0f, 32},
        {kLightSpot, 2, {1000, 500}, {0.01f, 0.01f}, 2048.0f, 16},
        {kLightSpot, 0, {1000, 500}, {0.01f, 0.01f}, 2048.0f, 16},
        {kLightSpot, 3, {1000, 1000}, {1, 1}, 479.0f, 1024},
        {kLightPoint, 3, {1000, 1000}, {0.3f, 0.2f}, 2048.0f, 512},
        {kLightPoint, 3, {1000, 1000}, {1, 1}, 479.0f, 512},
        {kLightArea, 3, {1000, 1000}, {1, 1}, 2048.0f, 128},
    };
    for (const SizeCase& c : cases)
    {
        GraphicsCaps caps = ShadowCapableCaps();
        caps.videoMemoryMB = c.videoMemoryMB;
        EXPECT_EQ(ComputeShadowMapSize(c.lightType, c.resolution, c.viewport, c.extent, caps), c.expected)
            << "light " << c.lightType << " resolution " << c.resolution;
    }
}

TEST(ShadowMaps, SizeNeverExceedsTheDeviceLimit)
{
    GraphicsCaps caps = ShadowCapableCaps();
    // The same light and viewport give 4096 on the full device, so 1024 is the device limit at
    // work.
    caps.maxRenderTextureSize = 1024;
    EXPECT_EQ(ComputeShadowMapSize(kLightDirectional, 3, {1136, 640}, {1, 1}, caps), 1024);
    // Point lights answer to the cube limit. The flat limit is still 1024 here and would have let
    // a larger side through.
    caps.maxCubemapSize = 256;
    EXPECT_EQ(ComputeShadowMapSize(kLightPoint, 3, {1000, 1000}, {1, 1}, caps), 256);
}

TEST(ShadowMaps, LightResolutionZeroShiftsByThreeWhateverTheQuality)
{
    QualitySetting quality;
    // Differs from the light's own 0, so the result tells which of the two settings was used.
    quality.shadowResolution = 3;
    SharedLightData* light = KV_NEW(SharedLightData, kMemRenderer);
    // Zero is a real resolution, the lowest, and not a mark for "unset"; only -1 hands the choice
    // to the quality level.
    light->m_Shadows.m_Resolution = 0;
    EXPECT_EQ(GetShadowResolutionSetting(*light, quality), 0);
    // The shift acts on the rounded 8192 before the maximum is applied, which gives 1024. Holding
    // the side to 4096 first and then shifting would give 512.
    EXPECT_EQ(ComputeShadowMapSize(kLightDirectional, GetShadowResolutionSetting(*light, quality), {1136, 640},
                                   {1, 1}, ShadowCapableCaps()),
              8192 >> 3);
    light->m_Shadows.m_Resolution = -1;
    EXPECT_EQ(GetShadowResolutionSetting(*light, quality), 3);
    // Gives up the test's reference instead of deleting the light. The checks above are EXPECTs,
    // which don't return early, so this line is reached even when one fails.
    light->ReleaseReference();
}

TEST(ShadowMaps, TwoCascadesMakeTheMapTwiceAsWideAsHigh)
{
    ShadowMapLayout layout;
    ASSERT_TRUE(ChooseShadowMapFormat(kLightDirectional, 2, 2048, ShadowCapableCaps(), layout));
    EXPECT_EQ(layout.width, 2048);
    // The width keeps the requested side and the height is halved, so the two cascades lie side by
    // side.
    EXPECT_EQ(layout.height, 1024);
    EXPECT_EQ(layout.format, kShadowMapFormatShadowMap);
    // The layout still holds the height of 1024 from the call before, so this also checks that the
    // height is written anew.
    ASSERT_TRUE(ChooseShadowMapFormat(kLightDirectional, 4, 2048, ShadowCapableCaps(), layout));
    EXPECT_EQ(layout.height, 2048);
    GraphicsCaps noCompare = ShadowCapableCaps();
    noCompare.hasNativeShadowMap = false;
    ASSERT_TRUE(ChooseShadowMapFormat(kLightSpot, 1, 512, noCompare, layout));
    EXPECT_EQ(layout.format, kShadowMapFormatDepth);
    EXPECT_FALSE(layout.cube);
}

TEST(ShadowMaps, PointLightsTakeACubeOfTheFirstDistanceFormatOrNone)
{
    GraphicsCaps caps = ShadowCapableCaps();
    ShadowMapLayout layout;
    caps.hasRenderToCubemap = false;
    EXPECT_FALSE(ChooseShadowMapFormat(kLightPoint, 1, 512, caps, layout));

    caps = ShadowCapableCaps();
    // Both formats below are supported, so this flag decides the choice: with it set, RGBA8 wins
    // over the float format.
    caps.pointShadowDistancesInRGBA8 = true;
    // The support table is indexed by the ShadowMapFormat value itself.
    caps.renderTextureFormatSupported[kShadowMapFormatARGB32] = true;
    caps.renderTextureFormatSupported[kShadowMapFormatRFloat] = true;
    ASSERT_TRUE(ChooseShadowMapFormat(kLightPoint, 1, 512, caps, layout));
    EXPECT_EQ(layout.format, kShadowMapFormatARGB32);
    EXPECT_TRUE(layout.cube);
    EXPECT_EQ(layout.height, 512);

    // ARGB32 stays marked as supported but no longer qualifies without the flag, and RFloat is
    // gone, so the choice moves on to RHalf.
    caps.pointShadowDistancesInRGBA8 = false;
    caps.renderTextureFormatSupported[kShadowMapFormatRFloat] = false;
    caps.renderTextureFormatSupported[kShadowMapFormatRHalf] = true;
    ASSERT_TRUE(ChooseShadowMapFormat(kLightPoint, 1, 512, caps, layout));
    EXPECT_EQ(layout.format, kShadowMapFormatRHalf);

    // Of the formats enabled in this test only ARGB32 is left, and it doesn't count without the
    // flag, so the light gets no map.
    caps.renderTextureFormatSupported[kShadowMapFormatRHalf] = false;
    EXPECT_FALSE(ChooseShadowMapFormat(kLightPoint, 1, 512, caps, layout));
}

TEST(ShadowMaps, BudgetHalvesTheMapUntilItFitsOrGivesItUp)
{
    GlobalCapsRestorer restore;
    // Format 3 counts only its 16-bit depth buffer on a comparing device: 2 bytes a texel.
    GetGraphicsCaps().hasNativeShadowMap = true;
    // The budget comes from these local capabilities, the bytes per texel from the global ones, so
    // the test sets up both.
    GraphicsCaps caps = ShadowCapableCaps();
    caps.videoMemoryMB = 100.0f;

    // 30 % of 100 MB is 30,720 KB: 4096^2 x 2 bytes is 32,768 KB, so one halving.
    ShadowMapLayout layout{4096, 4096, kShadowMapFormatShadowMap, false};
    // After one halving the map takes 2048^2 x 2 bytes = 8,192 KB, well inside the budget.
    ASSERT_TRUE(FitShadowMapIntoMemoryBudget(layout, caps, 0));
    EXPECT_EQ(layout.width, 2048);
    EXPECT_EQ(layout.height, 2048);

    // Render textures already using 80 MB leave 6,144 KB: 1024^2 x 2 bytes = 2,048 KB fits.
    layout = {4096, 4096, kShadowMapFormatShadowMap, false};
    // 2048^2 would still take 8,192 KB, more than the 6,144 KB allowed, so a second halving is
    // needed.
    ASSERT_TRUE(FitShadowMapIntoMemoryBudget(layout, caps, int64_t(80) << 20));
    EXPECT_EQ(layout.width, 1024);

    // Nothing left: the map halves below 5 texels and the light gets none.
    layout = {4096, 2048, kShadowMapFormatShadowMap, false};
    // The height goes from 2048 to 4 in nine halvings. The layout keeps the shrunken size after a
    // refusal, so callers have to go by the result and not by the layout.
    EXPECT_FALSE(FitShadowMapIntoMemoryBudget(layout, caps, int64_t(100) << 20));
    EXPECT_LT(layout.height, 5);
}

TEST(ShadowMaps, LayoutCombinesSizeFormatAndBudget)
{
    GlobalCapsRestorer restore;
    GetGraphicsCaps().hasNativeShadowMap = true;
    GraphicsCaps caps = ShadowCapableCaps();
    ShadowMapLayout layout;
    // The side is held to 4096 and two cascades halve the height. At 2 bytes a texel that is 16
    // MB, far below 30 % of 2048 MB, so the budget changes nothing.
    ASSERT_TRUE(ChooseShadowMapLayout(kLightDirectional, 3, 2, {1136, 640}, {1, 1}, caps, 0, layout));
    EXPECT_EQ(layout.width, 4096);
    EXPECT_EQ(layout.height, 2048);
    caps.hasRenderToCubemap = false;
    // A refusal by the format step becomes the result of the whole call.
    EXPECT_FALSE(ChooseShadowMapLayout(kLightPoint, 3, 1, {1136, 640}, {1, 1}, caps, 0, layout));
}

TEST(ShadowMaps, ShadowDataVectorFadesOverTheLastFifthOfTheDistance)
{
    // The fade covers the last fifth, from 40 to 50. The scale is 1 / 10 = 0.1 and the offset -40
    // / 10 = -4, so distance x 0.1 - 4 runs from 0 at 40 to 1 at 50. The second component is 1000
    // / 50 = 20.
    const Vector4f faded = ComputeShadowDataVector(1000.0f, 0.75f, 50.0f, 50.0f);
    EXPECT_FLOAT_EQ(faded.x, 0.25f);
    EXPECT_FLOAT_EQ(faded.y, 20.0f);
    EXPECT_FLOAT_EQ(faded.z, 0.1f);
    EXPECT_FLOAT_EQ(faded.w, -4.0f);
    // A fade end of 0 means no fade: scale 0 and offset 1 give the same value, 1, at any distance.
    const Vector4f none = ComputeShadowDataVector(1000.0f, 1.0f, 50.0f, 0.0f);
    EXPECT_TRUE(std::isinf(none.y));
    EXPECT_EQ(none.z, 0.0f);
    EXPECT_EQ(none.w, 1.0f);
    // A zero distance has no band: no division by zero.
    const Vector4f zero = ComputeShadowDataVector(1000.0f, 1.0f, 0.0f, 10.0f);
    EXPECT_TRUE(std::isfinite(zero.z));
}
} // namespace
