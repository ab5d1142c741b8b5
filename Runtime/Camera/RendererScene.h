#pragma once
// Every scene renderer as a compact array of nodes with parallel bounds and visibility flags, so
// that culling jobs walk plain arrays. While cameras cull the scene is locked: additions are
// refused and removals wait until the lock goes. With occlusion data the data's static objects
// occupy the first slots in the data's order and never move. Main thread only; culling jobs read
// the arrays while the scene is locked.
//
// The process-wide scene (made by the start-up list, GetRendererScene): nodes, bounds and
// visibility flags in parallel arrays. Removing a node moves the last one into its slot and tells
// that renderer its handle; while the scene is locked (cameras culling) additions give -1 and
// removals wait, then go in descending order. After each cull (GlobalCallbacks::afterSceneCull)
// renderers first seen get one became-visible notice; at the start of each frame those unseen for a
// whole frame get became-invisible. With occlusion data (Occlusion/IOcclusionCulling.h, the
// module's 19 operations; Occlusion/SceneSettings.h, the loaded data and the renderer table) the
// data's static objects take the first slots in its order (placeholders for renderers that are
// gone) and those slots never move.
#include <cstdint>
#include <memory>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Memory/DynamicArray.h"

class BaseRenderer;
class IntermediateRenderers;
struct OcclusionData;
struct PortalStates;

struct SceneNode
{
    // Null for an empty static slot or an occlusion placeholder.
    BaseRenderer* renderer = nullptr;
    int32_t layer = 0;
    // -1 when the node is no static object of the occlusion data.
    int32_t occlusionObjectIndex = -1;
    uint16_t lodSetIndex = 0;
    uint16_t lodGroupIndex = 0;
    // 0: the node is in no LOD group.
    uint32_t lodMask = 0;
    bool wantsWillRenderMessage = false;
    bool boundsDirty = false;
    bool pendingRemoval = false;
};

// Index of a renderer's node; -1 when not registered.
using SceneHandle = int32_t;
constexpr SceneHandle kInvalidSceneHandle = -1;

enum SceneNodeVisibility : uint8_t
{
    kVisibleThisFrame = 1 << 0,
    kVisiblePreviousFrame = 1 << 1,
    kBecameVisibleNotified = 1 << 2,
};

class RendererScene
{
public:
    RendererScene();
    ~RendererScene();
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    // -1 while locked.
    SceneHandle AddRenderer(BaseRenderer& renderer);
    SceneHandle AddNode(BaseRenderer* renderer, int32_t layer, const AABB& bounds);
    // The removed node's renderer; null with "Invalid SceneHandle" for a handle outside the nodes.
    BaseRenderer* RemoveRenderer(SceneHandle handle);
    void SetLocked(bool locked) { m_LockCount += locked ? 1 : -1; }
    bool IsLocked() const { return m_LockCount > 0; }
    void ApplyDeferredRemovals();
    // Queues the node's bounds for the next refresh.
    void SetBoundsDirty(SceneHandle handle);
    void UpdateDirtyBounds();

    // After a camera's cull: visible indices of the static list and of the other scene nodes.
    void OnSceneCulled(const int32_t* staticVisible, size_t staticCount, const int32_t* dynamicVisible,
                       size_t dynamicCount);
    // At the start of every played frame.
    void NotifyBecameInvisible();

    // Occlusion set-up.
    void ClearOcclusion();
    void InvalidateOcclusion();
    void SetupOcclusion();
    void ApplyPendingOcclusion();
    void SetPortalState(uint32_t portalIndex, bool open);
    const OcclusionData* GetOcclusionData() const { return m_OcclusionData; }
    const PortalStates* GetPortalStates() const { return m_PortalStates; }

    // Node views for culling.
    int32_t GetStaticCount() const;
    int32_t GetDynamicCount() const { return GetNodeCount() - GetStaticCount(); }
    int32_t GetNodeCount() const { return int32_t(m_Nodes.size()); }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    SceneNode& GetNode(SceneHandle handle) { return m_Nodes[size_t(handle)]; }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    const SceneNode* GetDynamicNodes() const { return m_Nodes.data() + GetStaticCount(); }
    const AABB* GetDynamicBounds() const { return m_Bounds.data() + GetStaticCount(); }
    uint8_t GetVisibilityFlags(SceneHandle handle) const { return m_VisibilityFlags[size_t(handle)]; }
    size_t GetPendingRemovalCount() const { return m_PendingRemovals.size(); }
    // The renderers queued for this frame that every camera culls; cleared at the end of each
    // player loop iteration.
    IntermediateRenderers& GetIntermediateRenderers() { return *m_IntermediateRenderers; }

private:
    BaseRenderer* RemoveUnlocked(SceneHandle handle);
    void SwapNodes(size_t first, size_t second);

    // Not brace-initialised: a label in braces would become the arrays' first element.
    dynamic_array<int32_t> m_PendingRemovals = dynamic_array<int32_t>(kMemDynamicArray);
    dynamic_array<SceneNode> m_Nodes{kMemDynamicArray};
    dynamic_array<AABB> m_Bounds{kMemDynamicArray};
    dynamic_array<uint8_t> m_VisibilityFlags = dynamic_array<uint8_t>(kMemDynamicArray);
    dynamic_array<int32_t> m_DirtyBounds = dynamic_array<int32_t>(kMemDynamicArray);
    PortalStates* m_PortalStates = nullptr;
    const OcclusionData* m_OcclusionData = nullptr;
    std::unique_ptr<IntermediateRenderers> m_IntermediateRenderers;
    int32_t m_LockCount = 0;
    bool m_OcclusionNeedsSetup = false;
};

// The process-wide scene, made by the engine's start-up list and destroyed at shutdown. Creating
// when it exists and destroying when it does not do nothing.
void CreateRendererScene();
void DestroyRendererScene();
RendererScene& GetRendererScene();
// The same; null before the start-up list ran and after shutdown.
RendererScene* GetRendererScenePtr();
