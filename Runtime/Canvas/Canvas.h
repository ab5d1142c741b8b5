#pragma once
// Canvas (class 223): the root of an interface hierarchy. It decides how its content reaches the
// screen (render mode), keeps a top canvas's rectangle the size of the screen, collects the canvas
// renderers below it into its element list in hierarchy order, knows its nested canvases and where
// each is drawn among its own elements, and takes part in the ordering of the top canvases.
// Re-ordering and the canvas's message handlers are CanvasElementOrdering.cpp, batching is
// CanvasBatching.h, drawing CanvasDrawing.h, the class set-up CanvasManager.h. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Canvas/CanvasElement.h"
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Objects/PPtr.h"

class Camera;
class CanvasBatchIntermediateRenderer;
class Material;
class Transform;
struct MessageIdentifier;
struct CanvasBatchData;
namespace Kolvi
{
class GameObject;
}
namespace UI
{
class RectTransform;
}

class Canvas : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(Canvas, Behaviour)
    KV_DECLARE_OBJECT_TRANSFER
public:
    enum RenderMode : int32_t
    {
        kRenderModeOverlay = 0,
        kRenderModeCamera = 1,
        kRenderModeWorldSpace = 2,
    };

    Canvas(MemoryLabel label, ObjectCreationMode mode);
    // Registers the canvas's message handlers.
    static void InitializeClass();

    // The stored mode; GetRenderMode is the effective one (the top canvas's, mode 1 without a live
    // camera counting as 0).
    int32_t GetStoredRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int32_t mode);
    int32_t GetRenderMode() const;
    Camera* GetCamera() const;
    void SetCamera(Camera* camera);
    float GetPlaneDistance() const { return m_PlaneDistance; }
    void SetPlaneDistance(float distance);
    bool GetStoredPixelPerfect() const { return m_PixelPerfect; }
    void SetPixelPerfect(bool value) { m_PixelPerfect = value; }
    bool GetOverridePixelPerfect() const { return m_OverridePixelPerfect; }
    void SetOverridePixelPerfect(bool value) { m_OverridePixelPerfect = value; }
    bool IsPixelPerfect() const;
    float GetSortingBucketNormalizedSize() const { return m_SortingBucketNormalizedSize; }
    void SetSortingBucketNormalizedSize(float size) { m_SortingBucketNormalizedSize = size; }
    int32_t GetTargetDisplay() const { return m_TargetDisplay; }
    void SetTargetDisplay(int32_t display) { m_TargetDisplay = int8_t(display); }

    bool GetOverrideSorting() const { return m_OverrideSorting; }
    void SetOverrideSorting(bool value);
    // Read from the sorting root.
    int32_t GetSortingOrder() const;
    void SetSortingOrder(int32_t order);
    int32_t GetSortingLayerID() const;
    void SetSortingLayerID(int32_t id);
    int32_t GetSortingLayerValue() const { return GetSortingRoot().m_SortingLayerValue; }

    // Of the top canvas.
    float GetScaleFactor() const { return GetRootCanvas().m_ScaleFactor; }
    void SetScaleFactor(float factor);
    float GetReferencePixelsPerUnit() const { return GetRootCanvas().m_ReferencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float value);

    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    const Canvas& GetRootCanvas() const;
    Canvas& GetRootCanvas();
    // The canvas itself without a parent or with override sorting, else its parent's.
    const Canvas& GetSortingRoot() const;
    bool IsRootCanvas() const { return m_ParentCanvas == nullptr; }
    // Position in the top list, or the list's length when not in it.
    int32_t GetRenderOrder() const;
    const std::vector<Canvas*>& GetNestedCanvases() const { return m_NestedCanvases; }
    float GetNestedOrder() const { return m_NestedOrder; }
    UI::RectTransform* GetRectTransform() const;

    CanvasElementList& GetElementList() { return m_Elements; }
    CanvasBatchData& GetBatchData() { return *m_BatchData; }
    void MarkForReorderAndRebuild() { m_Elements.Mark(CanvasElementList::kReorderAndRebuild); }
    void SetRectUpdatePending() { m_RectUpdatePending = true; }
    bool TakeRectUpdatePending();
    void SetBoundsDirtyUpwards();
    // Union of this canvas's batch bounds and its nested canvases'.
    const MinMaxAABB& GetBounds();

    // Waits for this frame's batch jobs of the canvas.
    void WaitForBatchJobs();
    // Detaches every handle and rebuilds the element list in hierarchy order (flag 4 cleared,
    // flag 2 set).
    void ReorderElements();
    // Top-canvas rectangle; place also places a camera canvas in front of its camera.
    void UpdateTopCanvasRect(bool place);
    void PlaceInFrontOfCamera();
    // Frees the batch arrays, sheets and buffers and marks the canvas for re-ordering and
    // rebuilding.
    virtual void ReleaseBatchResources();
    // The one-frame renderers made from this canvas's batches link themselves in here; they are
    // detached whenever the canvas's buffers go.
    ListNode<CanvasBatchIntermediateRenderer>& GetBatchRenderers() { return m_BatchRenderers; }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Cleanup() override;

    // "Default UI Material": one material of "UI/Default" (the error shader without it) for the
    // life of the process.
    static Material* GetDefaultCanvasMaterial();

