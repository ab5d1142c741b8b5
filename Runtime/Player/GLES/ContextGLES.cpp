/*
 * Contexts are borrowed from the shell here and handed to the OpenGL ES device through function
 * pointers in its platform structure. InstallContextGLES fills those pointers, so it has to run
 * before the device is initialised. CreateMainContextGLES then stores the shell's contexts in the
 * file's variables, and later acquires and blitter calls work on what it stored. Presenting uses
 * none of that state: it gathers the frame's numbers and passes them on.
 */
#include "Runtime/Player/GLES/ContextGLES.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{
// Main thread only, like the device.
EAGLContext* g_ShellContext = nullptr;
// Null means the shell has given no context so far, and it is the condition on which
// AcquireContextGLES asks again.
EAGLContext* g_RenderingContext = nullptr;
BlitProgramGLES g_Blitter;

// Prefers the main display's context and falls back to the render context; the result is null when
// the shell has neither.
EAGLContext* ShellRenderingContext()
{
    EAGLContext* context = ShellMainContextGLES();
    return context ? context : ShellRenderContextGLES();
}
} // namespace

void CreateMainContextGLES()
{
    g_ShellContext = ShellEAGLContext();
    // Has to precede the next line, which asks for the context of the main display that this call
    // sets up.
    ShellInitMainDisplayRendering();
    g_RenderingContext = ShellRenderingContext();
    SetCurrentEAGLContext(g_RenderingContext);
    // No camera derives its aspect from its target yet, so none needs recomputing here.
    g_Blitter.Forget();
}

bool IsContextValidGLES()
{
    return true;
}

bool HandleInvalidContextGLES(bool* reset)
{
    if (reset)
        *reset = false;
    return true;
}

bool AcquireContextGLES()
{
    // The shell may build its main surface late: ask again when the first answer is none.
    for (int attempt = 0; attempt < 2 && !g_RenderingContext; ++attempt)
        g_RenderingContext = ShellRenderContextGLES();
    // When both attempts found nothing this passes null, so no context is left current and the
    // result is false.
    SetCurrentEAGLContext(g_RenderingContext);
    return g_RenderingContext != nullptr;
}

void ReleaseContextGLES()
{
    SetCurrentEAGLContext(nullptr);
}

EAGLContext* CurrentContextGLES()
{
    return CurrentEAGLContext();
}

EAGLContext* GetShellContextGLES()
{
    return g_ShellContext;
}

void PresentGLES(const GfxDevice& device)
{
    const FrameTimings& timings = GetFrameTimings();
    const GfxDeviceStats& counters = device.GetFrameStats();
    // Zeroed first, so a field that is not filled below reaches the shell as 0 rather than as
    // stack contents.
    KolviFrameStats stats{};
    stats.fixedBehaviourTicks = timings.fixedBehaviourUpdateTicks;
    stats.fixedPhysicsTicks = timings.fixedPhysicsTicks;
    stats.behaviourUpdateTicks = timings.behaviourUpdateTicks;
    stats.delayedCallTicks = timings.delayedCallTicks;
    stats.skinnedMeshTicks = timings.skinnedMeshUpdateTicks;
    stats.animationTicks = timings.animationTicks;
    stats.renderingTicks = timings.renderingTicks;
    stats.fixedStepCount = int32_t(timings.fixedStepCount);
    stats.drawCalls = uint64_t(counters.apiDrawCalls);
    stats.batches = uint64_t(counters.batches);
    stats.batchedDrawCalls = counters.staticBatches.calls;
    stats.triangles = uint64_t(counters.triangles);
    stats.vertices = counters.vertices;
    stats.setPassCalls = counters.setPassCalls;
    stats.shadowCasters = counters.shadowCasters;
    stats.usedTextureBytes = counters.usedTextureBytes;
    stats.usedTextureCount = counters.usedTextureCount;
    stats.renderTextureCount = counters.renderTextureCount;
    stats.renderTextureBytes = counters.renderTextureBytes;
    stats.screenWidth = counters.screenWidth;
    stats.screenHeight = counters.screenHeight;
    stats.screenBytes = counters.screenBytes;
    stats.vertexBufferUploads = counters.vertexBufferUploads;
    stats.indexBufferUploads = counters.indexBufferUploads;
    // The record is a local: its address is good only until this function returns.
    ShellPresent(&stats);
}

BlitProgramGLES& PrepareBlitterGLES()
{
    // Needs the rendering context current, because the program is built on whichever context is
    // current at the first call.
    GfxDeviceGLES::PrepareBlitter(g_Blitter);
    return g_Blitter;
}

void DestroyBlitterGLES()
{
    GfxDeviceGLES::DestroyBlitter(g_Blitter);
}

void InstallPresentGLES()
{
    GetGfxDevicePlatform().presentFrame = &PresentGLES;
}

void InstallContextGLES()
{
    InstallPresentGLES();
    GfxDevicePlatform& platform = GetGfxDevicePlatform();
    platform.createMainContext = &CreateMainContextGLES;
    // The seam deals in untyped pointers, so a captureless lambda wraps the typed function instead
    // of its address being stored directly.
    platform.currentContext = [] { return static_cast<void*>(CurrentContextGLES()); };
    platform.acquireContext = &AcquireContextGLES;
    platform.releaseContext = &ReleaseContextGLES;
    platform.isContextValid = &IsContextValidGLES;
    platform.handleInvalidContext = &HandleInvalidContextGLES;
    platform.destroyBlitter = &DestroyBlitterGLES;
    RegisterGfxDeviceGLES();
}
