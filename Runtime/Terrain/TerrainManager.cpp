/*
 * Keeps the list of active terrains and draws them for a camera, along with upkeep of their
 * lightmap indices, height sampling and the set-up of the terrain module. CullAllTerrains creates
 * each terrain's renderers for the camera, picks detail levels, joins neighbours and then submits
 * the drawing. The tree methods that follow use only renderers that already exist, so they find
 * nothing for a camera that has none yet. CollectTreeRenderNodes fills a list shared with
 * OnTreesCulled, which takes indices into it.
 */
#include "Runtime/Terrain/TerrainManager.h"

#include <algorithm>
#include <limits>
#include <span>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LODGroup/LODManager.h"
#include "Runtime/Camera/SceneCullingParameters.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Serialize/Persistent/AwakeFromLoadQueue.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainMaterials.h"
#include "Runtime/Terrain/TerrainPatchIndexPatterns.h"
#include "Runtime/Terrain/TerrainPhysicsModule.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/TreeInstanceRenderers.h"
#include "Runtime/Terrain/TreeRenderer.h"

namespace
{
// Null before InitializeTerrainModule and again after CleanupTerrainModule, so GetTerrainManager
// can return null.
TerrainManager* s_Manager = nullptr;

// Only the indices that name a lightmap move; 0xFFFE and 0xFFFF stay.
uint16_t OffsetTerrainLightmapIndex(uint16_t index, int32_t offset)
{
    // Index 3 with offset 10 becomes 13. The sum is cut to 16 bits, so the offset has to keep real
    // indices below 0xFFFE, or they would turn into one of the reserved values or wrap round.
    return index < 0xFFFE ? uint16_t(index + offset) : index;
}

// Compares the exact class, so an object of any other class gives null, and the cast is made only
// after a match.
Terrain* AsTerrain(Object& object)
{
    return object.GetClassID() == Terrain::kClassID ? static_cast<Terrain*>(&object) : nullptr;
}
} // namespace

TerrainManager::TerrainManager() : m_MainTexPropertyID(PropertyNameToId("_MainTex")) {}

TerrainManager::~TerrainManager() = default;

void TerrainManager::AddTerrain(Terrain& terrain)
{
    // Adding a terrain twice leaves one entry, so it is not drawn twice. The list holds plain
    // pointers and owns nothing; a terrain has to be removed before it is destroyed.
    if (std::find(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), &terrain) == m_ActiveTerrains.end())
        m_ActiveTerrains.push_back(&terrain);
}

void TerrainManager::RemoveTerrain(Terrain& terrain)
{
    const auto listed = std::find(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), &terrain);
    // Removing a terrain that is not listed does nothing.
    if (listed != m_ActiveTerrains.end())
        m_ActiveTerrains.erase(listed);
}

void TerrainManager::ClearLightmapIndices()
{
    dynamic_array<Object*> terrains(kMemTempAlloc);
    // Searches by class instead of walking m_ActiveTerrains, so terrains that are not registered
    // are reached too.
    FindObjectsOfClass(Terrain::kClassID, terrains, false);
    for (Object* object : terrains)
    {
        // Persistent objects keep the values they have; only the others are reset.
        if (object->IsPersistent())
            continue;
        Terrain& terrain = *static_cast<Terrain*>(object);
        for (int32_t which = 0; which < 2; ++which)
        {
            // Cut to 16 bits, -1 is 0xFFFF, one of the two values that OffsetTerrainLightmapIndex
            // leaves alone.
            terrain.SetLightmapIndex(-1, which);
            // Scale 1, 1 and offset 0, 0 leave the coordinates as they are. GetTerrainLightmapST
            // answers the same for an object that is not a terrain.
            terrain.SetLightmapST(Vector4f(1.0f, 1.0f, 0.0f, 0.0f), which);
        }
    }
}

void TerrainManager::ReleaseTerrainGraphics()
{
    // Covers the height-field renderer of every camera record. The records stay in place, and
    // their tree and detail renderers are not touched.
    for (Terrain* terrain : m_ActiveTerrains)
        for (const TerrainCameraRenderers& record : terrain->GetRendererRecords())
            record.terrain->ReleaseGraphics();
}

Kolvi::GameObject& TerrainManager::CreateTerrainGameObject(TerrainData* terrainData)
{
    Kolvi::GameObject& gameObject = CreateGameObject("Terrain", {"Transform", "Terrain"});
    if (Terrain* terrain = gameObject.QueryComponent<Terrain>())
        terrain->SetTerrainData(terrainData);
    // The physics module is optional. Without it the object is still created, but has no collider.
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
        // Only a terrain whose data does not list its game object as a user is registered again;
        // one without data is passed over.
        if (terrainData && !terrainData->HasUser(terrain->GetGameObjectPtr()))
            terrain->RegisterAgain();
    }
}

