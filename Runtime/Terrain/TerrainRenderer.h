#pragma once
// The height field of one terrain for one camera: the quad tree of 17 x 17-vertex patches (level 0
// finest, the root last), the per-frame choice of the patches to draw by screen-space error, the
// rule that two touching drawn patches differ by at most one level (also across the borders of
// neighbouring terrains), and the edge masks that pick each drawn patch's stitched index pattern.
// Main thread only.
#include <cstdint>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Camera;
class Material;
class MeshVertexFormat;
class Heightmap;


enum TerrainPatchState : int32_t
{
    kPatchNotDrawn = 0,
    kPatchSplit = 1,
    kPatchDrawn = 2,
};

enum TerrainPatchFlags : uint8_t
{
    kPatchWithinSplatDistance = 1 << 0,
    kPatchVerticesDirty = 1 << 1,
    kPatchEdgeMaskChanged = 1 << 2,
};

struct QuadTreeNode
{
    // The drawn patch's buffers: its own vertices, the index pattern shared through its edge mask.
    IndexBuffer* indexBuffer = nullptr;
    VertexBuffer* vertexBuffer = nullptr;
    int32_t vertexStride = 0;
    DrawBuffersRange drawRange{};
    AABB localBounds{};
    int32_t edgeMask = -1;
    float precomputedError = 1.0f;
    // What the level choice and the neighbour rule write, side by side.
    int32_t state = kPatchNotDrawn;
    int32_t previousState = kPatchNotDrawn;
    int32_t x = 0;
    int32_t z = 0;
    int32_t level = 0;
    uint8_t flags = 0;
    AABB worldBounds{};
};

// What the level choice reads of a camera.
struct TerrainLODView
{
    Vector3f position = Vector3f::zero;
    float nearClip = 0.3f;
    // Degrees.
    float fieldOfView = 60.0f;
    // Of the camera's screen viewport, in pixels.
    float viewportHeight = 1.0f;

    static TerrainLODView FromCamera(const Camera& camera);
};

class TerrainRenderer
{
public:
    // Neighbour directions, as SetNeighbors stores them.
    enum Side
    {
        kPositiveZ = 0,
        kPositiveX = 1,
        kNegativeZ = 2,
        kNegativeX = 3,
    };

    static constexpr int32_t kPatchVertexCount = 17 * 17;
    // Position, normal and texture coordinate.
    static constexpr int32_t kVertexStride = 32;

    // The component's identifier is not kept; scale and levels come from the data's heightmap.
    TerrainRenderer(int32_t terrainInstanceID, int32_t terrainDataInstanceID, const Vector3f& terrainPosition);
    // The patches' buffers back to the pool, then every pooled and index buffer deleted.
    ~TerrainRenderer();
    TerrainRenderer(const TerrainRenderer&) = delete;
    TerrainRenderer& operator=(const TerrainRenderer&) = delete;

    // A buffer from the front of the pool (the longest waiting) or a new one, filled with the
    // patch's vertices; null without a device that makes buffers.
    VertexBuffer* GetVertexBuffer(int32_t x, int32_t z, int32_t level, int32_t& vertexCount, int32_t& stride);
    // To the back of the pool.
    void ReturnVertexBuffer(VertexBuffer* buffer);
    // The mask's triangle list, made and uploaded on its first use by this renderer.
    IndexBuffer* GetIndexBuffer(int32_t edgeMask, int32_t& indexCount);
    // Every buffer deleted and forgotten; the next use makes them again.
    void ReleaseGraphics();
    // A patch no longer drawn gives its vertex buffer back; its index buffer stays shared.
    void ReleasePatchBuffers(QuadTreeNode& patch);
    const dynamic_array<VertexBuffer*>& GetVertexBufferPool() const { return m_VertexBufferPool; }

    // The maximum LOD setting (negative: the finest level may be drawn), the pixel error and the
    // splat distance.
    void SelectLOD(const Camera& camera, int32_t maximumLOD, float pixelError, float splatDistance);
    void SelectLOD(const TerrainLODView& view, int32_t maximumLOD, float pixelError, float splatDistance);
    // On (the default), a choice keeps the last one's levels below every subtree the camera has not
    // moved far enough to change; off, every choice walks the whole tree. Both choose the same.
    void SetCarryLevelsForward(bool carry)
    {
        m_CarryLevelsForward = carry;
        m_WalkValid = false;
    }
    // The patches the last choice judged; the rest kept their levels.
    int32_t GetJudgedPatchCount() const { return m_JudgedPatches; }
    void SetNeighbors(TerrainRenderer* negativeX, TerrainRenderer* positiveZ, TerrainRenderer* positiveX,
                      TerrainRenderer* negativeZ);
    void EnforceNeighborLevels();

