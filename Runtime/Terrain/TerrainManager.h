#pragma once
// The terrain module's one object and its ITerrainManager: the list of active terrains (in the
// order they were enabled, each once), the answers the lighting and real-time GI ask of
// terrains, the ground heights the navigation asks of terrain data, and each camera's cull of
// every active terrain (height field, details, trees and the trees' scene nodes). Installed as the terrain interface between the module's start-up and shutdown.
// Main thread only.
#include <vector>

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

class ClassRegistry;
class Terrain;
class TerrainData;
namespace Kolvi
{
class GameObject;
}

class TerrainManager final : public ITerrainManager
{
public:
    TerrainManager();
    ~TerrainManager();

    // At the end of the list unless listed already.
    void AddTerrain(Terrain& terrain);
    // Unlisted when listed; otherwise nothing.
    void RemoveTerrain(Terrain& terrain);
    // The earliest listed terrain, or null.
    Terrain* GetActiveTerrain() const { return m_ActiveTerrains.empty() ? nullptr : m_ActiveTerrains.front(); }
    const std::vector<Terrain*>& GetActiveTerrains() const { return m_ActiveTerrains; }

    // Every loaded terrain that is not a stored asset loses its lightmaps (both indices none,
    // both scale-offsets (1, 1, 0, 0)).
    void ClearLightmapIndices();
    // Every height-field renderer of every camera of every active terrain gives its buffers
    // back; the next draw makes them again.
    void ReleaseTerrainGraphics();
    // A game object "Terrain" with a transform and a terrain of the data, and its collider when
    // the terrain physics module is there.
    Kolvi::GameObject& CreateTerrainGameObject(TerrainData* terrainData);
    // Terrains whose data no longer lists their game object as a user are registered again.
    void ReregisterTerrains();

    void OffsetLoadedTerrainLightmapIndices(const AwakeFromLoadQueue& loaded, int32_t lightmapOffset,
                                            int32_t realtimeOffset) override;
    void ShiftTerrainLightmapIndices(const LightmapIndexShift& lightmapShift,
                                     const LightmapIndexShift& realtimeShift) override;
    bool SampleTerrainHeight(const Object* terrainData, const Vector3f& terrainCorner, const Vector3f& worldPosition,
                             float& height) const override;
    Material* GetBaseMapMaterial(Object& terrain) override;
    int32_t GetMainTexPropertyID() const override { return m_MainTexPropertyID; }
    AABB GetTerrainBoundsForGI(Object& terrain) override;
    Mesh* GetQuadMesh(Object& terrain) override;
    Vector4f GetTerrainLightmapST(Object& terrain, int32_t which) override;

    void CullAllTerrains(Camera& camera, const SceneCullingParameters& parameters) override;
    int32_t CollectTreeRenderNodes(Camera& camera, const SceneNode*& nodes, const AABB*& bounds) override;
    void CollectTreeLODGroups(Camera& camera, LODManager** managers, int32_t count) override;
    // A tree node visible more than once in one cull runs its step once.
    void OnTreesCulled(const int32_t* visible, int32_t count) override;

private:
    std::vector<Terrain*> m_ActiveTerrains;
    int32_t m_MainTexPropertyID;
    // The last collection's tree nodes, their bounds, and whether each ran its step this cull.
    dynamic_array<SceneNode> m_TreeNodes{kMemTerrain};
    dynamic_array<AABB> m_TreeBounds{kMemTerrain};
    dynamic_array<uint8_t> m_HandledTreeNodes = dynamic_array<uint8_t>(kMemTerrain);
};

// The manager between the module's start-up and shutdown; null outside.
TerrainManager* GetTerrainManager();
// The module's start-up: the manager made and installed as the terrain interface, and the table
// of patch index patterns; shutdown removes and frees both.
void InitializeTerrainModule();
void CleanupTerrainModule();

// The terrain module's class list: the terrain component, the terrain data and the tree component.
void RegisterTerrainClasses(ClassRegistry& registry);
