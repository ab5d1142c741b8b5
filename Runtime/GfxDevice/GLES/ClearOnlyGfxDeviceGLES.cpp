/*
 * Runs an OpenGL ES device that does nothing but clear and present. Initialize opens a display,
 * makes a context current, attaches a colour renderbuffer to a framebuffer and then fills the
 * global graphics caps, each step relying on the one before. Creation and resizing share
 * AllocateBackBufferStorage, so the frame statistics follow the size in both cases. A frame runs
 * BeginFrame, EndFrame, then PresentBackBuffer, and the GL calls expect the context made current
 * during Initialize to be current still. Shutdown takes the objects down in the reverse order.
 */
#include "Runtime/GfxDevice/GLES/ClearOnlyGfxDeviceGLES.h"

#include <GLES3/gl3.h>

#include <cstdio>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GLES/SharedEGLDisplay.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
void LogDeviceError(const char* message)
{
    LogMessage(message, 0, __FILE__, __LINE__, kLogModeError);
}

// glGetString returns null on an error, for example without a current context. The empty string
// stands in because the callers parse the text or assign it to caps fields.
const char* GLText(GLenum name)
{
    const auto text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}
}  // namespace

ClearOnlyGfxDeviceGLES::ClearOnlyGfxDeviceGLES(GfxDeviceRenderer renderer, int32_t width, int32_t height)
    : GfxDevice(renderer), m_Width(width), m_Height(height)
{
}

ClearOnlyGfxDeviceGLES::~ClearOnlyGfxDeviceGLES()
{
    Shutdown();
}

bool ClearOnlyGfxDeviceGLES::Initialize()
{
    if (!OpenDisplay())
    {
        LogDeviceError("OpenGL ES device: no EGL display could be initialised");
        return false;
    }
    // OpenGL ES 3 unless 2 was asked for; 2 when 3 cannot be had.
    const bool created = (m_Renderer == kGfxRendererOpenGLES3x && CreateContext(3)) || CreateContext(2);
    if (!created)
    {
        LogDeviceError("OpenGL ES device: no OpenGL ES context could be created");
        return false;
    }
    if (!CreateBackBuffer())
    {
        LogDeviceError("OpenGL ES device: the back buffer could not be created");
        return false;
    }
    FillGraphicsCaps();
    return true;
}

bool ClearOnlyGfxDeviceGLES::OpenDisplay()
{
    m_Display = SharedEGLDisplay::Acquire(m_UseDefaultDisplay);
    return m_Display.IsValid();
}

// m_Context and the version fields are set only once the context is current, so a failed attempt
// for version 3 leaves nothing behind that would disturb the following attempt for version 2.
bool ClearOnlyGfxDeviceGLES::CreateContext(int32_t majorVersion)
{
    EGLContextHandles context = CreateEGLContext(m_Display, majorVersion, nullptr);
    if (!context.context)
        return false;
    if (!MakeEGLContextCurrent(m_Display, context))
    {
        DestroyEGLContext(m_Display, context);
        return false;
    }
    m_Context = context;

    // The driver may give a later, compatible version than asked for; the device keeps to the
    // one it asked for.
    int major = 0;
    int minor = 0;
    // A version string starting "OpenGL ES 3.2" gives 3 and 2; text that does not match leaves
    // both at 0.
    std::sscanf(GLText(GL_VERSION), "OpenGL ES %d.%d", &major, &minor);
    m_DriverMajorVersion = major;
    m_DriverMinorVersion = minor;
    m_ApiMajorVersion = majorVersion;
    m_Renderer = majorVersion >= 3 ? kGfxRendererOpenGLES3x : kGfxRendererOpenGLES20;
    return true;
}

bool ClearOnlyGfxDeviceGLES::CreateBackBuffer()
{
    // Eight bits a channel; an OpenGL ES 2 context without the 8-bit extension falls back to 4.
    m_ColorFormat = (m_ApiMajorVersion >= 3 || HasGLExtension(GLText(GL_EXTENSIONS), "GL_OES_rgb8_rgba8"))
                        ? GL_RGBA8
                        : GL_RGBA4;
    GLuint framebuffer = 0;
    GLuint renderbuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &renderbuffer);
    m_Framebuffer = framebuffer;
    m_ColorRenderbuffer = renderbuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_ColorRenderbuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_ColorRenderbuffer);
    return AllocateBackBufferStorage();
}

