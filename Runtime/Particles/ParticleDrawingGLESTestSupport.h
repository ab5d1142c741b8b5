#pragma once
// Tests only: particles drawn by a camera on the OpenGL ES device (Mesa's software rasteriser):
// a shader of vertex colour times its main texture (one white texel unless a test sets another),
// a 64 x 64 target, an orthographic camera two units tall looking along +z at the origin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoops/ForwardRenderLoopGLESTestSupport.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/GoldenImage/GoldenImage.h"

namespace particledrawtest
{
constexpr glestest::Pixel kRed = {255, 0, 0, 255};
constexpr glestest::Pixel kBlue = {0, 0, 255, 255};
// The forward fixture's camera clears to (0.25, 0.5, 0.75).
constexpr glestest::Pixel kBackground = {64, 128, 191, 255};

inline const std::string kVertexColourShader =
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

inline void RegisterParticleDrawingClasses(ClassRegistry& registry)
{
    forwardtest::RegisterForwardTestClasses(registry);
    RegisterParticleClasses(registry);
}

class ParticleDrawingGLESTest : public forwardtest::ForwardRenderLoopGLESTest
{
protected:
    ParticleDrawingGLESTest() : ForwardRenderLoopGLESTest(&RegisterParticleDrawingClasses) {}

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

    // The vertex-colour shader over the white texel.
    Material& NewVertexColourMaterial()
    {
        Material& material = NewMaterial(m_Shader, ColorRGBAf(1, 1, 1, 1));
        material.SetTexture(PropertyNameToId("_MainTex"), m_White);
        return material;
    }
    void Draw() { m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags); }
    // The whole target, rows top first.
    std::vector<uint8_t> ReadTarget()
    {
        RenderTexture::SetActive(m_Target);
        std::vector<uint8_t> rgba(size_t(TargetSize()) * TargetSize() * 4);
        EXPECT_TRUE(Device().CaptureScreenshot(0, 0, TargetSize(), TargetSize(), rgba.data()));
        return FlipRows(rgba.data(), TargetSize(), TargetSize());
    }

    // Red inside a square of size 1 at the view's centre, the background outside: 32 of the 64
    // pixels of a view two units tall, from 16 to 47, with a pixel of slack.
    void ExpectRedSquareOfSizeOneInTheMiddle()
    {
        for (int32_t y : {17, 32, 46})
            for (int32_t x : {17, 32, 46})
                glestest::ExpectPixelNear(At(x, y), kRed, 2);
        for (int32_t y : {14, 32, 49})
            for (int32_t x : {14, 49})
            {
                glestest::ExpectPixelNear(At(x, y), kBackground, 2);
                glestest::ExpectPixelNear(At(y, x), kBackground, 2);
            }
    }

    Shader* m_Shader = nullptr;
    Texture2D* m_White = nullptr;
};
} // namespace particledrawtest