protected:
    ~Canvas() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    static void HandleTransformChanged(Object& receiver, int32_t, MessageData& data);
    static void HandleCanvasHierarchyChanged(Object& receiver, int32_t, MessageData& data);
    void OnTransformChanged(uint32_t mask);
    void OnCanvasHierarchyChanged();
    void DiscoverParent();
    void LeavePlace(Canvas* parent);
    void JoinPlace(Canvas* parent);
    void SetRootMatrix();
    void RecomputeSortingLayerValue();
    void BroadcastToHierarchy(const MessageIdentifier& message);
    void CollectElements(Transform& transform, int32_t& nextNestedOrder);
    void NumberDepths(int32_t& counter);
    void MarkRenderersMoved(Transform& transform);
    void ReleaseBatchResourcesAndDetachRenderers();

    int32_t m_RenderMode = kRenderModeWorldSpace;
    PPtr<Camera> m_Camera;
    float m_PlaneDistance = 100.0f;
    bool m_PixelPerfect = false;
    bool m_ReceivesEvents = true;
    bool m_OverrideSorting = false;
    bool m_OverridePixelPerfect = false;
    float m_SortingBucketNormalizedSize = 0.0f;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int8_t m_TargetDisplay = 0;

    float m_ScaleFactor = 1.0f;
    float m_ReferencePixelsPerUnit = 100.0f;
    Canvas* m_ParentCanvas = nullptr;
    std::vector<Canvas*> m_NestedCanvases;
    float m_NestedOrder = 0.0f;
    int16_t m_SortingLayerValue = 0;
    bool m_RectUpdatePending = false;
    bool m_BoundsDirty = true;
    MinMaxAABB m_Bounds;
    bool m_Added = false;
    // Set while the canvas is destroyed: nothing is broadcast through a hierarchy that may be half gone.
    bool m_Destroying = false;
    CanvasElementList m_Elements;
    std::unique_ptr<CanvasBatchData> m_BatchData;
    ListNode<CanvasBatchIntermediateRenderer> m_BatchRenderers;
};

// The nearest added canvas at or above the game object (class 223), or null.
Canvas* FindCanvasAbove(Kolvi::GameObject& gameObject);
// The groups from the canvas up to its parent canvas, times the parent canvas's alpha.
float ComputeCanvasAlpha(Canvas& canvas);
// The display's size in pixels from the camera manager's display record (the screen for 0, the
// device's back buffer while the screen's size is not recorded): what a top canvas fits.
void GetCanvasDisplaySize(int32_t display, float& width, float& height);
// Every live canvas releases its batch resources and rebuilds them the next frame; on the device
// event list of what holds device objects while the canvas class lives.
void ReleaseAllCanvasBatchResources();
