/*
 * Draws a terrain's trees by two routes: single mesh trees go through a spatial tree and become
 * near meshes or billboards by distance, while level of detail trees become scene nodes registered
 * with a LOD manager held here. The constructor builds the spatial tree and the per-instance
 * renderers in pooled storage; RebuildTreeData replaces the spatial tree at once but leaves the
 * renderers to the next Draw. Draw refreshes assets, walks the spatial tree from the camera,
 * submits billboards and updates near trees. AppendRenderNodes then hands out the near list Draw
 * left behind, plus the LOD nodes. Nodes, bounds and skip flags sit in parallel arrays, and
 * m_InstanceEntries maps an instance index to its place in them.
 */
#include "Runtime/Terrain/TreeRenderer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/LODGroup/LODGroup.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/PerlinNoise.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Meshes/Geometry/Intersection.h"
#include "Runtime/Meshes/Geometry/MinMaxAABB.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Renderers/BillboardAsset.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/OwnedObject.h"
#include "Runtime/Terrain/TreeImposterAtlas.h"
#include "Runtime/Wind/WindZone.h"

namespace
{
constexpr int32_t kLinearColorSpace = 1;

// Decides whether the renderer does anything: with no prototype of these two kinds the constructor
// leaves m_Database unset and Draw returns at once.
bool HasUsablePrototype(const TreeDatabase& database)
{
    for (const TreeDatabase::Prototype& record : database.GetPrototypes())
        if (record.kind == kTreeSingleMesh || record.kind == kTreeLevelOfDetail)
            return true;
    return false;
}

// The index is not range checked here, so an instance must refer to an existing prototype.
const TreeDatabase::Prototype& PrototypeOf(const TreeDatabase& database, const TreeInstance& instance)
{
    return database.GetPrototypes()[size_t(instance.index)];
}

Vector3f MinOf(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

Vector3f MaxOf(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

// Lets colour loops address channels by number; index must be 0 to 3, in the order r, g, b, a.
uint8_t Channel(const ColorRGBA32& color, int32_t index)
{
    const uint8_t channels[4] = {color.r, color.g, color.b, color.a};
    return channels[index];
}

// Width drives both x and z, so an instance cannot be stretched along one horizontal axis alone.
Vector3f InstanceScale(const TreeInstance& instance)
{
    return Vector3f(instance.widthScale, instance.heightScale, instance.widthScale);
}

// The instance's world box: the prototype's bounds scaled by the instance, at its position.
void InstanceBox(const TreeDatabase::Prototype& record, const TreeInstance& instance, const Vector3f& world,
                 Vector3f& boxMin, Vector3f& boxMax)
{
    const Vector3f scale = InstanceScale(instance);
    const Vector3f centre = world + Scale(record.bounds.m_Center, scale);
    const Vector3f extents = Scale(record.bounds.m_Extent, scale);
    boxMin = centre - extents;
    boxMax = centre + extents;
}

// Height is ignored and the result stays squared, so it is compared with squared limits such as
// m_NearSquared and m_FarSquared.
float SquaredXZDistance(const Vector3f& a, const Vector3f& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// Zero when the point lies within the box's x and z ranges.
float SquaredXZDistanceToBox(const Vector3f& point, const Vector3f& boxMin, const Vector3f& boxMax)
{
    // Each axis gives the gap to the nearer face. For a box from 0 to 10 on x and z, a point at x
    // 13, z 14 gives gaps 3 and 4, so 25.
    const float dx = point.x < boxMin.x ? boxMin.x - point.x : (point.x > boxMax.x ? point.x - boxMax.x : 0.0f);
    const float dz = point.z < boxMin.z ? boxMin.z - point.z : (point.z > boxMax.z ? point.z - boxMax.z : 0.0f);
    return dx * dx + dz * dz;
}

// Turns the corners into centre and half size for the plane test: a side from 2 to 6 becomes
// centre 4, extent 2.
bool BoxInFrustum(const Vector3f& boxMin, const Vector3f& boxMax, const Plane (&planes)[6])
{
    return IntersectAABBFrustum(AABB{(boxMin + boxMax) * 0.5f, (boxMax - boxMin) * 0.5f}, planes);
}

// Indexed by GetTreeViewSector: rows run from high z to low z, columns from low x to high x. Each
// entry points from the box towards the camera, and entry 4, the camera over the box, is zero. The
// order must stay in step with that function.
const Vector3f kSectorDirections[9] = {{-1, 0, 1}, {0, 0, 1}, {1, 0, 1}, {-1, 0, 0}, {0, 0, 0},
                                       {1, 0, 0},  {-1, 0, -1}, {0, 0, -1}, {1, 0, -1}};

// May return null, either without a script mapper or when the fallback shader is missing too; the
// constructor then goes on without a billboard material.
Shader* FindBillboardShader()
{
    const ScriptMapper* mapper = GetScriptMapper();
    if (!mapper)
        return nullptr;
    if (Shader* shader = mapper->FindShader("Hidden/TerrainEngine/BillboardTree"))
        return shader;
    KV_LOG_ERROR("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in "
                 "Graphics settings.");
    return mapper->FindShader("Diffuse");
}

// Accepts a null material and one whose shader has no _MainTex, which the fallback shader may lead
// to. It must be called again whenever the atlas texture or the atlas itself is replaced.
void SetAtlasTexture(Material* material, const TreeImposterAtlas& atlas)
{
    const int32_t mainTexture = PropertyNameToId("_MainTex");
    if (material && material->HasProperty(mainTexture))
        material->SetTexture(mainTexture, reinterpret_cast<Object*>(atlas.GetTexture()));
}
} // namespace

// Resolves names to ids once, so the per-frame code sets properties without looking up strings.
TreeRenderer::TreeShaderNames TreeRenderer::GetShaderNames()
{
    TreeShaderNames names{};
    char name[40];
    for (int32_t i = 0; i < 4; ++i)
    {
        // The number is the light slot, so slot 2 gives _TerrainTreeLightDirections2. That is 28
        // characters, which fits the buffer with its terminator.
        std::snprintf(name, sizeof(name), "_TerrainTreeLightDirections%d", i);
        names.lightDirections[i] = PropertyNameToId(name);
        std::snprintf(name, sizeof(name), "_TerrainTreeLightColors%d", i);
        names.lightColors[i] = PropertyNameToId(name);
    }
    names.cameraRight = PropertyNameToId("_TreeBillboardCameraRight");
    names.cameraUp = PropertyNameToId("_TreeBillboardCameraUp");
    names.cameraFront = PropertyNameToId("_TreeBillboardCameraFront");
    names.cameraPosition = PropertyNameToId("_TreeBillboardCameraPos");
    names.distances = PropertyNameToId("_TreeBillboardDistances");
    names.bendTree = PropertyNameToId("_TerrainEngineBendTree");
    names.instanceColor = PropertyNameToId("_TreeInstanceColor");
    names.instanceScale = PropertyNameToId("_TreeInstanceScale");
    names.squashPlaneNormal = PropertyNameToId("_SquashPlaneNormal");
    names.squashAmount = PropertyNameToId("_SquashAmount");
    names.wind = PropertyNameToId("_Wind");
    return names;
}

// Numbers the nine regions around a box seen from above as column (0, 1, 2) plus row (0, 3, 6).
// With a box from 0 to 10 on both axes, a camera at x -5, z 5 gives 0 + 3 = 3, and one at x 5, z 5
// gives 4. The result indexes kSectorDirections and tells when a leaf must be sorted again.
int32_t GetTreeViewSector(const Vector3f& camera, const Vector3f& boxMin, const Vector3f& boxMax)
{
    const int32_t x = camera.x <= boxMin.x ? 0 : (camera.x <= boxMax.x ? 1 : 2);
    const int32_t z = camera.z > boxMax.z ? 0 : (camera.z > boxMin.z ? 3 : 6);
    return x + z;
}

// The mesh is a separate object known by reference, so releasing the node's memory alone would
// leave it alive.
TreeInstanceNode::~TreeInstanceNode()
{
    DestroyBillboardMesh();
}

void TreeInstanceNode::DestroyBillboardMesh()
{
    DestroyIfAlive(billboardMesh);
}

TreeRenderer::Storage::Storage()
    : m_Blocks(false, "TreeRenderer", int32_t(kStorageBlockSize), int32_t(kStorageBlockSize) * 8, kMemTerrain)
{
}

// Bump allocator: places objects one after another in the current block and takes a new block when
// the next does not fit, leaving the old block's tail unused. Returns null when no block can be
// had, which callers check. Objects are not tracked, so whoever created them must run their
// destructors before Empty.
template <class T, class... Arguments>
T* TreeRenderer::Storage::New(Arguments&&... arguments)
{
    // A larger type would not fit even an empty block, so it is refused at compile time.
    static_assert(sizeof(T) <= kStorageBlockSize);
    // Rounds the used size up to the type's alignment, a power of two: 20 bytes used with
    // alignment 16 gives offset 32.
    size_t offset = (m_Used + alignof(T) - 1) & ~(alignof(T) - 1);
    if (!m_Block || offset + sizeof(T) > kStorageBlockSize)
    {
        m_Block = static_cast<uint8_t*>(m_Blocks.Allocate());
        if (!m_Block)
            return nullptr;
        offset = 0;
    }
    m_Used = offset + sizeof(T);
    return new (m_Block + offset) T(std::forward<Arguments>(arguments)...);
}

// Frees the blocks without running destructors; ReleaseInstanceRenderers runs them first.
void TreeRenderer::Storage::Empty()
{
    m_Blocks.DeallocateAll();
    m_Block = nullptr;
    // Marks the absent block as full, so the next New asks for a fresh one.
    m_Used = kStorageBlockSize;
}

// The database is kept by address and must outlive this object. The terrain size has to be read
// before the spatial tree and the renderers are built, since instance positions are scaled by it.
TreeRenderer::TreeRenderer(TreeDatabase& database, const Vector3f& terrainPosition)
{
    // Matches the six properties UpdateNearMeshTree sets.
    m_NearTreeProperties.ReserveProperties(6);
    m_Names = GetShaderNames();
    m_ColorSpace = GetActiveColorSpace();
    if (!HasUsablePrototype(database))
        return;
    m_Database = &database;
    if (const TerrainData* owner = database.GetOwner())
        m_TerrainSize = owner->GetHeightmap().GetSize();
    m_TerrainPosition = terrainPosition;
    m_Atlas = std::make_unique<TreeImposterAtlas>(database);
    if (Shader* shader = FindBillboardShader())
        m_BillboardMaterial = Material::CreateMaterial(shader, kTerrainHideFlags);
    SetAtlasTexture(m_BillboardMaterial, *m_Atlas);
    m_InstanceTree = BuildInstanceTree(database, m_TerrainPosition, m_TerrainSize, kLeafInstanceLimit);
    BuildInstanceRenderers();
}

// Also runs for a renderer whose constructor stopped early, where the lists are empty and there is
// no instance tree.
TreeRenderer::~TreeRenderer()
{
    // Goes first because the renderers live in m_Storage and need their destructors run while that
    // memory still exists.
    ReleaseInstanceRenderers();
    if (m_InstanceTree)
        DestroyLeafMeshes(*m_InstanceTree);
    DestroyIfAlive(m_NearBillboardMesh);
    DestroyIfAlive(m_BillboardMaterial);
}

// Instance positions are fractions of the terrain: 0.5 on x with a size of 200 and a terrain at x
// 1000 gives 1100.
Vector3f TreeRenderer::GetWorldPosition(const TreeInstance& instance) const
{
    return Scale(instance.position, m_TerrainSize) + m_TerrainPosition;
}

// Bounds relative to the tree's own position; callers add the position through a matrix or by
// hand.
AABB TreeRenderer::GetLocalInstanceBounds(const TreeInstance& instance) const
{
    const TreeDatabase::Prototype& record = PrototypeOf(*m_Database, instance);
    const Vector3f scale = InstanceScale(instance);
    return AABB{Scale(record.bounds.m_Center, scale), Scale(record.bounds.m_Extent, scale)};
}

// Splits the single mesh instances in two at the middle of the wider horizontal axis until a node
// holds at most leafLimit. Returns null when there are no such instances, which callers test.
// Nodes store indices into the database's instance list, so the tree is stale once that list
// changes order or size.
std::unique_ptr<TreeInstanceNode> TreeRenderer::BuildInstanceTree(const TreeDatabase& database,
                                                                  const Vector3f& terrainPosition,
                                                                  const Vector3f& terrainSize, int32_t leafLimit)
{
    const dynamic_array<TreeInstance>& instances = database.GetInstances();
    auto root = std::make_unique<TreeInstanceNode>();
    for (size_t i = 0; i < instances.size(); ++i)
        if (PrototypeOf(database, instances[i]).kind == kTreeSingleMesh)
            root->instances.push_back(int32_t(i));
    if (root->instances.empty())
        return nullptr;

    auto world = [&](int32_t index) { return Scale(instances[size_t(index)].position, terrainSize) + terrainPosition; };
    // Depth first, left before right; the stack holds nodes still to split.
    dynamic_array<TreeInstanceNode*> pending(kMemTerrain);
    pending.push_back(root.get());
    while (!pending.empty())
    {
        TreeInstanceNode& node = *pending.back();
        pending.pop_back();
        node.boundsMin = node.boundsMax = terrainPosition;
        for (size_t k = 0; k < node.instances.size(); ++k)
        {
            const TreeInstance& instance = instances[size_t(node.instances[k])];
            Vector3f boxMin, boxMax;
            InstanceBox(PrototypeOf(database, instance), instance, world(node.instances[k]), boxMin, boxMax);
            // The first box replaces the starting value, so the terrain's origin does not stretch
            // the bounds.
            node.boundsMin = k == 0 ? boxMin : MinOf(node.boundsMin, boxMin);
            node.boundsMax = k == 0 ? boxMax : MaxOf(node.boundsMax, boxMax);
        }
        if (int32_t(node.instances.size()) <= leafLimit)
            continue;
        // The split uses the tree positions rather than the boxes, so one wide crown does not
        // shift the plane.
        Vector3f low = world(node.instances[0]);
        Vector3f high = low;
        for (int32_t index : node.instances)
        {
            low = MinOf(low, world(index));
            high = MaxOf(high, world(index));
        }
        const float hx = (high.x - low.x) * 0.5f;
        const float hz = (high.z - low.z) * 0.5f;
        // Trees at practically one spot cannot be parted by a plane, so the node stays a leaf even
        // above the limit.
        if (hx <= 1e-6f && hz <= 1e-6f)
            continue;
        const Vector3f normal = hx > hz ? Vector3f(1, 0, 0) : Vector3f(0, 0, 1);
        // The plane passes through the midpoint. For x from 20 to 60 the distance is -40, so a
        // tree at 50 gives +10 and goes left, while one at 30 gives -10 and goes right; zero goes
        // right too. Visit relies on left being the positive side.
        const float distance = -Dot(normal, (low + high) * 0.5f);
        auto left = std::make_unique<TreeInstanceNode>();
        auto right = std::make_unique<TreeInstanceNode>();
        for (int32_t index : node.instances)
            (distance + Dot(normal, world(index)) > 0.0f ? left : right)->instances.push_back(index);
        // If rounding puts the whole list on one side, splitting would not shrink it, and the loop
        // could go on without end.
        if (left->instances.empty() || right->instances.empty())
            continue;
        // An inner node gives up its list, so an instance belongs to exactly one leaf and is not
        // collected twice.
        node.instances = dynamic_array<int32_t>(kMemTerrain);
        node.splitNormal = normal;
        node.splitDistance = distance;
        node.left = std::move(left);
        node.right = std::move(right);
        pending.push_back(node.right.get());
        pending.push_back(node.left.get());
    }
    return root;
}

// Call after the tree instances change. The near list is empty until the next Draw, so
// AppendRenderNodes yields no single mesh trees in between.
void TreeRenderer::RebuildTreeData()
{
    if (!m_Database)
        return;
    if (m_InstanceTree)
        DestroyLeafMeshes(*m_InstanceTree);
    m_InstanceTree = BuildInstanceTree(*m_Database, m_TerrainPosition, m_TerrainSize, kLeafInstanceLimit);
    // These entries point into the tree just replaced, and the near instances index the old list;
    // neither may survive the swap.
    m_BillboardLeaves.clear();
    m_NearInstances.clear();
    // The renderers still describe the old instances; Draw sees this flag and rebuilds them before
    // using the prototype cache.
    m_RebuildPending = true;
}

// Looks the assets up afresh, so RefreshPrototypeCache can compare them with the cached pointers.
// Outputs with nothing behind them come back null. The cache entry's mesh reference must already
// be filled in, as FillPrototypeCache does.
void TreeRenderer::ResolvePrototypeAssets(size_t index, TreeWindAsset*& wind, BillboardAsset*& billboard,
                                          Mesh*& mesh) const
{
    const TreeDatabase::Prototype& record = m_Database->GetPrototypes()[index];
    const PrototypeCache& cache = m_PrototypeCache[index];
    wind = nullptr;
    billboard = nullptr;
    mesh = cache.mesh.Dereference();
    if (record.kind != kTreeLevelOfDetail)
        return;
    if (const BillboardRenderer* renderer = PPtr<BillboardRenderer>(record.billboardRenderer).Dereference())
        billboard = renderer->GetBillboard().Dereference();
    const LODGroup* group = PPtr<LODGroup>(record.lodGroup).Dereference();
    if (!group)
        return;
    // The first renderer of each level whose object is a tree; the first such tree with an asset.
    for (const LODGroup::LOD& level : group->GetLODs())
        for (const LODGroup::LODRenderer& entry : level.renderers)
        {
            const Renderer* renderer = entry.renderer.Dereference();
            const Tree* tree = renderer ? renderer->GetGameObject().QueryComponent<Tree>() : nullptr;
            if (!tree)
                continue;
            if ((wind = tree->GetTreeWindAsset()) != nullptr)
                return;
            break;
        }
}

// Collects per prototype what its instances share, so BuildLODRenderers need not walk the LOD
// group for each tree.
void TreeRenderer::FillPrototypeCache()
{
    const dynamic_array<TreeDatabase::Prototype>& records = m_Database->GetPrototypes();
    m_PrototypeCache.resize(records.size());
    for (size_t p = 0; p < records.size(); ++p)
    {
        const TreeDatabase::Prototype& record = records[p];
        PrototypeCache& cache = m_PrototypeCache[p];
        cache.levelRenderers.clear();
        cache.mesh = PPtr<Mesh>(record.kind == kTreeSingleMesh ? record.mesh : 0);
        const LODGroup* group =
            record.kind == kTreeLevelOfDetail ? PPtr<LODGroup>(record.lodGroup).Dereference() : nullptr;
        if (group)
        {
            const std::vector<LODGroup::LOD>& levels = group->GetLODs();
            // The level mask has 32 bits, one per level, so levels from 32 on are left out.
            for (size_t n = 0; n < levels.size() && n < 32; ++n)
                for (const LODGroup::LODRenderer& entry : levels[n].renderers)
                {
                    Renderer* renderer = entry.renderer.Dereference();
                    if (!renderer)
                        continue;
                    // A renderer listed in several levels gets one entry with several bits: levels
                    // 0 and 2 give mask 1 + 4 = 5. Without this search it would be instantiated
                    // twice for a tree.
                    auto found = std::find_if(cache.levelRenderers.begin(), cache.levelRenderers.end(),
                                              [&](const LevelRenderer& r) {
                                                  return r.renderer.GetInstanceID() == renderer->GetInstanceID();
                                              });
                    if (found == cache.levelRenderers.end())
                    {
                        LevelRenderer added;
                        added.renderer = PPtr<Renderer>(renderer);
                        added.localMatrix = Matrix4x4f::identity;
                        if (const Transform* transform = renderer->GetGameObject().QueryComponent<Transform>())
                            added.localMatrix.SetTRS(transform->GetLocalPosition(), transform->GetLocalRotation(),
                                                     transform->GetLocalScale());
                        cache.levelRenderers.push_back(added);
                        // Adding may move the array's memory, so the iterator is taken again.
                        found = cache.levelRenderers.end() - 1;
                    }
                    found->levelMask |= 1u << n;
                }
        }
        ResolvePrototypeAssets(p, cache.windAsset, cache.billboardAsset, cache.resolvedMesh);
    }
}

// Makes the renderers for the instances and records where their nodes are. Existing renderers must
// have been released first, because the builders append to the node lists.
void TreeRenderer::BuildInstanceRenderers()
{
    if (!m_Database || !HasUsablePrototype(*m_Database))
        return;
    FillPrototypeCache();
    const dynamic_array<TreeInstance>& instances = m_Database->GetInstances();
    m_LODManager.Clear();
    m_InstanceEntries.resize_uninitialized(instances.size());
    for (size_t j = 0; j < instances.size(); ++j)
    {
        const TreeDatabase::Prototype& record = PrototypeOf(*m_Database, instances[j]);
        // Stays -1 for a tree that gets no renderer, for example when its mesh does not resolve.
        m_InstanceEntries[j] = -1;
        if (record.kind == kTreeLevelOfDetail && PPtr<LODGroup>(record.lodGroup).Dereference())
            BuildLODRenderers(int32_t(j));
        else if (record.kind == kTreeSingleMesh && m_PrototypeCache[size_t(instances[j].index)].resolvedMesh)
            BuildSingleMeshRenderer(int32_t(j));
    }
    // Runs after the loop, once the wind records of this build have been appended.
    m_Owner.windRecords.PrepareSets();
}

// Adds one node per mesh renderer of the prototype, plus one for the billboard, each with the mask
// of levels it belongs to. The caller has checked that the LOD group resolves, so it is
// dereferenced without a test.
void TreeRenderer::BuildLODRenderers(int32_t instanceIndex)
{
    const TreeInstance& instance = m_Database->GetInstances()[size_t(instanceIndex)];
    const TreeDatabase::Prototype& record = PrototypeOf(*m_Database, instance);
    LODGroup& group = *PPtr<LODGroup>(record.lodGroup).Dereference();
    const PrototypeCache& cache = m_PrototypeCache[size_t(instance.index)];
    // The place of this tree's first node in m_LODNodes. Single mesh trees store places in
    // m_SingleMeshNodes in the same array, so the prototype's kind must be known to read an entry.
    m_InstanceEntries[size_t(instanceIndex)] = int32_t(m_LODNodes.size());
    const Vector3f position = GetWorldPosition(instance);
    const AABB localBounds = GetLocalInstanceBounds(instance);
    // A tree with no width or height keeps its nodes, so the arrays stay aligned, but
    // AppendRenderNodes passes over them.
    const uint8_t skip = instance.widthScale == 0.0f || instance.heightScale == 0.0f;
    const bool hasBillboard = record.billboardRenderer != 0 && cache.billboardAsset;
    const int32_t levelCount = int32_t(group.GetLODs().size());

    int32_t windIndex = -1;
    if (cache.windAsset)
    {
        // A billboard in last place does not count as a mesh level: three levels ending in one
        // give true, while a lone billboard level gives false.
        const bool hasMeshLevel = levelCount > (group.LastLODIsBillboard() ? 1 : 0);
        windIndex = m_Owner.windRecords.Append(instance.index, AABB{localBounds.m_Center + position,
                                                                    localBounds.m_Extent},
                                               cache.windAsset, hasMeshLevel, hasBillboard);
    }
    // Takes the largest stretch over the axes. Group size 2, instance width 1.5 and height 1 with
    // prototype scale (1, 2, 1) give max(1.5, 2) = 2, so 4.
    const float size = group.GetSize() * std::max(instance.widthScale * std::max(record.scale.x, record.scale.z),
                                                  instance.heightScale * record.scale.y);
    const int32_t groupIndex = m_LODManager.AddLODGroup(group, position, size);
    const Matrix4x4f matrix = TreeDatabase::GetInstanceMatrix(record, instance, position);

    // The one place that adds LOD nodes; node, bounds and skip flag are pushed together because
    // they are read by the same index.
    auto append = [&](BaseRenderer& renderer, uint32_t mask) {
        SceneNode node;
        node.renderer = &renderer;
        node.layer = renderer.GetLayer();
        node.lodSetIndex = uint16_t(m_LODManager.GetManagerIndex());
        node.lodGroupIndex = uint16_t(groupIndex);
        node.lodMask = mask;
        m_LODNodes.push_back(node);
        AABB bounds;
        renderer.GetWorldAABB(bounds);
        m_LODBounds.push_back(bounds);
        m_LODSkips.push_back(skip);
    };
    for (const LevelRenderer& entry : cache.levelRenderers)
    {
        // Entries that are not mesh renderers are passed over; the billboard is handled separately
        // below.
        auto* prefab = dynamic_cast<MeshRenderer*>(entry.renderer.Dereference());
        if (!prefab)
            continue;
        Matrix4x4f world;
        MultiplyMatrices4x4(matrix, entry.localMatrix, world);
        auto* renderer = m_Storage.New<LODTreeInstanceRenderer>(m_Owner, instanceIndex, *prefab, world, windIndex);
        if (!renderer)
            continue;
        ApplyLightProbeRange(*renderer, instanceIndex);
        append(*renderer, entry.levelMask);
    }
    if (hasBillboard)
    {
        // Resolves here because a cached billboard asset was itself reached through this renderer.
        const BillboardRenderer& prefab = *PPtr<BillboardRenderer>(record.billboardRenderer).Dereference();
        auto* renderer = m_Storage.New<BillboardTreeInstanceRenderer>(
            m_Owner, instanceIndex, windIndex, instance.widthScale * record.scale.x,
            instance.heightScale * record.scale.y, instance.rotation, uint32_t(prefab.m_LightProbeUsage == 1));
        if (!renderer)
            return;
        Matrix4x4f translation = Matrix4x4f::identity;
        translation.SetTranslate(position);
        const Material* material = cache.billboardAsset->GetMaterial().Dereference();
        renderer->Initialize(translation, localBounds, material ? material->GetInstanceID() : 0, 0,
                             prefab.m_CastShadows, prefab.m_ReceiveShadows);
        renderer->SetBillboardAsset(cache.billboardAsset);
        ApplyLightProbeRange(*renderer, instanceIndex);
        // The billboard belongs to the last level alone: three levels give bit 2, mask 4. The
        // lower limit of 0 keeps the shift valid for a group without levels.
        append(*renderer, 1u << uint32_t(std::max(levelCount - 1, 0)));
    }
}

// Adds one node for a tree whose prototype mesh has resolved. The entry is written only after the
// renderer exists, so a failed allocation leaves it at -1.
void TreeRenderer::BuildSingleMeshRenderer(int32_t instanceIndex)
{
    const TreeInstance& instance = m_Database->GetInstances()[size_t(instanceIndex)];
    const TreeDatabase::Prototype& record = PrototypeOf(*m_Database, instance);
    // Only the position goes into the matrix; the instance's scale reaches the shader through the
    // properties set in UpdateNearMeshTree.
    Matrix4x4f translation = Matrix4x4f::identity;
    translation.SetTranslate(GetWorldPosition(instance));
    auto* renderer = m_Storage.New<LegacyTreeInstanceRenderer>(
        m_Owner, instanceIndex, m_PrototypeCache[size_t(instance.index)].resolvedMesh, record.materials, translation,
        GetLocalInstanceBounds(instance));
    if (!renderer)
        return;
    m_InstanceEntries[size_t(instanceIndex)] = int32_t(m_SingleMeshNodes.size());
    SceneNode node;
    node.renderer = renderer;
    node.layer = renderer->GetLayer();
    m_SingleMeshNodes.push_back(node);
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    m_SingleMeshBounds.push_back(bounds);
    m_SingleMeshSkips.push_back(instance.widthScale == 0.0f || instance.heightScale == 0.0f);
}

// Switches a renderer between usage 2, with an index of its own in the range, and usage 1 without
// one. With a range starting at 100, instance 7 gets 107. Usage 0 is left alone, so a renderer
// that starts with it keeps it through later range changes.
void TreeRenderer::ApplyLightProbeRange(BaseRenderer& renderer, int32_t instanceIndex) const
{
    if (renderer.m_LightProbeUsage == 0)
        return;
    if (m_LightProbeFirst >= 0 && instanceIndex < m_LightProbeCount)
    {
        renderer.m_LightProbeUsage = 2;
        renderer.m_LastLightProbeTetIndex = m_LightProbeFirst + instanceIndex;
    }
    else
    {
        renderer.m_LightProbeUsage = 1;
        renderer.m_LastLightProbeTetIndex = -1;
    }
}

// Updates the existing renderers in place. The stored range also serves later builds, which apply
// it to each renderer they create.
void TreeRenderer::SetLightProbeRange(int32_t first, int32_t count)
{
    if (first == m_LightProbeFirst && count == m_LightProbeCount)
        return;
    m_LightProbeFirst = first;
    m_LightProbeCount = count;
    for (const dynamic_array<SceneNode>* nodes : {&m_SingleMeshNodes, &m_LODNodes})
        for (const SceneNode& node : *nodes)
        {
            // The cast holds because both lists are filled solely with the tree renderers made by
            // the two builders.
            auto& renderer = static_cast<TreeIntermediateRenderer&>(*node.renderer);
            ApplyLightProbeRange(renderer, renderer.GetInstanceIndex());
        }
}

// Returns to the state before BuildInstanceRenderers. The order matters: destructors, then the
// lists that point at the renderers, then the memory.
void TreeRenderer::ReleaseInstanceRenderers()
{
    m_InstanceEntries = dynamic_array<int32_t>(kMemTerrain);
    // The renderers were built with placement new in pooled blocks, so their destructors are
    // called by hand and delete must not be used.
    for (dynamic_array<SceneNode>* nodes : {&m_SingleMeshNodes, &m_LODNodes})
        for (SceneNode& node : *nodes)
            static_cast<TreeIntermediateRenderer*>(node.renderer)->~TreeIntermediateRenderer();
    m_SingleMeshNodes.clear();
    m_SingleMeshBounds.clear();
    m_SingleMeshSkips.clear();
    m_LODNodes.clear();
    m_LODBounds.clear();
    m_LODSkips.clear();
    m_NearInstances.clear();
    m_LODManager.Clear();
    m_Owner.windRecords.Release();
    for (PrototypeCache& cache : m_PrototypeCache)
        cache.levelRenderers.clear();
    m_Storage.Empty();
}

// Picks up assets that were swapped since the last frame and passes them to the renderers already
// built, avoiding a full rebuild. The cache must match the prototype list by index, which is why
// Draw skips this while a rebuild is pending.
void TreeRenderer::RefreshPrototypeCache()
{
    bool windChanged = false;
    bool billboardChanged = false;
    bool meshChanged = false;
    for (size_t p = 0; p < m_PrototypeCache.size(); ++p)
    {
        PrototypeCache& cache = m_PrototypeCache[p];
        TreeWindAsset* wind;
        BillboardAsset* billboard;
        Mesh* mesh;
        ResolvePrototypeAssets(p, wind, billboard, mesh);
        windChanged |= wind != cache.windAsset;
        billboardChanged |= billboard != cache.billboardAsset;
        meshChanged |= mesh != cache.resolvedMesh;
        // Stored before the renderers are updated below, since they take their new assets from the
        // cache.
        cache.windAsset = wind;
        cache.billboardAsset = billboard;
        cache.resolvedMesh = mesh;
    }
    if (windChanged)
        for (size_t p = 0; p < m_PrototypeCache.size(); ++p)
            m_Owner.windRecords.SetWindAsset(int32_t(p), m_PrototypeCache[p].windAsset);
    // The common case: nothing changed, so the walk over the renderers is avoided.
    if (!billboardChanged && !meshChanged)
        return;
    const dynamic_array<TreeInstance>& instances = m_Database->GetInstances();
    for (dynamic_array<SceneNode>* nodes : {&m_SingleMeshNodes, &m_LODNodes})
        for (SceneNode& node : *nodes)
        {
            auto& renderer = static_cast<TreeIntermediateRenderer&>(*node.renderer);
            const PrototypeCache& cache =
                m_PrototypeCache[size_t(instances[size_t(renderer.GetInstanceIndex())].index)];
            if (renderer.GetKind() == kTreeInstanceBillboard && billboardChanged)
                static_cast<BillboardTreeInstanceRenderer&>(renderer).SetBillboardAsset(cache.billboardAsset);
            else if (renderer.GetKind() == kTreeInstanceSingleMesh && meshChanged)
                renderer.SetMesh(cache.resolvedMesh);
        }
}

// Per-frame entry point. Renderers and prototype assets are brought up to date before the trees
// are sorted into meshes and billboards; AppendRenderNodes may be called afterwards.
void TreeRenderer::Draw(Camera& camera, std::span<Light* const> lights, int32_t, int32_t layer,
                        float treeDistance, float billboardDistance, float crossFadeLength)
{
    if (!m_Database)
        return;
    if (m_RebuildPending)
    {
        ReleaseInstanceRenderers();
        BuildInstanceRenderers();
        m_RebuildPending = false;
    }
    else
    {
        RefreshPrototypeCache();
    }
    // The tree LOD manager is separate from the scene's, so bias and maximum level are copied over
    // for trees to follow the same settings.
    if (const LODManager* scene = GetLODManagerPtr())
    {
        m_LODManager.SetLODBias(scene->GetLODBias());
        m_LODManager.SetMaximumLODLevel(scene->GetMaximumLODLevel());
    }
    // LOD nodes are rewritten just when the layer changes; single mesh nodes get it in
    // DrawSingleMeshTrees as they are kept.
    if (layer != m_Layer)
        for (SceneNode& node : m_LODNodes)
            node.layer = layer;
    m_Layer = layer;
    m_Owner.layer = layer;
    DrawSingleMeshTrees(camera, lights, layer, treeDistance, billboardDistance, crossFadeLength);
}

// Adds to the given arrays without clearing them, keeping nodes and bounds in step. Near trees
// come from the last Draw, while LOD nodes are added regardless of distance.
void TreeRenderer::AppendRenderNodes(dynamic_array<SceneNode>& nodes, dynamic_array<AABB>& bounds)
{
    nodes.reserve(nodes.size() + m_NearInstances.size() + m_LODNodes.size());
    bounds.reserve(bounds.size() + m_NearInstances.size() + m_LODNodes.size());
    for (int32_t instance : m_NearInstances)
    {
        // Cannot be -1 here, because DrawSingleMeshTrees has dropped near instances without a
        // renderer.
        const size_t entry = size_t(m_InstanceEntries[size_t(instance)]);
        if (m_SingleMeshSkips[entry])
            continue;
        nodes.push_back(m_SingleMeshNodes[entry]);
        bounds.push_back(m_SingleMeshBounds[entry]);
    }
    for (size_t entry = 0; entry < m_LODNodes.size(); ++entry)
    {
        if (m_LODSkips[entry])
            continue;
        nodes.push_back(m_LODNodes[entry]);
        bounds.push_back(m_LODBounds[entry]);
    }
    m_Owner.windRecords.ClearFlags();
}

// Returns null for an index out of range, a tree without a renderer or one of another kind. The
// kind test matters because an LOD tree's entry indexes a different list.
LegacyTreeInstanceRenderer* TreeRenderer::GetSingleMeshRenderer(size_t instance) const
{
    const int32_t entry = instance < m_InstanceEntries.size() ? m_InstanceEntries[instance] : -1;
    if (entry < 0 || !m_Database ||
        PrototypeOf(*m_Database, m_Database->GetInstances()[instance]).kind != kTreeSingleMesh)
        return nullptr;
    return static_cast<LegacyTreeInstanceRenderer*>(m_SingleMeshNodes[size_t(entry)].renderer);
}

// State 0 means a leaf has no mesh, so the next time it is visible MarkLeafVisible builds one.
void TreeRenderer::DestroyLeafMeshes(TreeInstanceNode& node)
{
    node.DestroyBillboardMesh();
    node.billboardState = 0;
    if (node.left)
        DestroyLeafMeshes(*node.left);
    if (node.right)
        DestroyLeafMeshes(*node.right);
}

// The material still refers to the previous atlas's texture, so it is set again right away.
void TreeRenderer::RecreateAtlas()
{
    m_Atlas = std::make_unique<TreeImposterAtlas>(*m_Database);
    SetAtlasTexture(m_BillboardMaterial, *m_Atlas);
}

// Sets the distance limits, walks the spatial tree, then submits leaf billboards, single
// billboards and near meshes. It returns early for a terrain without single mesh trees.
void TreeRenderer::DrawSingleMeshTrees(Camera& camera, std::span<Light* const> lights, int32_t layer,
                                       float treeDistance, float billboardDistance, float crossFadeLength)
{
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), m_Frustum);
    m_CameraPosition = camera.GetPosition();
    const Matrix4x4f& cameraToWorld = camera.GetCameraToWorldMatrix();
    m_CameraForward = Normalize(Vector3f(cameraToWorld.Get(0, 2), cameraToWorld.Get(1, 2), cameraToWorld.Get(2, 2)));
    if (!m_InstanceTree)
    {
        m_NearInstances.clear();
        return;
    }
    if (m_Atlas->IsSupported() != GetGraphicsCaps().hasRenderToTexture)
        RecreateAtlas();
    const bool supported = m_Atlas->IsSupported();
    if (supported)
    {
        // With tree distance 200, billboard distance 50 and cross fade 20, meshes fade from 50 to
        // 70 and billboards reach 200. With tree distance 60 the fade is cut to 10, so it does not
        // run past the last tree.
        m_FadeStart = std::min(treeDistance, billboardDistance);
        m_FadeLength = crossFadeLength < 0.0f ? 0.0f : std::min(crossFadeLength, treeDistance - m_FadeStart);
    }
    else
    {
        // Without an atlas there are no billboards: the near and far limits become equal, so trees
        // end at the billboard distance as full meshes.
        treeDistance = billboardDistance;
        m_FadeStart = billboardDistance;
        m_FadeLength = 0.0f;
    }
    m_NearSquared = (m_FadeStart + m_FadeLength) * (m_FadeStart + m_FadeLength);
    m_FarSquared = treeDistance * treeDistance;

    const int32_t colorSpace = GetActiveColorSpace();
    // Tree colours are baked into the vertices in the active colour space, so existing billboard
    // meshes must be built again.
    if (colorSpace != m_ColorSpace)
    {
        m_ColorSpace = colorSpace;
        for (TreeInstanceNode* leaf : m_BillboardLeaves)
            if (leaf->billboardState != 0)
            {
                leaf->DestroyBillboardMesh();
                leaf->billboardState = 0;
            }
        DestroyIfAlive(m_NearBillboardMesh);
    }
    // Leaf states: 0 has no mesh, 1 is drawn this frame, -1 was drawn last frame and is not yet
    // claimed. Visit turns -1 back to 1 and so reuses the mesh.
    for (TreeInstanceNode* leaf : m_BillboardLeaves)
        if (leaf->billboardState == 1)
            leaf->billboardState = -1;
    m_BillboardLeaves.clear();
    m_NearInstances.clear();
    m_NearBillboards.clear();

    Visit(*m_InstanceTree);
    // Leaves drawn last frame and not this one give their meshes up.
    dynamic_array<TreeInstanceNode*>& pending = m_NodeStack;
    pending.push_back(m_InstanceTree.get());
    while (!pending.empty())
    {
        TreeInstanceNode& node = *pending.back();
        pending.pop_back();
        if (node.billboardState == -1)
        {
            node.DestroyBillboardMesh();
            node.billboardState = 0;
        }
        if (node.left)
        {
            pending.push_back(node.left.get());
            pending.push_back(node.right.get());
        }
    }

    const dynamic_array<TreeInstance>& instances = m_Database->GetInstances();
    // Farthest first, so nearer billboards blend over those behind them. The distances were
    // written by Visit in this frame.
    std::stable_sort(m_NearBillboards.begin(), m_NearBillboards.end(), [&](int32_t a, int32_t b) {
        return instances[size_t(a)].squaredCameraDistance > instances[size_t(b)].squaredCameraDistance;
    });
    SetLights(lights);

    if (supported)
    {
        const TreeShaderNames& names = m_Names;
        // Comes before the parameters and camera matrix are read below, so these belong to the
        // updated atlas.
        if (m_Atlas->Update(camera))
            SetAtlasTexture(m_BillboardMaterial, *m_Atlas);
        const TreeImposterAtlas::BillboardParams params = m_Atlas->GetBillboardParams();
        const Matrix4x4f& m = m_Atlas->GetCameraMatrix();
        m_BillboardProperties.Clear(true);
        m_BillboardProperties.SetVector(names.cameraRight, ShaderVector4{m.Get(0, 0), m.Get(1, 0), m.Get(2, 0), 0});
        // The fourth components carry extra values: params.b here and params.a with the camera
        // position.
        m_BillboardProperties.SetVector(names.cameraUp,
                                        ShaderVector4{m.Get(0, 1), m.Get(1, 1), m.Get(2, 1), params.b});
        m_BillboardProperties.SetVector(names.cameraFront, ShaderVector4{m.Get(0, 2), m.Get(1, 2), m.Get(2, 2), 0});
        m_BillboardProperties.SetVector(
            names.cameraPosition, ShaderVector4{m_CameraPosition.x, m_CameraPosition.y, m_CameraPosition.z, params.a});
        m_BillboardProperties.SetVector(names.distances, ShaderVector4{m_FarSquared, 0, 0, 0});
        m_BillboardProperties.ComputeHash();
    }
    // Leaves go before the single billboards because they lie wholly beyond the near radius, and
    // Visit has listed them far to near.
    for (TreeInstanceNode* leaf : m_BillboardLeaves)
        if (Mesh* mesh = leaf->billboardMesh.Dereference())
            DrawBillboardMesh(camera, *mesh, layer);
    if (supported && !m_NearBillboards.empty())
    {
        Mesh* mesh = m_NearBillboardMesh.Dereference();
        if (!mesh)
        {
            mesh = CreateObject<Mesh>(kMemBaseObject);
            mesh->SetHideFlags(kTerrainHideFlags);
            mesh->MarkDynamic();
            m_NearBillboardMesh = PPtr<Mesh>(mesh);
        }
        BuildBillboardMesh(*mesh, m_NearBillboards, true);
        DrawBillboardMesh(camera, *mesh, layer);
    }

    // Compacts the list in place; kept cannot pass the read position, so no unread entry is
    // overwritten. Trees without a renderer go, as do those beyond the near radius, which Visit
    // added because they were out of view.
    size_t kept = 0;
    for (int32_t instance : m_NearInstances)
    {
        const int32_t entry = m_InstanceEntries[size_t(instance)];
        if (entry < 0 || instances[size_t(instance)].squaredCameraDistance >= m_NearSquared)
            continue;
        m_NearInstances[kept++] = instance;
        UpdateNearMeshTree(instance);
        m_SingleMeshNodes[size_t(entry)].layer = layer;
    }
    m_NearInstances.resize_uninitialized(kept);
}

// Walks the spatial tree far side first and sorts leaves into two cases: a leaf beyond the near
// radius is drawn as one billboard mesh, while a nearer one has its trees judged singly. Nodes
// beyond the far limit are cut with their whole subtree.
void TreeRenderer::Visit(TreeInstanceNode& node)
{
    const float nodeDistance = SquaredXZDistanceToBox(m_CameraPosition, node.boundsMin, node.boundsMax);
    if (nodeDistance > m_FarSquared)
        return;
    if (!node.IsLeaf())
    {
        // The left child holds the positive side, so a camera there makes the right child the far
        // one.
        const bool rightIsFar = node.splitDistance + Dot(node.splitNormal, m_CameraPosition) > 0.0f;
        Visit(rightIsFar ? *node.right : *node.left);
        Visit(rightIsFar ? *node.left : *node.right);
        return;
    }
    if (nodeDistance > m_NearSquared)
    {
        // Tested only for whole billboard leaves; near leaves go on without it, so their trees are
        // kept even outside the view.
        if (!BoxInFrustum(node.boundsMin, node.boundsMax, m_Frustum))
            return;
        node.currentSector = GetTreeViewSector(m_CameraPosition, node.boundsMin, node.boundsMax);
        MarkLeafVisible(node);
        // A leaf is sorted again only when the camera enters another of its nine sectors, not on
        // each move.
        if (node.sortedSector != node.currentSector)
            SortLeaf(node);
        return;
    }
    dynamic_array<TreeInstance>& instances = m_Database->GetWritableInstances();
    for (int32_t index : node.instances)
    {
        TreeInstance& instance = instances[size_t(index)];
        const Vector3f world = GetWorldPosition(instance);
        // Stored in the instance for later steps of the frame: the billboard sort, the near filter
        // and the fade.
        instance.squaredCameraDistance = SquaredXZDistance(m_CameraPosition, world);
        if (instance.squaredCameraDistance >= m_FarSquared)
            continue;
        Vector3f boxMin, boxMax;
        InstanceBox(PrototypeOf(*m_Database, instance), instance, world, boxMin, boxMax);
        // The other branch also takes trees past the near radius that are out of view;
        // DrawSingleMeshTrees drops those later by their distance.
        if (instance.squaredCameraDistance >= m_NearSquared && BoxInFrustum(boxMin, boxMax, m_Frustum))
            m_NearBillboards.push_back(index);
        else
            m_NearInstances.push_back(index);
    }
}

// Builds the leaf's mesh on first sight and otherwise keeps the existing one. currentSector must
// be set before, and SortLeaf follows when the sectors differ.
void TreeRenderer::MarkLeafVisible(TreeInstanceNode& node)
{
    if (node.billboardState == 0)
    {
        node.DestroyBillboardMesh();
        Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
        mesh.SetName("tree billboard");
        mesh.SetHideFlags(kTerrainHideFlags);
        BuildBillboardMesh(mesh, node.instances, false);
        node.billboardMesh = PPtr<Mesh>(&mesh);
        // Matches no sector, which forces SortLeaf to run; the mesh was built without triangles
        // and would draw nothing otherwise.
        node.sortedSector = -1;
    }
    node.billboardState = 1;
    m_BillboardLeaves.push_back(&node);
}

// Orders the leaf's quads back to front for the current sector by rewriting the triangle list
// alone; the vertices keep their places.
void TreeRenderer::SortLeaf(TreeInstanceNode& node)
{
    ++m_LeafSortCount;
    node.sortedSector = node.currentSector;
    const dynamic_array<TreeInstance>& instances = m_Database->GetInstances();
    dynamic_array<uint32_t> order(kMemTempAlloc);
    order.resize_uninitialized(node.instances.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = uint32_t(k);
    // With the camera over the leaf no single direction fits, so the list order is kept.
    if (node.currentSector != 4)
    {
        const Vector3f direction = kSectorDirections[node.currentSector];
        // The direction points to the camera, so the smallest product is farthest away and comes
        // first. In sector 3, direction (-1, 0, 0), trees at x 0.9 and 0.1 give -0.9 and -0.1, and
        // the one at 0.9 is drawn first.
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            return Dot(direction, instances[size_t(node.instances[a])].position) <
                   Dot(direction, instances[size_t(node.instances[b])].position);
        });
    }
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    indices.resize_uninitialized(order.size() * 6);
    for (size_t k = 0; k < order.size(); ++k)
    {
        // order holds places in the leaf's list, which is also the vertex order, four per tree:
        // place 3 gives vertices 12 to 15.
        const uint32_t v = order[k] * 4;
        const uint32_t quad[6] = {v, v + 1, v + 2, v + 2, v + 1, v + 3};
        std::copy(quad, quad + 6, indices.begin() + k * 6);
    }
    if (Mesh* mesh = node.billboardMesh.Dereference())
        mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0);
}

