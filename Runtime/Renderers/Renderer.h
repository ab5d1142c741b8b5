#pragma once
// Renderer (class 25, abstract): the component every drawable derives from. It joins the
// component side (a game object, the stored form) and the render side (BaseRenderer: placement,
// lightmap and probe settings), owns the material list and the static-batch sub-mesh map, and
// keeps the renderer's node in the renderer scene in step with its enabled, active, transform,
// layer and bounds state. Scene membership changes wait on a pending list applied once per frame
// (ProcessPendingRegistrations). Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/Meshes/Mesh.h"

class ClassRegistry;
class LODGroup;
struct MessageData;
class Material;
class Mesh;
class Transform;
class SharedMeshData;
class SharedMeshRenderingData;
struct VertexBuffer;
struct MeshBuffers;
class RenderNodeQueue;

enum RendererType : uint8_t
{
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererSprite = 4,
    kRendererLegacyParticle = 5,
    kRendererTrail = 6,
    kRendererLine = 7,
    kRendererParticleSystem = 8,
    kRendererBillboard = 9,
};

// True when none of the box's six floats is an infinity or NaN.
bool IsFiniteAABB(const AABB& box);

class Renderer : public Kolvi::Component, public BaseRenderer
{
    KV_DECLARE_OBJECT_CLASS(Renderer, Kolvi::Component)
    KV_DECLARE_OBJECT_TRANSFER
public:
    Renderer(MemoryLabel label, ObjectCreationMode mode, uint8_t rendererType = 0);

    bool GetEnabled() const { return m_Enabled != 0; }
    // Stores the byte, then applies it to the scene membership (SetRenderable).
    void SetEnabled(bool enabled);
    bool IsRenderable() const { return m_Renderable != 0; }
    // A renderer that should leave the scene leaves at once; one that should enter is queued.
    void SetRenderable(bool renderable);
    bool ShouldBeInScene() const;

    int32_t GetMaterialCount() const override { return int32_t(m_Materials.size()); }
    // The instance identifier in the slot; 0 outside the list.
    int32_t GetMaterialID(int32_t index) const override;
    PPtr<Material> GetMaterial(int32_t index) const { return PPtr<Material>(GetMaterialID(index)); }
    // New slots hold none; the sub-mesh map follows, the bounds are marked changed.
    void SetMaterialCount(int32_t count);
    // Stores the reference at an index inside the list, nothing else.
    void SetMaterialPPtr(int32_t index, PPtr<Material> material);
    // The slot's material as this renderer's own copy (of the default material for an empty slot
    // or an index past the list, which then grows to cover it).
    Material* GetInstantiatedMaterial(int32_t index);

    // The static-batch sub-mesh of a material; the index itself while the map is empty.
    int32_t GetSubsetIndex(int32_t index) const override;
    // Fills an empty map with the identity first; an index outside the map changes nothing, but
    // the bounds are marked changed in every case.
    void SetSubsetIndex(int32_t index, int32_t subMesh);
    const std::vector<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }
    void ClearSubsetIndices();
    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }

    int32_t GetSortingLayerID() const { return m_SortingLayerID; }
    void SetSortingLayerID(int32_t id)
    {
        NotePictureChange();
        m_SortingLayerID = id;
    }
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    // A different order recomputes the sorting key.
    void SetSortingOrder(int16_t order);
    int16_t GetSortingLayerValue() const { return m_SortingLayerValue; }
    // Sorting layer value + 0x8000 high, order + 0x8000 low: orders as unsigned.
    uint32_t GetSortingKey() const { return m_SortingKey; }

    bool IsVisible() const { return m_IsVisibleInScene; }
    int32_t GetLayer() const override;
    // The game object's transform, or for a statically batched renderer the batch root's (the
    // identity fallback when the root is gone).
    Transform* GetRenderTransform() const;
    void UpdateTransformInfo() override;
    // Subclasses compute their local box here.
    virtual void UpdateLocalAABB() {}
    void SetTransformDirty();
    bool IsTransformInfoOutOfDate() const { return m_TransformDirty || m_BoundsDirty; }
    // Marks the bounds dirty and queues the node's bounds once.
    void BoundsChanged();

    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;

    // Copy on write: a sheet shared with render nodes is copied before it is changed.
    ShaderPropertySheet& GetWritableCustomProperties();
    // Copies the sheet's properties in; nothing when the current sheet has the same content hash.
    using BaseRenderer::SetCustomProperties;
    void SetCustomProperties(const ShaderPropertySheet& sheet);
    void ClearCustomProperties() { SetCustomProperties(nullptr); }

    // The LOD group that linked this renderer; null when none.
    LODGroup* GetLODGroup() const { return m_LODGroup; }
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }

    virtual void UpdateSceneRegistration();
    void AddToScene();
    void RemoveFromScene();

    // Applies the queued registrations; with includeDeferred those a locked scene refused too.
    static void ProcessPendingRegistrations(bool includeDeferred);
    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void ResetHook() override;
    void Cleanup() override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    void Deactivate(DeactivateOperation operation) override;

