/*
 * Runs the engine's graphics device on OpenGL ES, on a context the platform supplies or, failing
 * that, on an EGL context and back buffer of its own. Initialisation gets a context current, loads
 * the wrapper m_Api, then builds the per-context data and the state cache that the later calls
 * depend on. Render states arrive as prebuilt objects and reach GL as differences from the current
 * one, so the m_Current pointers must match what GL holds. Surfaces are drawn to in registered
 * colour and depth pairs, each with one framebuffer. Shutdown deletes GL objects while their
 * context is current and clears the tables afterwards.
 */
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"

#include <GLES3/gl3.h>

#include "Runtime/GfxDevice/GLES/BlitProgramGLES.h"
#include "Runtime/GfxDevice/GLES/ContextsGLES.h"

#include <algorithm>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
void LogDeviceError(const char* message)
{
    LogMessage(message, 0, __FILE__, __LINE__, kLogModeError);
}


// The write mask is narrowed to eight bits and the integer alphaToMask becomes a flag, so any
// non-zero value turns it on.
BlendDescGLES BlendDescOf(const GfxBlendState& state)
{
    BlendDescGLES desc;
    desc.colorWriteMask = uint8_t(state.renderTargetWriteMask);
    desc.srcColor = state.srcBlend;
    desc.dstColor = state.dstBlend;
    desc.srcAlpha = state.srcBlendAlpha;
    desc.dstAlpha = state.dstBlendAlpha;
    desc.colorEquation = state.blendOp;
    desc.alphaEquation = state.blendOpAlpha;
    desc.alphaToMask = state.alphaToMask != 0;
    return desc;
}

StencilDescGLES StencilDescOf(const GfxStencilState& state)
{
    return {state.stencilEnable, state.readMask,   state.writeMask, state.front.func, state.front.pass,
            state.front.fail,    state.front.zFail, state.back.func, state.back.pass,  state.back.fail,
            state.back.zFail};
}

// With these factors an additive blend gives source * 1 + destination * 0, which is the source
// itself. ApplyBlendState therefore switches blending off for such a state instead of sending its
// factors.
bool IsOpaque(const BlendStateGLES& record)
{
    return record.srcColor == GL_ONE && record.dstColor == GL_ZERO && record.srcAlpha == GL_ONE &&
           record.dstAlpha == GL_ZERO;
}

} // namespace

// The platform's selection matters for the ES 3 renderer alone. Selections 2 to 5 become levels 1
// to 4, so 3 gives level 2; a value outside that range, such as the 0 passed when nothing was
// selected, asks for kGLApiES31AEP. A renderer that is not an OpenGL one gives kGLApiNone, which
// CreateGfxDeviceGLES uses to refuse it.
int32_t GLApiLevelForRenderer(GfxDeviceRenderer renderer, int32_t selectedRenderingAPI)
{
    switch (renderer)
    {
    case kGfxRendererOpenGLES20: return kGLApiES20;
    case kGfxRendererOpenGLES3x:
        return selectedRenderingAPI >= 2 && selectedRenderingAPI <= 5 ? selectedRenderingAPI - 1 : kGLApiES31AEP;
    case kGfxRendererOpenGLCore: return kGLApiCore45;
    default: return kGLApiNone;
    }
}

// Goes from a level back to its renderer family, after detection may have changed the level. A
// level outside the three families keeps the renderer passed in as current.
GfxDeviceRenderer RendererForGLApiLevel(int32_t level, GfxDeviceRenderer current)
{
    if (IsGLES2Level(level))
        return kGfxRendererOpenGLES20;
    if (IsGLES3Level(level))
        return kGfxRendererOpenGLES3x;
    if (IsGLCoreLevel(level))
        return kGfxRendererOpenGLCore;
    return current;
}

std::unique_ptr<GfxDevice> CreateGfxDeviceGLES(GfxDeviceRenderer renderer)
{
    // The selected API can be given as 0 here, because whether the level is kGLApiNone depends on
    // the renderer alone.
    if (GLApiLevelForRenderer(renderer, 0) == kGLApiNone)
        return nullptr;
    return std::make_unique<GfxDeviceGLES>(renderer);
}

// One factory serves all three renderers. Creating a device makes no GL call, so a core-profile
// device can be constructed, but Init then refuses its level and logs why.
void RegisterGfxDeviceGLES()
{
    for (GfxDeviceRenderer renderer : {kGfxRendererOpenGLES20, kGfxRendererOpenGLES3x, kGfxRendererOpenGLCore})
        RegisterGfxDeviceBackEnd(renderer, CreateGfxDeviceGLES);
}

GfxDeviceGLES::GfxDeviceGLES(GfxDeviceRenderer renderer, int32_t width, int32_t height)
    : GfxThreadableDevice(renderer), m_Width(width), m_Height(height)
{
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    Shutdown();
}

bool GfxDeviceGLES::Initialize()
{
    const auto selected = GetGfxDevicePlatform().selectedRenderingAPI;
    // The selection callback is optional. Without it the selection counts as 0, which for the ES 3
    // renderer means the highest level in GLApiLevelForRenderer.
    return Init(GLApiLevelForRenderer(m_Renderer, selected ? selected() : 0));
}

// Tries the platform's context first and counts it as available only if one is current after
// createMainContext. InitializeOnPlatformContext sets m_UsesPlatformContext, and that flag, not
// the result, decides whether the headless path runs. The version is printed last because the caps
// are read for it after the GL layer is up.
bool GfxDeviceGLES::Init(int32_t level)
{
    if (!IsGLESLevel(level))
    {
        LogDeviceError("OpenGL ES device: only the OpenGL ES levels have a context on this platform");
        return false;
    }
    const GfxDevicePlatform& platform = GetGfxDevicePlatform();
    bool initialized = false;
    if (platform.createMainContext && platform.currentContext)
    {
        platform.createMainContext();
        if (platform.currentContext())
            initialized = InitializeOnPlatformContext(level);
    }
    // No platform context: the device renders headless on one of its own.
    if (!m_UsesPlatformContext)
        initialized = InitializeOnOwnContext(level);
    if (!initialized)
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    ConsolePrint("OPENGL LOG: Creating OpenGL%s%d.%d graphics device\n", IsGLESLevel(GetApiLevel()) ? " ES " : " ",
                 caps.majorVersion, caps.minorVersion);
    return true;
}

