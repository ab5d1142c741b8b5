/*
 * Builds and tears down the OpenGL ES buffers behind one display surface and moves a finished
 * frame from them to the screen. A surface has up to three color stages, a multisampled buffer, an
 * off-screen texture and the displayable renderbuffer, and the engine renders into the first of
 * these that exists. GL names in the surface double as state: zero means the piece is absent, and
 * later steps choose their path by it. InitRenderingGLES has to run first, because the capability
 * flags it fills steer the depth format, multisampling and discards. Building goes system part,
 * targets, depth, engine surfaces, since each step attaches to or wraps names made before it; per
 * frame, PreparePresentGLES comes before PresentSurfaceGLES.
 */
#include "Classes/Kolvi/GlesHelper.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>

#include <cstdio>

#include "Classes/Kolvi/DisplayManager.h"
#include "Classes/KolviAppController.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/ShellAssert.h"
#include "Classes/ShellState.h"
#include "Host/EAGL/EAGLLayer.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Player/GLES/DisplayBackBuffer.h"
#include "Runtime/Player/iOS/ShellFunctions.h"
#include "Runtime/Player/iOS/SurfaceEntryPoints.h"

// Every OpenGL ES call of the surfaces reports an error state with this source and its line.
#define GLES_CHK(call)                                      \
    do                                                      \
    {                                                       \
        call;                                               \
        CheckGLError("Classes/Kolvi/GlesHelper", __LINE__); \
    } while (0)

namespace
{
// Framebuffer targets of GfxBindFramebufferForShell.
constexpr uint32_t kDrawFramebuffer = 0;
constexpr uint32_t kReadFramebuffer = 1;

constexpr uint32_t kColorFormatRGBA8 = 0x8058;
// Usable for both the depth and the stencil attachment, so one renderbuffer serves the two.
constexpr uint32_t kDepthFormatPacked = 0x88F0; // 24-bit depth, 8-bit stencil
// Has no stencil bits; with this format AttachDepthBufferGLES leaves the stencil attachment alone.
constexpr uint32_t kDepthFormat24 = 0x81A6;

// Capabilities shared by the surfaces, false until InitRenderingGLES sets them. Multisampling
// support is kept in the shell state instead.
struct GlesFlags
{
    bool discardSupported = false;
    bool packedDepthStencil = false;
};
GlesFlags g_Flags;

// The OpenGL ES 2 extension entries, looked up by name: the discard extension is common, the
// multisample extension this shell was written for is found on few drivers (none of Mesa's).
using DiscardFramebufferProc = void (*)(GLenum target, GLsizei count, const GLenum* attachments);
using RenderbufferStorageMultisampleProc = void (*)(GLenum target, GLsizei samples, GLenum format, GLsizei width,
                                                    GLsizei height);
using ResolveMultisampleFramebufferProc = void (*)();

// eglGetProcAddress may return an address for a function the driver does not support, so a
// non-null result is no proof of support. The flags set by InitRenderingGLES are what decide
// whether an extension may be used.
template <class Proc>
Proc LookUpExtension(const char* name)
{
    return reinterpret_cast<Proc>(eglGetProcAddress(name));
}

bool IsES3(const KolviDisplaySurfaceGLES* surface)
{
    return surface->api == kKolviRenderingAPIOpenGLES3;
}

// The color and depth buffers both ask this function, which keeps their sample counts equal; a
// framebuffer that mixes them is incomplete. A sampleCount of 0 or 1 means plain storage, as does
// a driver without multisampling.
bool Multisampled(const KolviDisplaySurfaceGLES* surface)
{
    return GetShellState().msaaSupported && surface->sampleCount > 1;
}

GLsizei RenderWidth(const KolviDisplaySurfaceGLES* surface)
{
    return static_cast<GLsizei>(surface->renderWidth);
}

GLsizei RenderHeight(const KolviDisplaySurfaceGLES* surface)
{
    return static_cast<GLsizei>(surface->renderHeight);
}

// Multisampled storage for the bound renderbuffer: the core call on OpenGL ES 3, the multisample
// extension's on OpenGL ES 2.
void RenderbufferStorageMultisample(const KolviDisplaySurfaceGLES* surface, uint32_t format)
{
    if (IsES3(surface))
    {
        GLES_CHK(glRenderbufferStorageMultisample(GL_RENDERBUFFER, surface->sampleCount, format, RenderWidth(surface),
                                                  RenderHeight(surface)));
        return;
    }
    if (auto storage = LookUpExtension<RenderbufferStorageMultisampleProc>("glRenderbufferStorageMultisampleAPPLE"))
        GLES_CHK(storage(GL_RENDERBUFFER, surface->sampleCount, format, RenderWidth(surface), RenderHeight(surface)));
}

// Tells the driver that the attachments need not be kept: invalidation on OpenGL ES 3, the
// discard extension on OpenGL ES 2.
void DiscardAttachments(const KolviDisplaySurfaceGLES* surface, GLenum target, GLsizei count,
                        const GLenum* attachments)
{
    // Works on the framebuffer currently bound to target, so the caller binds first. The contents
    // are undefined afterwards, and nothing may read those attachments until they are drawn or
    // cleared again.
    if (IsES3(surface))
    {
        GLES_CHK(glInvalidateFramebuffer(target, count, attachments));
        return;
    }
    if (auto discard = LookUpExtension<DiscardFramebufferProc>("glDiscardFramebufferEXT"))
        GLES_CHK(discard(target, count, attachments));
}

// Zeroes the caller's field as well, because the rest of the code takes a nonzero name as proof
// that the buffer exists. A second call therefore does nothing.
void DeleteRenderbuffer(uint32_t& name)
{
    if (name)
        GLES_CHK(glDeleteRenderbuffers(1, &name));
    name = 0;
}

void DeleteFramebuffer(uint32_t& name)
{
    if (name)
        GLES_CHK(glDeleteFramebuffers(1, &name));
    name = 0;
}

// The framebuffer the engine renders into.
uint32_t RenderFramebuffer(const KolviDisplaySurfaceGLES* surface)
{
    // The multisampled buffer wins over the off-screen target, which wins over the displayable
    // one. CreateEngineSurfacesGLES picks its framebuffer in the same order, and the two must
    // agree or the depth buffer ends up on a framebuffer the engine does not draw to.
    if (surface->msaaFramebuffer)
        return surface->msaaFramebuffer;
    return surface->targetFramebuffer ? surface->targetFramebuffer : surface->systemFramebuffer;
}

// Expects the surface's context to be current already; both callers open a scope before the call.
// The draw framebuffer stays bound to the render framebuffer on return.
void AttachDepthBufferGLES(KolviDisplaySurfaceGLES* surface)
{
    GfxBindFramebufferForShell(kDrawFramebuffer, RenderFramebuffer(surface));
    GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                       surface->depthRenderbuffer));
    // A packed buffer has to be attached at both points; the depth attachment alone would give the
    // engine no stencil.
    if (g_Flags.packedDepthStencil)
        GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                           surface->depthRenderbuffer));
}

