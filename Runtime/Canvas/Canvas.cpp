#include "Runtime/Canvas/Canvas.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CanvasBatchIntermediateRenderer.h"
#include "Runtime/Canvas/CanvasBatching.h"
#include "Runtime/Canvas/CanvasDrawing.h"
#include "Runtime/Canvas/CanvasGroup.h"
#include "Runtime/Canvas/CanvasManager.h"
#include "Runtime/Canvas/CanvasRenderer.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/GameManagers/TagManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/RectTransform.h"
#include "Runtime/Core/Transform/TransformChangeMask.h"
#include "Runtime/Serialize/ObjectModel/BehaviourTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
constexpr float kMinimumScale = 0.0001f;
constexpr float kMinimumConsistentScale = 0.001f;
constexpr uint32_t kDefaultMaterialHideFlags = 61;

void MarkTreeForReordering(Canvas& canvas)
{
    canvas.GetElementList().Mark(CanvasElementList::kReorderElements);
    for (Canvas* nested : canvas.GetNestedCanvases())
        MarkTreeForReordering(*nested);
}

bool NestedSortsBefore(const Canvas* a, const Canvas* b)
{
    if (a->GetRenderMode() != Canvas::kRenderModeOverlay && a->GetSortingLayerValue() != b->GetSortingLayerValue())
        return a->GetSortingLayerValue() < b->GetSortingLayerValue();
    if (a->GetSortingOrder() != b->GetSortingOrder())
        return a->GetSortingOrder() < b->GetSortingOrder();
    if (a->GetNestedOrder() == -1.0f)
        return false;
    return a->GetNestedOrder() < b->GetNestedOrder() || b->GetNestedOrder() == -1.0f;
}
}  // namespace

float ComputeCanvasAlpha(Canvas& canvas)
{
    Canvas* parent = canvas.GetParentCanvas();
    const float outer = parent ? ComputeCanvasAlpha(*parent) : 1.0f;
    return ComputeGroupAlpha(TransformOf(canvas), parent ? TransformOf(*parent) : nullptr, outer);
}

Canvas::Canvas(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_BatchData(std::make_unique<CanvasBatchData>())
{
}

Canvas::~Canvas() = default;

void ReleaseAllCanvasBatchResources()
{
    dynamic_array<Object*> canvases;
    FindObjectsOfClass(Canvas::kClassID, canvases, false);
    for (Object* canvas : canvases)
        static_cast<Canvas*>(canvas)->ReleaseBatchResources();
}

void Canvas::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(kClassID, kOnCanvasHierarchyChanged, &HandleCanvasHierarchyChanged, kMessageParameterNone);
    // The manager makes itself the process's one; deleting it clears that again.
    new CanvasManager();
    InstallCanvasPlayerLoopHooks();
    CallbackArray<void()>& deviceData = GlobalCallbacks::Get().beforeGfxDeviceDestroy;
    if (!deviceData.IsRegistered(&ReleaseAllCanvasBatchResources))
        deviceData.Register(&ReleaseAllCanvasBatchResources);
}

void Canvas::CleanupClass()
{
    GlobalCallbacks::Get().beforeGfxDeviceDestroy.Unregister(&ReleaseAllCanvasBatchResources);
    RemoveCanvasPlayerLoopHooks();
    delete GetCanvasManager();
}

void RegisterCanvasClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<Canvas>(registry, &Canvas::InitializeClass, nullptr, &Canvas::CleanupClass);
    RegisterClassCallbacksOf<CanvasRenderer>(registry, &CanvasRenderer::InitializeClass);
    RegisterClassCallbacksOf<CanvasGroup>(registry, &CanvasGroup::InitializeClass);
}

void Canvas::SetRenderMode(int32_t mode)
{
    if (mode == m_RenderMode)
        return;
    m_RenderMode = mode;
    if (CanvasManager* manager = GetCanvasManager(); manager && m_Added && !m_ParentCanvas)
        manager->SortTopCanvases();
    m_RectUpdatePending = true;
    MarkForReorderAndRebuild();
}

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
    m_Camera = PPtr<Camera>(camera);
    m_RectUpdatePending = true;
    MarkForReorderAndRebuild();
}