// Needs a current context, since its first step already queries GL. The wrapper has to be
// initialised before the level is read back, because the renderer and major version follow the
// detected level and not the requested one. Both m_Contexts and m_State must exist before
// SetActiveContext, which returns without doing anything if either is missing.
void GfxDeviceGLES::InitializeGLLayer(int32_t level)
{
    ReadExtensions();
    m_Api.Init(level, GetGraphicsCaps());
    // The detection may lower the level to what the driver offers.
    m_Renderer = RendererForGLApiLevel(m_Api.GetLevel(), m_Renderer);
    m_ApiMajorVersion = IsGLES2Level(m_Api.GetLevel()) ? 2 : 3;
    m_Contexts = std::make_unique<GLContextMapGLES>(m_NativeTextures);
    m_State = std::make_unique<DeviceStateGLES>(m_Api);
    SetActiveContext(CurrentContextKey());
}

bool GfxDeviceGLES::InitializeOnPlatformContext(int32_t level)
{
    m_UsesPlatformContext = true;
    // The platform's context was made for the selected interface; its level is the device's.
    InitializeGLLayer(level);
    return true;
}

// Builds everything the headless device needs in dependency order: display, context, GL layer,
// back buffer. A failure returns at once and leaves what was already made to Shutdown, which the
// destructor calls.
bool GfxDeviceGLES::InitializeOnOwnContext(int32_t level)
{
    if (!OpenDisplay())
    {
        LogDeviceError("OpenGL ES device: no EGL display could be initialised");
        return false;
    }
    // OpenGL ES 3 unless 2 was asked for; 2 when 3 cannot be had.
    const bool es3 = !IsGLES2Level(level) && CreateContext(3);
    if (!es3 && !CreateContext(2))
    {
        LogDeviceError("OpenGL ES device: no OpenGL ES context could be created");
        return false;
    }
    InitializeGLLayer(es3 ? level : kGLApiES20);
    if (!CreateBackBuffer())
    {
        LogDeviceError("OpenGL ES device: the back buffer could not be created");
        return false;
    }
    return true;
}

bool GfxDeviceGLES::OpenDisplay()
{
    m_Display = SharedEGLDisplay::Acquire(m_UseDefaultDisplay);
    return m_Display.IsValid();
}

// m_Context is assigned only after the context has been made current. One that was created but
// could not be made current is destroyed here, so a failed attempt leaves nothing behind for the
// next version to trip over.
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
    // The driver may give a later, compatible version than asked for; the device keeps to the
    // level it asks the wrapper for.
    m_Context = context;
    return true;
}

void GfxDeviceGLES::ReadExtensions()
{
    // Read before the wrapper is loaded: the whole-name list the device answers HasExtension from.
    const auto text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // glGetString returns null when it fails, and a std::string must not be built from null. The
    // empty list makes the extension queries find nothing.
    m_Extensions = text ? text : "";
}

// The order matters. m_Framebuffer must be set before the pair is registered, because FindSurface
// recognises the two back-buffer surfaces only while it is non-zero and RegisterSurfaceFramebuffer
// ignores surfaces it cannot find. Registration in turn must precede SetBackBufferSurfaces, which
// fails for an unregistered pair. Storage is allocated in between, so the surfaces have their size
// when the screen parameters are taken from them.
bool GfxDeviceGLES::CreateBackBuffer()
{
    // Eight bits a channel; an OpenGL ES 2 context without the 8-bit extension falls back to 4.
    const uint32_t colorFormat =
        (m_ApiMajorVersion >= 3 || HasExtension("GL_OES_rgb8_rgba8")) ? GL_RGBA8 : GL_RGBA4;
    GLuint renderbuffer = 0;
    m_Api.gl.glGenRenderbuffers(1, &renderbuffer);
    m_Framebuffer = m_Api.GenFramebuffer();
    m_BackBufferColor = RenderSurfaceGLES{};
    m_BackBufferColor.backBuffer = 1;
    m_BackBufferColor.renderbuffer = renderbuffer;
    m_BackBufferColor.format = colorFormat;
    // The own back buffer has colour only.
    m_BackBufferDepth = RenderSurfaceGLES{};
    m_BackBufferDepth.backBuffer = 1;
    m_BackBufferDepth.colorSurface = 0;
    // The depth surface exists so that the pair is complete, but nothing backs it. The flag makes
    // SetDepthState replace each requested state with one that neither tests nor writes depth.
    m_BackBufferDepth.flags = kRenderSurfaceNoStorage;

    m_Api.gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    BindFramebuffer(kFramebufferTargetDrawAndRead, m_Framebuffer);
    m_Api.gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    GetCurrentFramebufferManager()->SetBackBuffer(&m_BackBufferColor, &m_BackBufferDepth, m_Framebuffer);
    RegisterSurfaceFramebuffer(&m_BackBufferColor, &m_BackBufferDepth, m_Framebuffer);
    return AllocateBackBufferStorage() && SetBackBufferSurfaces(&m_BackBufferColor, &m_BackBufferDepth);
}

