/*
 * Drives shaders built by hand through the runtime shader code and checks the results: tag ids,
 * queue values, the chosen sub-shader, surviving passes, console text and grab counts. The fixture
 * starts the registries before each test and frees them afterwards, so ids and property names last
 * for one test. Its helpers make reference-counted passes and hand them to sub-shaders, which a
 * shader then owns. Tests that install hooks, grab services or a shader name change process-wide
 * state and put it back before they end.
 */
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace ShaderLang
{
namespace
{
class RuntimeShaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Property names come up before the shader registries, and TearDown frees the two in the
        // opposite order.
        InitializeFastPropertyNames();
        InitializeShaderLang();
    }
    void TearDown() override
    {
        // Device capabilities are global, and one test switches a capability off, so the defaults
        // are restored after every test.
        GetGraphicsCaps() = GraphicsCaps{};
        CleanupShaderLang();
        CleanupFastPropertyNames();
    }
    // A pass with the tags; "runnable" passes get a vertex and a fragment program.
    static Pass* MakePass(std::initializer_list<std::pair<const char*, const char*>> tags, bool runnable = true)
    {
        // The pass starts with one reference, which belongs to the caller: either a sub-shader
        // takes it through AddPass or the test must call Release. The destructor is private, so a
        // pass cannot live on the stack.
        Pass* pass = new Pass(Pass::kNormal);
        pass->name = "P";
        for (const auto& [name, value] : tags)
            pass->GetTags()[GetTagId(name)] = GetTagId(value);
        if (runnable)
            for (int32_t stage : {kStageVertex, kStageFragment})
            {
                Program* program = KV_NEW(Program, kMemShader, 1, stage);
                program->AddSubProgram(std::make_unique<SubProgram>(5, "", nullptr));
                pass->GetState().SetProgram(stage, program);
                // Gives up the creation reference once the pass state has the program, leaving the
                // state to keep it alive.
                program->Release(kMemShader);
            }
        return pass;
    }
    static std::unique_ptr<SubShader> MakeSubShader(std::initializer_list<Pass*> passes, int32_t lod = 0)
    {
        auto subShader = std::make_unique<SubShader>();
        // AddPass takes over each pass's reference, so nothing is released here, and a pass given
        // to two sub-shaders would need an AddRef first.
        for (Pass* pass : passes)
            subShader->AddPass(pass);
        subShader->lod = lod;
        return subShader;
    }
};

TEST_F(RuntimeShaderTest, QueueNamesTakeAnOptionalOffset)
{
    struct Case
    {
        const char* value;
        bool parses;
        int32_t queue;
    };
    const Case cases[] = {
        {"Geometry+1", true, 2001}, {"Transparent-100", true, 2900}, {"transparent+10", true, 3010},
        {"Overlay-1", true, 3999},  {"geometry", true, 2000},        {"Geometry 5", true, 2005},
        {"AlphaTest", true, 2450},  {"Background", true, 1000},      {"Geometryx", false, -7},
        {"Geometry+x", false, -7},  {"Opaque", false, -7},
    };
    for (const Case& c : cases)
    {
        // No case expects -7 from a successful parse, so finding it afterwards shows that a failed
        // parse wrote nothing.
        int32_t queue = -7;
        EXPECT_EQ(ParseQueueName(c.value, queue), c.parses) << c.value;
        EXPECT_EQ(queue, c.queue) << c.value;
    }
}

TEST_F(RuntimeShaderTest, TagsAreOneRegistryComparedWithoutCase)
{
    EXPECT_EQ(GetTagId("LightMode"), kTagLightMode);
    EXPECT_EQ(GetTagId("shadowsupport"), kTagShadowSupport);
    EXPECT_EQ(GetTagId("VertexLMRGBM"), kTagVertexLMRGBM);
    const int32_t renderType = GetTagId("RenderType");
    // The fixed tags occupy ids 0 to 11, so the first new string gets 12. This holds only while
    // nothing before this line in the test registers another tag.
    EXPECT_EQ(renderType, 12);
    EXPECT_EQ(GetTagId("RENDERTYPE"), renderType);
    // The spelling registered first is kept; looking up "RENDERTYPE" in between does not replace
    // it.
    EXPECT_EQ(GetTagName(renderType), "RenderType");
    EXPECT_EQ(GetTagName(999), "<unknown tag>");
}

TEST_F(RuntimeShaderTest, AnUndefinedQueueIsLoggedAndLeavesTheDefaults)
{
    LogCapture capture;
    RuntimeShader shader;
    auto subShader = MakeSubShader({MakePass({})});
    subShader->tags[kTagQueue] = GetTagId("Geometryx");
    shader.AddSubShader(std::move(subShader));
    shader.PostLoad();
    EXPECT_EQ(shader.GetSubShader(0).GetQueue(), -1);
    EXPECT_EQ(shader.GetQueue(), 2000);
    EXPECT_EQ(capture.CountMessage("Undefined Queue: 'Geometryx'"), 2u) << "the sub-shader's and the shader's";
}