void Canvas::SetPlaneDistance(float distance)
{
    m_PlaneDistance = distance;
    m_RectUpdatePending = true;
    if (CanvasManager* manager = GetCanvasManager(); manager && m_Added && !m_ParentCanvas)
        manager->SortTopCanvases();
}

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
    if (!m_ParentCanvas || value == m_OverrideSorting)
        return;
    // The canvas leaves the place of its old sorting and joins that of its new one.
    LeavePlace(m_ParentCanvas);
    m_OverrideSorting = value;
    JoinPlace(m_ParentCanvas);
    if (CanvasManager* manager = GetCanvasManager())
        manager->SortTopCanvases();
    BroadcastToHierarchy(kOnCanvasHierarchyChanged);
    SetRootMatrix();
    MarkForReorderAndRebuild();
}

void Canvas::SetSortingOrder(int32_t order)
{
    if (m_ParentCanvas && !m_OverrideSorting)
        return;
    m_SortingOrder = int16_t(order);
    if (GetRenderMode() == kRenderModeOverlay)
        if (CanvasManager* manager = GetCanvasManager())
            manager->SortTopCanvases();
    if (m_ParentCanvas)
        m_ParentCanvas->MarkForReorderAndRebuild();
}

void Canvas::SetSortingLayerID(int32_t id)
{
    if (GetRenderMode() == kRenderModeOverlay || (m_ParentCanvas && !m_OverrideSorting))
        return;
    const TagManager* tags = GetTagManager();
    if (!tags || !tags->IsSortingLayerIDValid(uint32_t(id)))
        id = 0;
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    RecomputeSortingLayerValue();
}

void Canvas::RecomputeSortingLayerValue()
{
    const TagManager* tags = GetTagManager();
    m_SortingLayerValue = int16_t(tags ? tags->SortingLayerValueFromID(uint32_t(m_SortingLayerID)) : 0);
}

void Canvas::SetScaleFactor(float factor)
{
    Canvas& root = GetRootCanvas();
    if (std::isnan(factor))
        return;
    factor = std::max(factor, kMinimumScale);
    if (factor == root.m_ScaleFactor)
        return;
    root.m_ScaleFactor = factor;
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
    root.m_ReferencePixelsPerUnit = value;
    root.BroadcastToHierarchy(kOnRectTransformDimensionsChange);
}

int32_t Canvas::GetRenderOrder() const
{
    CanvasManager* manager = GetCanvasManager();
    return manager ? manager->IndexOfTopCanvas(*this) : 0;
}

UI::RectTransform* Canvas::GetRectTransform() const
{
    Transform* transform = TransformOf(*this);
    return transform && transform->GetClassID() == UI::RectTransform::kClassID ? static_cast<UI::RectTransform*>(transform)
                                                                              : nullptr;
}

bool Canvas::TakeRectUpdatePending()
{
    const bool pending = m_RectUpdatePending;
    m_RectUpdatePending = false;
    return pending;
}

void Canvas::SetBoundsDirtyUpwards()
{
    for (Canvas* at = this; at; at = at->m_ParentCanvas)
        at->m_BoundsDirty = true;
}

