#pragma once
// The Metal device's surface record: the base head, the store action the render-target code
// records, the y-flip of the display's surfaces and the two textures (colour: the main texture,
// multisampled when samples > 1, and the single-sample texture it resolves into; depth: the
// depth texture and the stencil texture).
#include "Host/Metal/Metal.h"
#include "Runtime/GfxDevice/RenderSurface.h"

enum RenderSurfaceMetalFlags : uint32_t
{
    // Mipmaps are made after every pass that rendered into the surface.
    kRenderSurfaceMetalAutoMipMaps = 1u << 7,
};

enum RenderSurfaceMetalLoadAction : uint8_t
{
    // Colour loads; depth and stencil clear (the back buffer at each frame's start).
    kRenderSurfaceClearDepthLoadColor = 1,
};

enum RenderSurfaceMetalStoreAction : uint8_t
{
    kRenderSurfaceStore = 0,
    kRenderSurfaceStoreDontCare = 1,
};

struct RenderSurfaceMetal : RenderSurfaceBase
{
    uint8_t storeAction = kRenderSurfaceStore;
    // Rectangles in engine coordinates are flipped vertically for this surface.
    uint8_t yFlipped = 0;
    mtl::TextureRef texture;
    mtl::TextureRef secondaryTexture;
};

inline bool HasStorage(const RenderSurfaceMetal* surface)
{
    return surface && (surface->flags & kRenderSurfaceNoStorage) == 0;
}