TEST_F(RuntimeShaderTest, TheActiveSubShaderIsTheFirstWithinTheLODLimit)
{
    RuntimeShader shader;
    shader.AddSubShader(MakeSubShader({MakePass({})}, 300));
    auto second = MakeSubShader({MakePass({})}, 200);
    second->tags[kTagQueue] = GetTagId("Transparent");
    second->tags[GetTagId("DisableBatching")] = GetTagId("True");
    shader.AddSubShader(std::move(second));
    // With a limit of 250 the first sub-shader (LOD 300) is passed over and the second (LOD 200)
    // fits, so index 1 also supplies the queue and batching values below.
    shader.maximumLOD = 250;
    shader.PostLoad();
    EXPECT_EQ(shader.GetActiveSubShaderIndex(), 1);
    EXPECT_EQ(shader.GetQueue(), 3000);
    EXPECT_EQ(shader.GetDisableBatching(), 1);
    // ALWAYS passes only: vertex-lit and forward.
    EXPECT_EQ(shader.GetSubShader(1).GetPassTypeMask(), 5u);
    // The mask of 5 is (1 << 0) + (1 << 2), the bits of kPassTypeVertexLit and kPassTypeForward,
    // which is why the forward path finds this sub-shader.
    EXPECT_EQ(shader.GetPathSubShaderIndex(kPassTypeForward), 1);

    // Neither 300 nor 200 fits a limit of 100. The active index then falls back to 0, while the
    // path entry goes back to -1, so an active index of 0 alone does not prove that a sub-shader
    // is within the limit.
    shader.maximumLOD = 100;
    shader.PostLoad();
    EXPECT_EQ(shader.GetActiveSubShaderIndex(), 0);
    EXPECT_EQ(shader.GetPathSubShaderIndex(kPassTypeForward), -1);
}

TEST_F(RuntimeShaderTest, LightModesResolveWithoutCaseAndUnknownOnesAreAlways)
{
    LogCapture capture;
    Pass* add = MakePass({{"LightMode", "forwardadd"}, {"RequireOptions", "SoftVegetation"}});
    add->ResolveLightMode();
    EXPECT_EQ(add->GetLightMode(), kLightModeForwardAdd);
    EXPECT_TRUE(add->RequiresSoftVegetation());
    Pass* unknown = MakePass({{"LightMode", "Sideways"}});
    unknown->ResolveLightMode();
    EXPECT_EQ(unknown->GetLightMode(), kLightModeAlways);
    EXPECT_EQ(capture.CountMessage("Invalid lightMode: Sideways"), 1u);
    // These passes never went into a sub-shader, so the test drops their only reference itself.
    add->Release();
    unknown->Release();
}

TEST_F(RuntimeShaderTest, UnsupportedPassesAreRemovedWithTheirPassTypeOrDisqualifyTheSubShader)
{
    LogCapture capture;
    GetGraphicsCaps().hasSeparateAlphaBlend = false;
    // A pass without a LightMode tag that cannot run makes its sub-shader unusable at once.
    RuntimeShader shader;
    shader.AddSubShader(MakeSubShader({MakePass({}, false)}));
    // An unsupported forward-base pass takes the forward-add pass with it; ALWAYS stays.
    Pass* base = MakePass({{"LightMode", "ForwardBase"}});
    // Sets the colour source factor apart from the alpha one, a blend that needs the capability
    // switched off above.
    base->GetState().srcColor = {5.0f, -1};
    RecordingGfxDevice device(kGfxRendererOpenGLES3x);
    // RemoveUnsupportedSubShaders receives no device, so the state objects are created here,
    // before it runs.
    base->GetState().CreateStateObjects(device, 0, nullptr, nullptr);
    shader.AddSubShader(MakeSubShader({base, MakePass({{"LightMode", "ForwardAdd"}}), MakePass({})}));
    shader.RemoveUnsupportedSubShaders();
    // The first sub-shader is gone, so index 0 below is the one that was added second.
    ASSERT_EQ(shader.GetSubShaderCount(), 1);
    ASSERT_EQ(shader.GetSubShader(0).GetPassCount(), 1);
    EXPECT_EQ(shader.GetSubShader(0).GetPass(0).GetLightMode(), kLightModeAlways);
    const auto lines = capture.GetConsoleLines();
    // Both lines concern the pass without programs; dropping the two forward passes prints
    // nothing.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "WARNING: Shader ");
    EXPECT_EQ(lines[1].text, "Unsupported: '' - Pass 'P' has no vertex shader\n");
}

