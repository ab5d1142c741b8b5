/*
 * Keeps the node, bounds and visibility flags of a renderer at one index, so insertions, moves and
 * compacting removals change the three arrays together. While the lock count is above zero,
 * removals are only queued, and ApplyDeferredRemovals carries them out later. Visibility runs
 * through per-node bits that OnSceneCulled sets and NotifyBecameInvisible ages once per frame.
 * SetupOcclusion reorders the nodes to match the occlusion data, and ClearOcclusion drops that
 * order's empty slots again. The process-wide instance is made and destroyed by start-up callbacks
 * and fed by the after-cull hook.
 */
#include "Runtime/Camera/RendererScene.h"

#include <algorithm>
#include <memory>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Occlusion/IOcclusionCulling.h"
#include "Runtime/Camera/Occlusion/SceneSettings.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/Renderer.h"

// Defined here, like the destructor, because the header only declares IntermediateRenderers and
// the unique_ptr needs the complete type to create and delete it.
RendererScene::RendererScene() : m_IntermediateRenderers(std::make_unique<IntermediateRenderers>()) {}

RendererScene::~RendererScene()
{
    ClearOcclusion();
}

// The caller has to store the returned handle in the renderer: the scene calls SetSceneHandle only
// when it moves a node later.
SceneHandle RendererScene::AddRenderer(BaseRenderer& renderer)
{
    // Appending could reallocate the arrays that culling jobs read while the scene is locked.
    if (IsLocked())
        return kInvalidSceneHandle;
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    return AddNode(&renderer, renderer.GetLayer(), bounds);
}

// Takes a null renderer too, which SetupOcclusion uses for placeholders. The lock is checked by
// AddRenderer, not here.
SceneHandle RendererScene::AddNode(BaseRenderer* renderer, int32_t layer, const AABB& bounds)
{
    NotePictureChange();
    const SceneHandle handle = GetNodeCount();
    SceneNode node;
    node.renderer = renderer;
    node.layer = layer;
    m_Nodes.push_back(node);
    m_Bounds.push_back(bounds);
    m_VisibilityFlags.push_back(0);
    return handle;
}

// Zero without occlusion data or without the module; every node then counts as dynamic.
int32_t RendererScene::GetStaticCount() const
{
    IOcclusionCulling* occlusionModule = GetIOcclusionCulling();
    return m_OcclusionData != nullptr && occlusionModule != nullptr ? occlusionModule->GetStaticObjectCount(m_OcclusionData) : 0;
}

BaseRenderer* RendererScene::RemoveRenderer(SceneHandle handle)
{
    if (handle < 0 || handle >= GetNodeCount())
    {
        KV_LOG_ERROR("Invalid SceneHandle");
        return nullptr;
    }
    NotePictureChange();
    // The caller gets the renderer at once, though its node keeps its slot until
    // ApplyDeferredRemovals.
    if (IsLocked())
    {
        m_PendingRemovals.push_back(handle);
        m_Nodes[size_t(handle)].pendingRemoval = true;
        return m_Nodes[size_t(handle)].renderer;
    }
    return RemoveUnlocked(handle);
}