// Serves both creation and resizing: the renderbuffer keeps its name and its attachment, and only
// its storage is replaced, so earlier contents are lost. The surfaces take the new size only after
// GL has accepted the storage and the framebuffer is complete.
bool GfxDeviceGLES::AllocateBackBufferStorage()
{
    m_Api.gl.glBindRenderbuffer(GL_RENDERBUFFER, m_BackBufferColor.renderbuffer);
    m_Api.gl.glRenderbufferStorage(GL_RENDERBUFFER, m_BackBufferColor.format, m_Width, m_Height);
    BindFramebuffer(kFramebufferTargetDrawAndRead, m_Framebuffer);
    if (m_Api.gl.glGetError() != GL_NO_ERROR ||
        m_Api.gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    for (RenderSurfaceGLES* surface : {&m_BackBufferColor, &m_BackBufferDepth})
    {
        surface->width = m_Width;
        surface->height = m_Height;
    }
    m_Stats.SetScreenParams(m_Width, m_Height, m_BackBufferColor.format == GL_RGBA8 ? 4 : 2, 0, 0, 1);
    return true;
}

// A platform context's size is not the device's to change, so the call is refused there. Before
// the framebuffer exists the size is only remembered, and CreateBackBuffer allocates with it
// later. Afterwards the size is checked against the driver's limit before anything is stored: with
// a limit of 4096, a request for 5000 by 100 returns false and the old size stays.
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
    const int32_t maxSize = m_Api.GetInteger(GL_MAX_RENDERBUFFER_SIZE);
    if (width > maxSize || height > maxSize)
        return false;
    m_Width = width;
    m_Height = height;
    if (!AllocateBackBufferStorage())
        return false;
    // The back buffer is selected again only if it is the current target. A resize while some
    // other surface is being drawn to leaves that target alone.
    if (m_Target.color == &m_BackBufferColor)
        SetRenderTarget(m_Target.color, m_Target.depth);
    return true;
}

bool GfxDeviceGLES::HasExtension(const char* name) const
{
    return name && HasGLExtension(m_Extensions.c_str(), name);
}

// Makes the context current on the calling thread. With a platform context this is the platform's
// job, and a missing callback counts as failure, since nothing was acquired.
bool GfxDeviceGLES::AcquireThreadOwnership()
{
    if (!m_UsesPlatformContext)
        return m_Context.context && MakeEGLContextCurrent(m_Display, m_Context);
    const auto acquire = GetGfxDevicePlatform().acquireContext;
    return acquire && acquire();
}

void GfxDeviceGLES::ReleaseThreadOwnership()
{
    // Work still queued is submitted while the context is current, because after the release this
    // thread can no longer reach it. The framebuffer manager is null until the GL layer is up, so
    // the test also covers a device that never got that far.
    if (GetCurrentFramebufferManager())
        m_Api.Submit(0);
    if (!m_UsesPlatformContext)
        MakeEGLContextCurrent(m_Display, {});
    else if (const auto release = GetGfxDevicePlatform().releaseContext)
        release();
}

// The device's own context counts as valid without asking, and so does a platform context whose
// platform offers no check.
bool GfxDeviceGLES::IsValidState() const
{
    const auto isValid = GetGfxDevicePlatform().isContextValid;
    return !m_UsesPlatformContext || !isValid || isValid();
}

// Returns false only when the platform's handler fails. If the handler reports a new context, the
// GL objects of the old one are gone and are rebuilt first. The state is invalidated in both
// cases, because the cached values can no longer be relied on to match GL.
bool GfxDeviceGLES::HandleInvalidState()
{
    const auto handle = GetGfxDevicePlatform().handleInvalidContext;
    if (!m_UsesPlatformContext || !handle)
        return true;
    bool recreated = false;
    if (!handle(&recreated))
        return false;
    if (recreated)
        RecreateResources();
    InvalidateState();
    return true;
}

// The steps go from the device's own objects to the engine's resources: draw objects are dropped,
// the per-context data is forgotten and made current again, and only then are textures, shaders
// and render textures reloaded, since loading needs a working context entry. The closing
// InvalidateState brings the caches and GL back together after whatever the reload bound.
void GfxDeviceGLES::RecreateResources()
{
    ReleaseDrawResources();
    GetDynamicVBO();
    if (m_Contexts)
    {
        m_Contexts->ForgetAll();
        // The new context's data becomes current again, so the invalidation below reaches it.
        SetActiveContext(CurrentContextKey());
    }
    ReloadGraphicsResources(kReloadTextures | kReloadShaders | kReloadRenderTextures);
    InvalidateState();
}

void GfxDeviceGLES::SetClearColor(float red, float green, float blue, float alpha)
{
    m_ClearColor = {red, green, blue, alpha};
}

// Clears only buffers that exist: colour and depth when they have storage, stencil when the depth
// surface has a stencil renderbuffer. On the device's own back buffer, whose depth has no storage,
// that leaves just the colour bit. Depth is cleared to 1 and stencil to 0. Without a valid target
// the frame still begins and is counted, but nothing is cleared.
void GfxDeviceGLES::BeginFrame()
{
    if (m_Target.valid)
    {
        ApplyTarget();
        GLbitfield buffers = HasStorage(m_Target.color) ? GL_COLOR_BUFFER_BIT : 0;
        if (HasStorage(m_Target.depth))
            buffers |= GL_DEPTH_BUFFER_BIT | (m_Target.depth->stencilRenderbuffer ? GL_STENCIL_BUFFER_BIT : 0);
        ClearWithWriteMasks(buffers, m_ClearColor, 1.0f, 0);
    }
    m_InsideFrame = true;
    ++m_FrameCount;
}

// Goes through the framebuffer manager, which was handed the device's own clear in
// SetActiveContext, so the write masks are opened in ClearWithWriteMasks. Without a current
// context the call does nothing.
void GfxDeviceGLES::Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    if (FramebufferManagerGLES* framebuffers = GetCurrentFramebufferManager())
        framebuffers->Clear(clearFlags, {color[0], color[1], color[2], color[3]}, depth, stencil);
}

void GfxDeviceGLES::EndFrame()
{
    EndDrawFrame();
    m_InsideFrame = false;
}

