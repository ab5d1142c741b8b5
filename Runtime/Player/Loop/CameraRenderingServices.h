#pragma once
// The player loop's rendering steps on the camera manager and the renderer scene: the renderers'
// pending registrations before rendering, the off-screen cameras, each display's cameras, batch
// mode's whole set, the frame that renders nothing, the skinned meshes' per-frame batch and the
// end of frame's intermediate renderers.
#include "Runtime/Player/Loop/RenderingServices.h"

class CameraRenderingServices final : public RenderingServices
{
public:
    void PrepareCamerasForFrame() override;
    void RenderDisplayCameras(int32_t display) override;
    void RenderAllCameras() override;
    void ClearUnrenderedFrame() override;
    bool HasOffscreenCameras() const override;
    void SetBackBufferActive() override;
    void UpdateParticleRenderers() override;
    void UpdateSkinnedMeshes() override;
    void RendererSceneEndOfFrame() override;
};

// Made the player loop's services by the player's start-up, and taken back at its shutdown.
void InstallCameraRenderingServices();
void UninstallCameraRenderingServices();
