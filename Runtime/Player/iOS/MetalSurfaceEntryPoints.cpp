/*
 * Connects the iOS shell's display surfaces to the Metal device. The surface functions wrap shell
 * textures in RenderSurfaceMetal records, which AppReleaseMetalSurface deletes. For the main
 * display, PrepareMainDisplayTarget readies the final blit and BlitToMainDisplay draws the
 * rendered colour through it, both using one shared blit state. InstallMetalPlatform gives the
 * device its shell callbacks and then registers it.
 */
#include "Runtime/Player/iOS/MetalSurfaceEntryPoints.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/Player/Screen/ScreenManager.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{
// Created on first use and shared by prepare, blit and release, which must all see the same
// target.
MetalFinalBlitState& FinalBlitState()
{
    static MetalFinalBlitState state;
    return state;
}

// Checks the renderer before the cast, which would be invalid for another device type. Callers
// treat null as nothing to do.
GfxDeviceMetal* MetalDevice()
{
    if (!IsGfxDevice() || GetRealGfxDevice().GetRenderer() != kGfxRendererMetal)
        return nullptr;
    return static_cast<GfxDeviceMetal*>(&GetRealGfxDevice());
}

// Refills an existing record in place, so pointers to it stay valid, and resets it first so that
// nothing from its earlier use lingers. Samples are held to 1 to 4: 0 becomes 1, 8 becomes 4.
RenderSurfaceMetal* Record(RenderSurfaceBase* existing, bool color, const RenderSurfaceDesc& desc)
{
    auto* surface = existing ? static_cast<RenderSurfaceMetal*>(existing) : new RenderSurfaceMetal;
    *surface = RenderSurfaceMetal{};
    surface->colorSurface = color ? 1 : 0;
    surface->width = desc.width;
    surface->height = desc.height;
    surface->samples = std::clamp(desc.samples, 1, 4);
    surface->dimension = kRenderSurfaceDimension2D;
    surface->yFlipped = 1;
    return surface;
}
} // namespace

RenderSurfaceBase* CreateRenderSurfaceFromTexture(RenderSurfaceBase* existing, bool color, mtl::TextureRef texture,
                                                  mtl::TextureRef secondaryTexture, const RenderSurfaceDesc& desc)
{
    RenderSurfaceMetal* surface = Record(existing, color, desc);
    surface->texture = std::move(texture);
    surface->secondaryTexture = std::move(secondaryTexture);
    return surface;
}

RenderSurfaceBase* CreateDummyRenderSurface(RenderSurfaceBase* existing, bool color, const RenderSurfaceDesc& desc)
{
    // A dummy has no texture behind it, so the requested sample count is replaced by 1.
    RenderSurfaceMetal* surface = Record(existing, color, {desc.width, desc.height, 1});
    surface->flags = kRenderSurfaceNoStorage;
    return surface;
}

void AppReleaseMetalSurface(RenderSurfaceBase* surface)
{
    MetalFinalBlitState& state = FinalBlitState();
    // Without this the shared blit state would keep pointing at a deleted surface.
    if (state.target == surface)
        state.target = nullptr;
    delete static_cast<RenderSurfaceMetal*>(surface);
}

void PrepareMainDisplayTarget(RenderSurfaceBase* systemColor)
{
    if (GfxDeviceMetal* device = MetalDevice(); device && systemColor)
        device->PrepareFinalBlit(FinalBlitState(), *static_cast<RenderSurfaceMetal*>(systemColor));
}

void BlitToMainDisplay(RenderSurfaceBase* renderedColor)
{
    GfxDeviceMetal* device = MetalDevice();
    auto* rendered = static_cast<RenderSurfaceMetal*>(renderedColor);
    if (!device || !rendered)
        return;
    const mtl::TextureRef& source = rendered->secondaryTexture ? rendered->secondaryTexture : rendered->texture;
    if (!source)
        return;
    // The blit samples the rendered colour by identifier: registered just before it.
    if (rendered->textureID == 0)
        rendered->textureID = device->CreateTextureID();
    device->RegisterMetalTexture(rendered->textureID, source, true);
    device->FinalBlit(FinalBlitState(), rendered->textureID);
}

void InstallMetalPlatform()
{
    MetalPlatform& platform = GetMetalPlatform();
    platform.device = [] { return ShellMetalDevice(); };
    platform.commandQueue = [] { return ShellMetalCommandQueue(); };
    platform.bundle = [] { return ShellMetalBundle(); };
    platform.initMainDisplayRendering = [] { ShellInitMainDisplayRendering(); };
    platform.startFrameRendering = [] { ShellStartFrameRendering(); };
    platform.mainDisplayColorSurface = [] { return ShellMainDisplayColorSurface(); };
    platform.mainDisplayDepthSurface = [] { return ShellMainDisplayDepthSurface(); };
    platform.isIOS81OrLater = [] { return ShellIsOS81OrLater(); };
    // Without a screen manager the size is 0 x 0. Negative sizes become 0 before the cast, which
    // would turn -1 into 4294967295.
    platform.screenSize = [](uint32_t& width, uint32_t& height) {
        const ScreenManager* screen = GetScreenManagerPtr();
        width = screen ? uint32_t(std::max(0, screen->GetWidth())) : 0;
        height = screen ? uint32_t(std::max(0, screen->GetHeight())) : 0;
    };
    RegisterGfxDeviceMetal();
}
