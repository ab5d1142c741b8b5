// The lightmap settings: keywords and textures bound per renderer index word, the decode values,
// the light-probe questions, the stored form with its upgrades; and the merging of additively
// loaded and unloaded scenes' lightmaps with the renumbering of renderers and terrains.
#include "Runtime/Lighting/LightmapSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Content/LightProbeLatticeWriter.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightingTestSupport.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Persistent/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/Scenes/RuntimeScene.h"
#include "Runtime/Serialize/Scenes/RuntimeSceneManager.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"
#include "Testing/ScopedStartUpCallbacks.h"

namespace
{
// Given to the fixture's ObjectModelEnvironment as its registration function; a test can create
// objects only of classes registered by the time it runs.
void RegisterLightmapTestClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterShaderClasses(registry);
    RegisterPlayerManagerClasses(registry);
    RegisterLightingClasses(registry);
    RegisterRendererClasses(registry);
    RegisterLightmapSettingsClasses(registry);
}

// Nothing is masked, so staticIndex has to stay within 16 bits or it would spill into the
// real-time half. IndexWord(2, 0xFFFF) gives 0xFFFF0002: static lightmap 2, no real-time one.
constexpr uint32_t IndexWord(uint32_t staticIndex, uint32_t realtimeIndex)
{
    return staticIndex | (realtimeIndex << 16);
}

// Tests work on settings that sit in no managers table and read the outcome back from the
// recording device's built-in texture slots and from the global shader state. Each test gets a
// fresh device, class environment and shader state.
class LightmapSettingsTest : public ::testing::Test
{
protected:
    // Runs after both members at the bottom of the class are constructed, so the class registry is
    // already filled here.
    LightmapSettingsTest()
    {
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        // The built-in textures need the device, which the environment started without.
        GetClassRegistry()->CallClassPostInitializers();
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
    }
    ~LightmapSettingsTest() override
    {
        // The table is emptied while its managers still exist, so no slot is left pointing at a
        // destroyed object. The objects go next, and the shader state, the property names and the
        // device are then torn down in the reverse of the constructor's order.
        GetManagerTable() = ManagerTable();
        DestroyAllLiveObjects();
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
        DestroyGfxDevice();
    }

    // Settings at their defaults that no scene owns, so GetLightmapSettings does not find them.
    // The reference stays good until the fixture's destructor destroys all live objects.
    static LightmapSettings& Loose()
    {
        LightmapSettings& settings = *CreateObject<LightmapSettings>(kMemBaseObject);
        settings.Reset();
        return settings;
    }
    static std::vector<std::string> EnabledKeywords()
    {
        // The result follows the order of this list and not the order of enabling, so tests can
        // compare whole vectors. The DYNAMICLIGHTMAP group comes last, which lets a test read its
        // state with back().
        std::vector<std::string> enabled;
        for (const char* name : {"LIGHTMAP_OFF", "LIGHTMAP_ON", "DIRLIGHTMAP_OFF", "DIRLIGHTMAP_COMBINED",
                                 "DIRLIGHTMAP_SEPARATE", "DYNAMICLIGHTMAP_OFF", "DYNAMICLIGHTMAP_ON"})
            if (GetGlobalPassApplyContext()->keywords.IsEnabled(ShaderKeywords::Create(name)))
                enabled.push_back(name);
        return enabled;
    }
    static BuiltinTextureSlot Slot(const char* name)
    {
        int32_t index = -1;
        EXPECT_TRUE(FindBuiltinTexture(name, index)) << name;
        // An unknown name fails the test without stopping it, so index 0 replaces the -1 that
        // would read in front of the array.
        return GetGfxDevice().GetBuiltinValues().textures[index < 0 ? 0 : index];
    }
    // In the order of a TextureTriple: lighting, directionality, normal.
    static std::vector<TextureID> DynamicSlots()
    {
        return {Slot("kolvi_DynamicLightmap").texture, Slot("kolvi_DynamicDirectionality").texture,
                Slot("kolvi_DynamicNormal").texture};
    }
    static Vector4Values GlobalVector(const char* name)
    {
        const ShaderPropertySheet& sheet = GetGlobalPassApplyContext()->globalSheet;
        // FindVector reports a missing vector by a negative offset. The failed expectation does
        // not end the function, so a zero vector is returned instead of reading the sheet there.
        const int32_t offset = sheet.FindVector(PropertyNameToId(name));
        EXPECT_GE(offset, 0) << name;
        return offset < 0 ? Vector4Values{} : sheet.GetVector(offset);
    }
    static void ExpectVector(const Vector4Values& value, float x, float y, float z, float w)
    {
        EXPECT_FLOAT_EQ(value.x, x);
        EXPECT_FLOAT_EQ(value.y, y);
        EXPECT_FLOAT_EQ(value.z, z);
        EXPECT_FLOAT_EQ(value.w, w);
    }
    // The settings read back by a checked read that believes the data is of the given versions.
    static LightmapSettings& ReadAsVersion(LightmapSettings& written, int32_t version, int32_t giVersion,
                                           void (*editTree)(TypeTree&) = nullptr)
    {
        // The bytes are always in the current layout; only the version numbers in the type tree
        // are changed. The checked read takes the versions from the tree, so its upgrade steps run
        // on data whose values the test has chosen.
        const std::vector<uint8_t> bytes = WriteObjectBytes(written);
        TypeTree tree = TreeOf(written);
        tree.GetNode(tree.Root()).m_Version = int16_t(version);
        tree.GetNode(tree.Root().FindChildByPath("m_GISettings")).m_Version = int16_t(giVersion);
        // Runs after the versions are set and before the read, so it can also rename or alter
        // nodes that the read looks up by name.
        if (editTree)
            editTree(tree);
        LightmapSettings& read = Loose();
        ReadObjectBytes<CheckedReadTransfer>(read, bytes, 0, nullptr, &tree);
        return read;
    }