protected:
    ~Renderer() override;
    // Drawing is each subclass's own; one that does not draw yet says so once.
    void ReportRenderUnsupported(const char* className) const;
    // Queues the renderer for the next pass over pending registrations.
    void QueueSceneRegistrationUpdate();
    uint8_t m_Renderable = 1;

private:
    void SyncSubsetIndices();
    void SyncPendingList(bool active);
    void RefreshSceneNode();
    void UpdateSortingKey();
    static void HandleTransformChanged(Object& receiver, int32_t messageID, MessageData& data);
    static void HandleLayersChanged(Object& receiver, int32_t messageID, MessageData& data);

    std::vector<PPtr<Material>> m_Materials;
    std::vector<uint32_t> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    ListNode<Renderer> m_RegistrationLink{this};
    LODGroup* m_LODGroup = nullptr;
    uint8_t m_Enabled = 1;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayerValue = 0;
};

// MeshRenderer (class 23): draws the mesh its game object's mesh filter hands it, one sub-mesh per
// material, with the vertex streams of an optional second mesh appended.
class MeshRenderer : public Renderer
{
    KV_DECLARE_OBJECT_CLASS(MeshRenderer, Renderer)
    KV_DECLARE_OBJECT_TRANSFER
public:
    MeshRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode, kRendererMesh) {}

    int32_t GetSharedMeshID() const { return m_SharedMeshID; }
    // Stores the reference and follows it: a renderer whose mesh is exchanged loses its static
    // batch map, joins the new mesh's users and marks its placement changed.
    void SetSharedMesh(int32_t meshInstanceID);
    Mesh* GetSharedMesh() const { return m_CachedMesh; }
    Mesh* GetAdditionalVertexStreams() const;
    void SetAdditionalVertexStreams(PPtr<Mesh> mesh)
    {
        NotePictureChange();
        m_AdditionalVertexStreams = mesh;
    }
    void SetBatchingDisabled(bool disabled) { m_BatchingDisabled = disabled ? 1 : 0; }

    bool CanRenderMultiple() const override { return m_BatchingDisabled == 0; }
    void Render(int32_t subsetIndex, const ChannelAssignments& channels) override;
    // -1 without a mesh; the node carries counted references to the meshes' data.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, int32_t rendererList, int32_t visibleIndex,
                            int32_t materialScheme) override;
    int32_t GetStaticBatchKey() const override;
    void UpdateLocalAABB() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Cleanup() override;
    static void InitializeClass();

protected:
    ~MeshRenderer() override = default;

private:
    void UpdateCachedMesh();
    static void HandleMeshChanged(Object& receiver, int32_t messageID, MessageData& data);
    static void HandleMeshDeleted(Object& receiver, int32_t messageID, MessageData& data);

    ListNode<Object> m_MeshUser{this};
    Mesh* m_CachedMesh = nullptr;
    int32_t m_SharedMeshID = 0;
    PPtr<Mesh> m_AdditionalVertexStreams;
    uint8_t m_BatchingDisabled = 0;
};

// The record a mesh renderer's render node keeps in the frame data: one reference held on each
// mesh record, released by the node's clean-up.
struct MeshRenderNodeData
{
    SharedMeshData* sharedMesh = nullptr;
    SharedMeshData* additionalMesh = nullptr;
    SharedMeshRenderingData* sharedRendering = nullptr;
    SharedMeshRenderingData* additionalRendering = nullptr;
    int32_t rendererInstanceID = 0;
    // Replaces the first vertex stream (a skinned renderer's deformed vertices); none here.
    VertexBuffer* replacementStream = nullptr;
};
void FillMeshRenderNodeData(MeshRenderNodeData& record, const Mesh& mesh, const Mesh* additional,
                            int32_t rendererInstanceID, VertexBuffer* replacementStream);
void ReleaseMeshRenderNodeData(MeshRenderNodeData& record);
// Makes the queue's node a mesh node: its record of the mesh's buffers in the frame data, drawn
// and cleaned up as a mesh renderer's node (renderers without a component pass 0 as identifier).
void SetupMeshRenderNode(RenderNodeQueue& queue, int32_t nodeIndex, const Mesh& mesh, const Mesh* additional,
                         int32_t rendererInstanceID, int32_t staticBatchKey);
// The record's buffers and declaration for the channel mask; false (and an empty result) without
// vertices or when the streams would exceed four.
bool GetMeshRenderNodeBuffers(const MeshRenderNodeData& record, uint32_t channelMask, MeshBuffers& out);

// Registers the renderers and the mesh filter, and installs the sprite reader of the rect
// transform's reset.
void RegisterRendererClasses(ClassRegistry& registry);
