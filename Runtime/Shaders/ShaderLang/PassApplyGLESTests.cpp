// A pass built in code applied onto the OpenGL ES device on the software driver: its GLSL
// program, its property values and its render state reach GL, read back from the target.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GLES/GLCallCounterGLES.h"
#include "Runtime/Shaders/ShaderLang/GLESSquareDrawing.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"

namespace ShaderLang
{
namespace
{
using glestest::ExpectPixelNear;
using glestest::Pixel;
using glestest::ReadPixel;

// The GLSL type the device builds from one text holding both stages.
constexpr int32_t kCombinedGlslType = 5;

class PassApplyGLESTest : public glestest::PlatformContextSuite<>
{
protected:

    void SetUp() override
    {
        InitializeFastPropertyNames();
        InitializeShaderLang();
        ASSERT_TRUE(m_Drawing.Start(*s_Context));
    }
    void TearDown() override
    {
        m_Shader.reset();
        m_Drawing.Stop();
        GLESSquareDrawing::DestroyDevice();
        CleanupShaderLang();
        CleanupFastPropertyNames();
    }
    GfxDeviceGLES& Device() { return m_Drawing.Device(); }

    // A shader of one pass: the program's text on the vertex stage, the combined half on the
    // fragment stage, alpha blending on colour and alpha, depth always passing.
    PassState& MakeBlendingPass(const char* programText)
    {
        m_Shader = std::make_unique<RuntimeShader>();
        auto subShader = std::make_unique<SubShader>();
        Pass* pass = new Pass(Pass::kNormal);
        PassState& state = pass->GetState();
        for (auto [stage, code] : {std::pair{kStageVertex, programText}, std::pair{kStageFragment, ""}})
        {
            Program* program = KV_NEW(Program, kMemShader, 1, stage);
            program->AddSubProgram(std::make_unique<SubProgram>(kCombinedGlslType, code, nullptr));
            state.SetProgram(stage, program);
            program->Release(kMemShader);
        }
        state.srcColor = state.srcAlpha = {float(kBlendSrcAlpha), -1};
        state.dstColor = state.dstAlpha = {float(kBlendOneMinusSrcAlpha), -1};
        state.colorWriteMask = {15.0f, -1};
        state.depthComparison = {float(kFuncAlways), -1};
        subShader->AddPass(pass);
        m_Shader->AddSubShader(std::move(subShader));
        m_Shader->PostLoad();
        return state;
    }

    // Clears to opaque blue, applies the pass and draws the square with its vertex channels.
    void ClearApplyAndDraw(PassState& state, const ShaderPropertySheet* material)
    {
        m_Drawing.Clear(1.0f);
        const ChannelAssignments* channels = state.Apply(Device(), 0, material, m_Context, m_Shader.get());
        ASSERT_NE(channels, nullptr);
        m_Drawing.Draw(*channels);
    }

    GLESSquareDrawing m_Drawing;
    std::unique_ptr<RuntimeShader> m_Shader;
    PassApplyContext m_Context;
};

TEST_F(PassApplyGLESTest, TheColourFromEitherSheetBlendsHalfRedOverBlue)
{
    PassState& state = MakeBlendingPass(glestest::kMvpColourShader);
    const int32_t color = PropertyNameToId("_Color");
    const Vector4Values halfRed{1.0f, 0.0f, 0.0f, 0.5f};
    ShaderPropertySheet material(kMemShader);
    material.SetVector(color, halfRed);
    state.CreateStateObjects(Device(), 0, &material, &m_Context.globalSheet);

    struct Case
    {
        const char* name;
        const ShaderPropertySheet* material;
        bool inGlobalSheet;
    };
    const Case cases[] = {{"material sheet", &material, false}, {"global sheet", nullptr, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Context.globalSheet.Clear(false);
        if (c.inGlobalSheet)
            m_Context.globalSheet.SetVector(color, halfRed);
        ClearApplyAndDraw(state, c.material);
        // Colour: half red plus half the blue; alpha: 0.5 * 0.5 + 0.5 * 1.
        ExpectPixelNear(GLESSquareDrawing::Centre(),
                        Pixel{128, 0, 127, 191}, 2);
    }
}

TEST_F(PassApplyGLESTest, ASecondApplyWithTheSameKeyReusesItsStateObjects)
{
    PassState& state = MakeBlendingPass(glestest::kMvpColourShader);
    ShaderPropertySheet material(kMemShader);
    material.SetVector(PropertyNameToId("_Color"), {1.0f, 0.0f, 0.0f, 0.5f});
    state.CreateStateObjects(Device(), 0, &material, &m_Context.globalSheet);
    ClearApplyAndDraw(state, &material);
    const DeviceBlendState* blend = Device().GetCurrentBlendState();
    const DeviceDepthState* depth = Device().GetCurrentDepthState();

    GLCallCounterGLES counter(Device().GetGLWrapper());
    state.CreateStateObjects(Device(), 0, &material, &m_Context.globalSheet);
    ClearApplyAndDraw(state, &material);
    EXPECT_EQ(state.GetStateObjects().size(), 1u);
    EXPECT_EQ(Device().GetCurrentBlendState(), blend);
    EXPECT_EQ(Device().GetCurrentDepthState(), depth);
    // The blending in GL is already the pass's: nothing of it is sent again.
    EXPECT_EQ(counter.Count(kGLFunction_glBlendFuncSeparate), 0u);
    EXPECT_EQ(counter.Count(kGLFunction_glBlendEquationSeparate), 0u);
    EXPECT_EQ(counter.Count(kGLFunction_glDrawArrays), 1u);
    ExpectPixelNear(ReadPixel(2, 2), Pixel{128, 0, 127, 191}, 2);
}
} // namespace
} // namespace ShaderLang
