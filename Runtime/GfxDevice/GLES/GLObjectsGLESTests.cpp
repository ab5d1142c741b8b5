/*
 * Checks shader, texture, framebuffer and label handling of the GL wrapper, and the framebuffer
 * manager built on it, against a live GL context. A test acts through Api() or a
 * FramebufferManagerGLES, then judges the result by pixels read back, GL queries, captured log
 * lines or counted calls. ColorTexture and MakeDepthSurface supply the surfaces; neither frees its
 * GL object, so the tests delete them by hand. Managers live in an inner scope so that they are
 * gone before the textures declared outside it are deleted. The render target tests also rely on
 * the manager's two steps: ActivateSet records a set, and a later ApplyPending or Clear makes it
 * current.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GLES/FramebufferManagerGLES.h"
#include "Runtime/GfxDevice/GLES/GLCallCounterGLES.h"
#include "Runtime/GfxDevice/GLES/GLDefinesGLES.h"
#include "Runtime/GfxDevice/GLES/GLWrapperTestFixture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"

namespace
{
using glestest::Pixel;
using glestest::ReadPixel;
using ObjectsTest = glestest::WrapperTest;

// Matches the text anywhere in a line, so callers can look for a fragment without knowing what the
// log puts around it. An empty log gives false.
bool HasConsoleLine(const LogCapture& log, const std::string& text)
{
    for (const CapturedConsoleLine& line : log.GetConsoleLines())
        if (line.text.find(text) != std::string::npos)
            return true;
    return false;
}

bool HasMessageStarting(const LogCapture& log, const std::string& start)
{
    // rfind with position 0 can match only at the very start, which makes this a prefix test that
    // does not scan the rest of the message.
    for (const CapturedLogMessage& message : log.GetMessages())
        if (message.message.rfind(start, 0) == 0)
            return true;
    return false;
}

// A texture-backed colour surface of a 16x16 RGBA8 immutable texture registered in the map.
struct ColorTexture
{
    // Nothing here releases the texture: the test that creates the struct passes this name to
    // DeleteTexture.
    uint32_t name;
    RenderSurfaceGLES surface;

    ColorTexture(GLWrapperGLES& api, NativeTextureMap& textures)
    {
        name = api.CreateTexture(kTexDim2D, kGLFormatRGBA8, 1, 16, 16, 1);
        surface.textureID = CreateTextureID();
        surface.width = 16;
        surface.height = 16;
        surface.format = GL_RGBA8;
        // The surface carries a texture ID and not the GL name; this entry is what links the two,
        // so it has to exist before a framebuffer is requested for the surface.
        textures.Set(surface.textureID, {name, GL_TEXTURE_2D});
    }
};

TEST_F(ObjectsTest, ABadShaderReportsItsSourceAndStage)
{
    const char* source = "#version 300 es\nvoid main() { gl_Position = undefinedThing; }\n";
    uint32_t shader = Api().CompileShader(0, source);
    // The check takes the name by reference: on failure it deletes the shader and leaves kGLNoName
    // behind, so a failed shader needs no DeleteShader.
    EXPECT_FALSE(Api().CheckShaderCompile(shader));
    EXPECT_EQ(shader, kGLNoName);
    EXPECT_TRUE(HasConsoleLine(m_Log, "-------- Shader compilation failed"));
    EXPECT_TRUE(HasConsoleLine(m_Log, "void main() { gl_Position = undefinedThing; }"));
    EXPECT_TRUE(HasConsoleLine(m_Log, "-------- failed compiling:"));
    EXPECT_TRUE(HasConsoleLine(m_Log, "vertex shader"));

    // Stage 4 is the fragment stage, as stage 0 above is the vertex stage. A shader that compiles
    // keeps its name through the check and must be deleted by the caller.
    uint32_t good = Api().CompileShader(4, "#version 300 es\nprecision mediump float;\nout vec4 c;\n"
                                           "void main() { c = vec4(1.0); }\n");
    EXPECT_TRUE(Api().CheckShaderCompile(good));
    Api().DeleteShader(good);
    EXPECT_EQ(good, kGLNoName);
}

TEST_F(ObjectsTest, ALinkFailureIsLoggedAndTheProgramDeleted)
{
    // The varying v is a vec3 here and a vec4 in the fragment shader. Each shader is valid alone,
    // so both compile checks pass and the mismatch shows up only at the link.
    uint32_t vertex = Api().CompileShader(0, "#version 300 es\nout vec3 v;\nvoid main() { v = vec3(0.0); "
                                             "gl_Position = vec4(0.0); }\n");
    uint32_t fragment = Api().CompileShader(4, "#version 300 es\nprecision mediump float;\nin vec4 v;\n"
                                               "out vec4 c;\nvoid main() { c = v; }\n");
    ASSERT_TRUE(Api().CheckShaderCompile(vertex));
    ASSERT_TRUE(Api().CheckShaderCompile(fragment));
    // The stages are passed in pipeline order; the three zeros leave the stages between vertex and
    // fragment empty.
    uint32_t program = Api().CreateProgram(vertex, 0, 0, 0, fragment);
    Api().LinkProgram(program);
    EXPECT_FALSE(Api().CheckProgramLink(program));
    EXPECT_EQ(program, kGLNoName);
    EXPECT_TRUE(HasMessageStarting(m_Log, "-------- GLSL link error: "));
    // A failed link removes the program only. The shaders stay the caller's to delete.
    Api().DeleteShader(vertex);
    Api().DeleteShader(fragment);
}

TEST_F(ObjectsTest, DeletingTheCurrentProgramClearsTheCache)
{
    uint32_t vertex = Api().CompileShader(0, "#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n");
    uint32_t fragment = Api().CompileShader(4, "#version 300 es\nprecision mediump float;\nout vec4 c;\n"
                                               "void main() { c = vec4(1.0); }\n");
    uint32_t program = Api().CreateProgram(vertex, 0, 0, 0, fragment);
    Api().LinkProgram(program);
    ASSERT_TRUE(Api().CheckProgramLink(program));
    Api().UseProgram(program);
    // GL keeps a deleted program alive while it is current. Reading 0 from both the cache and
    // GL_CURRENT_PROGRAM therefore shows that the wrapper also took it out of use.
    Api().DeleteProgram(program);
    EXPECT_EQ(Api().GetCurrentProgram(), 0u);
    EXPECT_EQ(Api().GetInteger(GL_CURRENT_PROGRAM), 0);
    Api().DeleteShader(vertex);
    Api().DeleteShader(fragment);
}

TEST_F(ObjectsTest, AnImmutableTextureThroughTheFramebufferCacheReadsBackItsClear)
{
    NativeTextureMap textures;
    ColorTexture color(Api(), textures);
    GLint immutable = GL_FALSE;
    // glGetTexParameteriv reads whatever texture is bound to the target, so the bind must come
    // first.
    Api().BindTexture(color.name, kTexDim2D);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
    EXPECT_EQ(immutable, GL_TRUE);
    {
        FramebufferManagerGLES framebuffers(Api(), textures);
        const uint32_t framebuffer = framebuffers.GetColorFramebuffer(&color.surface);
        // The second request for the same surface has to hit the cache and give the same name.
        EXPECT_EQ(framebuffers.GetColorFramebuffer(&color.surface), framebuffer);
        EXPECT_TRUE(Api().CheckFramebufferStatus(framebuffer, 1));
        // Both bindings are needed: the clear writes to the draw framebuffer, while pixels are
        // read from the read framebuffer.
        Api().BindFramebuffer(kFramebufferBindingDraw, framebuffer);
        Api().BindFramebuffer(kFramebufferBindingRead, framebuffer);
        Api().gl.glViewport(0, 0, 16, 16);
        Api().Clear(GL_COLOR_BUFFER_BIT, {0.0f, 1.0f, 0.0f, 1.0f}, 0, 1.0f);
        EXPECT_EQ(ReadPixel(0, 0), (Pixel{0, 255, 0, 255}));
        // Opposite corners, (0, 0) and (15, 15), show that the clear reached the full 16x16 area.
        EXPECT_EQ(ReadPixel(15, 15), (Pixel{0, 255, 0, 255}));

        // Uploading texels replaces the clear.
        const std::vector<uint8_t> texels(16 * 16 * 4, 0x40);
        // The texture is still attached to the bound read framebuffer, so the new texels are
        // visible to ReadPixel without another framebuffer request. The size is 16 * 16 texels of
        // 4 bytes, 1024 bytes.
        Api().UploadTextureImage(color.name, kTexDim2D, -1, kGLFormatRGBA8, 0, 16, 16, 1, 16 * 16 * 4,
                                 texels.data());
        EXPECT_EQ(ReadPixel(7, 9), (Pixel{0x40, 0x40, 0x40, 0x40}));
    }
    Api().DeleteTexture(color.name);
}

TEST_F(ObjectsTest, EachCombinationOfSurfacesGetsOneFramebuffer)
{
    NativeTextureMap textures;
    ColorTexture first(Api(), textures);
    ColorTexture second(Api(), textures);
    {
        FramebufferManagerGLES framebuffers(Api(), textures);
        // Of fills in a single colour, so the second slot and the count are set by hand; the two
        // must agree.
        RenderTargetSetGLES both = RenderTargetSetGLES::Of(&first.surface, nullptr);
        both.colors[1] = &second.surface;
        both.colorCount = 2;
        const uint32_t together = framebuffers.GetOrCreateFramebuffer(both);
        const uint32_t alone1 = framebuffers.GetColorFramebuffer(&first.surface);
        const uint32_t alone2 = framebuffers.GetColorFramebuffer(&second.surface);
        EXPECT_EQ(framebuffers.GetOrCreateFramebuffer(both), together);
        // Three distinct keys were asked for: both textures, the first alone and the second alone.
        // The repeated request for both adds no entry.
        EXPECT_EQ(framebuffers.GetFramebufferCount(), 3u);
        EXPECT_NE(together, alone1);
        EXPECT_NE(alone1, alone2);
        EXPECT_TRUE(Api().CheckFramebufferStatus(together, 1));

        // A colour without storage counts as none: its key is the depth-less, colour-less one.
        RenderSurfaceGLES placeholder;
        placeholder.flags = kRenderSurfaceNoStorage;
        EXPECT_EQ(FramebufferKeyGLES::Of(RenderTargetSetGLES::Of(&placeholder, nullptr)).colorCount, 0u);
        EXPECT_TRUE(FramebufferKeyGLES::Of(both).References(second.surface));
        // Zero names match nothing: a renderbuffer depth does not reference a texture colour.
        RenderSurfaceGLES depth;
        depth.colorSurface = 0;
        // 77 need not name a real renderbuffer, because only a key is computed from this surface
        // and no framebuffer is requested for it.
        depth.renderbuffer = 77;
        const FramebufferKeyGLES depthOnly = FramebufferKeyGLES::Of(RenderTargetSetGLES::Of(nullptr, &depth));
        EXPECT_TRUE(depthOnly.References(depth));
        EXPECT_FALSE(depthOnly.References(first.surface));
    }
    Api().DeleteTexture(first.name);
    Api().DeleteTexture(second.name);
}

TEST_F(ObjectsTest, AnIncompleteFramebufferIsReportedInDetail)
{
    // Nothing is attached to this framebuffer, which is what GL reports as a missing attachment.
    uint32_t framebuffer = Api().GenFramebuffer();
    // The last argument selects reporting: with 0 the result is returned silently, with 1 the same
    // failure is also logged.
    EXPECT_FALSE(Api().CheckFramebufferStatus(framebuffer, 0));
    EXPECT_TRUE(m_Log.GetMessages().empty());
    EXPECT_FALSE(Api().CheckFramebufferStatus(framebuffer, 1));
    EXPECT_TRUE(HasMessageStarting(
        m_Log, "OPENGL ERROR, framebuffer fail: INCOMPLETE_MISSING_ATTACHMENT\nDetailed description:\n"));
    // The check must not leave the examined framebuffer as the draw binding, or later draws would
    // go to it.
    EXPECT_EQ(Api().GetFramebufferBinding(kFramebufferBindingDraw), 0u);
    Api().DeleteFramebuffer(framebuffer, 0);
    EXPECT_EQ(framebuffer, kGLNoName);
}

TEST_F(ObjectsTest, LabelsRoundTripAndFramebuffersTakeACommonLabel)
{
    NativeTextureMap textures;
    ColorTexture color(Api(), textures);
    // The starting text is there to be overwritten: an unlabelled object must yield an empty
    // string, which differs from a buffer that was never written.
    char label[GLWrapperGLES::kObjectLabelLength] = "untouched";
    Api().GetObjectLabel(kLabelTexture, color.name, label);
    EXPECT_STREQ(label, "");
    Api().SetObjectLabel(kLabelTexture, color.name, "Scene colour");
    Api().GetObjectLabel(kLabelTexture, color.name, label);
    EXPECT_STREQ(label, "Scene colour");
    {
        FramebufferManagerGLES framebuffers(Api(), textures);
        // The label is set before this request, so the framebuffer can take over the name of its
        // only attachment.
        const uint32_t framebuffer = framebuffers.GetColorFramebuffer(&color.surface);
        Api().GetObjectLabel(kLabelFramebuffer, framebuffer, label);
        EXPECT_STREQ(label, "Scene colour");
    }

    // Without the label capability nothing is asked and the buffer stays as it was.
    m_Caps.gles.hasDebugLabel = false;
    char untouched[GLWrapperGLES::kObjectLabelLength] = "kept";
    Api().GetObjectLabel(kLabelTexture, color.name, untouched);
    EXPECT_STREQ(untouched, "kept");
    Api().DeleteTexture(color.name);
}

TEST_F(ObjectsTest, TextureStorageCountsLevelsDownToTheFormatsBlock)
{
    // One allocation at 1024x1024: the format row, the dimension, the mip count asked for and the
    // count that must come back.
    struct Case
    {
        int32_t row;
        int32_t dimension;
        int32_t mipCount;
        // The levels below the format's smallest size are subtracted from the request. For a 16x16
        // limit these are 8, 4, 2 and 1, so 11 becomes 7. A request for 3 would fall to -1 and is
        // held at 1, although 1024, 512 and 256 are all above the limit.
        int32_t expected;
    };
    // 2-bit PVRTC stops at 16x16 (7 of 11 levels), 4-bit at 8x8 in 2D and 16 otherwise, ETC at 4x4.
    // For formats the driver lacks only the count is checked (GL rejects their storage).
    for (const Case& c : {Case{39, kTexDim2D, 11, 7}, Case{41, kTexDim2D, 11, 8}, Case{41, kTexDimCube, 11, 7},
                          Case{51, kTexDim2D, 11, 9}, Case{3, kTexDim2D, 11, 11}, Case{3, kTexDim2D, 1, 1},
                          Case{39, kTexDim2D, 3, 1}})
    {
        SCOPED_TRACE(c.row);
        // Each case needs a fresh name, since immutable storage cannot be specified again on the
        // same texture.
        uint32_t name = Api().GenTexture();
        EXPECT_EQ(Api().AllocateTextureStorage(name, c.dimension, c.row, c.mipCount, 1024, 1024, 1), c.expected);
        Api().DeleteTexture(name);
    }
    // Immutable storage is not made twice; the count is still returned.
    uint32_t name = Api().CreateTexture(kTexDim2D, kGLFormatRGBA8, 5, 16, 16, 1);
    EXPECT_EQ(Api().AllocateTextureStorage(name, kTexDim2D, kGLFormatRGBA8, 5, 16, 16, 1), 5);
    Api().BindTexture(name, kTexDim2D);
    GLint maxLevel = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    // 16x16 has five levels (16, 8, 4, 2, 1), so the highest index is 5 - 1 = 4. GL's initial
    // value is 1000, so a 4 cannot come from an untouched parameter.
    EXPECT_EQ(maxLevel, 4);
    Api().DeleteTexture(name);
    // The formats rejected above leave errors behind. glGetError hands out one at a time, so the
    // loop runs until none is left for later code to trip over.
    while (glGetError() != GL_NO_ERROR)
    {
    }
}
}  // namespace

namespace
{
// The attachment lists glInvalidateFramebuffer is called with, while installed in a wrapper.
struct InvalidateRecorder
{
    // Shared by all recorders, because a GL entry point is a plain function pointer and carries no
    // object. Only one recorder should be installed at a time.
    static inline std::vector<std::vector<GLenum>> calls;
    static void GL_APIENTRY Record(GLenum target, GLsizei count, const GLenum* attachments)
    {
        EXPECT_EQ(target, GLenum(GL_FRAMEBUFFER));
        // The list is copied because the caller's array need not outlive the call. The call is not
        // passed on to GL, so surface contents stay as they were.
        calls.emplace_back(attachments, attachments + count);
    }
    // m_Saved takes the real entry point in the initialiser list, before the body overwrites it;
    // the destructor puts it back.
    explicit InvalidateRecorder(GLWrapperGLES& api) : m_Api(api), m_Saved(api.gl.glInvalidateFramebuffer)
    {
        calls.clear();
        api.gl.glInvalidateFramebuffer = &Record;
    }
    ~InvalidateRecorder() { m_Api.gl.glInvalidateFramebuffer = m_Saved; }
    GLWrapperGLES& m_Api;
    PFNGLINVALIDATEFRAMEBUFFERPROC m_Saved;
};

// A depth-and-stencil renderbuffer surface of 16x16.
RenderSurfaceGLES MakeDepthSurface(GLWrapperGLES& api)
{
    RenderSurfaceGLES depth;
    // Zero marks the surface as depth. ColorTexture leaves this field at its default.
    depth.colorSurface = 0;
    depth.width = 16;
    depth.height = 16;
    depth.format = GL_DEPTH24_STENCIL8;
    depth.renderbuffer = api.CreateRenderbuffer(1, kGLFormatDepth24, 16, 16);
    // Depth and stencil share one packed renderbuffer, so both fields hold the same name and the
    // caller deletes it once.
    depth.stencilRenderbuffer = depth.renderbuffer;
    return depth;
}

using RenderTargetTest = glestest::WrapperTest;

TEST_F(RenderTargetTest, AClearAppliesThePendingSetAndClearsOnlyWhatItHas)
{
    NativeTextureMap textures;
    ColorTexture color(Api(), textures);
    RenderSurfaceGLES depth = MakeDepthSurface(Api());
    RenderSurfaceGLES placeholder;
    placeholder.width = 16;
    placeholder.height = 16;
    placeholder.flags = kRenderSurfaceNoStorage;
    {
        FramebufferManagerGLES framebuffers(Api(), textures);
        framebuffers.ActivateSet(RenderTargetSetGLES::Of(&color.surface, &depth));
        EXPECT_TRUE(framebuffers.IsPending());
        // Asking for the framebuffer now gives a name to compare with later. Neither this nor
        // ActivateSet touches the draw binding, which the next check finds still at 0.
        const uint32_t framebuffer = framebuffers.GetOrCreateFramebuffer(RenderTargetSetGLES::Of(&color.surface, &depth));
        EXPECT_EQ(Api().GetFramebufferBinding(kFramebufferBindingDraw), 0u);

        // The counter starts after the framebuffer exists, so what it sees belongs to the clear
        // and to applying the set.
        GLCallCounterGLES counter(Api());
        framebuffers.Clear(kGfxClearAll, {0.0f, 1.0f, 0.0f, 1.0f}, 1.0f, 0);
        EXPECT_FALSE(framebuffers.IsPending());
        EXPECT_EQ(framebuffers.GetCurrentFramebuffer(), framebuffer);
        EXPECT_EQ(Api().GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), GLint(framebuffer));
        EXPECT_EQ(counter.Count(kGLFunction_glClear), 1u);
        EXPECT_EQ(counter.Count(kGLFunction_glClearStencil), 1u);
        GLint viewport[4] = {};
        Api().gl.glGetIntegerv(GL_VIEWPORT, viewport);
        // Applying the set also moved the viewport to the size of its surfaces.
        EXPECT_EQ(viewport[2], 16);
        EXPECT_EQ(viewport[3], 16);
        // ReadPixel needs the framebuffer on the read side, so it is bound there directly.
        Api().gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        EXPECT_EQ(ReadPixel(8, 8), (Pixel{0, 255, 0, 255}));
        // The clear opened the write masks only for itself: the reset's depth mask stays closed.
        EXPECT_EQ(Api().GetInteger(GL_DEPTH_WRITEMASK), GL_FALSE);

        // A colour without storage and a depth without stencil clear neither colour nor stencil.
        RenderSurfaceGLES depthOnly = depth;
        depthOnly.format = GL_DEPTH_COMPONENT16;
        depthOnly.renderbuffer = Api().CreateRenderbuffer(1, kGLFormatDepth16, 16, 16);
        // Without a stencil renderbuffer the set has depth only, and the placeholder adds no
        // colour.
        depthOnly.stencilRenderbuffer = 0;
        framebuffers.ActivateSet(RenderTargetSetGLES::Of(&placeholder, &depthOnly));
        counter.Reset();
        framebuffers.Clear(kGfxClearColor | kGfxClearStencil, {1.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);
        // Neither requested buffer exists in this set, so the mask ends up empty and glClear is
        // skipped altogether.
        EXPECT_EQ(counter.Count(kGLFunction_glClear), 0u);
        framebuffers.Clear(kGfxClearAll, {1.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);
        // Of colour, depth and stencil only depth is left: one glClear, with only the depth clear
        // value set beforehand.
        EXPECT_EQ(counter.Count(kGLFunction_glClear), 1u);
        EXPECT_EQ(counter.Count(kGLFunction_glClearDepthf), 1u);
        EXPECT_EQ(counter.Count(kGLFunction_glClearColor), 0u);
        EXPECT_EQ(counter.Count(kGLFunction_glClearStencil), 0u);
        Api().DeleteRenderbuffer(depthOnly.renderbuffer);
    }
    Api().DeleteRenderbuffer(depth.renderbuffer);
    Api().DeleteTexture(color.name);
}

TEST_F(RenderTargetTest, ContentsNotNeededAreClearedAtTheTargetSwitchUnlessAFullClearReplacesIt)
{
    // The counts below hold only on a device that wants a clear at the switch, so the test stops
    // here otherwise.
    ASSERT_TRUE(m_Caps.gles.requiresTargetSwitchClear);
    NativeTextureMap textures;
    ColorTexture color(Api(), textures);
    ColorTexture other(Api(), textures);
    {
        FramebufferManagerGLES framebuffers(Api(), textures);
        const RenderTargetSetGLES set = RenderTargetSetGLES::Of(&color.surface, nullptr);
        framebuffers.ActivateSet(set);
        // Red is written first so that the black read back later can come only from the switch
        // clear.
        framebuffers.Clear(kGfxClearColor, {1.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);

        // The surface's old contents are not needed: switching to it clears them.
        framebuffers.ActivateSet(RenderTargetSetGLES::Of(&other.surface, nullptr));
        // The other set must really be applied; otherwise returning to the first one would not be
        // a switch.
        framebuffers.ApplyPending();
        color.surface.loadAction = kRenderSurfaceDontCare;
        framebuffers.ActivateSet(set);
        GLCallCounterGLES counter(Api());
        framebuffers.ApplyPending();
        EXPECT_EQ(counter.Count(kGLFunction_glClear), 1u);
        // The switch clear uses up the request: the action goes back to load, so the surface is
        // not cleared again at its next use.
        EXPECT_EQ(color.surface.loadAction, kRenderSurfaceLoad);
        Api().gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers.GetCurrentFramebuffer());
        EXPECT_EQ(ReadPixel(8, 8), (Pixel{0, 0, 0, 255}));

        // A clear of the whole target is the only clear; one of a part keeps the switch clear.
        struct Case
        {
            TargetRectGLES viewport;
            uint64_t clears;
        };
        for (const Case& c : {Case{{0, 0, 16, 16}, 1}, Case{{0, 0, 8, 8}, 2}})
        {
            SCOPED_TRACE(c.viewport.width);
            framebuffers.ActivateSet(RenderTargetSetGLES::Of(&other.surface, nullptr));
            framebuffers.ApplyPending();
            // The previous switch reset the action to load, so it has to be set again in each
            // turn.
            color.surface.loadAction = kRenderSurfaceDontCare;
            framebuffers.ActivateSet(set);
            // The viewport is set while the target is still pending, and Clear compares it with
            // the target's size to decide whether the switch clear is redundant.
            framebuffers.SetViewport(c.viewport);
            counter.Reset();
            framebuffers.Clear(kGfxClearColor, {0.0f, 0.0f, 1.0f, 1.0f}, 1.0f, 0);
            // 16x16 covers the target, so the requested clear is the only one. 8x8 leaves the rest
            // of the old contents, so the switch clear runs as well, making 2.
            EXPECT_EQ(counter.Count(kGLFunction_glClear), c.clears);
        }
    }
    Api().DeleteTexture(color.name);
    Api().DeleteTexture(other.name);
}

TEST_F(RenderTargetTest, InvalidationNamesTheAttachmentsOfTheCurrentFramebuffer)
{
    ASSERT_TRUE(m_Caps.gles.hasInvalidateFramebuffer);
    NativeTextureMap textures;
    ColorTexture color(Api(), textures);
    RenderSurfaceGLES depth = MakeDepthSurface(Api());
    {
        FramebufferManagerGLES framebuffers(Api(), textures);
        // Declared after the manager and so destroyed before it: the real entry point is back in
        // place by the time the manager is torn down.
        InvalidateRecorder recorder(Api());
        // Before any set is applied the current framebuffer is the default one, without depth.
        framebuffers.Invalidate(1u, true);
        framebuffers.Invalidate(0u, false);
        // Only the first request made a call; a colour mask of 0 without depth names nothing. The
        // default framebuffer takes GL_COLOR where others take GL_COLOR_ATTACHMENT0.
        ASSERT_EQ(recorder.calls.size(), 1u);
        EXPECT_EQ(recorder.calls[0], (std::vector<GLenum>{GL_COLOR}));

        RenderTargetSetGLES twoColors = RenderTargetSetGLES::Of(&color.surface, &depth);
        ColorTexture second(Api(), textures);
        twoColors.colors[1] = &second.surface;
        twoColors.colorCount = 2;
        framebuffers.ActivateSet(twoColors);
        framebuffers.ApplyPending();
        recorder.calls.clear();
        // The mask has one bit per colour slot: 2 is bit 1, hence GL_COLOR_ATTACHMENT1 alone. The
        // depth flag adds both depth and stencil because the surface holds both.
        framebuffers.Invalidate(2u, true);
        ASSERT_EQ(recorder.calls.size(), 1u);
        EXPECT_EQ(recorder.calls[0],
                  (std::vector<GLenum>{GL_COLOR_ATTACHMENT1, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}));

        // A discard asked for on a surface of the current set runs when the set is left.
        recorder.calls.clear();
        color.surface.invalidateRequested = 1;
        // The discard has to run inside ActivateSet, while the framebuffer being left is still
        // current; no ApplyPending is needed for it.
        framebuffers.ActivateSet(RenderTargetSetGLES::Of(&second.surface, nullptr));
        EXPECT_EQ(color.surface.invalidateRequested, 0);
        ASSERT_EQ(recorder.calls.size(), 1u);
        EXPECT_EQ(recorder.calls[0], (std::vector<GLenum>{GL_COLOR_ATTACHMENT0}));

        // The back buffer's depth is discarded only while the back buffer is current.
        recorder.calls.clear();
        // The set with only the second colour is still pending, so the current framebuffer is the
        // one with two colours and depth, and it becomes the back buffer. The first request below
        // therefore makes a call. ApplyPending then switches away, and the second request makes
        // none.
        framebuffers.SetBackBufferFramebuffer(framebuffers.GetCurrentFramebuffer());
        framebuffers.InvalidateBackBufferDepth();
        framebuffers.ApplyPending();
        framebuffers.InvalidateBackBufferDepth();
        ASSERT_EQ(recorder.calls.size(), 1u);
        EXPECT_EQ(recorder.calls[0], (std::vector<GLenum>{GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}));
        Api().DeleteTexture(second.name);
    }
    Api().DeleteRenderbuffer(depth.renderbuffer);
    Api().DeleteTexture(color.name);
}
}  // namespace