// Moves only the terrains brought in by this load; those already present keep their indices. The
// offset is added to the current value, so running this twice for one load would shift them twice.
void TerrainManager::OffsetLoadedTerrainLightmapIndices(const AwakeFromLoadQueue& loaded, int32_t lightmapOffset,
                                                        int32_t realtimeOffset)
{
    for (int32_t bucket = 0; bucket < AwakeFromLoadQueue::kBucketCount; ++bucket)
        for (const AwakeFromLoadQueue::Item& item : loaded.GetBucket(bucket))
        {
            // The class in the queue item is tested first, which spares a lookup for everything
            // else. The lookup can still give null, and AsTerrain then checks the class of the
            // live object itself.
            Object* object = item.classID == Terrain::kClassID ? LookUpLiveObject(item.instanceID) : nullptr;
            // Both indices are set in one value: the lightmap in the low 16 bits, the realtime one
            // in the high 16. Indices 2 and 1 with offsets 4 and 3 become 6 and 4, packed as
            // 0x00040006. The widening to uint32_t comes before the shift, since a 16-bit value
            // would be promoted to signed int and 0xFFFF shifted by 16 does not fit there.
            if (Terrain* terrain = object ? AsTerrain(*object) : nullptr)
                terrain->SetLightmapIndices(
                    uint32_t(OffsetTerrainLightmapIndex(terrain->GetLightmapIndex(0), lightmapOffset)) |
                    uint32_t(OffsetTerrainLightmapIndex(terrain->GetLightmapIndex(1), realtimeOffset)) << 16);
        }
}

void TerrainManager::ShiftTerrainLightmapIndices(const LightmapIndexShift& lightmapShift,
                                                 const LightmapIndexShift& realtimeShift)
{
    // Same packing as for loaded terrains, but over every active terrain. There is no test for the
    // reserved indices here, so their treatment rests with LightmapIndexShift::Apply.
    for (Terrain* terrain : m_ActiveTerrains)
        terrain->SetLightmapIndices(uint32_t(lightmapShift.Apply(terrain->GetLightmapIndex(0))) |
                                    uint32_t(realtimeShift.Apply(terrain->GetLightmapIndex(1))) << 16);
}

// Leaves height unwritten when it returns false, so the caller must test the result. Only the
// corner and the size place the terrain; no rotation is taken into account.
bool TerrainManager::SampleTerrainHeight(const Object* terrainData, const Vector3f& terrainCorner,
                                         const Vector3f& worldPosition, float& height) const
{
    if (!terrainData || terrainData->GetClassID() != TerrainData::kClassID)
        return false;
    const Heightmap& heightmap = static_cast<const TerrainData*>(terrainData)->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
    // The position as a fraction of the terrain's extent. With the corner at x 100 and a size of
    // 500, x 350 gives 0.5 and x 650 gives 1.1, which is off the terrain. Both edges, 0 and 1,
    // still count as on it.
    const float u = (worldPosition.x - terrainCorner.x) / size.x;
    const float v = (worldPosition.z - terrainCorner.z) / size.z;
    // Written so that a NaN (a flat terrain's 0 / 0, a position not a number) answers false.
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f))
        return false;
    // The interpolated value is measured from the terrain's base, so the corner's y turns it into
    // a world height.
    height = terrainCorner.y + heightmap.GetInterpolatedHeight(u, v);
    return true;
}

Material* TerrainManager::GetBaseMapMaterial(Object& terrain)
{
    Terrain* typed = AsTerrain(terrain);
    return typed ? typed->GetBaseMapMaterial() : nullptr;
}

// An object that is not a terrain gives the zero box, which the caller can't tell apart from a
// real empty one.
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

namespace
{
// The render flags and the terrain's own switch must both allow it. The tree and detail tests
// below work the same way, share one switch between them, and also treat a distance of 0.001 or
// less as off.
bool DrawsHeightmap(const Terrain& terrain)
{
    return (terrain.GetRenderFlags() & Terrain::kDrawHeightmap) != 0 && terrain.GetDrawHeightmap();
}

bool DrawsTrees(const Terrain& terrain)
{
    return (terrain.GetRenderFlags() & Terrain::kDrawTrees) != 0 && terrain.GetDrawTreesAndFoliage() &&
           terrain.GetTreeDistance() > 0.001f;
}

bool DrawsDetails(const Terrain& terrain)
{
    return (terrain.GetRenderFlags() & Terrain::kDrawDetails) != 0 && terrain.GetDrawTreesAndFoliage() &&
           terrain.GetDetailObjectDistance() > 0.001f;
}

int32_t LayerOf(const Terrain& terrain)
{
    return terrain.GetGameObject().GetLayer();
}

// A neighbour's height-field renderer for the camera, when it draws one and already has it.
TerrainRenderer* NeighbourRenderer(const Terrain& terrain, Terrain::Neighbour side, Camera& camera)
{
    Terrain* neighbour = terrain.GetNeighbour(side);
    if (!neighbour || !DrawsHeightmap(*neighbour))
        return nullptr;
    // Passing false asks for an existing record only, so being next to a drawn terrain does not
    // create renderers for the neighbour.
    TerrainCameraRenderers* record = neighbour->GetCameraRenderers(camera, false);
    return record ? record->terrain.get() : nullptr;
}
} // namespace