// Runs again on each resize: the renderbuffer keeps its name and its attachment to the
// framebuffer, and only its storage is replaced. Both an allocation error and an incomplete
// framebuffer count as failure, and the statistics are then left as they were.
bool ClearOnlyGfxDeviceGLES::AllocateBackBufferStorage()
{
    glBindRenderbuffer(GL_RENDERBUFFER, m_ColorRenderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, m_ColorFormat, m_Width, m_Height);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    if (glGetError() != GL_NO_ERROR || glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    // The third argument is bytes per pixel: RGBA8 takes 4 and RGBA4 takes 2, so 100 by 50 pixels
    // in RGBA8 come to 20000 bytes.
    m_Stats.SetScreenParams(m_Width, m_Height, m_ColorFormat == GL_RGBA8 ? 4 : 2, 0, 0, 1);
    return true;
}

bool ClearOnlyGfxDeviceGLES::SetBackBufferSize(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return false;
    if (!m_Framebuffer)
    {
        m_Width = width;
        m_Height = height;
        return true;
    }
    // The driver's limit is checked before the members change, so a refused size keeps the present
    // back buffer and its reported dimensions.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width > maxSize || height > maxSize)
        return false;
    m_Width = width;
    m_Height = height;
    return AllocateBackBufferStorage();
}

void ClearOnlyGfxDeviceGLES::FillGraphicsCaps()
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.rendererName = GLText(GL_RENDERER);
    caps.vendorName = GLText(GL_VENDOR);
    caps.versionString = GLText(GL_VERSION);
    caps.majorVersion = m_DriverMajorVersion;
    caps.minorVersion = m_DriverMinorVersion;
    // A version 2 context is level 1 whatever the driver reports. A version 3 context is level 2
    // on a 3.0 driver and level 3 on 3.1, 3.2 or a later major version.
    if (m_ApiMajorVersion < 3)
        caps.glLevel = 1;
    else
        caps.glLevel = m_DriverMinorVersion >= 1 || m_DriverMajorVersion > 3 ? 3 : 2;
    // OpenGL ES never renders in linear colour space here; transform feedback (OpenGL ES 3)
    // carries GPU skinning.
    caps.hasSRGBReadWrite = false;
    caps.hasGPUSkinning = m_ApiMajorVersion >= 3;
    GLint maxRenderbufferSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbufferSize);
    caps.maxRenderTextureSize = maxRenderbufferSize;
}

void ClearOnlyGfxDeviceGLES::SetClearColor(float red, float green, float blue, float alpha)
{
    m_ClearColor = {red, green, blue, alpha};
}

void ClearOnlyGfxDeviceGLES::BeginFrame()
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glViewport(0, 0, m_Width, m_Height);
    glClearColor(m_ClearColor[0], m_ClearColor[1], m_ClearColor[2], m_ClearColor[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    m_InsideFrame = true;
    ++m_FrameCount;
}

void ClearOnlyGfxDeviceGLES::EndFrame()
{
    m_InsideFrame = false;
}

void ClearOnlyGfxDeviceGLES::PresentBackBuffer()
{
    // Waits until the GPU has finished the frame before the platform hook is called.
    glFinish();
    ++m_PresentCount;
    PresentThroughPlatform();
}

// Can be called before Initialize, when there is no context to finish.
void ClearOnlyGfxDeviceGLES::FinishRendering()
{
    if (m_Context.context)
        glFinish();
}

void ClearOnlyGfxDeviceGLES::Shutdown()
{
    if (m_Context.context)
    {
        // The GL objects belong to the context: delete them while it is current.
        MakeEGLContextCurrent(m_Display, m_Context);
        GLuint framebuffer = m_Framebuffer;
        GLuint renderbuffer = m_ColorRenderbuffer;
        if (framebuffer)
            glDeleteFramebuffers(1, &framebuffer);
        if (renderbuffer)
            glDeleteRenderbuffers(1, &renderbuffer);
        // EGL only marks a context for deletion while it is current, so it is released from the
        // thread first.
        MakeEGLContextCurrent(m_Display, {});
        DestroyEGLContext(m_Display, m_Context);
    }
    // Dropped last, because destroying the context still needs the display.
    m_Display = SharedEGLDisplay();
    m_Framebuffer = 0;
    m_ColorRenderbuffer = 0;
}
