#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdio>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
void LogDeviceError(const char* message)
{
    LogMessage(message, 0, __FILE__, __LINE__, kLogModeError);
}

const char* GLText(GLenum name)
{
    const auto text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

// The copy's shaders, in the shading language both API levels take.
constexpr const char* kBlitVertexShader = R"(
attribute vec2 position;
attribute vec2 texcoord;
uniform vec4 uvOffsetAndScale;
varying vec2 uv;
void main()
{
    uv = uvOffsetAndScale.xy + texcoord * uvOffsetAndScale.zw;
    gl_Position = vec4(position, 0.0, 1.0);
}
)";
constexpr const char* kBlitFragmentShader = R"(
precision mediump float;
uniform sampler2D tex;
varying vec2 uv;
void main()
{
    gl_FragColor = texture2D(tex, uv);
}
)";
constexpr GLuint kBlitPositionAttribute = 0;
constexpr GLuint kBlitTexCoordAttribute = 1;
constexpr GLsizei kBlitVertexStride = 4 * sizeof(float);

GLuint CompileShader(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    return compiled == GL_TRUE ? shader : (glDeleteShader(shader), 0u);
}
} // namespace

GfxDeviceGLES::GfxDeviceGLES(GfxDeviceRenderer renderer, int32_t width, int32_t height)
    : GfxDevice(renderer), m_Width(width), m_Height(height)
{
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    Shutdown();
}

bool GfxDeviceGLES::Initialize()
{
    const GfxDevicePlatform& platform = GetGfxDevicePlatform();
    if (platform.createMainContext && platform.currentContext)
    {
        platform.createMainContext();
        if (platform.currentContext())
            return InitializeOnPlatformContext();
    }
    // No platform context: the device renders headless on one of its own.
    return InitializeOnOwnContext();
}

bool GfxDeviceGLES::InitializeOnPlatformContext()
{
    m_UsesPlatformContext = true;
    // The platform's context was made for the selected interface; its level is the device's.
    m_ApiMajorVersion = m_Renderer == kGfxRendererOpenGLES3x ? 3 : 2;
    ReadDriverVersion();
    FillGraphicsCaps();
    return true;
}

bool GfxDeviceGLES::InitializeOnOwnContext()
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

bool GfxDeviceGLES::OpenDisplay()
{
    m_Display = SharedEGLDisplay::Acquire(m_UseDefaultDisplay);
    return m_Display.IsValid();
}

bool GfxDeviceGLES::CreateContext(int32_t majorVersion)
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
    m_ApiMajorVersion = majorVersion;
    m_Renderer = majorVersion >= 3 ? kGfxRendererOpenGLES3x : kGfxRendererOpenGLES20;
    ReadDriverVersion();
    return true;
}

void GfxDeviceGLES::ReadDriverVersion()
{
    int major = 0;
    int minor = 0;
    std::sscanf(GLText(GL_VERSION), "OpenGL ES %d.%d", &major, &minor);
    m_DriverMajorVersion = major;
    m_DriverMinorVersion = minor;
    m_Extensions = GLText(GL_EXTENSIONS);
}

bool GfxDeviceGLES::CreateBackBuffer()
{
    // Eight bits a channel; an OpenGL ES 2 context without the 8-bit extension falls back to 4.
    const uint32_t colorFormat =
        (m_ApiMajorVersion >= 3 || HasExtension("GL_OES_rgb8_rgba8")) ? GL_RGBA8 : GL_RGBA4;
    GLuint framebuffer = 0;
    GLuint renderbuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &renderbuffer);
    m_Framebuffer = framebuffer;

    m_BackBufferColor = RenderSurfaceGLES{};
    m_BackBufferColor.backBuffer = 1;
    m_BackBufferColor.renderbuffer = renderbuffer;
    m_BackBufferColor.format = colorFormat;
    // The own back buffer has colour only.
    m_BackBufferDepth = RenderSurfaceGLES{};
    m_BackBufferDepth.backBuffer = 1;
    m_BackBufferDepth.colorSurface = 0;
    m_BackBufferDepth.flags = kRenderSurfaceNoStorage;

    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    BindFramebuffer(kFramebufferTargetDrawAndRead, m_Framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    RegisterSurfaceFramebuffer(&m_BackBufferColor, &m_BackBufferDepth, m_Framebuffer);
    return AllocateBackBufferStorage() && SetBackBufferSurfaces(&m_BackBufferColor, &m_BackBufferDepth);
}

