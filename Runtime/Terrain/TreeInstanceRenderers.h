#pragma once
// The renderers of a terrain's painted trees: one intermediate renderer per drawn part of a tree
// (a single mesh tree's mesh, each mesh level of a level-of-detail tree, its billboard), living in
// the tree renderer's storage from one rebuild to the next. They take their layer and their wind
// from the owner; the level-of-detail kinds ask the owner's wind records once per culling.
// Meshes, materials and billboard assets are held by reference, so one destroyed first leaves a
// renderer that adds no node and draws nothing. Main thread only.
#include <cstdint>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Terrain/TreeWindRecords.h"

class BillboardAsset;
class Material;
class Mesh;
class MeshRenderer;

// What the instance renderers read of the tree renderer that owns them.
struct TreeInstanceOwner
{
    int32_t layer = 0;
    TreeWindRecords windRecords;
};

enum TreeInstanceKind : int32_t
{
    kTreeInstanceSingleMesh = 0,
    kTreeInstanceLevelOfDetail = 1,
    kTreeInstanceBillboard = 2,
};

// The saved "_WindQuality" of the material; false when it has none (or the material is null).
bool FindSavedWindQuality(const Material* material, float& quality);

class TreeIntermediateRenderer : public IntermediateRenderer
{
public:
    TreeInstanceKind GetKind() const { return m_Kind; }
    int32_t GetInstanceIndex() const { return m_InstanceIndex; }
    int32_t GetLayer() const override { return m_Owner.layer & 31; }
    Mesh* GetMesh() const;
    void SetMesh(Mesh* mesh) { m_Mesh = PPtr<Mesh>(mesh); }

protected:
    TreeIntermediateRenderer(TreeInstanceKind kind, TreeInstanceOwner& owner, int32_t instanceIndex);
    // A mesh renderer's node of the mesh, its pending buffers uploaded first; -1 without a mesh.
    int32_t AddMeshNode(RenderNodeQueue& queue, int32_t rendererList, int32_t visibleIndex, int32_t materialScheme);
    // Draws the sub-mesh with the renderer's property set, handed to the device as a copy or
    // shared.
    void RenderMesh(int32_t subsetIndex, const ChannelAssignments& channels, bool shareProperties);

    TreeInstanceOwner& m_Owner;

private:
    TreeInstanceKind m_Kind;
    int32_t m_InstanceIndex;
    PPtr<Mesh> m_Mesh;
};

// A single mesh tree, drawn with its prototype record's material copies.
class LegacyTreeInstanceRenderer final : public TreeIntermediateRenderer
{
public:
    LegacyTreeInstanceRenderer(TreeInstanceOwner& owner, int32_t instanceIndex, Mesh* mesh,
                               const dynamic_array<PPtr<Material>>& materialCopies, const Matrix4x4f& matrix,
                               const AABB& localBounds);

    void Render(int32_t subsetIndex, const ChannelAssignments& channels) override;
    int32_t AddAsRenderNode(RenderNodeQueue& queue, int32_t rendererList, int32_t visibleIndex,
                            int32_t materialScheme) override;
    bool CanRenderMultiple() const override { return GetMesh() != nullptr; }
    int32_t GetMaterialCount() const override { return int32_t(m_Materials->size()); }
    int32_t GetMaterialID(int32_t index) const override;
    int32_t GetSubsetIndex(int32_t index) const override { return index; }
    // The record's copies after the prototype records were made again.
    void SetMaterialCopies(const dynamic_array<PPtr<Material>>& materialCopies) { m_Materials = &materialCopies; }

private:
    // The tree database's record owns the copies.
    const dynamic_array<PPtr<Material>>* m_Materials;
};

// One mesh level of a level-of-detail tree, drawn as the prefab's mesh renderer draws it.
class LODTreeInstanceRenderer final : public TreeIntermediateRenderer
{
public:
    LODTreeInstanceRenderer(TreeInstanceOwner& owner, int32_t instanceIndex, MeshRenderer& prefabRenderer,
                            const Matrix4x4f& matrix, int32_t windIndex);

    void Render(int32_t subsetIndex, const ChannelAssignments& channels) override;
    int32_t AddAsRenderNode(RenderNodeQueue& queue, int32_t rendererList, int32_t visibleIndex,
                            int32_t materialScheme) override;
    int32_t GetMaterialCount() const override;
    int32_t GetMaterialID(int32_t index) const override;
    int32_t GetSubsetIndex(int32_t index) const override { return index; }

    // Once per culling, for a visible renderer: the instance's mesh wind set, none without wind
    // quality.
    void UpdateWind();
    bool HasWind() const { return m_HasWind; }
    bool HasNoWindQuality() const { return m_NoWindQuality; }
    int32_t GetWindIndex() const { return m_WindIndex; }

private:
    PPtr<MeshRenderer> m_PrefabRenderer;
    int32_t m_WindIndex;
    bool m_HasWind = false;
    bool m_NoWindQuality = true;
};

// The billboard level of a level-of-detail tree, batched with the other billboards of a pass.
class BillboardTreeInstanceRenderer final : public TreeIntermediateRenderer
{
public:
    // Width and height are the instance's scales times the prototype's; the rotation the
    // instance's. The tree renderer initialises it and gives it its asset.
    BillboardTreeInstanceRenderer(TreeInstanceOwner& owner, int32_t instanceIndex, int32_t windIndex, float width,
                                  float height, float rotation, uint32_t lightProbeUsage);

    void SetBillboardAsset(BillboardAsset* asset);
    BillboardAsset* GetBillboardAsset() const;
    void Render(int32_t subsetIndex, const ChannelAssignments& channels) override;
    bool CanRenderMultiple() const override { return true; }
    void RenderMultiple(const BatchDescription& batch, const ChannelAssignments& channels) override;

    // Once per culling, for a visible renderer: the instance's billboard wind set and value,
    // none when the asset's material holds no "_WindQuality" (or holds 0).
    void UpdateWind();
    bool HasNoWindQuality() const { return m_NoWindQuality; }
    float GetBillboardWind() const { return m_BillboardWind; }
    float GetWidth() const { return m_Width; }
    float GetHeight() const { return m_Height; }
    float GetRotation() const { return m_Rotation; }

private:
    PPtr<BillboardAsset> m_Asset;
    int32_t m_WindIndex;
    float m_Width;
    float m_Height;
    float m_Rotation;
    float m_BillboardWind = 0.0f;
    bool m_NoWindQuality = true;
};