    // The declaration order matters: m_StartUp is constructed before the environment and destroyed
    // after it.
    ScopedStartUpCallbacks m_StartUp;
    ObjectModelEnvironment m_Environment{&RegisterLightmapTestClasses};
};

TEST_F(LightmapSettingsTest, ARendererWithoutLightmapsTurnsEveryGroupOffInEveryModeAndKeepsTheTextures)
{
    LightmapSettings& settings = Loose();
    settings.m_Lightmaps.resize(1);
    settings.RebuildLightmapTextureIDs();
    const LightmapSettings::TextureTriple triple = {21, 22, 23};
    settings.SetRealtimeLightmapTextures(&triple, 1);
    // Binds real entries first, so that the slots hold textures whose survival the loop can check.
    BindRendererLightmaps(settings, IndexWord(0, 0));
    const TextureID lightmap = Slot("kolvi_Lightmap").texture;
    // With at most 65533 lightmaps the highest index is 65532, so neither 0xFFFE (65534) nor
    // 0xFFFF (65535) can name an entry. Both mean no lightmap.
    for (const int32_t mode : {0, 1, 2})
        for (const uint32_t staticIndex : {0xFFFEu, 0xFFFFu})
        {
            SCOPED_TRACE(mode);
            settings.m_LightmapsMode = mode;
            BindRendererLightmaps(settings, IndexWord(staticIndex, 0xFFFF));
            // The directional group is off in modes 1 and 2 as well: the mode counts only when a
            // static or a real-time lightmap is present.
            EXPECT_EQ(EnabledKeywords(),
                      (std::vector<std::string>{"LIGHTMAP_OFF", "DIRLIGHTMAP_OFF", "DYNAMICLIGHTMAP_OFF"}));
            EXPECT_EQ(Slot("kolvi_Lightmap").texture, lightmap);
            // Switching off is done by keywords alone; the real-time texture from the first
            // binding is still in its slot.
            EXPECT_EQ(Slot("kolvi_DynamicLightmap").texture, 21);
        }
}

TEST_F(LightmapSettingsTest, AStaticIndexBindsItsPairOrTheFallbackAndTheModeChoosesTheDirectionalKeyword)
{
    Texture2D& first = *CreateObject<Texture2D>(kMemBaseObject);
    Texture2D& indirect = *CreateObject<Texture2D>(kMemBaseObject);
    LightmapSettings& settings = Loose();
    // The second entry has two null references. Such an entry keeps its place in the list and gets
    // the black texture twice, so the indices behind it would not move.
    settings.m_Lightmaps = {{PPtr<Texture2D>(&first), PPtr<Texture2D>(&indirect)}, {}};
    // Fills the texture ID table from m_Lightmaps; binding reads that table and not the
    // references.
    settings.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(settings.GetLightmapTextureIDs().size(), 2u);
    EXPECT_EQ(settings.GetLightmapTextureIDs()[1], (LightmapSettings::TexturePair{GetBlackTextureID(), GetBlackTextureID()}));

    const struct
    {
        // Mode 7 is outside the enum and is treated like the non-directional mode.
        int32_t mode;
        const char* directional;
    } modes[] = {{0, "DIRLIGHTMAP_OFF"}, {1, "DIRLIGHTMAP_COMBINED"}, {2, "DIRLIGHTMAP_SEPARATE"}, {7, "DIRLIGHTMAP_OFF"}};
    for (const auto& mode : modes)
    {
        settings.m_LightmapsMode = mode.mode;
        BindRendererLightmaps(settings, IndexWord(0, 0xFFFF));
        EXPECT_EQ(EnabledKeywords(), (std::vector<std::string>{"LIGHTMAP_ON", mode.directional, "DYNAMICLIGHTMAP_OFF"}));
        EXPECT_EQ(Slot("kolvi_Lightmap").texture, first.GetTextureID());
        // The indirect texture is bound in every mode, 0 included; only the keyword tells the
        // shader whether to use it.
        EXPECT_EQ(Slot("kolvi_LightmapInd").texture, indirect.GetTextureID());
        EXPECT_EQ(Slot("kolvi_Lightmap").textureDimension, kTexDim2D);
    }
    // Index 2 is one past the two entries. An index outside the table binds texture 0, unlike an
    // entry with null references, which binds black.
    BindRendererLightmaps(settings, IndexWord(2, 0xFFFF));
    EXPECT_EQ(Slot("kolvi_Lightmap").texture, 0);
    EXPECT_EQ(Slot("kolvi_LightmapInd").texture, 0);
    // A real-time lightmap alone still takes the mode's directional keyword.
    settings.m_LightmapsMode = 1;
    BindRendererLightmaps(settings, IndexWord(0xFFFF, 0));
    EXPECT_EQ(EnabledKeywords(),
              (std::vector<std::string>{"LIGHTMAP_OFF", "DIRLIGHTMAP_COMBINED", "DYNAMICLIGHTMAP_ON"}));
}