void GfxDeviceGLES::PresentBackBuffer()
{
    // Submitted, not waited for: the platform's present reads the frame back, and that read
    // waits for the rendering it needs (also from another context of the sharegroup, once
    // flushed here).
    m_Api.Submit(0);
    ++m_PresentCount;
    PresentThroughPlatform();
}

void GfxDeviceGLES::FinishRendering()
{
    if (GetCurrentFramebufferManager())
        m_Api.Submit(1);
}

// The wrapper's reset must come first, since ResetRenderStates only records the values that reset
// leaves in GL. The front face is sent again because m_InvertCulling survives the reset: with
// inversion on, GL would otherwise be left with clockwise front faces while the flag asks for
// counter-clockwise ones.
void GfxDeviceGLES::InvalidateState()
{
    GfxDevice::InvalidateState();
    if (m_State && m_Contexts->GetCurrent())
    {
        m_State->Reset(*m_Contexts->GetCurrent());
        ResetRenderStates();
        ApplyFrontFace();
        ForgetCurrentProgram();
        // The reset bound the context's default framebuffer: the target is bound again at its
        // next use.
        m_Contexts->GetCurrent()->GetFramebufferManager().BeginFrame();
    }
}

// OpenGL ES 2 has a single framebuffer binding, so there draw and read both become GL_FRAMEBUFFER.
// From version 3 on they differ: the read target gives GL_READ_FRAMEBUFFER. A target value beyond
// the known ones gives 0.
uint32_t GfxDeviceGLES::FramebufferTargetFor(uint32_t target, int32_t apiMajorVersion)
{
    if (target > kFramebufferTargetDrawAndRead)
        return 0;
    if (target == kFramebufferTargetDrawAndRead || apiMajorVersion < 3)
        return GL_FRAMEBUFFER;
    return target == kFramebufferTargetDraw ? GL_DRAW_FRAMEBUFFER : GL_READ_FRAMEBUFFER;
}

// Binds through the framebuffer manager and not through GL directly, so that the manager learns of
// the change. The combined target is handled as two bindings, draw first and then read.
void GfxDeviceGLES::BindFramebuffer(uint32_t target, uint32_t framebuffer)
{
    FramebufferManagerGLES* framebuffers = GetCurrentFramebufferManager();
    if (!framebuffers)
        return;
    if (target == kFramebufferTargetDraw || target == kFramebufferTargetDrawAndRead)
        framebuffers->BindFramebufferForPlatform(kFramebufferBindingDraw, framebuffer);
    if (target == kFramebufferTargetRead || target == kFramebufferTargetDrawAndRead)
        framebuffers->BindFramebufferForPlatform(kFramebufferBindingRead, framebuffer);
}

// glClear obeys the colour, depth and stencil write masks, so a mask left closed by the last draw
// would keep the clear from reaching its buffer. Each mask is opened through a state object, which
// keeps the m_Current pointers in step with GL; a later request for the earlier state then differs
// from the current one and closes the mask again. The Apply functions are used for colour and
// depth because the Set functions may substitute a state that suits the target.
void GfxDeviceGLES::ClearWithWriteMasks(uint32_t buffers, const std::array<float, 4>& color, float depth,
                                        int32_t stencil)
{
    // The states opened for the clear stay current afterwards.
    if (buffers & GL_COLOR_BUFFER_BIT)
        ApplyBlendState(WithColorMask(GetCurrentBlendState(), kColorWriteAll));
    if (buffers & GL_DEPTH_BUFFER_BIT)
    {
        GfxDepthState writing = GetCurrentDepthState()->sourceState;
        writing.depthWrite = 1;
        ApplyDepthState(CreateDepthState(writing));
    }
    if (buffers & GL_STENCIL_BUFFER_BIT)
    {
        GfxStencilState writing = GetCurrentStencilState()->sourceState;
        writing.writeMask = 0xFF;
        SetStencilState(CreateStencilState(writing), GetCurrentStencilRef());
    }
    m_Api.Clear(buffers, color, stencil, depth);
}

// Sends nothing to GL; it records what GL already holds. It must therefore run directly after a
// wrapper reset. It also gives the Apply functions the non-null previous state that they read
// their differences from.
void GfxDeviceGLES::ResetRenderStates()
{
    // The wrapper's reset left GL with these: no depth test or write, opaque writes of every
    // channel, the stencil test off, back faces culled without bias, clockwise front faces.
    m_CurrentDepthState = CreateDepthState(GfxDepthState{0, kFuncDisabled});
    m_CurrentBlendState = CreateBlendState(GfxBlendState{});
    m_CurrentRasterState = m_RequestedRasterState = CreateRasterState(GfxRasterState{});
    // The wrapper's stencil cache is empty after its reset: the first stencil state reaches GL.
    m_CurrentStencilState = CreateStencilState(GfxStencilState{});
    // No ordinary reference value is -1, so the first SetStencilState after a reset is not skipped
    // as a repeat, even when it passes the same state object.
    m_CurrentStencilRef = -1;
    m_NegativeScaleWinding = false;
    m_ScissorEnabled = false;
}

// The GL values are worked out once, when the state object is made, so switching between states
// later costs only comparisons.
DeviceBlendStateGLES::DeviceBlendStateGLES(const GfxBlendState& state)
    : DeviceBlendState(state), gl(GLEnumTablesGLES::TranslateBlend(BlendDescOf(state)))
{
}

// A disabled test has no GL function, so 0 is stored in its place. ApplyDepthState never passes it
// on, because for kFuncDisabled it turns the test off instead of calling glDepthFunc.
DeviceDepthStateGLES::DeviceDepthStateGLES(const GfxDepthState& state)
    : DeviceDepthState(state),
      glCompareFunction(state.depthFunc == kFuncDisabled ? 0u : GLEnumTablesGLES::CompareFunction(state.depthFunc))
{
}

DeviceStencilStateGLES::DeviceStencilStateGLES(const GfxStencilState& state)
    : DeviceStencilState(state), gl(GLEnumTablesGLES::TranslateStencil(StencilDescOf(state)))
{
}

