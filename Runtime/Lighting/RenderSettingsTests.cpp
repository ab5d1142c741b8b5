// The render settings: fog and ambient values on the device, the fog keywords, the ambient
// probe, the consistency rules, the upgrades of old data, the stored form and the settings of a
// newly active scene.
#include "Runtime/Lighting/RenderSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/HaloManager.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightingTestSupport.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Scenes/RuntimeScene.h"
#include "Runtime/Serialize/Scenes/RuntimeSceneManager.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/ScopedStartUpCallbacks.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
void RegisterRenderSettingsTestClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterShaderClasses(registry);
    RegisterPlayerManagerClasses(registry);
    RegisterLightingClasses(registry);
}

// Each test gets its own recording device, built-in textures and shader language. A test that
// needs GetRenderSettings to answer uses Installed; one that only works on an object's own fields
// can use Loose.
class RenderSettingsTest : public ::testing::Test
{
protected:
    RenderSettingsTest()
    {
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        // The built-in textures need the device, which the environment started without.
        GetClassRegistry()->CallClassPostInitializers();
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
    }
    ~RenderSettingsTest() override
    {
        // The slot is emptied before the objects die, so GetRenderSettings cannot answer a
        // destroyed object. The device goes last because textures and shaders destroyed before it
        // may still hold device resources.
        SetManagerAt(kRenderSettingsSlot, nullptr);
        DestroyAllLiveObjects();
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
        DestroyGfxDevice();
    }

    // New settings with their reset values, installed as the active scene's.
    RenderSettings& Installed()
    {
        RenderSettings& settings = Loose();
        SetManagerAt(kRenderSettingsSlot, &settings);
        return settings;
    }
    // The object belongs to the live objects, not to the caller: DestroyAllLiveObjects in the
    // destructor frees it, so tests may make as many as they like.
    static RenderSettings& Loose()
    {
        RenderSettings& settings = *CreateObject<RenderSettings>(kMemBaseObject);
        settings.Reset();
        return settings;
    }
    static Vector4Values Vector(const char* name) { return BuiltinVector(name); }
    static void ExpectVector(const char* name, float x, float y, float z, float w)
    {
        ExpectBuiltinVector(name, x, y, z, w);
    }
    static void ExpectSplat(const char* name, float value) { ExpectVector(name, value, value, value, value); }
    // Answers names in a fixed order, so comparing with a one-name list also proves the other two
    // keywords are off.
    static std::vector<std::string> EnabledFogKeywords()
    {
        std::vector<std::string> enabled;
        for (const char* name : {"FOG_LINEAR", "FOG_EXP", "FOG_EXP2"})
            if (GetGlobalPassApplyContext()->keywords.IsEnabled(ShaderKeywords::Create(name)))
                enabled.push_back(name);
        return enabled;
    }
    static TextureID GlobalTexture(const char* name)
    {
        const ShaderPropertySheet& sheet = GetGlobalPassApplyContext()->globalSheet;
        // A property that was never set has a negative offset and answers a default TextureID, so
        // a missing push shows up as a failed comparison.
        const int32_t offset = sheet.FindProperty(PropertyNameToId(name));
        return offset < 0 ? TextureID() : sheet.GetTexture(offset).textureID;
    }
    // The settings read back by a checked read that believes the data is of the given version.
    static RenderSettings& ReadAsVersion(RenderSettings& written, int32_t version,
                                         void (*editTree)(TypeTree&) = nullptr)
    {
        // The bytes keep the current layout; only the version in the root node of the tree is
        // changed, which is what IsVersionAtMost judges by. Edits to the tree can rename nodes so
        // that the read finds a field under another name or not at all.
        const std::vector<uint8_t> bytes = WriteObjectBytes(written);
        TypeTree tree = TreeOf(written);
        tree.GetNode(tree.Root()).m_Version = int16_t(version);
        if (editTree)
            editTree(tree);
        RenderSettings& read = Loose();
        // Only the checked read runs the upgrades in Transfer, and it needs the tree to match
        // fields by name. The target starts with Reset values, so a field it does not find keeps
        // its default.
        ReadObjectBytes<CheckedReadTransfer>(read, bytes, 0, nullptr, &tree);
        return read;
    }

