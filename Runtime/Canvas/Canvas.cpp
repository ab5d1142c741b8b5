/*
 * Keeps an added canvas in the registry's top list or in its parent canvas's nested list, and
 * turns property changes into marks that are acted on later. Setters note the picture change, then
 * mark the element list or the rectangle, or sort the top list again. Hierarchy messages lead to
 * DiscoverParent, which moves the canvas between lists through LeavePlace and JoinPlace and
 * refreshes its root matrix. Scale and render mode are read from the root canvas, sorting from the
 * sorting root. UpdateTopCanvasRect fits a root canvas to the display or its camera. Batch jobs
 * are waited for before bounds are read.
 */
#include "Runtime/Canvas/Canvas.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CanvasBatchIntermediateRenderer.h"
#include "Runtime/Canvas/CanvasBatching.h"
#include "Runtime/Canvas/CanvasGroup.h"
#include "Runtime/Canvas/CanvasRegistry.h"
#include "Runtime/Canvas/ComponentTransform.h"
#include "Runtime/Core/GameManagers/TagManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Queries/GameObjectQueries.h"
#include "Runtime/Core/Transform/RectTransform.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Serialize/ObjectModel/BehaviourTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Lower limit in the setters of the scale factor and the reference pixels per unit.
// UpdateTopCanvasRect divides by the scale factor, so it has to stay above zero.
constexpr float kMinimumScale = 0.0001f;
constexpr float kMinimumConsistentScale = 0.001f;
constexpr uint32_t kDefaultMaterialHideFlags = 61;

// Recurses through the nested lists. A nested canvas with override sorting stands in the top list
// instead of its parent's, so a caller has to walk the top list to reach it.
void MarkTreeForReordering(Canvas& canvas)
{
    canvas.GetElementList().Mark(CanvasElementList::kReorderElements);
    for (Canvas* nested : canvas.GetNestedCanvases())
        MarkTreeForReordering(*nested);
}

// Modes compare first: overlay (0), then camera (1), then world space (2). Among overlay canvases
// order 2 precedes order 5; among camera canvases distance 100 precedes distance 50. Two
// world-space canvases compare as equal.
bool SortsBefore(const Canvas& a, const Canvas& b)
{
    const int32_t modeA = a.GetRenderMode();
    const int32_t modeB = b.GetRenderMode();
    if (modeA != modeB)
        return modeA < modeB;
    if (modeA == Canvas::kRenderModeOverlay)
        return a.GetSortingOrder() < b.GetSortingOrder();
    if (modeA == Canvas::kRenderModeCamera)
        return a.GetPlaneDistance() > b.GetPlaneDistance();
    return false;
}

// The top list's order: overlay canvases by sorting order, camera canvases by plane distance
// (larger first).
void SortTopCanvases()
{
    // The sort is stable, so canvases that compare as equal keep their relative order from one
    // sort to the next.
    if (CanvasRegistry* registry = GetCanvasRegistry())
        std::stable_sort(registry->GetTopCanvases().begin(), registry->GetTopCanvases().end(),
                         [](const Canvas* a, const Canvas* b) { return SortsBefore(*a, *b); });
}

// Gives the list's length for a canvas that is not listed, which AddTopCanvas uses as its test for
// duplicates.
int32_t IndexOfTopCanvas(const std::vector<Canvas*>& topCanvases, const Canvas& canvas)
{
    return int32_t(std::find(topCanvases.begin(), topCanvases.end(), &canvas) - topCanvases.begin());
}

// An overlay canvas goes before the first listed canvas whose sorting order is greater; the
// others are appended.
void AddTopCanvas(Canvas& canvas)
{
    CanvasRegistry* registry = GetCanvasRegistry();
    if (!registry)
        return;
    std::vector<Canvas*>& topCanvases = registry->GetTopCanvases();
    if (IndexOfTopCanvas(topCanvases, canvas) < int32_t(topCanvases.size()))
        return;
    if (canvas.GetRenderMode() != Canvas::kRenderModeOverlay)
    {
        topCanvases.push_back(&canvas);
        return;
    }
    const int32_t order = canvas.GetSortingOrder();
    // Strictly greater, so a newcomer goes behind those of its own order: among overlay canvases
    // of orders 0, 5 and 10, another 5 is inserted at index 2. With no greater order the search
    // ends at the list's end and the insert appends.
    auto at = std::find_if(topCanvases.begin(), topCanvases.end(),
                           [order](const Canvas* listed) { return listed->GetSortingOrder() > order; });
    topCanvases.insert(at, &canvas);
}

