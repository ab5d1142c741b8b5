// The render loop and the forward loop on the OpenGL ES device (Mesa's software rasteriser): a
// camera renders a lit cube, transparent quads and objects of chosen queues into its target
// texture, read back; the light blocks themselves are tested in Runtime/Lighting.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoopGLESTestSupport.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/HaloManager.h"
#include "Testing/GoldenImage/GoldenImage.h"

namespace
{
using forwardtest::ForwardRenderLoopGLESTest;
using forwardtest::kTarget;
using glestest::ExpectPixelNear;
using glestest::Pixel;

// Unlit, blended by its colour's alpha: _Color, times the vertex colour when asked.
std::string TransparentShaderText(bool vertexColour)
{
    const std::string colourIn = vertexColour ? "attribute vec4 _glesColor;\nvarying lowp vec4 colour;\n" : "";
    const std::string colourOut = vertexColour ? " colour = _glesColor;" : "";
    return std::string("Shader \"Test/Transparent") + (vertexColour ? "VertexColour" : "") +
           "\" {\n Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
           " SubShader {\n  Tags { \"Queue\" = \"Transparent\" }\n  Pass { Blend SrcAlpha OneMinusSrcAlpha ZWrite Off Cull Off\n  " +
           ProgramPair("\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n" + colourIn + "uniform mat4 glstate_matrix_mvp;\n"
                       "void main() { gl_Position = glstate_matrix_mvp * _glesVertex;" + colourOut + " }\n#endif\n"
                       "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\n" + (vertexColour ? "varying lowp vec4 colour;\n" : "") +
                       "void main() { gl_FragColor = " + (vertexColour ? "colour * _Color" : "_Color") + "; }\n#endif\n") +
           "  }\n }\n}\n";
}

// Records the draw count the device had when each hook ran.
class RecordingHook : public Renderable
{
public:
    RecordingHook(int32_t queue, std::vector<std::pair<int32_t, int32_t>>& calls) : m_Queue(queue), m_Calls(calls) {}
    void RenderRenderable(const CullResults&, ShaderKeywordSet&) override
    {
        m_Calls.emplace_back(m_Queue, GetGfxDevice().GetFrameStats().apiDrawCalls);
    }

private:
    int32_t m_Queue;
    std::vector<std::pair<int32_t, int32_t>>& m_Calls;
};
} // namespace

TEST_F(ForwardRenderLoopGLESTest, ARedLambertCubeUnderAWhiteDirectionalLightIsRedOnTheClearedBackground)
{
    Mesh& cube = NewCube();
    Material& red = NewMaterial(CompileShader(LambertShaderText()), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    NewRenderer(cube, red, Vector3f::zero);
    NewLight(kLightDirectional, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), Vector3f::zero);
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
    ExpectPixelNear(At(kTarget / 2, kTarget / 2), Pixel{255, 0, 0, 255});
    for (const auto& [x, y] : {std::pair{0, 0}, {kTarget - 1, 0}, {0, kTarget - 1}, {kTarget - 1, kTarget - 1}})
        ExpectPixelNear(At(x, y), Pixel{64, 128, 191, 255});
    EXPECT_EQ(m_Camera->GetRenderLoop().opaqueObjects.size(), 1u);
    EXPECT_TRUE(m_Camera->GetRenderLoop().transparentObjects.empty());
}

TEST_F(ForwardRenderLoopGLESTest, APointLightAddsItsPassOnlyWhileThePixelLightCountLeavesItAPixelLight)
{
    Mesh& cube = NewCube();
    Material& white = NewMaterial(CompileShader(LambertShaderText()), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    NewRenderer(cube, white, Vector3f::zero);
    NewLight(kLightPoint, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), Vector3f(0.0f, 0.0f, -1.0f), 4.0f);
    // Without quality settings the pixel light count is 0: the point light is a vertex light of
    // the base pass, which draws once.
    const int32_t before = Device().GetFrameStats().apiDrawCalls;
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
    const int32_t vertexLitDraws = Device().GetFrameStats().apiDrawCalls - before;
    const Pixel vertexLit = At(kTarget / 2, kTarget / 2);
    EXPECT_GT(vertexLit[0], 100) << "lit red by the vertex light";
    EXPECT_LT(vertexLit[1], 3);
    EXPECT_EQ(vertexLitDraws, 1);
}

