/*
 * Drives the canvases through a frame: rectangles are updated, camera canvases placed, changed
 * renderers synchronised and batches scheduled, then the canvases are handed to cameras or drawn
 * as overlays. Plain hook functions sit in the player loop's slots and forward to the one manager
 * through a global pointer, doing nothing while it is null. The work starts from the registry's
 * top canvases, and BatchCanvas descends from there into nested ones, carrying alpha and rectangle
 * changes down. A render of one camera on demand runs placing, batching and submission itself, in
 * that order.
 */
#include "Runtime/Canvas/CanvasManager.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasBatching.h"
#include "Runtime/Canvas/CanvasDrawing.h"
#include "Runtime/Canvas/CanvasGroup.h"
#include "Runtime/Canvas/CanvasRenderer.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/RectTransform.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"

namespace
{
CanvasManager* g_CanvasManager = nullptr;
WillRenderCanvasesCallback g_WillRenderCanvases = nullptr;

GfxDevice* CurrentGfxDevice()
{
    return IsGfxDevice() ? &GetGfxDevice() : nullptr;
}

// The hooks are free functions because the slots hold plain function pointers; each looks the
// manager up at call time, so a slot may outlive it.
void UpdateCanvasRectTransformsHook()
{
    if (g_CanvasManager)
        g_CanvasManager->UpdateCanvasRectTransforms();
}
void PlaceCameraCanvasesHook()
{
    if (g_CanvasManager)
        g_CanvasManager->PlaceCameraCanvases();
}
void WillRenderCanvasesHook()
{
    if (g_CanvasManager)
        g_CanvasManager->WillRenderCanvases();
}
void SubmitWorldSpaceCanvasesHook()
{
    if (g_CanvasManager)
        g_CanvasManager->SubmitWorldSpaceCanvases();
}
void SubmitCameraCanvasesHook()
{
    if (g_CanvasManager)
        g_CanvasManager->SubmitCameraCanvases();
}
// Before a render of one camera on demand.
void PrepareCanvasesForCameraRender(Camera& camera)
{
    if (!g_CanvasManager)
        return;
    // Placement comes before batching, and batching before submission, so the camera gets this
    // moment's state and not that of the last frame.
    g_CanvasManager->PlaceCameraCanvases();
    g_CanvasManager->WillRenderCanvases();
    g_CanvasManager->SubmitCanvasesForCamera(camera);
}
// What the overlay slot held when the hooks went in (another module's drawing): it draws after
// the overlay canvases.
PlayerLoopDisplayHook g_OverlaySlotBefore = nullptr;

void RenderOverlayCanvasesHook(int32_t display)
{
    if (g_CanvasManager)
        g_CanvasManager->RenderOverlayCanvases(display);
    // Called even without a manager, so the other module's drawing does not depend on canvases
    // existing.
    if (g_OverlaySlotBefore)
        g_OverlaySlotBefore(display);
}

void InitializeCanvasClass()
{
    Canvas::InitializeClass();
    // The manager makes itself the process's one; deleting it clears that again.
    new CanvasManager();
    InstallCanvasPlayerLoopHooks();
    CallbackArray<void()>& deviceData = GlobalCallbacks::Get().beforeGfxDeviceDestroy;
    // The check keeps a repeated initialisation from entering the callback twice.
    if (!deviceData.IsRegistered(&ReleaseAllCanvasBatchResources))
        deviceData.Register(&ReleaseAllCanvasBatchResources);
}

void CleanupCanvasClass()
{
    GlobalCallbacks::Get().beforeGfxDeviceDestroy.Unregister(&ReleaseAllCanvasBatchResources);
    // The hooks go before the manager they forward to is deleted.
    RemoveCanvasPlayerLoopHooks();
    delete GetCanvasManager();
}
}  // namespace

void RegisterCanvasClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<Canvas>(registry, &InitializeCanvasClass, nullptr, &CleanupCanvasClass);
    RegisterClassCallbacksOf<CanvasRenderer>(registry, &CanvasRenderer::InitializeClass);
    RegisterClassCallbacksOf<CanvasGroup>(registry, &CanvasGroup::InitializeClass);
}

CanvasManager* GetCanvasManager()
{
    return g_CanvasManager;
}

void SetWillRenderCanvasesCallback(WillRenderCanvasesCallback callback)
{
    g_WillRenderCanvases = callback;
}

CanvasManager::CanvasManager()
{
    g_CanvasManager = this;
}

CanvasManager::~CanvasManager()
{
    // A manager made later has taken over the pointer, and deleting the older one must not clear
    // it.
    if (g_CanvasManager == this)
        g_CanvasManager = nullptr;
}

size_t CanvasManager::CountChangedRenderers(const Canvas& canvas) const
{
    const std::vector<CanvasRenderer*>* changed = m_Registry.FindChangedRenderers(canvas);
    return changed ? changed->size() : 0;
}