bool GfxDeviceGLES::AllocateBackBufferStorage()
{
    glBindRenderbuffer(GL_RENDERBUFFER, m_BackBufferColor.renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, m_BackBufferColor.format, m_Width, m_Height);
    BindFramebuffer(kFramebufferTargetDrawAndRead, m_Framebuffer);
    if (glGetError() != GL_NO_ERROR || glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    for (RenderSurfaceGLES* surface : {&m_BackBufferColor, &m_BackBufferDepth})
    {
        surface->width = m_Width;
        surface->height = m_Height;
    }
    m_Stats.SetScreenParams(m_Width, m_Height, m_BackBufferColor.format == GL_RGBA8 ? 4 : 2, 0, 0, 1);
    return true;
}

bool GfxDeviceGLES::SetBackBufferSize(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0 || m_UsesPlatformContext)
        return false;
    if (!m_Framebuffer)
    {
        m_Width = width;
        m_Height = height;
        return true;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width > maxSize || height > maxSize)
        return false;
    m_Width = width;
    m_Height = height;
    if (!AllocateBackBufferStorage())
        return false;
    if (m_Target.color == &m_BackBufferColor)
        ApplyTargetViewport();
    return true;
}

void GfxDeviceGLES::FillGraphicsCaps()
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.rendererName = GLText(GL_RENDERER);
    caps.vendorName = GLText(GL_VENDOR);
    caps.versionString = GLText(GL_VERSION);
    caps.majorVersion = m_DriverMajorVersion;
    caps.minorVersion = m_DriverMinorVersion;
    if (m_ApiMajorVersion < 3)
        caps.gles.glLevel = 1;
    else
        caps.gles.glLevel = m_DriverMinorVersion >= 1 || m_DriverMajorVersion > 3 ? 3 : 2;
    // OpenGL ES never renders in linear colour space here; transform feedback (OpenGL ES 3)
    // carries GPU skinning.
    caps.hasSRGBReadWrite = false;
    caps.hasGPUSkinning = m_ApiMajorVersion >= 3;
    caps.usesOpenGLDepthRange = true;
    caps.isGLES = true;
    caps.isGLES2 = caps.gles.glLevel == 1;
    caps.isDesktopGL = false;
    GLint maxRenderbufferSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbufferSize);
    caps.maxRenderTextureSize = maxRenderbufferSize;
}

bool GfxDeviceGLES::HasExtension(const char* name) const
{
    return name && HasGLExtension(m_Extensions.c_str(), name);
}

bool GfxDeviceGLES::AcquireThreadOwnership()
{
    if (!m_UsesPlatformContext)
        return m_Context.context && MakeEGLContextCurrent(m_Display, m_Context);
    const auto acquire = GetGfxDevicePlatform().acquireContext;
    return acquire && acquire();
}

void GfxDeviceGLES::ReleaseThreadOwnership()
{
    if (!m_UsesPlatformContext)
        MakeEGLContextCurrent(m_Display, {});
    else if (const auto release = GetGfxDevicePlatform().releaseContext)
        release();
    // Another user of the thread may bind anything meanwhile.
    InvalidateState();
}

bool GfxDeviceGLES::IsValidState() const
{
    const auto isValid = GetGfxDevicePlatform().isContextValid;
    return !m_UsesPlatformContext || !isValid || isValid();
}