// Writes one quad per tree, its four vertices all at the tree's position with the corner offsets
// in uv1 for the shader to spread out. Leaves pass withIndices as false and get triangles from
// SortLeaf; the near list is already sorted and gets them here.
void TreeRenderer::BuildBillboardMesh(Mesh& mesh, const dynamic_array<int32_t>& list, bool withIndices)
{
    const dynamic_array<TreeInstance>& instances = m_Database->GetInstances();
    const dynamic_array<Rectf>& rectangles = m_Atlas->GetRectangles();
    const bool linear = m_ColorSpace == kLinearColorSpace;
    const size_t count = list.size() * 4;
    // Scratch arrays are kept between calls to reuse their memory, so the old contents must be
    // overwritten or cleared.
    BillboardScratch& b = m_BillboardScratch;
    dynamic_array<Vector3f>& positions = b.positions;
    dynamic_array<ColorRGBA32>& colors = b.colors;
    dynamic_array<Vector2f>& uv0 = b.uv0;
    dynamic_array<Vector2f>& uv1 = b.uv1;
    dynamic_array<uint32_t>& indices = b.indices;
    indices.clear();
    positions.resize_uninitialized(count);
    colors.resize_uninitialized(count);
    uv0.resize_uninitialized(count);
    uv1.resize_uninitialized(count);
    MinMaxAABB bounds;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const TreeInstance& instance = instances[size_t(list[i])];
        const TreeDatabase::Prototype& record = PrototypeOf(*m_Database, instance);
        const float F = instance.widthScale * record.scale.x;
        const float G = instance.heightScale * record.scale.y;
        const float H = record.height;
        const float P = record.top;
        const float W = record.billboardWidth;
        // The quad is as tall as the larger of height and width, with the difference split above
        // and below. Height 6 and width 10 give N = 10 and D = 2.
        const float N = std::max(H, W);
        const float D = (N - H) * 0.5f;
        const size_t prototype = size_t(instance.index);
        // A prototype without an atlas rectangle gets zero width in the atlas rather than an
        // out-of-range read.
        const float u0 = prototype < rectangles.size() ? rectangles[prototype].x : 0.0f;
        const float uw = prototype < rectangles.size() ? rectangles[prototype].width : 0.0f;
        const Vector3f world = GetWorldPosition(instance);

        float channels[4];
        for (int32_t c = 0; c < 4; ++c)
        {
            channels[c] = (float(Channel(instance.color, c)) / 255.0f) * (float(Channel(instance.lightmapColor, c)) / 255.0f);
            // Alpha is not a colour and is left unconverted.
            if (linear && c < 3)
                channels[c] = GammaToLinearSpace(channels[c]);
        }
        const ColorRGBA32 color = ToColor32(ColorRGBAf(channels[0], channels[1], channels[2], channels[3]));
        // Offsets from the tree's position. With height 6, top 5, D 2 and G 1 they are -3 and 7,
        // which together span N = 10.
        const float bottom = -G * (H - P + D);
        const float top = G * (P + D);
        const Vector2f first[4] = {{u0, -F * N / 2}, {u0 + uw, -F * N / 2}, {u0, F * N / 2}, {u0 + uw, F * N / 2}};
        const Vector2f second[4] = {{-F * W / 2, bottom}, {F * W / 2, bottom}, {-F * W / 2, top}, {F * W / 2, top}};
        for (size_t v = 0; v < 4; ++v)
        {
            positions[i * 4 + v] = world;
            colors[i * 4 + v] = color;
            uv0[i * 4 + v] = first[v];
            uv1[i * 4 + v] = second[v];
        }
        // The box runs from G * (P - H) to G * P in height. It is as deep as it is wide, because
        // the quad may be turned to either horizontal axis.
        const Vector3f centre(world.x, world.y + G * (P - H / 2), world.z);
        const Vector3f extents(F * W / 2, G * H / 2, F * W / 2);
        bounds.Encapsulate(centre - extents);
        bounds.Encapsulate(centre + extents);
        if (withIndices)
        {
            const uint32_t k = uint32_t(i * 4);
            // Two triangles sharing the edge from k + 1 to k + 2, both wound the same way.
            const uint32_t quad[6] = {k, k + 1, k + 2, k + 2, k + 1, k + 3};
            for (uint32_t index : quad)
                indices.push_back(index);
        }
    }
    Mesh::InterfaceVertexArrays arrays;
    arrays.positions = {positions.data(), uint32_t(count)};
    arrays.colors = {colors.data(), uint32_t(count)};
    arrays.uv0 = {uv0.data(), uint32_t(count)};
    arrays.uv1 = {uv1.data(), uint32_t(count)};
    if (withIndices)
        mesh.SetInterfaceGeometry(arrays, indices.data(), uint32_t(indices.size()));
    else
        mesh.SetInterfaceVertices(arrays);
    // An empty list has put no point into the bounds, so there is no valid box to set.
    if (!list.empty())
        mesh.SetBounds(AABB{(bounds.m_Min + bounds.m_Max) * 0.5f, (bounds.m_Max - bounds.m_Min) * 0.5f});
}