    // Declaration order matters: the environment is built after the start-up callbacks and
    // destroyed before them, and both outlive the destructor body above.
    ScopedStartUpCallbacks m_StartUp;
    ObjectModelEnvironment m_Environment{&RegisterRenderSettingsTestClasses};
};

// Fog is switched on first, so the final check shows that the keyword is really taken away, not
// merely that it was never set.
TEST_F(RenderSettingsTest, FogOffPushesTheFarAwayConstantsAndNoKeywordButStillTheColour)
{
    RenderSettings& settings = Installed();
    settings.m_Fog = true;
    settings.m_FogMode = RenderSettings::kFogExponential;
    settings.ApplyFog();
    EXPECT_EQ(EnabledFogKeywords(), std::vector<std::string>{"FOG_EXP"});

    // No linear colour space is in force, so the colour must arrive unconverted, even though fog
    // is off.
    settings.m_FogColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 0.5f);
    settings.SetFogEnabled(false);
    ExpectSplat("kolvi_FogStart", 10000.0f);
    ExpectSplat("kolvi_FogEnd", 20000.0f);
    ExpectSplat("kolvi_FogDensity", 0.0f);
    ExpectSplat("kolvi_FogParams", 0.0f);
    ExpectVector("kolvi_FogColor", 0.25f, 0.5f, 0.75f, 0.5f);
    EXPECT_TRUE(EnabledFogKeywords().empty());
}

TEST_F(RenderSettingsTest, FogModesSetTheirParametersAndTheirKeyword)
{
    struct FogCase
    {
        int32_t mode;
        float start, end;
        float z, w;
        const char* keyword;
    };
    const float d = 0.5f;
    // Start 10 and end 30 give -1/20 = -0.05 and 30/20 = 1.5. The next two spans, 0 and about
    // 0.00005, lie within the 0.0001 limit and must leave both at 0 rather than divide. The
    // exponential rows show that a usable span is ignored outside linear mode.
    const FogCase cases[] = {
        {RenderSettings::kFogLinear, 10.0f, 30.0f, -1.0f / 20.0f, 30.0f / 20.0f, "FOG_LINEAR"},
        {RenderSettings::kFogLinear, 10.0f, 10.0f, 0.0f, 0.0f, "FOG_LINEAR"},
        {RenderSettings::kFogLinear, 10.0f, 10.00005f, 0.0f, 0.0f, "FOG_LINEAR"},
        {RenderSettings::kFogExponential, 10.0f, 30.0f, 0.0f, 0.0f, "FOG_EXP"},
        {RenderSettings::kFogExponentialSquared, 10.0f, 30.0f, 0.0f, 0.0f, "FOG_EXP2"},
    };
    RenderSettings& settings = Installed();
    // The same object serves all rows, so a keyword left on by the row before would fail the
    // keyword check when the mode changes.
    for (const FogCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", end " << c.end);
        settings.m_FogMode = c.mode;
        settings.m_FogDensity = d;
        settings.m_LinearFogStart = c.start;
        settings.m_LinearFogEnd = c.end;
        settings.SetFogEnabled(true);
        ExpectSplat("kolvi_FogStart", c.start);
        ExpectSplat("kolvi_FogEnd", c.end);
        ExpectSplat("kolvi_FogDensity", d);
        // The two factors are repeated as literals, so a change to the constants in the code fails
        // here. They are expected in linear mode too, as density is pushed in every mode.
        ExpectVector("kolvi_FogParams", d * 1.2011224f, d * 1.442695f, c.z, c.w);
        EXPECT_EQ(EnabledFogKeywords(), std::vector<std::string>{c.keyword});
    }
}

// Fog stays off, which shows that the colour is converted and pushed regardless. 0.02 lies on the
// straight part of the sRGB curve, where the value is divided by 12.92; 1.0 maps to itself.
TEST_F(RenderSettingsTest, InLinearSpaceTheFogColourIsConvertedButNotItsAlpha)
{
    ScopedLinearColorSpace linear;
    RenderSettings& settings = Installed();
    settings.m_FogColor = ColorRGBAf(0.5f, 0.02f, 1.0f, 0.5f);
    settings.ApplyFog();
    ExpectVector("kolvi_FogColor", GammaToLinearSpace(0.5f), 0.02f / 12.92f, 1.0f, 0.5f);
}