bool GfxDeviceGLES::HandleInvalidState()
{
    const auto handle = GetGfxDevicePlatform().handleInvalidContext;
    if (!m_UsesPlatformContext || !handle)
        return true;
    bool reset = false;
    const bool recovered = handle(&reset);
    if (reset)
        InvalidateState();
    return recovered;
}

void GfxDeviceGLES::SetClearColor(float red, float green, float blue, float alpha)
{
    m_ClearColor = {red, green, blue, alpha};
}

void GfxDeviceGLES::BeginFrame()
{
    if (m_Target.valid)
    {
        BindFramebuffer(kFramebufferTargetDrawAndRead, m_Target.framebuffer);
        ApplyTargetViewport();
        GLbitfield buffers = HasStorage(m_Target.color) ? GL_COLOR_BUFFER_BIT : 0;
        if (HasStorage(m_Target.depth))
            buffers |= GL_DEPTH_BUFFER_BIT | (m_Target.depth->stencilRenderbuffer ? GL_STENCIL_BUFFER_BIT : 0);
        glClearColor(m_ClearColor[0], m_ClearColor[1], m_ClearColor[2], m_ClearColor[3]);
        if (buffers)
            glClear(buffers);
    }
    m_InsideFrame = true;
    ++m_FrameCount;
}

void GfxDeviceGLES::EndFrame()
{
    m_InsideFrame = false;
}

void GfxDeviceGLES::PresentBackBuffer()
{
    // Submitted, not waited for: the platform's present reads the frame back, and that read
    // waits for the rendering it needs (also from another context of the sharegroup, once
    // flushed here).
    glFlush();
    ++m_PresentCount;
    PresentThroughPlatform();
}

void GfxDeviceGLES::FinishRendering()
{
    if (m_Context.context || m_UsesPlatformContext)
        glFinish();
}

void GfxDeviceGLES::InvalidateState()
{
    GfxDevice::InvalidateState();
    m_BoundFramebuffers = {kUnknownFramebuffer, kUnknownFramebuffer};
}

uint32_t GfxDeviceGLES::FramebufferTargetFor(uint32_t target, int32_t apiMajorVersion)
{
    if (target > kFramebufferTargetDrawAndRead)
        return 0;
    if (target == kFramebufferTargetDrawAndRead || apiMajorVersion < 3)
        return GL_FRAMEBUFFER;
    return target == kFramebufferTargetDraw ? GL_DRAW_FRAMEBUFFER : GL_READ_FRAMEBUFFER;
}

void GfxDeviceGLES::BindFramebuffer(uint32_t target, uint32_t framebuffer)
{
    const GLenum glTarget = FramebufferTargetFor(target, m_ApiMajorVersion);
    if (!glTarget)
        return;
    // The combined target (the only one on OpenGL ES 2) sets both bindings.
    const bool both = glTarget == GL_FRAMEBUFFER;
    const bool bound = both ? m_BoundFramebuffers[0] == framebuffer && m_BoundFramebuffers[1] == framebuffer
                            : m_BoundFramebuffers[target] == framebuffer;
    if (bound)
        return;
    glBindFramebuffer(glTarget, framebuffer);
    if (both)
        m_BoundFramebuffers = {framebuffer, framebuffer};
    else
        m_BoundFramebuffers[target] = framebuffer;
}

RenderSurfaceGLES* GfxDeviceGLES::FindSurface(RenderSurfaceBase* surface)
{
    if (!surface)
        return nullptr;
    if (m_Framebuffer && (surface == &m_BackBufferColor || surface == &m_BackBufferDepth))
        return static_cast<RenderSurfaceGLES*>(surface);
    const auto found = std::find_if(m_Surfaces.begin(), m_Surfaces.end(),
                                    [surface](const auto& owned) { return owned.get() == surface; });
    return found == m_Surfaces.end() ? nullptr : found->get();
}

RenderSurfaceBase* GfxDeviceGLES::GetBackBufferColorSurface()
{
    return m_Framebuffer ? &m_BackBufferColor : nullptr;
}