// Fills the four global light slots for the tree shaders; lights past the fourth are ignored.
// Without a pass context nothing is set.
void TreeRenderer::SetLights(std::span<Light* const> lights)
{
    PassApplyContext* context = GetGlobalPassApplyContext();
    if (!context)
        return;
    const TreeShaderNames& names = m_Names;
    const size_t used = std::min<size_t>(lights.size(), 4);
    for (size_t i = 0; i < 4; ++i)
    {
        if (i >= used || !lights[i])
        {
            // An unused slot must be blacked out, or a light from an earlier call would go on
            // shining; its old direction has no effect with a zero colour.
            context->globalSheet.SetVector(names.lightColors[i], ShaderVector4{0, 0, 0, 0});
            continue;
        }
        const Transform* transform = lights[i]->GetGameObject().QueryComponent<Transform>();
        // Negated, so the vector points towards the light. A light without a transform counts as
        // shining along +z.
        const Vector3f direction =
            -(transform ? RotateVectorByQuat(transform->GetRotation(), Vector3f(0, 0, 1)) : Vector3f(0, 0, 1));
        context->globalSheet.SetVector(names.lightDirections[i], ShaderVector4{direction.x, direction.y, direction.z, 0});
        const ColorRGBAf color = lights[i]->GetFinalColor();
        context->globalSheet.SetVector(names.lightColors[i], ShaderVector4{color.r, color.g, color.b, color.a});
    }
}

