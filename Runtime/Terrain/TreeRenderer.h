#pragma once
// The painted trees of one terrain for one camera. Single mesh trees are chosen by their XZ
// distance: full meshes near the camera, fading over a band, then billboards from the imposter
// atlas batched per leaf of a spatial tree of the instances. Level-of-detail trees get one
// instance renderer per prefab mesh renderer (and one for the billboard level) that enter the
// camera's culling every frame, their level picked through this renderer's own LOD manager.
// Every instance renderer lives in one block storage emptied in one step; nothing is made per
// frame once built. Main thread only.
#include <cstdint>
#include <memory>
#include <span>

#include "Runtime/Camera/LODGroup/LODManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Memory/MemoryPool.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Meshes/Geometry/Plane.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Terrain/TreeInstanceRenderers.h"

class BillboardAsset;
class Camera;
class Light;
class Material;
class Mesh;
class Renderer;
class TreeDatabase;
class TreeImposterAtlas;
class TreeWindAsset;
struct TreeInstance;

// A node of the spatial tree of single mesh instances. A leaf keeps its instances and, while it
// is drawn as billboards in consecutive frames, their batched mesh.
struct TreeInstanceNode
{
    TreeInstanceNode() = default;
    ~TreeInstanceNode();
    TreeInstanceNode(const TreeInstanceNode&) = delete;
    TreeInstanceNode& operator=(const TreeInstanceNode&) = delete;
    bool IsLeaf() const { return !left; }
    void DestroyBillboardMesh();

    dynamic_array<int32_t> instances = dynamic_array<int32_t>(kMemTerrain);
    // 0 no mesh; 1 drawn this frame; -1 drawn last frame, not yet this one.
    int32_t billboardState = 0;
    Vector3f boundsMin = Vector3f::zero;
    Vector3f boundsMax = Vector3f::zero;
    PPtr<Mesh> billboardMesh;
    int32_t sortedSector = -1;
    int32_t currentSector = -1;
    Vector3f splitNormal = Vector3f::zero;
    float splitDistance = 0.0f;
    // Left holds the instances on the positive side of the plane.
    std::unique_ptr<TreeInstanceNode> left;
    std::unique_ptr<TreeInstanceNode> right;
};

// Sector of the camera against a box in the XZ plane: x gives 0, 1, 2 (before, within, after),
// z adds 0, 3, 6 (after, within, before); 4 is within both ranges.
int32_t GetTreeViewSector(const Vector3f& camera, const Vector3f& boxMin, const Vector3f& boxMax);

class TreeRenderer
{
public:
    static constexpr int32_t kLeafInstanceLimit = 500;
    static constexpr size_t kStorageBlockSize = 8192;

    // Inert (draws nothing, makes nothing) unless some prototype is a single mesh or a
    // level-of-detail tree.
    TreeRenderer(TreeDatabase& database, const Vector3f& terrainPosition);
    ~TreeRenderer();
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    // After the instances or prototypes changed: a new instance tree now, the renderers at the
    // next draw.
    void RebuildTreeData();
    // The maximum full count is accepted and not used: near trees are not limited in number.
    void Draw(Camera& camera, std::span<Light* const> lights, int32_t maximumFullCount, int32_t layer,
              float treeDistance, float billboardDistance, float crossFadeLength);
    void SetLightProbeRange(int32_t first, int32_t count);
    // The near single mesh trees' nodes, then every level-of-detail node; skipped nodes (an
    // instance scaled to nothing) are left out. Lets every wind record advance again.
    void AppendRenderNodes(dynamic_array<SceneNode>& nodes, dynamic_array<AABB>& bounds);
    LODManager& GetLODManager() { return m_LODManager; }

    static std::unique_ptr<TreeInstanceNode> BuildInstanceTree(const TreeDatabase& database,
                                                               const Vector3f& terrainPosition,
                                                               const Vector3f& terrainSize, int32_t leafLimit);
    // Four billboard corners per listed instance, all at the instance's position; indexed in list
    // order when asked.
    void BuildBillboardMesh(Mesh& mesh, const dynamic_array<int32_t>& instances, bool withIndices);

    bool IsInert() const { return m_Database == nullptr; }
    Material* GetBillboardMaterial() const { return m_BillboardMaterial.Dereference(); }
    const ShaderPropertySheet& GetBillboardProperties() const { return m_BillboardProperties; }
    TreeImposterAtlas* GetAtlas() const { return m_Atlas.get(); }
    const TreeInstanceNode* GetInstanceTree() const { return m_InstanceTree.get(); }
    const dynamic_array<int32_t>& GetNearInstances() const { return m_NearInstances; }
    const dynamic_array<TreeInstanceNode*>& GetBillboardLeaves() const { return m_BillboardLeaves; }
    Mesh* GetNearBillboardMesh() const { return m_NearBillboardMesh.Dereference(); }
    // The near billboards of the last draw, farthest first.
    const dynamic_array<int32_t>& GetNearBillboards() const { return m_NearBillboards; }
    int32_t GetInstanceEntry(size_t instance) const { return m_InstanceEntries[instance]; }
    LegacyTreeInstanceRenderer* GetSingleMeshRenderer(size_t instance) const;
    // The level-of-detail entries: nodes with their world bounds and skip marks.
    const dynamic_array<SceneNode>& GetLODNodes() const { return m_LODNodes; }
    bool IsLODNodeSkipped(size_t entry) const { return m_LODSkips[entry] != 0; }
    const TreeInstanceOwner& GetOwner() const { return m_Owner; }
    // Leaves whose order was sorted again (a sector change or a fresh mesh), counted.
    int32_t GetLeafSortCount() const { return m_LeafSortCount; }

private:
    struct TreeShaderNames
    {
        int32_t lightDirections[4];
        int32_t lightColors[4];
        int32_t cameraRight, cameraUp, cameraFront, cameraPosition, distances;
        int32_t bendTree, instanceColor, instanceScale, squashPlaneNormal, squashAmount, wind;
    };
    // Asked at each renderer's construction: the name table may have been made again since.
    static TreeShaderNames GetShaderNames();

