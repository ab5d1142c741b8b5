/*
 * Builds the textures and engine surfaces of a display drawn with Metal and carries a frame from
 * the layer's drawable to its presentation. Which textures exist decides the path: an off-screen
 * target is copied into the drawable, a multisampled texture alone resolves into it, and with
 * neither the engine draws into it directly. RebuildSurfaceMTL prepares the lasting parts. A frame
 * then runs through StartFrameRenderingMTL, the engine's drawing, PreparePresentMTL,
 * PresentSurfaceMTL and EndFrameRenderingMTL, sharing the drawable and its texture through the
 * surface struct.
 */
#include "Classes/Kolvi/MetalHelper.h"

#include "Classes/KolviAppController.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/ShellAssert.h"
#include "Runtime/GfxDevice/Metal/MetalContext.h"
#include "Runtime/Player/iOS/MetalSurfaceEntryPoints.h"
#include "Runtime/Player/iOS/SurfaceEntryPoints.h"

namespace
{
// Takes its format from colorFormat, which CreateSystemSurfaceMTL sets, so the system surface has
// to be configured first.
mtl::TextureRef NewColorTexture(KolviDisplaySurfaceMTL* surface, mtl::TextureType type, uint32_t samples)
{
    mtl::TextureDescriptor descriptor;
    descriptor.textureType = type;
    descriptor.pixelFormat = surface->colorFormat;
    descriptor.width = surface->renderWidth;
    descriptor.height = surface->renderHeight;
    descriptor.sampleCount = samples;
    return surface->device->NewTexture(descriptor);
}

// Depth and stencil must have the same size and sample count as the colour texture they are used
// with. A sample count of 0 or 1 gives a plain texture with one sample, 4 a multisampled one with
// four.
mtl::TextureRef NewDepthTexture(KolviDisplaySurfaceMTL* surface, mtl::PixelFormat format)
{
    mtl::TextureDescriptor descriptor;
    const bool multisampled = surface->sampleCount > 1;
    descriptor.textureType = multisampled ? mtl::kTextureType2DMultisample : mtl::kTextureType2D;
    descriptor.pixelFormat = format;
    descriptor.width = surface->renderWidth;
    descriptor.height = surface->renderHeight;
    descriptor.sampleCount = multisampled ? uint32_t(surface->sampleCount) : 1;
    return surface->device->NewTexture(descriptor);
}

void Label(const mtl::TextureRef& texture, const char* label)
{
    if (texture)
        texture->label = label;
}

// Describes what the engine renders into; a sample count of 0 is reported as 1.
RenderSurfaceDesc TargetDesc(const KolviDisplaySurfaceMTL* surface)
{
    return {int32_t(surface->renderWidth), int32_t(surface->renderHeight), surface->sampleCount > 1 ? surface->sampleCount : 1};
}

// One sample even under multisampling, as the drawable holds the resolved picture.
RenderSurfaceDesc SystemDesc(const KolviDisplaySurfaceMTL* surface)
{
    return {int32_t(surface->systemWidth), int32_t(surface->systemHeight), 1};
}

// Takes the pointer by reference so that the surface's field is cleared too, and a later rebuild
// does not pass on a surface already released.
void ReleaseSurface(RenderSurfaceBase*& surface)
{
    AppReleaseMetalSurface(surface);
    surface = nullptr;
}
} // namespace

void CreateSystemSurfaceMTL(KolviDisplaySurfaceMTL* surface)
{
    surface->systemColorTexture = nullptr;
    mtl::Layer& layer = *surface->layer;
    layer.presentsWithTransaction = false;
    layer.drawsAsynchronously = true;
    layer.backgroundColor = {0.0, 0.0, 0.0, 1.0};
    layer.device = surface->device;
    layer.pixelFormat = surface->srgbColor ? mtl::kPixelFormatBGRA8Unorm_sRGB : mtl::kPixelFormatBGRA8Unorm;
    // Lets the drawable's texture be used for more than a render attachment.
    layer.framebufferOnly = false;
    layer.drawableWidth = surface->systemWidth;
    layer.drawableHeight = surface->systemHeight;
    // Off-screen textures copy this format, so an sRGB layer gets sRGB targets and a resolve or
    // copy meets the same format on both sides.
    surface->colorFormat = layer.pixelFormat;
}