RenderSurfaceBase* GfxDeviceGLES::GetBackBufferDepthSurface()
{
    return m_Framebuffer ? &m_BackBufferDepth : nullptr;
}

RenderSurfaceGLES& GfxDeviceGLES::ReuseOrCreateSurface(RenderSurfaceBase* existing)
{
    // The device's back buffer is never rewritten by the shell's surfaces.
    RenderSurfaceGLES* surface = FindSurface(existing);
    if (surface && !surface->backBuffer)
        return *surface;
    m_Surfaces.push_back(std::make_unique<RenderSurfaceGLES>());
    return *m_Surfaces.back();
}

void GfxDeviceGLES::ForgetTexture(RenderSurfaceGLES& surface)
{
    if (surface.textureID)
        m_TextureIds.Erase(surface.textureID);
    surface.textureID = 0;
}

RenderSurfaceBase* GfxDeviceGLES::WrapSurface(RenderSurfaceBase* existing, bool color, uint32_t texture,
                                              uint32_t renderbuffer, uint32_t format, const RenderSurfaceDesc& desc)
{
    RenderSurfaceGLES& surface = ReuseOrCreateSurface(existing);
    if (texture)
    {
        if (!surface.textureID)
            surface.textureID = CreateTextureID();
        m_TextureIds.Set(surface.textureID, {texture, GL_TEXTURE_2D});
    }
    else
        ForgetTexture(surface);
    surface.width = desc.width;
    surface.height = desc.height;
    surface.depth = 1;
    surface.samples = std::max(desc.samples, 1);
    surface.flags = format == GL_SRGB8_ALPHA8 ? uint32_t(kRenderSurfaceSRGB) : 0u;
    surface.dimension = kRenderSurfaceDimension2D;
    surface.loadAction = kRenderSurfaceLoad;
    surface.invalidateRequested = 0;
    surface.colorSurface = color ? 1 : 0;
    surface.renderbuffer = texture ? 0 : renderbuffer;
    surface.format = format;
    // A packed depth-stencil renderbuffer is its own stencil buffer.
    surface.stencilRenderbuffer = !color && format == GL_DEPTH24_STENCIL8 ? surface.renderbuffer : 0;
    return &surface;
}

RenderSurfaceBase* GfxDeviceGLES::CreatePlaceholderSurface(RenderSurfaceBase* existing, bool color,
                                                           const RenderSurfaceDesc& desc)
{
    RenderSurfaceGLES& surface = ReuseOrCreateSurface(existing);
    ForgetTexture(surface);
    surface = RenderSurfaceGLES{};
    surface.width = desc.width;
    surface.height = desc.height;
    surface.flags = kRenderSurfaceNoStorage;
    surface.colorSurface = color ? 1 : 0;
    return &surface;
}

void GfxDeviceGLES::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    RenderSurfaceGLES* record = FindSurface(surface);
    if (!record || record->backBuffer)
        return;
    ForgetTexture(*record);
    std::erase_if(m_SurfaceFramebuffers, [record](const SurfaceFramebuffer& entry) {
        return entry.color == record || entry.depth == record;
    });
    if (m_Target.color == record || m_Target.depth == record)
        m_Target = RenderTarget{};
    std::erase_if(m_Surfaces, [record](const auto& owned) { return owned.get() == record; });
}

void GfxDeviceGLES::RegisterSurfaceFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                               uint32_t framebuffer)
{
    if ((color && !FindSurface(color)) || (depth && !FindSurface(depth)) || (!color && !depth))
        return;
    // A pair has one framebuffer: the latest registration replaces an earlier one.
    std::erase_if(m_SurfaceFramebuffers, [color, depth](const SurfaceFramebuffer& entry) {
        return entry.color == color && entry.depth == depth;
    });
    m_SurfaceFramebuffers.push_back({color, depth, framebuffer});
    if (m_Target.valid && m_Target.color == color && m_Target.depth == depth)
        m_Target.framebuffer = framebuffer;
}

