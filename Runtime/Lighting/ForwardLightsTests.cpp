// The forward lights: each object's light assignment from its ranked list (main, pixel, vertex and
// SH lights with their cross-fades), and the values, keywords and light texture a pass gets, read
// back from the recording device's built-in values and the pass context.
#include "Runtime/Lighting/ForwardLights.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightingTestSupport.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
// Handed to m_Environment below, so these four groups are registered before the fixture's
// constructor body runs. The tests rely on them when they create textures and render settings with
// CreateObject.
void RegisterForwardLightsTestClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterShaderClasses(registry);
    RegisterPlayerManagerClasses(registry);
    RegisterLightingClasses(registry);
}

// The five light-type keywords, of which a set-up light should leave one enabled.
// EnabledLightKeywords reports in this order. VERTEXLIGHT_ON is not among them and is checked by
// VertexLightsOn.
const char* const kLightKeywordNames[] = {"SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE"};

// Tests put lights into m_Active, name them by index in a ranked list and let Build write one
// block into m_Buffer. The set-up functions then write to the recording device's built-in values
// and to m_Context, where the helpers read them back. The assignment tests stop at the block, and
// the tests of a single light's values skip it.
class ForwardLightsTest : public ::testing::Test
{
protected:
    ForwardLightsTest()
    {
        // The device comes first and is destroyed last. The class initializers, property names and
        // shader language start after it, and the destructor takes the last two down in reverse
        // order.
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        GetClassRegistry()->CallClassPostInitializers();
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        // Blocks and tests hold pointers and references to elements of this array, and growth
        // would move the elements. The largest test adds ten lights, so a new test has room up to
        // 32.
        m_Active.lights.reserve(32);
    }
    ~ForwardLightsTest() override
    {
        // The active lights hold plain pointers to the light data, so the fixture gives back its
        // own reference for each light it made.
        for (SharedLightData* light : m_Lights)
            light->ReleaseReference();
        // One test puts its render settings in this slot. The slot is emptied before the objects
        // are destroyed, so that it does not go on pointing at a dead one.
        SetManagerAt(kRenderSettingsSlot, nullptr);
        DestroyAllLiveObjects();
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
        DestroyGfxDevice();
    }