RenderSurfaceDesc TargetDesc(const KolviDisplaySurfaceGLES* surface)
{
    return {RenderWidth(surface), RenderHeight(surface), surface->sampleCount};
}

// The engine's depth surface over the depth buffer, or one without storage.
RenderSurfaceBase* WrapRenderDepthGLES(KolviDisplaySurfaceGLES* surface)
{
    // Passes the present renderDepthBuffer in and returns the surface to store in its place, so
    // the caller must assign the result. A zero depthRenderbuffer, as with noDepthStencil, leads
    // to the placeholder.
    const RenderSurfaceDesc target = TargetDesc(surface);
    if (surface->depthRenderbuffer)
        return AppWrapGLESSurface(surface->renderDepthBuffer, false, 0, surface->depthRenderbuffer,
                                  surface->depthFormat, &target);
    return AppCreatePlaceholderSurface(surface->renderDepthBuffer, false, &target);
}

void ReleaseEngineSurface(RenderSurfaceBase*& engineSurface)
{
    if (engineSurface)
        AppReleaseSurface(engineSurface);
    engineSurface = nullptr;
}

// The surfaces over the displayable buffer and the resolved target.
void ReleaseSystemEngineSurfaces(KolviDisplaySurfaceGLES* surface)
{
    ReleaseEngineSurface(surface->systemColorBuffer);
    ReleaseEngineSurface(surface->systemDepthBuffer);
    ReleaseEngineSurface(surface->resolvedColorBuffer);
}