// Also forgets the canvas's changed renderers.
void RemoveTopCanvas(CanvasRegistry& registry, Canvas& canvas)
{
    std::vector<Canvas*>& topCanvases = registry.GetTopCanvases();
    topCanvases.erase(std::remove(topCanvases.begin(), topCanvases.end(), &canvas), topCanvases.end());
    registry.ForgetChangedRenderers(canvas);
}
}  // namespace

// Recurses to the root canvas, where the outer alpha starts at 1. Each level hands its result down
// as the outer alpha of the canvas nested in it, and the parent's transform bounds the groups that
// level looks at.
float ComputeCanvasAlpha(Canvas& canvas)
{
    Canvas* parent = canvas.GetParentCanvas();
    const float outer = parent ? ComputeCanvasAlpha(*parent) : 1.0f;
    return ComputeGroupAlpha(TransformOf(canvas), parent ? TransformOf(*parent) : nullptr, outer);
}

Canvas* FindCanvasAbove(Kolvi::GameObject& gameObject)
{
    Kolvi::GameObject* at = &gameObject;
    while (at)
    {
        auto* canvas = static_cast<Canvas*>(FindComponentInParents(*at, Canvas::kClassID));
        if (!canvas || canvas->IsAddedToManager())
            return canvas;
        // A canvas that is not added is passed over. The search goes on from the parent of its
        // transform, because starting again at the same object would find the same canvas without
        // end.
        Transform* transform = TransformOf(*canvas);
        Transform* parent = transform ? transform->GetParent() : nullptr;
        at = parent ? parent->GetGameObjectPtr() : nullptr;
    }
    return nullptr;
}

void GetCanvasDisplaySize(int32_t display, float& width, float& height)
{
    const CameraManager& cameras = GetCameraManager();
    const DisplayInfo* info = cameras.GetDisplayInfo(display);
    // Display 0, and a display without a record, take the screen's size; another display takes its
    // own rendering size.
    Vector2f size = display == 0 || !info ? cameras.GetDisplaySize() : info->renderingSize;
    // Until the screen's owner records its size, the screen is the device's back buffer.
    if (display == 0 && (size.x <= 0.0f || size.y <= 0.0f) && IsGfxDevice())
    {
        const GfxDeviceStats& stats = GetGfxDevice().GetFrameStats();
        size = Vector2f(float(stats.screenWidth), float(stats.screenHeight));
    }
    width = size.x;
    height = size.y;
}