TEST_F(RenderSettingsTest, TheConsistencyCheckKeepsEachSettingInRange)
{
    struct Case
    {
        const char* what;
        void (*set)(RenderSettings&);
        float (*get)(const RenderSettings&);
        float expected;
    };
    const Case cases[] = {
        {"bounces 0", [](RenderSettings& s) { s.m_ReflectionBounces = 0; },
         [](const RenderSettings& s) { return float(s.m_ReflectionBounces); }, 1.0f},
        {"bounces 9", [](RenderSettings& s) { s.m_ReflectionBounces = 9; },
         [](const RenderSettings& s) { return float(s.m_ReflectionBounces); }, 5.0f},
        {"bounces 3", [](RenderSettings& s) { s.m_ReflectionBounces = 3; },
         [](const RenderSettings& s) { return float(s.m_ReflectionBounces); }, 3.0f},
        {"fog end below start",
         [](RenderSettings& s) {
             // The end moves to start + 0.01 = 50.01; the start is not touched.
             s.m_LinearFogStart = 50.0f;
             s.m_LinearFogEnd = 20.0f;
         },
         [](const RenderSettings& s) { return s.m_LinearFogEnd; }, 50.01f},
        {"density 2", [](RenderSettings& s) { s.m_FogDensity = 2.0f; }, [](const RenderSettings& s) { return s.m_FogDensity; },
         1.0f},
        {"halo strength -1", [](RenderSettings& s) { s.m_HaloStrength = -1.0f; },
         [](const RenderSettings& s) { return s.m_HaloStrength; }, 0.0f},
        {"resolution 1", [](RenderSettings& s) { s.m_DefaultReflectionResolution = 1; },
         [](const RenderSettings& s) { return float(s.m_DefaultReflectionResolution); }, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RenderSettings& settings = Loose();
        c.set(settings);
        settings.CheckConsistency();
        EXPECT_FLOAT_EQ(c.get(settings), c.expected);
    }
}

TEST_F(RenderSettingsTest, TheAmbientProbeComesFromTheColoursUnlessAStoredProbeApplies)
{
    ScopedLinearColorSpace linear;
    RenderSettings& settings = Loose();
    settings.m_AmbientSkyColor = ColorRGBAf(0.5f, 0.25f, 0.75f, 1.0f);
    settings.m_AmbientEquatorColor = ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f);
    settings.m_AmbientGroundColor = ColorRGBAf(0.3f, 0.2f, 0.1f, 1.0f);
    settings.m_AmbientIntensity = 0.8f;
    // A marker in the stored probe: it must not show up while the colours are in use, and it tells
    // the stored probe from the computed one in the last two steps.
    settings.m_AmbientProbe.sh[0] = 42.0f;

    // Flat: only the constant terms, the linearised sky colour times the intensity.
    settings.m_AmbientMode = RenderSettings::kAmbientFlat;
    settings.UpdateAmbientProbe();
    SphericalHarmonicsL2 flat;
    flat.SetZero();
    // 0.5, 0.25 and 0.75 times 0.8 give 0.4, 0.2 and 0.6, converted only after scaling; alpha is
    // 0.8 and unconverted. The equator and ground set above differ, so their use in flat mode
    // would show.
    flat.AddAmbient(ColorRGBAf(GammaToLinearSpace(0.4f), GammaToLinearSpace(0.2f), GammaToLinearSpace(0.6f), 0.8f));
    EXPECT_EQ(settings.GetAmbientProbeInUse(), flat);
    // Coefficients 1 to 8 carry direction. Exact zero can be expected because equal colours
    // subtract to exactly zero.
    for (int channel = 0; channel < 3; ++channel)
        for (int coefficient = 1; coefficient < 9; ++coefficient)
            EXPECT_EQ(settings.GetAmbientProbeInUse().Get(channel, coefficient), 0.0f);

    // Skybox mode without a skybox material falls back to the same.
    settings.m_AmbientMode = RenderSettings::kAmbientSkybox;
    settings.UpdateAmbientProbe();
    EXPECT_EQ(settings.GetAmbientProbeInUse(), flat);

    // Trilight with three equal colours is constant too.
    settings.m_AmbientMode = RenderSettings::kAmbientTrilight;
    settings.m_AmbientEquatorColor = settings.m_AmbientSkyColor;
    settings.m_AmbientGroundColor = settings.m_AmbientSkyColor;
    settings.UpdateAmbientProbe();
    EXPECT_EQ(settings.GetAmbientProbeInUse(), flat);

    settings.m_AmbientMode = RenderSettings::kAmbientCustom;
    settings.UpdateAmbientProbe();
    EXPECT_EQ(settings.GetAmbientProbeInUse(), settings.m_AmbientProbe);

    settings.m_AmbientMode = RenderSettings::kAmbientSkybox;
    // A material without a shader will do, since UpdateAmbientProbe only asks whether the
    // reference resolves. From then on the mode that fell back to the colours takes the stored
    // probe.
    settings.m_SkyboxMaterial = Material::CreateMaterial(nullptr, 0)->GetInstanceID();
    settings.UpdateAmbientProbe();
    EXPECT_EQ(settings.GetAmbientProbeInUse(), settings.m_AmbientProbe);
}