// The off-screen target over a pixel buffer of the render size, made by the video texture cache
// (the texture belongs to the cache). When either cannot be made the cache is let go and the
// target is a plain texture, so the surface still has somewhere to render.
void CreateVideoCacheTarget(KolviDisplaySurfaceGLES* surface)
{
    surface->videoTextureCache = TextureCacheCreate();
    if (surface->videoTextureCache)
        surface->videoCacheTexture = TextureCacheRenderTargetCreate(
            surface->videoTextureCache, RenderWidth(surface), RenderHeight(surface), surface->videoPixelBuffer);
    // Covers both failures: without a cache the texture was never requested, and it is still null
    // from DestroyRenderTargetsGLES. Resetting videoTextureCache is the signal to the caller,
    // which then generates targetColorRT and allocates its storage itself.
    if (!surface->videoCacheTexture)
    {
        surface->videoPixelBuffer.reset();
        surface->videoTextureCache.reset();
        return;
    }
    surface->targetColorRT = GetGLTextureFromCVTextureCache(surface->videoCacheTexture);
}
} // namespace

// OpenGL ES 3 has the three features in its core, so the extension list is consulted only for
// OpenGL ES 2. The extension queries need a current context there.
void InitRenderingGLES()
{
    const int32_t api = KolviSelectedRenderingAPI();
    SHELL_ASSERT(api == kKolviRenderingAPIOpenGLES2 || api == kKolviRenderingAPIOpenGLES3, "InitRenderingGLES",
                 "api == apiOpenGLES2 || api == apiOpenGLES3");
    const bool es3 = api == kKolviRenderingAPIOpenGLES3;
    g_Flags.discardSupported = es3 || AppGLESHasExtension("GL_EXT_discard_framebuffer");
    GetShellState().msaaSupported = es3 || AppGLESHasExtension("GL_APPLE_framebuffer_multisample");
    g_Flags.packedDepthStencil = es3 || AppGLESHasExtension("GL_OES_packed_depth_stencil");
}

bool GlesDiscardSupported()
{
    return g_Flags.discardSupported;
}

bool GlesPackedDepthStencil()
{
    return g_Flags.packedDepthStencil;
}

void CreateSystemSurfaceGLES(KolviDisplaySurfaceGLES* surface)
{
    // Releases the earlier buffers first, so a repeated call does not leak them. This may also
    // delete the depth buffer, which RebuildSurfaceGLES checks for afterwards.
    DestroySystemSurfaceGLES(surface);
    EAGLContextScope scope(surface);
    // The drawable properties take effect when storage is allocated, so they are set before
    // RenderbufferStorageFromLayer. Without a layer that call receives null, which is also how
    // ReleaseRenderbufferStorage detaches storage.
    if (surface->layer)
    {
        surface->layer->SetOpaque(true);
        surface->layer->SetDrawableProperties({false, kEAGLColorFormatRGBA8});
    }
    surface->colorFormat = kColorFormatRGBA8;
    GLES_CHK(glGenRenderbuffers(1, &surface->systemColorRenderbuffer));
    // The context allocates storage for whatever is bound to GL_RENDERBUFFER, so the new name must
    // be bound before the next call.
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRenderbuffer));
    GLES_CHK(RenderbufferStorageFromLayer(surface->context.get(), surface->layer));
    GLES_CHK(glGenFramebuffers(1, &surface->systemFramebuffer));
    GfxBindFramebufferForShell(kDrawFramebuffer, surface->systemFramebuffer);
    GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                       surface->systemColorRenderbuffer));
}

void DestroySystemSurfaceGLES(KolviDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(surface);
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, 0));
    GfxBindFramebufferForShell(kDrawFramebuffer, 0);
    if (surface->systemColorRenderbuffer)
    {
        // Bound once more because the release acts on the bound renderbuffer. The layer's storage
        // is detached before the name is deleted, since afterwards there would be nothing left to
        // bind.
        GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRenderbuffer));
        GLES_CHK(ReleaseRenderbufferStorage(surface->context.get()));
        GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, 0));
        DeleteRenderbuffer(surface->systemColorRenderbuffer);
    }
    // Without an off-screen buffer the depth buffer was attached to the displayable framebuffer.
    if (!surface->targetFramebuffer && !surface->msaaFramebuffer)
        DeleteRenderbuffer(surface->depthRenderbuffer);
    DeleteFramebuffer(surface->systemFramebuffer);
}

