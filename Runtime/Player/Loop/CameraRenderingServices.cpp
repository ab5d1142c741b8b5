/*
 * Forwards the player loop's rendering steps to the camera manager, the renderer scene and the
 * skinned meshes through one shared object that holds no state of its own. Installing registers
 * that object as the loop's services together with a listener that passes the screen's rendering
 * size to the cameras; uninstalling takes both away.
 */
#include "Runtime/Player/Loop/CameraRenderingServices.h"

#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Screen/ScreenManagerIPhone.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
CameraRenderingServices g_CameraRenderingServices;

// Cameras on the screen measure their viewports against its rendering size.
void FollowRenderingSize(int32_t width, int32_t height)
{
    CameraManager& manager = GetCameraManager();
    // The size goes in before the aspects are recomputed from it: 1136 x 640 gives an implicit
    // aspect of 1.775.
    manager.SetDisplaySize(Vector2f(float(width), float(height)));
    manager.UpdateImplicitAspects();
}
} // namespace

void CameraRenderingServices::PrepareCamerasForFrame()
{
    GetCameraManager().RenderOffscreenCameras();
}

void CameraRenderingServices::RenderDisplayCameras(int32_t display)
{
    GetCameraManager().RenderCameras(display);
}

void CameraRenderingServices::RenderAllCameras()
{
    CameraManager& manager = GetCameraManager();
    // Off-screen cameras render once, ahead of the displays, rather than once for each display.
    manager.RenderOffscreenCameras();
    for (int32_t display = 0; display < CameraManager::kMaxDisplays; ++display)
        if (manager.IsDisplayActive(display))
            manager.RenderCameras(display);
}

void CameraRenderingServices::ClearUnrenderedFrame()
{
    GetCameraManager().ClearCameraIntermediateRenderers();
}

bool CameraRenderingServices::HasOffscreenCameras() const
{
    return !GetCameraManager().GetOffscreenCameras().empty();
}

void CameraRenderingServices::SetBackBufferActive()
{
    RenderTexture::SetActive(nullptr, 0, -1);
}

void CameraRenderingServices::UpdateParticleRenderers()
{
    PrepareRenderersForRendering();
}

void CameraRenderingServices::UpdateSkinnedMeshes()
{
    // Without a device in a valid state nothing is skinned and the renderers' skin requests stay
    // pending for a later call.
    if (IsGfxDevice() && GetGfxDevice().IsValidState())
        SkinnedMeshRenderer::SkinVisibleRenderers(1, nullptr);
}

void CameraRenderingServices::RendererSceneEndOfFrame()
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->GetIntermediateRenderers().Clear(0);
}

void InstallCameraRenderingServices()
{
    SetRenderingServices(&g_CameraRenderingServices);
    SetRenderingSizeChangedHandler(&FollowRenderingSize);
    const IPhoneScreenState& screen = GetIPhoneScreenState();
    // A size set before the handler was registered would otherwise reach the cameras only at the
    // next change. A width or height still at zero is skipped.
    if (screen.currentRenderingWidth > 0 && screen.currentRenderingHeight > 0)
        FollowRenderingSize(screen.currentRenderingWidth, screen.currentRenderingHeight);
}

void UninstallCameraRenderingServices()
{
    SetRenderingSizeChangedHandler(nullptr);
    // Services that someone else installed in the meantime stay in place.
    if (&GetRenderingServices() == &g_CameraRenderingServices)
        SetRenderingServices(nullptr);
}
