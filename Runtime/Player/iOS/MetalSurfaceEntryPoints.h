#pragma once
// The engine's entries for the shell's Metal surfaces and frames: engine surfaces over Metal
// textures (a colour texture with the texture it resolves into, a depth texture with its
// stencil texture, a storage-less surface whose texture the shell gives each frame), the copy of
// an off-screen colour target into the drawable (the device's final blit), and the seams that
// hand the Metal device the shell's device, queue and surfaces. Main thread only. Nothing
// renders on this machine: the textures and command buffers are the Host/Metal double's.
#include "Host/Metal/Metal.h"
#include "Runtime/GfxDevice/Metal/RenderSurfaceMetal.h"

// `existing` (a RenderSurfaceMetal or null) is updated in place and returned. The display's
// surfaces are y-flipped: the engine's rectangles start at the bottom.
RenderSurfaceBase* CreateRenderSurfaceFromTexture(RenderSurfaceBase* existing, bool color, mtl::TextureRef texture,
                                                  mtl::TextureRef secondaryTexture, const RenderSurfaceDesc& desc);
// A surface without storage of the description's size and one sample.
RenderSurfaceBase* CreateDummyRenderSurface(RenderSurfaceBase* existing, bool color, const RenderSurfaceDesc& desc);
void AppReleaseMetalSurface(RenderSurfaceBase* surface);
// Present preparation: the system colour surface (the drawable's) becomes the final blit's
// target, then the rendered colour (its resolve texture when it has one) is drawn into it.
void PrepareMainDisplayTarget(RenderSurfaceBase* systemColor);
void BlitToMainDisplay(RenderSurfaceBase* renderedColor);

// Fills the Metal device's seams from the shell's functions and registers the Metal device as
// the back end of renderer kind 16 (the player's graphics start-up).
void InstallMetalPlatform();