// Decides which intermediate stages exist. Rendering at 1280x720 for a 1920x1080 system size with
// 4 samples gives a 4-sample buffer that resolves into a 1280x720 texture, which is then copied to
// the displayable buffer. At equal sizes with 4 samples, and without the video cache, only the
// multisampled buffer is made and it resolves straight into the displayable one. With 1 sample at
// equal sizes neither is made.
void CreateRenderTargetsGLES(KolviDisplaySurfaceGLES* surface)
{
    DestroyRenderTargetsGLES(surface);
    EAGLContextScope scope(surface);
    const bool renderSizeDiffers =
        surface->renderWidth != surface->systemWidth || surface->renderHeight != surface->systemHeight;
    if (renderSizeDiffers || surface->useVideoTextureCache)
    {
        if (surface->useVideoTextureCache)
            CreateVideoCacheTarget(surface);
        // Also taken when the video cache was wanted but could not be made, because
        // CreateVideoCacheTarget has then reset it.
        if (!surface->videoTextureCache)
            GLES_CHK(glGenTextures(1, &surface->targetColorRT));
        // Remembered so that the texture binding found on entry can be restored after the target
        // is set up.
        GLint previousTexture = 0;
        GLES_CHK(glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture));
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, surface->targetColorRT));
        // The default minification filter expects mipmaps, which this texture lacks, so sampling
        // it would treat it as incomplete. Clamping matters as well: OpenGL ES 2 allows sizes that
        // are not powers of two only with clamp to edge.
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        // A texture from the video cache already has its storage in the pixel buffer; allocating
        // here would cut that link.
        if (!surface->videoTextureCache)
            GLES_CHK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, RenderWidth(surface), RenderHeight(surface), 0,
                                  GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
        GLES_CHK(glGenFramebuffers(1, &surface->targetFramebuffer));
        GfxBindFramebufferForShell(kDrawFramebuffer, surface->targetFramebuffer);
        GLES_CHK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface->targetColorRT,
                                        0));
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture)));
    }
    // Independent of the block above, so a surface can have both stages, either one or neither.
    if (Multisampled(surface))
    {
        GLES_CHK(glGenRenderbuffers(1, &surface->msaaColorRenderbuffer));
        GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->msaaColorRenderbuffer));
        GLES_CHK(glGenFramebuffers(1, &surface->msaaFramebuffer));
        GfxBindFramebufferForShell(kDrawFramebuffer, surface->msaaFramebuffer);
        // Allocates for the renderbuffer bound above; binding a framebuffer in between does not
        // change that binding.
        RenderbufferStorageMultisample(surface, surface->colorFormat);
        GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                           surface->msaaColorRenderbuffer));
    }
}

void DestroyRenderTargetsGLES(KolviDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(surface);
    // Has to come before the cache is reset, because videoTextureCache tells who owns the texture.
    // With a cache the name is only forgotten here, and resetting videoCacheTexture lets the
    // texture go.
    if (surface->targetColorRT && !surface->videoTextureCache)
        GLES_CHK(glDeleteTextures(1, &surface->targetColorRT));
    surface->targetColorRT = 0;
    // Both targets are unbound so that neither still refers to a framebuffer deleted below.
    GfxBindFramebufferForShell(kDrawFramebuffer, 0);
    GfxBindFramebufferForShell(kReadFramebuffer, 0);
    surface->videoCacheTexture.reset();
    surface->videoPixelBuffer.reset();
    surface->videoTextureCache.reset();
    DeleteFramebuffer(surface->targetFramebuffer);
    DeleteRenderbuffer(surface->msaaColorRenderbuffer);
    DeleteFramebuffer(surface->msaaFramebuffer);
}

// Needs the render targets in their final state, since the new buffer takes the render size and is
// attached to the framebuffer that RenderFramebuffer picks at this moment.
void CreateDepthBufferGLES(KolviDisplaySurfaceGLES* surface)
{
    DestroyDepthBufferGLES(surface);
    // Checked after the destroy, so turning noDepthStencil on removes an existing buffer and
    // leaves its name at zero.
    if (surface->noDepthStencil)
        return;
    EAGLContextScope scope(surface);
    surface->depthFormat = g_Flags.packedDepthStencil ? kDepthFormatPacked : kDepthFormat24;
    GLES_CHK(glGenRenderbuffers(1, &surface->depthRenderbuffer));
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->depthRenderbuffer));
    // Uses the same test as the color buffer, so the sample counts of the two attachments match.
    if (Multisampled(surface))
        RenderbufferStorageMultisample(surface, surface->depthFormat);
    else
        GLES_CHK(glRenderbufferStorage(GL_RENDERBUFFER, surface->depthFormat, RenderWidth(surface),
                                       RenderHeight(surface)));
    AttachDepthBufferGLES(surface);
}

