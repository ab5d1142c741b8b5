/*
 * Checks the device state against a real GL context, counting the GL calls that get through and
 * reading the bindings back. The tests cover the dirty bits, skipped program and texture binds,
 * the built-in samplers and the reset. Each builds its own DeviceStateGLES on the fixture's
 * wrapper, and those that need compute or vertex array objects first call InitAt for ES 3.1.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GLES/DeviceStateGLES.h"
#include "Runtime/GfxDevice/GLES/GLCallCounterGLES.h"
#include "Runtime/GfxDevice/GLES/GLDefinesGLES.h"
#include "Runtime/GfxDevice/GLES/GLWrapperTestFixture.h"

namespace
{
using DeviceStateTest = glestest::WrapperTest;

TEST_F(DeviceStateTest, AChangedElementArrayBindingMarksEveryMatrixDirty)
{
    // Constructing the state registers it with the wrapper, which is how a buffer bind made
    // through the wrapper can set its dirty bits. The bits start out all set, so they are cleared
    // before anything is tested.
    DeviceStateGLES state(Api());
    state.ClearDirty(kDirtyAllMatrices);
    uint32_t buffer = Api().CreateBuffer(kBufferTargetArray, 16, nullptr, GL_STATIC_DRAW);

    Api().BindElementArrayBuffer(buffer);
    EXPECT_EQ(state.GetDirtyBits(), uint32_t(kDirtyAllMatrices));
    // A cache hit changes nothing the vertex array object holds.
    state.ClearDirty(kDirtyAllMatrices);
    Api().BindElementArrayBuffer(buffer);
    EXPECT_EQ(state.GetDirtyBits(), 0u);
    // Deleting the bound buffer unbinds it from the vertex array object.
    Api().DeleteBuffer(buffer);
    EXPECT_EQ(state.GetDirtyBits(), uint32_t(kDirtyAllMatrices));
}

TEST_F(DeviceStateTest, BindingAProgramCallsGLOnlyForAnotherProgramButAlwaysMarksTheMatrices)
{
    DeviceStateGLES state(Api());
    GLCallCounterGLES counter(Api());
    const uint32_t program = Api().gl.glCreateProgram();
    // Calls made while setting up must not count.
    counter.Reset();
    state.ClearDirty(kDirtyAllMatrices);
    state.BindProgram(program, false, 0);
    EXPECT_EQ(counter.Count(kGLFunction_glUseProgram), 1u);
    EXPECT_EQ(state.GetDirtyBits(), uint32_t(kDirtyAllMatrices));

    state.ClearDirty(kDirtyAllMatrices);
    state.BindProgram(program, false, 0);
    // The count stays at 1 because the program is already current, yet the matrices are marked
    // again.
    EXPECT_EQ(counter.Count(kGLFunction_glUseProgram), 1u);
    EXPECT_EQ(state.GetDirtyBits(), uint32_t(kDirtyAllMatrices));
    // A program that draws patches sets their size (this driver tessellates at ES 3.0 too).
    ASSERT_TRUE(m_Caps.gles.hasTessellation);
    state.BindProgram(program, true, 3);
    // The second call with the same vertex count is dropped before GL, so one glPatchParameteri is
    // expected for the two.
    state.BindProgram(program, true, 3);
    EXPECT_EQ(counter.Count(kGLFunction_glPatchParameteri), 1u);
    EXPECT_EQ(Api().GetInteger(GL_PATCH_VERTICES), 3);
    // GL keeps a deleted program alive while it is current, so it is unbound first.
    state.BindProgram(0, false, 0);
    Api().gl.glDeleteProgram(program);
}

// Unit 3 is bound, bound again with the same texture, then unit 1 gets another one. Of the three
// requests two reach GL, each with a change of active unit, and the units in use stay at 4 because
// unit 1 lies below the mark.
TEST_F(DeviceStateTest, TextureBindsSkipWhatTheUnitHoldsAndTheResetForgetsIt)
{
    DeviceStateGLES state(Api());
    const uint32_t textures[2] = {Api().GenTexture(), Api().GenTexture()};
    GLCallCounterGLES counter(Api());

    state.BindTexture(textures[0], kTexDim2D, 3, kSamplerTextureOwn);
    EXPECT_EQ(state.GetUnitsInUse(), 4);
    EXPECT_EQ(state.GetActiveTextureUnit(), 3);
    EXPECT_EQ(state.GetTextureUnit(3), (DeviceStateGLES::TextureUnit{int32_t(textures[0]), kSamplerTextureOwn, kTexDim2D}));
    state.BindTexture(textures[0], kTexDim2D, 3, kSamplerTextureOwn);
    state.BindTexture(textures[1], kTexDim2D, 1, kSamplerTextureOwn);
    EXPECT_EQ(state.GetUnitsInUse(), 4);
    EXPECT_EQ(counter.Count(kGLFunction_glBindTexture), 2u);
    EXPECT_EQ(counter.Count(kGLFunction_glActiveTexture), 2u);
    // Without sampler objects replacing texture parameters (no compute) the kind is ignored.
    state.BindTexture(textures[1], kTexDim2D, 1, kSamplerLinearClamp);
    EXPECT_EQ(counter.Count(kGLFunction_glBindSampler), 0u);
    EXPECT_EQ(state.GetTextureUnit(1).samplerKind, kSamplerTextureOwn);

    state.Reset(ContextData());
    // Units that were bound and units that were not must look alike after the reset, up to the
    // last one, 31.
    for (int32_t unit : {0, 1, 3, 31})
        EXPECT_EQ(state.GetTextureUnit(unit), (DeviceStateGLES::TextureUnit{-1, kSamplerTextureOwn, 0})) << unit;
    EXPECT_EQ(state.GetUnitsInUse(), 0);
    EXPECT_EQ(state.GetActiveTextureUnit(), -1);
    EXPECT_EQ(Api().GetBoundTexture(3), 0u);
    counter.Reset();
    // The same texture on the same unit as before the reset: a record that survived would swallow
    // this bind and the count would be 0.
    state.BindTexture(textures[0], kTexDim2D, 3, kSamplerTextureOwn);
    EXPECT_EQ(counter.Count(kGLFunction_glBindTexture), 1u);
    EXPECT_EQ(Api().GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0 + 3);
    for (uint32_t texture : textures)
    {
        // DeleteTexture is given a variable of its own because the array is const.
        uint32_t name = texture;
        Api().DeleteTexture(name);
    }
}

// One texture stays on unit 2 while the sampler kind changes four times, so it is the sampler
// alone that differs from step to step.
TEST_F(DeviceStateTest, BuiltinSamplersAreMadeOnFirstUseWhereComputeExists)
{
    InitAt(kGLApiES31);
    ASSERT_TRUE(m_Caps.hasComputeShaders);
    DeviceStateGLES state(Api());
    uint32_t texture = Api().GenTexture();
    // A sampler kind with the GL filter and wrap mode its sampler object must report.
    struct Case
    {
        int32_t kind;
        GLint filter;
        GLint wrap;
    };
    for (const Case& c : {Case{kSamplerPointClamp, GL_NEAREST, GL_CLAMP_TO_EDGE},
                          Case{kSamplerLinearClamp, GL_LINEAR, GL_CLAMP_TO_EDGE},
                          Case{kSamplerPointRepeat, GL_NEAREST, GL_REPEAT},
                          Case{kSamplerLinearRepeat, GL_LINEAR, GL_REPEAT}})
    {
        SCOPED_TRACE(c.kind);
        state.BindTexture(texture, kTexDim2D, 2, c.kind);
        const uint32_t sampler = state.GetBuiltinSampler(c.kind);
        ASSERT_NE(sampler, 0u);
        // GL_SAMPLER_BINDING reports the active unit, which BindTexture has just made unit 2.
        EXPECT_EQ(Api().GetInteger(GL_SAMPLER_BINDING), GLint(sampler));
        GLint filter = 0, wrap = 0;
        glGetSamplerParameteriv(sampler, GL_TEXTURE_MAG_FILTER, &filter);
        glGetSamplerParameteriv(sampler, GL_TEXTURE_WRAP_S, &wrap);
        EXPECT_EQ(filter, c.filter);
        EXPECT_EQ(wrap, c.wrap);
    }
    // Another unit of the same kind shares the sampler; kind 4 samples with the texture's own.
    const uint32_t linearClamp = state.GetBuiltinSampler(kSamplerLinearClamp);
    state.BindTexture(texture, kTexDim2D, 5, kSamplerLinearClamp);
    EXPECT_EQ(Api().GetInteger(GL_SAMPLER_BINDING), GLint(linearClamp));
    // Kind 4 has no built-in sampler, so sampler 0 is bound and the unit goes back to the
    // texture's parameters.
    state.BindTexture(texture, kTexDim2D, 5, kSamplerTextureOwn);
    EXPECT_EQ(Api().GetInteger(GL_SAMPLER_BINDING), 0);
    Api().DeleteTexture(texture);
}

TEST_F(DeviceStateTest, TheResetBindsTheContextsDefaultFramebufferAndVertexArray)
{
    // Vertex array objects are bound from ES 3.1 on.
    InitAt(kGLApiES31);
    ASSERT_TRUE(m_Caps.gles.hasES31OrCore);
    glestest::ShellFramebuffer backBuffer(8, 8);
    ContextData().GetFramebufferManager().SetBackBufferFramebuffer(backBuffer.framebuffer);
    DeviceStateGLES state(Api());
    const uint32_t vertexArray = ContextData().GetVertexArray();
    ASSERT_NE(vertexArray, 0u);
    // These calls go straight to GL and leave the wrapper's cache out of date. The reset must
    // therefore bind again without trusting the cache.
    Api().gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Api().gl.glBindVertexArray(0);

    state.Reset(ContextData());
    EXPECT_EQ(Api().GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), GLint(backBuffer.framebuffer));
    // GL_FRAMEBUFFER set both bindings to 0 above; the reset touches the draw binding and leaves
    // the read one.
    EXPECT_EQ(Api().GetInteger(GL_READ_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(Api().GetFramebufferBinding(kFramebufferBindingDraw), backBuffer.framebuffer);
    EXPECT_EQ(Api().GetInteger(GL_VERTEX_ARRAY_BINDING), GLint(vertexArray));

    // A vertex array object GL no longer knows is made anew and bound by the next reset.
    GLuint lost = vertexArray;
    Api().gl.glDeleteVertexArrays(1, &lost);
    state.Reset(ContextData());
    const uint32_t renewed = ContextData().GetVertexArray();
    EXPECT_TRUE(Api().IsVertexArray(renewed));
    EXPECT_EQ(Api().GetInteger(GL_VERTEX_ARRAY_BINDING), GLint(renewed));
}
}  // namespace
