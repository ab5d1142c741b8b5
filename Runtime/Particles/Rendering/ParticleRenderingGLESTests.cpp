// Particle systems drawn by a camera on the OpenGL ES device (Mesa's software rasteriser): a
// shader of vertex colour times its main texture, a 64 x 64 target, an orthographic camera two
// units tall looking along +z at the origin.
#include "Runtime/Particles/Rendering/ParticleRendering.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/RenderLoops/ForwardRenderLoopGLESTestSupport.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"
#include "Runtime/Particles/Rendering/ParticleQuads.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
using glestest::ExpectPixelNear;
using glestest::Pixel;
using forwardtest::kTarget;

constexpr Pixel kRed = {255, 0, 0, 255};
constexpr Pixel kBlue = {0, 0, 255, 255};
// The forward fixture's camera clears to (0.25, 0.5, 0.75).
constexpr Pixel kBackground = {64, 128, 191, 255};

const std::string kVertexColourShader =
    "Shader \"Test/ParticleColour\" {\n Properties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n SubShader {\n"
    "  Tags { \"Queue\" = \"Transparent\" }\n  Pass { ZWrite Off Cull Off Blend SrcAlpha OneMinusSrcAlpha\n  " +
    ProgramPair("\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesColor;\n"
                             "attribute vec4 _glesMultiTexCoord0;\nuniform mat4 glstate_matrix_mvp;\n"
                             "varying lowp vec4 xlv_COLOR;\nvarying highp vec2 xlv_TEXCOORD0;\n"
                             "void main() {\n  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                             "  xlv_COLOR = _glesColor;\n  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;\n}\n#endif\n"
                             "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying lowp vec4 xlv_COLOR;\n"
                             "varying highp vec2 xlv_TEXCOORD0;\n"
                             "void main() {\n  gl_FragColor = xlv_COLOR * texture2D(_MainTex, xlv_TEXCOORD0);\n}\n"
                             "#endif\n") +
    "  }\n }\n}\n";

void RegisterParticleDrawingClasses(ClassRegistry& registry)
{
    forwardtest::RegisterForwardTestClasses(registry);
    RegisterParticleClasses(registry);
}

class ParticleRenderingGLESTest : public forwardtest::ForwardRenderLoopGLESTest
{
protected:
    ParticleRenderingGLESTest() : ForwardRenderLoopGLESTest(&RegisterParticleDrawingClasses) {}

    void SetUp() override
    {
        ForwardRenderLoopGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Camera->SetOrthographic(true);
        m_Camera->SetOrthographicSize(1.0f);
        m_Shader = CompileShader(kVertexColourShader);
        ASSERT_NE(m_Shader, nullptr);
        // One white texel: the colour is the vertex colour.
        m_White = CreateObject<Texture2D>(kMemBaseObject);
        m_White->Reset();
        ASSERT_TRUE(m_White->InitTexture(1, 1, kTexFormatRGBA32, 0));
        const ColorRGBA32 white(255, 255, 255, 255);
        m_White->SetPixels32(0, &white, 1);
        m_White->Apply(false, false);
    }

    // A system emitting nothing, holding one particle per position of the colour and size, drawn
    // with the vertex-colour shader.
    ParticleSystem& NewSystem(const std::vector<Vector3f>& positions, const std::vector<ColorRGBA32>& colors,
                              float size)
    {
        ParticleSystem& system = *CreateGameObject("Effect", {"Transform", "ParticleSystem"})
                                      .QueryComponent<ParticleSystem>();
        system.GetModules().emission.enabled = false;
        system.GetMainSettings().moveWithTransform = false;
        for (size_t i = 0; i < positions.size(); ++i)
        {
            const size_t particle = PlaceParticle(system.GetParticles(), positions[i], Vector3f::zero, 1000.0f);
            system.GetParticles().color[particle] = colors[i];
            system.GetParticles().size[particle] = size;
        }
        Material& material = NewMaterial(m_Shader, ColorRGBAf(1, 1, 1, 1));
        material.SetTexture(PropertyNameToId("_MainTex"), m_White);
        m_Renderer = system.GetGameObject().QueryComponent<ParticleSystemRenderer>();
        m_Renderer->SetMaterialPPtr(0, PPtr<Material>(&material));
        // The frame's update hands the renderer its bounds and takes it into the scene.
        ParticleSystemFixture::Frame(system, 0.001f);
        return system;
    }
    ParticleSystemRenderer& Renderer() { return *m_Renderer; }

    void Draw() { m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags); }

    Shader* m_Shader = nullptr;
    Texture2D* m_White = nullptr;
    ParticleSystemRenderer* m_Renderer = nullptr;
};
} // namespace

TEST_F(ParticleRenderingGLESTest, ARedBillboardOfSizeOneFillsTheMiddleQuarterOfTheView)
{
    NewSystem({{0.0f, 0.0f, 0.0f}}, {ColorRGBA32(255, 0, 0, 255)}, 1.0f);
    Draw();
    // Size 1 of a view two units tall: 32 of the 64 pixels, from 16 to 47, with a pixel of slack.
    for (int32_t y : {17, 32, 46})
        for (int32_t x : {17, 32, 46})
            ExpectPixelNear(At(x, y), kRed, 2);
    for (int32_t y : {14, 32, 49})
        for (int32_t x : {14, 49})
        {
            ExpectPixelNear(At(x, y), kBackground, 2);
            ExpectPixelNear(At(y, x), kBackground, 2);
        }
}