void DestroySystemSurfaceMTL(KolviDisplaySurfaceMTL* surface)
{
    surface->systemColorTexture = nullptr;
}

// Under Metal the video cache's target is a plain texture of the render size: the cache's Metal
// textures have no form in this build.
void CreateRenderTargetsMTL(KolviDisplaySurfaceMTL* surface)
{
    // Clearing first matters even when nothing is made below: a null texture is how later steps
    // see that the surface no longer has that target.
    DestroyRenderTargetsMTL(surface);
    // A difference in one dimension is enough: 64 by 24 against 64 by 48 still needs its own
    // target.
    const bool otherSize = surface->renderWidth != surface->systemWidth || surface->renderHeight != surface->systemHeight;
    if (otherSize || surface->useVideoTextureCache)
    {
        surface->targetColorRT = NewColorTexture(surface, mtl::kTextureType2D, 1);
        Label(surface->targetColorRT, "targetColorRT");
    }
    // Independent of the test above. With 4 samples at system size only the multisampled texture
    // is made, and the drawable serves as its resolve texture.
    if (surface->sampleCount > 1)
    {
        surface->targetAAColorRT = NewColorTexture(surface, mtl::kTextureType2DMultisample, uint32_t(surface->sampleCount));
        Label(surface->targetAAColorRT, "targetAAColorRT");
    }
}

void DestroyRenderTargetsMTL(KolviDisplaySurfaceMTL* surface)
{
    surface->targetColorRT = nullptr;
    surface->targetAAColorRT = nullptr;
    surface->videoCacheTexture = nullptr;
    surface->videoPixelBuffer = nullptr;
    surface->videoTextureCache = nullptr;
}

void CreateDepthBufferMTL(KolviDisplaySurfaceMTL* surface)
{
    // The textures are replaced together, since both depend on the current render size and sample
    // count.
    DestroyDepthBufferMTL(surface);
    surface->depthTexture = NewDepthTexture(surface, mtl::kPixelFormatDepth32Float);
    surface->stencilTexture = NewDepthTexture(surface, mtl::kPixelFormatStencil8);
}

void DestroyDepthBufferMTL(KolviDisplaySurfaceMTL* surface)
{
    surface->depthTexture = nullptr;
    surface->stencilTexture = nullptr;
}

void CreateEngineSurfacesMTL(KolviDisplaySurfaceMTL* surface)
{
    const RenderSurfaceDesc target = TargetDesc(surface);
    const RenderSurfaceDesc system = SystemDesc(surface);
    // The multisampled texture comes first because it is what the engine draws into when both
    // exist; the off-screen one is then its resolve texture. At system size that argument is null
    // until a frame supplies the drawable.
    if (surface->targetAAColorRT)
        surface->renderColorBuffer =
            CreateRenderSurfaceFromTexture(surface->renderColorBuffer, true, surface->targetAAColorRT, surface->targetColorRT,
                                           target);
    else if (surface->targetColorRT)
        surface->renderColorBuffer =
            CreateRenderSurfaceFromTexture(surface->renderColorBuffer, true, surface->targetColorRT, nullptr, target);
    else
        surface->renderColorBuffer = CreateDummyRenderSurface(surface->renderColorBuffer, true, system);
    // Uses the render size and sample count, not the system's, to match the colour surface.
    surface->renderDepthBuffer = CreateRenderSurfaceFromTexture(surface->renderDepthBuffer, false, surface->depthTexture,
                                                                surface->stencilTexture, target);
    // A separate system pair is needed only as the destination of the copy. It starts as
    // placeholders, because the drawable's texture is not known until a frame starts.
    if (surface->targetColorRT)
    {
        surface->systemColorBuffer = CreateDummyRenderSurface(surface->systemColorBuffer, true, system);
        surface->systemDepthBuffer = CreateDummyRenderSurface(surface->systemDepthBuffer, false, system);
    }
    else
    {
        ReleaseSurface(surface->systemColorBuffer);
        ReleaseSurface(surface->systemDepthBuffer);
    }
}

