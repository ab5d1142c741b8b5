#pragma once
// The OpenGL ES pieces of a display's surface: the displayable renderbuffer over the view's
// layer, the off-screen target and the multisampled buffer, the depth buffer, the engine
// surfaces that wrap them, and the per-frame resolve, copy, discard and present. Every function
// that takes a surface runs its calls with the surface's context current and restores the
// previous one. Main thread only.
#include <cstdint>
#include <memory>

#include "Host/EAGL/EAGLContext.h"

class EAGLLayer;
struct KolviDisplaySurfaceBase;
struct KolviDisplaySurfaceGLES;

// Sets the discard, multisampling and packed depth-stencil flags from the selected interface.
void InitRenderingGLES();
bool GlesDiscardSupported();
bool GlesPackedDepthStencil();

void CreateSystemSurfaceGLES(KolviDisplaySurfaceGLES* surface);
void DestroySystemSurfaceGLES(KolviDisplaySurfaceGLES* surface);
void CreateRenderTargetsGLES(KolviDisplaySurfaceGLES* surface);
void DestroyRenderTargetsGLES(KolviDisplaySurfaceGLES* surface);
void CreateDepthBufferGLES(KolviDisplaySurfaceGLES* surface);
void DestroyDepthBufferGLES(KolviDisplaySurfaceGLES* surface);
void CreateEngineSurfacesGLES(KolviDisplaySurfaceGLES* surface);
void DestroyEngineSurfacesGLES(KolviDisplaySurfaceGLES* surface);

// Which pieces a rebuild replaces (the display connection decides).
struct SurfaceRebuildGLES
{
    bool system = false;
    bool targets = false;
    bool depth = false;
};
// Builds the chosen pieces in order (system part, render targets, depth buffer, then the engine
// surfaces when the system part or the targets changed). A depth buffer that is kept is attached
// to the framebuffer the engine renders into after the others were rebuilt, and one that went with
// the displayable framebuffer is built again.
void RebuildSurfaceGLES(KolviDisplaySurfaceGLES* surface, SurfaceRebuildGLES rebuild);
// A frame needs nothing of an OpenGL ES surface at its start or end (Metal acquires and drops
// its drawable there).
inline void StartFrameRenderingGLES(KolviDisplaySurfaceGLES*) {}
inline void EndFrameRenderingGLES(KolviDisplaySurfaceGLES*) {}
// Resolve, the render delegate's frame-resolved event, the copy to the displayable buffer and the
// discards.
void PreparePresentGLES(KolviDisplaySurfaceGLES* surface);
void PresentSurfaceGLES(KolviDisplaySurfaceGLES* surface);

// Prints "OpenGLES error 0x%04X in %s:%i\n" when the error state is set; work goes on.
void CheckGLError(const char* file, int line);

// A context with the API and sharegroup of `context`, or with `api` and a sharegroup of its own
// when there is no context. Null when the driver cannot make it.
std::shared_ptr<EAGLContext> CreateSharedEAGLContext(const EAGLContext* context, EAGLRenderingAPI api);

// Give the renderbuffer bound to GL_RENDERBUFFER the layer's storage, or detach it.
bool RenderbufferStorageFromLayer(EAGLContext* context, const std::shared_ptr<EAGLLayer>& layer);
bool ReleaseRenderbufferStorage(EAGLContext* context);

extern "C" {
void SetCurrentEAGLContext(EAGLContext* context);
EAGLContext* CurrentEAGLContext();
}

// Makes a context current for a scope and the previous one current again after it; nothing
// changes where the two are the same. A surface's scope uses its context; a Metal surface's
// scope does nothing.
class EAGLContextScope
{
public:
    explicit EAGLContextScope(EAGLContext* context);
    explicit EAGLContextScope(const KolviDisplaySurfaceBase* surface);
    ~EAGLContextScope();
    EAGLContextScope(const EAGLContextScope&) = delete;
    EAGLContextScope& operator=(const EAGLContextScope&) = delete;

private:
    void Enter(EAGLContext* context);

    std::shared_ptr<EAGLContext> m_Previous;
    std::shared_ptr<EAGLContext> m_Used;
};
