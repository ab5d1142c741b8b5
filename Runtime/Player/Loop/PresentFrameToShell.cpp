/*
 * Copies one frame's loop timings and graphics device counters into a single flat record and hands
 * it to the shell. The copy runs through a function pointer in the device platform table, so it
 * takes effect only after the install function has stored it there.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{
// The shell's frame record: the loop's phase timings, then the device's counters of the frame.
void PresentFrameToShell(const GfxDevice& device)
{
    const FrameTimings& timings = GetFrameTimings();
    const GfxDeviceStats& counters = device.GetFrameStats();
    // The braces zero the whole record first, so a field that gets no assignment below reaches the
    // shell as 0 and not as stack garbage.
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
    // The record lives on this stack frame, so its address is valid only until this function
    // returns.
    ShellPresent(&stats);
}
} // namespace

void InstallPresentFrameToShell()
{
    // Plain assignment: a presentFrame stored earlier is replaced, and installing twice has no
    // further effect.
    GetGfxDevicePlatform().presentFrame = &PresentFrameToShell;
}
