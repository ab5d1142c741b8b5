#include "Runtime/Terrain/TerrainManager.h"

#include <algorithm>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Serialize/Persistent/AwakeFromLoadQueue.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainPatchIndexPatterns.h"
#include "Runtime/Terrain/TerrainPhysicsModule.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/Tree.h"

namespace
{
TerrainManager* s_Manager = nullptr;

// Only the indices that name a lightmap move; 0xFFFE and 0xFFFF stay.
uint16_t OffsetTerrainLightmapIndex(uint16_t index, int32_t offset)
{
    return index < 0xFFFE ? uint16_t(index + offset) : index;
}

Terrain* AsTerrain(Object& object)
{
    return object.GetClassID() == Terrain::kClassID ? static_cast<Terrain*>(&object) : nullptr;
}
} // namespace

TerrainManager::TerrainManager() : m_MainTexPropertyID(PropertyNameToId("_MainTex")) {}

TerrainManager::~TerrainManager() = default;

void TerrainManager::AddTerrain(Terrain& terrain)
{
    if (std::find(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), &terrain) == m_ActiveTerrains.end())
        m_ActiveTerrains.push_back(&terrain);
}

void TerrainManager::RemoveTerrain(Terrain& terrain)
{
    const auto listed = std::find(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), &terrain);
    if (listed != m_ActiveTerrains.end())
        m_ActiveTerrains.erase(listed);
}

void TerrainManager::ClearLightmapIndices()
{
    dynamic_array<Object*> terrains(kMemTempAlloc);
    FindObjectsOfClass(Terrain::kClassID, terrains, false);
    for (Object* object : terrains)
    {
        if (object->IsPersistent())
            continue;
        Terrain& terrain = *static_cast<Terrain*>(object);
        for (int32_t which = 0; which < 2; ++which)
        {
            terrain.SetLightmapIndex(-1, which);
            terrain.SetLightmapST(Vector4f(1.0f, 1.0f, 0.0f, 0.0f), which);
        }
    }
}

void TerrainManager::ReleaseTerrainGraphics()
{
    for (Terrain* terrain : m_ActiveTerrains)
        for (const TerrainCameraRenderers& record : terrain->GetRendererRecords())
            record.terrain->ReleaseGraphics();
}

Kolvi::GameObject& TerrainManager::CreateTerrainGameObject(TerrainData* terrainData)
{
    Kolvi::GameObject& gameObject = CreateGameObject("Terrain", {"Transform", "Terrain"});
    if (Terrain* terrain = gameObject.QueryComponent<Terrain>())
        terrain->SetTerrainData(terrainData);
    if (ITerrainPhysics* physics = GetITerrainPhysics())
        physics->CreateTerrainCollider(gameObject, terrainData);
    return gameObject;
}

void TerrainManager::ReregisterTerrains()
{
    // Registering again edits the list, so walk a copy.
    const std::vector<Terrain*> terrains = m_ActiveTerrains;
    for (Terrain* terrain : terrains)
    {
        const TerrainData* terrainData = terrain->GetTerrainData();
        if (terrainData && !terrainData->HasUser(terrain->GetGameObjectPtr()))
            terrain->RegisterAgain();
    }
}

void TerrainManager::OffsetLoadedTerrainLightmapIndices(const AwakeFromLoadQueue& loaded, int32_t lightmapOffset,
                                                        int32_t realtimeOffset)
{
    for (int32_t bucket = 0; bucket < AwakeFromLoadQueue::kBucketCount; ++bucket)
        for (const AwakeFromLoadQueue::Item& item : loaded.GetBucket(bucket))
        {
            Object* object = item.classID == Terrain::kClassID ? LookUpLiveObject(item.instanceID) : nullptr;
            if (Terrain* terrain = object ? AsTerrain(*object) : nullptr)
                terrain->SetLightmapIndices(
                    uint32_t(OffsetTerrainLightmapIndex(terrain->GetLightmapIndex(0), lightmapOffset)) |
                    uint32_t(OffsetTerrainLightmapIndex(terrain->GetLightmapIndex(1), realtimeOffset)) << 16);
        }
}

void TerrainManager::ShiftTerrainLightmapIndices(const LightmapIndexShift& lightmapShift,
                                                 const LightmapIndexShift& realtimeShift)
{
    for (Terrain* terrain : m_ActiveTerrains)
        terrain->SetLightmapIndices(uint32_t(lightmapShift.Apply(terrain->GetLightmapIndex(0))) |
                                    uint32_t(realtimeShift.Apply(terrain->GetLightmapIndex(1))) << 16);
}

bool TerrainManager::SampleTerrainHeight(const Object* terrainData, const Vector3f& terrainCorner,
                                         const Vector3f& worldPosition, float& height) const
{
    if (!terrainData || terrainData->GetClassID() != TerrainData::kClassID)
        return false;
    const Heightmap& heightmap = static_cast<const TerrainData*>(terrainData)->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
    const float u = (worldPosition.x - terrainCorner.x) / size.x;
    const float v = (worldPosition.z - terrainCorner.z) / size.z;
    // Written so that a NaN (a flat terrain's 0 / 0, a position not a number) answers false.
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f))
        return false;
    height = terrainCorner.y + heightmap.GetInterpolatedHeight(u, v);
    return true;
}

Material* TerrainManager::GetBaseMapMaterial(Object& terrain)
{
    Terrain* typed = AsTerrain(terrain);
    return typed ? typed->GetBaseMapMaterial() : nullptr;
}

AABB TerrainManager::GetTerrainBoundsForGI(Object& terrain)
{
    Terrain* typed = AsTerrain(terrain);
    return typed ? typed->GetWorldBounds() : AABB::zero;
}

Mesh* TerrainManager::GetQuadMesh(Object& terrain)
{
    Terrain* typed = AsTerrain(terrain);
    return typed ? typed->GetQuadMesh() : nullptr;
}

Vector4f TerrainManager::GetTerrainLightmapST(Object& terrain, int32_t which)
{
    Terrain* typed = AsTerrain(terrain);
    return typed ? typed->GetLightmapST(which) : Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
}

TerrainManager* GetTerrainManager()
{
    return s_Manager;
}

void InitializeTerrainModule()
{
    if (s_Manager)
        return;
    s_Manager = KV_NEW(TerrainManager, kMemTerrain);
    SetITerrainManager(s_Manager);
    InitializePatchIndexPatterns();
}

void CleanupTerrainModule()
{
    if (!s_Manager)
        return;
    SetITerrainManager(nullptr);
    CleanupPatchIndexPatterns();
    KV_DELETE(s_Manager, kMemTerrain);
    s_Manager = nullptr;
}

void RegisterTerrainClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<Terrain>(registry);
    TerrainData::RegisterClass(registry);
    RegisterClassCallbacksOf<Tree>(registry, &Tree::InitializeClass);
}