    // One render node per drawn patch and material (the splat materials within the splat
    // distance, else the base-map material) into the camera's one-frame list; what stopped being
    // drawn gives its vertex buffer back.
    void Render(Camera* camera, int32_t layer, bool castShadows, uint32_t reflectionProbeUsage, int32_t probeAnchor,
                const dynamic_array<Material*>& splatMaterials, Material* baseMapMaterial);
    // Slot 0 baked, 1 real-time.
    void SetLightmap(int32_t which, int16_t index, const Vector4f& scaleOffset);
    int16_t GetLightmapIndex(int32_t which) const { return m_LightmapIndex[which]; }
    const Vector4f& GetLightmapScaleOffset(int32_t which) const { return m_LightmapScaleOffset[which]; }
    // The channels of the patches' vertex buffers.
    const MeshVertexFormat* GetVertexFormat();

    // Every patch not drawn, now and as of the last render.
    void ReleaseAllPatches();
    void ReloadHeightmap();
    void ReloadPrecomputedErrors();

    // Across terrain borders (repeatedly, so a corner may cross two); null outside.
    QuadTreeNode* FindPatch(int32_t x, int32_t z, int32_t level);
    QuadTreeNode* FindPatchWithOwner(int32_t x, int32_t z, int32_t level, TerrainRenderer*& owner)
    {
        // Most lookups stay inside this terrain.
        if (level >= 0 && level <= m_Levels)
        {
            const uint32_t count = uint32_t(PatchesPerSide(level));
            if (uint32_t(x) < count && uint32_t(z) < count)
            {
                owner = this;
                return &m_Patches[PatchIndex(x, z, level)];
            }
        }
        return FindPatchAcrossBorders(x, z, level, owner);
    }
    QuadTreeNode* GetChildPatch(const QuadTreeNode& patch, int32_t child)
    {
        // Children lie within the patch's own terrain.
        if (patch.level == 0)
            return nullptr;
        return &m_Patches[PatchIndex(patch.x * 2 + (child & 1), patch.z * 2 + (child >> 1), patch.level - 1)];
    }
    // Direction 0: -x, 1: +x, 2: +z, 3: -z.
    QuadTreeNode* GetNeighborPatch(const QuadTreeNode& patch, int32_t direction);
    QuadTreeNode* GetNeighborPatchWithOwner(const QuadTreeNode& patch, int32_t direction, TerrainRenderer*& owner);
    // Bit d set where the side may be drawn at full resolution: no neighbour there, or one split or
    // drawn at this level. Bit 0 the x = 0 side, 1 x = 16, 2 z = 16, 3 z = 0.
    int32_t GetEdgeMask(const QuadTreeNode& patch);

    int32_t GetLevels() const { return m_Levels; }
    int32_t GetMaximumLevel() const { return m_MaximumLevel; }
    float GetLODFactor() const { return m_LODFactor; }
    const dynamic_array<QuadTreeNode>& GetPatches() const { return m_Patches; }
    QuadTreeNode& GetRoot() { return m_Patches.back(); }

private:
    const Heightmap* GetHeightmap() const;
    void BuildPatches();
    // The nodes' boxes and errors into the level choice's records.
    void CopyLODRecords();
    int32_t PatchesPerSide(int32_t level) const { return 1 << (m_Levels - level); }
    size_t PatchIndex(int32_t x, int32_t z, int32_t level) const
    {
        return m_LevelOffsets[size_t(level)] + size_t(x) + size_t(z) * size_t(PatchesPerSide(level));
    }
    QuadTreeNode* FindPatchAcrossBorders(int32_t x, int32_t z, int32_t level, TerrainRenderer*& owner);
    // The subtree's expiry: the camera travel after which any choice within it may change.
    double SelectPatchLOD(int32_t x, int32_t z, int32_t level, bool force);
    // Every patch below one the walk draws now is not drawn.
    void ClearWalkBelow(int32_t x, int32_t z, int32_t level);
    void WriteWalk(size_t index, uint8_t choice);
    // Every patch below one drawn now is not drawn.
    void ClearBelow(int32_t x, int32_t z, int32_t level);
    void DrawAtLevel(QuadTreeNode& patch);
    void EnforceNeighborLevels(int32_t x, int32_t z, int32_t level);
    // The split patch's drawn children against the patches beside it.
    void EnforceAroundSplit(int32_t x, int32_t z, int32_t level);
    int32_t ChoiceState(size_t index) const { return m_Choices[index] & kChoiceStateMask; }
    // The neighbour rule's write: into the choice and the node at once.
    void WriteChoice(size_t index, uint8_t choice);
    // The walk's choice into the choice and the node.
    void TakeWalkChoice(size_t index);
    void WriteChoiceToNode(size_t index);
    void ForceSplit(QuadTreeNode& patch);
    float SquaredDistance(const QuadTreeNode& patch) const;
    void RenderPatch(QuadTreeNode& patch);
    void ReleaseSubtree(QuadTreeNode& patch);
    void AddRenderNode(QuadTreeNode& patch, Material* material);