Canvas::Canvas(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_BatchData(std::make_unique<CanvasBatchData>())
{
}

// Defined here, where CanvasBatchData is a complete type: the header just declares it, and
// unique_ptr needs the full type to delete it.
Canvas::~Canvas() = default;

void ReleaseAllCanvasBatchResources()
{
    dynamic_array<Object*> canvases;
    FindObjectsOfClass(Canvas::kClassID, canvases, false);
    for (Object* canvas : canvases)
        static_cast<Canvas*>(canvas)->ReleaseBatchResources();
}

void Canvas::SetRenderMode(int32_t mode)
{
    if (mode == m_RenderMode)
        return;
    NotePictureChange();
    m_RenderMode = mode;
    // The top list is ordered by the root's mode, so the mode stored in a nested canvas calls for
    // no new sort.
    if (m_Added && !m_ParentCanvas)
        SortTopCanvases();
    m_RectUpdatePending = true;
    MarkForReorderAndRebuild();
}

// A nested canvas answers with its root's mode. Because camera mode without a camera is reported
// as overlay, UpdateTopCanvasRect can dereference the camera of a root without a test once this
// returns kRenderModeCamera.
int32_t Canvas::GetRenderMode() const
{
    const Canvas& root = GetRootCanvas();
    if (root.m_RenderMode == kRenderModeCamera && !root.GetCamera())
        return kRenderModeOverlay;
    return root.m_RenderMode;
}

Camera* Canvas::GetCamera() const
{
    return m_Camera.GetInstanceID() != 0 ? m_Camera.Dereference() : nullptr;
}

void Canvas::SetCamera(Camera* camera)
{
    NotePictureChange();
    m_Camera = PPtr<Camera>(camera);
    m_RectUpdatePending = true;
    MarkForReorderAndRebuild();
}

void Canvas::SetPlaneDistance(float distance)
{
    NotePictureChange();
    m_PlaneDistance = distance;
    m_RectUpdatePending = true;
    // Among camera canvases the distance is the sort key, so the list has to be sorted again after
    // the value is stored.
    if (m_Added && !m_ParentCanvas)
        SortTopCanvases();
}

// Climbs until a canvas overrides the setting or has no parent; the flags stored below that one
// have no effect.
bool Canvas::IsPixelPerfect() const
{
    const Canvas* at = this;
    while (at->m_ParentCanvas && !at->m_OverridePixelPerfect)
        at = at->m_ParentCanvas;
    return at->m_PixelPerfect;
}

const Canvas& Canvas::GetRootCanvas() const
{
    const Canvas* at = this;
    while (at->m_ParentCanvas)
        at = at->m_ParentCanvas;
    return *at;
}

Canvas& Canvas::GetRootCanvas()
{
    return const_cast<Canvas&>(std::as_const(*this).GetRootCanvas());
}

// Stops at the first canvas with override sorting. Order, layer ID and layer value are read
// through here, so a nested canvas without the override shares its parent's.
const Canvas& Canvas::GetSortingRoot() const
{
    const Canvas* at = this;
    while (at->m_ParentCanvas && !at->m_OverrideSorting)
        at = at->m_ParentCanvas;
    return *at;
}

int32_t Canvas::GetSortingOrder() const
{
    return GetSortingRoot().m_SortingOrder;
}

int32_t Canvas::GetSortingLayerID() const
{
    return GetSortingRoot().m_SortingLayerID;
}

void Canvas::SetOverrideSorting(bool value)
{
    // A root canvas has no parent sorting to override, so the call is ignored there.
    if (!m_ParentCanvas || value == m_OverrideSorting)
        return;
    NotePictureChange();
    // The canvas leaves the place of its old sorting and joins that of its new one.
    LeavePlace(m_ParentCanvas);
    // The flag has to change between the two calls. LeavePlace reads it to find the list the
    // canvas is in, JoinPlace to choose the new one; changed earlier, it would make LeavePlace
    // look in the wrong list.
    m_OverrideSorting = value;
    JoinPlace(m_ParentCanvas);
    SortTopCanvases();
    BroadcastToHierarchy(kOnCanvasHierarchyChanged);
    SetRootMatrix();
    MarkForReorderAndRebuild();
}

void Canvas::SetSortingOrder(int32_t order)
{
    // Without its own sorting a nested canvas is ordered by its sorting root, so a value stored
    // here would not be read.
    if (m_ParentCanvas && !m_OverrideSorting)
        return;
    NotePictureChange();
    m_SortingOrder = int16_t(order);
    if (GetRenderMode() == kRenderModeOverlay)
        SortTopCanvases();
    if (m_ParentCanvas)
        m_ParentCanvas->MarkForReorderAndRebuild();
}

void Canvas::SetSortingLayerID(int32_t id)
{
    if (GetRenderMode() == kRenderModeOverlay || (m_ParentCanvas && !m_OverrideSorting))
        return;
    NotePictureChange();
    const TagManager* tags = GetTagManager();
    // An unknown layer becomes 0 before the comparison below, so an invalid ID on a canvas that is
    // already on layer 0 leaves the stored layer as it is.
    if (!tags || !tags->IsSortingLayerIDValid(uint32_t(id)))
        id = 0;
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    RecomputeSortingLayerValue();
}

// Caches the layer's value from the tag manager. The cache is not serialized, so it has to be
// computed again whenever the ID is set or loaded.
void Canvas::RecomputeSortingLayerValue()
{
    const TagManager* tags = GetTagManager();
    m_SortingLayerValue = int16_t(tags ? tags->SortingLayerValueFromID(uint32_t(m_SortingLayerID)) : 0);
}

void Canvas::SetScaleFactor(float factor)
{
    // Stored in the root, where the getter reads it, so a call on a nested canvas rescales the
    // whole tree.
    Canvas& root = GetRootCanvas();
    // NaN is turned away before the clamp, since std::max(NaN, minimum) compares false and returns
    // the NaN.
    if (std::isnan(factor))
        return;
    factor = std::max(factor, kMinimumScale);
    if (factor == root.m_ScaleFactor)
        return;
    NotePictureChange();
    root.m_ScaleFactor = factor;
    // Fitted before the broadcast, so that receivers of the dimension message find the new
    // rectangle.
    root.UpdateTopCanvasRect(true);
    root.BroadcastToHierarchy(kOnRectTransformDimensionsChange);
}

void Canvas::SetReferencePixelsPerUnit(float value)
{
    Canvas& root = GetRootCanvas();
    if (std::isnan(value))
        return;
    value = std::max(value, kMinimumScale);
    if (value == root.m_ReferencePixelsPerUnit)
        return;
    NotePictureChange();
    root.m_ReferencePixelsPerUnit = value;
    root.BroadcastToHierarchy(kOnRectTransformDimensionsChange);
}

// A nested canvas without override sorting gets the list's length. Without a registry the result
// is 0, the same as for the first canvas in the list.
int32_t Canvas::GetRenderOrder() const
{
    CanvasRegistry* registry = GetCanvasRegistry();
    return registry ? IndexOfTopCanvas(registry->GetTopCanvases(), *this) : 0;
}

UI::RectTransform* Canvas::GetRectTransform() const
{
    Transform* transform = TransformOf(*this);
    return transform && transform->GetClassID() == UI::RectTransform::kClassID ? static_cast<UI::RectTransform*>(transform)
                                                                              : nullptr;
}

// Reads and clears in one call, so one request is handed to one caller.
bool Canvas::TakeRectUpdatePending()
{
    const bool pending = m_RectUpdatePending;
    m_RectUpdatePending = false;
    return pending;
}

// Climbs to the root, since a parent's cached bounds take in those of its nested canvases.
void Canvas::SetBoundsDirtyUpwards()
{
    for (Canvas* at = this; at; at = at->m_ParentCanvas)
        at->m_BoundsDirty = true;
}

const MinMaxAABB& Canvas::GetBounds()
{
    if (!m_BoundsDirty)
        return m_Bounds;
    // The batch-build job writes these bounds, so it has to be finished before they are copied.
    SyncCanvasBatchJobs(*m_BatchData);
    m_Bounds = m_BatchData->bounds;
    for (Canvas* nested : m_NestedCanvases)
    {
        const MinMaxAABB& box = nested->GetBounds();
        // An empty nested canvas may have no valid box, and its corners must not stretch the
        // union.
        if (box.IsValid())
        {
            m_Bounds.Encapsulate(box.m_Min);
            m_Bounds.Encapsulate(box.m_Max);
        }
    }
    m_BoundsDirty = false;
    return m_Bounds;
}

void Canvas::WaitForBatchJobs()
{
    SyncCanvasBatchJobs(*m_BatchData);
}

void Canvas::BroadcastToHierarchy(const MessageIdentifier& message)
{
    if (Transform* transform = TransformOf(*this))
    {
        MessageData none;
        transform->BroadcastMessage(message, none);
    }
}

// Depends on m_ParentCanvas, through which the root is found, so it has to run after the parent
// has changed.
void Canvas::SetRootMatrix()
{
    Transform* root = TransformOf(GetRootCanvas());
    m_Elements.rootMatrix = root ? root->GetWorldToLocalMatrix() : Matrix4x4f::identity;
}

// Undoes JoinPlace and has to see the same parent and the same override flag that JoinPlace saw. A
// root or override-sorted canvas leaves the top list; another leaves its parent's nested list, and
// the parent is marked since its content changed.
void Canvas::LeavePlace(Canvas* parent)
{
    CanvasRegistry* registry = GetCanvasRegistry();
    if (!parent || m_OverrideSorting)
    {
        if (registry)
            RemoveTopCanvas(*registry, *this);
        return;
    }
    parent->m_NestedCanvases.erase(std::remove(parent->m_NestedCanvases.begin(), parent->m_NestedCanvases.end(), this),
                                   parent->m_NestedCanvases.end());
    parent->MarkForReorderAndRebuild();
    if (registry)
        registry->ForgetChangedRenderers(*this);
}

// Joining twice leaves one entry: both the top list and the nested list are searched before the
// canvas is added.
void Canvas::JoinPlace(Canvas* parent)
{
    if (!parent || m_OverrideSorting)
    {
        AddTopCanvas(*this);
        return;
    }
    if (std::find(parent->m_NestedCanvases.begin(), parent->m_NestedCanvases.end(), this) == parent->m_NestedCanvases.end())
        parent->m_NestedCanvases.push_back(this);
    parent->MarkForReorderAndRebuild();
}

void Canvas::DiscoverParent()
{
    Transform* transform = TransformOf(*this);
    Transform* parentTransform = transform ? transform->GetParent() : nullptr;
    // The search starts one level up, as it would otherwise find this canvas itself.
    Kolvi::GameObject* above = parentTransform ? parentTransform->GetGameObjectPtr() : nullptr;
    Canvas* found = above ? FindCanvasAbove(*above) : nullptr;
    if (found == m_ParentCanvas)
        return;
    if (m_ParentCanvas)
    {
        // The old chain of parents is marked while m_ParentCanvas still leads to it; the new chain
        // is marked through the canvas found.
        m_BoundsDirty = true;
        m_ParentCanvas->SetBoundsDirtyUpwards();
    }
    if (found)
        found->SetBoundsDirtyUpwards();
    LeavePlace(m_ParentCanvas);
    JoinPlace(found);
    m_ParentCanvas = found;
    SetRootMatrix();
    MarkForReorderAndRebuild();
}

// The canvas enters the top list first, whatever lies above it. The hierarchy message then leads
// to DiscoverParent, which moves it to a parent canvas if there is one.
void Canvas::AddToManager()
{
    m_Added = true;
    AddTopCanvas(*this);
    BroadcastToHierarchy(kOnCanvasHierarchyChanged);
    SetRootMatrix();
    MarkForReorderAndRebuild();
    if (m_ParentCanvas)
        m_ParentCanvas->MarkForReorderAndRebuild();
}

void Canvas::RemoveFromManager()
{
    CanvasRegistry* registry = GetCanvasRegistry();
    LeavePlace(m_ParentCanvas);
    // LeavePlace took the canvas out of one list; this call makes sure that it is gone from the
    // top list in either case.
    if (registry)
        RemoveTopCanvas(*registry, *this);
    m_Added = false;
    Canvas* parent = m_ParentCanvas;
    if (!m_Destroying)
        BroadcastToHierarchy(kOnCanvasHierarchyChanged);
    m_ParentCanvas = nullptr;
    if (parent)
        parent->MarkForReorderAndRebuild();
    // Canvases that still name this one as their parent become top canvases.
    for (Canvas* nested : std::vector<Canvas*>(m_NestedCanvases))
    {
        nested->m_ParentCanvas = nullptr;
        if (nested->m_Added)
            nested->JoinPlace(nullptr);
    }
    m_NestedCanvases.clear();
    // Override-sorted canvases below this one are in the top list and not in m_NestedCanvases, so
    // the loop above misses them. Their parent pointers would dangle once this canvas is
    // destroyed.
    if (registry)
        for (Canvas* top : registry->GetTopCanvases())
            if (top->m_ParentCanvas == this)
                top->m_ParentCanvas = nullptr;
    // No batch job may still be running when the element storage goes.
    WaitForBatchJobs();
    m_Elements.ReleaseStorage();
}

void Canvas::HandleCanvasHierarchyChanged(Object& receiver, int32_t, MessageData&)
{
    static_cast<Canvas&>(receiver).OnCanvasHierarchyChanged();
}

void Canvas::OnCanvasHierarchyChanged()
{
    // One message marks every canvas reachable from the top list, not just the receiver, and it
    // does so before DiscoverParent changes the lists.
    if (CanvasRegistry* registry = GetCanvasRegistry())
        for (Canvas* top : registry->GetTopCanvases())
            MarkTreeForReordering(*top);
    if (m_Added)
        DiscoverParent();
}

void Canvas::UpdateTopCanvasRect(bool place)
{
    // Tests the stored mode, so a world-space canvas keeps the rectangle it was given. For a root
    // the effective mode is then overlay or camera.
    if (m_ParentCanvas || (m_RenderMode != kRenderModeOverlay && m_RenderMode != kRenderModeCamera))
        return;
    UI::RectTransform* rect = GetRectTransform();
    if (!rect)
        return;
    rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
    rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
    rect->SetPivot(Vector2f(0.5f, 0.5f));
    const int32_t mode = GetRenderMode();
    const float s = m_ScaleFactor;
    float w = 0.0f;
    float h = 0.0f;
    float scale = s;
    if (mode == kRenderModeOverlay)
        GetCanvasDisplaySize(0, w, h);
    else
    {
        // Not null here: GetRenderMode reports overlay for a root whose camera is missing.
        Camera& camera = *GetCamera();
        const Rectf viewport = camera.GetScreenViewportRect();
        w = viewport.width;
        h = viewport.height;
        // A viewport without height would divide by zero, so the scale then stays at the plain
        // factor.
        if (h != 0.0f && !std::isnan(h))
        {
            // Height of the camera's view in world units at the plane distance. The perspective
            // case turns half the field of view from degrees to radians: 60 degrees at distance
            // 100 gives 2 * 100 * tan(30 degrees), about 115.5.
            const float size = camera.GetOrthographic()
                                   ? 2.0f * camera.GetOrthographicSize()
                                   : 2.0f * m_PlaneDistance * std::tan(camera.GetFov() * 0.5f / 360.0f * 2.0f * 3.1415927f);
            // World units per pixel times the scale factor. An orthographic size of 5 on a
            // 500-pixel viewport gives 10 / 500 = 0.02 for a factor of 1.
            scale = size / h * s;
        }
    }
    // Size and scale cancel out: 800 x 600 pixels at factor 2 make a 400 x 300 rectangle that is
    // scaled by 2, so content looks twice as large and the canvas still fills the screen.
    rect->SetSizeDelta(Vector2f(w / s, h / s));
    const Vector3f localScale = mode == kRenderModeOverlay ? Vector3f(scale, scale, 1.0f) : Vector3f(scale, scale, scale);
    // Written just on a difference, which spares an unchanged canvas a needless transform change;
    // rotation and position below are treated the same way where they are compared.
    if (!(rect->GetLocalScale() == localScale))
        rect->SetLocalScale(localScale);
    if (mode == kRenderModeOverlay)
    {
        // With the pivot in the middle, half the size as position puts the lower left corner at
        // the origin: 800 x 600 gives (400, 300).
        rect->SetAnchoredPosition(Vector2f(w / 2.0f, h / 2.0f));
        const Quaternionf rotation = rect->GetRotation();
        if (!(rotation == Quaternionf::identity))
            rect->SetRotation(Quaternionf::identity);
    }
    else if (place)
        PlaceInFrontOfCamera();
}

void Canvas::PlaceInFrontOfCamera()
{
    if (m_ParentCanvas || GetRenderMode() != kRenderModeCamera)
        return;
    Camera* camera = GetCamera();
    Transform* transform = TransformOf(*this);
    Transform* cameraTransform = camera ? TransformOf(*camera) : nullptr;
    // A camera below the canvas would move along with it, so each placement would shift its own
    // target.
    if (!transform || !cameraTransform || cameraTransform->IsChildOf(*transform))
        return;
    const Quaternionf rotation = cameraTransform->GetRotation();
    // The distance is measured along the camera's forward axis: an unrotated camera at z = -10
    // with distance 100 puts the canvas at z = 90.
    const Vector3f target = cameraTransform->GetPosition() + RotateVectorByQuat(rotation, Vector3f(0.0f, 0.0f, m_PlaneDistance));
    if (!(transform->GetPosition() == target))
        transform->SetPosition(target);
    if (!(transform->GetRotation() == rotation))
        transform->SetRotation(rotation);
}

void Canvas::ReleaseBatchResourcesAndDetachRenderers()
{
    // The loop below takes the first linked renderer each time, so it ends because
    // DetachFromCanvas unlinks that renderer from the list.
    ReleaseCanvasBatchResources(*m_BatchData);
    // The one-frame renderers hold the buffers just deleted.
    while (m_BatchRenderers.IsLinked())
        m_BatchRenderers.GetNext()->GetOwner()->DetachFromCanvas();
}

void Canvas::ReleaseBatchResources()
{
    ReleaseBatchResourcesAndDetachRenderers();
    MarkForReorderAndRebuild();
}

void Canvas::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    MarkForReorderAndRebuild();
    // A canvas that is not added yet needs no message here, since AddToManager broadcasts its own.
    if ((mode & 5) && m_Added)
    {
        m_RectUpdatePending = true;
        BroadcastToHierarchy(kOnRectTransformDimensionsChange);
    }
    // Mask 13 is mask 5 plus bit 8, so a mode with bit 8 alone refreshes the layer value and
    // leaves the rectangle untouched.
    if (mode & 13)
        RecomputeSortingLayerValue();
}

