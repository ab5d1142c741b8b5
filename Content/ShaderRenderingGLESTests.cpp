// Shaders and materials: shaders written by the content writer, loaded from the built-in resources file and a player
// data file through the persistent manager, drawn on the OpenGL ES device on the software driver.
#include <gtest/gtest.h>

#include "Content/BuiltinResourcesTestSupport.h"
#include "Content/BuiltinShaderSet.h"
#include "Content/PlayerDataFolder.h"
#include "Content/ShaderWriter.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Serialize/Managers/GameManagerLoading.h"
#include "Runtime/Serialize/Managers/ManagerFilesTestSupport.h"
#include "Runtime/Serialize/Persistent/PreloadData.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderLang/GLESSquareDrawing.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "ScriptAPI/UI/UIShaderProperties.h"
#include "Testing/LogCapture.h"

namespace
{
using glestest::ExpectPixelNear;
using glestest::Pixel;

// Passed to the suite's constructor below, so the loading, asset and shader classes are all
// registered for these tests.
void RegisterShaderRenderingClasses(ClassRegistry& registry)
{
    RegisterLoadingClasses(registry);
    RegisterSerializeAssetClasses(registry);
    RegisterShaderClasses(registry);
}

// Puts both stages into one text, separated by the VERTEX and FRAGMENT conditions, which is why
// the shaders below leave their "fp" programs empty. The colour is any GLSL expression: "_Color"
// draws the material's property, "vec4(0.0, 1.0, 0.0, 1.0)" a fixed green.
std::string SolidGlsl(const char* colour)
{
    return std::string("\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                       "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                       "#ifdef FRAGMENT\nuniform vec4 _Color;\nvoid main() { gl_FragColor = ") +
           colour + "; }\n#endif\n";
}

// The project's test shaders, stored in the first shared assets file at identifiers 2, 3 and 4.
const std::string kUnlitColor = "Shader \"Unlit/Color\" { Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
                                "SubShader { Pass {\n Program \"vp\" { SubProgram { \"" +
                                SolidGlsl("_Color") +
                                "\" } }\n Program \"fp\" { SubProgram { \"\" } } } } }";
// "Bogus" is no statement a pass knows, so the text fails to parse while the shader's name can
// still be reported.
const std::string kBroken = "Shader \"Test/Broken\" { SubShader { Pass { Bogus } } }";
// Draws green without keywords and red with MAKE_RED. Both programs list the same two variants, so
// each keyword choice has a vertex and a fragment part.
const std::string kTwoVariants =
    "Shader \"Test/TwoVariants\" { SubShader { Pass {\n Program \"vp\" { SubProgram { \"" +
    SolidGlsl("vec4(0.0, 1.0, 0.0, 1.0)") + "\" } SubProgram { \"" + SolidGlsl("vec4(1.0, 0.0, 0.0, 1.0)") +
    "\" Keywords { \"MAKE_RED\" } } }\n Program \"fp\" { SubProgram { \"\" } SubProgram { \"\" Keywords { "
    "\"MAKE_RED\" } } } } } }";
// Naming the unlit colour shader of its file, and (by the name it superseded) no shader of it.
const std::string kDependent = "Shader \"Test/Dependent\" { SubShader { Pass {\n Program \"vp\" { SubProgram { \"" +
                               SolidGlsl("vec4(0.0, 0.0, 1.0, 1.0)") +
                               "\" } }\n Program \"fp\" { SubProgram { \"\" } } } }\n"
                               " Dependency \"BaseShader\" = \"Unlit/Color\" Dependency \"NoShader\" = \"\" }";
// These identifiers are both stored with the objects in SetUp and used to load them. kDependent's
// stored dependency also goes by the first one.
constexpr int64_t kUnlitColorIdentifier = 2;
constexpr int64_t kBrokenIdentifier = 3;
constexpr int64_t kTwoVariantsIdentifier = 4;
constexpr int64_t kDependentIdentifier = 5;

// Gives each test a running device and a freshly written player data folder with the built-in
// shaders and the four test shaders. The tests load through LoadShared or the script mapper, draw
// a square and compare the pixel at the centre.
class ShaderRenderingGLESTest : public glestest::PlatformContextSuite<ManagerFilesTest>
{
protected:
    ShaderRenderingGLESTest() : PlatformContextSuite(&RegisterShaderRenderingClasses) {}


