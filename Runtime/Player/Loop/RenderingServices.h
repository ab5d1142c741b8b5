#pragma once
// What the player loop calls in the rendering subsystems (cameras, renderers, shaders,
// procedural materials, particles, skinned meshes) and the transform change dispatch. Each
// operation does nothing until the module that owns it installs its services at start-up, so
// the loop runs headless with no rendering module present.
#include <cstdint>

class RenderingServices
{
public:
    virtual ~RenderingServices() = default;

    // The renderer scene's pass over pending additions and removals, before the frame's updates.
    virtual void ApplyPendingRendererChanges() {}
    // The renderer scene's end-of-frame pass.
    virtual void RendererSceneEndOfFrame() {}
    // The camera manager's preparation of the frame's cameras.
    virtual void PrepareCamerasForFrame() {}
    // The cameras of one display.
    virtual void RenderDisplayCameras(int32_t /*display*/) {}
    // Every camera, in batch mode (no device frame, no displays).
    virtual void RenderAllCameras() {}
    // In place of the cameras in a frame the loop is told not to render.
    virtual void ClearUnrenderedFrame() {}
    // Whether a camera draws into a texture (frames are then never held).
    virtual bool HasOffscreenCameras() const { return false; }
    // Makes the back buffer the active render target.
    virtual void SetBackBufferActive() {}
    // The shader system's pending-update pass, after the transform changes are dispatched: the
    // shaders whose programs failed since the last frame are re-validated or reset to the default
    // (the shader module is part of every player, so this one runs without installed services).
    virtual void UpdatePendingShaders();
    // The procedural material system's per-frame update, when that system exists.
    virtual void UpdateProceduralMaterials();
    // The particles module's renderer update, then the renderers' pending list.
    virtual void UpdateParticleRenderers() {}
    // The skinned meshes' update.
    virtual void UpdateSkinnedMeshes() {}
    // Delivers the frame's transform changes to their listeners.
    virtual void DispatchTransformChanges() {}
};

// Null restores the do-nothing services. Installed on the main thread at start-up.
void SetRenderingServices(RenderingServices* services);
RenderingServices& GetRenderingServices();