const MinMaxAABB& Canvas::GetBounds()
{
    if (!m_BoundsDirty)
        return m_Bounds;
    SyncCanvasBatchJobs(*m_BatchData);
    m_Bounds = m_BatchData->bounds;
    for (Canvas* nested : m_NestedCanvases)
    {
        const MinMaxAABB& box = nested->GetBounds();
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

void Canvas::SetRootMatrix()
{
    Transform* root = TransformOf(GetRootCanvas());
    m_Elements.rootMatrix = root ? root->GetWorldToLocalMatrix() : Matrix4x4f::identity;
}

void Canvas::LeavePlace(Canvas* parent)
{
    CanvasManager* manager = GetCanvasManager();
    if (!parent || m_OverrideSorting)
    {
        if (manager)
            manager->RemoveTopCanvas(*this);
        return;
    }
    parent->m_NestedCanvases.erase(std::remove(parent->m_NestedCanvases.begin(), parent->m_NestedCanvases.end(), this),
                                   parent->m_NestedCanvases.end());
    parent->MarkForReorderAndRebuild();
    if (manager)
        manager->ForgetChangedRenderers(*this);
}

void Canvas::JoinPlace(Canvas* parent)
{
    if (!parent || m_OverrideSorting)
    {
        if (CanvasManager* manager = GetCanvasManager())
            manager->AddTopCanvas(*this);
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
    Kolvi::GameObject* above = parentTransform ? parentTransform->GetGameObjectPtr() : nullptr;
    Canvas* found = above ? FindCanvasAbove(*above) : nullptr;
    if (found == m_ParentCanvas)
        return;
    if (m_ParentCanvas)
    {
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

void Canvas::AddToManager()
{
    m_Added = true;
    if (CanvasManager* manager = GetCanvasManager())
        manager->AddTopCanvas(*this);
    BroadcastToHierarchy(kOnCanvasHierarchyChanged);
    SetRootMatrix();
    MarkForReorderAndRebuild();
    if (m_ParentCanvas)
        m_ParentCanvas->MarkForReorderAndRebuild();
}

void Canvas::RemoveFromManager()
{
    CanvasManager* manager = GetCanvasManager();
    LeavePlace(m_ParentCanvas);
    if (manager)
        manager->RemoveTopCanvas(*this);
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
    if (manager)
        for (Canvas* top : manager->GetTopCanvases())
            if (top->m_ParentCanvas == this)
                top->m_ParentCanvas = nullptr;
    WaitForBatchJobs();
    m_Elements.ReleaseStorage();
}

void Canvas::HandleTransformChanged(Object& receiver, int32_t, MessageData& data)
{
    static_cast<Canvas&>(receiver).OnTransformChanged(uint32_t(data.GetInt()));
}

void Canvas::HandleCanvasHierarchyChanged(Object& receiver, int32_t, MessageData&)
{
    static_cast<Canvas&>(receiver).OnCanvasHierarchyChanged();
}

void Canvas::OnCanvasHierarchyChanged()
{
    if (CanvasManager* manager = GetCanvasManager())
        for (Canvas* top : manager->GetTopCanvases())
            MarkTreeForReordering(*top);
    if (m_Added)
        DiscoverParent();
}

void Canvas::MarkRenderersMoved(Transform& transform)
{
    for (int32_t i = 0; i < transform.GetChildCount(); ++i)
    {
        Transform& child = transform.GetChild(i);
        Kolvi::GameObject* gameObject = child.GetGameObjectPtr();
        if (!gameObject || gameObject->QueryComponent<Canvas>())
            continue;
        if (auto* renderer = gameObject->QueryComponent<CanvasRenderer>())
            renderer->SetCanvasMoved();
        MarkRenderersMoved(child);
    }
}

void Canvas::OnTransformChanged(uint32_t mask)
{
    if (!m_Added)
        return;
    if (mask & kParentChanged)
        DiscoverParent();
    if ((mask & kSiblingOrderChanged) && m_ParentCanvas)
        m_ParentCanvas->MarkForReorderAndRebuild();
    if (Transform* transform = TransformOf(*this))
    {
        if (Kolvi::GameObject* gameObject = transform->GetGameObjectPtr())
            if (auto* renderer = gameObject->QueryComponent<CanvasRenderer>())
                renderer->SetCanvasMoved();
        MarkRenderersMoved(*transform);
    }
    SetRootMatrix();
    MarkForReorderAndRebuild();
}

void Canvas::CollectElements(Transform& transform, int32_t& nextNestedOrder)
{
    Kolvi::GameObject* gameObject = transform.GetGameObjectPtr();
    auto* renderer = gameObject ? gameObject->QueryComponent<CanvasRenderer>() : nullptr;
    if (!renderer || !gameObject->IsActive())
    {
        for (int32_t i = 0; i < transform.GetChildCount(); ++i)
            CollectElements(transform.GetChild(i), nextNestedOrder);
        return;
    }
    Canvas* owner = FindCanvasAbove(*gameObject);
    if (owner == this)
    {
        renderer->AttachToCanvas(*this, false);
        for (int32_t i = 0; i < transform.GetChildCount(); ++i)
            CollectElements(transform.GetChild(i), nextNestedOrder);
        if (renderer->GetHasPopInstruction() && gameObject->IsActive())
            renderer->AttachToCanvas(*this, true);
        return;
    }
    while (owner && owner->m_ParentCanvas != this)
        owner = owner->m_ParentCanvas;
    if (!owner || owner->m_NestedOrder != -1.0f)
        return;
    CanvasElement marker;
    marker.nestedCanvasMarker = true;
    marker.elementIndex = int32_t(m_Elements.elements.size());
    Transform* nestedTransform = TransformOf(*owner);
    marker.matrix = m_Elements.rootMatrix * (nestedTransform ? nestedTransform->GetLocalToWorldMatrix() : Matrix4x4f::identity);
    if (UI::RectTransform* rect = owner->GetRectTransform())
    {
        const Rectf& r = rect->GetRect();
        marker.localBounds = MinMaxAABB{Vector3f(r.x, r.y, 0.0f), Vector3f(r.x + r.width, r.y + r.height, 0.0f)};
    }
    SetCanvasBounds(marker);
    m_Elements.elements.push_back(marker);
    owner->m_NestedOrder = float(nextNestedOrder++);
}

void Canvas::NumberDepths(int32_t& counter)
{
    size_t nested = 0;
    size_t handle = 0;
    for (const CanvasElement& element : m_Elements.elements)
    {
        if (element.nestedCanvasMarker)
        {
            if (nested < m_NestedCanvases.size())
                m_NestedCanvases[nested++]->NumberDepths(counter);
            continue;
        }
        while (handle < m_Elements.handles.size() && !m_Elements.handles[handle])
            ++handle;
        if (handle < m_Elements.handles.size())
            m_Elements.handles[handle++]->absoluteDepth = counter++;
    }
    for (; nested < m_NestedCanvases.size(); ++nested)
        m_NestedCanvases[nested]->NumberDepths(counter);
}

void Canvas::ReorderElements()
{
    WaitForBatchJobs();
    m_Elements.DetachAll();
    for (Canvas* nested : m_NestedCanvases)
        nested->m_NestedOrder = -1.0f;
    if (Transform* transform = TransformOf(*this))
    {
        int32_t nextNestedOrder = 0;
        CollectElements(*transform, nextNestedOrder);
    }
    std::stable_sort(m_NestedCanvases.begin(), m_NestedCanvases.end(), &NestedSortsBefore);
    int32_t counter = 0;
    const_cast<Canvas&>(GetSortingRoot()).NumberDepths(counter);
    m_Elements.flags = uint16_t((m_Elements.flags & ~CanvasElementList::kReorderElements) | CanvasElementList::kRebuildBatches);
}

void Canvas::UpdateTopCanvasRect(bool place)
{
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
        Camera& camera = *GetCamera();
        const Rectf viewport = camera.GetScreenViewportRect();
        w = viewport.width;
        h = viewport.height;
        if (h != 0.0f && !std::isnan(h))
        {
            const float size = camera.GetOrthographic()
                                   ? 2.0f * camera.GetOrthographicSize()
                                   : 2.0f * m_PlaneDistance * std::tan(camera.GetFov() * 0.5f / 360.0f * 2.0f * 3.1415927f);
            scale = size / h * s;
        }
    }
    rect->SetSizeDelta(Vector2f(w / s, h / s));
    const Vector3f localScale = mode == kRenderModeOverlay ? Vector3f(scale, scale, 1.0f) : Vector3f(scale, scale, scale);
    if (!(rect->GetLocalScale() == localScale))
        rect->SetLocalScale(localScale);
    if (mode == kRenderModeOverlay)
    {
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
    if (!transform || !cameraTransform || cameraTransform->IsChildOf(*transform))
        return;
    const Quaternionf rotation = cameraTransform->GetRotation();
    const Vector3f target = cameraTransform->GetPosition() + RotateVectorByQuat(rotation, Vector3f(0.0f, 0.0f, m_PlaneDistance));
    if (!(transform->GetPosition() == target))
        transform->SetPosition(target);
    if (!(transform->GetRotation() == rotation))
        transform->SetRotation(rotation);
}

void Canvas::ReleaseBatchResourcesAndDetachRenderers()
{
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
    if ((mode & 5) && m_Added)
    {
        m_RectUpdatePending = true;
        BroadcastToHierarchy(kOnRectTransformDimensionsChange);
    }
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
        if (CanvasManager* manager = GetCanvasManager())
            manager->SortTopCanvases();
    BroadcastToHierarchy(kOnCanvasHierarchyChanged);
    MarkForReorderAndRebuild();
}

void Canvas::Cleanup()
{
    m_Destroying = true;
    WaitForBatchJobs();
    m_Elements.DetachAll();
    ReleaseBatchResourcesAndDetachRenderers();
    Super::Cleanup();
}

Material* Canvas::GetDefaultCanvasMaterial()
{
    // Kept by identifier: a test or a reload that destroys every object leaves no dangling pointer.
    static PPtr<Material> material;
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