void DestroyDepthBufferGLES(KolviDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(surface);
    DeleteRenderbuffer(surface->depthRenderbuffer);
}

// Wraps the GL names for the engine, so it must run again whenever those names change. Render
// surfaces are passed back in to be updated, while system surfaces are released and made anew.
void CreateEngineSurfacesGLES(KolviDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(surface);
    const RenderSurfaceDesc target = TargetDesc(surface);
    // The displayable buffer has one sample whatever sampleCount says, as samples are resolved
    // before they reach it.
    const RenderSurfaceDesc system{static_cast<int32_t>(surface->systemWidth),
                                   static_cast<int32_t>(surface->systemHeight), 1};

    // Starts from direct rendering into the displayable buffer; the branches below replace this
    // when an intermediate stage exists.
    uint32_t framebuffer = surface->systemFramebuffer;
    uint32_t texture = 0;
    uint32_t renderbuffer = surface->systemColorRenderbuffer;
    if (surface->msaaFramebuffer)
    {
        framebuffer = surface->msaaFramebuffer;
        renderbuffer = surface->msaaColorRenderbuffer;
    }
    else if (surface->targetFramebuffer)
    {
        framebuffer = surface->targetFramebuffer;
        texture = surface->targetColorRT;
        // The target's color is a texture, so the renderbuffer name is cleared and just one of the
        // two is passed on.
        renderbuffer = 0;
    }
    surface->renderColorBuffer =
        AppWrapGLESSurface(surface->renderColorBuffer, true, texture, renderbuffer, surface->colorFormat, &target);
    surface->renderDepthBuffer = WrapRenderDepthGLES(surface);
    AppRegisterSurfaceFramebuffer(surface->renderColorBuffer, surface->renderDepthBuffer, framebuffer);

    // New system surfaces replace the old ones, which go back to the engine.
    ReleaseSystemEngineSurfaces(surface);
    // When the engine renders straight into the displayable buffer, renderColorBuffer already
    // wraps it. The system surfaces then stay null, and PreparePresentGLES has no copy to make.
    if (!surface->msaaFramebuffer && !surface->targetFramebuffer)
        return;
    surface->systemColorBuffer = AppWrapGLESSurface(nullptr, true, 0, surface->systemColorRenderbuffer,
                                                    surface->colorFormat, &system);
    surface->systemDepthBuffer = AppCreatePlaceholderSurface(nullptr, false, &system);
    AppRegisterSurfaceFramebuffer(surface->systemColorBuffer, surface->systemDepthBuffer, surface->systemFramebuffer);
    // Needed only when both stages exist, because renderColorBuffer then wraps the multisampled
    // buffer while the finished image is in the texture. With the target alone renderColorBuffer
    // is that texture, and with multisampling alone the resolve lands in the displayable buffer.
    if (surface->msaaFramebuffer && surface->targetFramebuffer)
        surface->resolvedColorBuffer =
            AppWrapGLESSurface(nullptr, true, surface->targetColorRT, 0, surface->colorFormat, &target);
}

void DestroyEngineSurfacesGLES(KolviDisplaySurfaceGLES* surface)
{
    ReleaseEngineSurface(surface->renderColorBuffer);
    ReleaseEngineSurface(surface->renderDepthBuffer);
    ReleaseSystemEngineSurfaces(surface);
}