const GfxDeviceGLES::SurfaceFramebuffer* GfxDeviceGLES::FindPairEntry(const RenderSurfaceBase* color,
                                                                       const RenderSurfaceBase* depth) const
{
    for (const SurfaceFramebuffer& entry : m_SurfaceFramebuffers)
        if (entry.color == color && entry.depth == depth)
            return &entry;
    return nullptr;
}

uint32_t GfxDeviceGLES::FindSurfaceFramebuffer(const RenderSurfaceBase* color, const RenderSurfaceBase* depth) const
{
    const SurfaceFramebuffer* entry = FindPairEntry(color, depth);
    return entry ? entry->framebuffer : 0;
}

bool GfxDeviceGLES::SetRenderTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    const SurfaceFramebuffer* found = FindPairEntry(color, depth);
    if (!found)
        return false;
    // Registration only takes the device's own surfaces, so both are found.
    m_Target = {FindSurface(color), FindSurface(depth), found->framebuffer, true};
    BindFramebuffer(kFramebufferTargetDrawAndRead, m_Target.framebuffer);
    ApplyTargetViewport();
    return true;
}

bool GfxDeviceGLES::SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (!SetRenderTarget(color, depth))
        return false;
    const RenderSurfaceGLES* sized = m_Target.color ? m_Target.color : m_Target.depth;
    m_Stats.SetScreenParams(sized->width, sized->height, -1, -1, -1, sized->samples);
    return true;
}

void GfxDeviceGLES::ApplyTargetViewport()
{
    const RenderSurfaceGLES* sized = m_Target.color ? m_Target.color : m_Target.depth;
    if (sized)
        glViewport(0, 0, sized->width, sized->height);
}

void GfxDeviceGLES::PrepareBlitter(BlitterRecordGLES& blitter)
{
    if (blitter.program)
        return;
    blitter.vertexShader = CompileShader(GL_VERTEX_SHADER, kBlitVertexShader);
    blitter.fragmentShader = CompileShader(GL_FRAGMENT_SHADER, kBlitFragmentShader);
    GLint linked = GL_FALSE;
    if (blitter.vertexShader && blitter.fragmentShader)
    {
        blitter.program = glCreateProgram();
        glAttachShader(blitter.program, blitter.vertexShader);
        glAttachShader(blitter.program, blitter.fragmentShader);
        glBindAttribLocation(blitter.program, kBlitPositionAttribute, "position");
        glBindAttribLocation(blitter.program, kBlitTexCoordAttribute, "texcoord");
        glLinkProgram(blitter.program);
        glGetProgramiv(blitter.program, GL_LINK_STATUS, &linked);
    }
    if (linked != GL_TRUE)
    {
        LogDeviceError("OpenGL ES device: the full-screen copy program could not be built");
        DestroyBlitter(blitter);
        return;
    }
    blitter.uvOffsetAndScaleLocation = glGetUniformLocation(blitter.program, "uvOffsetAndScale");
    blitter.textureLocation = glGetUniformLocation(blitter.program, "tex");

    // One quad over the whole target: position, then texture coordinates.
    static constexpr float kVertices[] = {-1.0f, -1.0f, 0.0f, 0.0f, 1.0f, -1.0f, 1.0f, 0.0f,
                                          1.0f,  1.0f,  1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 1.0f};
    static constexpr uint16_t kIndices[] = {0, 1, 2, 0, 2, 3};
    GLint previousArrayBuffer = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousArrayBuffer);
    glGenBuffers(1, &blitter.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, blitter.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kVertices), kVertices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(previousArrayBuffer));
    glGenBuffers(1, &blitter.indexBuffer);
    // The index buffer is bound to the default vertex array only while it is filled.
    GLint previousIndexBuffer = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &previousIndexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, blitter.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kIndices), kIndices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GLuint(previousIndexBuffer));
}

