#include "Runtime/Player/Loop/CameraRenderingServices.h"

#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
CameraRenderingServices g_CameraRenderingServices;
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
    manager.RenderOffscreenCameras();
    for (int32_t display = 0; display < CameraManager::kMaxDisplays; ++display)
        if (manager.IsDisplayActive(display))
            manager.RenderCameras(display);
}

void CameraRenderingServices::ClearUnrenderedFrame()
{
    GetCameraManager().ClearCameraIntermediateRenderers();
}

void CameraRenderingServices::SetBackBufferActive()
{
    RenderTexture::SetActive(nullptr, 0, -1);
}

void CameraRenderingServices::UpdateParticleRenderers()
{
    PrepareRenderersForRendering();
}

void CameraRenderingServices::RendererSceneEndOfFrame()
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->GetIntermediateRenderers().Clear(0);
}

void InstallCameraRenderingServices()
{
    SetRenderingServices(&g_CameraRenderingServices);
}

void UninstallCameraRenderingServices()
{
    if (&GetRenderingServices() == &g_CameraRenderingServices)
        SetRenderingServices(nullptr);
}