TEST_F(RenderSettingsTest, TheAmbientVectorsAreScaledAndLinearisedOnlyInLinearSpace)
{
    RenderSettings& settings = Installed();
    settings.m_AmbientSkyColor = ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f);
    settings.m_AmbientIntensity = 2.0f;
    settings.SetupAmbient();
    // In gamma space the colour is only multiplied by 2: (0.5, 0.25, 1, 1) becomes (1, 0.5, 2, 2),
    // alpha included, and the light model vector gets half of that.
    ExpectVector("kolvi_AmbientSky", 1.0f, 0.5f, 2.0f, 2.0f);
    ExpectVector("glstate_lightmodel_ambient", 0.5f, 0.25f, 1.0f, 1.0f);
    EXPECT_EQ(settings.GetAmbientSkyColorScaled(), ColorRGBAf(1.0f, 0.5f, 2.0f, 2.0f));

    ScopedLinearColorSpace linear;
    settings.SetupAmbient();
    // Scaled first to 1, 0.5 and 2, then converted: 1 stays 1, and 2, beyond the sRGB range,
    // follows the plain power 2.2. Alpha is 2 and unconverted.
    ExpectVector("kolvi_AmbientSky", 1.0f, GammaToLinearSpace(0.5f), std::pow(2.0f, 2.2f), 2.0f);
}

TEST_F(RenderSettingsTest, TheFogFactorIsZeroWithFogOffWhateverTheDensity)
{
    RenderSettings& settings = Loose();
    // Density 0.5 at distance 2 gives an exponent of 0.25 * 4 = 1. Linear mode is set to show that
    // the mode is not consulted; the object needs no slot, as only its own fields are read.
    settings.m_FogDensity = 0.5f;
    settings.m_FogMode = RenderSettings::kFogLinear;
    EXPECT_EQ(settings.GetFogFactor(10.0f), 0.0f);
    settings.m_Fog = true;
    EXPECT_FLOAT_EQ(settings.GetFogFactor(2.0f), 1.0f - std::exp(-1.0f)) << "exponential squared in every mode";
}

TEST_F(RenderSettingsTest, AVersionOneFileTakesItsSingleAmbientColourForAllThreeInFlatMode)
{
    RenderSettings& written = Loose();
    written.m_AmbientSkyColor = ColorRGBAf(0.3f, 0.4f, 0.5f, 1.0f);
    // Written as trilight, so that flat in the result can only come from the upgrade.
    written.m_AmbientMode = RenderSettings::kAmbientTrilight;
    // The old layout: one colour under the old name, no equator or ground colour.
    RenderSettings& read = ReadAsVersion(written, 1, [](TypeTree& tree) {
        tree.SetName(tree.Root().FindChildByPath("m_AmbientSkyColor"), "m_AmbientLight");
        // Renaming hides the two fields from the read, so their colours can only come from the sky
        // colour that the upgrade spreads.
        tree.SetName(tree.Root().FindChildByPath("m_AmbientEquatorColor"), "m_RetiredA");
        tree.SetName(tree.Root().FindChildByPath("m_AmbientGroundColor"), "m_RetiredB");
    });
    const ColorRGBAf stored(0.3f, 0.4f, 0.5f, 1.0f);
    EXPECT_EQ(read.m_AmbientSkyColor, stored);
    EXPECT_EQ(read.m_AmbientEquatorColor, stored);
    EXPECT_EQ(read.m_AmbientGroundColor, stored);
    EXPECT_EQ(read.m_AmbientMode, RenderSettings::kAmbientFlat);
}