// Works in separate passes because each needs the one before to be finished for all terrains. With
// A and B side by side, linking A inside the first loop could miss B, whose renderers may not
// exist yet and whose detail level is not chosen. Levels are then evened out once all links are
// set, and drawing comes last.
void TerrainManager::CullAllTerrains(Camera& camera, const SceneCullingParameters& parameters)
{
    dynamic_array<Terrain*> drawn(kMemTempAlloc);
    for (Terrain* terrain : m_ActiveTerrains)
    {
        // The mask has one bit per layer: a terrain on layer 8 is drawn only if bit 0x100 is set.
        if ((parameters.cullingMask & (1u << LayerOf(*terrain))) == 0)
            continue;
        const Vector3f position = terrain->GetPosition();
        if (position != terrain->GetLastPosition())
        {
            // Storing the position first means one flush per move, not one per cull. Flushing,
            // collecting and applying changes all come before the record is fetched, so the
            // pointer below is not taken from renderers about to be dropped.
            terrain->SetLastPosition(position);
            terrain->FlushRenderers();
        }
        terrain->CollectUnusedRenderers();
        terrain->ApplyPendingChanges();
        TerrainCameraRenderers* record = terrain->GetCameraRenderers(camera, true);
        if (!record)
            continue;
        // Only terrains that have a record for this camera get in here. The later loops rely on
        // that and use the record without a null test.
        drawn.push_back(terrain);
        terrain->GetTerrainData()->GetSplatDatabase().UpdateBaseMapIfDirty();
        if (DrawsHeightmap(*terrain))
        {
            // A terrain drawing its height field alone is drawn with its splats everywhere.
            const float splatDistance = terrain->GetRenderFlags() == Terrain::kDrawHeightmap
                                            ? std::numeric_limits<float>::max()
                                            : terrain->GetSplatMapDistance();
            record->terrain->SelectLOD(camera, terrain->GetHeightmapMaximumLOD(), terrain->GetHeightmapPixelError(),
                                       splatDistance);
        }
    }
    for (Terrain* terrain : drawn)
        if (DrawsHeightmap(*terrain))
            terrain->GetCameraRenderers(camera, false)
                ->terrain->SetNeighbors(NeighbourRenderer(*terrain, Terrain::kLeft, camera),
                                        NeighbourRenderer(*terrain, Terrain::kTop, camera),
                                        NeighbourRenderer(*terrain, Terrain::kRight, camera),
                                        NeighbourRenderer(*terrain, Terrain::kBottom, camera));
    for (Terrain* terrain : drawn)
        if (DrawsHeightmap(*terrain))
            terrain->GetCameraRenderers(camera, false)->terrain->EnforceNeighborLevels();

    const LightManager* lightManager = GetLightManagerPtr();
    dynamic_array<Material*> splatMaterials(kMemTempAlloc);
    for (Terrain* terrain : drawn)
    {
        TerrainCameraRenderers& record = *terrain->GetCameraRenderers(camera, false);
        const int32_t layer = LayerOf(*terrain);
        if (DrawsHeightmap(*terrain))
        {
            // The array is reused from terrain to terrain, so it has to be emptied. A terrain
            // without materials is still rendered, with an empty list and a null base map.
            splatMaterials.clear();
            Material* baseMap = nullptr;
            if (const TerrainMaterials* materials = terrain->GetMaterials())
            {
                std::vector<Material*> list;
                materials->GetSplatMaterials(list);
                splatMaterials.assign(list.begin(), list.end());
                baseMap = materials->GetBaseMapMaterial();
            }
            const int32_t usage = terrain->GetReflectionProbeUsage();
            // The anchor is looked up only when probes are in use; otherwise, or when there is no
            // transform, ID 0 is passed.
            const Transform* anchor = usage > 0 ? terrain->GetGameObject().QueryTransform() : nullptr;
            record.terrain->Render(&camera, layer, terrain->GetCastShadows(), uint32_t(usage),
                                   anchor ? anchor->GetInstanceID() : 0, splatMaterials, baseMap);
        }
        // Details and trees do not depend on the height field, so a terrain that hides its ground
        // can still draw them.
        if (DrawsDetails(*terrain))
            record.details->Render(camera, layer, terrain->GetDetailWindow(), terrain->GetDetailObjectDistance(),
                                   terrain->GetDetailObjectDensity());
        if (DrawsTrees(*terrain))
        {
            // No baked probe range is recorded per terrain here: trees take none.
            record.trees->SetLightProbeRange(-1, 0);
            // The span passed to Draw points into this array, so it has to be a local that lives
            // through the call. Without a light manager it is empty.
            const dynamic_array<Light*> lights =
                lightManager ? lightManager->GetLightsOfType(kLightDirectional, layer) : dynamic_array<Light*>();
            record.trees->Draw(camera, std::span<Light* const>(lights.data(), lights.size()),
                               terrain->GetTreeMaximumFullLODCount(), layer, terrain->GetTreeDistance(),
                               terrain->GetTreeBillboardDistance(), terrain->GetTreeCrossFadeLength());
        }
    }
}

