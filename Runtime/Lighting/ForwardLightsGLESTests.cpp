// A point light on the forward path, drawn by the OpenGL ES device (Mesa's software rasteriser):
// a quad whose additive pass samples "_LightTexture0" through "_LightMatrix0" lights only inside
// the light's reach and scissor rectangle; without pixel lights the light reaches the base pass
// through the vertex-light values instead.
#include <gtest/gtest.h>

#include "Runtime/Camera/RenderLoops/ForwardRenderLoopGLESTestSupport.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
using forwardtest::ForwardRenderLoopGLESTest;
using forwardtest::kTarget;
using glestest::ExpectPixelNear;
using glestest::Pixel;

const char* const kQuadVertex =
    "attribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\nuniform mat4 _Object2World;\n"
    "varying highp vec3 xlv_WORLD;\n"
    "void main() {\n  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
    "  xlv_WORLD = (_Object2World * _glesVertex).xyz;\n}\n";

// The base pass: a quarter of the colour plus the first vertex light, attenuated as the
// four-light values say. The additive pass: the colour times the light colour times the light
// texture at the squared light-space distance, plus an eighth of the light colour wherever the
// pass draws at all (so the scissor shows). The attenuation ramp is read from the channel its
// format stores it in.
std::string AttenuatedQuadShader(const char* attenuationChannel)
{
    const std::string base = std::string("\n#ifdef VERTEX\n") + kQuadVertex +
                             "#endif\n#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nuniform lowp vec4 kolvi_LightColor0;\n"
                             "uniform highp vec4 kolvi_4LightPosX0;\nuniform highp vec4 kolvi_4LightPosY0;\n"
                             "uniform highp vec4 kolvi_4LightPosZ0;\nuniform highp vec4 kolvi_4LightAtten0;\n"
                             "varying highp vec3 xlv_WORLD;\n"
                             "void main() {\n"
                             "  highp vec3 d = vec3(kolvi_4LightPosX0.x, kolvi_4LightPosY0.x, kolvi_4LightPosZ0.x) - xlv_WORLD;\n"
                             "  lowp vec3 light = kolvi_LightColor0.rgb / (1.0 + dot(d, d) * kolvi_4LightAtten0.x);\n"
                             "  gl_FragColor = vec4(_Color.rgb * (0.25 + light), 1.0);\n}\n#endif\n";
    const std::string add = std::string("\n#ifdef VERTEX\n") + kQuadVertex +
                            "#endif\n#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nuniform lowp vec4 _LightColor0;\n"
                            "uniform highp mat4 _LightMatrix0;\nuniform sampler2D _LightTexture0;\n"
                            "varying highp vec3 xlv_WORLD;\n"
                            "void main() {\n  highp vec3 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0)).xyz;\n"
                            "  lowp float atten = texture2D(_LightTexture0, vec2(dot(l, l), 0.5))." +
                            std::string(attenuationChannel) +
                            ";\n  gl_FragColor = vec4(_Color.rgb * _LightColor0.rgb * (atten + 0.125), 0.0);\n}\n#endif\n";
    return "Shader \"Test/AttenuatedQuad\" {\n Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
           " SubShader {\n  Pass { Tags { \"LightMode\" = \"ForwardBase\" } Cull Off\n  " +
           ProgramPair(base) +
           "  }\n  Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Blend One One ZWrite Off Cull Off\n  " +
           ProgramPair(add) + "  }\n }\n}\n";
}