TEST_F(ForwardRenderLoopGLESTest, QueuesSplitTheListsAtTwoThousandFiveHundredAndOneAndHooksRunBetweenQueues)
{
    Mesh& cube = NewCube();
    Shader* lambert = CompileShader(LambertShaderText());
    for (const int32_t queue : {0, 2000, 2450, 2500, 2501})
        NewRenderer(cube, NewMaterial(lambert, ColorRGBAf(1, 1, 1, 1), queue), Vector3f(0.0f, 0.0f, float(queue) / 1000.0f));
    std::vector<std::pair<int32_t, int32_t>> calls;
    std::vector<std::unique_ptr<RecordingHook>> hooks;
    for (const int32_t queue : {0, 2000, 2450, 2451, 2501})
    {
        hooks.push_back(std::make_unique<RecordingHook>(queue, calls));
        GetCameraManager().AddRenderQueueHook(queue, *hooks.back());
    }
    const int32_t before = Device().GetFrameStats().apiDrawCalls;
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
    for (const auto& hook : hooks)
        GetCameraManager().RemoveRenderQueueHook(*hook);
    const RenderQueueHooks& remaining = GetCameraManager().GetRenderQueueHooks();
    ASSERT_EQ(remaining.size(), 1u) << "the halos' own hook stays";
    EXPECT_EQ(remaining.begin()->second, GetHaloManager());

    const RenderLoop& loop = m_Camera->GetRenderLoop();
    ASSERT_EQ(loop.opaqueObjects.size(), 4u) << "queues up to 2500";
    ASSERT_EQ(loop.transparentObjects.size(), 1u);
    EXPECT_EQ(loop.transparentObjects[0].queue, 2501);
    // The clear is one draw of its own only as a quad; count the objects from the first hook's view.
    ASSERT_EQ(calls.size(), 5u);
    const int32_t start = calls[0].second;
    // A queue's objects reach the device when the next queue begins.
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {0, start}, {2000, start}, {2450, start + 1}, {2451, start + 2}, {2501, start + 4}};
    EXPECT_EQ(calls, expected) << "0 and 2000 before the object at 2000, 2450 before its object, 2451 before the "
                                  "object at 2500, 2501 in the transparent pass after its object";
    EXPECT_GE(start, before);
}

TEST_F(ForwardRenderLoopGLESTest, TransparentQuadsBlendFromTheFarthestToTheNearest)
{
    Mesh& square = NewSquare();
    Shader* transparent = CompileShader(TransparentShaderText(false));
    const ColorRGBAf colours[3] = {{1, 0, 0, 0.5f}, {0, 1, 0, 0.5f}, {0, 0, 1, 0.5f}};
    // Red nearest, blue farthest; added nearest first so that list order would be wrong.
    for (int32_t i = 0; i < 3; ++i)
        NewRenderer(square, NewMaterial(transparent, colours[i]), Vector3f(0.0f, 0.0f, float(i)));
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
    float expected[3] = {0.25f, 0.5f, 0.75f};
    for (int32_t i = 2; i >= 0; --i)
        for (int32_t c = 0; c < 3; ++c)
        {
            const float source = c == 0 ? colours[i].r : c == 1 ? colours[i].g : colours[i].b;
            expected[c] = source * 0.5f + expected[c] * 0.5f;
        }
    const Pixel centre = At(kTarget / 2, kTarget / 2);
    for (int32_t c = 0; c < 3; ++c)
        EXPECT_NEAR(centre[size_t(c)], expected[c] * 255.0f, 2.0) << "channel " << c;
}

// Two transparent squares at one depth in one material draw in the order their renderers were
// made, not in the scene's order: the first is taken out of the scene and put back, after the
// second, and the second still covers it.
TEST_F(ForwardRenderLoopGLESTest, TransparentObjectsAtOneDepthDrawInTheOrderTheirRenderersWereMade)
{
    Material& material = NewMaterial(CompileShader(TransparentShaderText(true)), ColorRGBAf(1, 1, 1, 0.5f));
    const auto colouredSquare = [](const ColorRGBAf& colour) -> Mesh& {
        Mesh& square = NewSquare();
        const ColorRGBAf colours[] = {colour, colour, colour, colour};
        square.SetColors(colours, 4);
        return square;
    };
    Kolvi::GameObject& red = NewRenderer(colouredSquare({1, 0, 0, 1}), material, Vector3f(0.0f, 0.0f, 0.0f));
    Kolvi::GameObject& green = NewRenderer(colouredSquare({0, 1, 0, 1}), material, Vector3f(0.0f, 0.0f, 0.0f));
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
    red.SetActive(false);
    red.SetActive(true);
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
    ASSERT_GT(red.QueryComponent<MeshRenderer>()->GetSceneHandle(), green.QueryComponent<MeshRenderer>()->GetSceneHandle())
        << "the scene holds red after green";
    // The background (0.25, 0.5, 0.75), half red over it, then half green over that.
    const Pixel centre = At(kTarget / 2, kTarget / 2);
    const float expected[3] = {0.3125f, 0.625f, 0.1875f};
    for (int32_t c = 0; c < 3; ++c)
        EXPECT_NEAR(centre[size_t(c)], expected[c] * 255.0f, 2.0) << "channel " << c << ": green is drawn last";
}

