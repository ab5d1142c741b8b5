#pragma once
// Renderers without a component: draw requests for one frame (or one camera's render) issued by
// code, each with its own world matrix, bounds, layer, shadow flags and one material. A list owns
// its renderers and destroys them when it is cleared: the renderer scene keeps one that every
// camera culls, and each camera one of its own. Main thread only.
//
// Renderers without a component (type 10): world matrix, bounds, one material, layer (outside 0-31:
// 0), shadow flags; MeshIntermediateRenderer draws one sub-mesh (an index out of range becomes 0)
// of a mesh held by identifier, so a mesh destroyed first leaves a renderer that adds no node and
// draws nothing. SetPropertyBlock copies a sheet into the renderer's own only when their stamps
// (the sheets' hashes) differ, into a fresh copy while render nodes still hold the current one.
// IntermediateRenderers owns its renderers as scene nodes (occlusion index -1, LOD mask 0, which no
// LOD set hides) with world bounds, destroyed by Clear; the renderer scene keeps one list that
// every camera culls (cleared at each frame's end), each camera one of its own.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/PPtr.h"

class Camera;
class Mesh;
class ShaderPropertySheet;

constexpr uint8_t kRendererTypeIntermediate = 10;

class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer();
    ~IntermediateRenderer() override;
    // A layer outside 0-31 becomes 0; the renderer counts as visible from here on.
    void Initialize(const Matrix4x4f& worldMatrix, const AABB& localBounds, int32_t materialID, int32_t layer,
                    uint8_t castShadows, bool receiveShadows);

    int32_t GetLayer() const override { return m_Layer; }
    // From the layer as the kind reports it (a tree's follows its terrain's).
    uint32_t GetLayerMask() const { return 1u << uint32_t(GetLayer() & 31); }
    int32_t GetMaterialCount() const override { return 1; }
    int32_t GetMaterialID(int32_t) const override { return m_MaterialID; }
    // The placement never changes after Initialize.
    void UpdateTransformInfo() override {}
    // Copies the sheet into the renderer's own (a private copy when render nodes still hold it)
    // unless the two carry the same stamp, and draws with it.
    void SetPropertyBlock(const ShaderPropertySheet& sheet);

private:
    // The renderer's own sheet, one reference; empty until a property block is set.
    ShaderPropertySheet* m_Properties;
    int32_t m_MaterialID = 0;
    int32_t m_Layer = 0;
};

// Draws one sub-mesh of a mesh. The mesh is held by identifier, so a mesh destroyed before the
// list is cleared leaves a renderer that draws nothing and adds no node.
class MeshIntermediateRenderer final : public IntermediateRenderer
{
public:
    // Made and destroyed by the dozen every frame, their blocks are kept for the next frame's
    // draws instead of going back to the heap.
    static void* operator new(size_t size);
    static void operator delete(void* block);

    // A sub-mesh index outside the mesh's sub-meshes becomes 0.
    void SetMesh(Mesh* mesh, int32_t subMeshIndex);
    Mesh* GetMesh() const;
    int32_t GetSubsetIndex(int32_t) const override { return m_SubMeshIndex; }
    bool CanRenderMultiple() const override { return GetMesh() != nullptr; }
    // No node without a mesh.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, int32_t rendererList, int32_t visibleIndex,
                            int32_t materialScheme) override;
    void Render(int32_t subsetIndex, const ChannelAssignments& channels) override;

private:
    PPtr<Mesh> m_Mesh;
    int32_t m_SubMeshIndex = 0;
};

// A list of intermediate renderers as scene nodes with their world bounds, in parallel arrays the
// culling jobs walk. Their nodes belong to no static occlusion object and no LOD group.
class IntermediateRenderers
{
public:
    IntermediateRenderers() = default;
    ~IntermediateRenderers() { Clear(0); }
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    // The list takes the renderer over.
    void Add(std::unique_ptr<IntermediateRenderer> renderer);
    // Destroys the renderers from the index on and shortens the list to it.
    void Clear(size_t firstIndex);
    size_t GetCount() const { return m_Nodes.size(); }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }

private:
    dynamic_array<SceneNode> m_Nodes{kMemDynamicArray};
    dynamic_array<AABB> m_Bounds{kMemDynamicArray};
};

// Queues one sub-mesh for this frame: in the camera's list when one is given, else in the renderer
// scene's list, which every camera culls.
MeshIntermediateRenderer& CreateMeshIntermediateRenderer(const Matrix4x4f& worldMatrix, Mesh* mesh, int32_t materialID,
                                                         int32_t layer, uint8_t castShadows, bool receiveShadows,
                                                         int32_t subMeshIndex, Camera* camera);
