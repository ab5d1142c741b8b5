#include "Runtime/Player/iOS/MetalSurfaceEntryPoints.h"

namespace
{
mtl::CommandBufferRef g_FrameCommandBuffer;

RenderSurfaceMTL* Record(RenderSurfaceBase* existing, bool color, const RenderSurfaceDesc& desc)
{
    auto* surface = existing ? static_cast<RenderSurfaceMTL*>(existing) : new RenderSurfaceMTL;
    *surface = RenderSurfaceMTL{};
    surface->colorSurface = color ? 1 : 0;
    surface->width = desc.width;
    surface->height = desc.height;
    surface->samples = desc.samples > 1 ? desc.samples : 1;
    return surface;
}
} // namespace

RenderSurfaceBase* AppWrapMetalColorSurface(RenderSurfaceBase* existing, mtl::TextureRef texture,
                                            mtl::TextureRef resolveTexture, const RenderSurfaceDesc& desc)
{
    RenderSurfaceMTL* surface = Record(existing, true, desc);
    surface->texture = std::move(texture);
    surface->resolveTexture = std::move(resolveTexture);
    return surface;
}

RenderSurfaceBase* AppWrapMetalDepthSurface(RenderSurfaceBase* existing, mtl::TextureRef depth,
                                            mtl::TextureRef stencil, const RenderSurfaceDesc& desc)
{
    RenderSurfaceMTL* surface = Record(existing, false, desc);
    surface->texture = std::move(depth);
    surface->stencilTexture = std::move(stencil);
    return surface;
}

RenderSurfaceBase* AppCreateMetalPlaceholderSurface(RenderSurfaceBase* existing, bool color,
                                                    const RenderSurfaceDesc& desc)
{
    return Record(existing, color, {desc.width, desc.height, 1});
}

void AppReleaseMetalSurface(RenderSurfaceBase* surface)
{
    delete static_cast<RenderSurfaceMTL*>(surface);
}

void AppBlitMetalToSystemBuffers(RenderSurfaceBase* renderedColor, RenderSurfaceBase* systemColor, RenderSurfaceBase*)
{
    auto* rendered = static_cast<RenderSurfaceMTL*>(renderedColor);
    auto* system = static_cast<RenderSurfaceMTL*>(systemColor);
    if (!g_FrameCommandBuffer || !rendered || !system || !system->texture)
        return;
    const mtl::TextureRef& source = rendered->resolveTexture ? rendered->resolveTexture : rendered->texture;
    if (source)
        g_FrameCommandBuffer->CopyTexture(source, system->texture);
}

void GfxMetalBeginFrame(mtl::CommandQueue& queue)
{
    g_FrameCommandBuffer = queue.NewCommandBuffer();
}

mtl::CommandBuffer* GfxMetalCurrentCommandBuffer()
{
    return g_FrameCommandBuffer.get();
}

mtl::CommandBufferRef GfxMetalCommitFrame()
{
    return std::move(g_FrameCommandBuffer);
}