// Returns the same pointer when the mask already matches, so that the pointer comparison in
// ApplyBlendState can recognise that nothing changed.
const DeviceBlendState* GfxDeviceGLES::WithColorMask(const DeviceBlendState* state, uint32_t mask)
{
    if (state->sourceState.renderTargetWriteMask == mask)
        return state;
    GfxBlendState masked = state->sourceState;
    masked.renderTargetWriteMask = mask;
    return CreateBlendState(masked);
}

// The target is considered before the state itself. If its colour surface has no storage, the mask
// is forced to 0 and the rest of the state is kept. Otherwise a state that writes no channel is
// replaced by the plain colour-off state, so that states differing only in unused blending do not
// cause GL calls.
void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state)
{
    if (!state || !m_State)
        return;
    if (m_Target.valid && m_Target.color && (m_Target.color->flags & kRenderSurfaceNoStorage))
        state = WithColorMask(state, 0);
    else if (state->sourceState.renderTargetWriteMask == 0)
    {
        // Nothing is written: the colour-off state, whatever blending was asked for.
        GfxBlendState off;
        off.renderTargetWriteMask = 0;
        state = CreateBlendState(off);
    }
    ApplyBlendState(state);
}

void GfxDeviceGLES::ApplyBlendState(const DeviceBlendState* state)
{
    if (state == m_CurrentBlendState)
        return;
    const BlendStateGLES& now = static_cast<const DeviceBlendStateGLES*>(state)->gl;
    const BlendStateGLES& was = static_cast<const DeviceBlendStateGLES*>(m_CurrentBlendState)->gl;
    m_CurrentBlendState = state;
    if (now.desc.colorWriteMask != was.desc.colorWriteMask)
    {
        const uint32_t mask = now.desc.colorWriteMask;
        m_Api.gl.glColorMask((mask & kColorWriteR) != 0, (mask & kColorWriteG) != 0, (mask & kColorWriteB) != 0,
                             (mask & kColorWriteA) != 0);
    }
    if (IsOpaque(now))
        m_Api.Disable(kCapBlend);
    else
    {
        // An opaque state never sends its equations, so GL may still hold those of an earlier
        // state. Suppose additive blending is followed by an opaque state that names max, then by
        // a blending state with max: the last two equations compare equal although GL is still
        // adding. Sending everything after an opaque state covers that case.
        const bool wasOpaque = IsOpaque(was);
        m_Api.Enable(kCapBlend);
        if (wasOpaque || now.srcColor != was.srcColor || now.dstColor != was.dstColor || now.srcAlpha != was.srcAlpha ||
            now.dstAlpha != was.dstAlpha)
            m_Api.gl.glBlendFuncSeparate(now.srcColor, now.dstColor, now.srcAlpha, now.dstAlpha);
        if (wasOpaque || now.colorEquation != was.colorEquation || now.alphaEquation != was.alphaEquation)
        {
            // Equations the driver cannot express leave the previous ones in place.
            const GraphicsCaps& caps = GetGraphicsCaps();
            if (now.kind & kBlendKindAdvanced)
            {
                if (caps.hasAdvancedBlend)
                    m_Api.gl.glBlendEquation(now.colorEquation);
            }
            else if (caps.hasBlendMinMax || !(now.kind & kBlendKindMinMax))
                m_Api.gl.glBlendEquationSeparate(now.colorEquation, now.alphaEquation);
        }
    }
    if (now.desc.alphaToMask)
        m_Api.Enable(kCapSampleAlphaToCoverage);
    else
        m_Api.Disable(kCapSampleAlphaToCoverage);
}

// A target without a usable depth buffer gets a state with neither test nor write, whatever was
// asked for. Until a valid target is set, the requested state is applied unchanged.
void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    if (!state || !m_State)
        return;
    if (m_Target.valid && (!m_Target.depth || (m_Target.depth->flags & kRenderSurfaceNoStorage)))
        state = CreateDepthState(GfxDepthState{0, kFuncDisabled});
    ApplyDepthState(state);
}

// The compare function is sent only along with an enabled test. Going from kFuncDisabled to a
// less-than test enables the test and sets the function; going back only disables it, and the next
// enabling sends a function again because it differs from kFuncDisabled.
void GfxDeviceGLES::ApplyDepthState(const DeviceDepthState* state)
{
    if (state == m_CurrentDepthState)
        return;
    const auto& now = *static_cast<const DeviceDepthStateGLES*>(state);
    const auto& was = *static_cast<const DeviceDepthStateGLES*>(m_CurrentDepthState);
    m_CurrentDepthState = state;
    if (now.sourceState.depthFunc != was.sourceState.depthFunc)
    {
        if (now.sourceState.depthFunc == kFuncDisabled)
            m_Api.Disable(kCapDepthTest);
        else
        {
            m_Api.Enable(kCapDepthTest);
            m_Api.gl.glDepthFunc(now.glCompareFunction);
        }
    }
    if (now.sourceState.depthWrite != was.sourceState.depthWrite)
        m_Api.gl.glDepthMask(now.sourceState.depthWrite ? GL_TRUE : GL_FALSE);
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    // The reference value is not part of the state object, so both must match before the call can
    // be skipped.
    if (!state || !m_State || (state == m_CurrentStencilState && stencilRef == m_CurrentStencilRef))
        return;
    m_CurrentStencilState = state;
    m_CurrentStencilRef = stencilRef;
    m_Api.SetStencilState(&static_cast<const DeviceStencilStateGLES*>(state)->gl, stencilRef);
}

// Keeps what the caller asked for apart from what is applied, which is the request combined with
// the global biases and the forced cull mode. Passing null keeps the last request and combines it
// afresh, which is how a changed override takes effect without the caller setting its state again.
void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    if (state)
        m_RequestedRasterState = state;
    if (!m_State || !m_RequestedRasterState)
        return;
    ApplyRasterState(m_RasterStates.Find(ApplyRasterOverrides(
        m_RequestedRasterState->sourceState, m_GlobalDepthBias, m_GlobalSlopeDepthBias, m_ForceCullMode)));
}