    // A light of the type at the position, looking down +z, white unless given.
    SharedLightData& NewLightData(int32_t type, const Vector3f& position, float range = 10.0f,
                                  const ColorRGBAf& color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f))
    {
        SharedLightData& light = *KV_NEW(SharedLightData, kMemRenderer);
        light.m_Type = type;
        light.m_Range = range;
        light.m_Color = color;
        light.m_Intensity = 1.0f;
        // The linear colour is the given colour unconverted, so expected values are plain
        // products: a red of 0.5 at fade 0.5 gives 0.25.
        light.m_LinearColor = color;
        light.m_LocalToWorld.SetTranslate(position);
        // The inverse of a pure translation is its negative, so the two matrices agree without an
        // inversion. A test that later changes only m_LocalToWorld leaves this one as it was.
        light.m_WorldToLocal.SetTranslate(-position);
        // Runs once the fields above are set, since it works from them. Tests that change the
        // matrix or the spot angle afterwards call it again.
        light.ComputeRenderData();
        m_Lights.push_back(&light);
        return light;
    }
    // An active light over new light data; the active lights never grow past their reserve.
    ActiveLight& AddActive(int32_t type, const Vector3f& position = Vector3f::zero, int32_t renderMode = 0,
                           float range = 10.0f)
    {
        ActiveLight active;
        active.light = &NewLightData(type, position, range);
        // All bits are set, so no test loses a light to the object's layer.
        active.cullingMask = ~0u;
        active.renderMode = renderMode;
        active.type = type;
        // Type, position and range are now held twice, here and in the shared light data. Changing
        // one copy later does not change the other.
        active.position = position;
        active.range = range;
        m_Active.lights.push_back(active);
        return m_Active.lights.back();
    }
    // Pairs (light k, importance[k]) in the given order.
    static std::vector<LightImportancePair> Ranked(const std::vector<float>& importances)
    {
        // Nothing is sorted here: a pair's place in the list is its rank, and its light index is
        // the same number. Tests that need another order write the pairs out by hand.
        std::vector<LightImportancePair> pairs;
        for (size_t k = 0; k < importances.size(); ++k)
            pairs.push_back(LightImportancePair{int32_t(k), importances[k]});
        return pairs;
    }
    // The returned block lives in m_Buffer, which each call clears and refills. A block from an
    // earlier call must not be read after the next one.
    const ForwardLightsBlock& Build(const std::vector<LightImportancePair>& pairs, const ForwardLightSettings& settings,
                                    const ForwardLitObject& object = ForwardLitObject())
    {
        m_Buffer.clear();
        BuildForwardLightsBlock(m_Buffer, pairs.data(), int32_t(pairs.size()), m_Active, object, settings);
        // The buffer was empty before the call, so the one block starts at offset 0 and no offset
        // table is needed.
        return *reinterpret_cast<const ForwardLightsBlock*>(m_Buffer.data());
    }
    std::vector<const ActiveLight*> VertexLightsOf(const ForwardLightsBlock& block) const
    {
        // The vertex lights start right after the pixel lights, so this range is right only if
        // pixelLightCount is. A count of 0 gives an empty list.
        return {block.GetVertexLights(), block.GetVertexLights() + block.vertexLightCount};
    }
    std::vector<const ActiveLight*> PixelLightsOf(const ForwardLightsBlock& block) const
    {
        return {block.GetLights(), block.GetLights() + block.pixelLightCount};
    }
    // Blocks store pointers into m_Active, so tests compare addresses, which tells apart two
    // lights with equal values.
    const ActiveLight* At(int32_t k) const { return &m_Active.lights[size_t(k)]; }

    static Vector4Values& Vector(const char* name) { return BuiltinVector(name); }
    static Matrix4x4f& Matrix(const char* name)
    {
        int32_t index = -1;
        EXPECT_TRUE(FindBuiltinMatrix(name, index)) << name;
        // EXPECT_TRUE reports an unknown name but does not stop the test, so index 0 stands in for
        // -1 to keep the access inside the array.
        return GetGfxDevice().GetBuiltinValues().matrices[index < 0 ? 0 : index];
    }
    static void ExpectVector(const char* name, float x, float y, float z, float w)
    {
        ExpectBuiltinVector(name, x, y, z, w);
    }
    std::vector<std::string> EnabledLightKeywords() const
    {
        std::vector<std::string> enabled;
        for (const char* name : kLightKeywordNames)
            if (m_Context.keywords.IsEnabled(ShaderKeywords::Create(name)))
                enabled.push_back(name);
        return enabled;
    }
    bool VertexLightsOn() const { return m_Context.keywords.IsEnabled(ShaderKeywords::Create("VERTEXLIGHT_ON")); }
    // 0 when the pass context holds no "_LightTexture0".
    TextureID LightTexture() const
    {
        const int32_t offset = m_Context.globalSheet.FindProperty(PropertyNameToId("_LightTexture0"));
        // A missing property and one holding an empty texture both come back as TextureID(), so a
        // comparison with that value does not tell them apart.
        return offset < 0 ? TextureID() : m_Context.globalSheet.GetTexture(offset).textureID;
    }

    // Declared first, so it is built before the other members and before the constructor body, and
    // destroyed after the destructor body has taken everything else down.
    ObjectModelEnvironment m_Environment{&RegisterForwardLightsTestClasses};
    std::vector<SharedLightData*> m_Lights;
    ActiveLights m_Active;
    ForwardLightsBlockBuffer m_Buffer = ForwardLightsBlockBuffer(kMemTempAlloc);
    PassApplyContext m_Context;
};

