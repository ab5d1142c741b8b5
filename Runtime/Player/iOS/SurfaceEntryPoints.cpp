/*
 * Forwards the shell's surface calls to the OpenGL ES device, which is looked up again on each
 * call, so the device can come and go between calls. Surfaces are wrapped first, then paired with
 * a framebuffer, and only then used as a target by the copy or by the recreated-surface entry. The
 * screenshot entries pass straight to the screenshot service.
 */
#include "Runtime/Player/iOS/SurfaceEntryPoints.h"

#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/GLES/ContextGLES.h"
#include "Runtime/Player/GLES/DisplayBackBuffer.h"
#include "Runtime/Player/Screen/ScreenManagerIPhone.h"
#include "Runtime/Player/Screenshots/Screenshot.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

RenderSurfaceBase* AppWrapGLESSurface(RenderSurfaceBase* existing, bool color, uint32_t texture,
                                      uint32_t renderbuffer, uint32_t format, const RenderSurfaceDesc* desc)
{
    GfxDeviceGLES* device = GetGfxDeviceGLES();
    // The caller gets its own pointer back, so a shell that stores the result keeps its old
    // record; a null `existing` stays null.
    if (!device || !desc)
        return existing;
    return device->WrapSurface(existing, color, texture, renderbuffer, format, *desc);
}

RenderSurfaceBase* AppCreatePlaceholderSurface(RenderSurfaceBase* existing, bool color, const RenderSurfaceDesc* desc)
{
    GfxDeviceGLES* device = GetGfxDeviceGLES();
    if (!device || !desc)
        return existing;
    return device->CreatePlaceholderSurface(existing, color, *desc);
}

void AppReleaseSurface(RenderSurfaceBase* surface)
{
    if (IsGfxDevice())
        GetGfxDevice().DeallocRenderSurface(surface);
}

void AppRegisterSurfaceFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    if (GfxDeviceGLES* device = GetGfxDeviceGLES())
        device->RegisterSurfaceFramebuffer(color, depth, framebuffer);
}

void AppDetachCamerasFromSurfaces(RenderSurfaceBase*, RenderSurfaceBase*)
{
    // No camera renders into the shell's surfaces yet: waiting for the device's work on them is
    // all there is to do before they go.
    if (GfxDeviceGLES* device = GetGfxDeviceGLES())
        device->FinishRendering();
}

void AppBlitToSystemBuffers(RenderSurfaceBase* renderedColor, uint32_t width, uint32_t height,
                            RenderSurfaceBase* systemColor, RenderSurfaceBase* systemDepth)
{
    GfxDeviceGLES* device = GetGfxDeviceGLES();
    if (!device || !renderedColor)
        return;
    // Only a texture can be drawn from.
    const NativeTextureRecord* rendered = device->GetNativeTextureMap().Find(renderedColor->textureID);
    if (!rendered)
        return;
    BackBufferTexture& backBuffer = GetBackBufferTexture();
    // This must come before the copy, which reads through backBuffer.textureID: the call puts the
    // rendered GL name behind that identifier. A 32x32 source gives a texel size of 1/32.
    SetBackBufferTexture(backBuffer, KolviSelectedRenderingAPI(), rendered->name, int32_t(width), int32_t(height));
    if (!device->SetRenderTarget(systemColor, systemDepth))
        return;
    // The shell bound and drew through its own calls since the frame began.
    device->InvalidateState();
    device->BlitTexture(PrepareBlitterGLES(), backBuffer.textureID);
}

void AppSurfaceRecreated(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxDeviceGLES* device = GetGfxDeviceGLES();
    // The tests run left to right, so the device's target changes only for a non-null colour. When
    // the device refuses the pair, the rendering size below stays as it was.
    if (!device || !color || !device->SetBackBufferSurfaces(color, depth))
        return;
    // The cast gives null for no screen manager or one of another type; the device keeps the new
    // target even then.
    if (auto* screen = dynamic_cast<ScreenManagerIPhone*>(GetScreenManagerPtr()))
        screen->SetCurrentRenderingSize(color->width, color->height);
}

bool AppGLESHasExtension(const char* name)
{
    const GfxDeviceGLES* device = GetGfxDeviceGLES();
    return device && device->HasExtension(name);
}

bool AppScreenshotRequested() { return IsScreenshotRequested(); }

void AppCaptureScreenshot() { CaptureRequestedScreenshot(); }