void GfxDeviceGLES::ApplyRasterState(const DeviceRasterState* state)
{
    if (state == m_CurrentRasterState)
        return;
    const GfxRasterState& now = state->sourceState;
    const GfxRasterState& was = m_CurrentRasterState->sourceState;
    m_CurrentRasterState = state;
    if (now.cullMode != was.cullMode)
        m_Api.SetCullMode(now.cullMode);
    if (now.slopeScaledDepthBias != was.slopeScaledDepthBias || now.depthBias != was.depthBias)
    {
        m_Api.gl.glPolygonOffset(now.slopeScaledDepthBias, float(now.depthBias));
        // The offset is on as soon as either part is non-zero: a slope of 1 with a constant bias
        // of 0 enables it, and only 0 with 0 disables it.
        if (now.slopeScaledDepthBias == 0.0f && now.depthBias == 0)
            m_Api.Disable(kCapPolygonOffsetFill);
        else
            m_Api.Enable(kCapPolygonOffsetFill);
    }
}

void GfxDeviceGLES::SetForceCullMode(int32_t cullMode)
{
    if (cullMode == m_ForceCullMode)
        return;
    m_ForceCullMode = cullMode;
    SetRasterState(nullptr);
}

void GfxDeviceGLES::SetInvertCulling(bool invert)
{
    if (invert == m_InvertCulling)
        return;
    m_InvertCulling = invert;
    ApplyFrontFace();
}

// Kept apart from m_InvertCulling because the two can cancel out: with both set, ApplyFrontFace
// sends GL_CW, the same as with neither.
void GfxDeviceGLES::SetNegativeScaleWinding(bool flip)
{
    if (flip == m_NegativeScaleWinding)
        return;
    m_NegativeScaleWinding = flip;
    ApplyFrontFace();
}

void GfxDeviceGLES::ApplyFrontFace()
{
    // The engine's front faces wind clockwise; a flip (the two flags differ) makes them
    // counter-clockwise.
    if (m_State)
        m_Api.gl.glFrontFace(m_InvertCulling == m_NegativeScaleWinding ? GL_CW : GL_CCW);
}

void GfxDeviceGLES::SetViewport(const GfxRect& rect)
{
    // Stored before the manager is looked up, so the device remembers the rectangle even when
    // there is no current context to pass it to.
    m_Viewport = rect;
    if (FramebufferManagerGLES* framebuffers = GetCurrentFramebufferManager())
        framebuffers->SetViewport({rect.x, rect.y, rect.width, rect.height});
}

void GfxDeviceGLES::SetScissorRect(const GfxRect& rect)
{
    FramebufferManagerGLES* framebuffers = GetCurrentFramebufferManager();
    if (!framebuffers)
        return;
    if (!m_ScissorEnabled)
    {
        m_Api.Enable(kCapScissorTest);
        m_ScissorEnabled = true;
    }
    m_ScissorRect = rect;
    framebuffers->SetScissor({rect.x, rect.y, rect.width, rect.height});
}

void GfxDeviceGLES::DisableScissor()
{
    if (!m_ScissorEnabled)
        return;
    m_Api.Disable(kCapScissorTest);
    m_ScissorEnabled = false;
}

// Finds a surface by comparing addresses and does not dereference the pointer, so one that was
// freed or belongs to another device gives null. The two back-buffer records are members and not
// entries of m_Surfaces, and they count only once the device has its own framebuffer.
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

// The back buffer is the device's own framebuffer's, or the surfaces the shell handed over.
RenderSurfaceBase* GfxDeviceGLES::GetBackBufferColorSurface()
{
    if (m_Framebuffer)
        return &m_BackBufferColor;
    const FramebufferManagerGLES* framebuffers = GetCurrentFramebufferManager();
    return framebuffers && framebuffers->GetBackBufferSet().colorCount ? framebuffers->GetBackBufferSet().colors[0]
                                                                        : nullptr;
}

RenderSurfaceBase* GfxDeviceGLES::GetBackBufferDepthSurface()
{
    if (m_Framebuffer)
        return &m_BackBufferDepth;
    const FramebufferManagerGLES* framebuffers = GetCurrentFramebufferManager();
    return framebuffers ? framebuffers->GetBackBufferSet().depth : nullptr;
}

// Rewrites the surface passed in if the device owns it, so pointers held elsewhere stay good; null
// or an unknown surface gets a new record. Each record has its own allocation, so references stay
// valid when m_Surfaces grows.
RenderSurfaceGLES& GfxDeviceGLES::ReuseOrCreateSurface(RenderSurfaceBase* existing)
{
    // The device's back buffer is never rewritten by the shell's surfaces.
    RenderSurfaceGLES* surface = FindSurface(existing);
    if (surface && !surface->backBuffer)
        return *surface;
    m_Surfaces.push_back(std::make_unique<RenderSurfaceGLES>());
    return *m_Surfaces.back();
}

// The ID is the key in all three tables, so the entries must go before it is set to 0. A surface
// without a texture already has 0 and is left as it is.
void GfxDeviceGLES::ForgetTexture(RenderSurfaceGLES& surface)
{
    if (surface.textureID)
    {
        m_NativeTextures.Erase(surface.textureID);
        m_RenderTextureFormats.erase(surface.textureID);
        m_TextureSampling.erase(surface.textureID);
    }
    surface.textureID = 0;
}