void GfxDeviceGLES::DestroyBlitter(BlitterRecordGLES& blitter)
{
    if (blitter.program)
        glDeleteProgram(blitter.program);
    for (GLuint shader : {blitter.vertexShader, blitter.fragmentShader})
        if (shader)
            glDeleteShader(shader);
    for (GLuint buffer : {blitter.vertexBuffer, blitter.indexBuffer})
        if (buffer)
            glDeleteBuffers(1, &buffer);
    blitter = BlitterRecordGLES{};
}

bool GfxDeviceGLES::BlitTexture(const BlitterRecordGLES& blitter, TextureID texture)
{
    const NativeTextureRecord* source = m_TextureIds.Find(texture);
    if (!source || !blitter.program || !m_Target.valid)
        return false;
    BindFramebuffer(kFramebufferTargetDrawAndRead, m_Target.framebuffer);
    ApplyTargetViewport();
    // A plain copy: no test, blend or mask may touch it.
    for (GLenum capability : {GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_CULL_FACE})
        glDisable(capability);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (m_ApiMajorVersion >= 3)
        glBindVertexArray(0);

    glUseProgram(blitter.program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(source->target, source->name);
    glUniform1i(blitter.textureLocation, 0);
    glUniform4f(blitter.uvOffsetAndScaleLocation, 0.0f, 0.0f, 1.0f, 1.0f);
    glBindBuffer(GL_ARRAY_BUFFER, blitter.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, blitter.indexBuffer);
    glEnableVertexAttribArray(kBlitPositionAttribute);
    glEnableVertexAttribArray(kBlitTexCoordAttribute);
    glVertexAttribPointer(kBlitPositionAttribute, 2, GL_FLOAT, GL_FALSE, kBlitVertexStride, nullptr);
    glVertexAttribPointer(kBlitTexCoordAttribute, 2, GL_FLOAT, GL_FALSE, kBlitVertexStride,
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    glDisableVertexAttribArray(kBlitPositionAttribute);
    glDisableVertexAttribArray(kBlitTexCoordAttribute);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glUseProgram(0);
    return true;
}

void GfxDeviceGLES::Shutdown()
{
    const GfxDevicePlatform& platform = GetGfxDevicePlatform();
    if (m_UsesPlatformContext)
    {
        // The contexts and every GL object of the surfaces are the platform's; only the copy's
        // objects, made on the rendering context, go with the device.
        if (platform.acquireContext)
            platform.acquireContext();
        if (platform.destroyBlitter)
            platform.destroyBlitter();
    }
    else if (m_Context.context)
    {
        // The GL objects belong to the context: delete them while it is current.
        MakeEGLContextCurrent(m_Display, m_Context);
        if (platform.destroyBlitter)
            platform.destroyBlitter();
        GLuint framebuffer = m_Framebuffer;
        GLuint renderbuffer = m_BackBufferColor.renderbuffer;
        if (framebuffer)
            glDeleteFramebuffers(1, &framebuffer);
        if (renderbuffer)
            glDeleteRenderbuffers(1, &renderbuffer);
        MakeEGLContextCurrent(m_Display, {});
        DestroyEGLContext(m_Display, m_Context);
    }
    m_Display = SharedEGLDisplay();
    m_Framebuffer = 0;
    m_Surfaces.clear();
    m_SurfaceFramebuffers.clear();
    m_Target = RenderTarget{};
    m_TextureIds.Clear();
}

GfxDeviceGLES* GetGfxDeviceGLES()
{
    return IsGfxDevice() ? dynamic_cast<GfxDeviceGLES*>(&GetGfxDevice()) : nullptr;
}

std::unique_ptr<DynamicVBO> GfxDeviceGLES::CreateDynamicVBO()
{
    // The OpenGL ES buffers that a dynamic vertex buffer streams through are not built yet:
    // without one, immediate mode and dynamic batching draw nothing on this device.
    return nullptr;
}