    struct LevelRenderer
    {
        PPtr<Renderer> renderer;
        Matrix4x4f localMatrix;
        uint32_t levelMask = 0;
    };
    struct PrototypeCache
    {
        PPtr<Mesh> mesh;
        Mesh* resolvedMesh = nullptr;
        dynamic_array<LevelRenderer> levelRenderers{kMemTerrain};
        TreeWindAsset* windAsset = nullptr;
        BillboardAsset* billboardAsset = nullptr;
    };

    // Instance renderers are carved out of 8192-byte blocks and destroyed all together.
    class Storage
    {
    public:
        Storage();
        template <class T, class... Arguments>
        T* New(Arguments&&... arguments);
        // Destroys nothing: the owner destroys the renderers first.
        void Empty();

    private:
        MemoryPool m_Blocks;
        uint8_t* m_Block = nullptr;
        size_t m_Used = kStorageBlockSize;
    };

    void BuildInstanceRenderers();
    void FillPrototypeCache();
    void ResolvePrototypeAssets(size_t index, TreeWindAsset*& wind, BillboardAsset*& billboard, Mesh*& mesh) const;
    void RefreshPrototypeCache();
    void BuildLODRenderers(int32_t instanceIndex);
    void BuildSingleMeshRenderer(int32_t instanceIndex);
    void ReleaseInstanceRenderers();
    void ApplyLightProbeRange(BaseRenderer& renderer, int32_t instanceIndex) const;
    AABB GetLocalInstanceBounds(const TreeInstance& instance) const;
    Vector3f GetWorldPosition(const TreeInstance& instance) const;

    void DrawSingleMeshTrees(Camera& camera, std::span<Light* const> lights, int32_t layer, float treeDistance,
                             float billboardDistance, float crossFadeLength);
    void Visit(TreeInstanceNode& node);
    void MarkLeafVisible(TreeInstanceNode& node);
    void SortLeaf(TreeInstanceNode& node);
    void SetLights(std::span<Light* const> lights);
    void UpdateNearMeshTree(int32_t instanceIndex);
    void DrawBillboardMesh(Camera& camera, Mesh& mesh, int32_t layer);
    void DestroyLeafMeshes(TreeInstanceNode& node);
    void RecreateAtlas();

    TreeDatabase* m_Database = nullptr;
    // Held by identifier, as are the billboard meshes: a teardown may destroy them first.
    PPtr<Material> m_BillboardMaterial;
    ShaderPropertySheet m_BillboardProperties{kMemTerrain};
    Vector3f m_TerrainSize = Vector3f::zero;
    int32_t m_Layer = -1;
    Vector3f m_TerrainPosition = Vector3f::zero;
    std::unique_ptr<TreeInstanceNode> m_InstanceTree;
    PPtr<Mesh> m_NearBillboardMesh;
    dynamic_array<int32_t> m_NearInstances = dynamic_array<int32_t>(kMemTerrain);
    dynamic_array<TreeInstanceNode*> m_BillboardLeaves{kMemTerrain};
    dynamic_array<int32_t> m_NearBillboards = dynamic_array<int32_t>(kMemTerrain);
    std::unique_ptr<TreeImposterAtlas> m_Atlas;
    int32_t m_ColorSpace = 0;
    bool m_RebuildPending = false;
    dynamic_array<int32_t> m_InstanceEntries = dynamic_array<int32_t>(kMemTerrain);
    dynamic_array<SceneNode> m_SingleMeshNodes{kMemTerrain};
    dynamic_array<AABB> m_SingleMeshBounds{kMemTerrain};
    dynamic_array<uint8_t> m_SingleMeshSkips = dynamic_array<uint8_t>(kMemTerrain);
    int32_t m_LightProbeFirst = -1;
    int32_t m_LightProbeCount = 0;
    LODManager m_LODManager;
    dynamic_array<PrototypeCache> m_PrototypeCache{kMemTerrain};
    dynamic_array<SceneNode> m_LODNodes{kMemTerrain};
    dynamic_array<AABB> m_LODBounds{kMemTerrain};
    dynamic_array<uint8_t> m_LODSkips = dynamic_array<uint8_t>(kMemTerrain);
    TreeInstanceOwner m_Owner;
    Storage m_Storage;

    // This draw's camera and distances, for the visit.
    Vector3f m_CameraPosition = Vector3f::zero;
    Vector3f m_CameraForward = Vector3f::zero;
    Plane m_Frustum[6];
    float m_NearSquared = 0.0f;
    float m_FarSquared = 0.0f;
    float m_FadeStart = 0.0f;
    float m_FadeLength = 0.0f;
    int32_t m_LeafSortCount = 0;
    TreeShaderNames m_Names{};
    // Kept between frames so a draw allocates nothing once built.
    dynamic_array<TreeInstanceNode*> m_NodeStack{kMemTerrain};
    ShaderPropertySheet m_NearTreeProperties{kMemTerrain};
    struct BillboardScratch
    {
        dynamic_array<Vector3f> positions{kMemTerrain};
        dynamic_array<ColorRGBA32> colors{kMemTerrain};
        dynamic_array<Vector2f> uv0{kMemTerrain};
        dynamic_array<Vector2f> uv1{kMemTerrain};
        dynamic_array<uint32_t> indices = dynamic_array<uint32_t>(kMemTerrain);
    } m_BillboardScratch;
};