TEST_F(RenderSettingsTest, OlderVersionsUpgradeFlatColoursAndIntensities)
{
    RenderSettings& written = Loose();
    written.m_AmbientMode = RenderSettings::kAmbientFlat;
    written.m_AmbientSkyColor = ColorRGBAf(0.9f, 0.9f, 0.9f, 1.0f);
    written.m_AmbientEquatorColor = ColorRGBAf(0.2f, 0.3f, 0.4f, 1.0f);
    written.m_AmbientIntensity = 0.5f;
    written.m_ReflectionIntensity = 0.5f;
    const float gammaHalf = LinearToGammaSpace(0.5f);
    {
        // Version 4 is past the single-colour upgrade but takes the other two. In gamma space the
        // reflection intensity is still converted, and the ambient one is not.
        RenderSettings& read = ReadAsVersion(written, 4);
        EXPECT_EQ(read.m_AmbientSkyColor, written.m_AmbientEquatorColor) << "flat took the equator colour";
        EXPECT_EQ(read.m_AmbientIntensity, 0.5f) << "gamma space keeps the ambient intensity";
        EXPECT_FLOAT_EQ(read.m_ReflectionIntensity, gammaHalf);
    }
    ScopedLinearColorSpace linear;
    {
        // Version 5 takes only the intensity upgrade, so the sky colour survives; linear space now
        // converts the ambient intensity as well.
        RenderSettings& read = ReadAsVersion(written, 5);
        EXPECT_EQ(read.m_AmbientSkyColor, written.m_AmbientSkyColor);
        EXPECT_FLOAT_EQ(read.m_AmbientIntensity, gammaHalf);
        EXPECT_FLOAT_EQ(read.m_ReflectionIntensity, gammaHalf);
    }
    {
        // The current version takes no upgrade, even in linear space.
        RenderSettings& read = ReadAsVersion(written, 6);
        EXPECT_EQ(read.m_AmbientIntensity, 0.5f);
        EXPECT_EQ(read.m_ReflectionIntensity, 0.5f);
    }
}