void RebuildSurfaceGLES(KolviDisplaySurfaceGLES* surface, SurfaceRebuildGLES rebuild)
{
    if (rebuild.system)
        CreateSystemSurfaceGLES(surface);
    // Read after the system part was rebuilt, because DestroySystemSurfaceGLES deletes the depth
    // buffer when there was no off-screen framebuffer. For example, asking for the system part
    // alone on a direct-rendering surface leaves depthRenderbuffer at 0, and the depth buffer is
    // built again although rebuild.depth is false.
    const bool depthWentWithSystem = rebuild.system && !surface->depthRenderbuffer && !surface->noDepthStencil;
    if (rebuild.targets)
        CreateRenderTargetsGLES(surface);
    const bool rebuildEngineSurfaces = rebuild.targets || rebuild.system;
    if (rebuild.depth || depthWentWithSystem)
    {
        CreateDepthBufferGLES(surface);
        // A rebuild of depth alone leaves the color names valid, so only the depth wrapper is
        // renewed. Otherwise CreateEngineSurfacesGLES does this below.
        if (!rebuildEngineSurfaces)
        {
            EAGLContextScope scope(surface);
            surface->renderDepthBuffer = WrapRenderDepthGLES(surface);
        }
    }
    else if (rebuildEngineSurfaces && surface->depthRenderbuffer)
    {
        EAGLContextScope scope(surface);
        AttachDepthBufferGLES(surface);
    }
    // Comes last because it wraps the names and registers the framebuffer produced by the steps
    // above.
    if (rebuildEngineSurfaces)
        CreateEngineSurfacesGLES(surface);
}

// The order is fixed by what each step reads: the resolve fills the single-sample image, the
// screenshot and the copy use it, and the discards end its life. The inner block closes the first
// context scope, so the render delegate runs with the caller's context current.
void PreparePresentGLES(KolviDisplaySurfaceGLES* surface)
{
    {
        EAGLContextScope scope(surface);
        if (Multisampled(surface))
        {
            const uint32_t destination =
                surface->targetFramebuffer ? surface->targetFramebuffer : surface->systemFramebuffer;
            // The resolve reads from the read framebuffer and writes to the draw framebuffer, so
            // the two bindings must differ.
            GfxBindFramebufferForShell(kReadFramebuffer, surface->msaaFramebuffer);
            GfxBindFramebufferForShell(kDrawFramebuffer, destination);
            // Only color is resolved, so depth and stencil samples can be dropped beforehand and
            // need not be written back to memory.
            const GLenum depthAndStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            if (IsES3(surface) || g_Flags.discardSupported)
                DiscardAttachments(surface, GL_READ_FRAMEBUFFER, 2, depthAndStencil);
            // OpenGL ES 3 resolves through a blit, which for a multisampled source requires equal
            // source and destination rectangles. That holds without a target too, since one is
            // made whenever the render and system sizes differ. The OpenGL ES 2 extension takes no
            // arguments and works from the bindings alone.
            if (IsES3(surface))
                GLES_CHK(glBlitFramebuffer(0, 0, RenderWidth(surface), RenderHeight(surface), 0, 0,
                                           RenderWidth(surface), RenderHeight(surface), GL_COLOR_BUFFER_BIT,
                                           GL_NEAREST));
            else if (auto resolve = LookUpExtension<ResolveMultisampleFramebufferProc>(
                         "glResolveMultisampleFramebufferAPPLE"))
                GLES_CHK(resolve());
        }
        // Moves the read binding to the single-sample image, as OpenGL ES does not allow pixels to
        // be read from a multisampled framebuffer.
        if (surface->screenshotAllowed && AppScreenshotRequested())
        {
            GfxBindFramebufferForShell(kReadFramebuffer, surface->targetFramebuffer ? surface->targetFramebuffer
                                                                                   : surface->systemFramebuffer);
            AppCaptureScreenshot();
        }
    }

    if (KolviAppController* controller = KolviAppController::Shared())
        if (const std::shared_ptr<RenderPluginDelegate>& delegate = controller->renderDelegate())
            delegate->onFrameResolved();

    // A nonzero targetColorRT means the frame is still off-screen. Without a target it is already
    // in the displayable buffer, either drawn or resolved there, and no copy is needed.
    if (surface->targetColorRT)
    {
        SHELL_ASSERT(surface->systemColorBuffer != nullptr && surface->systemDepthBuffer != nullptr,
                     "PreparePresentGLES", "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        // The copy runs in the shell's main context rather than the surface's own; the scope
        // restores the previous context afterwards.
        EAGLContextScope scope(ShellMainContextGLES());
        RenderSurfaceBase* rendered =
            surface->resolvedColorBuffer ? surface->resolvedColorBuffer : surface->renderColorBuffer;
        AppBlitToSystemBuffers(rendered, surface->renderWidth, surface->renderHeight, surface->systemColorBuffer,
                               surface->systemDepthBuffer);
    }

    // Must follow the copy, which reads the off-screen color that is thrown away here.
    if (g_Flags.discardSupported)
    {
        EAGLContextScope scope(surface);
        const GLenum attachments[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        if (surface->msaaFramebuffer)
            DiscardAttachments(surface, GL_READ_FRAMEBUFFER, 3, attachments);
        if (surface->targetFramebuffer)
        {
            GfxBindFramebufferForShell(kDrawFramebuffer, surface->targetFramebuffer);
            DiscardAttachments(surface, GL_FRAMEBUFFER, 3, attachments);
        }
        GfxBindFramebufferForShell(kDrawFramebuffer, surface->systemFramebuffer);
        // Skips the first array entry, so the color attachment of the displayable framebuffer
        // survives. It holds the image that PresentSurfaceGLES shows next.
        DiscardAttachments(surface, GL_FRAMEBUFFER, 2, attachments + 1);
    }
}

void PresentSurfaceGLES(KolviDisplaySurfaceGLES* surface)
{
    // A surface without a context or displayable buffer has nothing to show, so the call ends
    // quietly.
    if (!surface->context || !surface->systemColorRenderbuffer)
        return;
    EAGLContextScope scope(surface);
    // The context presents the renderbuffer that is bound, and earlier steps may have left another
    // one there.
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRenderbuffer));
    surface->context->PresentRenderbuffer(GL_RENDERBUFFER);
}