// Hands out pointers into the manager's own arrays, which hold until the next call refills them. A
// node's position in the list is the index that OnTreesCulled expects back.
int32_t TerrainManager::CollectTreeRenderNodes(Camera& camera, const SceneNode*& nodes, const AABB*& bounds)
{
    m_TreeNodes.clear();
    m_TreeBounds.clear();
    for (Terrain* terrain : m_ActiveTerrains)
        if (DrawsTrees(*terrain))
            if (TerrainCameraRenderers* record = terrain->GetCameraRenderers(camera, false))
                record->trees->AppendRenderNodes(m_TreeNodes, m_TreeBounds);
    // Emptied before resizing so that every mark starts at 0. Resizing alone would keep the old
    // marks, and trees handled last time would be skipped.
    m_HandledTreeNodes.clear();
    m_HandledTreeNodes.resize(m_TreeNodes.size(), uint8_t(0));
    nodes = m_TreeNodes.data();
    bounds = m_TreeBounds.data();
    return int32_t(m_TreeNodes.size());
}

void TerrainManager::CollectTreeLODGroups(Camera& camera, LODManager** managers, int32_t count)
{
    for (Terrain* terrain : m_ActiveTerrains)
        if (DrawsTrees(*terrain))
            if (TerrainCameraRenderers* record = terrain->GetCameraRenderers(camera, false))
            {
                LODManager& manager = record->trees->GetLODManager();
                const int32_t index = manager.GetManagerIndex();
                // Each manager goes into the slot of its own index, and slots that no tree
                // renderer claims are left as the caller set them. With a count of 4, indices 0 to
                // 3 are stored, while -1 or 4 is skipped.
                if (index >= 0 && index < count)
                    managers[index] = &manager;
            }
}

// Updates the wind of each visible tree at most once per collected list, even if several culls
// report it. With 5 nodes and visible entries 3, 3 and 7, node 3 is updated once; the repeat and
// the 7 are passed over.
void TerrainManager::OnTreesCulled(const int32_t* visible, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t entry = visible[i];
        // Indices come from the cull of the collected list; one outside it is ignored.
        if (entry < 0 || size_t(entry) >= m_HandledTreeNodes.size() || m_HandledTreeNodes[size_t(entry)] != 0)
            continue;
        m_HandledTreeNodes[size_t(entry)] = 1;
        // The cast relies on the list being filled only by the tree renderers' AppendRenderNodes.
        auto* tree = static_cast<TreeIntermediateRenderer*>(m_TreeNodes[size_t(entry)].renderer);
        if (!tree)
            continue;
        // The kind decides which class the cast may use; trees of other kinds get no wind update
        // here.
        if (tree->GetKind() == kTreeInstanceLevelOfDetail)
            static_cast<LODTreeInstanceRenderer*>(tree)->UpdateWind();
        else if (tree->GetKind() == kTreeInstanceBillboard)
            static_cast<BillboardTreeInstanceRenderer*>(tree)->UpdateWind();
    }
}

TerrainManager* GetTerrainManager()
{
    return s_Manager;
}

void InitializeTerrainModule()
{
    // A second call does nothing, so the manager and the index patterns are set up once.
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
    // The interface pointer is cleared before the manager is deleted, so nothing can reach a dead
    // object through it. Resetting s_Manager at the end lets the module be initialised again.
    SetITerrainManager(nullptr);
    CleanupPatchIndexPatterns();
    KV_DELETE(s_Manager, kMemTerrain);
    s_Manager = nullptr;
}

void RegisterTerrainClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<Terrain>(registry);
    TerrainData::RegisterClass(registry);
    // Tree also passes its own class initialiser, while TerrainData registers through its own
    // RegisterClass.
    RegisterClassCallbacksOf<Tree>(registry, &Tree::InitializeClass);
}