// Modes 0, 1 and 2 write one, two and three of the real-time slots. A slot that the mode does not
// use is left as it was, not cleared.
TEST_F(LightmapSettingsTest, TheModeDecidesHowManyRealtimeTexturesBindAndAnIndexPastTheTableBindsZero)
{
    LightmapSettings& settings = Loose();
    const LightmapSettings::TextureTriple triples[] = {{11, 12, 13}, {31, 32, 33}};
    settings.SetRealtimeLightmapTextures(triples, 2);
    // Values from 11 to 13 are freshly bound from atlas 0; values from 31 to 33 are left over from
    // atlas 1. In mode 1 the first two slots are written and the normal slot keeps 33, giving {11,
    // 12, 33}.
    const struct
    {
        int32_t mode;
        std::vector<TextureID> bound;
    } cases[] = {{0, {11, 32, 33}}, {1, {11, 12, 33}}, {2, {11, 12, 13}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // Mode 2 writes all three slots with atlas 1's textures, so each case starts from {31, 32,
        // 33} and leftovers can be told from new bindings.
        settings.m_LightmapsMode = 2;
        BindRendererLightmaps(settings, IndexWord(0xFFFF, 1));
        settings.m_LightmapsMode = c.mode;
        BindRendererLightmaps(settings, IndexWord(0xFFFF, 0));
        EXPECT_EQ(DynamicSlots(), c.bound);
    }
    // Mode 2 again, so that all three slots are written and the zeros of the missing triple show
    // in each.
    settings.m_LightmapsMode = 2;
    BindRendererLightmaps(settings, IndexWord(0xFFFF, 2));
    EXPECT_EQ(DynamicSlots(), (std::vector<TextureID>{0, 0, 0}));
    // The keyword follows the index word and not the table: index 2 has no triple, yet the
    // real-time group is on.
    EXPECT_EQ(EnabledKeywords().back(), "DYNAMICLIGHTMAP_ON");
    // A count of zero empties the table, after which even index 0 lies outside it.
    settings.SetRealtimeLightmapTextures(nullptr, 0);
    BindRendererLightmaps(settings, IndexWord(0xFFFF, 0));
    EXPECT_EQ(DynamicSlots(), (std::vector<TextureID>{0, 0, 0}));
}

TEST_F(LightmapSettingsTest, TheDecodeValuesFollowTheColourSpaceAndTheFirstLightmap)
{
    LightmapSettings& settings = Loose();
    // Without a first lightmap the static vector takes the fallback 1 and 0.01.
    SetLightmapDecodeValues(settings);
    ExpectVector(GlobalVector("kolvi_Lightmap_HDR"), 1.0f, 0.01f, 0, 0);
    Texture2D& lightmap = *CreateObject<Texture2D>(kMemBaseObject);
    lightmap.SetStoredColorSpace(Texture::kTexColorSpaceSRGB);
    lightmap.SetUsageMode(2);
    {
        // Lives only to the end of this block, so the gamma override is gone before the linear one
        // below begins.
        ScopedActiveColorSpace gamma(0);
        SetLightmapDecodeValues(settings);
        // The real-time vector needs no lightmap. Its exponent in gamma space is 1 / 2.2 = 0.4545.
        ExpectVector(GlobalVector("kolvi_DynamicLightmap_HDR"), 5.0f, 0.45454547f, 0, 0);
        // The ID table is not rebuilt here, so the new values show that the decode vector is
        // worked out from m_Lightmaps itself.
        settings.m_Lightmaps = {{PPtr<Texture2D>(&lightmap), {}}};
        SetLightmapDecodeValues(settings);
        ExpectVector(GlobalVector("kolvi_Lightmap_HDR"), 5.0f, 1.0f, 0, 0);
    }
    ScopedLinearColorSpace linear;
    SetLightmapDecodeValues(settings);
    // An sRGB-stored lightmap in linear space has the factor raised along with the exponent: 5 to
    // the power 2.2 is 34.493. The real-time vector keeps 5 with exponent 1.
    ExpectVector(GlobalVector("kolvi_Lightmap_HDR"), 34.493244f, 2.2f, 0, 0);
    ExpectVector(GlobalVector("kolvi_DynamicLightmap_HDR"), 5.0f, 1.0f, 0, 0);
    // Stored linear, the same texture needs no such correction and returns to 5 and 1. The stored
    // colour space therefore matters as well as the active one.
    lightmap.SetStoredColorSpace(Texture::kTexColorSpaceLinear);
    SetLightmapDecodeValues(settings);
    ExpectVector(GlobalVector("kolvi_Lightmap_HDR"), 5.0f, 1.0f, 0, 0);
}

TEST_F(LightmapSettingsTest, ProbeLookupsGoThroughTheReferencedAssetWithTheIndirectScale)
{
    // The loose settings used below never enter the managers table, so the global function would
    // go on returning null.
    EXPECT_EQ(GetLightProbes(), nullptr) << "no settings";
    LightmapSettings& settings = Loose();
    EXPECT_EQ(settings.GetLightProbes(), nullptr);
    EXPECT_FALSE(settings.HasLightProbePositions());
    EXPECT_FALSE(settings.HasLightProbeTetrahedra());
    LightProbes& probes = *CreateObject<LightProbes>(kMemBaseObject);
    settings.m_LightProbes = PPtr<LightProbes>(&probes);
    // The reference resolves now, but the asset is still empty. Having an asset and having probe
    // positions are separate questions.
    EXPECT_FALSE(settings.HasLightProbePositions());
    ReadObjectBytes<ReadTransfer>(probes, EncodeLightProbeLattice("Cube", 1));
    EXPECT_TRUE(settings.HasLightProbePositions());
    EXPECT_TRUE(settings.HasLightProbeTetrahedra());

    // One record for each of the lattice's eight probes. All hold 1 in sh[1], so interpolation
    // gives 1 at any position inside, whatever the weights are.
    std::vector<SphericalHarmonicsL2> realtime(8);
    for (SphericalHarmonicsL2& record : realtime)
        record.sh[1] = 1.0f;
    probes.SetRealtimeCoefficients(&realtime);
    // The scale applies to the real-time part alone: sh[1] becomes 1 * 3 = 3, while sh[0], which
    // comes from the baked lattice, is expected unscaled.
    settings.m_GISettings.m_IndirectOutputScale = 3.0f;
    SphericalHarmonicsL2 sh;
    // The hint is both input and output: -1 says that nothing is known yet, and the lookup
    // replaces it with a value of zero or more.
    int32_t hint = -1;
    settings.InterpolateLightProbe(Vector3f(0.25f, 0.5f, 0.5f), hint, sh);
    EXPECT_GE(hint, 0);
    EXPECT_NEAR(sh.sh[0], LightProbeLatticeLight(0.25f, 0.5f, 0.5f), 1e-4f);
    EXPECT_NEAR(sh.sh[1], 3.0f, 1e-5f);
    // Probe 7 is the last of the eight. Reading a single probe applies the same scale as
    // interpolating does.
    ASSERT_TRUE(settings.GetLightProbeCoefficients(7, sh));
    EXPECT_EQ(sh.sh[1], 3.0f);
    // The asset was given the address of the local vector and outlives it, until the fixture's
    // teardown, so it has to let go first.
    probes.SetRealtimeCoefficients(nullptr);
}

TEST_F(LightmapSettingsTest, TheStoredFormRoundTripsAndRebuildsTheRendererMap)
{
    LightmapSettings& written = Loose();
    Texture2D& lightmap = *CreateObject<Texture2D>(kMemBaseObject);
    written.m_Lightmaps = {{PPtr<Texture2D>(&lightmap), {}}};
    written.m_LightmapsMode = 2;
    written.m_RuntimeCPUUsage = 50;
    written.m_GISettings.m_AlbedoBoost = 2.0f;
    written.m_GISettings.m_EnvironmentLightingMode = 1;
    written.m_GISettings.m_EnableRealtimeLightmaps = false;
    RealtimeGISceneMapping& mapping = written.m_RealtimeGISceneMapping;
    mapping.m_Renderers.resize(2);
    // The mapping stores only an instance ID, so the texture's ID serves as the key without a
    // renderer being created.
    mapping.m_Renderers[0].renderer = lightmap.GetInstanceID();
    mapping.m_Renderers[0].dynamicLightmapSTInSystem[2] = 0.5f;
    mapping.m_Renderers[1].systemId = 0;
    mapping.m_Systems.resize(1);
    mapping.m_Systems[0].rendererSize = 2;
    mapping.m_Systems[0].inputSystemHash = Hash128{{5, 6}};
    mapping.m_Probesets = {Hash128{{7, 8}}};
    mapping.m_SystemAtlases.resize(1);
    mapping.m_SystemAtlases[0].atlasSize = 64;
    mapping.m_TerrainChunks.push_back({0, 2, 3});

    const std::vector<uint8_t> bytes = WriteObjectBytes(written);
    LightmapSettings& read = Loose();
    // The returned byte count shows that the read consumed the whole record, with nothing left at
    // the end.
    EXPECT_EQ(ReadObjectBytes<ReadTransfer>(read, bytes), bytes.size());
    // Writing the copy again and comparing the bytes covers the fields that are not checked one by
    // one, such as the probe sets and terrain chunks.
    EXPECT_EQ(WriteObjectBytes(read), bytes);
    EXPECT_EQ(read.m_LightmapsMode, 2);
    EXPECT_EQ(read.m_RuntimeCPUUsage, 50);
    EXPECT_EQ(read.m_GISettings.m_AlbedoBoost, 2.0f);
    EXPECT_FALSE(read.m_GISettings.UsesRealtimeEnvironment());
    // Looking up by renderer works straight after the read, with no AwakeFromLoad in between, so
    // reading alone has to make the lookup ready.
    ASSERT_NE(read.m_RealtimeGISceneMapping.FindRendererInformation(lightmap.GetInstanceID()), nullptr);
    EXPECT_EQ(read.m_RealtimeGISceneMapping.FindRendererInformation(lightmap.GetInstanceID())->dynamicLightmapSTInSystem[2],
              0.5f);
    EXPECT_EQ(read.m_RealtimeGISceneMapping.GetInputSystemHash(lightmap.GetInstanceID()), (Hash128{{5, 6}}));

    const TypeTree tree = TreeOf(written);
    {
        LightmapSettings& swapped = Loose();
        // The data is read in the other byte order but written again in the native one, so the
        // result must equal the original bytes.
        ReadObjectBytes<SwappedReadTransfer>(swapped, OtherByteOrder(tree, bytes));
        EXPECT_EQ(WriteObjectBytes(swapped), bytes);
    }
    {
        LightmapSettings& checked = Loose();
        // The checked read finds fields through the type tree. The flag adds byte swapping, so
        // both paths are tested together.
        ReadObjectBytes<CheckedReadTransfer>(checked, OtherByteOrder(tree, bytes), kTransferSwapEndian, nullptr, &tree);
        EXPECT_EQ(WriteObjectBytes(checked), bytes);
    }
    // The stored versions are part of the format: raising kStoredVersion in either type changes
    // these numbers.
    EXPECT_EQ(tree.Root().GetNode().m_Version, 6);
    EXPECT_EQ(tree.Root().FindChildByPath("m_GISettings").GetNode().m_Version, 2);
    EXPECT_STREQ(tree.Root().FindChildByPath("m_LightProbes").Type(), "PPtr<LightProbes>");
    EXPECT_STREQ(tree.Root().FindChildByPath("m_Lightmaps").Type(), "vector");
}

TEST_F(LightmapSettingsTest, OlderVersionsUpgradeTheModeTheLightmapSwitchesAndTheEnvironment)
{
    LightmapSettings& written = Loose();
    // These values differ from what the upgrades produce, so an upgrade that did not run would
    // show up as an unchanged field.
    written.m_LightmapsMode = 2;
    written.m_GISettings.m_EnableBakedLightmaps = false;
    written.m_GISettings.m_EnableRealtimeLightmaps = true;
    written.m_GISettings.m_EnvironmentLightingMode = 1;
    {
        // Version 1 data comes out with baked lightmaps on, real-time ones off and the combined
        // mode, whatever was stored.
        LightmapSettings& read = ReadAsVersion(written, 1, 2);
        EXPECT_TRUE(read.m_GISettings.m_EnableBakedLightmaps);
        EXPECT_FALSE(read.m_GISettings.m_EnableRealtimeLightmaps);
        EXPECT_EQ(read.m_LightmapsMode, 1);
    }
    // The boundary for the mode lies between 3 and 4: version 3 forces the combined mode, version
    // 4 keeps the stored 2.
    EXPECT_EQ(ReadAsVersion(written, 3, 2).m_LightmapsMode, 1);
    EXPECT_EQ(ReadAsVersion(written, 4, 2).m_LightmapsMode, 2);
    EXPECT_EQ(ReadAsVersion(written, 6, 2).m_GISettings.m_EnvironmentLightingMode, 1u);
    // Version 1 of the GI settings without the old switch: real-time environment.
    EXPECT_EQ(ReadAsVersion(written, 6, 1).m_GISettings.m_EnvironmentLightingMode, 0u);
    // The old switch stored false: baked environment.
    written.m_GISettings.m_EnableRealtimeLightmaps = false;
    // The stored mode is 0, so the 1 expected below can only come from the upgrade.
    written.m_GISettings.m_EnvironmentLightingMode = 0;
    // Renaming the node makes the stored bool, which is false, look like the old switch. Its bytes
    // and position stay the same. The lambda captures nothing, which lets it convert to the plain
    // function pointer that ReadAsVersion takes.
    LightmapSettings& old = ReadAsVersion(written, 6, 1, [](TypeTree& tree) {
        tree.SetName(tree.Root().FindChildByPath("m_GISettings.m_EnableRealtimeLightmaps"), "m_DynamicEnv");
    });
    EXPECT_EQ(old.m_GISettings.m_EnvironmentLightingMode, 1u);
}

TEST_F(LightmapSettingsTest, ResetRestoresTheDefaultsButKeepsTheLists)
{
    LightmapSettings& settings = Loose();
    EXPECT_EQ(settings.m_LightmapsMode, 1);
    EXPECT_EQ(settings.m_RuntimeCPUUsage, 25);
    // True by default because real-time lightmaps are enabled and the environment mode is 0.
    EXPECT_TRUE(settings.m_GISettings.UsesRealtimeEnvironment());
    settings.m_Lightmaps.resize(2);
    settings.m_LightmapsMode = 0;
    settings.m_RuntimeCPUUsage = 75;
    settings.m_GISettings.m_BounceScale = 4.0f;
    settings.Reset();
    EXPECT_EQ(settings.m_LightmapsMode, 1);
    EXPECT_EQ(settings.m_RuntimeCPUUsage, 25);
    EXPECT_EQ(settings.m_GISettings.m_BounceScale, 1.0f);
    // The two entries survive: Reset restores settings but does not drop references to baked data.
    EXPECT_EQ(settings.m_Lightmaps.size(), 2u);
}

// Counts what the scene callbacks ask of the terrain and real-time GI modules.
class CountingTerrainManager : public ITerrainManager
{
public:
    // Adds one row for each call, so a test can check both the offsets and whether there was a
    // call at all.
    void OffsetLoadedTerrainLightmapIndices(const AwakeFromLoadQueue&, int32_t lightmapOffset,
                                            int32_t realtimeOffset) override
    {
        offsets.push_back({lightmapOffset, realtimeOffset});
    }
    void ShiftTerrainLightmapIndices(const LightmapIndexShift& lightmapShift,
                                     const LightmapIndexShift& realtimeShift) override
    {
        // A row reads lightmap threshold, lightmap delta, real-time threshold, real-time delta.
        shifts.push_back({lightmapShift.threshold, lightmapShift.delta, realtimeShift.threshold, realtimeShift.delta});
    }
    bool SampleTerrainHeight(const Object*, const Vector3f&, const Vector3f&, float&) const override { return false; }
    // The scene callbacks never ask what GI draws a terrain with.
    Material* GetBaseMapMaterial(Object&) override { return nullptr; }
    int32_t GetMainTexPropertyID() const override { return 0; }
    Mesh* GetQuadMesh(Object&) override { return nullptr; }
    AABB GetTerrainBoundsForGI(Object&) override { return AABB::zero; }
    Vector4f GetTerrainLightmapST(Object&, int32_t) override { return {1.0f, 1.0f, 0.0f, 0.0f}; }
    // Nor do they cull.
    void CullAllTerrains(Camera&, const SceneCullingParameters&) override {}
    int32_t CollectTreeRenderNodes(Camera&, const SceneNode*&, const AABB*&) override { return 0; }
    void CollectTreeLODGroups(Camera&, LODManager**, int32_t) override {}
    void OnTreesCulled(const int32_t*, int32_t) override {}
    std::vector<std::vector<int32_t>> offsets;
    std::vector<std::vector<int32_t>> shifts;
};

class CountingRealtimeGI : public IGIKit
{
public:
    bool UpdateRendererEmissiveColor(int32_t, const ColorRGBAf&) override { return false; }
    bool ScheduleRendererMaterialUpdate(int32_t) override { return false; }
    void ScheduleAllMaterialUpdates() override {}
    // Called when a scene is loaded, while LoadGIData below is recorded when unloading makes the
    // GI data reload. The two lists keep these apart.
    void LoadSceneData(int32_t sceneHandle) override { loadedScenes.push_back(sceneHandle); }
    void LoadGIData(const std::string& folder) override { reloads.push_back(folder); }
    void DrawDebugView(int32_t, int32_t) override {}
    std::vector<int32_t> loadedScenes;
    std::vector<std::string> reloads;
};

class LightmapSceneMergingTest : public LightmapSettingsTest
{
protected:
    // The manager classes have to be known before the first scene is created, because a scene's
    // settings are looked up by their slot. The counting modules are installed last, so they
    // record only what the tests cause.
    LightmapSceneMergingTest()
    {
        // The managers table learns the registered level manager classes, as engine start does.
        InitializeManagerClassIDs();
        CreateRuntimeSceneManager();
        m_Active = GetRuntimeSceneManager()->CreateAndActivateEmptyScene();
        SetITerrainManager(&m_Terrains);
        SetIGIKit(&m_RealtimeGI);
    }
    ~LightmapSceneMergingTest() override
    {
        // The modules are members and die after this body, so the global pointers are cleared
        // first. That also keeps the scene manager's shutdown from reaching them.
        SetIGIKit(nullptr);
        SetITerrainManager(nullptr);
        DestroyRuntimeSceneManager();
    }

    // Requires a scene that has settings in the slot: the cast's result is dereferenced without a
    // test.
    static LightmapSettings& SettingsOf(const RuntimeScene& scene)
    {
        return *dynamic_cast<LightmapSettings*>(scene.GetLevelManager(kLightmapSettingsSlot));
    }
    // A renderer with the static and real-time indices.
    static Renderer& MakeRenderer(int32_t staticIndex, int32_t realtimeIndex)
    {
        // The renderer is put into no scene or queue. A merge renumbers it only if the test passes
        // it to LoadAdditive. An index of -1 reads back as 0xFFFF.
        Renderer& renderer = *CreateObject<MeshRenderer>(kMemBaseObject);
        renderer.SetLightmapIndex(staticIndex, 0);
        renderer.SetLightmapIndex(realtimeIndex, 1);
        return renderer;
    }
    // A scene loaded additively through the scene callbacks with lightmaps, GI systems (one atlas
    // each) and renderers.
    RuntimeScene& LoadAdditive(size_t lightmaps, size_t systems, std::vector<Renderer*> renderers = {})
    {
        RuntimeScene& scene = *GetRuntimeSceneManager()->CreateEmptyScene();
        LightmapSettings& settings = SettingsOf(scene);
        settings.m_Lightmaps.resize(lightmaps);
        RealtimeGISceneMapping& mapping = settings.m_RealtimeGISceneMapping;
        for (size_t i = 0; i < systems; ++i)
        {
            RealtimeGISystemInformation system;
            // Atlas indices count from 0 within the loaded scene, as they would in its own stored
            // data.
            system.atlasIndex = int32_t(i);
            mapping.m_Systems.push_back(system);
            mapping.m_SystemAtlases.push_back({});
        }
        // Holds only the settings and the given renderers; these are the objects the merge treats
        // as loaded.
        AwakeFromLoadQueue loaded;
        loaded.Add(settings);
        for (Renderer* renderer : renderers)
            loaded.Add(*renderer);
        // Invokes the callback directly instead of loading a file. The load mode is nonzero here;
        // the load of the active scene itself is invoked with 0 and no queue.
        GlobalCallbacks::Get().afterSceneAwake.Invoke(scene.handle, &loaded, 1);
        return scene;
    }
    // Flattens each range to handle, first index and count, so that a mismatch prints readable
    // numbers.
    static std::vector<std::vector<int32_t>> Ranges(const SceneRangeList& ranges)
    {
        std::vector<std::vector<int32_t>> result;
        for (const SceneRange& range : ranges)
            result.push_back({range.sceneHandle, range.firstIndex, range.count});
        return result;
    }

    RuntimeScene* m_Active = nullptr;
    CountingTerrainManager m_Terrains;
    CountingRealtimeGI m_RealtimeGI;
};

TEST_F(LightmapSceneMergingTest, AnAdditiveSceneAppendsItsLightmapsAndMovesItsRenderersPastThePresentOnes)
{
    LightmapSettings& active = SettingsOf(*m_Active);
    ASSERT_EQ(GetLightmapSettings(), &active);
    active.m_Lightmaps.resize(5);
    // Load mode 0 starts the range list anew: all five lightmaps now belong to the active scene.
    GlobalCallbacks::Get().afterSceneAwake.Invoke(m_Active->handle, nullptr, 0);
    EXPECT_EQ(Ranges(active.GetLightmapSceneRanges()), (std::vector<std::vector<int32_t>>{{m_Active->handle, 0, 5}}));

    Renderer& first = MakeRenderer(0, 0xFFFF);
    // Static index 2 becomes 2 + 5 = 7. The real-time 0xFFFE is a marker and not an index; adding
    // an offset to it would turn it into a wrong index.
    Renderer& last = MakeRenderer(2, 0xFFFE);
    Renderer& unlit = MakeRenderer(-1, -1);
    Renderer& outside = MakeRenderer(1, 0xFFFF);
    const RuntimeScene& loaded = LoadAdditive(3, 0, {&first, &last, &unlit});
    EXPECT_EQ(first.GetLightmapIndex(0), 5);
    EXPECT_EQ(last.GetLightmapIndex(0), 7);
    EXPECT_EQ(last.GetLightmapIndex(1), 0xFFFE);
    EXPECT_EQ(unlit.GetLightmapIndex(0), 0xFFFF);
    EXPECT_EQ(unlit.GetLightmapIndex(1), 0xFFFF);
    EXPECT_EQ(outside.GetLightmapIndex(0), 1) << "not one of the loaded objects";
    EXPECT_EQ(active.m_Lightmaps.size(), 8u);
    EXPECT_EQ(active.GetLightmapTextureIDs().size(), 8u);
    EXPECT_EQ(Ranges(active.GetLightmapSceneRanges()),
              (std::vector<std::vector<int32_t>>{{m_Active->handle, 0, 5}, {loaded.handle, 5, 3}}));
    // Five lightmaps were present but no GI systems, hence the offsets 5 and 0.
    EXPECT_EQ(m_Terrains.offsets, (std::vector<std::vector<int32_t>>{{5, 0}}));
    EXPECT_EQ(m_RealtimeGI.loadedScenes, (std::vector<int32_t>{m_Active->handle, loaded.handle}));
    EXPECT_EQ(SettingsOf(loaded).m_Lightmaps.size(), 3u) << "the loaded scene keeps its own";
}

TEST_F(LightmapSceneMergingTest, AModeMismatchWarnsAndKeepsTheActiveModeAndProbesOfTheLoadedSceneReplaceTheActive)
{
    LightmapSettings& active = SettingsOf(*m_Active);
    LightProbes& probes = *CreateObject<LightProbes>(kMemBaseObject);
    ReadObjectBytes<ReadTransfer>(probes, EncodeLightProbeLattice("Loaded", 1));
    RuntimeScene& scene = *GetRuntimeSceneManager()->CreateEmptyScene();
    LightmapSettings& settings = SettingsOf(scene);
    settings.m_Lightmaps.resize(1);
    // Differs from the active scene's default mode 1, which leads to the warning. The lightmaps
    // are appended all the same.
    settings.m_LightmapsMode = 2;
    settings.m_LightProbes = PPtr<LightProbes>(&probes);
    AwakeFromLoadQueue loaded;
    loaded.Add(settings);
    LogCapture log;
    LightmapSettings::OnSceneLoaded(scene.handle, &loaded, 5);
    EXPECT_EQ(log.CountMessage("The loaded level has a different lightmaps mode than the current one. Current: 1. "
                               "Loaded: 2. Will use: 1."),
              1u);
    EXPECT_EQ(active.m_LightmapsMode, 1);
    EXPECT_EQ(active.m_Lightmaps.size(), 1u);
    EXPECT_EQ(active.GetLightProbes(), &probes);
    EXPECT_EQ(GetLightProbes(), &probes);
    // The active scene had no lightmaps or systems, so both offsets are 0 and the terrain module
    // is not called.
    EXPECT_TRUE(m_Terrains.offsets.empty()) << "nothing to move past";
}

TEST_F(LightmapSceneMergingTest, AppendingPastTheLimitLogsAndAppendsNothing)
{
    LightmapSettings& active = SettingsOf(*m_Active);
    active.m_Lightmaps.resize(5);
    LogCapture log;
    // 5 + 65529 = 65534 is one more than the limit of 65533. The list is either extended by the
    // whole set or left alone, with no partial append. The handle -2 only labels the range; no
    // scene is created for it.
    LightmapSettings::AppendLightmaps(active, -2, std::vector<LightmapData>(65529));
    EXPECT_EQ(log.CountMessage("Can't append 65529 lightmaps, since that would exceed the 65533 lightmaps limit. "), 1u);
    EXPECT_EQ(active.m_Lightmaps.size(), 5u);
    EXPECT_TRUE(active.GetLightmapSceneRanges().empty());
    // 5 + 65528 = 65533 reaches the limit exactly and is accepted without another message.
    LightmapSettings::AppendLightmaps(active, -2, std::vector<LightmapData>(65528));
    EXPECT_EQ(active.m_Lightmaps.size(), 65533u);
    EXPECT_EQ(active.GetLightmapTextureIDs().size(), 65533u);
    EXPECT_EQ(log.GetMessages().size(), 1u);
    // An empty list adds no range, so the range list never gets an entry with a count of 0 this
    // way.
    LightmapSettings::AppendLightmaps(active, -2, {});
    EXPECT_EQ(Ranges(active.GetLightmapSceneRanges()), (std::vector<std::vector<int32_t>>{{-2, 5, 65528}}));
}

// Lightmaps 0 to 4 belong to the active scene, 5 to 7 to the middle one and 8 to 9 to the last.
// Removing the middle range lowers every index from 8 on by 3.
TEST_F(LightmapSceneMergingTest, UnloadingAMiddleSceneMovesLaterIndicesBackAndTheLastMovesNothing)
{
    LightmapSettings& active = SettingsOf(*m_Active);
    active.m_Lightmaps.resize(5);
    LightmapSettings::ResetSceneRanges(active, m_Active->handle);
    Renderer& ofActive = MakeRenderer(3, 0xFFFF);
    Renderer& ofMiddle = MakeRenderer(1, 0);
    Renderer& ofLast = MakeRenderer(1, 0);
    // 0xFFFE is larger than the threshold of 8, so the shift has to leave the markers out
    // explicitly.
    Renderer& unlit = MakeRenderer(0xFFFE, 0xFFFF);
    RuntimeScene& middle = LoadAdditive(3, 1, {&ofMiddle});
    RuntimeScene& last = LoadAdditive(2, 1, {&ofLast, &unlit});
    ASSERT_EQ(ofMiddle.GetLightmapIndex(0), 6);
    ASSERT_EQ(ofLast.GetLightmapIndex(0), 9);
    // The middle scene brought one GI system, so the last scene's index 0 became 1.
    ASSERT_EQ(ofLast.GetLightmapIndex(1), 1);
    ASSERT_EQ(active.m_RealtimeGISceneMapping.m_Systems.size(), 2u);

    ASSERT_TRUE(GetRuntimeSceneManager()->UnloadScene(middle));
    EXPECT_EQ(ofActive.GetLightmapIndex(0), 3);
    // 9 - 3 = 6, and the real-time index goes from 1 to 0. Both now match the shortened lists.
    EXPECT_EQ(ofLast.GetLightmapIndex(0), 6);
    EXPECT_EQ(ofLast.GetLightmapIndex(1), 0);
    EXPECT_EQ(unlit.GetLightmapIndex(0), 0xFFFE);
    EXPECT_EQ(unlit.GetLightmapIndex(1), 0xFFFF);
    EXPECT_EQ(active.m_Lightmaps.size(), 7u);
    EXPECT_EQ(Ranges(active.GetLightmapSceneRanges()),
              (std::vector<std::vector<int32_t>>{{m_Active->handle, 0, 5}, {last.handle, 5, 2}}));
    EXPECT_EQ(active.m_RealtimeGISceneMapping.m_Systems.size(), 1u);
    // The terrains get the same shift as the renderers: lightmaps from 8 on move by -3, systems
    // from 1 on by -1.
    EXPECT_EQ(m_Terrains.shifts, (std::vector<std::vector<int32_t>>{{8, -3, 1, -1}}));
    EXPECT_EQ(m_RealtimeGI.reloads, (std::vector<std::string>{""}));

    ASSERT_TRUE(GetRuntimeSceneManager()->UnloadScene(last));
    // Nothing lies behind the last range, so no index is moved. The unloaded scene's own renderer
    // keeps its 6 as well.
    EXPECT_EQ(ofLast.GetLightmapIndex(0), 6);
    EXPECT_EQ(ofActive.GetLightmapIndex(0), 3);
    EXPECT_EQ(active.m_Lightmaps.size(), 5u);
    EXPECT_EQ(m_Terrains.shifts.size(), 1u);
    EXPECT_EQ(LightmapSettings::RemoveSceneLightmaps(active, last.handle).delta, 0) << "no range left";
}

TEST_F(LightmapSceneMergingTest, ANewlyActiveSceneTakesTheMergedStateButKeepsItsOwnMode)
{
    LightmapSettings& active = SettingsOf(*m_Active);
    active.m_Lightmaps.resize(2);
    LightProbes& probes = *CreateObject<LightProbes>(kMemBaseObject);
    active.m_LightProbes = PPtr<LightProbes>(&probes);
    const LightmapSettings::TextureTriple triple = {4, 5, 6};
    // Set on the old active settings only, so finding the triple in the new ones shows that the
    // real-time textures are carried over too.
    active.SetRealtimeLightmapTextures(&triple, 1);
    RuntimeScene& loaded = LoadAdditive(1, 1);
    LightmapSettings& next = SettingsOf(loaded);
    // Changed after the load, so the merge saw equal modes. The switch below must not replace this
    // value with the old scene's mode 1.
    next.m_LightmapsMode = 0;

    ASSERT_TRUE(GetRuntimeSceneManager()->SetActiveScene(&loaded));
    EXPECT_EQ(GetLightmapSettings(), &next);
    // The scene's own single lightmap is replaced by the merged list, 2 + 1 = 3. Adding the merged
    // list to it would give 4 and a duplicate.
    EXPECT_EQ(next.m_Lightmaps.size(), 3u);
    EXPECT_EQ(next.GetLightmapTextureIDs().size(), 3u);
    EXPECT_EQ(Ranges(next.GetLightmapSceneRanges()), Ranges(active.GetLightmapSceneRanges()));
    // The loaded scene's system is already in the merged mapping, so the count stays 1 and does
    // not become 2.
    EXPECT_EQ(next.m_RealtimeGISceneMapping.m_Systems.size(), 1u);
    EXPECT_EQ(Ranges(next.m_RealtimeGISceneMapping.GetSceneRanges()),
              (std::vector<std::vector<int32_t>>{{loaded.handle, 0, 1}}));
    EXPECT_EQ(next.GetRealtimeLightmapTextures(0), triple);
    EXPECT_EQ(next.GetLightProbes(), &probes);
    EXPECT_EQ(next.m_LightmapsMode, 0);

    // A scene without lightmap settings takes nothing and changes nothing.
    RuntimeScene& bare = *GetRuntimeSceneManager()->CreateEmptyScene();
    // Removes the settings that a new scene comes with, leaving the slot empty. SettingsOf must
    // not be called for this scene.
    Object::DestroySingle(bare.GetLevelManager(kLightmapSettingsSlot));
    ASSERT_TRUE(GetRuntimeSceneManager()->SetActiveScene(&bare));
    // The previous settings are copied from and not emptied, so they still hold the merged list
    // after the switch.
    EXPECT_EQ(next.m_Lightmaps.size(), 3u);
}
} // namespace
