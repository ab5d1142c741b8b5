#pragma once
// One frame of the engine, run by the shell once per display-link tick: frame pacing and time,
// the queues other threads fill, input, the fixed steps, the script updates, the modules' hooks
// (PlayerLoopHooks), rendering of every display, the end-of-frame calls and the present. Main
// thread only. Phases are timed in machine-clock ticks into FrameTimings, which the present
// hands to the shell and then clears.
#include <cstdint>

// An optional object the caller passes to PlayerLoop; Perform runs twice a frame, after the
// renderer upkeep and after the last update list.
class PlayerLoopWorker
{
public:
    virtual void Perform() = 0;

protected:
    ~PlayerLoopWorker() = default;
};

// Machine-clock ticks spent in each phase since the last present, and the fixed steps of the
// frame.
struct FrameTimings
{
    uint64_t fixedBehaviourUpdateTicks = 0;
    uint64_t fixedPhysicsTicks = 0;
    // The Update and LateUpdate lists with their animator and VR hooks.
    uint64_t behaviourUpdateTicks = 0;
    // Every delayed-call run of the frame.
    uint64_t delayedCallTicks = 0;
    uint64_t skinnedMeshUpdateTicks = 0;
    uint64_t animationTicks = 0;
    // Rendering, the end-of-frame calls, the device's end of frame and the present.
    uint64_t renderingTicks = 0;
    uint32_t fixedStepCount = 0;
};

FrameTimings& GetFrameTimings();

// The loop's own state between frames.
struct PlayerLoopState
{
    // Set while a frame runs: a nested PlayerLoop is refused.
    bool inPlayerLoop = false;
    // Set by RenderAllDisplays, cleared by a present.
    bool frameRenderedNotPresented = false;
    // Set after the end-of-frame present check; cleared with frameRenderedNotPresented when the
    // screen manager applied a pending resolution change.
    bool presentedSinceReset = false;
    // Frames shown again without drawing (frame holding), since the engine started.
    uint64_t heldFrames = 0;
};

PlayerLoopState& GetPlayerLoopState();

// One frame. batchMode skips the mouse-window test and the device frame bracketing and renders
// through the camera manager alone; performRendering false skips every rendering step.
void PlayerLoop(bool batchMode, bool performRendering, PlayerLoopWorker* worker);

// Frame holding: a frame in which no change that can alter the picture was noted
// (Runtime/Core/Utilities/PictureChanges.h) is not drawn, and the shell keeps showing the frame
// it has. Only with a presenter, outside batch mode and with no off-screen camera. The first
// unchanged frame is drawn and read back; at least every 60th frame is drawn and compared with
// it, and a difference (a change nothing noted) logs a warning and switches holding off for the
// process. On by default, and with it the notes; switching it switches them.
void SetFrameHolding(bool on);
bool IsFrameHolding();

// Sets the time manager's vsync frame rate from the quality level's vSync count and advances
// time. The loop never sleeps: the display link paces the frames.
void ApplyTargetFrameRate();
// vSyncCount >= 1: the screen's refresh rate (below 1 counts as 60) divided by it; else the
// application target frame rate. A result <= 0 or above 1000 becomes 1000.
float ComputeTargetFrameRate(int32_t vSyncCount);
// The rate the shell turns into the display link's rate; -1 (nothing here changes it).
int32_t GetApplicationTargetFrameRate();

// Renders the cameras of every main display; logs and draws nothing while the device stays in
// an invalid state. presentNow ends and presents the device frame at once.
void RenderAllDisplays(bool presentNow);
// The immediate-mode GUI of one display, drawn with sRGB write off.
void RenderDisplayOverlays(int32_t display);
// The end-of-frame delayed calls, then the VR device's end of frame.
void RunEndOfFrameCalls();
// Presents the rendered frame and clears FrameTimings.
void PlayerPresentFrame();
// ready 1 presents; ready 0 presents only when nothing was presented since the last reset.
void PresentIfReady(int32_t ready);
// Tells the screen manager whether the input manager's mouse position lies on the screen.
void UpdateMouseInsideWindow();