    // Property names and the shader language are set up before the device starts and before any
    // shader is loaded, and TearDown releases them last. If an assertion here fails, the test body
    // is skipped but TearDown still runs.
    void SetUp() override
    {
        ManagerFilesTest::SetUp();
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        ASSERT_TRUE(m_Drawing.Start(*s_Context));

        PlayerDataDescription description;
        // These helpers return an error text, and an empty one means success, so a failed
        // comparison prints the reason.
        ASSERT_EQ(AddBuiltinShaderSet(description), "");
        // Answers the writer's question of where a named dependency is stored. Only the unlit
        // colour shader can be named from this file; any other name gets -1.
        const auto sharedShaderIdentifier = [](const std::string& name) -> int64_t {
            return name == "Unlit/Color" ? kUnlitColorIdentifier : -1;
        };
        for (const auto& [identifier, text] :
             {std::pair{kUnlitColorIdentifier, kUnlitColor}, std::pair{kBrokenIdentifier, kBroken},
              std::pair{kTwoVariantsIdentifier, kTwoVariants}, std::pair{kDependentIdentifier, kDependent}})
        {
            PlayerDataObject object;
            ASSERT_EQ(MakeShaderObject("test shader", text, identifier, object, sharedShaderIdentifier), "");
            description.sharedAssets.push_back(std::move(object));
        }
        const std::string folder = m_Root + "/Data/";
        ASSERT_EQ(LoadPlayerDataWithBuiltinResources(description, folder), "");
        // Kept because the persistent manager finds the test shaders by this path together with
        // their identifier.
        m_SharedAssets = folder + kFirstSharedAssetsFileName;
    }
    void TearDown() override
    {
        // Drawing stops first, but the device itself stays until DestroyDevice, since destroying
        // the objects and the built-in resources still needs it.
        m_Drawing.Stop();
        // The shaders' programs go back to the device before it goes.
        ManagerFilesTest::TearDown();
        DestroyBuiltinResources();
        GLESSquareDrawing::DestroyDevice();
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
    }
    GfxDeviceGLES& Device() { return m_Drawing.Device(); }

    // Turns the path and identifier into an instance ID and dereferences it. Each call for the
    // same identifier is expected to give the same object, which the dependency test relies on
    // when it compares pointers.
    Shader* LoadShared(int64_t identifier)
    {
        return PPtr<Shader>(GetPersistentManager()->GetInstanceIDFromPathAndFileID(m_SharedAssets, identifier))
            .Dereference();
    }

    // Applies the pass of the shader's first sub-shader with the sheet and draws the square.
    void Draw(Shader& shader, int32_t pass, const ShaderPropertySheet* sheet)
    {
        // For an unsupported shader this is the default shader's runtime shader, so the error
        // drawing passes through here too. A failed assertion leaves only this helper, and the
        // calling test goes on to its pixel check.
        ShaderLang::RuntimeShader* runtime = shader.GetRuntimeShader();
        ASSERT_NE(runtime, nullptr);
        ASSERT_LT(pass, runtime->GetSubShader(0).GetPassCount());
        const ChannelAssignments* channels =
            runtime->GetSubShader(0).GetPass(pass).ApplyPass(Device(), 0, sheet, m_Context, runtime);
        ASSERT_NE(channels, nullptr);
        m_Drawing.Draw(*channels);
    }
    void DrawMaterial(Material& material)
    {
        // SetPass picks the pass and applies the material's own properties and keywords, so unlike
        // Draw no sheet is handed in.
        const ChannelAssignments* channels = material.SetPass(0, m_Context, 0);
        ASSERT_NE(channels, nullptr);
        m_Drawing.Draw(*channels);
    }
    void Clear(float depth) { m_Drawing.Clear(depth); }
    static Pixel Centre() { return GLESSquareDrawing::Centre(); }