BaseRenderer* RendererScene::RemoveUnlocked(SceneHandle handle)
{
    SceneNode& node = m_Nodes[size_t(handle)];
    BaseRenderer* removed = node.renderer;
    if (handle < GetStaticCount())
    {
        // Static slots keep the occlusion data's order: the slot empties in place.
        node.renderer = nullptr;
        node.boundsDirty = false;
        node.pendingRemoval = false;
        m_VisibilityFlags[size_t(handle)] = 0;
        return removed;
    }
    const size_t last = m_Nodes.size() - 1;
    if (size_t(handle) != last && m_Nodes[last].renderer != nullptr)
    {
        m_Nodes[size_t(handle)] = m_Nodes[last];
        m_Bounds[size_t(handle)] = m_Bounds[last];
        m_VisibilityFlags[size_t(handle)] = m_VisibilityFlags[last] != 0 ? 1 : 0;
        // The queue still names the old slot, which is about to vanish, so the moved node is
        // queued again under its new index.
        if (m_Nodes[size_t(handle)].boundsDirty)
            m_DirtyBounds.push_back(handle);
        m_Nodes[size_t(handle)].renderer->SetSceneHandle(handle);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_VisibilityFlags.pop_back();
    return removed;
}

void RendererScene::ApplyDeferredRemovals()
{
    if (m_PendingRemovals.empty())
        return;
    // Handles are queued in the order of the requests, for instance 7 before 2, while the walk
    // below relies on ascending order.
    std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end());
    // Last first, so that a move never touches a slot that is still to be removed.
    for (size_t index = m_PendingRemovals.size(); index-- > 0;)
    {
        const SceneHandle handle = m_PendingRemovals[index];
        if (handle < GetNodeCount())
            RemoveUnlocked(handle);
    }
    m_PendingRemovals.clear();
}

void RendererScene::SetBoundsDirty(SceneHandle handle)
{
    if (handle < 0 || handle >= GetNodeCount())
        return;
    NotePictureChange();
    SceneNode& node = m_Nodes[size_t(handle)];
    // A set flag means the node is queued already, which keeps repeated calls from growing the
    // list.
    if (node.boundsDirty)
        return;
    node.boundsDirty = true;
    m_DirtyBounds.push_back(handle);
}

void RendererScene::UpdateDirtyBounds()
{
    for (const int32_t index : m_DirtyBounds)
    {
        // Removals leave old indices in the queue. Some now lie past the end, others name a node
        // whose flag is clear; both are skipped.
        if (index >= GetNodeCount())
            continue;
        SceneNode& node = m_Nodes[size_t(index)];
        if (!node.boundsDirty)
            continue;
        if (node.renderer != nullptr)
            node.renderer->GetWorldAABB(m_Bounds[size_t(index)]);
        node.boundsDirty = false;
    }
    m_DirtyBounds.clear();
}

void RendererScene::OnSceneCulled(const int32_t* staticVisible, size_t staticCount, const int32_t* dynamicVisible,
                                  size_t dynamicCount)
{
    // The notices below run renderer code. With the lock held, a removal made from there is queued
    // instead of shifting the nodes under the loop.
    SetLocked(true);
    const int32_t nodeCount = GetNodeCount();
    const int32_t firstDynamic = GetStaticCount();
    auto markVisible = [&](int32_t index) {
        if (index >= 0 && index < nodeCount)
            m_VisibilityFlags[size_t(index)] |= kVisibleThisFrame;
    };
    for (size_t i = 0; i < staticCount; ++i)
        markVisible(staticVisible[i]);
    // Dynamic indices count from the first slot after the static ones: with 3 static objects,
    // dynamic index 0 is node 3.
    for (size_t i = 0; i < dynamicCount; ++i)
        markVisible(dynamicVisible[i] + firstDynamic);
    for (size_t index = 0; index < m_Nodes.size(); ++index)
    {
        // Visible now, not in the previous frame, not told yet.
        if (m_VisibilityFlags[index] != kVisibleThisFrame || m_Nodes[index].renderer == nullptr)
            continue;
        m_Nodes[index].renderer->RendererBecameVisible();
        // Turns the flags from 1 into 5, so a second camera's cull in the same frame no longer
        // matches the test above. A node seen in the previous frame has 3 after marking and does
        // not match either.
        m_VisibilityFlags[index] |= kBecameVisibleNotified;
    }
    SetLocked(false);
}