// Prepares one near tree for drawing: fade, tint, wind bend and squash go into its property block.
// The instance must have a renderer and a distance stored by Visit, and the atlas must have been
// updated for this frame.
void TreeRenderer::UpdateNearMeshTree(int32_t instanceIndex)
{
    const TreeInstance& instance = m_Database->GetInstances()[size_t(instanceIndex)];
    const TreeDatabase::Prototype& record = PrototypeOf(*m_Database, instance);
    auto& renderer = *static_cast<LegacyTreeInstanceRenderer*>(
        m_SingleMeshNodes[size_t(m_InstanceEntries[size_t(instanceIndex)])].renderer);
    const Vector3f world = GetWorldPosition(instance);

    float fade = 1.0f;
    if (std::fabs(m_FadeLength) > 1e-6f)
    {
        // Falls smoothly from 1 to 0 across the fade zone. With start 50 and length 20, a tree at
        // 65 gives x = 0.25 and fade 0.15625; closer than 50 it is clamped to 1. A zero length
        // skips this, avoiding a division by zero.
        const float x = std::clamp((m_FadeStart + m_FadeLength - std::sqrt(instance.squaredCameraDistance)) /
                                       m_FadeLength,
                                   0.0f, 1.0f);
        fade = 3.0f * x * x - 2.0f * x * x * x;
    }
    const TimeManager* time = GetTimeManagerPtr();
    const float now = time ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
    const WindZoneList* zones = GetWindZoneList();
    const AABB box{world, Scale(record.bounds.m_Extent, InstanceScale(instance))};
    const Vector4f wind = zones ? ComputeWindZonesForce(*zones, box, now) : Vector4f(0, 0, 0, 0);

    float color[4];
    // Adding 1 makes a lightmap value of 255 neutral: 255 * 256 >> 8 is 255 again. 200 with 127
    // gives 200 * 128 >> 8 = 100.
    for (int32_t c = 0; c < 4; ++c)
        color[c] = float((uint32_t(Channel(instance.color, c)) * (uint32_t(Channel(instance.lightmapColor, c)) + 1)) >> 8) / 255.0f;

    // The bend: towards the wind by its strength, with a noise sway of its pulse.
    const float bend = record.bend;
    const float length = std::sqrt(wind.z * wind.z + wind.x * wind.x);
    Quaternionf lean = Quaternionf::identity;
    // The axis is horizontal and at right angles to the wind: wind along +x gives (0, 0, -1),
    // which tips the top towards +x. With fade and bend 1, a length of 0.5 leans 3.5 degrees. Near
    // zero length the division has no meaning, so the tree stays upright.
    if (length > 1e-5f)
        lean = AxisAngleToQuaternion(Vector3f(wind.z / length, 0, -wind.x / length),
                                     fade * bend * 7.0f * length * (kPI / 180.0f));
    // The position sets the phase, so neighbours do not sway in unison, and the time moves it on.
    const float nx = PerlinNoise::Noise(world.x * 0.22f - now * 4.7f, world.x * 9.005f);
    const float nz = PerlinNoise::Noise(world.z * 0.22f - now * 4.3f, world.z * 9.005f);
    const float pulse = fade * bend * (kPI / 180.0f) * wind.w;
    // Shifts and scales the noise so that -0.69 gives 0 and 0.793 gives 1, then weights x by 0.7
    // and z by 0.5. The fade in pulse stills the tree as it nears the billboard range.
    const Quaternionf sway = EulerToQuaternion(
        Vector3f((nx + 0.69f) / 1.483f * 0.7f * pulse, 0.0f, (nz + 0.69f) / 1.483f * 0.5f * pulse),
        kRotationOrderZXY);
    Matrix4x4f bendMatrix;
    bendMatrix.SetTRS(Vector3f::zero, sway * lean, Vector3f::one);

    const float squash = m_Atlas->IsSupported() ? m_Atlas->GetBillboardParams().b : 1.0f;
    const TreeShaderNames& names = m_Names;
    // The same six properties for every tree: after the first, each set writes in place.
    ShaderPropertySheet& properties = m_NearTreeProperties;
    properties.SetMatrix(names.bendTree, bendMatrix);
    properties.SetVector(names.instanceColor, ShaderVector4{color[0], color[1], color[2], color[3]}, true);
    properties.SetVector(names.instanceScale,
                         ShaderVector4{instance.widthScale * record.scale.x, instance.heightScale * record.scale.y,
                                       instance.widthScale * record.scale.z, 1.0f});
    properties.SetVector(names.squashPlaneNormal,
                         ShaderVector4{m_CameraForward.x, m_CameraForward.y, m_CameraForward.z,
                                       record.billboardWidth * instance.widthScale * 0.5f * squash});
    // Runs from 1 for a full mesh down to 0.04 at the end of the fade, so the mesh flattens
    // without collapsing to zero. A fade of 0.15625 gives 0.19.
    properties.SetFloat(names.squashAmount, fade + (1.0f - fade) * 0.04f);
    properties.SetVector(names.wind, ShaderVector4{wind.x, wind.y, wind.z, wind.w});
    properties.ComputeHash();
    renderer.SetPropertyBlock(properties);
    // Shadows stop as soon as the fade begins; a partly flattened tree neither casts nor receives
    // them.
    renderer.m_CastShadows = fade >= 1.0f ? 1 : 0;
    renderer.m_ReceiveShadows = fade >= 1.0f;
}

// Queues the mesh for this camera alone. The matrix is the identity because the vertices already
// hold world positions, and m_BillboardProperties must have been filled earlier in the frame.
void TreeRenderer::DrawBillboardMesh(Camera& camera, Mesh& mesh, int32_t layer)
{
    MeshIntermediateRenderer& renderer =
        CreateMeshIntermediateRenderer(Matrix4x4f::identity, &mesh,
                                       m_BillboardMaterial.GetInstanceID(), layer, 0,
                                       false, 0, &camera);
    renderer.SetPropertyBlock(m_BillboardProperties);
}
