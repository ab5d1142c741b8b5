#pragma once
// A display's Metal surface: the layer's configuration, the off-screen and multisampled colour
// textures, the separate depth and stencil textures, the engine surfaces over them, the drawable
// taken at each frame's start and dropped at its end, the copy into the drawable and its
// presentation. The twin of GlesHelper. Main thread only.
#include "Classes/Kolvi/DisplayManager.h"

void CreateSystemSurfaceMTL(KolviDisplaySurfaceMTL* surface);
void DestroySystemSurfaceMTL(KolviDisplaySurfaceMTL* surface);
void CreateRenderTargetsMTL(KolviDisplaySurfaceMTL* surface);
void DestroyRenderTargetsMTL(KolviDisplaySurfaceMTL* surface);
// Made whatever noDepthStencil says.
void CreateDepthBufferMTL(KolviDisplaySurfaceMTL* surface);
void DestroyDepthBufferMTL(KolviDisplaySurfaceMTL* surface);
void CreateEngineSurfacesMTL(KolviDisplaySurfaceMTL* surface);
void DestroyEngineSurfacesMTL(KolviDisplaySurfaceMTL* surface);

struct SurfaceRebuildMTL
{
    bool system = false;
    bool targets = false;
    bool depth = false;
};
// Builds the chosen pieces in order, then the engine surfaces.
void RebuildSurfaceMTL(KolviDisplaySurfaceMTL* surface, SurfaceRebuildMTL rebuild);

// Takes the layer's next drawable; without one nothing more happens this frame, and a drawable
// without a texture detaches the cameras from the display's surfaces.
void StartFrameRenderingMTL(KolviDisplaySurfaceMTL* surface);
void EndFrameRenderingMTL(KolviDisplaySurfaceMTL* surface);
// Copies an off-screen target into the drawable, then tells the render delegate the frame is
// resolved.
void PreparePresentMTL(KolviDisplaySurfaceMTL* surface);
// Asks the frame's command buffer to present the drawable.
void PresentSurfaceMTL(KolviDisplaySurfaceMTL* surface);