TEST_F(RenderSettingsTest, TheStoredFieldsRoundTripInEveryByteOrderAndTheCheckedRead)
{
    Cubemap& cube = *CreateObject<Cubemap>(kMemBaseObject);
    RenderSettings& written = Loose();
    // Each value set here differs from its Reset default, so a field dropped by a transfer cannot
    // pass by chance.
    written.m_Fog = true;
    written.m_FogColor = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    written.m_FogMode = RenderSettings::kFogLinear;
    written.m_FogDensity = 0.25f;
    written.m_LinearFogStart = 3.0f;
    written.m_LinearFogEnd = 33.0f;
    written.m_AmbientGroundColor = ColorRGBAf(0.7f, 0.6f, 0.5f, 1.0f);
    written.m_AmbientIntensity = 1.5f;
    written.m_AmbientMode = RenderSettings::kAmbientTrilight;
    written.m_HaloStrength = 0.75f;
    written.m_FlareStrength = 2.0f;
    written.m_FlareFadeSpeed = 4.0f;
    written.m_DefaultReflectionMode = 1;
    written.m_DefaultReflectionResolution = 256;
    written.m_ReflectionBounces = 3;
    written.m_ReflectionIntensity = 0.5f;
    written.m_CustomReflection = cube.GetInstanceID();
    // Every coefficient gets its own value, 0 to 13 in steps of 0.5, so a swapped pair would be
    // noticed.
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        written.m_AmbientProbe.sh[i] = float(i) * 0.5f;
    const auto expectFields = [&](const RenderSettings& read) {
        EXPECT_TRUE(read.m_Fog);
        EXPECT_EQ(read.m_FogColor, written.m_FogColor);
        EXPECT_EQ(read.m_FogMode, RenderSettings::kFogLinear);
        EXPECT_EQ(read.m_FogDensity, 0.25f);
        EXPECT_EQ(read.m_LinearFogStart, 3.0f);
        EXPECT_EQ(read.m_LinearFogEnd, 33.0f);
        EXPECT_EQ(read.m_AmbientGroundColor, written.m_AmbientGroundColor);
        EXPECT_EQ(read.m_AmbientIntensity, 1.5f);
        EXPECT_EQ(read.m_AmbientMode, RenderSettings::kAmbientTrilight);
        EXPECT_EQ(read.m_HaloStrength, 0.75f);
        EXPECT_EQ(read.m_FlareStrength, 2.0f);
        EXPECT_EQ(read.m_FlareFadeSpeed, 4.0f);
        EXPECT_EQ(read.m_DefaultReflectionMode, 1);
        EXPECT_EQ(read.m_DefaultReflectionResolution, 256);
        EXPECT_EQ(read.m_ReflectionBounces, 3);
        EXPECT_EQ(read.m_ReflectionIntensity, 0.5f);
        EXPECT_EQ(read.m_CustomReflection, cube.GetInstanceID());
        EXPECT_EQ(read.m_AmbientProbe, written.m_AmbientProbe);
    };
    const std::vector<uint8_t> bytes = WriteObjectBytes(written);
    const TypeTree tree = TreeOf(written);
    {
        RenderSettings& read = Loose();
        // The returned size proves that the plain read, which follows call order without a tree,
        // consumes exactly what was written.
        EXPECT_EQ(ReadObjectBytes<ReadTransfer>(read, bytes), bytes.size());
        expectFields(read);
        // Writing the copy again also covers the fields that expectFields leaves out, such as the
        // sky colour and the sun.
        EXPECT_EQ(WriteObjectBytes(read), bytes);
    }
    const std::vector<uint8_t> other = OtherByteOrder(tree, bytes);
    // Without a real difference the two swapped reads below would prove nothing, hence the hard
    // stop.
    ASSERT_NE(other, bytes);
    {
        RenderSettings& swapped = Loose();
        EXPECT_EQ(ReadObjectBytes<SwappedReadTransfer>(swapped, other), bytes.size());
        expectFields(swapped);
    }
    {
        RenderSettings& checked = Loose();
        ReadObjectBytes<CheckedReadTransfer>(checked, other, kTransferSwapEndian, nullptr, &tree);
        expectFields(checked);
        EXPECT_EQ(WriteObjectBytes(checked), bytes);
    }
    const TypeTreeCursor probe = tree.Root().FindChildByPath("m_AmbientProbe");
    EXPECT_STREQ(probe.Type(), "SphericalHarmonicsL2");
    EXPECT_STREQ(probe.FirstChild().Name(), "sh[ 0]");
    EXPECT_STREQ(probe.LastChild().Name(), "sh[26]");
    // The member is a plain integer; the typed reference in the tree comes from the local PPtr in
    // Transfer.
    EXPECT_STREQ(tree.Root().FindChildByPath("m_Sun").Type(), "PPtr<Light>");
}

TEST_F(RenderSettingsTest, ApplyingSetsTheGlobalTexturesTheCookieAndTheDefaultReflection)
{
    Cubemap& custom = *CreateObject<Cubemap>(kMemBaseObject);
    RenderSettings& settings = Installed();
    settings.m_SpotCookie = 0;
    settings.m_DefaultReflectionMode = 1;
    settings.m_CustomReflection = custom.GetInstanceID();
    settings.m_ReflectionIntensity = 0.75f;
    settings.ApplySettings();
    EXPECT_EQ(GlobalTexture("_LightTextureB0"), GetAttenuationTexture()->GetTextureID());
    EXPECT_EQ(GlobalTexture("_HaloFalloff"), GetHaloTexture()->GetTextureID());
    ReflectionProbes& probes = *GetReflectionProbes();
    EXPECT_EQ(probes.GetDefaultReflectionTexture(), &custom);
    EXPECT_EQ(probes.GetDefaultReflectionIntensity(), 0.75f);

    // Mode 0 names the generated reflection, which does not resolve: the black cube stands in.
    settings.m_DefaultReflectionMode = 0;
    settings.ApplySettings();
    EXPECT_EQ(probes.GetDefaultReflectionID(), 0);
    EXPECT_EQ(probes.GetDefaultReflectionTexture(), GetBlackCubeTexture());
}