class ForwardLightsGLESTest : public ForwardRenderLoopGLESTest
{
protected:
    // A white quad filling the view at z = 0 and a red point light of range 1.5 on it, left of centre.
    void BuildScene()
    {
        // The fixture's device came after the texture classes' start-up.
        InitializeBuiltinTextures();
        Texture2D* attenuation = GetAttenuationTexture();
        ASSERT_NE(attenuation, nullptr);
        const char* channel = attenuation->GetTextureFormat() == kTexFormatAlpha8 ? "a" : "r";
        Shader* shader = CompileShader(AttenuatedQuadShader(channel));
        ASSERT_NE(shader, nullptr);
        Material& white = NewMaterial(shader, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        Kolvi::GameObject& quad = NewRenderer(NewSquare(), white, Vector3f::zero);
        quad.QueryTransform()->SetLocalScale(Vector3f(8.0f, 8.0f, 1.0f));
        m_LightPosition = Vector3f(-1.0f, 0.0f, 0.0f);
        NewLight(kLightPoint, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), m_LightPosition, 1.5f);
    }
    // The pixel of a world point on the target.
    Pixel PixelOf(const Vector3f& world)
    {
        const Vector3f viewport = m_Camera->WorldToViewportPoint(world);
        return At(int32_t(viewport.x * float(kTarget)), int32_t(viewport.y * float(kTarget)));
    }
    int32_t RenderCountingDraws()
    {
        const int32_t before = Device().GetFrameStats().apiDrawCalls;
        m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
        return Device().GetFrameStats().apiDrawCalls - before;
    }

    Vector3f m_LightPosition;
};

TEST_F(ForwardLightsGLESTest, OnePixelLightAddsOneAttenuatedPassInsideItsScissor)
{
    BuildScene();
    if (HasFatalFailure())
        return;
    UseQuality(1);
    EXPECT_EQ(RenderCountingDraws(), 2) << "the base pass and one additive pass";
    // At the light: base grey, then the full colour plus an eighth in red.
    ExpectPixelNear(PixelOf(m_LightPosition), Pixel{255, 64, 64, 255});
    // Half the range away: the ramp at 0.25, 1 / 7.25 of the light.
    const Pixel half = PixelOf(m_LightPosition + Vector3f(0.75f, 0.0f, 0.0f));
    EXPECT_NEAR(half[0], 64.0 + 255.0 * (1.0 / 7.25 + 0.125), 4.0);
    EXPECT_NEAR(half[1], 64.0, 2.0);
    // Beyond the reach but inside the rectangle around it: only the eighth the pass adds.
    const Pixel corner = PixelOf(m_LightPosition + Vector3f(1.2f, 1.2f, 0.0f));
    EXPECT_NEAR(corner[0], 64.0 + 255.0 * 0.125, 3.0);
    // Far outside the scissor: the base pass alone.
    ExpectPixelNear(PixelOf(Vector3f(2.0f, -2.0f, 0.0f)), Pixel{64, 64, 64, 255});
    EXPECT_FALSE(GetGlobalPassApplyContext()->keywords.IsEnabled(ShaderKeywords::Create("VERTEXLIGHT_ON")));
}

TEST_F(ForwardLightsGLESTest, WithoutPixelLightsThePointLightIsAVertexLightAndTheAdditivePassGoes)
{
    BuildScene();
    if (HasFatalFailure())
        return;
    UseQuality(0);
    EXPECT_EQ(RenderCountingDraws(), 1) << "the base pass only";
    EXPECT_TRUE(GetGlobalPassApplyContext()->keywords.IsEnabled(ShaderKeywords::Create("VERTEXLIGHT_ON")));
    // 25 / range^2 in the four-light attenuation: full red at the light, 1 / (1 + 25 / 4) half the range away.
    ExpectPixelNear(PixelOf(m_LightPosition), Pixel{255, 64, 64, 255});
    const Pixel half = PixelOf(m_LightPosition + Vector3f(0.75f, 0.0f, 0.0f));
    EXPECT_NEAR(half[0], 64.0 + 255.0 / 7.25, 4.0);
    // No scissor: the vertex light's faint tail reaches the far corner too, with no eighth added.
    const Pixel far = PixelOf(Vector3f(2.0f, -2.0f, 0.0f));
    EXPECT_NEAR(far[0], 64.0, 3.0);
    EXPECT_NEAR(far[1], 64.0, 2.0);
}
} // namespace