// Describes GL objects made elsewhere as a device surface. A texture takes precedence over a
// renderbuffer. When a surface is wrapped again with another texture, its textureID stays and only
// the GL name behind it changes, so users of the ID follow along; the remembered sampling is
// dropped because it described the previous texture.
RenderSurfaceBase* GfxDeviceGLES::WrapSurface(RenderSurfaceBase* existing, bool color, uint32_t texture,
                                              uint32_t renderbuffer, uint32_t format, const RenderSurfaceDesc& desc)
{
    RenderSurfaceGLES& surface = ReuseOrCreateSurface(existing);
    if (texture)
    {
        if (!surface.textureID)
            surface.textureID = CreateTextureID();
        ForgetTextureSampling(surface.textureID);
        m_NativeTextures.Set(surface.textureID, {texture, GL_TEXTURE_2D});
    }
    else
        ForgetTexture(surface);
    surface.width = desc.width;
    surface.height = desc.height;
    surface.depth = 1;
    // A description may say 0 samples for a surface without multisampling; that is stored as 1.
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
    // Must happen before the record is overwritten: the assignment resets textureID, and the table
    // entries under the old ID could then no longer be found.
    ForgetTexture(surface);
    surface = RenderSurfaceGLES{};
    surface.width = desc.width;
    surface.height = desc.height;
    surface.flags = kRenderSurfaceNoStorage;
    surface.colorSurface = color ? 1 : 0;
    return &surface;
}

// Removes the surface from every list that holds its address before the record itself is
// destroyed, which is why the erase from m_Surfaces comes last. Unknown surfaces and back buffers
// are ignored. If the surface is either half of the current target, the whole target is dropped.
void GfxDeviceGLES::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    RenderSurfaceGLES* record = FindSurface(surface);
    if (!record || record->backBuffer)
        return;
    if (FramebufferManagerGLES* framebuffers = GetCurrentFramebufferManager())
        framebuffers->ForgetSurface(*record, m_Contexts.get());
    m_PendingMipmaps.Forget(record);
    ForgetTexture(*record);
    std::erase_if(m_SurfaceFramebuffers, [record](const SurfaceFramebuffer& entry) {
        return entry.color == record || entry.depth == record;
    });
    if (m_Target.color == record || m_Target.depth == record)
        m_Target = RenderTarget{};
    // No active-target question may answer a freed surface.
    for (RenderSurfaceBase*& active : m_ActiveTargets.color)
        if (active == surface)
            active = nullptr;
    if (m_ActiveTargets.depth == surface)
        m_ActiveTargets.depth = nullptr;
    std::erase_if(m_Surfaces, [record](const auto& owned) { return owned.get() == record; });
}

// Accepts a pair with one side null, such as colour without depth, but not an empty one, and only
// surfaces the device knows. SetRenderTarget and SetBackBufferSurfaces rely on this and do not
// check again. If the pair is the current target, its recorded framebuffer is updated too.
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

// An unregistered pair returns false before anything changes, so the previous target stays in
// force. A registered one needs a current context, because the manager is dereferenced without a
// check. The set is registered with its framebuffer before it is activated, and ApplyTarget then
// binds it at once instead of waiting for the next draw.
bool GfxDeviceGLES::SetRenderTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    const SurfaceFramebuffer* found = FindPairEntry(color, depth);
    if (!found)
        return false;
    // Registration only takes the device's own surfaces, so both are found.
    m_Target = {FindSurface(color), FindSurface(depth), found->framebuffer, true};
    // The one list every active-target question reads, as SetRenderTargets keeps it.
    m_ActiveTargets = RenderTargetSet{};
    m_ActiveTargets.color[0] = color;
    m_ActiveTargets.colorCount = color ? 1 : 0;
    m_ActiveTargets.depth = depth;
    FramebufferManagerGLES& framebuffers = *GetCurrentFramebufferManager();
    const RenderTargetSetGLES set = RenderTargetSetGLES::Of(m_Target.color, m_Target.depth);
    framebuffers.RegisterFramebuffer(set, found->framebuffer);
    framebuffers.ActivateSet(set);
    ApplyTarget();
    return true;
}

bool GfxDeviceGLES::SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (!SetRenderTarget(color, depth))
        return false;
    GetCurrentFramebufferManager()->SetBackBuffer(m_Target.color, m_Target.depth, m_Target.framebuffer);
    // Registration refuses an empty pair, so at least one of the two is set and sized cannot be
    // null.
    const RenderSurfaceGLES* sized = m_Target.color ? m_Target.color : m_Target.depth;
    m_Stats.SetScreenParams(sized->width, sized->height, -1, -1, -1, sized->samples);
    return true;
}

void GfxDeviceGLES::ApplyTarget()
{
    // Reads (the platform's present, screenshots) see what the device draws into.
    FramebufferManagerGLES& framebuffers = *GetCurrentFramebufferManager();
    // The pending change has to be carried out first; otherwise GetCurrentFramebuffer could still
    // name the previous framebuffer, and reads would be bound to that one.
    framebuffers.ApplyPending();
    m_Api.BindFramebuffer(kFramebufferBindingRead, framebuffers.GetCurrentFramebuffer());
}

void GfxDeviceGLES::PrepareBlitter(BlitProgramGLES& blitter)
{
    GLWrapperGLES* api = GetActiveGLWrapper();
    if (api && !blitter.Create(*api, kBlitOutputOpaque, false))
        LogDeviceError("OpenGL ES device: the full-screen copy program could not be built");
}

void GfxDeviceGLES::DestroyBlitter(BlitProgramGLES& blitter)
{
    if (GLWrapperGLES* api = GetActiveGLWrapper())
        blitter.Destroy(*api);
    // Runs even when there is no active wrapper to delete with, so the copy program does not keep
    // names that no longer mean anything.
    blitter.Forget();
}

// Needs a valid target and a texture with a native record, and returns false without drawing if
// either is missing. The target is applied first, so that the copy lands in it and not in a
// framebuffer bound in the meantime.
bool GfxDeviceGLES::BlitTexture(BlitProgramGLES& blitter, TextureID texture)
{
    if (!m_Target.valid || !m_NativeTextures.Find(texture))
        return false;
    ApplyTarget();
    m_Api.Disable(kCapScissorTest);
    return blitter.BlitFull(*this, texture);
}