    GLESSquareDrawing m_Drawing;
    // Lives as long as one test, so keywords set for one drawing stay for the next unless the test
    // resets them.
    PassApplyContext m_Context;
    std::string m_SharedAssets;
};

TEST_F(ShaderRenderingGLESTest, AnUnlitColourMaterialDrawsItsColourInGammaSpace)
{
    Shader* shader = LoadShared(kUnlitColorIdentifier);
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(shader->IsSupported());
    Material* material = Material::CreateMaterial(shader, 0);
    // In gamma space the components reach the target without conversion: 0.5 * 255 = 127.5, read
    // back as 128 within the tolerance of 1.
    material->SetColor(PropertyNameToId("_Color"), ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    Clear(1.0f);
    DrawMaterial(*material);
    ExpectPixelNear(Centre(), Pixel{255, 128, 0, 255}, 1);
}

TEST_F(ShaderRenderingGLESTest, OneChangedColourComponentDrawsThroughAPassTheCallerHolds)
{
    Shader* shader = LoadShared(kUnlitColorIdentifier);
    ASSERT_NE(shader, nullptr);
    Material* material = Material::CreateMaterial(shader, 0);
    // The default (1, 1, 1, 1) with green halved.
    material->SetColorIndexed(PropertyNameToId("_Color"), 1, 0.5f);
    Clear(1.0f);
    ShaderLang::Pass& pass = shader->GetRuntimeShader()->GetSubShader(0).GetPass(0);
    // The counter keeps running over the frame, so the check compares it with its value just
    // before the call.
    const int32_t passes = Device().GetFrameStats().setPassCalls;
    const ChannelAssignments* channels = material->SetPassWithShader(pass, m_Context, *shader);
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(Device().GetFrameStats().setPassCalls, passes + 1);
    m_Drawing.Draw(*channels);
    ExpectPixelNear(Centre(), Pixel{255, 128, 255, 255}, 1);
}

TEST_F(ShaderRenderingGLESTest, TheDefaultMaterialDrawsWithTheBuiltinStandardShader)
{
    // The default material's shader and the lookups by name below depend on the script mapper from
    // the loaded player data.
    ASSERT_NE(GetScriptMapper(), nullptr);
    Material* material = Material::GetDefaultMaterial();
    ASSERT_NE(material, nullptr);
    Shader* shader = material->GetShader();
    ASSERT_NE(shader, nullptr);
    EXPECT_STREQ(shader->GetName(), "Standard");
    // Shader::GetDefault is the error shader, so this rules out that the material fell back to it.
    EXPECT_NE(shader, Shader::GetDefault());
    EXPECT_TRUE(shader->IsSupported());
    // The built-in white texture (which the texture module will make) times the colour.
    ASSERT_TRUE(BindBuiltinWhiteTexture(Device()));
    material->SetColor(PropertyNameToId("_Color"), ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    Clear(1.0f);
    DrawMaterial(*material);
    ExpectPixelNear(Centre(), Pixel{255, 128, 0, 255}, 1);
    // Every built-in shader is found by its name.
    for (const BuiltinShaderSource& source : GetBuiltinShaderSources())
    {
        SCOPED_TRACE(source.name);
        const Shader* found = GetScriptMapper()->FindShader(source.name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->GetName(), source.name);
    }
}

// A loaded shader resolves its dependency pairs among the dependencies stored with it, not by
// the script mapper, which knows none of the shared shaders.
TEST_F(ShaderRenderingGLESTest, AWrittenShadersDependenciesResolveAfterItsLoad)
{
    Shader* dependent = LoadShared(kDependentIdentifier);
    ASSERT_NE(dependent, nullptr);
    ASSERT_TRUE(dependent->IsSupported());
    // The shader declares two dependencies but stores one: "NoShader" has an empty name and adds
    // nothing to the list.
    EXPECT_EQ(dependent->GetDependencies(), std::vector<PPtr<Shader>>{PPtr<Shader>(LoadShared(kUnlitColorIdentifier))});
    EXPECT_EQ(dependent->GetDependency("BaseShader"), LoadShared(kUnlitColorIdentifier));
    // A pair with an empty name and a key the shader never declared both give null.
    EXPECT_EQ(dependent->GetDependency("NoShader"), nullptr);
    EXPECT_EQ(dependent->GetDependency("Unnamed"), nullptr);
    // None named: nothing stored.
    EXPECT_TRUE(LoadShared(kTwoVariantsIdentifier)->GetDependencies().empty());

    // The built-in terrain first passes name their add pass and, by its superseded name, the
    // legacy diffuse their base map draws in.
    const auto builtin = [](const char* name) {
        // Takes the same route as LoadShared, but into the built-in resources file, with the
        // identifier looked up by the shader's name.
        return PPtr<Shader>(GetPersistentManager()->GetInstanceIDFromPathAndFileID(
                                BuiltinResources::kResourcePath, GetBuiltinShaderIdentifier(name)))
            .Dereference();
    };
    for (const auto& [firstPass, addPass] :
         {std::pair{"Nature/Terrain/Diffuse", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
          std::pair{"Nature/Terrain/Standard", "Hidden/TerrainEngine/Splatmap/Standard-AddPass"}})
    {
        SCOPED_TRACE(firstPass);
        Shader* shader = builtin(firstPass);
        ASSERT_NE(shader, nullptr);
        // Checked first because the comparison below would also pass if both sides were null.
        ASSERT_NE(builtin(addPass), nullptr);
        EXPECT_EQ(shader->GetDependency("AddPassShader"), builtin(addPass));
        EXPECT_EQ(shader->GetDependency("BaseMapShader"), builtin("Legacy Shaders/Diffuse"));
    }
}

TEST_F(ShaderRenderingGLESTest, TheUIShaderReadsItsStencilAndColourMaskFromPropertiesThatStartNeutral)
{
    ASSERT_NE(GetScriptMapper(), nullptr);
    Shader* shader = GetScriptMapper()->FindShader("UI/Default");
    ASSERT_NE(shader, nullptr);
    // The shader's render state comes from properties, so a parse failure in those blocks would
    // show here as an unsupported shader.
    EXPECT_TRUE(shader->IsSupported()) << "the stencil block and the colour mask parse";
    Material* material = Material::CreateMaterial(shader, 0);
    using namespace KolviEngine::UIShaderProperties;
    // Always passing, writing nothing to the stencil, every colour channel written, no alpha clip.
    const std::pair<const char*, float> neutral[] = {{kStencilComp, 8},       {kStencilRef, 0},
                                                     {kStencilOp, 0},         {kStencilWriteMask, 255},
                                                     {kStencilReadMask, 255}, {kColorMask, 15},
                                                     {kAlphaClip, 0}};
    for (const auto& [name, value] : neutral)
    {
        SCOPED_TRACE(name);
        // Asserted before the value is read, so a missing property is reported as missing and not
        // as a wrong number.
        ASSERT_TRUE(material->HasProperty(PropertyNameToId(name)));
        EXPECT_EQ(material->GetFloat(PropertyNameToId(name)), value);
    }
}

TEST_F(ShaderRenderingGLESTest, TheGreyableUIShaderStartsPlainWithTheDefaultUIShadersNeutralSettings)
{
    ASSERT_NE(GetScriptMapper(), nullptr);
    using namespace KolviEngine::UIShaderProperties;
    Shader* shader = GetScriptMapper()->FindShader(kGreyShaderName);
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(shader->IsSupported());
    Material* material = Material::CreateMaterial(shader, 0);
    // The grey amount must start at 0, so the shader draws like the plain one until it is changed.
    // The other two repeat the values expected of the default UI shader.
    for (const auto& [name, value] : {std::pair{kGrey, 0.0f}, std::pair{kStencilComp, 8.0f}, std::pair{kColorMask, 15.0f}})
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(material->HasProperty(PropertyNameToId(name)));
        EXPECT_EQ(material->GetFloat(PropertyNameToId(name)), value);
    }
}

TEST_F(ShaderRenderingGLESTest, AShaderWithASyntaxErrorDrawsTheErrorShadersMagenta)
{
    // Started before the shader is loaded, so that the warning written during the load is
    // captured.
    LogCapture capture;
    Shader* shader = LoadShared(kBrokenIdentifier);
    ASSERT_NE(shader, nullptr);
    EXPECT_FALSE(shader->IsSupported());
    ASSERT_NE(Shader::GetDefault(), nullptr);
    // The unsupported shader keeps its own object and name and only borrows the default's runtime
    // shader, which is what makes it drawable below.
    EXPECT_EQ(shader->GetRuntimeShader(), Shader::GetDefault()->GetRuntimeShader());
    // The lines are joined before the search, so the result does not depend on how the console
    // output was split up.
    std::string console;
    for (const CapturedConsoleLine& line : capture.GetConsoleLines())
        console += line.text;
    EXPECT_NE(console.find("WARNING: Shader Unsupported: 'Test/Broken' - Setting to default shader.\n"),
              std::string::npos);
    Clear(1.0f);
    // No sheet is needed: the error shader's magenta does not come from a property.
    Draw(*shader, 0, nullptr);
    ExpectPixelNear(Centre(), Pixel{255, 0, 255, 255}, 1);
}

TEST_F(ShaderRenderingGLESTest, TheKeywordOfTheMaterialOrTheContextSelectsTheRedVariant)
{
    Shader* shader = LoadShared(kTwoVariantsIdentifier);
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(shader->IsSupported());
    // The ways a material can bring in the keyword: not at all, enabled by name, or through a
    // whole keyword set that replaces the material's own.
    enum class OnMaterial
    {
        kNone,
        kEnabled,
        kAsKeywordSet,
    };
    struct Case
    {
        const char* name;
        OnMaterial onMaterial;
        bool global;
        Pixel expected;
    };
    // The last case leaves the material without the keyword and sets it in the context alone,
    // which must also choose the red variant.
    const Case cases[] = {{"none", OnMaterial::kNone, false, {0, 255, 0, 255}},
                          {"enabled by the material", OnMaterial::kEnabled, false, {255, 0, 0, 255}},
                          {"in the material's keyword set", OnMaterial::kAsKeywordSet, false, {255, 0, 0, 255}},
                          {"only global", OnMaterial::kNone, true, {255, 0, 0, 255}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new material for each case, so a keyword enabled in one does not carry over to the
        // next.
        Material* material = Material::CreateMaterial(shader, 0);
        if (c.onMaterial == OnMaterial::kEnabled)
            material->EnableKeyword("MAKE_RED");
        if (c.onMaterial == OnMaterial::kAsKeywordSet)
        {
            ShaderKeywordSet keywords;
            keywords.Enable(ShaderKeywords::Create("MAKE_RED"));
            material->SetShaderKeywordSet(keywords);
        }
        // The context is shared by all cases, so it is emptied first and gets the keyword only
        // where the case asks for it.
        m_Context.keywords = ShaderKeywordSet{};
        if (c.global)
            m_Context.keywords.Enable(ShaderKeywords::Create("MAKE_RED"));
        Clear(1.0f);
        DrawMaterial(*material);
        // Drawing merges both keyword sets for the pass. If the merge stayed in the context, a
        // material's keyword would select variants for whatever is drawn next, so the context must
        // be as it was before.
        ExpectPixelNear(Centre(), c.expected, 1);
        // The material's keyword joined the context for its pass only.
        EXPECT_EQ(m_Context.keywords.IsEnabled(ShaderKeywords::Create("MAKE_RED")), c.global);
    }
}

TEST_F(ShaderRenderingGLESTest, TheClearQuadWritesOnlyWhatItsFlagsName)
{
    Shader* clear = Shader::GetClearShader();
    ASSERT_NE(clear, nullptr);
    // Eight passes, one for each combination of three flags. The flags are used directly as the
    // pass index below, so flags 3, colour and depth, draw with pass 3.
    ASSERT_EQ(clear->GetRuntimeShader()->GetSubShader(0).GetPassCount(), 8);
    Shader* unlit = LoadShared(kUnlitColorIdentifier);
    // Each sheet is created from the shader it is used with, and both are released at the end
    // under the memory label they were created with.
    ShaderPropertySheet* red = clear->CreatePropertySheet(kMemShader);
    red->SetVector(PropertyNameToId("_Color"), {1.0f, 0.0f, 0.0f, 1.0f}, true);
    ShaderPropertySheet* orange = unlit->CreatePropertySheet(kMemShader);
    orange->SetVector(PropertyNameToId("_Color"), {1.0f, 0.5f, 0.0f, 1.0f}, true);
    struct Case
    {
        int32_t flags;
        // After the clear quad, then after an orange square at the quad's depth.
        Pixel afterClear, afterSquare;
    };
    // The square serves as the probe for depth: orange shows that it passed the depth test, any
    // other colour that it was hidden.
    const Case cases[] = {
        // Colour only: the depth stays nearest, so the square cannot pass.
        {1, {255, 0, 0, 255}, {255, 0, 0, 255}},
        // Colour and depth: the square at the quad's depth passes.
        {3, {255, 0, 0, 255}, {255, 128, 0, 255}},
        // Depth only: the colour stays the target's.
        {2, {0, 0, 255, 255}, {255, 128, 0, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        // Depth 0 is the nearest value, so the square can appear only if the clear quad has
        // written its own depth over it.
        Clear(0.0f);
        Draw(*clear, c.flags, red);
        ExpectPixelNear(Centre(), c.afterClear, 1);
        // Drawn without another clear, so it meets the colour and depth that the clear quad left.
        Draw(*unlit, 0, orange);
        ExpectPixelNear(Centre(), c.afterSquare, 1);
    }
    red->Release(kMemShader);
    orange->Release(kMemShader);
}
} // namespace

TEST_F(ShaderRenderingGLESTest, TheVideoShaderTurnsThreePlanesIntoTheirColour)
{
    ASSERT_NE(GetScriptMapper(), nullptr);
    Shader* shader = GetScriptMapper()->FindShader(kVideoYCbCrShaderName);
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(shader->IsSupported());
    struct Case
    {
        const char* name;
        uint8_t y, cb, cr;
        Pixel colour;
    };
    // Video-range values, with black at Y = 16, white at 235 and neutral chroma at 128. With the
    // usual BT.601 weights the red channel of "red" is 1.164 * (81 - 16) + 1.596 * (240 - 128),
    // about 254.
    const Case cases[] = {
        {"white", 235, 128, 128, {255, 255, 255, 255}},
        {"black", 16, 128, 128, {0, 0, 0, 255}},
        {"red", 81, 90, 240, {255, 0, 0, 255}},
        {"blue", 41, 240, 110, {0, 0, 255, 255}},
    };
    const char* const planes[] = {"_YTex", "_CbTex", "_CrTex"};
    // Created once and filled anew for each case, then deleted after the last one.
    TextureID textures[3];
    for (TextureID& texture : textures)
        texture = Device().CreateTextureID();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShaderPropertySheet sheet(kMemShader);
        const uint8_t values[] = {c.y, c.cb, c.cr};
        for (int plane = 0; plane < 3; ++plane)
        {
            // All four channels hold the plane's value, so the result does not depend on which
            // channel the shader samples.
            const uint8_t texel[] = {values[plane], values[plane], values[plane], values[plane]};
            ASSERT_TRUE(Device().UploadTexture2D(textures[plane], kRenderSurfaceDimension2D, texel, sizeof(texel), 1, 1,
                                                 kTexFormatRGBA32, 1, 0, 0, 0));
            sheet.SetTextureByID(PropertyNameToId(planes[plane]), textures[plane], 1, 1, 1.0f, 1.0f);
            // Turns the texture upside down: v becomes 1 - v, so 0.25 reads at 0.75. The planes
            // here are a single texel, so the flip leaves the expected colours unchanged.
            sheet.SetTextureScaleOffset(PropertyNameToId(planes[plane]), 1.0f, -1.0f, 0.0f, 1.0f);
        }
        Clear(1.0f);
        Draw(*shader, 0, &sheet);
        // The tolerance is 3 instead of 1 because the 8-bit inputs are already rounded and the
        // conversion scales that error up.
        ExpectPixelNear(Centre(), c.colour, 3);
    }
    for (TextureID texture : textures)
        Device().DeleteTexture(texture);
}