// glGetError also clears the flag it returns, so an error is reported once. One left behind by
// calls outside GLES_CHK shows up at the next checked call, with that call's line.
void CheckGLError(const char* file, int line)
{
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        std::printf("OpenGLES error 0x%04X in %s:%i\n", error, file, line);
}

std::shared_ptr<EAGLContext> CreateSharedEAGLContext(const EAGLContext* context, EAGLRenderingAPI api)
{
    // The given context decides the API and the api argument is ignored. Sharing the sharegroup
    // lets textures and renderbuffers be used from both contexts, whereas framebuffer objects are
    // not shared.
    if (context)
        return EAGLContext::Create(context->GetAPI(), context->GetSharegroup());
    return EAGLContext::Create(api);
}

// Returns false without a context. A null layer detaches the storage instead of providing it.
bool RenderbufferStorageFromLayer(EAGLContext* context, const std::shared_ptr<EAGLLayer>& layer)
{
    return context && context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, layer);
}

bool ReleaseRenderbufferStorage(EAGLContext* context)
{
    return RenderbufferStorageFromLayer(context, nullptr);
}

void SetCurrentEAGLContext(EAGLContext* context)
{
    // shared_from_this needs the context to be owned by a shared_ptr already. Null leaves no
    // context current.
    EAGLContext::SetCurrentContext(context ? context->shared_from_this() : nullptr);
}

EAGLContext* CurrentEAGLContext()
{
    // The returned pointer does not own the context, so a caller that keeps it must make sure the
    // context outlives its use.
    return EAGLContext::CurrentContext().get();
}

EAGLContextScope::EAGLContextScope(EAGLContext* context)
{
    Enter(context);
}

EAGLContextScope::EAGLContextScope(const KolviDisplaySurfaceBase* surface)
{
    // For a null surface or one of another type the cast fails and both members stay null; the
    // destructor sees them as equal and changes nothing. An OpenGL ES surface whose context is
    // null does enter, and no context is current during the scope.
    if (const auto* gles = dynamic_cast<const KolviDisplaySurfaceGLES*>(surface))
        Enter(gles->context.get());
}

void EAGLContextScope::Enter(EAGLContext* context)
{
    // The previous context has to be read before the switch. Both are held as shared pointers, so
    // neither can be destroyed while the scope lasts.
    m_Previous = EAGLContext::CurrentContext();
    m_Used = context ? context->shared_from_this() : nullptr;
    if (m_Used != m_Previous)
        EAGLContext::SetCurrentContext(m_Used);
}

EAGLContextScope::~EAGLContextScope()
{
    // Nested scopes unwind in reverse order. With context A current, an outer scope for B switches
    // to B, an inner scope for B finds it current and does nothing at either end, and the outer
    // one brings A back.
    if (m_Used != m_Previous)
        EAGLContext::SetCurrentContext(m_Previous);
}
