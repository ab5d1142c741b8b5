#include "Runtime/GfxDevice/GLES/GLWrapperGLES.h"

#include <EGL/egl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "Runtime/Core/Application/CommandLine.h"
#include "Runtime/GfxDevice/GLES/GLCallCounterGLES.h"
#include "Runtime/GfxDevice/GLES/GLWrapperTestFixture.h"

namespace
{
using glestest::WrapperTest;

// Desktop functions OpenGL ES has no core entry point for.
const std::set<std::string> kDesktopOnlyCoreNames = {
    "glPatchParameterfv", "glQueryCounter", "glGetQueryObjectui64v", "glDrawBuffer",
    "glPolygonMode",      "glClearDepth",   "glClearBufferData",     "glClearBufferSubData"};

void* CoreSymbol(const char* name)
{
    void* library = dlopen("libGLESv2.so.2", RTLD_LAZY | RTLD_LOCAL);
    void* symbol = library ? dlsym(library, name) : nullptr;
    if (library)
        dlclose(library);
    return symbol;
}

// Switches the command line for a scope; the previous one is restored.
class ScopedCommandLine
{
public:
    explicit ScopedCommandLine(std::initializer_list<const char*> arguments) : m_Arguments(arguments)
    {
        m_Previous = GetCommandLineArguments();
        for (const char* const* at = m_Previous; at && *at; ++at)
            ++m_PreviousCount;
        m_Arguments.push_back(nullptr);
        ParseCommandLine(static_cast<int32_t>(m_Arguments.size() - 1), m_Arguments.data());
    }
    ~ScopedCommandLine() { ParseCommandLine(m_PreviousCount, m_Previous); }

private:
    std::vector<const char*> m_Arguments;
    const char* const* m_Previous = nullptr;
    int32_t m_PreviousCount = 0;
};

TEST_F(WrapperTest, EveryOpenGLESCoreSlotIsFilledAndDesktopOnlySlotsStayNull)
{
    const GLFunctionsGLES& gl = Api().gl;
#define KV_CHECK_CORE_SLOT(name, type)                  \
    if (kDesktopOnlyCoreNames.count(#name) == 0)        \
    {                                                   \
        EXPECT_NE(reinterpret_cast<void*>(gl.name), nullptr) << #name; \
    }
    KV_GLES_CORE_FUNCTIONS(KV_CHECK_CORE_SLOT)
#undef KV_CHECK_CORE_SLOT
    for (const char* name : {"glClearDepth", "glDrawBuffer", "glPolygonMode", "glClearBufferData",
                             "glClearBufferSubData", "glPatchParameterfv", "glQueryCounter", "glGetQueryObjectui64v"})
        EXPECT_EQ(CoreSymbol(name), nullptr) << name;
    EXPECT_EQ(gl.glClearDepth, nullptr);
    EXPECT_EQ(gl.glDrawBuffer, nullptr);
    EXPECT_EQ(gl.glPolygonMode, nullptr);
    EXPECT_EQ(gl.glClearBufferData, nullptr);
    EXPECT_EQ(gl.glClearBufferSubData, nullptr);
    // No OpenGL ES extension defines a float-vector patch parameter.
    EXPECT_EQ(gl.glPatchParameterfv, nullptr);
    // The driver lists GL_EXT_disjoint_timer_query: the counter slots hold its functions.
    EXPECT_EQ(reinterpret_cast<void*>(gl.glQueryCounter), reinterpret_cast<void*>(eglGetProcAddress("glQueryCounterEXT")));
    EXPECT_EQ(reinterpret_cast<void*>(gl.glGetQueryObjectui64v),
              reinterpret_cast<void*>(eglGetProcAddress("glGetQueryObjectui64vEXT")));
}

TEST_F(WrapperTest, ExtensionFallbacksFillOnlyWhatTheDriverLists)
{
    const GLFunctionsGLES& gl = Api().gl;
    // No multisampled render to texture on this driver: every such fallback stays empty and the
    // core multisample storage is kept.
    EXPECT_EQ(gl.glFramebufferTexture2DMultisample, nullptr);
    EXPECT_EQ(gl.glResolveMultisampleFramebuffer, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(gl.glRenderbufferStorageMultisample),
              CoreSymbol("glRenderbufferStorageMultisample"));
    EXPECT_NE(gl.glLabelObject, nullptr);
    EXPECT_NE(gl.glGetObjectLabelEXT, nullptr);
    EXPECT_NE(gl.glBlendBarrier, nullptr);
    EXPECT_NE(gl.glBufferStorage, nullptr);
    // Core entries the extension table names too keep the core function.
    EXPECT_EQ(reinterpret_cast<void*>(gl.glBindVertexArray), CoreSymbol("glBindVertexArray"));
    EXPECT_EQ(reinterpret_cast<void*>(gl.glDrawBuffers), CoreSymbol("glDrawBuffers"));
    // The extension-gated slots this driver has no extension for.
    EXPECT_EQ(gl.glTexPageCommitment, nullptr);
    EXPECT_EQ(gl.glPushGroupMarker, nullptr);
}

TEST_F(WrapperTest, WithNoExtensionsOnlyCoreAndUnconditionalFallbacksAreFilled)
{
    ScopedCommandLine commandLine({"player", "-No-Extensions"});
    GLWrapperGLES wrapper;
    wrapper.LoadEntryPoints(kGLApiES30);
    EXPECT_FALSE(wrapper.QueryExtension("GL_EXT_debug_label"));
    // Steps gated on the driver's own list still fill.
    EXPECT_NE(wrapper.gl.glLabelObject, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(wrapper.gl.glQueryCounter),
              reinterpret_cast<void*>(eglGetProcAddress("glQueryCounterEXT")));
    // The extension-conditional ones do not.
    EXPECT_EQ(wrapper.gl.glBlendBarrier, nullptr);
    EXPECT_NE(wrapper.gl.glDrawElementsBaseVertex, nullptr);
}

TEST_F(WrapperTest, ExtensionQueriesAndTheExtensionString)
{
    struct Case
    {
        const char* name;
        bool listed;
    };
    for (int32_t level : {kGLApiES20, kGLApiES30})
    {
        SCOPED_TRACE(level);
        GLWrapperGLES wrapper;
        wrapper.LoadEntryPoints(level);
        for (const Case& c : {Case{"GL_EXT_debug_label", true}, Case{"GL_KHR_debug", true},
                              Case{"GL_EXT_texture_sRGB", false}, Case{"GL_EXT_debug", false},
                              Case{"GL_IMG_multisampled_render_to_texture", false}})
            EXPECT_EQ(wrapper.QueryExtension(c.name), c.listed) << c.name;
    }
    const std::string extensions = Api().GetExtensionString();
    ASSERT_FALSE(extensions.empty());
    EXPECT_EQ(extensions[0], ' ');
    EXPECT_NE(extensions.find(" GL_EXT_debug_label"), std::string::npos);
    EXPECT_STREQ(Api().GetString(1), reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    EXPECT_GT(Api().GetInteger(GL_MAX_TEXTURE_SIZE), 0);
}

TEST_F(WrapperTest, CapabilitiesAtLevel2MatchTheDriver)
{
    const GraphicsCaps& caps = m_Caps;
    EXPECT_EQ(Api().GetLevel(), kGLApiES30);
    EXPECT_EQ(caps.gles.glLevel, kGLApiES30);
    EXPECT_EQ(caps.majorVersion, 3);
    EXPECT_EQ(caps.minorVersion, 2);
    EXPECT_EQ(caps.gles.versionStringMajor, 3);
    EXPECT_EQ(caps.driverVersion, "Mesa " + caps.versionString.substr(caps.versionString.find("Mesa ") + 5));
    EXPECT_EQ(caps.shaderLevel, 40);
    EXPECT_EQ(caps.maxTextureImageUnits, 32);
    EXPECT_EQ(caps.maxTextureUnits, 32);
    EXPECT_EQ(caps.gles.maxVertexAttributes, 11);
    EXPECT_TRUE(caps.gles.hasDebugLabel);
    EXPECT_FALSE(caps.gles.hasDebugOutput);
    EXPECT_TRUE(caps.hasInstancing);
    EXPECT_EQ(caps.gles.textureSwizzleMode, 2);
    EXPECT_TRUE(caps.gles.isPowerVR);
    EXPECT_TRUE(caps.gles.requiresTargetSwitchClear);
    // The driver lists anisotropic filtering, but it is the software rasterizer, whose anisotropic
    // sampling of a triangle seen almost edge-on takes minutes: the caps leave it off.
    EXPECT_TRUE(Api().QueryExtension("GL_EXT_texture_filter_anisotropic"));
    EXPECT_TRUE(caps.gles.isSoftwareRasterizer);
    EXPECT_EQ(caps.maxAnisotropy, 1);
    EXPECT_FALSE(caps.hasAnisotropicFiltering);
    EXPECT_FALSE(caps.hasMultisampledRenderToTexture);
    EXPECT_TRUE(caps.hasMultisampleRenderTexture);
    EXPECT_EQ(caps.gles.maxSamples, 4);
    ASSERT_EQ(caps.gles.rendererTagCount, 1);
    EXPECT_STREQ(caps.gles.rendererTags[0], "gles3 ");
    EXPECT_TRUE(caps.gles.hasTextureStorage);
    EXPECT_TRUE(caps.gles.hasSamplerObjects);
    EXPECT_EQ(caps.gles.bufferCopyMode, 2);
    EXPECT_TRUE(caps.gles.hasDrawBaseVertex);
    EXPECT_TRUE(caps.gles.hasDisjointTimerQuery);
    EXPECT_FALSE(caps.hasComputeShaders);
    EXPECT_EQ(caps.gles.maxUniformBufferBindings, 64);
    EXPECT_EQ(caps.gles.maxTransformFeedbackBuffers, 1);
    EXPECT_EQ(caps.maxColorAttachments, 8);
    // Compressed formats: S3TC (listed), ETC1/ETC2/EAC (core), ASTC (listed); no PVRTC or ATC.
    for (int32_t format : {10, 11, 12, 34, 41, 45, 47, 48, 53, 59})
        EXPECT_TRUE(caps.textureFormatSupported[format]) << format;
    for (int32_t format : {30, 31, 32, 33, 35, 36})
        EXPECT_FALSE(caps.textureFormatSupported[format]) << format;
    // Render texture formats found by building a framebuffer of each.
    for (int32_t format : {0, 2, 4, 5, 6, 11, 12, 13, 14, 15})
        EXPECT_TRUE(caps.renderTextureFormatSupported[format]) << format;
}

TEST_F(WrapperTest, Level1OnTheSameContextReadsTheExtensionString)
{
    GraphicsCaps caps;
    GLWrapperGLES wrapper;
    wrapper.LoadEntryPoints(kGLApiES20);
    {
        GLCallCounterGLES counter(wrapper);
        EXPECT_TRUE(wrapper.QueryExtension("GL_EXT_debug_label"));
        EXPECT_EQ(counter.Count(kGLFunction_glGetStringi), 0u);
        EXPECT_EQ(counter.Count(kGLFunction_glGetString), 1u);
    }
    wrapper.Init(kGLApiES20, caps);
    EXPECT_EQ(caps.majorVersion, 2);
    EXPECT_EQ(caps.minorVersion, 0);
    ASSERT_EQ(caps.gles.rendererTagCount, 1);
    EXPECT_STREQ(caps.gles.rendererTags[0], "gles ");
    // Without GL_EXT_texture_storage or sRGB extensions in the list, ES 2.0 rows are unsized: row 3
    // keeps GL_RGBA8, row 4 falls back to plain GL_RGBA.
    EXPECT_FALSE(caps.gles.hasTextureStorage);
    EXPECT_FALSE(caps.gles.hasSRGBTextures);
    EXPECT_EQ(wrapper.GetTables().Row(3).internalFormat, uint32_t(GL_RGBA8));
    EXPECT_EQ(wrapper.GetTables().Row(4).internalFormat, uint32_t(GL_RGBA));
    EXPECT_EQ(wrapper.GetTables().Row(1).flags & kGLFormatImmutable, 0u);
}

TEST_F(WrapperTest, ForceClampedConsultsNoExtensionBeyondTheLevel)
{
    // What the driver grants at ES 3.0 only through an extension, and what the level itself grants.
    struct Case
    {
        const char* what;
        bool (*read)(const GraphicsCaps&);
        bool byExtensionOnly;
    };
    const Case cases[] = {
        {"ASTC", [](const GraphicsCaps& c) { return c.textureFormatSupported[48] && c.textureFormatSupported[59]; },
         true},
        {"S3TC", [](const GraphicsCaps& c) { return c.textureFormatSupported[10] && c.hasS3TC; }, true},
        {"base vertex", [](const GraphicsCaps& c) { return c.gles.hasDrawBaseVertex; }, true},
        {"ETC2", [](const GraphicsCaps& c) { return c.textureFormatSupported[41]; }, false},
        {"sampler objects", [](const GraphicsCaps& c) { return c.gles.hasSamplerObjects; }, false},
        {"invalidate", [](const GraphicsCaps& c) { return c.gles.hasInvalidateFramebuffer; }, false},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.read(m_Caps)) << c.what;
    EXPECT_FALSE(m_Caps.gles.forceClamped);

    // The switch is matched without regard to case.
    ScopedCommandLine commandLine({"player", "-Force-Clamped"});
    InitAt(kGLApiES30);
    EXPECT_TRUE(m_Caps.gles.forceClamped);
    for (const Case& c : cases)
        EXPECT_EQ(c.read(m_Caps), !c.byExtensionOnly) << c.what;
    EXPECT_EQ(m_Caps.maxAnisotropy, 1);

    // The extension pack level still consults ASTC.
    InitAt(kGLApiES31AEP);
    ASSERT_EQ(Api().GetLevel(), kGLApiES31AEP);
    EXPECT_TRUE(cases[0].read(m_Caps));
    EXPECT_FALSE(cases[1].read(m_Caps));
}
}  // namespace