    // The render's inputs while it walks the tree.
    struct RenderInputs
    {
        Camera* camera = nullptr;
        int32_t layer = 0;
        bool castShadows = false;
        uint32_t reflectionProbeUsage = 0;
        int32_t probeAnchor = 0;
        const dynamic_array<Material*>* splatMaterials = nullptr;
        Material* baseMapMaterial = nullptr;
        Matrix4x4f matrix = Matrix4x4f::identity;
    } m_RenderInputs;

    TerrainRenderer* m_Neighbors[4] = {};
    Vector3f m_Scale = Vector3f::one;
    dynamic_array<QuadTreeNode> m_Patches{kMemTerrain};
    // The level choice's copy of each patch's world box and error, by patch index: two patches a
    // cache line, where the nodes take two lines each.
    struct LODRecord
    {
        AABB bounds;
        float error = 1.0f;
        float unused = 0.0f;
    };
    dynamic_array<LODRecord> m_LODRecords{kMemTerrain};
    // Each patch's state and splat-distance bit as the choice and the neighbour rule see them, by
    // patch index; the nodes hold the same once a public call returns.
    static constexpr uint8_t kChoiceStateMask = 3;
    static constexpr uint8_t kChoiceWithinSplatDistance = 4;
    dynamic_array<uint8_t> m_Choices = dynamic_array<uint8_t>(kMemTerrain);
    // The walk's own choice, before the neighbour rule: the choice equals it except at the patches
    // the rule wrote since the last walk.
    dynamic_array<uint8_t> m_WalkChoices = dynamic_array<uint8_t>(kMemTerrain);
    // By patch index, the camera travel up to which the walk's choice of the patch's subtree holds.
    dynamic_array<double> m_WalkExpiry = dynamic_array<double>(kMemTerrain);
    // The patches the walk changed, then taken into the choice and the nodes.
    dynamic_array<uint32_t> m_ChangedChoices = dynamic_array<uint32_t>(kMemTerrain);
    // The patches the neighbour rule wrote (also from a neighbouring terrain's rule), put back to the
    // walk's choice by the next walk; past its capacity the next walk compares every patch.
    dynamic_array<uint32_t> m_RuleChoices = dynamic_array<uint32_t>(kMemTerrain);
    bool m_CompareEveryChoice = false;
    bool m_CarryLevelsForward = true;
    // Whether the expiries hold for the walk's inputs below; the camera's path length since.
    bool m_WalkValid = false;
    double m_Travel = 0.0;
    int32_t m_JudgedPatches = 0;
    Vector3f m_WalkCamera = Vector3f::zero;
    float m_WalkLODFactor = 0.0f;
    int32_t m_WalkMaximumLevel = 0;
    float m_WalkSplatDistanceSquared = 0.0f;
    // How far rounding may move a distance this walk.
    float m_WalkSlack = 0.0f;
    // Where each level's patches start.
    dynamic_array<size_t> m_LevelOffsets = dynamic_array<size_t>(kMemTerrain);
    int32_t m_Levels = 0;
    Vector3f m_TerrainPosition = Vector3f::zero;
    Vector3f m_CameraPosition = Vector3f::zero;
    int32_t m_MaximumLevel = 0;
    float m_LODFactor = 0.0f;
    float m_SplatDistanceSquared = 0.0f;
    int32_t m_TerrainData = 0;
    Vector4f m_LightmapScaleOffset[2] = {Vector4f(1, 1, 0, 0), Vector4f(1, 1, 0, 0)};
    int16_t m_LightmapIndex[2] = {-1, -1};
    const MeshVertexFormat* m_VertexFormat = nullptr;
    dynamic_array<VertexBuffer*> m_VertexBufferPool{kMemTerrain};
    struct PatternBuffer
    {
        int32_t indexCount = 0;
        IndexBuffer* buffer = nullptr;
    };
    PatternBuffer m_IndexBuffers[16];
};