void CanvasManager::SyncChangedRenderers(Canvas& canvas)
{
    std::vector<CanvasRenderer*>* changed = m_Registry.FindChangedRenderers(canvas);
    if (!changed)
        return;
    // A renderer's synchronisation never enters renderers, so the set is stable while walked.
    for (CanvasRenderer* renderer : *changed)
        renderer->SyncToElements();
    // Emptied only after the walk; the canvas keeps its entry and the vector its capacity for the
    // next changes.
    changed->clear();
}

JobQueue* CanvasManager::GetJobQueue() const
{
    // The flag tells a queue deliberately set to null, which means batching on this thread, from
    // one never set, which falls back to the process-wide queue if that exists.
    if (m_JobQueueSet)
        return m_JobQueue;
    return JobQueueExists() ? ::GetJobQueue() : nullptr;
}

void CanvasManager::UpdateCanvasRectTransforms()
{
    const std::vector<Canvas*>& topCanvases = GetTopCanvases();
    m_RectUpdateCanvases.assign(topCanvases.begin(), topCanvases.end());
    for (Canvas* canvas : m_RectUpdateCanvases)
        canvas->UpdateTopCanvasRect(false);
}

void CanvasManager::PlaceCameraCanvases()
{
    for (Canvas* canvas : GetTopCanvases())
        if (canvas->GetRenderMode() == Canvas::kRenderModeCamera)
            canvas->PlaceInFrontOfCamera();
}

void CanvasManager::WillRenderCanvases()
{
    // Runs before any batching, so what scripts change in the callback is picked up by the same
    // pass.
    if (g_WillRenderCanvases)
        g_WillRenderCanvases();
    for (Canvas* canvas : GetTopCanvases())
    {
        // A top canvas can still have a parent, when it is nested with override sorting. It then
        // starts from that parent's alpha, computed here because no recursion brought it down;
        // without a parent the start is 1.
        Canvas* parent = canvas->GetParentCanvas();
        BatchCanvas(*canvas, false, parent ? ComputeCanvasAlpha(*parent) : 1.0f);
    }
}

void CanvasManager::BatchCanvas(Canvas& canvas, bool rectRecomputed, float parentAlpha)
{
    // Jobs from an earlier batching may still be using this canvas's data, so they have to end
    // before anything below changes it.
    canvas.WaitForBatchJobs();
    // The pending mark is asked for first so that it is taken even when the parent's rectangle was
    // recomputed; with the operands swapped it would be left for a later pass.
    if (canvas.TakeRectUpdatePending() || rectRecomputed)
    {
        canvas.UpdateTopCanvasRect(true);
        rectRecomputed = true;
    }
    Canvas* parent = canvas.GetParentCanvas();
    // The walk stops short of the parent canvas, whose groups are already in parentAlpha. A parent
    // alpha of 0.5 and one group of 0.5 on this canvas give 0.25.
    const float alpha = ComputeGroupAlpha(TransformOf(canvas), parent ? TransformOf(*parent) : nullptr, parentAlpha);
    CanvasElementList& list = canvas.GetElementList();
    if (list.IsMarked(CanvasElementList::kReorderElements))
        canvas.ReorderElements();
    SyncChangedRenderers(canvas);
    // Tested after reordering and synchronisation, so a mark set by either is served in this pass.
    if (list.IsMarked(CanvasElementList::kRebuildBatches))
    {
        CanvasBatchRequest request;
        request.elements = &list;
        // A fully faded canvas is batched with no elements, whatever its list holds.
        request.elementCount = alpha > 0.0f ? uint32_t(list.elements.size()) : 0;
        request.notWorldSpace = canvas.GetRenderMode() != Canvas::kRenderModeWorldSpace;
        request.bucketSize = EffectiveBucketSize(canvas.GetRootCanvas().GetSortingBucketNormalizedSize());
        request.minimumCell = 120;
        if (UI::RectTransform* rect = canvas.GetRectTransform())
        {
            const Rectf& r = rect->GetRect();
            const float size = std::max(r.width, r.height) * request.bucketSize;
            // The longer side times the bucket size, cut to a whole number: 1920 by 1080 with 0.25
            // gives 480. Below 1, too large for int32_t or NaN gives 1; the upper limit is the
            // largest float under 2^31, so the cast stays in range.
            request.minimumCell = size >= 1.0f && size < 2147483520.0f ? int32_t(size) : 1;
        }
        request.canvasAlpha = alpha;
        if (GfxDevice* device = CurrentGfxDevice())
        {
            ScheduleCanvasBatching(canvas.GetBatchData(), request, *device, GetJobQueue());
            // Emptied only after scheduling, because the redrawing path finds the changed elements
            // through this list.
            list.redrawn.clear();
        }
        // Only the rebuild bit is cleared; other marks on the list stay.
        list.flags = uint16_t(list.flags & ~CanvasElementList::kRebuildBatches);
        canvas.SetBoundsDirtyUpwards();
    }
    // Nested canvases are visited even when this one needed no rebuild, as they carry their own
    // marks. They receive the combined alpha, not the one passed in.
    for (Canvas* nested : canvas.GetNestedCanvases())
        BatchCanvas(*nested, rectRecomputed, alpha);
}

