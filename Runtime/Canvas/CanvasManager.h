#pragma once
// The canvas manager: the per-frame hooks the player loop calls, over the registry's top canvases
// (every added canvas without a parent, and nested canvases with override sorting) and each
// canvas's changed canvas renderers. One per process, made when the canvas class initialises;
// the canvas classes are registered here. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Canvas/CanvasRegistry.h"

class Camera;
class Canvas;
class CanvasRenderer;
class ClassRegistry;
class GfxDevice;
class JobQueue;

class CanvasManager
{
public:
    CanvasManager();
    ~CanvasManager();

    const std::vector<Canvas*>& GetTopCanvases() const { return m_Registry.GetTopCanvases(); }
    size_t CountChangedRenderers(const Canvas& canvas) const;
    // Synchronises the canvas's changed renderers and empties its set.
    void SyncChangedRenderers(Canvas& canvas);

    // The queue the batching jobs go to: the process-wide one by default (null: on this thread).
    void SetJobQueue(JobQueue* queue) { m_JobQueue = queue; m_JobQueueSet = true; }
    JobQueue* GetJobQueue() const;

    // The frame's steps (the player loop's canvas hooks).
    void UpdateCanvasRectTransforms();
    void PlaceCameraCanvases();
    void WillRenderCanvases();
    void RenderOverlayCanvases(int32_t display);
    // World-space canvases to every camera, off-screen cameras first; camera canvases to their
    // cameras. Disabled cameras get none.
    void SubmitWorldSpaceCanvases();
    void SubmitCameraCanvases();
    // A render of one camera on demand: world-space canvases and the camera canvases of exactly
    // this camera, even when the camera is disabled.
    void SubmitCanvasesForCamera(Camera& camera);
    // The batching step of one canvas and, recursively, its nested canvases.
    void BatchCanvas(Canvas& canvas, bool rectRecomputed, float parentAlpha);

private:
    CanvasRegistry m_Registry;
    // The top list as the rect update found it (the update may change the list); grows only.
    std::vector<Canvas*> m_RectUpdateCanvases;
    // The cameras a world-space pass goes through (grows only).
    std::vector<Camera*> m_PassCameras;
    JobQueue* m_JobQueue = nullptr;
    bool m_JobQueueSet = false;
};

// Null outside the canvas class's life.
CanvasManager* GetCanvasManager();
// Enters the canvas, canvas renderer and canvas group classes. The canvas class's initialiser
// makes the manager, installs the player-loop hooks and puts ReleaseAllCanvasBatchResources on
// the device's destruction callbacks; its clean-up undoes them.
void RegisterCanvasClasses(ClassRegistry& registry);
// The script callback "SendWillRenderCanvases", installed by the script bindings; none runs
// without it.
using WillRenderCanvasesCallback = void (*)();
void SetWillRenderCanvasesCallback(WillRenderCanvasesCallback callback);

// Installs the manager's functions into the player loop's canvas slots and, for renders of one
// camera on demand, on the list run before them (the canvases are placed, batched and handed to
// that camera); removal clears them. A function already in the overlay slot is kept: it draws
// after the canvases and goes back on removal.
void InstallCanvasPlayerLoopHooks();
void RemoveCanvasPlayerLoopHooks();