TEST_F(ParticleRenderingGLESTest, SortedByDistanceTheNearerParticleIsDrawnOnTop)
{
    // Blue nearer the camera (at z = -5) than red; listed first, it would be drawn under red
    // without sorting.
    ParticleSystem& system =
        NewSystem({{0.1f, 0.0f, -1.0f}, {-0.1f, 0.0f, 1.0f}}, {ColorRGBA32(0, 0, 255, 255), ColorRGBA32(255, 0, 0, 255)},
                  1.0f);
    Renderer().SetSortMode(kParticleSortByDistance);
    Draw();
    ExpectPixelNear(At(32, 32), kBlue, 2);
    EXPECT_EQ(system.GetParticles().color[1], ColorRGBA32(0, 0, 255, 255)) << "the sort reordered the buffer";

    Renderer().SetSortMode(kParticleSortYoungestOnTop);
    system.GetParticles().agePercent[0] = 10.0f;
    system.GetParticles().agePercent[1] = 90.0f;
    // Another view: the geometry of the last one is not reused.
    m_Camera->SetOrthographicSize(1.001f);
    Draw();
    // The older red particle is drawn last.
    ExpectPixelNear(At(32, 32), kRed, 2);
}

TEST_F(ParticleRenderingGLESTest, ASecondPassOfTheSameCameraReusesItsGeometry)
{
    NewSystem({{0.0f, 0.0f, 0.0f}}, {ColorRGBA32(255, 0, 0, 255)}, 1.0f);
    Draw();
    const PreparedParticleGeometry first = Renderer().GetPreparedGeometry();
    ASSERT_FALSE(first.chunk.IsNull());
    EXPECT_EQ(first.particleCount, 1u);
    BaseRenderer* renderer = &Renderer();
    PrepareParticleGeometry(&renderer, 1, *m_Camera);
    EXPECT_EQ(Renderer().GetPreparedGeometry().chunk.chunkId, first.chunk.chunkId) << "same view, same chunk";

    m_Camera->SetOrthographicSize(2.0f);
    Draw();
    ExpectPixelNear(At(32, 32), kRed, 2);
    // A view twice as tall: the particle covers a quarter of it around the middle.
    ExpectPixelNear(At(20, 32), kBackground, 2);
    ExpectPixelNear(At(26, 32), kRed, 2);
}

TEST_F(ParticleRenderingGLESTest, SystemsPreparedTogetherShareOneChunkAtTheirOffsets)
{
    ParticleSystem& ten = NewSystem(std::vector<Vector3f>(10, Vector3f(0.5f, 0.0f, 0.0f)),
                                    std::vector<ColorRGBA32>(10, ColorRGBA32(255, 0, 0, 255)), 0.2f);
    ParticleSystemRenderer& first = Renderer();
    NewSystem(std::vector<Vector3f>(30, Vector3f(-0.5f, 0.0f, 0.0f)),
              std::vector<ColorRGBA32>(30, ColorRGBA32(0, 0, 255, 255)), 0.2f);
    ParticleSystemRenderer& second = Renderer();
    BaseRenderer* renderers[] = {&first, &second};
    PrepareParticleGeometry(renderers, 2, *m_Camera);
    EXPECT_EQ(first.GetPreparedGeometry().vertexByteOffset, 0u);
    EXPECT_EQ(second.GetPreparedGeometry().vertexByteOffset, 2080u) << "10 particles of 208 bytes before";
    EXPECT_EQ(first.GetPreparedGeometry().chunk.chunkId, second.GetPreparedGeometry().chunk.chunkId);
    EXPECT_EQ(ten.GetParticleCount(), 10);
}

TEST_F(ParticleRenderingGLESTest, TwentyThousandParticlesDrawInRangesOfAtMostSixteenThousand)
{
    // The first 16,384 particles red on the left, the rest blue on the right: the blue ones are
    // drawn only by the second range, 16,384 x 208 bytes into the system's vertices.
    std::vector<Vector3f> positions(20000, Vector3f(-0.5f, 0.0f, 0.0f));
    std::vector<ColorRGBA32> colors(20000, ColorRGBA32(255, 0, 0, 255));
    for (size_t i = kParticlesPerDrawRange; i < positions.size(); ++i)
    {
        positions[i] = Vector3f(0.5f, 0.0f, 0.0f);
        colors[i] = ColorRGBA32(0, 0, 255, 255);
    }
    NewSystem(positions, colors, 0.5f);
    Draw();
    EXPECT_EQ(Renderer().GetPreparedGeometry().particleCount, 20000u);
    ExpectPixelNear(At(16, 32), kRed, 2);
    ExpectPixelNear(At(48, 32), kBlue, 2);
    ExpectPixelNear(At(32, 32), kBackground, 2);
}
