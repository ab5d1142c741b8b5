#pragma once
// The canvas manager: the list of top canvases (every added canvas without a parent, and nested
// canvases with override sorting), the changed canvas renderers of each canvas, and the per-frame
// hooks the player loop calls. One per process, made when the canvas class initialises. Main thread
// only.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

class Camera;
class Canvas;
class CanvasRenderer;
class GfxDevice;
class JobQueue;

class CanvasManager
{
public:
    CanvasManager();
    ~CanvasManager();

    const std::vector<Canvas*>& GetTopCanvases() const { return m_TopCanvases; }
    // Overlay canvases go before the first listed canvas whose sorting order is greater; the others
    // are appended.
    void AddTopCanvas(Canvas& canvas);
    // Also forgets the canvas's changed renderers.
    void RemoveTopCanvas(Canvas& canvas);
    // Overlay canvases by sorting order, camera canvases by plane distance (larger first).
    void SortTopCanvases();
    int32_t IndexOfTopCanvas(const Canvas& canvas) const;

    void AddChangedRenderer(Canvas& canvas, CanvasRenderer& renderer);
    void RemoveChangedRenderer(Canvas& canvas, CanvasRenderer& renderer);
    void ForgetChangedRenderers(Canvas& canvas) { m_Changed.erase(&canvas); }
    size_t CountChangedRenderers(Canvas& canvas) const;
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
    std::vector<Canvas*> m_TopCanvases;
    // The top list as the rect update found it (the update may change the list); grows only.
    std::vector<Canvas*> m_RectUpdateCanvases;
    // The cameras a world-space pass goes through (grows only).
    std::vector<Camera*> m_PassCameras;
    // Each canvas's changed renderers, each once, in the order they changed; a renderer knows its
    // place (CanvasRenderer::GetChangedSlot), checked against the list before it is trusted. The
    // lists keep their room, so a steady frame allocates nothing here.
    std::map<Canvas*, std::vector<CanvasRenderer*>> m_Changed;
    JobQueue* m_JobQueue = nullptr;
    bool m_JobQueueSet = false;
};

// Null outside the canvas class's life.
CanvasManager* GetCanvasManager();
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