void RendererScene::NotifyBecameInvisible()
{
    for (size_t index = 0; index < m_Nodes.size(); ++index)
    {
        uint8_t& flags = m_VisibilityFlags[index];
        // Only the previous-frame bit is left when no cull has marked the node since the last
        // call.
        if (flags == kVisiblePreviousFrame && m_Nodes[index].renderer != nullptr)
            m_Nodes[index].renderer->RendererBecameInvisible();
        // This frame's bit becomes the previous frame's and the rest is dropped: 5 and 3 turn into
        // 2, and 2 turns into 0. The call therefore belongs once per frame, ahead of the culls.
        flags = (flags & kVisibleThisFrame) != 0 ? kVisiblePreviousFrame : 0;
    }
}

void RendererScene::SwapNodes(size_t first, size_t second)
{
    std::swap(m_Nodes[first], m_Nodes[second]);
    std::swap(m_Bounds[first], m_Bounds[second]);
    std::swap(m_VisibilityFlags[first], m_VisibilityFlags[second]);
    if (m_Nodes[first].renderer != nullptr)
        m_Nodes[first].renderer->SetSceneHandle(SceneHandle(first));
    if (m_Nodes[second].renderer != nullptr)
        m_Nodes[second].renderer->SetSceneHandle(SceneHandle(second));
}

void RendererScene::ClearOcclusion()
{
    // Must come first: without data GetStaticCount is 0, so RemoveUnlocked compacts the array.
    // With static slots still counted it would only empty them in place, and the loop below would
    // never get past one.
    m_OcclusionData = nullptr;
    if (m_PortalStates != nullptr)
    {
        // The scene owns the portal states that SetupOcclusion had the module create.
        FreeMemory(m_PortalStates, kMemCulling);
        m_PortalStates = nullptr;
    }
    for (SceneNode& node : m_Nodes)
        node.occlusionObjectIndex = -1;
    for (size_t index = 0; index < m_Nodes.size();)
    {
        // A removal moves the last node into the slot, which is then looked at again.
        if (m_Nodes[index].renderer == nullptr)
            RemoveUnlocked(SceneHandle(index));
        else
            ++index;
    }
}

void RendererScene::InvalidateOcclusion()
{
    ClearOcclusion();
    // Only notes the request; until ApplyPendingOcclusion runs, the scene has no static slots.
    m_OcclusionNeedsSetup = true;
}

void RendererScene::ApplyPendingOcclusion()
{
    if (!m_OcclusionNeedsSetup)
        return;
    // Cleared before the attempt, so one request leads to one set-up even when SetupOcclusion
    // returns early for lack of data.
    m_OcclusionNeedsSetup = false;
    SetupOcclusion();
}

// The node of the renderer a table entry names, when the entry still names a registered renderer.
static SceneHandle FindRegisteredNode(const RendererScene& scene, int32_t rendererInstanceID)
{
    Object* object = DereferenceInstanceID(rendererInstanceID);
    if (dynamic_cast<Renderer*>(object) == nullptr)
        return kInvalidSceneHandle;
    const BaseRenderer* renderer = dynamic_cast<const BaseRenderer*>(object);
    if (renderer == nullptr)
        return kInvalidSceneHandle;
    const SceneHandle handle = renderer->GetSceneHandle();
    // The stored handle alone proves nothing, as it may be out of date or belong to another scene;
    // the node has to point back to this renderer.
    if (handle < 0 || handle >= scene.GetNodeCount() || scene.GetNodes()[handle].renderer != renderer)
        return kInvalidSceneHandle;
    return handle;
}