TEST(ForwardPasses, TheDrawablePassesFollowThePathLightmappingAndAdditionalLights)
{
    using namespace ShaderLang;
    struct Case
    {
        int32_t lightMode;
        bool lightmapped, rgbm, vertexLit, additional, drawable;
    };
    const Case cases[] = {
        {kLightModeForwardBase, false, false, false, false, true},
        {kLightModeForwardAdd, false, false, false, false, false},
        {kLightModeForwardAdd, false, false, false, true, true},
        {kLightModeVertex, false, false, false, false, false},
        {kLightModeVertex, false, false, true, false, true},
        {kLightModeVertex, true, false, true, false, false},
        {kLightModeVertexLM, true, false, true, false, true},
        {kLightModeVertexLM, true, true, true, false, false},
        {kLightModeVertexLMRGBM, true, true, true, false, true},
        {kLightModeForwardBase, false, false, true, false, false},
        {kLightModeAlways, false, false, true, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPassDrawable(0, 0, c.lightMode, c.lightmapped, c.rgbm, c.vertexLit, c.additional), c.drawable)
            << "light mode " << c.lightMode;
    EXPECT_FALSE(IsPassDrawable(0, 1, kLightModeForwardBase, false, false, false, false)) << "soft vegetation off";
    EXPECT_TRUE(IsPassDrawable(1, 1, kLightModeForwardBase, false, false, false, false));
}

namespace
{
constexpr int32_t kGoldenSize = 256;

class ForwardSceneGoldenGLESTest : public ForwardRenderLoopGLESTest
{
protected:
    int32_t TargetSize() const override { return kGoldenSize; }

    // A floor plane, a turned cube and a sphere in the Lambert shader, a directional light from
    // above and the side, and a red point light in front.
    void BuildScene()
    {
        Shader* lambert = CompileShader(LambertShaderText());
        Mesh& cube = NewCube();
        Kolvi::GameObject& floor = NewRenderer(cube, NewMaterial(lambert, ColorRGBAf(0.8f, 0.8f, 0.8f, 1.0f)),
                                               Vector3f(0.0f, -1.0f, 1.0f));
        floor.QueryTransform()->SetLocalScale(Vector3f(6.0f, 0.1f, 6.0f));
        Kolvi::GameObject& box = NewRenderer(cube, NewMaterial(lambert, ColorRGBAf(0.2f, 0.6f, 1.0f, 1.0f)),
                                             Vector3f(-0.9f, -0.45f, 0.5f));
        box.QueryTransform()->SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 0.6f));
        NewRenderer(NewSphere(), NewMaterial(lambert, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)), Vector3f(0.9f, -0.4f, 0.3f));
        Light& sun = NewLight(kLightDirectional, ColorRGBAf(1.0f, 0.95f, 0.8f, 1.0f), Vector3f::zero);
        Transform& sunTransform = *sun.GetGameObject().QueryTransform();
        sunTransform.SetRotation(AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), 0.9f) *
                                 AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 0.5f));
        const_cast<SharedLightData&>(sun.GetLightData()).SetTransform(sunTransform);
        sun.Precalc();
        NewLight(kLightPoint, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), Vector3f(0.0f, 0.2f, -0.8f), 3.0f);
    }
    std::vector<uint8_t> ReadFrame()
    {
        RenderTexture::SetActive(m_Target);
        std::vector<uint8_t> rgba(size_t(kGoldenSize) * kGoldenSize * 4);
        EXPECT_TRUE(Device().CaptureScreenshot(0, 0, kGoldenSize, kGoldenSize, rgba.data()));
        return FlipRows(rgba.data(), kGoldenSize, kGoldenSize);
    }
};
} // namespace

TEST_F(ForwardSceneGoldenGLESTest, APlaneCubeAndSphereUnderADirectionalAndARedPointLightMatchTheGolden)
{
    UseQuality(4);
    BuildScene();
    const int32_t before = Device().GetFrameStats().apiDrawCalls;
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
    const int32_t pixelLitDraws = Device().GetFrameStats().apiDrawCalls - before;
    const std::vector<uint8_t> frame = ReadFrame();
    ExpectMatchesGolden("ForwardScene", frame.data(), kGoldenSize, kGoldenSize);

    // With no pixel lights the point light becomes a vertex light of the base passes: three
    // draws, no additive ones.
    UseQuality(0);
    const int32_t again = Device().GetFrameStats().apiDrawCalls;
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
    EXPECT_EQ(Device().GetFrameStats().apiDrawCalls - again, 3);
    EXPECT_GT(pixelLitDraws, 3) << "the point light's additive passes";
}