TEST_F(ForwardLightsTest, AnAdditiveDirectionalLightWithoutCookieSetsNoTextureAndNoMatrix)
{
    SharedLightData& sun = NewLightData(kLightDirectional, Vector3f(1.0f, 2.0f, 3.0f), 10.0f,
                                        ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    // A matrix no light here would produce. Finding it unchanged afterwards shows that the matrix
    // was left alone, not written with an identity.
    Matrix4x4f sentinel;
    sentinel.SetScale(Vector3f(7.0f, 7.0f, 7.0f));
    Matrix("_LightMatrix0") = sentinel;
    // Left on by an imagined earlier light: the set-up has to switch the other light keywords off
    // as well as its own on.
    m_Context.keywords.Enable(ShaderKeywords::Create("POINT"));
    SetupForwardLight(GetGfxDevice(), sun, m_Context, 0.5f);
    EXPECT_EQ(EnabledLightKeywords(), std::vector<std::string>{"DIRECTIONAL"});
    EXPECT_EQ(LightTexture(), TextureID());
    EXPECT_EQ(Matrix("_LightMatrix0"), sentinel);
    // The vector points from the scene towards the light, so a light looking down +z gives -z.
    // With w at 0 the light's position (1, 2, 3) plays no part.
    ExpectVector("_WorldSpaceLightPos0", -0.0f, -0.0f, -1.0f, 0.0f);
    // The fade scales all four components, alpha too: (0.5, 0.25, 1, 1) times 0.5.
    ExpectVector("_LightColor0", 0.25f, 0.125f, 0.5f, 0.5f);
}

TEST_F(ForwardLightsTest, SpotAndPointLightsTakeTheSpotCookieAndTheAttenuationTexture)
{
    RenderSettings& settings = *CreateObject<RenderSettings>(kMemBaseObject);
    settings.Reset();
    Texture2D& cookie = *CreateObject<Texture2D>(kMemBaseObject);
    // If the cookie had an empty ID, the comparison below could pass with no texture set at all.
    ASSERT_NE(cookie.GetTextureID(), TextureID());
    settings.m_SpotCookie = cookie.GetInstanceID();
    SetManagerAt(kRenderSettingsSlot, &settings);

    SharedLightData& spot = NewLightData(kLightSpot, Vector3f(0.0f, 0.0f, 0.0f), 4.0f);
    // Set by hand after ComputeRenderData, so the matrix below is built from exactly 2 and not
    // from a value derived from the spot angle.
    spot.m_SpotCotangent = 2.0f;
    SetupForwardLight(GetGfxDevice(), spot, m_Context, 1.0f);
    EXPECT_EQ(EnabledLightKeywords(), std::vector<std::string>{"SPOT"});
    EXPECT_EQ(LightTexture(), cookie.GetTextureID());
    // w = 2 tan(angle / 2) z over the range.
    const Matrix4x4f& spotMatrix = Matrix("_LightMatrix0");
    // The first 2 is the formula's factor, the second the cotangent and 4 the range, which gives
    // 0.25. With (3, 3) at 0, w is zero at the light and grows in proportion to z.
    EXPECT_FLOAT_EQ(spotMatrix.Get(3, 2), 2.0f / 2.0f / 4.0f);
    EXPECT_FLOAT_EQ(spotMatrix.Get(3, 3), 0.0f);
    EXPECT_FLOAT_EQ(spotMatrix.Get(0, 0), 0.25f);

    SharedLightData& point = NewLightData(kLightPoint, Vector3f(1.0f, 2.0f, 3.0f), 5.0f);
    SetupForwardLight(GetGfxDevice(), point, m_Context, 1.0f);
    EXPECT_EQ(EnabledLightKeywords(), std::vector<std::string>{"POINT"});
    ASSERT_NE(GetAttenuationTexture(), nullptr);
    EXPECT_EQ(LightTexture(), GetAttenuationTexture()->GetTextureID());
    // This point lies 5 units along x from the light at (1, 2, 3), exactly its range, so it maps
    // to length 1 in light space.
    const Vector3f edge = Matrix("_LightMatrix0").MultiplyPoint3(Vector3f(6.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(edge.x, 1.0f);
    EXPECT_FLOAT_EQ(edge.y, 0.0f);
    ExpectVector("_WorldSpaceLightPos0", 1.0f, 2.0f, 3.0f, 1.0f);

    // A cookie of its own beats both.
    Texture2D& own = *CreateObject<Texture2D>(kMemBaseObject);
    point.m_Cookie = own.GetInstanceID();
    // The test sets the flag along with the cookie's ID, since the two are separate fields.
    point.m_HasCookie = true;
    SetupForwardLight(GetGfxDevice(), point, m_Context, 1.0f);
    EXPECT_EQ(EnabledLightKeywords(), std::vector<std::string>{"POINT_COOKIE"});
    EXPECT_EQ(LightTexture(), own.GetTextureID());
}

TEST_F(ForwardLightsTest, TheAttenuationCurveAndTheRenderModeBias)
{
    // Follows 1 / (1 + 25 x) for the squared distance over the squared range: x = 0.5 gives 1 /
    // 13.5 and x = 0.64 gives 1 / 17.
    EXPECT_NEAR(LightAttenuationCurve(0.5f), 0.0740741f, 1e-6f);
    EXPECT_NEAR(LightAttenuationCurve(0.64000005f), 0.0588235f, 1e-6f);
    // The plain formula would give 1 / 21.5, about 0.047, at 0.82. The bound is about 0.035, so
    // the curve must already be falling faster there on its way to 0 past the range.
    EXPECT_LT(LightAttenuationCurve(0.82f), 0.0588235f * 0.6f);
    EXPECT_EQ(LightAttenuationCurve(1.01f), 0.0f);
    // At exactly the range this function still gives 1 / 26, without the texture curve's drop to
    // zero. A range of 0 gives 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(LightAttenuationAtDistance(4.0f, 2.0f), 1.0f / 26.0f);
    EXPECT_EQ(LightAttenuationAtDistance(4.0f, 0.0f), 0.0f);
    EXPECT_EQ(GetRenderModeImportanceBias(kLightRenderModeAuto), 0.0f);
    EXPECT_EQ(GetRenderModeImportanceBias(kLightRenderModeImportant), 1000.0f);
    EXPECT_EQ(GetRenderModeImportanceBias(kLightRenderModeNotImportant), -1000.0f);
}

TEST_F(ForwardLightsTest, ABasePassFillsTheSlotsPastItsVertexLightsAndSwitchesVertexLightsByCount)
{
    // The default settings allow no pixel lights, so all three become vertex lights. The range of
    // 2.5 makes the attenuation factor 25 / 6.25 = 4.
    for (int32_t k = 0; k < 3; ++k)
        AddActive(kLightPoint, Vector3f(float(k), 10.0f + float(k), 20.0f + float(k)), 0, 2.5f);
    ForwardLightSettings settings;
    const ForwardLightsBlock& three = Build(Ranked({3.0f, 2.0f, 1.0f}), settings);
    ASSERT_EQ(three.vertexLightCount, 3);
    SetupForwardBaseLights(GetGfxDevice(), three, m_Context);
    EXPECT_TRUE(VertexLightsOn());
    ExpectVector("kolvi_4LightPosX0", 0.0f, 1.0f, 2.0f, 0.0f);
    ExpectVector("kolvi_4LightPosZ0", 20.0f, 21.0f, 22.0f, 0.0f);
    ExpectVector("kolvi_4LightAtten0", 4.0f, 4.0f, 4.0f, 1.0f);
    ExpectVector("kolvi_LightColor2", 1.0f, 1.0f, 1.0f, 1.0f);
    // The unused fourth slot is black, so its position of 0 and attenuation of 1 contribute no
    // light.
    ExpectVector("kolvi_LightColor3", 0.0f, 0.0f, 0.0f, 0.0f);
    // No main light: a black one.
    ExpectVector("_LightColor0", 0.0f, 0.0f, 0.0f, 0.0f);

    // Without vertex lights nothing is written and the keyword goes off.
    Vector("kolvi_4LightPosX0") = {9.0f, 9.0f, 9.0f, 9.0f};
    Vector("kolvi_LightColor0") = {9.0f, 9.0f, 9.0f, 9.0f};
    const ForwardLightsBlock& none = Build({}, settings);
    SetupForwardBaseLights(GetGfxDevice(), none, m_Context);
    EXPECT_FALSE(VertexLightsOn());
    // The nines survive: stale vertex-light values may stay in the device, and only the keyword
    // tells a pass not to use them.
    ExpectVector("kolvi_4LightPosX0", 9.0f, 9.0f, 9.0f, 9.0f);
    ExpectVector("kolvi_LightColor0", 9.0f, 9.0f, 9.0f, 9.0f);
}

TEST_F(ForwardLightsTest, ABasePassWithAMainLightSetsItsDirectionAndKeyword)
{
    SharedLightData& sun = *AddActive(kLightDirectional).light;
    // Flips the forward axis, so the light looks down -z and the vector towards it becomes +z.
    // Nothing derived from the matrix follows until ComputeRenderData runs again.
    sun.m_LocalToWorld.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    sun.ComputeRenderData();
    m_Active.hasMainLight = true;
    ForwardLightSettings settings;
    const ForwardLightsBlock& block = Build(Ranked({16.0f}), settings);
    ASSERT_EQ(block.mainLight, At(0));
    SetupForwardBaseLights(GetGfxDevice(), block, m_Context);
    ExpectVector("_WorldSpaceLightPos0", -0.0f, -0.0f, 1.0f, 0.0f);
    ExpectVector("_LightColor0", 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(EnabledLightKeywords(), std::vector<std::string>{"DIRECTIONAL"});
}

TEST_F(ForwardLightsTest, VertexLitLightsFillEightViewSpaceSlots)
{
    const ActiveLight& point = AddActive(kLightPoint, Vector3f(1.0f, 2.0f, 3.0f), 0, 4.0f);
    ActiveLight& spot = AddActive(kLightSpot, Vector3f(0.0f, 0.0f, 5.0f), 0, 6.0f);
    spot.light->m_SpotAngle = 60.0f;
    spot.light->ComputeRenderData();
    // The fade scales only the colour here: slot 1 becomes (0.5, 0.5, 0.5) with alpha still 1,
    // unlike "_LightColor0", whose alpha fades too.
    spot.fade = 0.5f;
    Matrix4x4f view;
    // Shifts z by -10, so the point light at z = 3 must show up at -7. Without a view transform,
    // world and view positions would look the same.
    view.SetTranslate(Vector3f(0.0f, 0.0f, -10.0f));
    GetGfxDevice().SetViewMatrix(view);
    const ActiveLight* lights[] = {&point, &spot};
    m_Context.keywords.Enable(ShaderKeywords::Create("DIRECTIONAL"));
    SetupVertexLitLights(GetGfxDevice(), 2, lights, m_Context);
    EXPECT_EQ(EnabledLightKeywords(), std::vector<std::string>{"SPOT"});
    // x is the number of lights in use; the slots past it are also neutralised below.
    ExpectVector("kolvi_VertexLightParams", 2.0f, 0.0f, 1.0f, 0.0f);
    ExpectVector("kolvi_LightPosition0", 1.0f, 2.0f, -7.0f, 1.0f);
    ExpectVector("kolvi_SpotDirection0", 0.0f, 0.0f, 1.0f, 0.0f);
    // A point light has no cone, so the cutoff cosine is -1, which takes in every direction, with
    // a scale of 1. The last two are 25 / range^2 and range^2 for a range of 4.
    ExpectVector("kolvi_LightAtten0", -1.0f, 1.0f, 25.0f / 16.0f, 16.0f);
    ExpectVector("kolvi_LightColor1", 0.5f, 0.5f, 0.5f, 1.0f);
    // The outer cone of a 60 degree spot is at the half angle, 30 degrees. The inner edge is at 15
    // degrees, and the scale is one over the difference of the cosines, about 1 / (0.966 - 0.866)
    // = 10.
    const float outer = std::cos(3.14159265f / 6.0f);
    ExpectVector("kolvi_LightAtten1", outer, 1.0f / (std::cos(3.14159265f / 12.0f) - outer), 25.0f / 36.0f, 36.0f);
    ExpectVector("kolvi_SpotDirection1", -0.0f, -0.0f, -1.0f, 0.0f);
    for (const char* slot : {"2", "3", "4", "5", "6", "7"})
    {
        ExpectVector((std::string("kolvi_LightColor") + slot).c_str(), 0.0f, 0.0f, 0.0f, 0.0f);
        ExpectVector((std::string("kolvi_LightPosition") + slot).c_str(), 0.0f, 0.0f, 1.0f, 0.0f);
    }

    // None: every slot off, the light keywords off.
    SetupVertexLitLights(GetGfxDevice(), 0, nullptr, m_Context);
    EXPECT_TRUE(EnabledLightKeywords().empty());
    ExpectVector("kolvi_VertexLightParams", 0.0f, 0.0f, 1.0f, 0.0f);
    ExpectVector("kolvi_LightColor0", 0.0f, 0.0f, 0.0f, 0.0f);
    // Slot 1 held the spot light a moment ago, so this shows that old values are overwritten and
    // not merely left out of the count.
    ExpectVector("kolvi_LightPosition1", 0.0f, 0.0f, 1.0f, 0.0f);
}

TEST_F(ForwardLightsTest, TheScissorIsTheLightsRectangleInViewportPixels)
{
    RecordingGfxDevice& device = static_cast<RecordingGfxDevice&>(GetGfxDevice());
    const Rectf screen(0.25f, 0.5f, 0.5f, 0.25f);
    const Rectf viewport(10.0f, 20.0f, 200.0f, 100.0f);
    SetLightScissorRect(screen, viewport, false, device);
    EXPECT_TRUE(device.IsScissorEnabled());
    // x is 10 + 0.25 * 200 = 60 and y is 20 + 0.5 * 100 = 70; the size is 0.5 * 200 by 0.25 * 100.
    // The relative case below drops the origin, which gives 50, 50.
    EXPECT_EQ(device.GetScissorRect(), (GfxRect{60, 70, 100, 25}));
    SetLightScissorRect(screen, viewport, true, device);
    EXPECT_EQ(device.GetScissorRect(), (GfxRect{50, 50, 100, 25}));
    SetLightScissor(false, GfxRect{1, 2, 3, 4}, device);
    EXPECT_FALSE(device.IsScissorEnabled());
    SetLightScissor(true, GfxRect{1, 2, 3, 4}, device);
    EXPECT_EQ(device.GetScissorRect(), (GfxRect{1, 2, 3, 4}));
}

TEST_F(ForwardLightsTest, TheLastAutomaticPixelLightFadesIntoTheFirstVertexLight)
{
    for (int32_t k = 0; k < 4; ++k)
        AddActive(kLightPoint, Vector3f(float(k), 0.0f, 0.0f));
    ForwardLightSettings settings;
    settings.maxPixelLights = 2;
    const ForwardLightsBlock& block = Build(Ranked({9.0f, 5.0f, 4.0f, 1.0f}), settings);
    EXPECT_EQ(block.mainLight, nullptr);
    EXPECT_EQ(PixelLightsOf(block), (std::vector<const ActiveLight*>{At(0), At(1)}));
    // For the last pixel light n the fade is (I[n] - I[n+1]) / (I[n-1] - I[n+1] + 0.001), here
    // with n = 1, about 0.2. It nears 0 as the next light catches up, and the small term keeps
    // equal importances from dividing by zero.
    EXPECT_FLOAT_EQ(block.lastPixelLightFade, (5.0f - 4.0f) / (9.0f - 4.0f + 0.001f));
    // Light 1 is in both lists: still drawn per pixel at the reduced fade and also first among the
    // vertex lights, so it does not jump when its rank changes.
    EXPECT_EQ(VertexLightsOf(block), (std::vector<const ActiveLight*>{At(1), At(2), At(3)}));
    // The vertex-to-SH fade sits at n = pixel + vertex - 1 = 3 counted before the insertion: the
    // last candidate, which has no next one.
    EXPECT_EQ(block.lastVertexLightFade, 1.0f);
}

TEST_F(ForwardLightsTest, TheLastVertexLightFadesAgainstTheFirstLightFoldedIntoTheSH)
{
    const struct
    {
        int32_t maxPixels;
        std::vector<float> importances;
        std::vector<int32_t> vertexLights;
        // Same form as the pixel fade, with n = 4 in both cases: importances 5, 3, 1 give 2 /
        // 4.001, and 3, 2, 1 give 1 / 2.001.
        float vertexFade;
    } cases[] = {
        // Vertex lights 1-4, the fifth vertex-eligible light folded into the SH; n = 1 + 4 - 1.
        {1, {10.0f, 8.0f, 6.0f, 5.0f, 3.0f, 1.0f}, {1, 2, 3, 4}, (3.0f - 1.0f) / (5.0f - 1.0f + 0.001f)},
        // Light 1 inserted before four vertex lights drops light 5; n = 2 + 4 - 1, one less for the cap.
        {2, {9.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f, 0.5f}, {1, 2, 3, 4}, (2.0f - 1.0f) / (3.0f - 1.0f + 0.001f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.maxPixels);
        // Starts again from an empty array, so that light k once more belongs to importance k.
        m_Active.lights.clear();
        for (size_t k = 0; k < c.importances.size(); ++k)
            AddActive(kLightPoint, Vector3f(float(k), 0.0f, 0.0f));
        ForwardLightSettings settings;
        settings.maxPixelLights = c.maxPixels;
        const ForwardLightsBlock& block = Build(Ranked(c.importances), settings);
        std::vector<const ActiveLight*> expected;
        for (const int32_t k : c.vertexLights)
            expected.push_back(At(k));
        // In the first case light 0 is the only pixel light and is not repeated here. In the
        // second, light 1 is the last of two pixel lights and takes the first of the four vertex
        // slots.
        EXPECT_EQ(VertexLightsOf(block), expected);
        EXPECT_FLOAT_EQ(block.lastVertexLightFade, c.vertexFade);
        EXPECT_FALSE(block.sh == settings.ambientSH) << "the lights past four are in the SH";
    }
}

TEST_F(ForwardLightsTest, RenderModesPixelLimitsAndTheAdditivePass)
{
    AddActive(kLightDirectional);
    AddActive(kLightPoint);
    AddActive(kLightPoint, Vector3f::zero, kLightRenderModeImportant);
    m_Active.hasMainLight = true;
    const struct
    {
        // The important light 2 is drawn per pixel even at a limit of 0, and at a limit of 1 it
        // leaves no room for light 1. Without an additive pass the limit does not matter, and both
        // point lights become vertex lights in rank order.
        int32_t maxPixels;
        uint8_t flags;
        std::vector<int32_t> pixelLights;
        std::vector<int32_t> vertexLights;
    } cases[] = {
        {0, 0, {2}, {1}},
        {1, 0, {2}, {1}},
        {2, 0, {2, 1}, {}},
        {4, kForwardLightNoAdditivePass, {}, {2, 1}},
        {0, kForwardLightNoAdditivePass, {}, {2, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.maxPixels << " " << int(c.flags));
        ForwardLightSettings settings;
        settings.maxPixelLights = c.maxPixels;
        settings.flags = c.flags;
        // Ranked as the lists rank them: the render-mode 1 light ahead by its bias.
        const ForwardLightsBlock& block = Build({{2, 1000.5f}, {0, 16.0f}, {1, 0.5f}}, settings);
        // Light 0 is the main light although it ranks second: hasMainLight decides that, not the
        // order of the list. It also takes none of the pixel-light limit in these cases.
        EXPECT_EQ(block.mainLight, At(0));
        std::vector<const ActiveLight*> pixels, vertices;
        for (const int32_t k : c.pixelLights)
            pixels.push_back(At(k));
        for (const int32_t k : c.vertexLights)
            vertices.push_back(At(k));
        EXPECT_EQ(PixelLightsOf(block), pixels);
        EXPECT_EQ(VertexLightsOf(block), vertices);
    }
}

TEST_F(ForwardLightsTest, ALightmappedObjectGetsNoVertexOrSHLight)
{
    AddActive(kLightDirectional);
    AddActive(kLightPoint);
    AddActive(kLightDirectional);
    AddActive(kLightPoint, Vector3f::zero, kLightRenderModeImportant);
    m_Active.hasMainLight = true;
    ForwardLightSettings settings;
    // A non-zero ambient makes the comparison below mean that it was kept and nothing was added,
    // not that both sides are empty.
    settings.ambientSH.AddAmbient(ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f));
    settings.flags = kForwardLightLightmapped;
    // Baked lights other than the main one: dropped unless per pixel.
    for (int32_t k = 1; k < 4; ++k)
        m_Active.lights[size_t(k)].lightmapKind = kLightmapKindBaked;
    const ForwardLightsBlock& block = Build(Ranked({16.0f, 3.0f, 2.0f, 1001.0f}), settings);
    EXPECT_EQ(block.mainLight, At(0));
    EXPECT_EQ(block.vertexLightCount, 0);
    EXPECT_TRUE(block.sh == settings.ambientSH);
    // The limit is 0 and the light is baked, yet it stays, because its render mode asks for
    // per-pixel drawing. The baked lights 1 and 2 vanish without reaching the vertex lights or the
    // SH.
    EXPECT_EQ(PixelLightsOf(block), std::vector<const ActiveLight*>{At(3)});

    // The camera's main light, real-time, is not skipped: it is the main light and may be drawn
    // per pixel too.
    settings.maxPixelLights = 1;
    const ForwardLightsBlock& realtimeMain = Build(Ranked({16.0f, 3.0f}), settings);
    EXPECT_EQ(realtimeMain.mainLight, At(0));
    EXPECT_EQ(PixelLightsOf(realtimeMain), std::vector<const ActiveLight*>{At(0)});

    // A real-time directional light that is not the camera's main light is drawn per pixel, never main.
    m_Active.lights[0].lightmapKind = kLightmapKindMixed;
    m_Active.lights[2].lightmapKind = kLightmapKindRealtime;
    const ForwardLightsBlock& realtime = Build({{0, 16.0f}, {2, 3.0f}, {1, 2.0f}}, settings);
    EXPECT_EQ(realtime.mainLight, At(0));
    // Now mixed, light 0 remains the main light but is no longer drawn per pixel, so the one pixel
    // slot goes to the real-time light 2. Light 1 is still baked and is dropped.
    EXPECT_EQ(PixelLightsOf(realtime), std::vector<const ActiveLight*>{At(2)});
    EXPECT_EQ(realtime.vertexLightCount, 0);
}

TEST_F(ForwardLightsTest, ADirectionalLightWithACookieIsNeverTheMainLight)
{
    AddActive(kLightDirectional).hasCookie = true;
    for (const int32_t maxPixels : {0, 1})
    {
        ForwardLightSettings settings;
        settings.maxPixelLights = maxPixels;
        const ForwardLightsBlock& block = Build(Ranked({16.0f}), settings);
        EXPECT_EQ(block.mainLight, nullptr);
        // The light takes the pixel slot if there is one. At a limit of 0 it goes into the SH
        // instead, so its light is kept in a coarser form.
        EXPECT_EQ(block.pixelLightCount, maxPixels);
        EXPECT_EQ(block.sh == settings.ambientSH, maxPixels == 1) << "folded into the SH without a pixel light";
    }
}

TEST_F(ForwardLightsTest, TheVertexLitPathTakesTheFirstEightLightsAndNoSH)
{
    for (int32_t k = 0; k < 10; ++k)
        AddActive(k == 0 ? kLightDirectional : kLightPoint);
    m_Active.hasMainLight = true;
    // This light would be dropped on the forward path, since the object's list is marked below.
    // Here it has to keep its place among the eight.
    m_Active.lights[3].offScreen = true;
    ForwardLightSettings settings;
    settings.flags = kForwardLightVertexLit;
    settings.maxPixelLights = 4;
    // Non-zero on purpose: the zero SH expected below shows that the ambient is left out on this
    // path, as are lights 8 and 9, which get no slot.
    settings.ambientSH.AddAmbient(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    ForwardLitObject object;
    object.listHasOffScreenLights = true;
    const ForwardLightsBlock& block = Build(Ranked({10, 9, 8, 7, 6, 5, 4, 3, 2, 1}), settings, object);
    EXPECT_EQ(block.mainLight, nullptr);
    EXPECT_EQ(block.pixelLightCount, 0);
    std::vector<const ActiveLight*> expected;
    for (int32_t k = 0; k < 8; ++k)
        expected.push_back(At(k));
    EXPECT_EQ(VertexLightsOf(block), expected) << "off-screen lights stay on the vertex-lit path";
    SphericalHarmonicsL2 zero;
    EXPECT_TRUE(block.sh == zero);
}

TEST_F(ForwardLightsTest, OffScreenLightsLeaveOnlyAMarkedList)
{
    AddActive(kLightPoint);
    AddActive(kLightPoint).offScreen = true;
    ForwardLightSettings settings;
    settings.maxPixelLights = 4;
    for (const bool marked : {false, true})
    {
        ForwardLitObject object;
        object.listHasOffScreenLights = marked;
        const ForwardLightsBlock& block = Build(Ranked({2.0f, 1.0f}), settings, object);
        // The light's own offScreen flag counts only when the object's list is marked; unmarked,
        // both lights are kept.
        EXPECT_EQ(block.pixelLightCount, marked ? 1 : 2);
    }
}

TEST_F(ForwardLightsTest, APointLightInsideLargeBoundsIsScaledByItsShareOfThem)
{
    ForwardLitObject object;
    // The light sits at the centre of the bounds, so its distance is 0 and gives no direction. The
    // squared extent, 3 * 100 = 300, stands in for the squared distance and is far above the
    // squared range of 25.
    object.bounds = AABB{Vector3f(1.0f, 2.0f, 3.0f), Vector3f(10.0f, 10.0f, 10.0f)};
    SharedLightData& point = NewLightData(kLightPoint, Vector3f(1.0f, 2.0f, 3.0f), 5.0f,
                                          ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    SphericalHarmonicsL2 sh;
    AddLightToSH(object, point, sh, 0.5f);
    const float e2 = 300.0f, r2 = 25.0f;
    // The falloff at the extent, 1 / 301, times the share 25 / 300, gives about 0.00028. Without
    // the share a small light would tint a huge object too strongly.
    const float attenuation = 1.0f / (1.0f + 25.0f * e2 / r2) * r2 / e2;
    SphericalHarmonicsL2 expected;
    // The zero direction matches a light at the centre. The weight of 0.5 is already multiplied
    // into the three colours.
    expected.AddDirectionalLight(Vector3f::zero, ColorRGBAf(attenuation * 0.5f, 0.25f * attenuation, 0.125f * attenuation, 1.0f));
    for (int32_t i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_FLOAT_EQ(sh.sh[i], expected.sh[i]) << i;

    // Beside small bounds: plain attenuation towards the light.
    object.bounds.m_Extent = Vector3f(0.5f, 0.5f, 0.5f);
    // The light is now 3 units away along +z and outside the bounds, so the squared distance is 9
    // and the attenuation 1 / (1 + 9) = 0.1, with no share applied.
    object.bounds.m_Center = Vector3f(1.0f, 2.0f, 0.0f);
    SphericalHarmonicsL2 near;
    AddLightToSH(object, point, near, 1.0f);
    SphericalHarmonicsL2 nearExpected;
    const float a = 1.0f / (1.0f + 25.0f * 9.0f / r2);
    nearExpected.AddDirectionalLight(Vector3f::zAxis, ColorRGBAf(a, 0.5f * a, 0.25f * a, 1.0f));
    for (int32_t i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_FLOAT_EQ(near.sh[i], nearExpected.sh[i]) << i;
}

TEST_F(ForwardLightsTest, ProbeLitObjectsStartFromZeroAndAddTheirProbe)
{
    // The lists passed below are empty, so this light must not reach the SH: being active is not
    // enough, it has to be in the object's list.
    AddActive(kLightDirectional);
    ForwardLightSettings settings;
    settings.flags = kForwardLightBlendedProbes;
    settings.ambientSH.AddAmbient(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    SphericalHarmonicsL2 probe;
    probe.AddAmbient(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    ForwardLitObject object;
    object.probeMode = 1;
    object.probeSH = &probe;
    const ForwardLightsBlock& block = Build({}, settings, object);
    // Equal to the probe alone, so the white ambient was left out; adding it too would count the
    // surrounding light twice.
    EXPECT_TRUE(block.sh == probe);
    // Only the blended-probes flag is set, so a single-probe object falls back to the ambient even
    // though probeSH still points at a probe.
    object.probeMode = 2;
    const ForwardLightsBlock& single = Build({}, settings, object);
    EXPECT_TRUE(single.sh == settings.ambientSH) << "single-probe lighting is not available";
}
} // namespace
