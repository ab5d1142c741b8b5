/*
 * Checks that the wrapper's state cache lets a GL call through only when something changes, and
 * that draws and clears choose the right entry point. A GLCallCounterGLES is created after the
 * setup, or reset, so that its counts cover just the calls under test. Where a count is not
 * enough, the tests ask GL itself and compare its state with the cache. Starting values such as
 * back-face culling and program 0 come from the wrapper's reset, so the expected counts depend on
 * it.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GLES/GLCallCounterGLES.h"
#include "Runtime/GfxDevice/GLES/GLDefinesGLES.h"
#include "Runtime/GfxDevice/GLES/GLWrapperTestFixture.h"

namespace
{
using StateCacheTest = glestest::WrapperTest;

// The state setters one draw makes: program, textures, attributes, capabilities, stencil, cull.
void SetDrawState(GLWrapperGLES& api, uint32_t program, uint32_t texture, uint32_t buffer,
                  const StencilStateGLES& stencil)
{
    api.UseProgram(program);
    api.BindTextureOnUnit(0, texture, kTexDim2D);
    // The two attributes share a 16-byte stride: three floats fill bytes 0 to 11 and the second
    // attribute starts at byte 12.
    api.SetVertexAttrib(0, buffer, kVertexAttribFloat, 3, 0, 16, 0);
    api.SetVertexAttrib(1, buffer, kVertexAttribNormalized, 4, 2, 16, 12);
    api.Enable(kCapBlend);
    api.Disable(kCapDepthTest);
    api.SetStencilState(&stencil, 1);
    api.SetCullMode(kCullFront);
    api.BindFramebuffer(kFramebufferBindingDraw, 0);
}

TEST_F(StateCacheTest, AnUnchangedDrawStateIssuesNoGLCall)
{
    uint32_t texture = Api().GenTexture();
    GLuint buffer = 0;
    Api().gl.glGenBuffers(1, &buffer);
    const StencilStateGLES stencil = GLEnumTablesGLES::TranslateStencil(StencilDescGLES{});
    // The first pass fills the cache and may issue calls; only the identical second pass is
    // counted.
    SetDrawState(Api(), 0, texture, buffer, stencil);

    GLCallCounterGLES counter(Api());
    SetDrawState(Api(), 0, texture, buffer, stencil);
    EXPECT_EQ(counter.Total(), 0u);

    // A changed value reaches GL once.
    Api().SetCullMode(kCullBack);
    EXPECT_EQ(counter.Count(kGLFunction_glCullFace), 1u);
    Api().SetCullMode(kCullBack);
    EXPECT_EQ(counter.Count(kGLFunction_glCullFace), 1u);
    Api().DeleteTexture(texture);
    Api().gl.glDeleteBuffers(1, &buffer);
}

TEST_F(StateCacheTest, RedundantSetsAreDropped)
{
    const uint32_t texture = Api().GenTexture();
    GLCallCounterGLES counter(Api());

    // The same name twice is one bind, even under another dimension.
    Api().BindTexture(texture, kTexDim2D);
    Api().BindTexture(texture, kTexDimCube);
    EXPECT_EQ(counter.Count(kGLFunction_glBindTexture), 1u);

    // The reset leaves back-face culling: the same mode is no call; an unknown mode makes no
    // call and is then a hit.
    counter.Reset();
    Api().SetCullMode(kCullBack);
    Api().SetCullMode(5);
    Api().SetCullMode(5);
    EXPECT_EQ(counter.Total(), 0u);
    EXPECT_EQ(Api().GetCullMode(), 5);

    Api().UseProgram(0);
    EXPECT_EQ(counter.Count(kGLFunction_glUseProgram), 0u);
    // DeleteTexture overwrites the name it is given, so it gets a copy of the const one.
    uint32_t texture2 = texture;
    Api().DeleteTexture(texture2);
    EXPECT_EQ(texture2, kGLNoName);
}

TEST_F(StateCacheTest, DeletingABufferResetsOnlyTheBindingsThatHoldIt)
{
    GLuint buffer = 0;
    Api().gl.glGenBuffers(1, &buffer);
    // This goes straight to the GL entry point, so the cache does not record it. It makes the
    // generated name a real buffer that can be given storage.
    Api().gl.glBindBuffer(GL_UNIFORM_BUFFER, buffer);
    Api().gl.glBufferData(GL_UNIFORM_BUFFER, 64, nullptr, GL_DYNAMIC_DRAW);
    Api().BindUniformBuffer(3, buffer);
    GLint bound = 0;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 3, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), buffer);

    GLCallCounterGLES counter(Api());
    uint32_t name = buffer;
    Api().DeleteBuffer(name);
    EXPECT_EQ(name, kGLNoName);
    // Index 3 only, through glBindBufferBase; no generic binding held it.
    EXPECT_EQ(counter.Count(kGLFunction_glBindBufferBase), 1u);
    EXPECT_EQ(counter.Count(kGLFunction_glBindBuffer), 0u);
    EXPECT_EQ(counter.Count(kGLFunction_glDeleteBuffers), 1u);
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 3, &bound);
    // The indexed binding is read from GL too, since a cleared cache entry alone would not prove
    // that GL let go of the buffer.
    EXPECT_EQ(bound, 0);
}

TEST_F(StateCacheTest, BuffersBindToTheCopyTargetAndResetLeavesUnitZeroActive)
{
    // Without the per-kind driver quirk every buffer bind goes to the copy-write target.
    GLCallCounterGLES counter(Api());
    const uint32_t buffer = Api().CreateBuffer(kBufferTargetArray, 16, nullptr, GL_STATIC_DRAW);
    EXPECT_EQ(Api().GetBoundBuffer(kBufferTargetCopyWrite), buffer);
    EXPECT_EQ(Api().GetBoundBuffer(kBufferTargetArray), 0u);
    Api().BindBuffer(buffer, kBufferTargetElementArray);
    // One bind serves both calls: CreateBuffer already put the buffer on the copy-write target,
    // and the element array bind is redirected to the same place, where it is a hit.
    EXPECT_EQ(counter.Count(kGLFunction_glBindBuffer), 1u);

    // Unit 5 and a bound texture give the reset something to undo.
    Api().ActiveTexture(5);
    Api().BindTexture(7, kTexDim2D);
    Api().ResetState(ContextData());
    EXPECT_EQ(Api().GetActiveTextureUnit(), 0);
    EXPECT_EQ(Api().GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    for (int32_t unit = 0; unit < m_Caps.maxTextureImageUnits; ++unit)
        EXPECT_EQ(Api().GetBoundTexture(unit), 0u) << unit;
    EXPECT_TRUE(Api().IsCaching());
    uint32_t name = buffer;
    Api().DeleteBuffer(name);
}

TEST_F(StateCacheTest, DrawsAndClearsPickTheirGLCall)
{
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    uint32_t elements = Api().CreateBuffer(kBufferTargetElementArray, sizeof(indices), indices, GL_STATIC_DRAW);
    // Drawing needs the indices on the real element array target, so this does not go through the
    // redirected BindBuffer.
    Api().BindElementArrayBuffer(elements);
    struct Case
    {
        bool baseVertexSupport;
        int32_t baseVertex;
        int32_t instances;
        // Base vertex 5 with support picks a BaseVertex call, instanced for 3 instances. Without
        // support the same 5 falls back to glDrawElements, and a base vertex of 0 takes the plain
        // instanced call even with support.
        GLFunctionIndexGLES expected;
    };
    // A base vertex the device cannot draw is dropped.
    for (const Case& c : {Case{true, 5, 1, kGLFunction_glDrawElementsBaseVertex},
                          Case{true, 5, 3, kGLFunction_glDrawElementsInstancedBaseVertex},
                          Case{false, 5, 1, kGLFunction_glDrawElements}, Case{true, 0, 3, kGLFunction_glDrawElementsInstanced}})
    {
        // The flag is read at each draw, so changing it between turns is enough.
        m_Caps.gles.hasDrawBaseVertex = c.baseVertexSupport;
        GLCallCounterGLES counter(Api());
        Api().DrawElements(0, 0, 6, c.baseVertex, c.instances);
        EXPECT_EQ(counter.Count(c.expected), 1u) << GetGLFunctionName(c.expected);
        // The total shows that the draw issued nothing besides the expected call.
        EXPECT_EQ(counter.Total(), 1u) << GetGLFunctionName(c.expected);
    }

    GLCallCounterGLES counter(Api());
    Api().Clear(0, {0.0f, 0.0f, 0.0f, 0.0f}, 0, 1.0f);
    // An empty mask returns before any clear value is set.
    EXPECT_EQ(counter.Total(), 0u);
    Api().Clear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, {0.0f, 0.0f, 0.0f, 0.0f}, 3, 0.5f);
    EXPECT_EQ(counter.Count(kGLFunction_glClearDepthf), 1u);
    EXPECT_EQ(counter.Count(kGLFunction_glClearStencil), 1u);
    // Only the values of buffers in the mask are sent; the colour passed in is ignored here.
    EXPECT_EQ(counter.Count(kGLFunction_glClearColor), 0u);
    EXPECT_EQ(counter.Count(kGLFunction_glClear), 1u);

    // OpenGL ES has no polygon mode: nothing is called.
    counter.Reset();
    Api().SetPolygonMode(true);
    EXPECT_EQ(counter.Total(), 0u);
    Api().DeleteBuffer(elements);
}
}  // namespace