TEST_F(RenderSettingsTest, ApplyingRefreshesTheLightsHalosWithTheNewStrength)
{
    InitializeHaloManager();
    RenderSettings& settings = Installed();
    Light& light = *CreateGameObject("Lamp", {"Transform", "Light"}).QueryComponent<Light>();
    const_cast<SharedLightData&>(light.GetLightData()).m_DrawHalo = true;
    light.Precalc();
    ASSERT_EQ(GetHaloManager()->GetHalos().size(), 1u);
    EXPECT_EQ(GetHaloManager()->GetHalos()[0].size, 5.0f) << "strength 0.5 x range 10";
    settings.m_HaloStrength = 1.0f;
    // The light itself is not touched: ApplySettings has to reach it through the light manager and
    // set its halo up again, 1 x 10 = 10.
    settings.ApplySettings();
    EXPECT_EQ(GetHaloManager()->GetHalos()[0].size, 10.0f);
    CleanupHaloManager();
}

TEST_F(RenderSettingsTest, TheSunIsTheReferencedLightElseTheBrightestDirectionalOne)
{
    RenderSettings& settings = Installed();
    EXPECT_EQ(settings.GetSunLight(), nullptr);
    const auto directional = [](const char* name, float intensity, int32_t renderMode) {
        Light& light = *CreateGameObject(name, {"Transform", "Light"}).QueryComponent<Light>();
        SharedLightData& data = const_cast<SharedLightData&>(light.GetLightData());
        data.m_Type = kLightDirectional;
        data.m_RenderMode = renderMode;
        light.SetIntensity(intensity);
        return &light;
    };
    // First and Equal tie at 2, and the earlier one wins. NeverMain is the brightest at 8, but its
    // render mode keeps it out of the choice.
    directional("Dim", 1.0f, kLightRenderModeAuto);
    Light* first = directional("First", 2.0f, kLightRenderModeAuto);
    directional("Equal", 2.0f, kLightRenderModeAuto);
    directional("NeverMain", 8.0f, kLightRenderModeNotImportant);
    EXPECT_EQ(settings.GetSunLight(), first);
    // Weakest of all the lights, so only the reference can make it the sun.
    Light* named = directional("Named", 0.5f, kLightRenderModeAuto);
    settings.m_Sun = named->GetInstanceID();
    EXPECT_EQ(settings.GetSunLight(), named);
}

TEST_F(RenderSettingsTest, ANewActiveSceneAppliesItsOwnSettings)
{
    // The managers table learns the registered level manager classes, as engine start does.
    InitializeManagerClassIDs();
    CreateRuntimeSceneManager();
    RuntimeSceneManager& scenes = *GetRuntimeSceneManager();
    RuntimeScene* foggy = scenes.CreateAndActivateEmptyScene();
    RenderSettings* foggySettings = GetRenderSettings();
    ASSERT_NE(foggySettings, nullptr);
    // The fields are only assigned, never applied by the test: the fog can reach the device only
    // through the scene change callback further down.
    foggySettings->m_Fog = true;
    foggySettings->m_FogMode = RenderSettings::kFogLinear;
    foggySettings->m_LinearFogStart = 5.0f;
    foggySettings->m_LinearFogEnd = 50.0f;

    RuntimeScene* clear = scenes.CreateEmptyScene();
    ASSERT_TRUE(scenes.SetActiveScene(clear));
    EXPECT_NE(GetRenderSettings(), foggySettings);
    ExpectSplat("kolvi_FogStart", 10000.0f);
    // Going back must install the first scene's settings before the callback runs, or the values
    // of the other scene would be pushed again.
    ASSERT_TRUE(scenes.SetActiveScene(foggy));
    ExpectSplat("kolvi_FogStart", 5.0f);
    ExpectSplat("kolvi_FogEnd", 50.0f);
    EXPECT_EQ(EnabledFogKeywords(), std::vector<std::string>{"FOG_LINEAR"});
    DestroyRuntimeSceneManager();
    // Resets the table filled by this test, so the learned class IDs and managers do not carry
    // over to the next one.
    GetManagerTable() = ManagerTable();
}
} // namespace