void Canvas::CheckConsistency()
{
    Super::CheckConsistency();
    m_ScaleFactor = std::isnan(m_ScaleFactor) ? 1.0f : std::max(m_ScaleFactor, kMinimumConsistentScale);
    if (m_ParentCanvas)
    {
        LeavePlace(m_ParentCanvas);
        JoinPlace(m_ParentCanvas);
    }
    if (GetRenderMode() == kRenderModeOverlay)
        SortTopCanvases();
    BroadcastToHierarchy(kOnCanvasHierarchyChanged);
    MarkForReorderAndRebuild();
}

void Canvas::Cleanup()
{
    // Set before anything is released, so that a RemoveFromManager that follows does not
    // broadcast.
    m_Destroying = true;
    // The jobs have to end before the elements are detached and the batch resources are freed.
    WaitForBatchJobs();
    m_Elements.DetachAll();
    ReleaseBatchResourcesAndDetachRenderers();
    Super::Cleanup();
}

Material* Canvas::GetDefaultCanvasMaterial()
{
    // Kept by identifier: a test or a reload that destroys every object leaves no dangling pointer.
    static PPtr<Material> material;
    // An identifier whose material is gone gives null, and a new material is then created and
    // remembered.
    if (Material* existing = material.GetInstanceID() != 0 ? material.Dereference() : nullptr)
        return existing;
    Shader* shader = nullptr;
    if (ScriptMapper* mapper = GetScriptMapper())
        shader = mapper->FindShader("UI/Default");
    if (!shader)
        shader = Shader::GetDefault();
    Material* created = Material::CreateMaterial(shader, kDefaultMaterialHideFlags);
    if (created)
        created->SetName("Default UI Material");
    material = PPtr<Material>(created);
    return created;
}

// The order of the calls is the order of the fields in the stream, so a field that is moved or
// added changes the layout of stored data. The scale factor, the reference pixels per unit and the
// sorting layer value are not stored.
template <class TransferFunction>
void Canvas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Camera, "m_Camera");
    transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
    transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
    transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
    transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
    transfer.Transfer(m_SortingBucketNormalizedSize, "m_SortingBucketNormalizedSize");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID");
    transfer.Transfer(m_SortingOrder, "m_SortingOrder");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
}
KV_IMPLEMENT_OBJECT_TRANSFER(Canvas)
