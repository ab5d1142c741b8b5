#pragma once
// The engine's entries for the shell's Metal surfaces: engine surfaces over Metal textures (a
// colour texture with the texture it resolves into, a depth texture with its stencil texture, a
// placeholder whose texture the shell gives each frame), the frame's command buffer and the copy
// of the rendered colour into the drawable. Main thread only. Nothing renders on this machine:
// the textures and command buffers are the Host/Metal double's.
#include "Host/Metal/Metal.h"
#include "Runtime/GfxDevice/RenderSurface.h"

struct RenderSurfaceMTL : RenderSurfaceBase
{
    mtl::TextureRef texture;
    mtl::TextureRef resolveTexture; // colour: where a multisampled texture resolves to
    mtl::TextureRef stencilTexture; // depth: the separate stencil texture
};

// `existing` (a RenderSurfaceMTL or null) is updated in place and returned.
RenderSurfaceBase* AppWrapMetalColorSurface(RenderSurfaceBase* existing, mtl::TextureRef texture,
                                            mtl::TextureRef resolveTexture, const RenderSurfaceDesc& desc);
RenderSurfaceBase* AppWrapMetalDepthSurface(RenderSurfaceBase* existing, mtl::TextureRef depth,
                                            mtl::TextureRef stencil, const RenderSurfaceDesc& desc);
// A surface without storage of the description's size and one sample.
RenderSurfaceBase* AppCreateMetalPlaceholderSurface(RenderSurfaceBase* existing, bool color,
                                                    const RenderSurfaceDesc& desc);
void AppReleaseMetalSurface(RenderSurfaceBase* surface);
// Copies the rendered colour (its resolve texture when it has one) into the system colour
// surface's texture in the frame's command buffer.
void AppBlitMetalToSystemBuffers(RenderSurfaceBase* renderedColor, RenderSurfaceBase* systemColor,
                                 RenderSurfaceBase* systemDepth);

// The command buffer of the running frame: made from the queue at the frame's start, committed
// (and forgotten) at its end; the committed buffers stay readable for tests.
void GfxMetalBeginFrame(mtl::CommandQueue& queue);
mtl::CommandBuffer* GfxMetalCurrentCommandBuffer();
mtl::CommandBufferRef GfxMetalCommitFrame();