// With a context of either kind, the blitter and the draw resources go first, then the device's
// own objects, all while the context is current. The context itself is destroyed only if the
// device created it. The tables are cleared at the end for every case, including a device that
// never got a context.
void GfxDeviceGLES::Shutdown()
{
    const GfxDevicePlatform& platform = GetGfxDevicePlatform();
    if (m_UsesPlatformContext)
    {
        // The contexts and every GL object of the surfaces are the platform's; only the copy's
        // objects, made on the rendering context, and the device's own objects go with the device.
        if (platform.acquireContext)
            platform.acquireContext();
        if (platform.destroyBlitter)
            platform.destroyBlitter();
        ReleaseDrawResources();
        ReleaseDeviceObjects();
    }
    else if (m_Context.context)
    {
        // The GL objects belong to the context: delete them while it is current.
        MakeEGLContextCurrent(m_Display, m_Context);
        if (platform.destroyBlitter)
            platform.destroyBlitter();
        ReleaseDrawResources();
        ReleaseDeviceObjects();
        if (m_Framebuffer)
            m_Api.DeleteFramebuffer(m_Framebuffer, 0);
        if (m_BackBufferColor.renderbuffer)
            m_Api.DeleteRenderbuffer(m_BackBufferColor.renderbuffer);
        MakeEGLContextCurrent(m_Display, {});
        DestroyEGLContext(m_Display, m_Context);
    }
    // The display is let go only after the context is destroyed, since destroying the context
    // needs it.
    m_Display = SharedEGLDisplay();
    m_Framebuffer = 0;
    m_BackBufferColor = RenderSurfaceGLES{};
    m_Surfaces.clear();
    m_SurfaceFramebuffers.clear();
    m_Target = RenderTarget{};
    // Cleared after ReleaseDeviceObjects, which looks up the GL names of the owned textures in
    // this table.
    m_NativeTextures.Clear();
}

void* GfxDeviceGLES::CurrentContextKey() const
{
    if (!m_UsesPlatformContext)
        return m_Context.context;
    const auto current = GetGfxDevicePlatform().currentContext;
    return current ? current() : nullptr;
}

FramebufferManagerGLES* GfxDeviceGLES::GetCurrentFramebufferManager()
{
    return m_Contexts ? m_Contexts->GetCurrentFramebufferManager() : nullptr;
}

// Switches the device to the data kept for one context, creating a consistent start: the state
// cache is reset against that context, then the device's own record of the render states. A null
// key stands for the master context. It also hands the manager what it needs from the device,
// namely the list of pending mipmaps and the clear function.
void GfxDeviceGLES::SetActiveContext(void* key)
{
    if (!m_Contexts || !m_State)
        return;
    const uintptr_t contextKey = key ? reinterpret_cast<uintptr_t>(key) : GLContextMapGLES::kMasterContextKey;
    GLContextDataGLES& context = m_Contexts->MakeCurrent(m_Api, contextKey);
    m_State->Reset(context);
    ResetRenderStates();
    m_PendingMipmaps.Generate(m_Api, m_NativeTextures);
    FramebufferManagerGLES& framebuffers = context.GetFramebufferManager();
    framebuffers.SetPendingMipmaps(&m_PendingMipmaps);
    // Clears open the write masks through the render states, so repeated clears cost no mask call.
    framebuffers.SetDeviceClear([this](uint32_t flags, const std::array<float, 4>& color, float depth,
                                       int32_t stencil) {
        const uint32_t buffers = ((flags & kGfxClearColor) ? GL_COLOR_BUFFER_BIT : 0u) |
                                 ((flags & kGfxClearDepth) ? GL_DEPTH_BUFFER_BIT : 0u) |
                                 ((flags & kGfxClearStencil) ? GL_STENCIL_BUFFER_BIT : 0u);
        ClearWithWriteMasks(buffers, color, depth, stencil);
    });
    framebuffers.OnContextMadeCurrent();
}

// Deletes only textures and renderbuffers the device made itself; wrapped ones belong to whoever
// supplied them. The context must be current. Once m_State and m_Contexts are reset,
// GetCurrentFramebufferManager returns null and the methods guarded by either of them do nothing.
void GfxDeviceGLES::ReleaseDeviceObjects()
{
    for (TextureID texture : m_OwnedTextures)
        if (const NativeTextureRecord* record = m_NativeTextures.Find(texture); record && record->name != 0)
        {
            uint32_t name = record->name;
            m_Api.DeleteTexture(name);
        }
    m_OwnedTextures.clear();
    m_TextureSampling.clear();
    for (uint32_t renderbuffer : m_OwnedRenderbuffers)
        m_Api.DeleteRenderbuffer(renderbuffer);
    m_OwnedRenderbuffers.clear();
    m_State.reset();
    m_Contexts.reset();
}

// Gives null both when there is no device and when the current one is of another class.
// IsGfxDevice is asked first because GetGfxDevice returns a reference and so cannot report that
// none exists.
GfxDeviceGLES* GetGfxDeviceGLES()
{
    return IsGfxDevice() ? dynamic_cast<GfxDeviceGLES*>(&GetGfxDevice()) : nullptr;
}

// Returns null when no factory is registered, so a caller has to allow for a device without a
// dynamic buffer. The caps decide the buffer layout, so the GL layer should be up before this
// runs.
std::unique_ptr<DynamicVBO> GfxDeviceGLES::CreateDynamicVBO()
{
    const DynamicVBOFactory factory = GetDynamicVBOFactory();
    if (!factory)
        return nullptr;
    // Appending chunks to large buffers needs mapping parts of them; without it every chunk
    // takes a buffer of its own.
    if (GetGraphicsCaps().gles.hasMapBufferRange)
        return factory(*this, 2, 1048576, 65536);
    return factory(*this, 1, 0, 0);
}