void RendererScene::SetupOcclusion()
{
    // Flushes the queue before nodes change places, because SwapNodes moves the dirty flag but
    // does not queue the new index.
    UpdateDirtyBounds();
    ClearOcclusion();
    IOcclusionCulling* occlusionModule = GetIOcclusionCulling();
    const SceneSettings* settings = GetSceneSettings();
    // The old set-up is already gone here, so without module, settings or data the scene simply
    // stays without occlusion.
    if (occlusionModule == nullptr || settings == nullptr || settings->GetOcclusionData() == nullptr)
        return;
    const OcclusionData* data = settings->GetOcclusionData();
    const dynamic_array<int32_t>& table = settings->GetPVSObjects();
    const int32_t objectCount = occlusionModule->GetStaticObjectCount(data);
    for (int32_t object = 0; object < objectCount; ++object)
    {
        const int32_t userID = occlusionModule->GetStaticObjectUserID(data, object);
        if (userID < 0 || size_t(userID) >= table.size())
            continue;
        SceneHandle handle = FindRegisteredNode(*this, table[size_t(userID)]);
        // The object's renderer is not registered, but its slot must exist for the later objects
        // to keep their indices, so an empty node takes it.
        if (handle == kInvalidSceneHandle)
            handle = AddNode(nullptr, 0, AABB{});
        m_Nodes[size_t(handle)].occlusionObjectIndex = object;
    }
    // Put each static object at the slot of its index; every swap settles one slot for good.
    for (size_t slot = 0; slot < m_Nodes.size(); ++slot)
    {
        // With object indices -1, 1, 2, 0 in slots 0 to 3, slots 0 to 2 need no swap. Slot 3 then
        // swaps with slot 0, giving 0, 1, 2, -1. The inner loop repeats because a swap may bring
        // in another static node that belongs elsewhere.
        for (int32_t target = m_Nodes[slot].occlusionObjectIndex; target != -1 && size_t(target) != slot;
             target = m_Nodes[slot].occlusionObjectIndex)
        {
            if (size_t(target) >= m_Nodes.size())
                break;
            SwapNodes(slot, size_t(target));
        }
    }
    // Set once the order is final, since from here on GetStaticCount treats the first slots as
    // static.
    m_OcclusionData = data;
    // Made anew by each set-up, so portal states set before it do not carry over.
    m_PortalStates = occlusionModule->CreatePortalStates();
}

void RendererScene::SetPortalState(uint32_t portalIndex, bool open)
{
    if (IOcclusionCulling* occlusionModule = GetIOcclusionCulling())
        occlusionModule->SetPortalState(m_OcclusionData, m_PortalStates, portalIndex, open);
}

namespace
{
RendererScene* g_RendererScene = nullptr;

void OnSceneCulledHook(const int32_t* staticVisible, size_t staticCount, const int32_t* dynamicVisible,
                       size_t dynamicCount)
{
    if (g_RendererScene != nullptr)
        g_RendererScene->OnSceneCulled(staticVisible, staticCount, dynamicVisible, dynamicCount);
}

void CreateRendererSceneAtStartup(void*)
{
    CreateRendererScene();
}

void DestroyRendererSceneAtShutdown(void*)
{
    DestroyRendererScene();
}

// Registers the two callbacks during static initialisation; the comma expression only supplies a
// value for the constant, which is never read.
[[maybe_unused]] const bool g_RendererSceneRegistration =
    (RegisterInitCleanupCallbacks(&CreateRendererSceneAtStartup, &DestroyRendererSceneAtShutdown, 0, nullptr), true);
} // namespace

void CreateRendererScene()
{
    if (g_RendererScene != nullptr)
        return;
    g_RendererScene = KV_NEW(RendererScene, kMemRenderer);
    GlobalCallbacks::Get().afterSceneCull.Register(&OnSceneCulledHook);
}

void DestroyRendererScene()
{
    if (g_RendererScene == nullptr)
        return;
    // Unregistered before the deletion, so that no cull is reported to a scene being destroyed.
    GlobalCallbacks::Get().afterSceneCull.Unregister(&OnSceneCulledHook);
    DeleteWithLabel(g_RendererScene, kMemRenderer);
    g_RendererScene = nullptr;
}

// The scene must exist: the pointer is dereferenced unchecked, unlike in GetRendererScenePtr.
RendererScene& GetRendererScene()
{
    return *g_RendererScene;
}

RendererScene* GetRendererScenePtr()
{
    return g_RendererScene;
}