void DestroyEngineSurfacesMTL(KolviDisplaySurfaceMTL* surface)
{
    ReleaseSurface(surface->renderColorBuffer);
    ReleaseSurface(surface->systemColorBuffer);
    ReleaseSurface(surface->renderDepthBuffer);
    ReleaseSurface(surface->systemDepthBuffer);
}

void RebuildSurfaceMTL(KolviDisplaySurfaceMTL* surface, SurfaceRebuildMTL rebuild)
{
    if (rebuild.system)
        CreateSystemSurfaceMTL(surface);
    if (rebuild.targets)
        CreateRenderTargetsMTL(surface);
    if (rebuild.depth)
        CreateDepthBufferMTL(surface);
    // Runs even when no piece was chosen, and last, since the engine surfaces wrap the textures
    // made above. The system step goes first because it sets the colour format the targets use.
    CreateEngineSurfacesMTL(surface);
}

void StartFrameRenderingMTL(KolviDisplaySurfaceMTL* surface)
{
    surface->drawable = surface->layer->NextDrawable();
    // The texture is still null here after the previous frame's end, and PresentSurfaceMTL skips a
    // missing drawable.
    if (!surface->drawable)
        return;
    surface->systemColorTexture = surface->drawable->texture;
    if (!surface->systemColorTexture)
        return AppDetachCamerasFromSurfaces(surface->renderColorBuffer, surface->renderDepthBuffer);
    // The drawable changes from frame to frame, so the engine surface that refers to it is made
    // again here. For a 32 by 24 target on a 64 by 48 display that is the system colour surface,
    // and the render surface stays as built. Without such a target it is the render surface, with
    // the drawable as resolve texture under multisampling or as the texture drawn into otherwise.
    if (surface->targetColorRT)
        surface->systemColorBuffer = CreateRenderSurfaceFromTexture(surface->systemColorBuffer, true,
                                                                    surface->systemColorTexture, nullptr, SystemDesc(surface));
    else if (surface->targetAAColorRT)
        surface->renderColorBuffer = CreateRenderSurfaceFromTexture(surface->renderColorBuffer, true, surface->targetAAColorRT,
                                                                    surface->systemColorTexture, TargetDesc(surface));
    else
        surface->renderColorBuffer = CreateRenderSurfaceFromTexture(surface->renderColorBuffer, true,
                                                                    surface->systemColorTexture, nullptr, TargetDesc(surface));
}

// Belongs after PresentSurfaceMTL, which does nothing once the drawable is null.
void EndFrameRenderingMTL(KolviDisplaySurfaceMTL* surface)
{
    surface->systemColorTexture = nullptr;
    surface->drawable = nullptr;
}

void PreparePresentMTL(KolviDisplaySurfaceMTL* surface)
{
    // Without an off-screen target there is nothing to copy: the picture was drawn or resolved
    // straight into the drawable.
    if (surface->targetColorRT)
    {
        SHELL_ASSERT(surface->systemColorBuffer != nullptr && surface->systemDepthBuffer != nullptr,
                     "PreparePresentMTL", "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        // The device's final blit draws the rendered colour into the drawable.
        PrepareMainDisplayTarget(surface->systemColorBuffer);
        // The destination is chosen by the call before, so the two must stay in this order.
        BlitToMainDisplay(surface->renderColorBuffer);
    }
    // Under Metal the delegate hears of the frame after the copy into the drawable.
    if (KolviAppController* controller = KolviAppController::Shared())
        if (const std::shared_ptr<RenderPluginDelegate>& delegate = controller->renderDelegate())
            delegate->onFrameResolved();
}

// Presentation is queued on the frame's command buffer, so it has to be asked for while that
// buffer is still current. With no drawable or no current buffer the frame is not shown.
void PresentSurfaceMTL(KolviDisplaySurfaceMTL* surface)
{
    if (surface->drawable)
        if (mtl::CommandBuffer* commandBuffer = MetalCurrentCommandBuffer())
            commandBuffer->PresentDrawable(surface->drawable);
}
