#pragma once
// What the OpenGL ES tests share: the driver's settings for the whole test program, reading a
// pixel of the bound read framebuffer, the GL objects a shell makes for its surfaces (a
// framebuffer over a colour renderbuffer or over a texture of one colour) and a platform layer
// of one context. Every object is made and deleted on the context current at the time.
//
// The tests set LIBGL_ALWAYS_SOFTWARE=1 (llvmpipe). PlatformContextSuite is a fixture base whose
// suite shares one platform context.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/GfxDevice/GLES/SharedEGLDisplay.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace glestest
{
// Set while the program starts, before any test loads the driver: Mesa's software rasteriser
// (headless machines have no GPU), the surfaceless platform (no window system), no shader disk
// cache and no rasteriser threads. Other tests of the program fork, and a child has none of the
// parent's threads: it would hang at exit joining the cache's worker, and the leak checker
// would report every rasteriser thread it cannot stop.
inline const bool kSoftwareRenderingForTests = [] {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("EGL_PLATFORM", "surfaceless", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    return true;
}();

using Pixel = std::array<uint8_t, 4>;

// A GLSL program of the device's kind: positions through the combined matrix, one colour.
constexpr const char* kMvpColourShader = R"(
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
void main() { gl_FragColor = _Color; }
#endif
)";

inline Pixel ReadPixel(int32_t x, int32_t y)
{
    Pixel pixel = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

// An RGBA texture of the size, filled with one colour; nearest filtering, no mip maps.
inline void ExpectPixelNear(const Pixel& actual, const Pixel& expected, int tolerance = 1)
{
    for (size_t channel = 0; channel < 4; ++channel)
        EXPECT_LE(std::abs(int(actual[channel]) - int(expected[channel])), tolerance)
            << "channel " << channel << ": " << int(actual[channel]) << " vs " << int(expected[channel]);
}

inline GLuint MakeTexture(int32_t width, int32_t height, Pixel fill)
{
    std::vector<uint8_t> texels;
    for (int32_t i = 0; i < width * height; ++i)
        texels.insert(texels.end(), fill.begin(), fill.end());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

// A framebuffer over an RGBA8 colour renderbuffer of the size, or over the given texture.
struct ShellFramebuffer
{
    GLuint framebuffer = 0;
    GLuint renderbuffer = 0;

    ShellFramebuffer(int32_t width, int32_t height, GLuint texture = 0)
    {
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        if (texture)
        {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
            return;
        }
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    }
    ~ShellFramebuffer()
    {
        glDeleteFramebuffers(1, &framebuffer);
        if (renderbuffer)
            glDeleteRenderbuffers(1, &renderbuffer);
    }
    ShellFramebuffer(const ShellFramebuffer&) = delete;
    ShellFramebuffer& operator=(const ShellFramebuffer&) = delete;
};
// An OpenGL ES 3 context of its own (the driver gives its latest, 3.2), current on this thread
// while the object lives.
class CurrentContext
{
public:
    CurrentContext() : m_Display(SharedEGLDisplay::Acquire())
    {
        m_Context = CreateEGLContext(m_Display, 3, nullptr);
        m_Current = m_Context.context && MakeEGLContextCurrent(m_Display, m_Context);
    }
    ~CurrentContext()
    {
        MakeEGLContextCurrent(m_Display, {});
        DestroyEGLContext(m_Display, m_Context);
    }
    CurrentContext(const CurrentContext&) = delete;
    CurrentContext& operator=(const CurrentContext&) = delete;

    bool IsCurrent() const { return m_Current; }

private:
    SharedEGLDisplay m_Display;
    EGLContextHandles m_Context;
    bool m_Current = false;
};

// A platform layer made of one OpenGL ES context of its own, installed into the device's seams:
// createMainContext makes it current, acquire and release make it and none current. One at a time.
class PlatformContext
{
public:
    explicit PlatformContext(int32_t majorVersion = 3) : m_Display(SharedEGLDisplay::Acquire())
    {
        m_Context = CreateEGLContext(m_Display, majorVersion, nullptr);
        s_Active = this;
    }
    ~PlatformContext()
    {
        MakeEGLContextCurrent(m_Display, {});
        DestroyEGLContext(m_Display, m_Context);
        s_Active = nullptr;
    }
    PlatformContext(const PlatformContext&) = delete;
    PlatformContext& operator=(const PlatformContext&) = delete;

    bool IsValid() const { return m_Context.context != nullptr; }
    // The context seams; createMainContext makes the context current only when `provide`.
    void Install(GfxDevicePlatform& platform, bool provide = true)
    {
        m_Provide = provide;
        platform.createMainContext = [] {
            ++s_Active->m_CreateCalls;
            if (s_Active->m_Provide)
                s_Active->MakeCurrent(true);
        };
        platform.currentContext = []() -> void* { return s_Active->m_Current ? s_Active->m_Context.context : nullptr; };
        platform.acquireContext = [] { return s_Active->MakeCurrent(true); };
        platform.releaseContext = [] { s_Active->MakeCurrent(false); };
    }
    int32_t GetCreateCalls() const { return m_CreateCalls; }

private:
    bool MakeCurrent(bool current)
    {
        m_Current = current && MakeEGLContextCurrent(m_Display, m_Context);
        if (!current)
            MakeEGLContextCurrent(m_Display, {});
        return m_Current;
    }

    static inline PlatformContext* s_Active = nullptr;
    SharedEGLDisplay m_Display;
    EGLContextHandles m_Context;
    bool m_Provide = true;
    bool m_Current = false;
    int32_t m_CreateCalls = 0;
};

// A test suite whose tests share one platform context (s_Context), made before the first test
// and destroyed after the last; Base is the fixture it extends.
template <class Base = testing::Test>
class PlatformContextSuite : public Base
{
protected:
    using Base::Base;
    static void SetUpTestSuite() { s_Context = new PlatformContext(); }
    static void TearDownTestSuite()
    {
        delete s_Context;
        s_Context = nullptr;
    }

    static inline PlatformContext* s_Context = nullptr;
};
} // namespace glestest
