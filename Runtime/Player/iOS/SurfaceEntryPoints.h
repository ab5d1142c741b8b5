#pragma once
// The engine's entry points for the shell's rendering surfaces: the shell builds its framebuffers,
// renderbuffers and textures itself and hands them to the OpenGL ES device here, as engine render
// surfaces, as framebuffers that render into a surface pair, and as the frame's copy to the
// displayable buffer. All on the main thread; without an OpenGL ES device they do nothing (and
// return what they were given).
#include <cstdint>

#include "Runtime/GfxDevice/RenderSurface.h"

extern "C" {
// An engine surface (colour or depth) over the GL texture, else the renderbuffer, with the
// description's size and samples; `existing` is updated in place and returned. A texture is
// registered with the device under the surface's texture identifier.
RenderSurfaceBase* AppWrapGLESSurface(RenderSurfaceBase* existing, bool color, uint32_t texture,
                                      uint32_t renderbuffer, uint32_t format, const RenderSurfaceDesc* desc);
// A surface without storage; `existing` loses its texture and becomes an empty surface of the
// description's size with one sample.
RenderSurfaceBase* AppCreatePlaceholderSurface(RenderSurfaceBase* existing, bool color,
                                               const RenderSurfaceDesc* desc);
void AppReleaseSurface(RenderSurfaceBase* surface);
// The framebuffer renders into the pair: binding the pair binds it.
void AppRegisterSurfaceFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);
// Waits for the device's work on the pair (no camera renders into shell surfaces yet).
void AppDetachCamerasFromSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Copies the rendered colour (width x height) into the system pair with the device's full-screen
// copy, after pointing the screen's back-buffer texture at it.
void AppBlitToSystemBuffers(RenderSurfaceBase* renderedColor, uint32_t width, uint32_t height,
                            RenderSurfaceBase* systemColor, RenderSurfaceBase* systemDepth);
// The shell rebuilt the main surfaces: the pair becomes the render target and its size the
// current rendering size.
void AppSurfaceRecreated(RenderSurfaceBase* color, RenderSurfaceBase* depth);
bool AppGLESHasExtension(const char* name);
// The screenshot service's pending test and its capture from the framebuffer bound for reading,
// which the shell's present path calls just before presenting.
bool AppScreenshotRequested();
void AppCaptureScreenshot();
}