TEST_F(RuntimeShaderTest, AFallbackThatFailedToConvertIsReported)
{
    struct Lookup final : ShaderAssetHooks
    {
        RuntimeShader* GetErrorShader() override { return nullptr; }
        void QueueForRevalidation(RuntimeShader&) override {}
        void QueueForReplacement(RuntimeShader&) override {}
        // The return value says whether the name is known and the out parameter carries the
        // shader. "Broken" gives true with null, reported as a failed fallback; "Missing" gives
        // false, reported as not found.
        bool FindShaderForParse(const std::string& name, RuntimeShader*& shader) override
        {
            shader = nullptr;
            return name == "Broken";
        }
    } lookup;
    SetShaderAssetHooks(&lookup);
    SetCurrentShaderName("Mine");
    LogCapture capture;
    RuntimeShader shader;
    shader.AddSubShader(MakeSubShader({MakePass({})}));
    shader.fallbackName = "Broken";
    shader.ApplyFallback();
    shader.fallbackName = "Missing";
    shader.ApplyFallback();
    shader.dependencies = {{"BaseMap", "Missing"}};
    shader.ResolveDependencies();
    // Neither failed fallback appended anything, and the runnable pass keeps its sub-shader
    // through ResolveDependencies.
    EXPECT_EQ(shader.GetSubShaderCount(), 1);
    const auto lines = capture.GetConsoleLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "Shader 'Mine': failed to set fallback shader 'Broken'\n");
    EXPECT_EQ(lines[1].text, "Shader 'Mine': fallback shader 'Missing' not found\n");
    EXPECT_EQ(lines[2].text, "Shader 'Mine': dependency 'BaseMap' shader 'Missing' not found\n");
    // The hooks object is local to this test, so the global pointer is cleared before it goes out
    // of scope. The reset after it forgets the name "Mine".
    SetShaderAssetHooks(nullptr);
    ResetOneTimeSetup();
}

TEST_F(RuntimeShaderTest, ANamedGrabTextureIsGrabbedOnceBetweenReleases)
{
    struct Services final : GrabPassServices
    {
        bool GetGrabSize(int32_t& width, int32_t& height, bool& hdr) override
        {
            width = 64;
            height = 32;
            hdr = false;
            return true;
        }
        RenderTexture* GetTemporary(int32_t, int32_t, bool) override
        {
            // Counts up from 1 to give distinct, non-null handles, since null would mean that no
            // texture was available. They point at no real object and must never be dereferenced.
            return reinterpret_cast<RenderTexture*>(uintptr_t(++made));
        }
        void ReleaseTemporary(RenderTexture*) override { ++released; }
        void GrabPixels(RenderTexture*) override { ++grabs; }
        void SetAsGlobalTexture(RenderTexture*, int32_t name, PassApplyContext&) override { names.push_back(name); }
        int made = 0, released = 0, grabs = 0;
        std::vector<int32_t> names;
    } services;
    SetGrabPassServices(&services);
    RecordingGfxDevice device(kGfxRendererOpenGLES3x);
    PassApplyContext context;
    Pass* grab = new Pass(Pass::kGrab);
    grab->grabTextureName = PropertyNameToId("_Behind");
    // The second use finds "_Behind" already grabbed, so the count stays at 1. Grab passes have no
    // vertex channels, hence the null result.
    for (int use = 0; use < 2; ++use)
        EXPECT_EQ(grab->ApplyPass(device, 0, nullptr, context, nullptr), nullptr);
    EXPECT_EQ(services.grabs, 1);
    ReleaseGrabTextures();
    EXPECT_EQ(services.released, 1);
    // Releasing also forgot the name, so this use grabs again and leaves one named texture held.
    grab->ApplyPass(device, 0, nullptr, context, nullptr);
    EXPECT_EQ(services.grabs, 2);
    // An unnamed grab pass grabs every time into the shared texture, set as "_GrabTexture".
    Pass* unnamed = new Pass(Pass::kGrab);
    unnamed->ApplyPass(device, 0, nullptr, context, nullptr);
    // Grabs go from 2 to 4 over the two unnamed uses. The second use returns the first one's
    // texture, raising the releases from 1 to 2.
    unnamed->ApplyPass(device, 0, nullptr, context, nullptr);
    EXPECT_EQ(services.grabs, 4);
    EXPECT_EQ(services.released, 2) << "the previous shared texture goes back to the pool";
    EXPECT_EQ(services.names.back(), PropertyNameToId("_GrabTexture"));
    // The named and the shared texture are still held here. They are forgotten before the services
    // are removed, so no later release can meet these made-up handles.
    ClearGrabTextures();
    SetGrabPassServices(nullptr);
    grab->Release();
    unnamed->Release();
}
} // namespace
} // namespace ShaderLang