void CanvasManager::RenderOverlayCanvases(int32_t display)
{
    if (GfxDevice* device = CurrentGfxDevice())
        DrawOverlayCanvases(*device, GetTopCanvases(), display);
}

void CanvasManager::SubmitWorldSpaceCanvases()
{
    // The frame's renderers made again from the canvases' state, whose changes were noted as
    // they were made.
    PictureChangesSuspended submitting;
    CanvasSubmitPass pass = BeginCanvasSubmitPass();
    // A copy: the camera lists may change while the renderers are made.
    const CameraManager& cameras = GetCameraManager();
    // Cleared rather than made anew, which keeps its capacity between frames. Cameras whose
    // pointer no longer resolves are left out.
    m_PassCameras.clear();
    for (const CameraManager::CameraList* list : {&cameras.GetOffscreenCameras(), &cameras.GetOnscreenCameras()})
        for (const PPtr<Camera>& camera : *list)
            if (Camera* live = camera.Dereference())
                m_PassCameras.push_back(live);
    for (Canvas* canvas : GetTopCanvases())
        if (canvas->GetRenderMode() == Canvas::kRenderModeWorldSpace)
            for (Camera* camera : m_PassCameras)
                SubmitCanvasForCamera(pass, *canvas, *camera, false);
}

void CanvasManager::SubmitCameraCanvases()
{
    CanvasSubmitPass pass = BeginCanvasSubmitPass();
    for (Canvas* canvas : GetTopCanvases())
        if (canvas->GetRenderMode() == Canvas::kRenderModeCamera)
            if (Camera* camera = canvas->GetRootCanvas().GetCamera())
                SubmitCanvasForCamera(pass, *canvas, *camera, false);
}

void CanvasManager::SubmitCanvasesForCamera(Camera& camera)
{
    CanvasSubmitPass pass = BeginCanvasSubmitPass();
    for (Canvas* canvas : GetTopCanvases())
    {
        const int32_t mode = canvas->GetRenderMode();
        // Overlay canvases match neither case and are not submitted here. The final true, unlike
        // the false of the frame's passes, lets a disabled camera receive them.
        if (mode == Canvas::kRenderModeWorldSpace ||
            (mode == Canvas::kRenderModeCamera && canvas->GetRootCanvas().GetCamera() == &camera))
            SubmitCanvasForCamera(pass, *canvas, camera, true);
    }
}

void InstallCanvasPlayerLoopHooks()
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.CanvasPrepareForCameras = &SubmitWorldSpaceCanvasesHook;
    hooks.CanvasPrepareOverlay = &SubmitCameraCanvasesHook;
    CallbackArray<void(Camera&)>& onDemand = GlobalCallbacks::Get().beforeStandaloneRender;
    if (!onDemand.IsRegistered(&PrepareCanvasesForCameraRender))
        onDemand.Register(&PrepareCanvasesForCameraRender);
    hooks.CanvasUpdateRects = &UpdateCanvasRectTransformsHook;
    hooks.CanvasUpdateTransforms = &PlaceCameraCanvasesHook;
    hooks.CanvasWillRender = &WillRenderCanvasesHook;
    // On a second installation the slot already holds this hook; saving it as the earlier one
    // would make it call itself without end.
    if (hooks.CanvasRenderOverlays != &RenderOverlayCanvasesHook)
        g_OverlaySlotBefore = hooks.CanvasRenderOverlays;
    hooks.CanvasRenderOverlays = &RenderOverlayCanvasesHook;
}

void RemoveCanvasPlayerLoopHooks()
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.CanvasPrepareForCameras = nullptr;
    hooks.CanvasPrepareOverlay = nullptr;
    GlobalCallbacks::Get().beforeStandaloneRender.Unregister(&PrepareCanvasesForCameraRender);
    hooks.CanvasUpdateRects = nullptr;
    hooks.CanvasUpdateTransforms = nullptr;
    hooks.CanvasWillRender = nullptr;
    // Restored only while the slot is still this module's; a function put there since then stays.
    if (hooks.CanvasRenderOverlays == &RenderOverlayCanvasesHook)
        hooks.CanvasRenderOverlays = g_OverlaySlotBefore;
    g_OverlaySlotBefore = nullptr;
}
